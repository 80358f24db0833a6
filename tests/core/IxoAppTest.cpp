// The application: start-up sequence, screen messages, stack guards, input routing, frame glue.
#include "engine/core/IxoApp.h"
#include "engine/core/IxoAppGlue.h"
#include "engine/core/IxoClock.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/core/IxoTypeId.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloFakeOS.h"

#include <gtest/gtest.h>
#include <memory>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Drives a complete application on a fake platform and checks what its screens were told, in which
// frame and in which order. The recording screens, their views and the test application write into
// one shared Journal, and the tests compare its lines with exact lists. A test starts the
// application, steps it frame by frame until the start-up states have put the screens on the
// stack, and then posts messages or sends input. Later tests replace the millisecond source to
// check frame times, and run the whole main function from creation to clean-up.
constexpr const char* kBG      = "ZorIZHandlerBG";
constexpr const char* kSplash  = "ZorIZHandlerSplash";
constexpr const char* kMenu    = "ZorIZHandlerMenuGame";
constexpr const char* kNames[] = {kBG, kSplash, kMenu};
constexpr float       kFrame   = 0.016f;

// Every line carries the frame it happened in.
struct Journal {
    int   frame         = 0;
    // Off by default, so that a journal holds only transitions and input; with it on, every frame
    // adds its onFrame, tick and draw lines.
    bool  ticksAndDraws = false;
    Lines lines;
    // The frame number has to come first: the filters read it back with std::stoi, which stops at
    // the space.
    void  add(const std::string& text) { lines.push_back(std::to_string(frame) + " " + text); }
};

// Keeps a reference to the journal, so the journal must outlive the screen that owns this view.
class RecordingView : public IxoViewBase {
public:
    RecordingView(std::string owner, Journal& journal) : mOwner(std::move(owner)), mJournal(journal) {}
    void draw() override
    {
        if (mJournal.ticksAndDraws)
            mJournal.add(mOwner + " draw");
    }

private:
    std::string mOwner;
    Journal&    mJournal;
};

// Stands in for a game screen: it writes a line for each notice it gets and does nothing else,
// apart from the two hooks a test may set.
class RecordingScreen : public IxoHandler {
public:
    RecordingScreen(std::string name, Journal& journal)
        : IxoHandler(false, false, 1), mName(name), mJournal(journal)
    {
        addView("scene", std::make_unique<RecordingView>(name, journal));
    }

    void onAppEvent(int32_t) override {}
    void update(float) override
    {
        if (mJournal.ticksAndDraws)
            mJournal.add(mName + " tick");
    }
    void buildScene() override { mJournal.add(mName + " build"); }
    void hook15() override {}
    void onActivate() override
    {
        // Written before the hook runs, so this line precedes whatever the hook sets off.
        mJournal.add(mName + " activate");
        if (onActivateHook)
            onActivateHook();
    }
    void onExit() override
    {
        mJournal.add(mName + " exit");
        if (onExitHook)
            onExitHook();
    }
    void onCovered() override { mJournal.add(mName + " cover"); }
    void onRevealed() override { mJournal.add(mName + " reveal"); }
    void onFocusLost() override { mJournal.add(mName + " focusLost"); }
    void keyDown(int32_t key) override { mJournal.add(mName + " keyDown " + std::to_string(key)); }
    void keyUp(int32_t key) override { mJournal.add(mName + " keyUp " + std::to_string(key)); }
    void pointerDown(int32_t button) override
    {
        mJournal.add(mName + " pointerDown " + std::to_string(button));
    }
    void pointerUp(int32_t button) override { mJournal.add(mName + " pointerUp " + std::to_string(button)); }

    std::function<void()> onActivateHook;
    std::function<void()> onExitHook;

private:
    std::string mName;
    Journal&    mJournal;
};

class TestApp : public IxoApp {
public:
    explicit TestApp(Journal& journal) : IxoApp("ZorIZBase.lua", 484, 508), mJournal(journal) {}

    std::unique_ptr<IxoFactory> createFactory(IxoResourceMgr* manager) override
    {
        mJournal.add("createFactory");
        // Null when withFactory is off, which is how a test reaches the missing factory report.
        return withFactory ? std::make_unique<IxoFactory>(manager) : nullptr;
    }
    void onFrame(float) override
    {
        if (mJournal.ticksAndDraws)
            mJournal.add("onFrame");
    }
    void registerHandlers() override
    {
        mJournal.add("registerHandlers");
        for (const char* name : kNames) {
            // The raw pointer is kept for the tests while ownership goes to the application
            // through the unique_ptr, so screens must not be used once the application is gone.
            // Its order follows kNames, and the tests rely on the matching indexes.
            auto* screen = new RecordingScreen(name, mJournal);
            screens.push_back(screen);
            registerHandler(std::unique_ptr<IxoHandler>(screen), name);
        }
        // As the game's background screen does: it shows the splash screen over itself.
        if (bgPushesSplash)
            screens[0]->onActivateHook = [] {
                // Posted rather than pushed directly, so the activation finishes first and the
                // push follows a frame later. The hook runs on each activation, so a reset to the
                // background brings the splash screen back too.
                IxoApp::cInstance->postScreenMessage(kIxoMsgPushHandler, kSplash);
            };
    }
    void shutdown() override
    {
        mJournal.add("shutdown");
        if (onShutdown)
            onShutdown();
    }

    bool                          withFactory    = true;
    bool                          bgPushesSplash = true;
    std::vector<RecordingScreen*> screens;
    std::function<void()>         onShutdown;

private:
    Journal& mJournal;
};

// A started application on a fake platform, driven frame by frame.
class AppSpine : public ::testing::Test {
protected:
    void start(bool bgPushesSplash = true)
    {
        // Has to be set before the frames run, because registerHandlers() reads it in frame 6.
        app.bgPushesSplash = bgPushesSplash;
        app.startInitialize();
    }
    void frame()
    {
        // Raised before the update, so the first frame's lines carry 1 and those written during
        // startInitialize() carry 0.
        journal.frame += 1;
        app.update(kFrame);
        app.draw();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    Lines stackNames() const
    {
        Lines names;
        // Names the stack from bottom to top by comparing pointers; a screen stacked twice appears
        // twice.
        for (int32_t i = 0; i < app.stack().count(); ++i)
            for (size_t s = 0; s < app.screens.size(); ++s)
                if (app.stack().at(i) == app.screens[s])
                    names.push_back(kNames[s]);
        return names;
    }
    // The lines written from the given frame on.
    Lines since(int from) const
    {
        Lines out;
        // "11 onFrame" parses as 11, so since(11) keeps it and drops "10 onFrame".
        for (const std::string& line : journal.lines)
            if (std::stoi(line) >= from)
                out.push_back(line);
        return out;
    }

    // The order of these members matters: the platform and the journal are built before the
    // application that uses them and destroyed after it.
    PloFakeOS os;
    Journal   journal;
    TestApp   app{journal};
};

} // namespace

// Pins the whole start-up line by line. The state is already 1 before the first frame and still 1
// after it, then rises by one a frame until it stays at 10.
TEST_F(AppSpine, StartupWalksOneStatePerFrame)
{
    journal.ticksAndDraws = true;
    start();
    EXPECT_EQ(app.currentState(0), 1);
    std::vector<int32_t> states;
    for (int i = 0; i < 11; ++i) {
        frame();
        states.push_back(app.currentState(0));
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
    Lines expected = {"0 createFactory"};
    // In frames 1 to 8 no screen is on the stack yet, so onFrame is the only regular line; in
    // frame 6 the registration comes before it.
    for (int f = 1; f <= 8; ++f) {
        if (f == 6)
            expected.push_back("6 registerHandlers");
        expected.push_back(std::to_string(f) + " onFrame");
    }
    Lines rest = {"9 ZorIZHandlerBG build", "9 ZorIZHandlerBG activate", "9 onFrame", "9 ZorIZHandlerBG tick",
                  "9 ZorIZHandlerBG draw",
                  // The splash push that the background posted while activating takes effect a frame later.
                  "10 ZorIZHandlerBG cover", "10 ZorIZHandlerSplash build", "10 ZorIZHandlerSplash activate",
                  "10 onFrame", "10 ZorIZHandlerBG tick", "10 ZorIZHandlerSplash tick",
                  "10 ZorIZHandlerBG draw", "10 ZorIZHandlerSplash draw",
                  // The covered background keeps running and drawing.
                  "11 onFrame", "11 ZorIZHandlerBG tick", "11 ZorIZHandlerSplash tick",
                  "11 ZorIZHandlerBG draw", "11 ZorIZHandlerSplash draw"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(journal.lines, expected);
    // Eleven frames of 0.016 s make 0.176 s; the tolerance allows for float rounding as the frames
    // are added up.
    EXPECT_NEAR(app.mTotalTime, 11 * kFrame, 1e-5);
    EXPECT_NE(app.resourceMgr(), nullptr);
    EXPECT_EQ(app.resourceMgr()->factory(), app.factory());
}

// Each case posts its messages after frame 10 with the splash screen over the background, then
// compares both the lines written from frame 11 on and the final stack.
TEST(IxoAppMessages, EveryScreenMessageActsInTheFrameAfterItsPost)
{
    struct Post {
        int32_t     type;
        const char* name;
    };
    struct Case {
        const char*       title;
        std::vector<Post> posts; // all posted in frame 10, after start-up
        Lines             expected;
        Lines             stack;
    };
    // A build line is expected only the first time a screen comes onto the stack. The background
    // and the splash screen were built in frames 9 and 10, so returning to them gives an activate
    // line alone, while the menu is still to be built.
    const std::vector<Case> cases = {
        {"push covers the old top and activates the new one",
         {{kIxoMsgPushHandler, kMenu}},
         {"11 ZorIZHandlerSplash cover", "11 ZorIZHandlerMenuGame build", "11 ZorIZHandlerMenuGame activate"},
         {kBG, kSplash, kMenu}},
        {"pop exits the top and reveals the one below",
         {{kIxoMsgPopHandler, nullptr}},
         {"11 ZorIZHandlerSplash exit", "11 ZorIZHandlerBG reveal"},
         {kBG}},
        {"swap over the splash leaves the background untouched",
         {{kIxoMsgSwapHandler, kMenu}},
         {"11 ZorIZHandlerSplash exit", "11 ZorIZHandlerMenuGame build", "11 ZorIZHandlerMenuGame activate"},
         {kBG, kMenu}},
        {"reset exits top first and activates the new bottom",
         {{kIxoMsgResetHandlers, kMenu}},
         {"11 ZorIZHandlerSplash exit", "11 ZorIZHandlerBG exit", "11 ZorIZHandlerMenuGame build",
          "11 ZorIZHandlerMenuGame activate"},
         {kMenu}},
        {"reset to a stacked screen activates it again without a rebuild (and it pushes the splash again)",
         {{kIxoMsgResetHandlers, kBG}},
         {"11 ZorIZHandlerSplash exit", "11 ZorIZHandlerBG exit", "11 ZorIZHandlerBG activate",
          "12 ZorIZHandlerBG cover", "12 ZorIZHandlerSplash activate"},
         {kBG, kSplash}},
        {"two posts take two frames, in posting order",
         {{kIxoMsgPushHandler, kMenu}, {kIxoMsgPopHandler, nullptr}},
         {"11 ZorIZHandlerSplash cover", "11 ZorIZHandlerMenuGame build", "11 ZorIZHandlerMenuGame activate",
          "12 ZorIZHandlerMenuGame exit", "12 ZorIZHandlerSplash reveal"},
         {kBG, kSplash}},
        {"drawing messages and unknown types touch no screen",
         {{kIxoMsgDrawingOff, nullptr}, {kIxoMsgDrawingOn, nullptr}, {77, nullptr}},
         {},
         {kBG, kSplash}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh platform, journal and application for each case, so no stack or built screen
        // carries over from the one before.
        PloFakeOS caseOs;
        Journal   caseJournal;
        TestApp   caseApp(caseJournal);
        caseApp.startInitialize();
        for (int f = 1; f <= 10; ++f) {
            caseJournal.frame = f;
            caseApp.update(kFrame);
        }
        for (const Post& post : c.posts)
            caseApp.postScreenMessage(post.type, post.name);
        // One message is handled per frame, so the longest case, with three posts, uses frames 11
        // to 13. Running on to 14 shows that nothing further happens.
        for (int f = 11; f <= 14; ++f) {
            caseJournal.frame = f;
            caseApp.update(kFrame);
        }
        Lines got;
        for (const std::string& line : caseJournal.lines)
            if (std::stoi(line) >= 11)
                got.push_back(line);
        EXPECT_EQ(got, c.expected);
        Lines names;
        for (int32_t i = 0; i < caseApp.stack().count(); ++i)
            for (size_t s = 0; s < caseApp.screens.size(); ++s)
                if (caseApp.stack().at(i) == caseApp.screens[s])
                    names.push_back(kNames[s]);
        EXPECT_EQ(names, c.stack);
        // Holds after every case: the handler that gets the input is the one on top of the stack.
        EXPECT_EQ(caseApp.currentHandler(), caseApp.stack().top());
    }
}

// The two messages take effect in frames 11 and 12. Both frames therefore have tick lines, but
// only frame 12 has draws, which also shows that the message is handled before that frame is
// drawn.
TEST_F(AppSpine, DrawingOffSkipsDrawsButNotTicks)
{
    start();
    frames(10);
    journal.ticksAndDraws = true;
    app.postScreenMessage(kIxoMsgDrawingOff);
    app.postScreenMessage(kIxoMsgDrawingOn);
    frames(2);
    EXPECT_EQ(since(11), (Lines{"11 onFrame", "11 ZorIZHandlerBG tick", "11 ZorIZHandlerSplash tick",
                                "12 onFrame", "12 ZorIZHandlerBG tick", "12 ZorIZHandlerSplash tick",
                                "12 ZorIZHandlerBG draw", "12 ZorIZHandlerSplash draw"}));
}

// A refused change must return false, report its assertion and leave both the journal and the
// stack as they were. A half-done change, such as covering the old top before the push fails,
// would show up as an extra line.
TEST_F(AppSpine, UnknownNamesFullStackAndLastPopChangeNothing)
{
    // Without the splash screen the background is alone on the stack, so popHandler() meets the
    // last screen at once.
    start(false);
    frames(10);
    ASSERT_EQ(stackNames(), (Lines{kBG}));
    struct Case {
        const char*           title;
        std::function<bool()> act;
        const char*           assertion;
    };
    const std::vector<Case> cases = {
        {"push of an unknown name", [&] { return app.pushHandler("ZorIZHandlerNope"); },
         "pushHandler( ): handler != 0"},
        {"push of no name", [&] { return app.pushHandler(nullptr); }, "pushHandler( ): handler != 0"},
        {"swap to an unknown name", [&] { return app.swapHandler("ZorIZHandlerNope"); },
         "swapHandler( ): handler != 0"},
        {"reset to an unknown name", [&] { return app.resetHandlers("ZorIZHandlerNope"); },
         "resetHandlers( ): handler != 0"},
        {"pop of the last screen", [&] { return app.popHandler(); }, "popHandler( ): mTopIndex > 0"},
    };
    const Lines before = journal.lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PloDebugCapture capture;
        // These calls act directly, without waiting for a frame as a posted message does.
        EXPECT_FALSE(c.act());
        EXPECT_TRUE(capture.asserted(c.assertion));
        EXPECT_EQ(journal.lines, before);
        EXPECT_EQ(stackNames(), (Lines{kBG}));
    }

    // The same through the ring: the message is handled, reports, and nothing moves.
    {
        PloDebugCapture capture;
        app.postScreenMessage(kIxoMsgPushHandler, "ZorIZHandlerNope");
        // This moves the journal to frame 11, which is why the lines checked at the end start with
        // 11.
        frame();
        EXPECT_TRUE(capture.asserted("pushHandler( ): handler != 0"));
        EXPECT_EQ(journal.lines, before);
    }

    // Fill the stack to its 32 screens; the 33rd push neither covers nor activates anything.
    for (int i = 1; i < IxoApp::kStackCapacity; ++i)
        EXPECT_TRUE(app.pushHandler(i % 2 ? kMenu : kSplash));
    // The background already fills one place, so the loop makes 31 pushes. Odd steps push the
    // menu, so step 31 leaves it on top with the splash screen of step 30 below. The same screen
    // may be stacked many times.
    ASSERT_EQ(app.stack().count(), IxoApp::kStackCapacity);
    IxoHandler*     top  = app.currentHandler();
    const Lines     full = journal.lines;
    PloDebugCapture capture;
    EXPECT_FALSE(app.pushHandler(kSplash));
    EXPECT_TRUE(capture.asserted("push( ): mTopIndex < mSize - 1"));
    EXPECT_EQ(journal.lines, full);
    EXPECT_EQ(app.currentHandler(), top);
    // A pop afterwards exits the screen that really is on top.
    EXPECT_TRUE(app.popHandler());
    // The exit is written before the reveal, so the reveal is the last line and the exit the one
    // before it.
    EXPECT_EQ(journal.lines.back(), "11 ZorIZHandlerSplash reveal");
    EXPECT_EQ(journal.lines[journal.lines.size() - 2], "11 ZorIZHandlerMenuGame exit");
}

// A screen's onExit() may ask the application for the current handler, and must then still find
// itself there. The exit hook records what the application answers at that moment.
TEST(IxoAppMessages, PopAndSwapExitTheScreenWhileItIsStillCurrent)
{
    struct Case {
        const char* title;
        int32_t     type;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"pop", kIxoMsgPopHandler, nullptr},
        {"swap", kIxoMsgSwapHandler, kMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PloFakeOS caseOs;
        Journal   caseJournal;
        TestApp   caseApp(caseJournal);
        caseApp.startInitialize();
        for (int f = 1; f <= 10; ++f)
            caseApp.update(kFrame);
        RecordingScreen* splash = caseApp.screens[1];
        ASSERT_EQ(caseApp.currentHandler(), splash);
        IxoHandler* currentDuringExit = nullptr;
        // Neither starting value can pass the checks below, so they also prove that the hook ran.
        int32_t     stackedDuringExit = -1;
        splash->onExitHook            = [&] {
            currentDuringExit = caseApp.currentHandler();
            stackedDuringExit = caseApp.stack().count();
        };
        caseApp.postScreenMessage(c.type, c.name);
        caseApp.update(kFrame);
        EXPECT_EQ(currentDuringExit, splash);
        // Still the background and the splash screen: a swap has not yet put the menu in place
        // when the old screen exits.
        EXPECT_EQ(stackedDuringExit, 2);
        EXPECT_NE(caseApp.currentHandler(), splash);
    }
}

// Sends nine inputs and expects six lines: the two presses of the hide key and the one key pressed
// while hidden reach no screen. Releases, the mouse and focus loss must still arrive, so a screen
// is not left with a button or key held down.
TEST_F(AppSpine, InputGoesToTheTopScreenAndTheHideKeyFollowsTheWindow)
{
    constexpr int32_t kHide = ixoKeyUpper('H');
    constexpr int32_t kA    = ixoKeyUpper('A');
    start();
    frames(10);
    app.mHideKey     = kHide;
    // Marks where the start-up lines end, so that only what the input below writes is compared.
    const int before = static_cast<int>(journal.lines.size());

    app.keyDown(kA);    // reaches the splash only
    app.keyDown(kHide); // hides the window; no screen sees it
    app.keyDown(kA);    // dropped while hidden
    app.keyUp(kA);      // key-ups, the mouse and focus loss still arrive
    app.mouseDown(1, 10, 20);
    app.mouseUp(1, 10, 20);
    app.focusLost();
    EXPECT_FALSE(IxoApp::inputEnabled());
    EXPECT_FALSE(os.windowShown());
    app.keyDown(kHide); // shows it again
    app.keyDown(kA);
    EXPECT_TRUE(IxoApp::inputEnabled());
    EXPECT_TRUE(os.windowShown());

    const Lines got(journal.lines.begin() + before, journal.lines.end());
    // Key codes, not characters: the letter A arrives as 1.
    EXPECT_EQ(got, (Lines{"10 ZorIZHandlerSplash keyDown 1", "10 ZorIZHandlerSplash keyUp 1",
                          "10 ZorIZHandlerSplash pointerDown 1", "10 ZorIZHandlerSplash pointerUp 1",
                          "10 ZorIZHandlerSplash focusLost", "10 ZorIZHandlerSplash keyDown 1"}));
    // One hide and one show, so the key dropped in between asked for no window change.
    EXPECT_EQ(os.count("IxoOSApp_setWindowShown 0"), 1);
    EXPECT_EQ(os.count("IxoOSApp_setWindowShown 1"), 1);
}

// Two edge cases of the hide key: none set, and a platform that refuses to hide the window.
TEST_F(AppSpine, RefusedWindowChangeLeavesInputOnAndHideKeyZeroMatchesNothing)
{
    start();
    frames(10);
    const int before = static_cast<int>(journal.lines.size());

    // No hide key: an unmapped key (code 0) is an ordinary key.
    app.mHideKey = kIxoKeyNone;
    // The pressed code equals mHideKey here, yet it must reach the splash screen as "keyDown 0"
    // instead of hiding the window.
    app.keyDown(kIxoKeyNone);
    EXPECT_EQ(os.count("IxoOSApp_setWindowShown"), 0);

    // The platform ignores the change (within its debounce): the window stays and so does input.
    app.mHideKey           = kIxoKeyF1;
    os.refuseWindowChanges = true;
    app.keyDown(kIxoKeyF1);
    // The request was made once, but input follows what the window really did, so it stays on.
    EXPECT_EQ(os.count("IxoOSApp_setWindowShown 0"), 1);
    EXPECT_TRUE(os.windowShown());
    EXPECT_TRUE(IxoApp::inputEnabled());
    app.keyDown(kIxoKeyEnter);

    const Lines got(journal.lines.begin() + before, journal.lines.end());
    // There is no line for F1: the hide key is used up even when the platform refuses the change.
    // The Enter key that follows arrives as 80.
    EXPECT_EQ(got, (Lines{"10 ZorIZHandlerSplash keyDown 0", "10 ZorIZHandlerSplash keyDown 80"}));
}

TEST_F(AppSpine, MissingFactoryIsReportedAndStartUpGoesOn)
{
    app.withFactory = false;
    // Made before start(), because the report comes from within startInitialize().
    PloDebugCapture capture;
    start();
    EXPECT_TRUE(capture.asserted("startInitialize( ): mFactory != 0"));
    EXPECT_EQ(app.factory(), nullptr);
    frames(9);
    // Nine frames are enough to reach the state in which the background screen is activated.
    EXPECT_EQ(app.currentState(0), 9);
    EXPECT_NE(app.currentHandler(), nullptr);
}

TEST_F(AppSpine, SecondApplicationIsReportedAndBecomesTheInstance)
{
    PloDebugCapture capture;
    Journal         other;
    {
        TestApp second(other);
        EXPECT_TRUE(capture.asserted("IxoApp( ): cInstance == 0"));
        EXPECT_EQ(IxoApp::cInstance, &second);
    }
    // The second application's scope has ended, so the fixture's own is made the instance again
    // before the fixture is torn down.
    IxoApp::cInstance = &app;
}

namespace {

// Starts at -1 because a quit delivers 0, so a hook that never ran can be told from one that did.
int32_t gQuitCode = -1;
void    recordQuit(int32_t code)
{
    gQuitCode = code;
}

} // namespace

TEST_F(AppSpine, QuitMessageReachesThePlatformsHook)
{
    start();
    frames(10);
    gQuitCode                 = -1;
    IxoApp::QuitHook previous = IxoApp::setQuitHook(&recordQuit);
    app.postScreenMessage(kIxoMsgQuit);
    // Posting alone must not quit; the hook is called when the next frame handles the message.
    EXPECT_EQ(gQuitCode, -1);
    frame();
    EXPECT_EQ(gQuitCode, 0);
    // Puts back the hook that was set before. The rest of the test needs that to be none, since
    // the second quit must report the missing hook.
    IxoApp::setQuitHook(previous);

    PloDebugCapture capture;
    app.postScreenMessage(kIxoMsgQuit);
    frame();
    EXPECT_TRUE(capture.asserted("handleMessage( ): cQuitHook != 0"));
}

namespace {

// A clock that answers the queued readings in turn and then stays at the last one.
class ScriptedClock {
public:
    explicit ScriptedClock(std::deque<uint32_t> readings) : mReadings(std::move(readings))
    {
        // The source captures this object, so it must be taken out again before the object goes;
        // the destructor restores the previous one.
        mPrevious = ixoSetMillisecondSource([this] {
            // The last reading is never removed, so front() stays valid as long as the queue was
            // not empty to begin with. {1000, 1016} answers 1000 once and then 1016 for good.
            if (mReadings.size() > 1) {
                const uint32_t now = mReadings.front();
                mReadings.pop_front();
                return now;
            }
            return mReadings.front();
        });
    }
    ~ScriptedClock() { ixoSetMillisecondSource(std::move(mPrevious)); }
    // From now on every reading answers this.
    void set(uint32_t reading) { mReadings.assign(1, reading); }

private:
    std::deque<uint32_t> mReadings;
    IxoMillisecondSource mPrevious;
};

} // namespace

TEST(IxoFrameClock, DtIsTheUnsignedMillisecondDifference)
{
    struct Case {
        const char*          title;
        std::deque<uint32_t> readings; // the first tick reads two of them
        std::vector<float>   dts;
    };
    // The subtraction must be done on unsigned integers before the change to seconds. Across the
    // wrap, 8 - 0xFFFFFFF8 is 16 modulo 2^32, hence 0.016. After four days a float can only step
    // by 32 ms, so readings converted first would lose a 16 ms frame.
    const std::vector<Case> cases = {
        {"the first tick only starts the clock", {1000, 1000, 1016}, {0.0f, 0.016f}},
        {"a tick between the first two readings counts", {1000, 1016}, {0.016f}},
        {"an unchanged reading gives 0 and keeps the last one",
         {5000, 5000, 5000, 5016},
         {0.0f, 0.0f, 0.016f}},
        {"the counter's wrap", {0xFFFFFFF8u, 0xFFFFFFF8u, 8u}, {0.0f, 0.016f}},
        {"four days of uptime", {345600000u, 345600000u, 345600016u, 345600032u}, {0.0f, 0.016f, 0.016f}},
        {"near the wrap after 49 days", {4294967000u, 4294967000u, 4294967016u}, {0.0f, 0.016f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Installed before the frame clock exists, so that every reading it takes comes from the
        // script.
        ScriptedClock clock(c.readings);
        IxoFrameClock frameClock;
        for (float expected : c.dts)
            EXPECT_NEAR(frameClock.tick(), expected, 1e-6);
    }
}

// The platform's script plays the main loop from inside appMain(), so the checks within it run
// while everything is alive, and those after the call see what is left.
TEST(IxoAppGlue, AppMainRunsTheApplicationOnThePlatformAndCleansUp)
{
    Journal journal;
    journal.ticksAndDraws = true;
    Lines         platformCalls;
    // A single reading, so the clock stands at 1000 until the script moves it.
    ScriptedClock clock({1000});
    TestApp*      made = nullptr;

    IxoAppParts parts;
    parts.createPlatform = [&]() -> IxoOS* {
        auto* fake = new PloFakeOS();
        // The main loop: the clock's start, ten frames 16 ms apart, one frame whose clock has not moved, then
        // the game's quit.
        fake->runScript = [&](PloFakeOS&) {
            EXPECT_EQ(appTick(), 0.0f); // starts the clock
            for (int f = 1; f <= 10; ++f) {
                // Frame 1 reads 1016 and frame 10 reads 1160, each 16 ms after the one before.
                clock.set(1000 + 16 * f);
                journal.frame = f;
                EXPECT_NEAR(appTick(), 0.016f, 1e-6);
            }
            // A tick with no time passed must be skipped entirely: with ticksAndDraws on, even one
            // onFrame call would lengthen the journal.
            const size_t before = journal.lines.size();
            EXPECT_EQ(appTick(), 0.0f);
            EXPECT_EQ(journal.lines.size(), before);
            appKeyDown(ixoKeyUpper('Q'));
            return 0;
        };
        return fake;
    };
    parts.createApplication = [&]() -> IxoApp* {
        made                 = new TestApp(journal);
        // Leaves the background as the top screen, so it is the one that receives the key.
        made->bgPushesSplash = false;
        made->onShutdown     = [&] {
            IxoOS::cInstance->IxoOSApp_shutdown();
            // The calls are copied here because the fake platform no longer exists when appMain()
            // returns.
            platformCalls = static_cast<PloFakeOS*>(IxoOS::cInstance)->calls();
        };
        return made;
    };
    // appShutdown frees the type names; put them back in their order afterwards, which gives
    // them their old ids, so that later tests in this process still find them.
    Lines typeNames;
    // Ids run from 0 without gaps up to the first null. The names are copied into strings, since
    // the table they point into is freed by the run.
    for (int32_t id = 0; typeIdName(id) != nullptr; ++id)
        typeNames.push_back(typeIdName(id));
    EXPECT_EQ(appMain(parts), 0);
    // Checked before the names are put back: the run must have left the table empty.
    EXPECT_EQ(typeIdName(0), nullptr);
    for (const std::string& name : typeNames)
        registerTypeId(name.c_str());

    EXPECT_EQ(platformCalls, (Lines{"ResetState", "IxoOSApp_run", "IxoOSApp_shutdown"}));
    EXPECT_EQ(journal.lines.front(), "0 createFactory");
    // The key is the second to last line, in frame 10 and with Q arriving as 17; only the shutdown
    // follows, so no screen gets an exit notice on the way out.
    EXPECT_EQ(journal.lines[journal.lines.size() - 2], "10 ZorIZHandlerBG keyDown 17");
    EXPECT_EQ(journal.lines.back(), "10 shutdown");
    // The application, its screens, the platform: all gone.
    EXPECT_EQ(appApplication(), nullptr);
    EXPECT_EQ(IxoApp::cInstance, nullptr);
    EXPECT_EQ(IxoOS::cInstance, nullptr);
    EXPECT_EQ(appTick(), 0.0f); // no application: nothing to update
}
