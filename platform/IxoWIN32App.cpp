// IxoWIN32App: the platform application, the one implementation of IxoOS.
#include "platform/IxoWIN32App.h"

#include "engine/core/IxoAppGlue.h"
#include "engine/core/IxoDebug.h"
#include "game/screens/ZorIZGameArea.h"
#include "platform/IxoWIN32Prefs.h"
#include "platform/host/IxoLazyDialogs.h"
#include "platform/host/IxoPosixSpawner.h"
#include "platform/host/IxoSDLWindow.h"
#include "platform/host/IxoX11KeyWatcher.h"

#include <cstdio>
#include <new>

// The quit hook is a plain function pointer with no object attached, so PostQuitMessage() finds
// the application through this. It is null while no application is registered.
IxoWIN32App* IxoWIN32App::cPlatform = nullptr;

// Makes the facility objects only; the application window is made later, when IxoOSApp_run() calls
// CreateAppWindow().
IxoWIN32Host IxoWIN32Host::System(const std::string& dialogsModule)
{
    IxoWIN32Host host;
    host.clock      = std::make_unique<IxoSystemClock>();
    host.window     = std::make_unique<IxoSDLWindow>();
    host.dialogs    = std::make_unique<IxoLazyDialogs>(dialogsModule);
    host.spawner    = std::make_unique<IxoPosixSpawner>();
    host.keyWatcher = std::make_unique<IxoX11KeyWatcher>();
    return host;
}

// Gives null when the memory cannot be had. Host and config are taken by value, so whatever they
// own is released in that case too.
IxoWIN32App* CreateIxoWIN32App(IxoWIN32Host host, IxoWIN32Config config)
{
    return new (std::nothrow) IxoWIN32App(std::move(host), std::move(config));
}

// mServiceCalls reads mConfig and not the parameter, which has been moved from by then. This
// relies on mConfig being declared before mServiceCalls in the class, since members are
// initialised in that order.
IxoWIN32App::IxoWIN32App(IxoWIN32Host host, IxoWIN32Config config)
    : mHost(std::move(host)), mConfig(std::move(config)), mServiceCalls(mConfig.newCall)
{
    cPlatform         = this;
    // The hook that was set before is kept, so that the destructor can put it back.
    mPreviousQuitHook = IxoApp::setQuitHook(&IxoWIN32App::PostQuitMessage);
    // Caps Lock is read again when the window first gets the focus: before there is a window
    // the system may not know the keyboard's state yet.
    mCaps = mHost.window != nullptr && mHost.window->capsLockOn();
}

IxoWIN32App::~IxoWIN32App()
{
    IxoDebug_print("IxoWIN32App::~IxoWIN32App()");
    // Shuts down first, while the host, the audio player and the service calls still exist. It
    // does nothing if the shutdown has already been done.
    IxoOSApp_shutdown();
    // If a newer application has registered itself since, its pointer and hook are left alone.
    if (cPlatform == this) {
        cPlatform = nullptr;
        IxoApp::setQuitHook(mPreviousQuitHook);
    }
}

// Forgets held keys and a pending quit, which would otherwise end the loop at its next idle pass.
// Caps Lock, the hidden and menu flags and the shutdown flag keep their values.
void IxoWIN32App::ResetState()
{
    for (bool& flag : mKeyDown)
        flag = false;
    mQuit        = false;
    mShift       = false;
    mActive      = false;
    mShowTimeSet = false;
}

// Does nothing without an application or a window. The quit is only posted here; the loop ends
// when it takes the event from the window.
void IxoWIN32App::PostQuitMessage(int32_t /*code*/)
{
    if (cPlatform != nullptr && cPlatform->mHost.window != nullptr)
        cPlatform->mHost.window->postQuit();
}

// Returns 0 on every path, so a failed set-up is reported through setupFailed alone.
int32_t IxoWIN32App::IxoOSApp_run()
{
    // The order matters: the OpenGL context needs the window, and InitGL() is not tried when the
    // window could not be made.
    const bool ready = CreateAppWindow(kZorIZAreaWidth, kZorIZAreaHeight) && InitGL();
    if (!ready) {
        if (mConfig.setupFailed != nullptr)
            *mConfig.setupFailed = true;
        return 0;
    }
    // Each pass handles one thing: a dialog note first, then one window event, and a frame only
    // when neither is waiting. Each continue starts again from the top, so waiting input is
    // drained before the next frame.
    for (;;) {
        PollKeyWatcher();
        // The About windows and the menu are the loop's too: their events are dispatched here,
        // so frames keep coming while they are open.
        if (PumpDialogs())
            continue;
        IxoHostEvent event;
        if (mHost.window->pollEvent(&event)) {
            // Leaves at once: no further frame is run, and events behind this one are not handled.
            if (event.kind == IxoHostEvent::kQuitRequested)
                break;
            HandleEvent(event);
            continue;
        }
        if (FrameStep())
            break;
    }
    return 0;
}

bool IxoWIN32App::FrameStep()
{
    // Tested before the sleep and the tick, so no frame runs after mQuit is set; the sound is
    // silenced before the loop ends.
    if (mQuit) {
        IxoOSApp_audioStopAll();
        return true;
    }
    // Sleeping 16 ms in each idle pass holds the loop to about 62 frames a second at most (1000 /
    // 16 = 62.5).
    mHost.clock->sleepMs(kFrameSleepMs);
    const float dt = appTick();
    // Without elapsed time there is nothing new to show. Finished service calls are also collected
    // only on passes that get in here.
    if (dt > 0.0f) {
        mHost.window->swap();
        PollServerCalls();
    }
    return false;
}

// May be called more than once: the engine can call it, and the destructor does so again. The flag
// is set before the work, so even a call made from inside the shutdown returns at once.
void IxoWIN32App::IxoOSApp_shutdown()
{
    if (mShutDown)
        return;
    mShutDown = true;
    if (mConfig.audio != nullptr) {
        mConfig.audio->Shutdown();
        // With the player gone, the null tests in the audio operations turn any later request into
        // nothing.
        mConfig.audio.reset();
    }
    // Calls still in flight are told to give up and are waited for, so that no worker is left
    // running while the program's libraries shut down.
    mServiceCalls.Shutdown();
    // The key watcher serves only while the window is hidden, so there is a watch to stop only
    // then.
    if (mHidden && mHost.keyWatcher != nullptr)
        mHost.keyWatcher->stop();
    // Destroys the window but keeps its object, which lives until mHost is destroyed.
    if (mHost.window != nullptr)
        mHost.window->destroy();
}

// Audio: the player checks the ids and makes the paths.

void IxoWIN32App::IxoOSApp_audioLoadSound(int32_t id, const char* fileName)
{
    if (mConfig.audio != nullptr)
        mConfig.audio->audioLoadSound(id, fileName);
}

void IxoWIN32App::IxoOSApp_audioPlaySound(int32_t id)
{
    // Traced before the player is looked at, so the request shows up even when there is no player.
    if (mConfig.traceAudio)
        std::fprintf(stderr, "audio: sound %d\n", id);
    if (mConfig.audio != nullptr)
        mConfig.audio->audioPlaySound(id);
}

void IxoWIN32App::IxoOSApp_audioSetSoundVolume(float volume)
{
    if (mConfig.audio != nullptr)
        mConfig.audio->audioSetSoundVolume(volume);
}

void IxoWIN32App::IxoOSApp_audioLoadMusic(int32_t id, const char* fileName)
{
    if (mConfig.audio != nullptr)
        mConfig.audio->audioLoadMusic(id, fileName);
}

void IxoWIN32App::IxoOSApp_audioPlayMusic(int32_t id)
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_audioPlayMusic");
    // Also ahead of the null test, as for sounds.
    if (mConfig.traceAudio)
        std::fprintf(stderr, "audio: music %d\n", id);
    if (mConfig.audio != nullptr)
        mConfig.audio->audioPlayMusic(id);
}

void IxoWIN32App::IxoOSApp_audioSetMusicVolume(float volume)
{
    if (mConfig.audio != nullptr)
        mConfig.audio->audioSetMusicVolume(volume);
}

void IxoWIN32App::IxoOSApp_audioPauseMusic()
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_audioPauseMusic");
    if (mConfig.audio != nullptr)
        mConfig.audio->audioPauseMusic();
}

void IxoWIN32App::IxoOSApp_audioResumeMusic()
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_audioResumeMusic");
    if (mConfig.audio != nullptr)
        mConfig.audio->audioResumeMusic();
}

void IxoWIN32App::IxoOSApp_audioStopMusic()
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_audioStopMusic");
    if (mConfig.audio != nullptr)
        mConfig.audio->audioStopMusic();
}

void IxoWIN32App::IxoOSApp_audioPauseAll()
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_audioPauseAll");
    if (mConfig.audio != nullptr)
        mConfig.audio->audioPauseAll();
}

void IxoWIN32App::IxoOSApp_audioResumeAll()
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_audioResumeAll");
    if (mConfig.audio != nullptr)
        mConfig.audio->audioResumeAll();
}

// FrameStep() calls this too, when it finds mQuit set.
void IxoWIN32App::IxoOSApp_audioStopAll()
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_audioStopAll");
    if (mConfig.audio != nullptr)
        mConfig.audio->audioStopAll();
}

// Profile storage: the store under "Profiles" in the working directory.

bool IxoWIN32App::IxoOSApp_prefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size)
{
    // The three storage operations pass straight through and use no state of this object, so the
    // shutdown flag does not affect them.
    return IxoWIN32Prefs::PrefsLoadWithUid(folder, keyOut, block, size);
}

bool IxoWIN32App::IxoOSApp_prefsLoad(const char* key, void* block, int32_t size)
{
    return IxoWIN32Prefs::PrefsLoad(key, block, size);
}

void IxoWIN32App::IxoOSApp_prefsSave(const char* folder, const char* key, const void* block, int32_t size)
{
    IxoWIN32Prefs::PrefsSave(folder, key, block, size);
}

// Service calls.

void IxoWIN32App::IxoOSApp_vektServerCheckVersion(const char* apiKey, const char* platformName,
                                                  const char* clientVersion, IxoOSVersionAnswer* answer)
{
    // Nothing is returned by the service operations. The outcome arrives later through the pointer
    // handed in, so the record behind it has to stay valid while the call is in flight.
    mServiceCalls.vektServerCheckVersion(apiKey, platformName, clientVersion, answer);
}

void IxoWIN32App::IxoOSApp_vektServerAuthenticate(const char* apiKey, const char* userName,
                                                  const char* password, const char* clientVersion,
                                                  IxoOSAuthAnswer* answer)
{
    mServiceCalls.vektServerAuthenticate(apiKey, userName, password, clientVersion, answer);
}

void IxoWIN32App::IxoOSApp_vektServerUploadGame(const char* apiKey, int32_t accountId,
                                                const GameRecord* record, int32_t* status)
{
    // An upload has no answer record; its whole outcome is the one number behind status.
    mServiceCalls.vektServerUploadGame(apiKey, accountId, record, status);
}

void IxoWIN32App::IxoOSApp_vektServerDownloadMyBestGame(const char* apiKey, int32_t accountId,
                                                        const char* modeName, const char* periodName,
                                                        IxoOSGameAnswer* answer)
{
    // Carries the account's id, which the download below does without.
    mServiceCalls.vektServerDownloadMyBestGame(apiKey, accountId, modeName, periodName, answer);
}

void IxoWIN32App::IxoOSApp_vektServerDownloadBestGame(const char* apiKey, const char* modeName,
                                                      const char* periodName, IxoOSGameAnswer* answer)
{
    mServiceCalls.vektServerDownloadBestGame(apiKey, modeName, periodName, answer);
}

void IxoWIN32App::IxoOSApp_vektServerStopCall()
{
    // Takes no id of a call, so mServiceCalls itself decides what is stopped.
    mServiceCalls.vektServerStopCall();
}
