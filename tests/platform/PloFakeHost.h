// PloFakeHost: scripted stand-ins for the desktop behind the platform application.
#pragma once

#include "engine/core/IxoAppGlue.h"
#include "engine/core/IxoClock.h"
#include "platform/IxoWIN32App.h"
#include "tests/platform/PloTestApp.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every fake writes what it was asked to do into one shared log, so a test can compare whole
// sequences across them ("sleep 16", "swap", "show", "dialog Attention Needed", ...).
using PloHostLog = std::vector<std::string>;

// Time moves only when someone sleeps. It is also the engine's frame clock while it lives.
class PloFakeClock : public IxoHostClock {
public:
    explicit PloFakeClock(PloHostLog& log) : mLog(log)
    {
        mPrevious = ixoSetMillisecondSource([this] { return now; });
    }
    ~PloFakeClock() override { ixoSetMillisecondSource(mPrevious); }
    uint32_t nowMs() override { return now; }
    void     sleepMs(uint32_t milliseconds) override
    {
        mLog.push_back("sleep " + std::to_string(milliseconds));
        if (advances)
            now += milliseconds;
    }

    uint32_t now      = 100000;
    bool     advances = true; // false: the clock stands still, every frame has dt 0

private:
    PloHostLog&          mLog;
    IxoMillisecondSource mPrevious;
};

// The window system. Its event queue is a script: each pass of the main loop takes the next
// step; an idle step finds no event (so a frame runs), an action runs and the pass goes on to
// the step after it. An empty script ends the loop with a quit request.
class PloFakeWindow : public IxoHostWindow {
public:
    struct Step {
        bool                  idle = false;
        IxoHostEvent          event;
        std::function<void()> action;
    };

    explicit PloFakeWindow(PloHostLog& log) : mLog(log) {}

    // Script building.
    void idle(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            script.push_back({true, {}, {}});
    }
    void event(IxoHostEvent::Kind kind, int32_t key = 0, bool system = false, int32_t button = 0)
    {
        IxoHostEvent e;
        e.kind   = kind;
        e.key    = key;
        e.system = system;
        e.button = button;
        script.push_back({false, e, {}});
    }
    void keyDown(int32_t vk, bool system = false) { event(IxoHostEvent::kKeyDown, vk, system); }
    void keyUp(int32_t vk, bool system = false) { event(IxoHostEvent::kKeyUp, vk, system); }
    void then(std::function<void()> action) { script.push_back({false, {}, std::move(action)}); }

    IxoHostStep create(const char*, int32_t width, int32_t height) override
    {
        mLog.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
        return createResult;
    }
    void outerSize(int32_t* width, int32_t* height) override
    {
        *width  = outerWidth;
        *height = outerHeight;
    }
    void screenSize(int32_t* width, int32_t* height) override
    {
        *width  = screenWidth;
        *height = screenHeight;
    }
    void moveTo(int32_t x, int32_t y) override
    {
        mLog.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void show() override
    {
        shown = true;
        mLog.push_back("show");
    }
    void hide() override
    {
        shown = false;
        mLog.push_back("hide");
    }
    IxoHostStep createContext() override
    {
        mLog.push_back("context");
        return contextResult;
    }
    std::string glText(int32_t which) override { return which == kVersion ? version : "fake"; }
    void        prepareGL() override { mLog.push_back("prepare"); }
    void        swap() override
    {
        ++swaps;
        mLog.push_back("swap");
    }
    void destroy() override
    {
        ++destroys;
        mLog.push_back("destroy");
    }
    bool pollEvent(IxoHostEvent* out) override
    {
        ++passes;
        for (;;) {
            if (script.empty() || passes > kMaxPasses) {
                out->kind = IxoHostEvent::kQuitRequested;
                return true;
            }
            Step step = std::move(script.front());
            script.pop_front();
            if (step.action) {
                step.action();
                continue;
            }
            if (step.idle)
                return false;
            *out = step.event;
            mLog.push_back("event " + std::to_string(out->kind));
            return true;
        }
    }
    void postQuit() override
    {
        mLog.push_back("postQuit");
        IxoHostEvent quit;
        quit.kind = IxoHostEvent::kQuitRequested;
        script.push_front({false, quit, {}});
    }
    void cursorInClient(int32_t* x, int32_t* y) override
    {
        *x = cursorX;
        *y = cursorY;
    }
    bool     capsLockOn() override { return capsLock; }
    uint64_t nativeId() override { return 0x2a00007; }

    static constexpr int kMaxPasses = 100000;
    std::deque<Step>     script;
    IxoHostStep          createResult  = IxoHostStep::kOk;
    IxoHostStep          contextResult = IxoHostStep::kOk;
    std::string          version       = "4.5 (Compatibility Profile) Mesa 22.3.6";
    int32_t              outerWidth = 484, outerHeight = 508, screenWidth = 1280, screenHeight = 1024;
    int32_t              cursorX = 0, cursorY = 0;
    bool                 capsLock = false;
    bool                 shown    = false;
    int                  swaps = 0, destroys = 0, passes = 0;

private:
    PloHostLog& mLog;
};

// Message boxes: each answer is taken from a list (kDismissed, a button id, ...); when the list
// is empty the default button is chosen.
class PloFakeDialogs : public IxoHostDialogs {
public:
    explicit PloFakeDialogs(PloHostLog& log) : mLog(log) {}
    void message(Icon, const char* caption, const std::string& text) override
    {
        mLog.push_back("message " + std::string(caption) + ": " + text);
    }
    int32_t choose(const char* caption, const std::string& text, const std::vector<Button>& buttons) override
    {
        mLog.push_back("dialog " + std::string(caption));
        lastText           = text;
        lastButtons        = buttons;
        std::string labels = caption;
        for (const Button& button : buttons)
            labels +=
                " | " + std::to_string(button.id) + " " + button.label + (button.isCancel ? " (Escape)" : "");
        shown.push_back(labels);
        if (onChoose)
            onChoose();
        if (!answers.empty()) {
            const int32_t answer = answers.front();
            answers.pop_front();
            return answer;
        }
        for (const Button& button : buttons)
            if (button.isDefault)
                return button.id;
        return kDismissed;
    }

    bool openAbout(const About& about) override
    {
        mLog.push_back("about " + about.title);
        lastAbout = about;
        if (aboutResult)
            ++aboutCount;
        return aboutResult;
    }
    bool popUpMenu(const std::vector<Menu>& shownMenus, uint64_t window) override
    {
        mLog.push_back("menu " + std::to_string(window));
        menus = shownMenus;
        return menuResult;
    }
    void pump() override { ++pumps; }
    bool takeNote(Note* note) override
    {
        if (notes.empty())
            return false;
        *note = notes.front();
        notes.pop_front();
        mLog.push_back(note->kind == Note::kMenuClosed ? "note closed"
                                                       : "note command " + std::to_string(note->id));
        return true;
    }
    int32_t openAboutCount() const override { return aboutCount; }

    // Notes the main loop takes, one per pass, as the test queues them.
    void note(Note::Kind kind, int32_t id = 0) { notes.push_back({kind, id}); }

    std::deque<int32_t> answers;
    std::string         lastText;
    std::vector<Button> lastButtons;
    // Every box shown: its caption, then each button's id and label.
    std::vector<std::string> shown;
    std::function<void()>    onChoose;
    // The About windows and the menu.
    About             lastAbout;
    bool              aboutResult = true;
    int32_t           aboutCount  = 0;
    std::vector<Menu> menus;
    bool              menuResult = true;
    std::deque<Note>  notes;
    int               pumps = 0;

private:
    PloHostLog& mLog;
};

class PloFakeSpawner : public IxoHostSpawner {
public:
    explicit PloFakeSpawner(PloHostLog& log) : mLog(log) {}
    void spawn(const std::vector<std::string>& arguments) override
    {
        std::string line = "spawn";
        for (const std::string& argument : arguments)
            line += " " + argument;
        mLog.push_back(line);
    }

private:
    PloHostLog& mLog;
};

// Keys the desktop "sees" are queued by the test; they are only reported while watching.
class PloFakeKeyWatcher : public IxoHostKeyWatcher {
public:
    explicit PloFakeKeyWatcher(PloHostLog& log) : mLog(log) {}
    bool start() override
    {
        watching = true;
        mLog.push_back("watch");
        return startResult;
    }
    void stop() override
    {
        if (watching)
            mLog.push_back("unwatch");
        watching = false;
    }
    bool poll(int32_t* key, bool* pressed) override
    {
        if (!watching || keys.empty())
            return false;
        *key     = keys.front().first;
        *pressed = keys.front().second;
        keys.pop_front();
        return true;
    }

    bool                                 watching    = false;
    bool                                 startResult = true;
    std::deque<std::pair<int32_t, bool>> keys;

private:
    PloHostLog& mLog;
};

// A platform application on fakes; the fakes stay reachable through the raw pointers while the
// application (which owns them) lives.
struct PloFakePlatform {
    PloHostLog         log;
    PloFakeClock*      clock       = nullptr;
    PloFakeWindow*     window      = nullptr;
    PloFakeDialogs*    dialogs     = nullptr;
    PloFakeSpawner*    spawner     = nullptr;
    PloFakeKeyWatcher* watcher     = nullptr;
    bool               setupFailed = false;

    IxoWIN32Host host()
    {
        IxoWIN32Host parts;
        auto         c   = std::make_unique<PloFakeClock>(log);
        auto         w   = std::make_unique<PloFakeWindow>(log);
        auto         d   = std::make_unique<PloFakeDialogs>(log);
        auto         s   = std::make_unique<PloFakeSpawner>(log);
        auto         k   = std::make_unique<PloFakeKeyWatcher>(log);
        clock            = c.get();
        window           = w.get();
        dialogs          = d.get();
        spawner          = s.get();
        watcher          = k.get();
        parts.clock      = std::move(c);
        parts.window     = std::move(w);
        parts.dialogs    = std::move(d);
        parts.spawner    = std::move(s);
        parts.keyWatcher = std::move(k);
        return parts;
    }

    // Only the lines that start with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> kept;
        for (const std::string& line : log)
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) {
                    kept.push_back(line);
                    break;
                }
        return kept;
    }
};

// The audio player as the platform application drives it, written down.
class PloFakeAudio : public IxoWIN32AudioPort {
public:
    explicit PloFakeAudio(PloHostLog& log) : mLog(log) {}
    void audioLoadSound(int32_t id, const char* fileName) override { add("LoadSound", id, fileName); }
    void audioPlaySound(int32_t id) override { add("PlaySound", id); }
    void audioSetSoundVolume(float volume) override { add("SetSoundVolume " + std::to_string(volume)); }
    void audioLoadMusic(int32_t id, const char* fileName) override { add("LoadMusic", id, fileName); }
    void audioPlayMusic(int32_t id) override { add("PlayMusic", id); }
    void audioSetMusicVolume(float volume) override { add("SetMusicVolume " + std::to_string(volume)); }
    void audioPauseMusic() override { add("PauseMusic"); }
    void audioResumeMusic() override { add("ResumeMusic"); }
    void audioStopMusic() override { add("StopMusic"); }
    void audioPauseAll() override { add("PauseAll"); }
    void audioResumeAll() override { add("ResumeAll"); }
    void audioStopAll() override { add("StopAll"); }
    void Shutdown() override { add("Shutdown"); }

private:
    void add(const std::string& line) { mLog.push_back("audio " + line); }
    void add(const char* what, int32_t id, const char* name = nullptr)
    {
        add(std::string(what) + " " + std::to_string(id) + (name != nullptr ? std::string(" ") + name : ""));
    }
    PloHostLog& mLog;
};

// One run of the program body (appMain) on fakes with the test application. The script and
// the application hooks are set up when the two are made; platform and app point at them
// while the run lasts.
struct PloFakeRun {
    PloFakePlatform                   fake;
    std::vector<std::string>          journal;
    std::string                       siteRoot;
    bool                              withAudio = true;
    IxoWIN32ServiceCalls::CallFactory newCall;
    std::function<void(PloFakeRun&)>  script;
    IxoWIN32App*                      platform = nullptr;
    PloTestApp*                       app      = nullptr;

    void run()
    {
        IxoAppParts parts;
        parts.createPlatform = [this]() -> IxoOS* {
            IxoWIN32Config config;
            config.setupFailed = &fake.setupFailed;
            config.siteRoot    = siteRoot;
            config.newCall     = newCall;
            if (withAudio)
                config.audio = std::make_unique<PloFakeAudio>(fake.log);
            platform = new IxoWIN32App(fake.host(), std::move(config));
            return platform;
        };
        parts.createApplication = [this]() -> IxoApp* {
            app = new PloTestApp(journal);
            if (script)
                script(*this);
            return app;
        };
        appMain(parts);
        platform = nullptr;
        app      = nullptr;
    }

    // Lets the start-up sequence put the test screen on the stack, so input reaches it.
    void warmUp() { fake.window->idle(PloTestApp::kFirstInputFrame + 1); }
};
