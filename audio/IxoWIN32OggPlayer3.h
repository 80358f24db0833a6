// IxoWIN32OggPlayer3: the sound-effect and music player on OpenAL, with its own audio thread.
#pragma once

#include "audio/IxoAudioApi.h"
#include "audio/OggMemoryFile.h"
#include "engine/core/IxoWIN32Thread.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Sound effects are decoded whole into one of 50 slots when loaded (on the caller's thread); the
// main thread queues requests and the audio thread starts them on the next pass, at most 16 at a
// time. One music track at a time is streamed from memory into four queued buffers by a ten-state
// machine that advances one step per pass. The main thread only leaves requests; the player lock
// guards the request queue, the active sources, the music requests and the music state.
//
// The platform application owns the player, makes its thread (Create, Start) and ends it with
// Stop and Wait before deleting it; the destructor stops and waits too. The audio* operations
// are the twelve audio operations of IxoOS, one to one.
//
// IxoWIN32OggPlayer3.cpp holds construction, the effects and the IxoOS operations;
// IxoWIN32OggPlayer3Music.cpp holds the music streaming.
class IxoWIN32OggPlayer3 : public IxoWIN32Thread {
public:
    static constexpr int32_t  kSoundSlotCount    = 50;
    static constexpr int32_t  kMusicTrackCount   = 4;
    static constexpr size_t   kMaxActiveSounds   = 16;
    static constexpr uint32_t kPassMs            = 50;
    static constexpr int32_t  kStreamBufferCount = 4;
    static constexpr int32_t  kMaxChunkBytes     = 16384;
    static constexpr int32_t  kMaxDecodeErrors   = 10;
    // A sound or music file larger than this is refused unread; a sound that decodes to more
    // samples than kMaxSoundPcmBytes is refused too (about six minutes of 44.1 kHz stereo).
    static constexpr size_t      kMaxFileBytes     = 32u << 20;
    static constexpr size_t      kMaxSoundPcmBytes = 64u << 20;
    static constexpr const char* kSoundFolder      = "rsrc/SFX/";

    // The music states.
    enum BGMState : int32_t {
        IDLE     = 0,
        OPENING  = 1,
        OPENED   = 2,
        STARTING = 3,
        PLAYING  = 4,
        PAUSING  = 5,
        PAUSED   = 6,
        RESUMING = 7,
        STOPPING = 8,
        STOPPED  = 9,
    };

    // Opens the device through the api (the real default device when none is given) and makes
    // the 50 slot buffers. Without a device the player runs and plays nothing.
    explicit IxoWIN32OggPlayer3(std::unique_ptr<IxoAudioApi> api = nullptr);
    ~IxoWIN32OggPlayer3() override;

    // The IxoOS audio operations. Sound names are the game's ("SFX_GameStart.wav"): the file is
    // the sound folder + the name without its last four characters + ".ogg".
    void audioLoadSound(int32_t id, const char* fileName);
    void audioPlaySound(int32_t id);
    void audioSetSoundVolume(float volume);
    void audioLoadMusic(int32_t id, const char* fileName);
    void audioPlayMusic(int32_t id);
    void audioSetMusicVolume(float volume);
    void audioPauseMusic();
    void audioResumeMusic();
    void audioStopMusic();
    void audioPauseAll();
    void audioResumeAll();
    void audioStopAll();

    // Bytes decoded per music buffer: about 1/16 s of sound, at most 16384 and never more than a
    // quarter of the file, in whole frames.
    static int32_t ChunkBytes(int32_t channels, uint32_t rate, size_t fileSize);

    // The file of a game sound name in the sound folder.
    std::string SoundFilePath(const char* fileName) const;
    // The folder the audio operations read from ("rsrc/SFX/" in the program's working directory).
    void SetSoundFolder(std::string folder) { mSoundFolder = std::move(folder); }

    // Effects.
    bool  LoadSound(int32_t slot, const std::string& path);
    void  QueueSound(int32_t slot, float volume);
    void  SetSoundVolume(float volume);
    float GetSoundVolume() const { return mSoundVolume.load(); }

    // Music requests (main thread).
    void SetMusicFile(int32_t track, const std::string& path);
    void PlayBGM(int32_t track, bool loop);
    void PauseBGM();
    void ResumeBGM();
    void StopBGM();
    // The source's gain follows on the audio thread's next pass.
    void  SetMusicVolume(float volume);
    float GetMusicVolume() const { return mMusicVolume.load(); }

    // One pass of the audio thread: effects, reaping, the music request, one music step. Tests
    // drive passes by hand on a player whose thread was never made; otherwise only Run calls it.
    void RunPass();

    // What a test or a trace may look at.
    int32_t BGMStateNow() const { return mBGMState.load(); }
    size_t  ActiveSoundCount();
    size_t  QueuedSoundCount();
    bool    HasDevice() const { return mContext != nullptr; }
    // Audio thread (or no thread): whether a track is held open with its stream objects.
    bool MusicFileOpen() const { return mFileOpen; }

    // Traces the audio library's error, if any, with the label; true when there was one.
    bool CheckALError(const char* label);

protected:
    void Run() override;

private:
    struct SoundSlot {
        int32_t rate     = 0;
        int32_t format   = AL_FORMAT_MONO16;
        int32_t channels = 0;
        ALuint  buffer   = 0;
    };
    struct SoundRequest {
        int32_t slot   = 0;
        ALuint  source = 0;
        float   volume = -1.0f;
    };

    // Effects, audio thread.
    void   ProcessSoundQueue();
    void   ReapSoundSources();
    ALuint CreateSoundSource(float gain);
    void   PlaceAtListener(ALuint source, float gain);
    bool   BufferHolds(ALuint buffer, size_t bytes, int32_t rate, int32_t channels);

    // Music, audio thread.
    void  RequestBGMState(int32_t state);
    void  PlayQueuedBGM();
    void  UpdateBGM();
    void  EndStep(int32_t next);
    void  FeedBGM();
    bool  OpenBGMFile(const std::string& path);
    void  InitBGM();
    bool  MakeStreamObjects();
    bool  StreamBGM(ALuint buffer, bool& uploaded);
    long  ReadBGM(char* destination, int bytes);
    bool  PlayBGMStream();
    bool  UpdateBGMStream();
    void  EmptyBuffers();
    bool  BGMIsPlaying();
    ALint QueuedBGMBuffers();
    void  ReleaseBGMFile();
    void  RewindBGM();
    void  ApplyMusicVolume();

    std::unique_ptr<IxoAudioApi>              mApi;
    ALCdevice*                                mDevice  = nullptr;
    ALCcontext*                               mContext = nullptr;
    std::array<SoundSlot, kSoundSlotCount>    mSlots;
    std::array<std::string, kMusicTrackCount> mMusicFiles;
    std::vector<SoundRequest>                 mQueue;
    // Music requests, under the lock.
    int32_t                   mTrack   = 0;
    bool                      mPlayBGM = false;
    bool                      mLoop    = false;
    std::vector<SoundRequest> mActive;
    std::atomic<float>        mSoundVolume{1.0f};
    std::atomic<float>        mMusicVolume{1.0f};

    // The open track, audio thread only.
    bool                                   mFileOpen   = false;
    bool                                   mStreamLoop = false;
    std::array<ALuint, kStreamBufferCount> mStreamBuffers{};
    ALuint                                 mMusicSource = 0;
    bool                                   mStreamReady = false;
    bool                                   mEndOfStream = false;
    int32_t                                mChunkSize   = kMaxChunkBytes;
    int32_t                                mRate        = 0;
    int32_t                                mFormat      = 0;
    int32_t                                mChannels    = 0;
    OggMemoryFile                          mMemoryFile;
    OggVorbis_File                         mDecoder{};
    std::vector<char>                      mSampleBuffer;
    float                                  mAppliedMusicVolume = 1.0f;

    std::atomic<int32_t> mBGMState{IDLE};
    std::mutex           mLock;
    std::string          mSoundFolder = kSoundFolder;
};
