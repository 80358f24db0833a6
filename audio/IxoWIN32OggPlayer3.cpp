// IxoWIN32OggPlayer3: the sound-effect and music player on OpenAL, with its own audio thread.
#include "audio/IxoWIN32OggPlayer3.h"

#include "audio/IxoOggSound.h"
#include "engine/core/IxoDebug.h"

#include <cmath>

namespace {

// Loads effects into slot buffers, starts and reaps their sources, and maps the audio operations
// onto the effect and music methods. A request travels from QueueSound through mQueue to
// ProcessSoundQueue, which gives it a source and moves it to mActive, where it stays until
// ReapSoundSources finds the source stopped. Both lists are shared between threads and are touched
// under mLock. The destructor ends the thread first, then frees sources, buffers, context and
// device in that order.
const char* alErrorName(ALenum error)
{
    switch (error) {
    case AL_NO_ERROR:
        return "AL_NO_ERROR";
    case AL_INVALID_NAME:
        return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return "AL_OUT_OF_MEMORY";
    default:
        return "";
    }
}

// A gain the library accepts: a negative or undefined volume is silence.
float usableVolume(float volume)
{
    // NaN needs its own test because NaN < 0 is false and would let it through.
    return std::isnan(volume) || volume < 0.0f ? 0.0f : volume;
}

} // namespace

IxoWIN32OggPlayer3::IxoWIN32OggPlayer3(std::unique_ptr<IxoAudioApi> api)
    : mApi(api ? std::move(api) : std::make_unique<IxoAudioApi>())
{
    mDevice = mApi->openDevice();
    if (mDevice != nullptr) {
        mContext = mApi->createContext(mDevice);
        if (mContext != nullptr)
            mApi->alcMakeContextCurrent(mContext);
    }
    for (SoundSlot& slot : mSlots)
        mApi->alGenBuffers(1, &slot.buffer);
    // Drops any error the calls above left, so that a later CheckALError does not report it under
    // its own label.
    mApi->alGetError();
}

IxoWIN32OggPlayer3::~IxoWIN32OggPlayer3()
{
    IxoDebug_print("================================= Entering OGG Player Destructor "
                   "======================================\n");
    // The body uses every field below; it must have ended first.
    Stop();
    // Done before mLock is taken: a pass still under way needs that lock to finish, so waiting
    // with it held would never end.
    Wait();
    std::lock_guard<std::mutex> guard(mLock);
    mPlayBGM = false;
    mQueue.clear();
    // Sources first: a buffer still attached to a source cannot be deleted. Then the slot
    // buffers, while the context is still current.
    for (const SoundRequest& request : mActive) {
        mApi->alSourceStop(request.source);
        mApi->alDeleteSources(1, &request.source);
    }
    mActive.clear();
    // Takes no lock itself, so it can run with mLock held. The mutex is not recursive:
    // RequestBGMState or EndStep would deadlock here.
    ReleaseBGMFile();
    for (SoundSlot& slot : mSlots)
        if (slot.buffer != 0)
            mApi->alDeleteBuffers(1, &slot.buffer);
    mApi->alGetError();
    if (mContext != nullptr) {
        // A context has to be released before it is destroyed. The test leaves alone another
        // context that has been made current since.
        if (mApi->alcGetCurrentContext() == mContext)
            mApi->alcMakeContextCurrent(nullptr);
        mApi->alcDestroyContext(mContext);
        mContext = nullptr;
    }
    if (mDevice != nullptr) {
        // Comes after the context is destroyed, because alcCloseDevice fails on a device that
        // still has one.
        mApi->alcCloseDevice(mDevice);
        mDevice = nullptr;
    }
}

void IxoWIN32OggPlayer3::Run()
{
    while (SleepWhileRunning(kPassMs))
        RunPass();
}

// The order matters. PlayQueuedBGM before UpdateBGM lets a play request be opened in the same
// pass. Effects start before the reaping, so a source that has just finished still counts against
// kMaxActiveSounds for this pass's requests.
void IxoWIN32OggPlayer3::RunPass()
{
    ProcessSoundQueue();
    ReapSoundSources();
    PlayQueuedBGM();
    UpdateBGM();
    ApplyMusicVolume();
}

// ---- the IxoOS operations

std::string IxoWIN32OggPlayer3::SoundFilePath(const char* fileName) const
{
    // With the default folder, "SFX_GameStart.wav" becomes "rsrc/SFX/SFX_GameStart.ogg". The four
    // characters are cut whatever they are, and a shorter name is kept whole: "abc" gives
    // "abc.ogg".
    std::string name = fileName != nullptr ? fileName : "";
    if (name.size() >= 4)
        name.resize(name.size() - 4);
    return mSoundFolder + name + ".ogg";
}

void IxoWIN32OggPlayer3::audioLoadSound(int32_t id, const char* fileName)
{
    if (id < 0 || id >= kSoundSlotCount || fileName == nullptr)
        return;
    LoadSound(id, SoundFilePath(fileName));
}

void IxoWIN32OggPlayer3::audioPlaySound(int32_t id)
{
    if (id < 0 || id >= kSoundSlotCount)
        return;
    // A negative volume stands for the general effect volume, which is looked up when the sound
    // starts and not here.
    QueueSound(id, -1.0f);
}

void IxoWIN32OggPlayer3::audioSetSoundVolume(float volume)
{
    SetSoundVolume(volume);
}

void IxoWIN32OggPlayer3::audioLoadMusic(int32_t id, const char* fileName)
{
    if (id < 0 || id >= kMusicTrackCount || fileName == nullptr)
        return;
    SetMusicFile(id, SoundFilePath(fileName));
}

// Tracks 0 to 2 always loop. The preview takes the music volume at the moment of queueing, so a
// later change does not reach it.
void IxoWIN32OggPlayer3::audioPlayMusic(int32_t id)
{
    // Track 3 is the volume preview: the same file is loaded as sound 2.
    if (id >= 0 && id <= 2)
        PlayBGM(id, true);
    else if (id == 3)
        QueueSound(2, GetMusicVolume());
}

void IxoWIN32OggPlayer3::audioSetMusicVolume(float volume)
{
    SetMusicVolume(volume);
}

void IxoWIN32OggPlayer3::audioPauseMusic()
{
    PauseBGM();
}

void IxoWIN32OggPlayer3::audioResumeMusic()
{
    ResumeBGM();
}

void IxoWIN32OggPlayer3::audioStopMusic()
{
    StopBGM();
}

// Effects are left alone by the "all" operations: they are short and play to their end.
void IxoWIN32OggPlayer3::audioPauseAll()
{
    PauseBGM();
}

void IxoWIN32OggPlayer3::audioResumeAll()
{
    ResumeBGM();
}

void IxoWIN32OggPlayer3::audioStopAll()
{
    StopBGM();
}

// ---- effects

bool IxoWIN32OggPlayer3::LoadSound(int32_t slot, const std::string& path)
{
    if (slot < 0 || slot >= kSoundSlotCount) {
        IxoDebug_print("Couldn't load %s (%d): no such sound slot\n", path.c_str(), slot);
        return false;
    }
    OggMemoryFile image;
    switch (OggMemoryFile_load(path, kMaxFileBytes, image.data)) {
    case OggFileLoad::Ok:
        break;
    case OggFileLoad::TooLarge:
        IxoDebug_print("Couldn't load %s (%d): larger than %zu bytes\n", path.c_str(), slot, kMaxFileBytes);
        return false;
    case OggFileLoad::NotFound:
    case OggFileLoad::ReadFailed:
        IxoDebug_print("Couldn't load %s (%d)\n", path.c_str(), slot);
        return false;
    }
    IxoOggSound sound;
    // A non-null answer is the reason for the refusal, so this branch is the failure.
    if (const char* refusal = IxoOggSound_decode(image, kMaxSoundPcmBytes, sound)) {
        IxoDebug_print("Couldn't load %s (%d): %s\n", path.c_str(), slot, refusal);
        return false;
    }
    SoundSlot&    target = mSlots[static_cast<size_t>(slot)];
    const int32_t format = sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The library copies the samples, so the local sound may go when this returns. The size fits
    // an ALsizei because decoding stops at kMaxSoundPcmBytes, 64 MiB.
    mApi->alBufferData(target.buffer, format, sound.pcm.data(), static_cast<ALsizei>(sound.pcm.size()),
                       sound.rate);
    // The error state is shared with the audio thread, so the buffer itself says whether the
    // upload took (it is refused, for one, while a source still plays the slot).
    if (!BufferHolds(target.buffer, sound.pcm.size(), sound.rate, sound.channels)) {
        IxoDebug_print("Couldn't load %s (%d): the audio library refused the samples\n", path.c_str(), slot);
        return false;
    }
    // Written only after the check, so a load refused there leaves the slot's earlier description
    // in place.
    target.rate     = sound.rate;
    target.format   = format;
    target.channels = sound.channels;
    return true;
}

bool IxoWIN32OggPlayer3::BufferHolds(ALuint buffer, size_t bytes, int32_t rate, int32_t channels)
{
    // No accepted sound has a size, rate or channel count of -1, so a query that fails and writes
    // nothing counts as a mismatch.
    ALint size = -1, frequency = -1, bufferChannels = -1;
    mApi->alGetBufferi(buffer, AL_SIZE, &size);
    mApi->alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    mApi->alGetBufferi(buffer, AL_CHANNELS, &bufferChannels);
    return size >= 0 && static_cast<size_t>(size) == bytes && frequency == rate && bufferChannels == channels;
}

void IxoWIN32OggPlayer3::QueueSound(int32_t slot, float volume)
{
    if (slot < 0 || slot >= kSoundSlotCount)
        return;
    std::lock_guard<std::mutex> guard(mLock);
    mQueue.push_back({slot, 0, volume});
}

// Reaches effects started from now on, including queued ones with a negative volume; a sound
// already playing keeps the gain it began with.
void IxoWIN32OggPlayer3::SetSoundVolume(float volume)
{
    mSoundVolume.store(usableVolume(volume));
}

void IxoWIN32OggPlayer3::SetMusicVolume(float volume)
{
    mMusicVolume.store(usableVolume(volume));
}

size_t IxoWIN32OggPlayer3::ActiveSoundCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mActive.size();
}

size_t IxoWIN32OggPlayer3::QueuedSoundCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mQueue.size();
}

void IxoWIN32OggPlayer3::ProcessSoundQueue()
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mQueue.empty())
        return;
    mApi->alGetError();
    // Requests are served in order until the limit is reached: with 14 sounds active and 5 queued,
    // 2 start and 3 are dropped.
    for (SoundRequest& request : mQueue) {
        // An explicit 0 is silence, not the default. NaN fails the comparison and so takes the
        // general effect volume, as -1 does.
        const float  gain   = request.volume >= 0.0f ? usableVolume(request.volume) : mSoundVolume.load();
        const ALuint source = CreateSoundSource(gain);
        if (source == 0)
            continue; // more than the playing limit: dropped, not delayed
        mApi->alSourcei(source, AL_BUFFER,
                        static_cast<ALint>(mSlots[static_cast<size_t>(request.slot)].buffer));
        mApi->alSourcePlay(source);
        request.source = source;
        mActive.push_back(request);
    }
    mQueue.clear();
}

// Call with mLock held, since it reads mActive. Answers 0 when there is no source to play on; the
// id itself is tested because the error state is shared with other threads' calls.
ALuint IxoWIN32OggPlayer3::CreateSoundSource(float gain)
{
    if (mActive.size() >= kMaxActiveSounds)
        return 0;
    ALuint source = 0;
    mApi->alGenSources(1, &source);
    if (source == 0 || !mApi->alIsSource(source))
        return 0;
    PlaceAtListener(source, gain);
    return source;
}

// Every sound is heard at the listener, unattenuated by distance, at its own gain.
void IxoWIN32OggPlayer3::PlaceAtListener(ALuint source, float gain)
{
    mApi->alSourcef(source, AL_GAIN, gain);
    mApi->alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    mApi->alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    // A zero direction makes the source sound equally in all directions.
    mApi->alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    mApi->alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    mApi->alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
}

// Closes the gaps in place: kept never runs ahead of the element being read, so nothing unread is
// overwritten. With three sources and the second stopped, the first and third remain. A failed
// query leaves state at 0, which keeps the source for the next pass. Deleting a source also frees
// its slot's buffer for a new upload.
void IxoWIN32OggPlayer3::ReapSoundSources()
{
    std::lock_guard<std::mutex> guard(mLock);
    size_t                      kept = 0;
    for (const SoundRequest& request : mActive) {
        ALint state = 0;
        mApi->alGetSourcei(request.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED)
            mApi->alDeleteSources(1, &request.source);
        else
            mActive[kept++] = request;
    }
    mActive.resize(kept);
}

// OpenAL holds the first error until it is read, and reading clears it. The label is therefore
// only as exact as the last clearing: callers that need to blame one call empty the state just
// before it.
bool IxoWIN32OggPlayer3::CheckALError(const char* label)
{
    const ALenum error = mApi->alGetError();
    if (error == AL_NO_ERROR)
        return false;
    IxoDebug_print("OpenAL error was raised: %s at %s\n", alErrorName(error), label);
    return true;
}
