// PloAudioLoopback: the real OpenAL Soft on a device that renders into memory, with a call log.
#pragma once

#include "audio/IxoAudioApi.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What the player asks of the library goes through unchanged to a loopback device (32-bit float
// stereo at the given rate) whose output the test renders itself, so time passes only when the
// test says. The log holds one line per call that makes, deletes or starts something, the
// uploads can be kept, and a named call can be made to fail as the library would.
class PloAudioLoopback : public IxoAudioApi {
public:
    // The parts of the state a test holds on to after the player took the object over.
    struct Shared {
        std::mutex                                        lock;
        ALCdevice*                                        device = nullptr;
        std::vector<std::string>                          log;
        bool                                              keepUploads = false;
        std::vector<std::pair<ALuint, std::vector<char>>> uploads;
        std::string failCall; // this call, by its library name, fails (once per failCount)
        int         failCount     = 0;
        int         decoderErrors = 0; // the next reads of the music decoder answer an error
        bool        pendingError  = false;
        // Called while the player makes a source (in the middle of a music open, for one), so a
        // test can make a request arrive during a step.
        std::function<void()> duringGenSources;
    };

    PloAudioLoopback(Shared& shared, int rate = 44100) : mShared(shared), mRate(rate) {}

    // Renders frames of stereo output; empty without a device.
    static std::vector<float> render(Shared& shared, int frames);
    static size_t             count(Shared& shared, const std::string& line);

    ALCdevice*  openDevice() override;
    ALCcontext* createContext(ALCdevice* device) override;
    void        alcDestroyContext(ALCcontext* context) override;
    ALCboolean  alcCloseDevice(ALCdevice* device) override;
    ALenum      alGetError() override;
    void        alGenBuffers(ALsizei n, ALuint* buffers) override;
    void        alDeleteBuffers(ALsizei n, const ALuint* buffers) override;
    void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei rate) override;
    void alGenSources(ALsizei n, ALuint* sources) override;
    void alDeleteSources(ALsizei n, const ALuint* sources) override;
    void alSourcePlay(ALuint source) override;
    long ov_read(OggVorbis_File* file, char* buffer, int length, int bigEndian, int word, int sign,
                 int* link) override;

private:
    void note(const std::string& line);
    // True when this call is to fail: it is then not made, and the next error check finds it.
    bool failing(const char* call);

    Shared& mShared;
    int     mRate;
};
