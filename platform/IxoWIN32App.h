// IxoWIN32App: the platform application, the one implementation of IxoOS.
#pragma once

#include "engine/core/IxoApp.h"
#include "engine/core/IxoOS.h"
#include "platform/IxoWIN32AudioPort.h"
#include "platform/IxoWIN32ServiceCalls.h"
#include "platform/host/IxoHostClock.h"
#include "platform/host/IxoHostDialogs.h"
#include "platform/host/IxoHostKeyWatcher.h"
#include "platform/host/IxoHostSpawner.h"
#include "platform/host/IxoHostWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The desktop facilities the platform application stands on.
struct IxoWIN32Host {
    std::unique_ptr<IxoHostClock>      clock;
    std::unique_ptr<IxoHostWindow>     window;
    std::unique_ptr<IxoHostDialogs>    dialogs;
    std::unique_ptr<IxoHostSpawner>    spawner;
    std::unique_ptr<IxoHostKeyWatcher> keyWatcher;

    // SDL2 window, the GTK dialogs and menu from their module (empty path: the one beside the
    // program), the X11 key watch, the system clock, posix_spawn.
    static IxoWIN32Host System(const std::string& dialogsModule = {});
};

// What the platform application is made with besides its host.
struct IxoWIN32Config {
    // Makes the call object of a service call; empty: every call fails.
    IxoWIN32ServiceCalls::CallFactory newCall;
    // The audio player (IxoWIN32AudioPlayer); null: the audio operations do nothing.
    std::unique_ptr<IxoWIN32AudioPort> audio;
    // The game's web site ("https://host/"), for the OpenGL help page; empty: no link.
    std::string siteRoot;
    // Set when the window or the OpenGL context could not be made, or the game reported that it
    // cannot go on (the program then fails).
    bool* setupFailed = nullptr;
    // Every sound and music request is written to standard error as "audio: sound N" or
    // "audio: music N", for tests of the whole program.
    bool traceAudio = false;
};

// Owns the host, the audio player and the service calls in flight; runs the main loop and turns
// the window system's events into the engine's input. Everything runs on the main thread.
//
// The body is spread over four files: IxoWIN32App.cpp (life cycle, main loop, frame step, audio,
// profile storage and the service operations), IxoWIN32AppWindow.cpp (window, OpenGL set-up and
// version check, dialogs and menu), IxoWIN32AppInput.cpp (keys, pointer, focus, showing and
// hiding) and IxoWIN32AppFiles.cpp (resource files, documents, help and web pages).
class IxoWIN32App : public IxoOS {
public:
    static constexpr const char* kClassName      = "PlomirVekt";
    static constexpr uint32_t    kFrameSleepMs   = 16;
    static constexpr uint32_t    kShowDebounceMs = 300;
    static constexpr uint32_t    kHideSleepMs    = 200;
    static constexpr int32_t     kMaxPath        = 255;
    static constexpr const char* kHelpPage       = "help/index.html";
    static constexpr const char* kOpenGLHelpPath = "page/faq_opengl";
    static constexpr const char* kVersionLine    = "1.2.1(0075) for Linux";

    // Window menu commands.
    enum MenuCommand : int32_t {
        kCmdAbout            = 4001,
        kCmdQuit             = 4002,
        kCmdLicense          = 4101,
        kCmdAcknowledgements = 4102,
        kCmdReleaseNotes     = 4103,
        kCmdHelp             = 4104,
    };

    IxoWIN32App(IxoWIN32Host host, IxoWIN32Config config);
    ~IxoWIN32App() override;

    // IxoOS.
    void        ResetState() override;
    int32_t     IxoOSApp_run() override;
    const char* IxoOSApp_platformName() override;
    void        IxoOSApp_openDocument(const char* fileName) override;
    void        IxoOSApp_shellOpen(const char* target) override;
    void        IxoOSApp_openHelp() override;
    bool        IxoOSApp_setWindowShown(bool shown) override;
    void        IxoOSApp_audioLoadSound(int32_t id, const char* fileName) override;
    void        IxoOSApp_audioPlaySound(int32_t id) override;
    void        IxoOSApp_audioSetSoundVolume(float volume) override;
    void        IxoOSApp_audioLoadMusic(int32_t id, const char* fileName) override;
    void        IxoOSApp_audioPlayMusic(int32_t id) override;
    void        IxoOSApp_audioSetMusicVolume(float volume) override;
    void        IxoOSApp_audioPauseMusic() override;
    void        IxoOSApp_audioResumeMusic() override;
    void        IxoOSApp_audioStopMusic() override;
    void        IxoOSApp_audioPauseAll() override;
    void        IxoOSApp_audioResumeAll() override;
    void        IxoOSApp_audioStopAll() override;
    int32_t     IxoOSApp_fileOpen(IxoOSFileHandle* handle, const char* name) override;
    int32_t     IxoOSApp_fileStatus(IxoOSFileHandle* handle) override;
    int32_t     IxoOSApp_fileClose(IxoOSFileHandle* handle) override;
    int32_t     IxoOSApp_fileRelease(IxoOSFileHandle* handle) override;
    int32_t     IxoOSApp_fileNoOp(int32_t value) override;
    int32_t     IxoOSApp_fileLength(IxoOSFileHandle* handle, int32_t* length) override;
    int32_t     IxoOSApp_fileBeginRead(IxoOSFileHandle* handle, void* buffer, int32_t length) override;
    int32_t IxoOSApp_fileRead(IxoOSFileHandle* handle, void* buffer, int32_t count, int32_t* got) override;
    bool    IxoOSApp_prefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size) override;
    bool    IxoOSApp_prefsLoad(const char* key, void* block, int32_t size) override;
    void    IxoOSApp_prefsSave(const char* folder, const char* key, const void* block, int32_t size) override;
    void    IxoOSApp_vektServerCheckVersion(const char* apiKey, const char* platformName,
                                            const char* clientVersion, IxoOSVersionAnswer* answer) override;
    void    IxoOSApp_vektServerAuthenticate(const char* apiKey, const char* userName, const char* password,
                                            const char* clientVersion, IxoOSAuthAnswer* answer) override;
    void    IxoOSApp_vektServerUploadGame(const char* apiKey, int32_t accountId, const GameRecord* record,
                                          int32_t* status) override;
    void    IxoOSApp_vektServerDownloadMyBestGame(const char* apiKey, int32_t accountId, const char* modeName,
                                                  const char* periodName, IxoOSGameAnswer* answer) override;
    void IxoOSApp_vektServerDownloadBestGame(const char* apiKey, const char* modeName, const char* periodName,
                                             IxoOSGameAnswer* answer) override;
    void IxoOSApp_vektServerStopCall() override;
    void IxoOSApp_shutdown() override;
    // A box over the window (its text also on standard error); fatal ends the loop and makes the
    // program's exit code 1.
    void IxoOSApp_reportProblem(const char* text, bool fatal) override;

    // Main loop pieces.
    // Makes the window with the given client size, centred on the screen, and shows it.
    bool CreateAppWindow(int32_t width, int32_t height);
    // Makes the OpenGL context, checks its version and sets the starting state.
    bool InitGL();
    // One idle pass: true ends the loop.
    bool FrameStep();
    // One event, as the window procedure handles it.
    void HandleEvent(const IxoHostEvent& event);
    // Looks at the key watcher's events while the window is hidden.
    void PollKeyWatcher();
    void PollServerCalls() { mServiceCalls.PollServerCalls(); }
    // Gives the dialogs their pass: their waiting events, then at most one of their notes.
    // True when a note was handled (the pass then counts as one with a message).
    bool PumpDialogs();
    // Opens one more About window, modeless.
    void ShowAboutDialog();
    // Pops the window menu up; its choice comes back as a note.
    void RunMenu();
    void OnMenuCommand(int32_t id);
    // The window menu: its two menus and their entries.
    static const std::vector<IxoHostDialogs::Menu>& WindowMenu();

    // Rules, free of any state.
    // The engine key code of a virtual key with the given Shift and Caps Lock flags.
    static int32_t TranslateKey(int32_t vk, bool shift, bool caps);
    int32_t        TranslateKey(int32_t vk) const { return TranslateKey(vk, mShift, mCaps); }
    // Client-area position to game-area position: (0, 0) at the bottom left.
    static void ClientToGame(int32_t clientX, int32_t clientY, int32_t* x, int32_t* y);
    // The window's top-left corner for centring a w x h window on a sw x sh screen.
    static void CentreOnScreen(int32_t sw, int32_t sh, int32_t w, int32_t h, int32_t* left, int32_t* top);
    // Splits a version text at the dots into three numbers (missing parts 0); false when it has
    // fewer than three parts.
    static bool ParseVersionTriple(const char* text, uint32_t* major, uint32_t* minor, uint32_t* third);
    // True for OpenGL 1.3 or later.
    static bool CheckGLVersion(const char* text);
    // "SFX", "QPF", "QVR" or "GFX" for a resource name.
    static const char* ResourceFolder(const char* name);
    // The largest file a resource of the folder can be: a longer one is refused unread.
    static uint64_t ResourceLimit(const char* folder);
    // Web addresses we hand to the desktop: http or https, nothing that could be read as an
    // option or split into more than one argument.
    static bool IsSafeWebAddress(const char* text);
    // Document names: a path inside the working directory.
    static bool IsSafeDocumentName(const char* name);

    // State, for tests.
    bool                  keyHeld(int32_t vk) const { return vk >= 0 && vk < kVkFlagCount && mKeyDown[vk]; }
    bool                  quitRequested() const { return mQuit; }
    bool                  active() const { return mActive; }
    bool                  menuOpen() const { return mMenuOpen; }
    bool                  windowHidden() const { return mHidden; }
    bool                  shift() const { return mShift; }
    bool                  caps() const { return mCaps; }
    IxoWIN32ServiceCalls& serviceCalls() { return mServiceCalls; }
    const IxoHostDialogs* dialogs() const { return mHost.dialogs.get(); }

    // Posts the loop's quit event; the engine's message 6 arrives here.
    static void PostQuitMessage(int32_t code);

private:
    static constexpr int32_t kVkFlagCount = 256;

    void    OnKeyDown(int32_t vk, bool system);
    void    OnKeyUp(int32_t vk, bool system);
    void    OnPointer(const IxoHostEvent& event);
    void    OnFocusGained();
    void    OnFocusLost();
    void    OnDialogNote(const IxoHostDialogs::Note& note);
    void    ShowGLVersionNotice();
    void    ShowSetupError(IxoHostDialogs::Icon icon, const char* caption, const char* text);
    void    Open(const std::string& target);
    int32_t HideKey() const;

    IxoWIN32Host   mHost;
    IxoWIN32Config mConfig;

    bool                 mKeyDown[kVkFlagCount] = {};
    bool                 mQuit                  = false;
    bool                 mShift                 = false;
    bool                 mCaps                  = false;
    bool                 mCapsKnown             = false;
    bool                 mActive                = false;
    bool                 mHidden                = false;
    bool                 mMenuOpen              = false;
    bool                 mWindowMade            = false;
    bool                 mShowTimeSet           = false;
    uint32_t             mShowTime              = 0;
    bool                 mShutDown              = false;
    IxoWIN32ServiceCalls mServiceCalls;
    IxoApp::QuitHook     mPreviousQuitHook = nullptr;

    static IxoWIN32App* cPlatform;
};

// Makes the platform application; null when it cannot be made.
IxoWIN32App* CreateIxoWIN32App(IxoWIN32Host host, IxoWIN32Config config);
