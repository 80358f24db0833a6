// IxoWIN32AudioPlayer: the OpenAL audio player with its thread, behind the platform's audio port.
#include "platform/IxoWIN32AudioPlayer.h"

#include "audio/IxoWIN32OggPlayer3.h"

// Forwards the platform's sound and music operations to one owned player, whose audio thread
// starts here and ends in Shutdown. The operations share only the player pointer and test it on
// each call, so after Shutdown they fall through and do nothing. When Create fails, the player
// object stays but its thread is not started, and requests are still passed on to it.
IxoWIN32AudioPlayer::IxoWIN32AudioPlayer(std::unique_ptr<IxoAudioApi> api)
    : mPlayer(std::make_unique<IxoWIN32OggPlayer3>(std::move(api)))
{
    // From here on the audio thread makes its pass every 50 ms.
    if (mPlayer->Create(0))
        mPlayer->Start();
}

IxoWIN32AudioPlayer::~IxoWIN32AudioPlayer()
{
    Shutdown();
}

void IxoWIN32AudioPlayer::Shutdown()
{
    // The destructor comes here as well, so a run after an explicit Shutdown has to end at this
    // test.
    if (mPlayer == nullptr)
        return;
    // The order matters: the thread must have ended before reset frees the object it runs on.
    mPlayer->Stop();
    mPlayer->Wait();
    mPlayer.reset();
}

void IxoWIN32AudioPlayer::audioLoadSound(int32_t id, const char* fileName)
{
    // The pointer is tested without a lock, here and in the operations below, so none of them may
    // overlap with Shutdown on another thread.
    if (mPlayer != nullptr)
        mPlayer->audioLoadSound(id, fileName);
}

void IxoWIN32AudioPlayer::audioPlaySound(int32_t id)
{
    if (mPlayer != nullptr)
        mPlayer->audioPlaySound(id);
}

void IxoWIN32AudioPlayer::audioSetSoundVolume(float volume)
{
    if (mPlayer != nullptr)
        mPlayer->audioSetSoundVolume(volume);
}

void IxoWIN32AudioPlayer::audioLoadMusic(int32_t id, const char* fileName)
{
    if (mPlayer != nullptr)
        mPlayer->audioLoadMusic(id, fileName);
}

void IxoWIN32AudioPlayer::audioPlayMusic(int32_t id)
{
    if (mPlayer != nullptr)
        mPlayer->audioPlayMusic(id);
}

void IxoWIN32AudioPlayer::audioSetMusicVolume(float volume)
{
    if (mPlayer != nullptr)
        mPlayer->audioSetMusicVolume(volume);
}

void IxoWIN32AudioPlayer::audioPauseMusic()
{
    if (mPlayer != nullptr)
        mPlayer->audioPauseMusic();
}

void IxoWIN32AudioPlayer::audioResumeMusic()
{
    if (mPlayer != nullptr)
        mPlayer->audioResumeMusic();
}

void IxoWIN32AudioPlayer::audioStopMusic()
{
    if (mPlayer != nullptr)
        mPlayer->audioStopMusic();
}

void IxoWIN32AudioPlayer::audioPauseAll()
{
    if (mPlayer != nullptr)
        mPlayer->audioPauseAll();
}

void IxoWIN32AudioPlayer::audioResumeAll()
{
    if (mPlayer != nullptr)
        mPlayer->audioResumeAll();
}

void IxoWIN32AudioPlayer::audioStopAll()
{
    if (mPlayer != nullptr)
        mPlayer->audioStopAll();
}
