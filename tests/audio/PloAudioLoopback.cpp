// PloAudioLoopback: the real OpenAL Soft on a device that renders into memory, with a call log.
#include "PloAudioLoopback.h"

#include <AL/alext.h>

namespace {

// Sits between the player and the real library: an override may log the call, make it fail or keep
// its data, and otherwise passes it on. State that a test also reads or sets lives in Shared,
// guarded by its one mutex; since that mutex is not recursive, note() and failing() must be called
// with it free. openDevice() stores the device that render() later draws from, and
// alcCloseDevice() clears it. An injected failure leaves pendingError set, which the next
// alGetError() turns into an error.
LPALCLOOPBACKOPENDEVICESOFT openLoopback()
{
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCRENDERSAMPLESSOFT renderSamples()
{
    return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

} // namespace

std::vector<float> PloAudioLoopback::render(Shared& shared, int frames)
{
    ALCdevice* device;
    {
        // The lock covers only the copy of the pointer, so rendering does not hold up calls that
        // log meanwhile.
        std::lock_guard<std::mutex> guard(shared.lock);
        device = shared.device;
    }
    std::vector<float> out;
    if (device == nullptr || frames <= 0)
        return out;
    // Two floats per frame, matching the stereo float format createContext() asks for: 2205 frames
    // give 4410 values.
    out.assign(static_cast<size_t>(frames) * 2, 0.0f);
    renderSamples()(device, out.data(), frames);
    return out;
}

size_t PloAudioLoopback::count(Shared& shared, const std::string& line)
{
    std::lock_guard<std::mutex> guard(shared.lock);
    size_t                      n = 0;
    // Whole lines are compared, so "alGenBuffers failed" does not count as "alGenBuffers".
    for (const std::string& entry : shared.log)
        if (entry == line)
            ++n;
    return n;
}

void PloAudioLoopback::note(const std::string& line)
{
    std::lock_guard<std::mutex> guard(mShared.lock);
    mShared.log.push_back(line);
}

bool PloAudioLoopback::failing(const char* call)
{
    std::lock_guard<std::mutex> guard(mShared.lock);
    if (mShared.failCount <= 0 || mShared.failCall != call)
        return false;
    // With failCount 2 the next two matching calls fail and the third goes through; calls of
    // another name use nothing up.
    --mShared.failCount;
    // A flag, not a counter: two failures before one alGetError() yield a single error.
    mShared.pendingError = true;
    mShared.log.push_back(std::string(call) + " failed");
    return true;
}

ALCdevice* PloAudioLoopback::openDevice()
{
    if (failing("alcOpenDevice"))
        return nullptr;
    auto                        open   = openLoopback();
    ALCdevice*                  device = open != nullptr ? open(nullptr) : nullptr;
    std::lock_guard<std::mutex> guard(mShared.lock);
    mShared.device = device;
    mShared.log.push_back("alcOpenDevice");
    return device;
}

ALCcontext* PloAudioLoopback::createContext(ALCdevice* device)
{
    // Name and value pairs ended by 0; the format and rate must be given here because a loopback
    // device has no hardware to take them from.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 mRate,
                                 IxoAudioApi::kContextAttributes[0],
                                 IxoAudioApi::kContextAttributes[1],
                                 0};
    note("alcCreateContext");
    return ::alcCreateContext(device, attributes);
}

void PloAudioLoopback::alcDestroyContext(ALCcontext* context)
{
    // Compared before the context is destroyed, so the log shows whether it was still current.
    note(::alcGetCurrentContext() == context ? "alcDestroyContext while current" : "alcDestroyContext");
    ::alcDestroyContext(context);
}

ALCboolean PloAudioLoopback::alcCloseDevice(ALCdevice* device)
{
    {
        std::lock_guard<std::mutex> guard(mShared.lock);
        // Cleared before the device is closed, so a later render() returns an empty block.
        mShared.device = nullptr;
        mShared.log.push_back("alcCloseDevice");
    }
    return ::alcCloseDevice(device);
}

ALenum PloAudioLoopback::alGetError()
{
    // Read even when an injected error is waiting, which also clears the library's own error flag.
    const ALenum                real = ::alGetError();
    std::lock_guard<std::mutex> guard(mShared.lock);
    if (mShared.pendingError) {
        mShared.pendingError = false;
        return AL_INVALID_VALUE;
    }
    return real;
}

void PloAudioLoopback::alGenBuffers(ALsizei n, ALuint* buffers)
{
    if (failing("alGenBuffers"))
        return;
    ::alGenBuffers(n, buffers);
    for (ALsizei i = 0; i < n; ++i)
        note("alGenBuffers");
}

void PloAudioLoopback::alDeleteBuffers(ALsizei n, const ALuint* buffers)
{
    // Logged before the deletion, while the names are still valid. alIsBuffer() accepts 0, the
    // null buffer, so that is left out.
    for (ALsizei i = 0; i < n; ++i)
        if (::alIsBuffer(buffers[i]) && buffers[i] != 0)
            note("alDeleteBuffers");
    ::alDeleteBuffers(n, buffers);
}

void PloAudioLoopback::alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size,
                                    ALsizei rate)
{
    if (failing("alBufferData"))
        return;
    {
        std::lock_guard<std::mutex> guard(mShared.lock);
        if (mShared.keepUploads) {
            // The bytes are copied because the caller's pointer is only lent for this call.
            const char* bytes = static_cast<const char*>(data);
            mShared.uploads.emplace_back(buffer, std::vector<char>(bytes, bytes + size));
        }
    }
    ::alBufferData(buffer, format, data, size, rate);
}

void PloAudioLoopback::alGenSources(ALsizei n, ALuint* sources)
{
    std::function<void()> during;
    {
        std::lock_guard<std::mutex> guard(mShared.lock);
        // Copied under the lock but run after its release, so the callback may itself make calls
        // that take the lock.
        during = mShared.duringGenSources;
    }
    if (during)
        during();
    if (failing("alGenSources"))
        return;
    ::alGenSources(n, sources);
    for (ALsizei i = 0; i < n; ++i)
        note("alGenSources");
}

void PloAudioLoopback::alDeleteSources(ALsizei n, const ALuint* sources)
{
    for (ALsizei i = 0; i < n; ++i)
        if (::alIsSource(sources[i]))
            note("alDeleteSources");
    ::alDeleteSources(n, sources);
}

void PloAudioLoopback::alSourcePlay(ALuint source)
{
    note("alSourcePlay");
    ::alSourcePlay(source);
}

long PloAudioLoopback::ov_read(OggVorbis_File* file, char* buffer, int length, int bigEndian, int word,
                               int sign, int* link)
{
    {
        std::lock_guard<std::mutex> guard(mShared.lock);
        if (mShared.decoderErrors > 0) {
            --mShared.decoderErrors;
            // The file is not touched, so the next successful read goes on from the same place.
            return OV_HOLE;
        }
    }
    return IxoAudioApi::ov_read(file, buffer, length, bigEndian, word, sign, link);
}
