// IxoAudioApi: the OpenAL, ALC and decoder calls of the audio player, behind one seam.
#pragma once

#include "audio/IxoVorbisFile.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

// The player makes every audio-library call through this object, so that a test can record the
// calls, inject a failure or open a device that renders into memory. The base calls the libraries
// themselves on the default device; members carry the library's own names.
class IxoAudioApi {
public:
    virtual ~IxoAudioApi() = default;

    // The player uses no effects, so its context has no effect sends: each of the library's 256
    // mixing voices is then smaller (0.8 MB in all). One attribute and its value.
    static constexpr ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0};

    // The device and its context; the player makes the context current and keeps it.
    virtual ALCdevice*  openDevice() { return ::alcOpenDevice(nullptr); }
    virtual ALCcontext* createContext(ALCdevice* device)
    {
        const ALCint attributes[] = {kContextAttributes[0], kContextAttributes[1], 0};
        return ::alcCreateContext(device, attributes);
    }
    virtual ALCboolean alcMakeContextCurrent(ALCcontext* context) { return ::alcMakeContextCurrent(context); }
    virtual ALCcontext* alcGetCurrentContext() { return ::alcGetCurrentContext(); }
    virtual void        alcDestroyContext(ALCcontext* context) { ::alcDestroyContext(context); }
    virtual ALCboolean  alcCloseDevice(ALCdevice* device) { return ::alcCloseDevice(device); }

    virtual ALenum alGetError() { return ::alGetError(); }

    virtual void      alGenBuffers(ALsizei n, ALuint* buffers) { ::alGenBuffers(n, buffers); }
    virtual void      alDeleteBuffers(ALsizei n, const ALuint* buffers) { ::alDeleteBuffers(n, buffers); }
    virtual ALboolean alIsBuffer(ALuint buffer) { return ::alIsBuffer(buffer); }
    virtual void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei rate)
    {
        ::alBufferData(buffer, format, data, size, rate);
    }
    virtual void alGetBufferi(ALuint buffer, ALenum param, ALint* value)
    {
        ::alGetBufferi(buffer, param, value);
    }

    virtual void      alGenSources(ALsizei n, ALuint* sources) { ::alGenSources(n, sources); }
    virtual void      alDeleteSources(ALsizei n, const ALuint* sources) { ::alDeleteSources(n, sources); }
    virtual ALboolean alIsSource(ALuint source) { return ::alIsSource(source); }
    virtual void alSourcef(ALuint source, ALenum param, ALfloat value) { ::alSourcef(source, param, value); }
    virtual void alSource3f(ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z)
    {
        ::alSource3f(source, param, x, y, z);
    }
    virtual void alSourcei(ALuint source, ALenum param, ALint value) { ::alSourcei(source, param, value); }
    virtual void alGetSourcei(ALuint source, ALenum param, ALint* value)
    {
        ::alGetSourcei(source, param, value);
    }
    virtual void alSourcePlay(ALuint source) { ::alSourcePlay(source); }
    virtual void alSourceStop(ALuint source) { ::alSourceStop(source); }
    virtual void alSourceQueueBuffers(ALuint source, ALsizei n, const ALuint* buffers)
    {
        ::alSourceQueueBuffers(source, n, buffers);
    }
    virtual void alSourceUnqueueBuffers(ALuint source, ALsizei n, ALuint* buffers)
    {
        ::alSourceUnqueueBuffers(source, n, buffers);
    }

    // The streamed music's decoding step, so that a test can inject decoder errors.
    virtual long ov_read(OggVorbis_File* file, char* buffer, int length, int bigEndian, int word, int sign,
                         int* link)
    {
        return ::ov_read(file, buffer, length, bigEndian, word, sign, link);
    }
};
