// IxoWIN32AudioPlayer: the OpenAL audio player with its thread, behind the platform's audio port.
#pragma once

#include "audio/IxoAudioApi.h"
#include "platform/IxoWIN32AudioPort.h"

#include <memory>

class IxoWIN32OggPlayer3;

// Opens the audio device and starts the audio thread when it is made (before the window
// exists); Shutdown stops the thread, waits for it and deletes the player.
class IxoWIN32AudioPlayer : public IxoWIN32AudioPort {
public:
    // The real default device when no api is given.
    explicit IxoWIN32AudioPlayer(std::unique_ptr<IxoAudioApi> api = nullptr);
    ~IxoWIN32AudioPlayer() override;

    void audioLoadSound(int32_t id, const char* fileName) override;
    void audioPlaySound(int32_t id) override;
    void audioSetSoundVolume(float volume) override;
    void audioLoadMusic(int32_t id, const char* fileName) override;
    void audioPlayMusic(int32_t id) override;
    void audioSetMusicVolume(float volume) override;
    void audioPauseMusic() override;
    void audioResumeMusic() override;
    void audioStopMusic() override;
    void audioPauseAll() override;
    void audioResumeAll() override;
    void audioStopAll() override;
    void Shutdown() override;

    // The player, null after Shutdown.
    IxoWIN32OggPlayer3* player() const { return mPlayer.get(); }

private:
    std::unique_ptr<IxoWIN32OggPlayer3> mPlayer;
};
