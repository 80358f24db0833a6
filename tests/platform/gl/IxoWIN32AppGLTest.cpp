// The platform application on the real desktop under Xvfb: the window and its OpenGL context,
// real key and pointer events, hiding behind the key watch and coming back.
// GoogleTest first: the X headers define None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "engine/core/IxoAppGlue.h"
#include "engine/render/IxoGLExtensions.h"
#include "platform/IxoWIN32App.h"
#include "tests/platform/PloTestApp.h"
#include "tests/support/PloXvfbDisplay.h"
#include "tests/support/gl/PloGLContext.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Lines = std::vector<std::string>;

// The dialogs' module of the build's run folder, as the program finds it beside itself.
const std::string kDialogsModule = std::string(PLO_RUN_DIR) + "/plomirvekt-dialogs.so";

// One run of the program body on the desktop with the test application; the frame hook drives
// it and ends it with the game's own quit message. A run that goes on too long is ended too.
struct DesktopRun {
    static constexpr int32_t kMaxFrames = 600; // about ten seconds

    // A display of the run's own: the keys it types and the focus it gives go to its windows
    // alone, not to the windows that drawing tests beside it open on a shared display.
    PloXvfbDisplay                                  display;
    std::vector<std::string>                        journal;
    std::function<void(DesktopRun&, int32_t frame)> onFrame;
    PloTestApp*                                     app         = nullptr;
    bool                                            setupFailed = false;
    bool                                            timedOut    = false;

    void run()
    {
        if (!display.ok()) {
            setupFailed = true;
            return;
        }
        setenv("DISPLAY", display.name().c_str(), 1);
        ploPinGLDriver();
        IxoAppParts parts;
        parts.createPlatform = [this]() -> IxoOS* {
            IxoWIN32Config config;
            config.setupFailed = &setupFailed;
            return CreateIxoWIN32App(IxoWIN32Host::System(kDialogsModule), std::move(config));
        };
        parts.createApplication = [this]() -> IxoApp* {
            app              = new PloTestApp(journal);
            app->onFrameHook = [this](int32_t frame) {
                if (frame >= kMaxFrames && !timedOut) {
                    timedOut = true;
                    quit();
                }
                if (onFrame && !timedOut)
                    onFrame(*this, frame);
            };
            return app;
        };
        appMain(parts);
        app = nullptr;
    }
    void quit() { app->postScreenMessage(kIxoMsgQuit); }
    bool reached(const std::string& line) const { return reachedSince(0, line); }
    // Whether the line was journaled at or after the given journal length.
    bool reachedSince(size_t from, const std::string& line) const
    {
        return std::find(journal.begin() + std::ptrdiff_t(from), journal.end(), line) != journal.end();
    }
};

// The X window of the game's window and its display.
struct XWindow {
    Display* display = nullptr;
    Window   window  = 0;
};

XWindow gameWindow()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindow x;
    if (SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) && info.subsystem == SDL_SYSWM_X11) {
        x.display = info.info.x11.display;
        x.window  = info.info.x11.window;
    }
    return x;
}

bool viewable(const XWindow& x)
{
    XWindowAttributes attributes{};
    return x.display != nullptr && XGetWindowAttributes(x.display, x.window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Runs xdotool in the background; the game's loop must keep going while it types.
void xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

bool isIdentity(GLenum matrix)
{
    GLfloat values[16];
    glGetFloatv(matrix, values);
    for (int i = 0; i < 16; ++i)
        if (values[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

TEST(IxoWIN32AppDesktop, MakesA484By508WindowWithTheStartingDrawingState)
{
    DesktopRun  run;
    int         width = 0, height = 0;
    unsigned    xWidth = 0, xHeight = 0;
    GLfloat     clear[4]  = {1, 1, 1, 1};
    GLint       frontFace = 0;
    bool        depthTest = true, projection = false, modelView = false;
    std::string version, title;
    bool        contextKnown = false;
    run.onFrame              = [&](DesktopRun& r, int32_t frame) {
        if (frame != 1)
            return;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GetWindowSize(window, &width, &height);
        title           = SDL_GetWindowTitle(window);
        const XWindow x = gameWindow();
        Window        root;
        int           px, py;
        unsigned      border, depth;
        XGetGeometry(x.display, x.window, &root, &px, &py, &xWidth, &xHeight, &border, &depth);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        depthTest    = glIsEnabled(GL_DEPTH_TEST);
        projection   = isIdentity(GL_PROJECTION_MATRIX);
        modelView    = isIdentity(GL_MODELVIEW_MATRIX);
        version      = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        contextKnown = ixoCurrentGLContext() == SDL_GL_GetCurrentContext();
        r.quit();
    };
    run.run();
    ASSERT_FALSE(run.setupFailed);
    EXPECT_EQ(width, 484);
    EXPECT_EQ(height, 508);
    EXPECT_EQ(xWidth, 484u);
    EXPECT_EQ(xHeight, 508u);
    EXPECT_EQ(title, "PlomirVekt");
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
    EXPECT_EQ(frontFace, GL_CW);
    EXPECT_FALSE(depthTest);
    EXPECT_TRUE(projection);
    EXPECT_TRUE(modelView);
    EXPECT_TRUE(IxoWIN32App::CheckGLVersion(version.c_str())) << version;
    // The engine knew the context while it lived, and knows it is gone.
    EXPECT_TRUE(contextKnown);
    EXPECT_EQ(ixoCurrentGLContext(), nullptr);
    EXPECT_FALSE(run.timedOut);
}

TEST(IxoWIN32AppDesktop, RealKeysAndClicksReachTheGameScreen)
{
    DesktopRun run;
    run.onFrame = [](DesktopRun& r, int32_t frame) {
        if (frame == PloTestApp::kFirstInputFrame + 2) {
            const std::string window = std::to_string(gameWindow().window);
            // Client (0, 507) is the game area's (0, 1); then a held key that repeats, and Shift.
            xdotool("mousemove --window " + window + " 0 507 click 1 sleep 0.1 mousemove --window " + window +
                    " 483 0 click 1 sleep 0.1 keydown a sleep 0.7 keyup a keydown shift keydown b keyup b "
                    "keyup shift key Escape");
        }
        if (r.reached("up 87"))
            r.quit();
    };
    run.run();
    ASSERT_FALSE(run.setupFailed);
    const Lines expected = {"press 0 at 0,1",
                            "release 0 at 0,1",
                            "press 0 at 483,508",
                            "release 0 at 483,508",
                            "down 27",
                            "up 27",
                            "down 78",
                            "down 2",
                            "up 2",
                            "up 78",
                            "down 87",
                            "up 87",
                            "shutdown"};
    EXPECT_EQ(run.journal, expected);
    EXPECT_FALSE(run.timedOut);
}

// A pointer moved without a button reaches the screen where it is (the screen's widgets are
// asked about that point), also when the desktop moves it by a warp rather than by a device.
TEST(IxoWIN32AppDesktop, PointerMovesReachTheGameScreenWhereThePointerIs)
{
    DesktopRun run;
    int32_t    x = -1, y = -1;
    run.onFrame = [&](DesktopRun& r, int32_t frame) {
        if (frame == PloTestApp::kFirstInputFrame + 2) {
            const std::string window = std::to_string(gameWindow().window);
            xdotool("mousemove --window " + window + " 100 408 sleep 0.2 mousemove --window " + window +
                    " 300 108 sleep 0.3 key Escape");
        }
        if (r.reached("up 87") && x < 0) {
            x = r.app->lastX;
            y = r.app->lastY;
            r.quit();
        }
    };
    run.run();
    ASSERT_FALSE(run.setupFailed);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);
}

// Another program's window, which has the keyboard while the game is hidden.
struct OtherWindow {
    Display* display = XOpenDisplay(nullptr);
    Window   window  = 0;
    OtherWindow()
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
        XSelectInput(display, window, KeyPressMask);
        XMapWindow(display, window);
        XSync(display, False);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    ~OtherWindow()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    bool gotAKey()
    {
        XEvent event;
        return display != nullptr && XCheckWindowEvent(display, window, KeyPressMask, &event);
    }
};

TEST(IxoWIN32AppDesktop, TheHideKeyHidesTheWindowAndPressedAnywhereBringsItBack)
{
    DesktopRun run;
    using Clock = std::chrono::steady_clock;
    Clock::time_point hiddenAt{};
    bool              wasHidden = false, sentSecond = false, backAndViewable = false, otherGotIt = false;
    std::unique_ptr<OtherWindow> other;
    run.onFrame = [&](DesktopRun& r, int32_t frame) {
        if (frame == PloTestApp::kFirstInputFrame + 1)
            r.app->mHideKey = 91; // F2
        if (frame == PloTestApp::kFirstInputFrame + 2)
            xdotool("key F2");
        const XWindow x = gameWindow();
        if (!wasHidden && frame > PloTestApp::kFirstInputFrame + 2 && !viewable(x)) {
            wasHidden = true;
            hiddenAt  = Clock::now();
        }
        // The desktop's key, well after the 300 ms that must pass between changes.
        if (wasHidden && !sentSecond && Clock::now() - hiddenAt > std::chrono::milliseconds(400)) {
            sentSecond = true;
            other      = std::make_unique<OtherWindow>();
            xdotool("key F2");
        }
        if (other != nullptr)
            otherGotIt = otherGotIt || other->gotAKey();
        if (sentSecond && r.reached("up 91") && viewable(x) && otherGotIt) {
            backAndViewable = true;
            r.quit();
        }
    };
    run.run();
    ASSERT_FALSE(run.setupFailed);
    EXPECT_TRUE(wasHidden);
    EXPECT_TRUE(backAndViewable);
    // The watch takes nothing away: the program that had the keyboard got the key too.
    EXPECT_TRUE(otherGotIt);
    EXPECT_TRUE(run.reached("focusLost"));
    EXPECT_FALSE(run.timedOut);
}

} // namespace

namespace {

// How many windows of the desktop have this title.
int windowsNamed(const std::string& title)
{
    FILE* pipe = popen(("xdotool search --name '^" + title + "$' 2>/dev/null | wc -l").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    int count = -1;
    if (fscanf(pipe, "%d", &count) != 1)
        count = -1;
    pclose(pipe);
    return count;
}

const IxoHostDialogs& dialogs()
{
    return *static_cast<IxoWIN32App*>(IxoOS::cInstance)->dialogs();
}

// About is modeless: two open side by side while frames go on, and each closes with its own OK,
// which Enter presses (no control has the focus, OK is the default).
TEST(IxoWIN32AppDesktop, TwoAboutWindowsStayOpenWhileFramesGoOnAndEachClosesWithItsOk)
{
    DesktopRun run;
    int32_t    openedAt = 0, bothSeenAt = 0, oneLeftAt = 0, noneLeftAt = 0;
    int        namedWhileBoth = 0;
    run.onFrame               = [&](DesktopRun& r, int32_t frame) {
        auto* platform = static_cast<IxoWIN32App*>(IxoOS::cInstance);
        if (frame == 3) {
            platform->OnMenuCommand(IxoWIN32App::kCmdAbout);
            platform->OnMenuCommand(IxoWIN32App::kCmdAbout);
            openedAt = frame;
        }
        const int32_t open = dialogs().openAboutCount();
        if (openedAt != 0 && bothSeenAt == 0 && open == 2 && frame >= openedAt + 20) {
            bothSeenAt     = frame;
            namedWhileBoth = windowsNamed("About PlomirVekt");
            xdotool("search --name '^About PlomirVekt$' windowfocus --sync key Return");
        }
        if (bothSeenAt != 0 && oneLeftAt == 0 && open == 1) {
            oneLeftAt = frame;
            xdotool("search --name '^About PlomirVekt$' windowfocus --sync key Return");
        }
        if (oneLeftAt != 0 && noneLeftAt == 0 && open == 0) {
            noneLeftAt = frame;
            r.quit();
        }
    };
    run.run();
    ASSERT_FALSE(run.setupFailed);
    EXPECT_EQ(namedWhileBoth, 2);
    EXPECT_GT(bothSeenAt, openedAt);
    EXPECT_GT(oneLeftAt, bothSeenAt);
    EXPECT_GT(noneLeftAt, oneLeftAt);
    EXPECT_FALSE(run.timedOut);
}

// F10 pops the window menu up over the game window; frames go on while it is open, the game
// loses the focus once, and Escape closes it. The key never reaches the game.
TEST(IxoWIN32AppDesktop, F10PopsTheWindowMenuUpAndEscapeClosesIt)
{
    DesktopRun run;
    int32_t    openedAt = 0, closedAt = 0, sentAt = 0;
    run.onFrame = [&](DesktopRun& r, int32_t frame) {
        auto* platform = static_cast<IxoWIN32App*>(IxoOS::cInstance);
        if (frame == PloTestApp::kFirstInputFrame + 2) {
            xdotool("key F10");
            sentAt = frame;
        }
        if (openedAt == 0 && platform->menuOpen()) {
            openedAt = frame;
            xdotool("sleep 0.5 key Escape");
        }
        if (openedAt != 0 && closedAt == 0 && !platform->menuOpen()) {
            closedAt = frame;
            EXPECT_TRUE(platform->active());
            r.quit();
        }
    };
    run.run();
    ASSERT_FALSE(run.setupFailed);
    EXPECT_GT(openedAt, sentAt);
    // Half a second of frames while the menu was open.
    EXPECT_GE(closedAt - openedAt, 15);
    EXPECT_EQ(std::count(run.journal.begin(), run.journal.end(), "focusLost"), 1);
    EXPECT_FALSE(run.reached("down 99")); // F10 never reaches the game
    EXPECT_FALSE(run.timedOut);
}

// A key the window system has no number of ours for (a media key) is still a key: code 0.
TEST(IxoWIN32AppDesktop, AKeyWithoutANumberReachesTheGameAsCodeZero)
{
    DesktopRun run;
    run.onFrame = [](DesktopRun& r, int32_t frame) {
        if (frame == PloTestApp::kFirstInputFrame + 2)
            xdotool("key XF86AudioMute sleep 0.1 key Escape");
        if (r.reached("up 87"))
            r.quit();
    };
    run.run();
    ASSERT_FALSE(run.setupFailed);
    EXPECT_EQ(run.journal, (Lines{"down 0", "up 0", "down 87", "up 87", "shutdown"}));
    EXPECT_FALSE(run.timedOut);
}

} // namespace
