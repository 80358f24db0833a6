// IxoWIN32AudioPort: the audio player as the platform application sees it.
#pragma once

#include <cstdint>

// The twelve audio operations of IxoOS, one to one, and the end of the audio thread. The
// player behind it checks the ids, makes the file paths and leaves its requests for the audio
// thread; IxoWIN32AudioPlayer is the one on OpenAL.
class IxoWIN32AudioPort {
public:
    virtual ~IxoWIN32AudioPort() = default;

    virtual void audioLoadSound(int32_t id, const char* fileName) = 0;
    virtual void audioPlaySound(int32_t id)                       = 0;
    virtual void audioSetSoundVolume(float volume)                = 0;
    virtual void audioLoadMusic(int32_t id, const char* fileName) = 0;
    virtual void audioPlayMusic(int32_t id)                       = 0;
    virtual void audioSetMusicVolume(float volume)                = 0;
    virtual void audioPauseMusic()                                = 0;
    virtual void audioResumeMusic()                               = 0;
    virtual void audioStopMusic()                                 = 0;
    virtual void audioPauseAll()                                  = 0;
    virtual void audioResumeAll()                                 = 0;
    virtual void audioStopAll()                                   = 0;
    // Stops the audio thread and waits for it to end; the operations do nothing afterwards.
    virtual void Shutdown() = 0;
};
