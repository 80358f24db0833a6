// IxoWIN32AudioPort: the audio player as the platform application's audio operations use it.
#pragma once

#include <cstdint>
#include <string>

// The platform application checks ids, makes file paths and picks the request; the player
// behind this port carries the requests out on its audio thread. Without a player the audio
// operations do nothing.
class IxoWIN32AudioPort {
public:
    virtual ~IxoWIN32AudioPort() = default;

    // Decodes the sound file into slot id, on the calling thread.
    virtual void LoadSound(int32_t id, const std::string& path) = 0;
    // Queues slot id; a volume below 0 stands for the sound volume current when it starts.
    virtual void QueueSound(int32_t id, float volume) = 0;
    virtual void SetSoundVolume(float volume) = 0;
    // Remembers the file of music track id; nothing is read yet.
    virtual void SetMusicFile(int32_t id, const std::string& path) = 0;
    virtual void PlayBGM(int32_t id, bool loop) = 0;
    virtual float MusicVolume() = 0;
    // Also sets the gain of the music playing, at once.
    virtual void SetMusicVolume(float volume) = 0;
    virtual void PauseBGM() = 0;
    virtual void ResumeBGM() = 0;
    virtual void StopBGM() = 0;
    // Stops the audio thread and waits for it to end.
    virtual void Shutdown() = 0;
};
