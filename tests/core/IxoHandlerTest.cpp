// The screen base: lifecycle, tick and draw, pointer and key routing to widgets.
#include "engine/core/IxoHandler.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>
#include <memory>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Default stream formatting drops trailing zeros, so 5.0f gives "5" and 0.25f gives "0.25", which
// is how the expected lines spell them. std::to_string would give "5.000000" and no line would
// match.
std::string f(float v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

// A widget: a named box that may be hidden (itself or through an ancestor) and focusable; it
// logs what the screen asks of it.
class FakeWidget : public IxoObject, public IxoWidget {
public:
    FakeWidget(Lines& log, std::string name, float x, float y, float w, float h, bool focusable = false)
        : mName(std::move(name)), mX(x), mY(y), mW(w), mH(h), mFocusable(focusable), mLog(log)
    {
    }

    // Both edges count as inside: A covers x from 0 to 10 inclusive, so x = 10 hits it and x =
    // 10.5 does not. A hidden widget refuses each point, even one within its box.
    bool hitsPoint(float x, float y) override
    {
        return mVisibleInTree && x >= mX && x <= mX + mW && y >= mY && y <= mY + mH;
    }
    void press(float x, float y) override { mLog.push_back("press " + mName + " " + f(x) + " " + f(y)); }
    void release(float x, float y) override { mLog.push_back("release " + mName + " " + f(x) + " " + f(y)); }
    // The position is left out of the enter and leave lines, unlike press and release, so the
    // hover expectations hold wherever in the widget the pointer lands.
    void enter(float, float) override { mLog.push_back("enter " + mName); }
    void leave(float, float) override { mLog.push_back("leave " + mName); }
    void reset() override { mLog.push_back("reset " + mName); }
    void routeKeyDown(int32_t key) override
    {
        mLog.push_back("widgetKeyDown " + mName + " " + std::to_string(key));
    }
    void routeKeyUp(int32_t key) override
    {
        mLog.push_back("widgetKeyUp " + mName + " " + std::to_string(key));
    }
    bool isFocusable() const override { return mFocusable; }
    // Keeps the state as well as logging the call: the flag answers who has the focus at the end,
    // the log in which order it was taken and given.
    void setFocused(bool focused) override
    {
        mFocused = focused;
        mLog.push_back("focused " + mName + " " + (focused ? "1" : "0"));
    }

    std::string mName;
    float       mX, mY, mW, mH;
    bool        mFocusable;
    bool        mVisibleInTree = true;
    bool        mFocused       = false;

private:
    // A reference to the list that the screen writes to as well. Sharing one list is what lets a
    // test check the order between widget calls and screen hooks. The list must outlive the
    // widget.
    Lines& mLog;
};

// A view is handed to the screen as a unique_ptr, so the tests follow it only through the lines it
// leaves in the shared log.
class LoggingView : public IxoViewBase {
public:
    LoggingView(std::string name, Lines& log) : mName(std::move(name)), mLog(log) {}
    void update(float dt) override { mLog.push_back("view update " + mName + " " + f(dt)); }
    void draw() override { mLog.push_back("view draw " + mName); }

private:
    std::string mName;
    Lines&      mLog;
};

class TestScreen : public IxoHandler {
public:
    // With the 1 passed to the base, the tests expect a tick to report state slot 0 alone. Both
    // flags default to off, so a plain TestScreen draws without clearing and also while inactive.
    TestScreen(Lines& log, bool clear = false, bool skip = false) : IxoHandler(clear, skip, 1), mLog(log) {}

    void onAppEvent(int32_t id) override { mLog.push_back("appEvent " + std::to_string(id)); }
    void update(float dt) override { mLog.push_back("update " + f(dt)); }
    void buildScene() override { mLog.push_back("build"); }
    // Logs nothing, so the expected lists say nothing about whether or when it is called.
    void hook15() override {}
    void onActivate() override { mLog.push_back("activate"); }
    void onExit() override { mLog.push_back("exit"); }
    void onCovered() override { mLog.push_back("cover"); }
    void onRevealed() override { mLog.push_back("reveal"); }
    // The first tick is expected to log "state 0 ticks 0": the hook sees the record's counter
    // before that tick has been counted.
    void onUpdateState(int32_t slot, IxoStateRecord* record, float) override
    {
        mLog.push_back("state " + std::to_string(slot) + " ticks " + std::to_string(record->ticks));
    }
    void keyDown(int32_t key) override { mLog.push_back("keyDown " + std::to_string(key)); }
    void keyUp(int32_t key) override { mLog.push_back("keyUp " + std::to_string(key)); }
    void pointerDown(int32_t button) override { mLog.push_back("pointerDown " + std::to_string(button)); }
    void pointerUp(int32_t button) override { mLog.push_back("pointerUp " + std::to_string(button)); }
    // The downcast is valid only while each widget that this screen can hover is a FakeWidget. A
    // test that moves the pointer over another kind of widget needs a different hook.
    void hoverEnter(IxoWidget* widget) override
    {
        mLog.push_back("hoverEnter " + static_cast<FakeWidget*>(widget)->mName);
    }
    void hoverLeave() override { mLog.push_back("hoverLeave"); }

private:
    Lines& mLog;
};

// countClear is a free function without parameters, so its count has to live outside it. The draw
// test sets it back to 0 before each case.
int  gClears = 0;
void countClear()
{
    ++gClears;
}

// A screen with widgets A (0..10), B (20..30), C (5..15, overlapping A, added after it), a
// focusable text field F (40..50) and another, G (60..70).
class ScreenInput : public ::testing::Test {
protected:
    // The order of adding matters, since the hit test prefers the widget added first. Clearing the
    // log after activate() drops the build and activate lines, so each test starts from an empty
    // list.
    void SetUp() override
    {
        for (FakeWidget* widget : {&a, &b, &c, &fField, &g})
            screen.addUIEntity(widget->mName.c_str(), widget);
        screen.activate();
        log.clear();
    }

    // The declaration order is needed: the log comes first because the widgets and the screen keep
    // references to it, and the screen comes last so that it is destroyed before the widgets it
    // was given.
    Lines      log;
    FakeWidget a{log, "A", 0, 0, 10, 10};
    FakeWidget b{log, "B", 20, 0, 10, 10};
    FakeWidget c{log, "C", 5, 0, 10, 10};
    FakeWidget fField{log, "F", 40, 0, 10, 10, true};
    FakeWidget g{log, "G", 60, 0, 10, 10, true};
    TestScreen screen{log};
};

} // namespace

TEST_F(ScreenInput, PointerSequencesGiveTheExpectedCalls)
{
    struct Step {
        char  op; // 'm' move, 'd' down, 'u' up
        float x;
    };
    struct Case {
        const char*       title;
        std::vector<Step> steps;
        Lines             expected;
    };
    // Each step uses y = 5 and button 1, hence "press B 22 5" and "pointerDown 1". The widget is
    // told before the screen's hook, and when the focus moves from F to G, F loses it before G
    // gains it. A press without an earlier move is expected to log no enter line.
    const std::vector<Case> cases = {
        {"moving onto a widget enters it", {{'m', 25}}, {"enter B", "hoverEnter B"}},
        {"moving straight from one widget to another gives no hoverLeave",
         {{'m', 25}, {'m', 2}},
         {"enter B", "hoverEnter B", "leave B", "enter A", "hoverEnter A"}},
        {"moving off every widget leaves",
         {{'m', 25}, {'m', 100}},
         {"enter B", "hoverEnter B", "leave B", "hoverLeave"}},
        {"moving within one widget does nothing more", {{'m', 21}, {'m', 29}}, {"enter B", "hoverEnter B"}},
        {"press and release on one widget",
         {{'d', 22}, {'u', 23}},
         {"press B 22 5", "pointerDown 1", "release B 23 5", "pointerUp 1"}},
        {"press on one widget, release on another: reset, then a release without a press",
         {{'d', 22}, {'u', 2}},
         {"press B 22 5", "pointerDown 1", "reset B", "release A 2 5", "pointerUp 1"}},
        {"press outside every widget", {{'d', 100}, {'u', 100}}, {"pointerDown 1", "pointerUp 1"}},
        {"the widget added first wins where two overlap", {{'d', 7}}, {"press A 7 5", "pointerDown 1"}},
        {"a press on a focusable widget gives it the focus, a later one moves it",
         {{'d', 45}, {'d', 65}},
         {"press F 45 5", "focused F 1", "pointerDown 1", "press G 65 5", "focused F 0", "focused G 1",
          "pointerDown 1"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        // A new screen for each case keeps the hovered, pressed and focused widgets of one case
        // out of the next.
        TestScreen fresh(log);
        for (FakeWidget* widget : {&a, &b, &c, &fField, &g}) {
            // This flag lives in the widget, which the cases share, so a new screen alone would
            // not clear what an earlier case left.
            widget->mFocused = false;
            fresh.addUIEntity(widget->mName.c_str(), widget);
        }
        fresh.activate();
        log.clear();
        for (const Step& step : tc.steps) {
            if (step.op == 'm')
                fresh.mouseMove(step.x, 5);
            else if (step.op == 'd')
                fresh.mouseDown(1, step.x, 5);
            else
                fresh.mouseUp(1, step.x, 5);
        }
        EXPECT_EQ(log, tc.expected);
    }
}

TEST_F(ScreenInput, FocusSurvivesTheLifecycleAndAPressOutside)
{
    screen.mouseDown(1, 45, 5);
    screen.mouseUp(1, 45, 5);
    EXPECT_EQ(screen.focused(), &fField);
    screen.mouseDown(1, 100, 5); // outside every widget
    screen.mouseDown(1, 2, 5);   // a widget that cannot take the focus
    // Covering and exiting are both undone here, so the focus has to last through each pair. The
    // check afterwards looks at the screen's pointer and at the widget's own flag, which must
    // agree.
    screen.cover();
    screen.reveal();
    screen.exit();
    screen.activate();
    EXPECT_EQ(screen.focused(), &fField);
    EXPECT_TRUE(fField.mFocused);
    screen.setFocus(nullptr);
    EXPECT_EQ(screen.focused(), nullptr);
    EXPECT_FALSE(fField.mFocused);
}

TEST_F(ScreenInput, LifecycleResetsAndForgetsTheHoveredAndPressedWidgets)
{
    struct Case {
        const char*                      title;
        std::function<void(TestScreen&)> act;
        const char*                      hook;
        bool                             inactive;
    };
    // The cases run on one screen without reactivating it in between. After "exit" it is inactive,
    // yet the "cover" case still needs its pointer calls to register, so pointer routing must not
    // depend on mInactive. No build line is expected for "activate", because SetUp has already
    // built the scene.
    const std::vector<Case> cases = {
        {"exit", [](TestScreen& s) { s.exit(); }, "exit", true},
        {"cover", [](TestScreen& s) { s.cover(); }, "cover", true},
        {"reveal", [](TestScreen& s) { s.reveal(); }, "reveal", false},
        {"activate", [](TestScreen& s) { s.activate(); }, "activate", false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        // The three calls leave B hovered and A pressed. With two different widgets the log shows
        // that both are reset, the hovered one first, and that the hook runs after them.
        screen.mouseMove(25, 5);   // hovered B
        screen.mouseDown(1, 2, 5); // pressed and hovered A
        screen.mouseMove(25, 5);   // hovered B, pressed A
        log.clear();
        tc.act(screen);
        EXPECT_EQ(log, (Lines{"reset B", "reset A", tc.hook}));
        EXPECT_EQ(screen.hovered(), nullptr);
        EXPECT_EQ(screen.pressed(), nullptr);
        EXPECT_EQ(screen.mInactive, tc.inactive);
    }
}

TEST_F(ScreenInput, HiddenWidgetsAreNotHitAndDisabledPointerInputDoesNothing)
{
    // At x = 2 only A could be hit, so nothing is left. At x = 7 A and C overlap, and hiding A
    // lets the hit fall through to C.
    a.mVisibleInTree = false; // hidden through an ancestor, say
    EXPECT_EQ(screen.hitTest(2, 5), nullptr);
    EXPECT_EQ(screen.hitTest(7, 5), &c);
    a.mVisibleInTree = true;

    screen.mPointerInputEnabled = false;
    screen.mouseMove(25, 5);
    screen.mouseDown(1, 25, 5);
    screen.mouseUp(1, 25, 5);
    EXPECT_TRUE(log.empty());
    // The hit test itself is not gated.
    EXPECT_EQ(screen.hitTest(25, 5), &b);
}

TEST_F(ScreenInput, KeysGoToTheFocusedWidgetFirstWhileKeyInputIsOn)
{
    // Nothing has the focus yet, so this key takes the path without a widget. Its line is cleared
    // below together with the one from setFocus.
    screen.routeKeyDown(7);
    screen.setFocus(&fField);
    log.clear();
    screen.routeKeyDown(8);
    screen.routeKeyUp(8);
    screen.mKeyInputEnabled = false;
    screen.routeKeyDown(9);
    screen.routeKeyUp(9);
    // Keys down and up both reach the widget before the screen's hook. Key 9 leaves no line at
    // all, so the switch stops the widget and the hook alike.
    EXPECT_EQ(log, (Lines{"widgetKeyDown F 8", "keyDown 8", "widgetKeyUp F 8", "keyUp 8"}));
}

TEST_F(ScreenInput, ScreenFindsItsEntitiesAndWidgetsByName)
{
    FakeWidget logo{log, "logo", 0, 0, 1, 1};
    screen.addEntity("logo", &logo);
    EXPECT_EQ(screen.findEntity("logo"), &logo);
    EXPECT_EQ(screen.findUIEntity("logo"), nullptr);
    // FakeWidget has two bases at different addresses within one object. The entity lookup must
    // answer the IxoObject part of b and the widget lookup its IxoWidget part.
    EXPECT_EQ(screen.findEntity("B"), static_cast<IxoObject*>(&b)); // widgets are named entities too
    EXPECT_EQ(screen.findUIEntity("B"), static_cast<IxoWidget*>(&b));
    EXPECT_EQ(screen.findEntity("nothing"), nullptr);
    screen.sendAppEvent(1001);
    EXPECT_EQ(log, (Lines{"appEvent 1001"}));
}

TEST(IxoHandler, AWidgetThatIsNotAnObjectIsRefused)
{
    // Implements the widget interface without deriving from IxoObject. Its hitsPoint accepts each
    // point, so a null hit test proves that the widget was never added, not that it was missed.
    struct Bare : IxoWidget {
        bool hitsPoint(float, float) override { return true; }
        void press(float, float) override {}
        void release(float, float) override {}
        void enter(float, float) override {}
        void leave(float, float) override {}
        void reset() override {}
        void routeKeyDown(int32_t) override {}
        void routeKeyUp(int32_t) override {}
        bool isFocusable() const override { return false; }
        void setFocused(bool) override {}
    } bare;
    Lines           log;
    TestScreen      screen(log);
    PloDebugCapture capture;
    screen.addUIEntity("bare", &bare);
    EXPECT_TRUE(capture.asserted("addUIEntity( ): widget is an object"));
    EXPECT_EQ(screen.hitTest(0, 0), nullptr);
    EXPECT_EQ(screen.findEntity("bare"), nullptr);
}

TEST(IxoHandler, BuildsOnceAndRestartsItsClockOnEveryActivation)
{
    Lines      log;
    TestScreen screen(log);
    // A screen starts inactive. The tick below moves the clock from 0 to 0.5, and the second
    // activation must bring it back to 0 without building again.
    EXPECT_TRUE(screen.mInactive);
    screen.activate();
    screen.tick(0.5f);
    EXPECT_FLOAT_EQ(screen.mTime, 0.5f);
    screen.exit();
    screen.activate();
    EXPECT_FLOAT_EQ(screen.mTime, 0.0f);
    screen.buildSceneOnce();
    EXPECT_EQ(log, (Lines{"build", "activate", "state 0 ticks 0", "update 0.5", "exit", "activate"}));

    // Building ahead of activation counts as the one build, so activate() adds only its own line.
    Lines      early;
    TestScreen built(early);
    built.buildSceneOnce();
    built.activate();
    EXPECT_EQ(early, (Lines{"build", "activate"}));
}

TEST(IxoHandler, TickRunsViewsThenStatesThenUpdateWhileUpdating)
{
    Lines      log;
    TestScreen screen(log);
    screen.addView("scene", std::make_unique<LoggingView>("scene", log));
    screen.addView("overlay", std::make_unique<LoggingView>("overlay", log));
    // The screen was never activated, so ticking is governed by mUpdating and not by mInactive.
    // The second tick must add no lines and leave the clock at 0.25 instead of 0.5.
    screen.tick(0.25f);
    screen.mUpdating = false;
    screen.tick(0.25f);
    EXPECT_EQ(
        log, (Lines{"view update scene 0.25", "view update overlay 0.25", "state 0 ticks 0", "update 0.25"}));
    EXPECT_FLOAT_EQ(screen.mTime, 0.25f);
    EXPECT_EQ(screen.views().count(), 2);
}

TEST(IxoHandler, DrawClearsWhenAskedAndSkipsWhileInactiveWhenAsked)
{
    // The clear function is set for the whole class, not for one screen, so the earlier one is
    // kept and put back at the end for the tests that follow.
    IxoHandler::ClearFn previous = IxoHandler::setClearFunction(&countClear);
    struct Case {
        bool clear, skip, active;
        int  clears;
        bool drawn;
    };
    // Only skip together with an inactive screen holds back drawing, and then the clear is held
    // back too: {true, true, false} gives 0 clears and no view line. Skip on an active screen
    // changes nothing.
    const std::vector<Case> cases = {
        {false, false, false, 0, true}, {true, false, true, 1, true}, {true, false, false, 1, true},
        {true, true, false, 0, false},  {false, true, true, 0, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message()
                     << "clear " << tc.clear << " skip " << tc.skip << " active " << tc.active);
        Lines      log;
        TestScreen screen(log, tc.clear, tc.skip);
        screen.addView("scene", std::make_unique<LoggingView>("scene", log));
        if (tc.active)
            screen.activate();
        // Activation logs build and activate lines in some cases only. Dropping them leaves just
        // what draw() itself causes.
        log.clear();
        gClears = 0;
        screen.draw();
        EXPECT_EQ(gClears, tc.clears);
        EXPECT_EQ(log == Lines{"view draw scene"}, tc.drawn);
    }
    IxoHandler::setClearFunction(previous);
}

// A null view must be reported, answered with null and kept out of the list, so that tick and draw
// never meet an empty entry.
TEST(IxoHandler, NullViewIsRefused)
{
    Lines           log;
    TestScreen      screen(log);
    PloDebugCapture capture;
    EXPECT_EQ(screen.addView("scene", std::unique_ptr<IxoViewBase>()), nullptr);
    EXPECT_TRUE(capture.asserted("addView( ): view != 0"));
    EXPECT_EQ(screen.views().count(), 0);
}
