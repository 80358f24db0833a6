// Keys, pointer and focus into the engine's input; the window menu; hiding and showing.
#include "engine/core/IxoKeys.h"
#include "platform/IxoWIN32App.h"
#include "platform/host/IxoVirtualKeys.h"
#include "tests/platform/PloFakeHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <set>

namespace {

using Lines = std::vector<std::string>;

// The first rows give literal numbers and pin the engine's codes; the loops below derive the rest
// from the kIxoKey constants, so a constant that moved would clash with a literal row. Keys with a
// row must give its codes, and the rest between -1 and 256 must give 0.
TEST(IxoWIN32AppKeys, TranslateKeyCoversEveryVirtualKeyWithEveryFlag)
{
    struct Row {
        int32_t vk;
        int32_t plain; // neither Shift nor Caps Lock
        int32_t upper; // either or both
    };
    std::vector<Row> rows = {
        {kVkBack, 86, 86},    {kVkTab, 88, 88},     {kVkReturn, 80, 80}, {kVkShift, 78, 78},
        {kVkControl, 79, 79}, {kVkEscape, 87, 87},  {kVkSpace, 77, 77},  {kVkLeft, 73, 73},
        {kVkUp, 75, 75},      {kVkRight, 74, 74},   {kVkDown, 76, 76},   {'A', 27, 1},
        {'M', 39, 13},        {'Z', 52, 26},        {'0', 53, 53},       {'9', 62, 62},
        {kVkNumpad0, 63, 63}, {kVkNumpad9, 72, 72}, {kVkF1, 90, 90},     {kVkF12, 101, 101},
    };
    std::set<int32_t> mapped;
    for (const Row& row : rows)
        mapped.insert(row.vk);
    // 'M' is 12 past 'A', so it gives 27 + 12 = 39 plain and 1 + 12 = 13 upper. The comma joins
    // both calls into the one statement of the loop, so no key gets a row without being marked as
    // mapped.
    for (int32_t vk = 'A'; vk <= 'Z'; ++vk)
        rows.push_back({vk, kIxoKeyLowerA + vk - 'A', kIxoKeyUpperA + vk - 'A'}), mapped.insert(vk);
    for (int32_t vk = '0'; vk <= '9'; ++vk)
        rows.push_back({vk, kIxoKeyDigit0 + vk - '0', kIxoKeyDigit0 + vk - '0'}), mapped.insert(vk);
    for (int32_t vk = kVkNumpad0; vk <= kVkNumpad9; ++vk)
        rows.push_back({vk, kIxoKeyPad0 + vk - kVkNumpad0, kIxoKeyPad0 + vk - kVkNumpad0}), mapped.insert(vk);
    for (int32_t vk = kVkF1; vk <= kVkF12; ++vk)
        rows.push_back({vk, kIxoKeyF1 + vk - kVkF1, kIxoKeyF1 + vk - kVkF1}), mapped.insert(vk);
    // Shift and Caps Lock together still give upper case; they do not cancel out. Keys other than
    // letters have the same code in both columns.
    for (const Row& row : rows) {
        EXPECT_EQ(IxoWIN32App::TranslateKey(row.vk, false, false), row.plain) << row.vk;
        EXPECT_EQ(IxoWIN32App::TranslateKey(row.vk, true, false), row.upper) << row.vk;
        EXPECT_EQ(IxoWIN32App::TranslateKey(row.vk, false, true), row.upper) << row.vk;
        EXPECT_EQ(IxoWIN32App::TranslateKey(row.vk, true, true), row.upper) << row.vk;
    }
    // Everything else, Caps Lock, Delete, Page Up/Down, Home, End and F13 on among them, is 0.
    for (int32_t vk = -1; vk <= 256; ++vk) {
        if (mapped.count(vk) != 0)
            continue;
        for (int flags = 0; flags < 4; ++flags) {
            EXPECT_EQ(IxoWIN32App::TranslateKey(vk, flags & 1, flags & 2), 0) << vk;
        }
    }
}

// The path is taken from the current folder at the moment of the call, so it matches only while
// the application runs in that same folder.
std::string helpSpawn(const char* name)
{
    char folder[PATH_MAX];
    return std::string("spawn xdg-open ") + getcwd(folder, sizeof(folder)) + "/" + name;
}

// Key and focus events after the test screen is up, and what reached it.
struct KeyCase {
    const char*                         what;
    std::function<void(PloFakeWindow&)> events;
    Lines                               reached;
    bool                                capsLock = false;
};

// Each case runs a whole application with its own script, and the journal lists what the engine
// got. In the expected lines, "down 27" is a press with the engine's code for a plain 'A'; a case
// without lines means that nothing got through.
TEST(IxoWIN32AppKeys, KeyEventsReachTheEngineAsTheWindowProcedureHandsThemOn)
{
    const KeyCase cases[] = {
        {"a held key repeats",
         [](PloFakeWindow& w) { w.keyDown('A'), w.keyDown('A'), w.keyDown('A'), w.keyUp('A'); },
         {"down 27", "up 27"}},
        {"F1 opens the help and sends only its release",
         [](PloFakeWindow& w) { w.keyDown(kVkF1), w.keyUp(kVkF1); },
         {"up 90"}},
        {"Caps Lock sends 0 down, nothing up, and then letters are upper case",
         [](PloFakeWindow& w) { w.keyDown(kVkCapital), w.keyUp(kVkCapital), w.keyDown('Q'); },
         {"down 0", "down 17"},
         true},
        {"Shift makes letters upper case while held",
         [](PloFakeWindow& w) {
             // The code follows Shift at the time of each press: 'B' is 2 while it is held and 28
             // after its release.
             w.keyDown(kVkShift), w.keyDown('B'), w.keyUp('B'), w.keyUp(kVkShift), w.keyDown('B');
         },
         {"down 78", "down 2", "up 2", "up 78", "down 28"}},
        {"the second Shift while one is held is a repeat",
         [](PloFakeWindow& w) { w.keyDown(kVkShift), w.keyDown(kVkShift), w.keyUp(kVkShift); },
         {"down 78", "up 78"}},
        {"Alt combinations and Alt itself never reach the engine",
         [](PloFakeWindow& w) {
             w.keyDown(kVkMenu, true), w.keyDown('X', true), w.keyUp('X', true), w.keyUp(kVkMenu, true);
         },
         {}},
        {"keypad Enter is Enter; Delete, Page Up, Home and End are 0; Backspace is 86",
         [](PloFakeWindow& w) {
             // Four of these keys share the code 0 and still each send a press, because repeats
             // are told by the key and not by the engine's code.
             w.keyDown(kVkReturn), w.keyDown(kVkDelete), w.keyDown(kVkPrior), w.keyDown(kVkHome),
                 w.keyDown(kVkEnd), w.keyDown(kVkBack);
         },
         {"down 80", "down 0", "down 0", "down 0", "down 0", "down 86"}},
        {"a key without a number of ours reaches the engine as 0",
         [](PloFakeWindow& w) { w.keyDown(kVkUnassigned), w.keyDown(kVkUnassigned), w.keyUp(kVkUnassigned); },
         {"down 0", "up 0"}},
        {"F10 opens the menu, which takes the focus once",
         [](PloFakeWindow& w) { w.keyDown(kVkF10, true), w.keyUp(kVkF10, true); },
         {"focusLost"}},
        {"focus lost twice is reported once",
         [](PloFakeWindow& w) { w.event(IxoHostEvent::kFocusLost), w.event(IxoHostEvent::kFocusLost); },
         {"focusLost"}},
        {"focus comes back and goes again",
         [](PloFakeWindow& w) {
             // Gaining the focus writes no line of its own, but it makes the next loss count
             // again.
             w.event(IxoHostEvent::kFocusLost), w.event(IxoHostEvent::kFocusGained),
                 w.event(IxoHostEvent::kFocusLost);
         },
         {"focusLost", "focusLost"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        PloFakeRun run;
        run.script = [&](PloFakeRun& r) {
            // This has to come before the focus event, where the application reads the lock state.
            r.fake.window->capsLock = c.capsLock;
            r.warmUp();
            r.fake.window->event(IxoHostEvent::kFocusGained);
            c.events(*r.fake.window);
            r.fake.window->idle(2);
        };
        run.run();
        run.journal.pop_back(); // "shutdown"
        EXPECT_EQ(run.journal, c.reached);
        const std::string what = c.what;
        // rfind from position 0 matches only at the start of the text, and the space after F1
        // keeps the F10 case out.
        if (what.rfind("F1 ", 0) == 0) {
            EXPECT_EQ(run.fake.only({"spawn"}), Lines{helpSpawn("help/index.html")});
        }
        if (what.rfind("F10", 0) == 0) {
            EXPECT_EQ(run.fake.only({"menu"}), Lines{"menu 44040199"}); // over the game window
        }
    }
}

// The lock is switched on after the warm-up and before the focus, so 'A' arrives as 1. It is then
// switched off, and a second focus event follows without a loss between: 'C' is still 3 and not
// 29, so that event does not read the lock again.
TEST(IxoWIN32AppKeys, CapsLockIsTakenFromTheSystemAtTheFirstFocus)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        r.warmUp();
        r.fake.window->then([&r] { r.fake.window->capsLock = true; });
        r.fake.window->event(IxoHostEvent::kFocusGained);
        r.fake.window->keyDown('A');
        r.fake.window->then([&r] { r.fake.window->capsLock = false; });
        r.fake.window->event(IxoHostEvent::kFocusGained);
        r.fake.window->keyDown('C');
    };
    run.run();
    EXPECT_EQ(run.journal, (Lines{"down 1", "down 3", "shutdown"}));
}

// Calls the command handler directly, without the loop. A new application for each row keeps an
// earlier quit request from showing up in a later one, and the 4003 row, whose number no menu
// entry has, must do nothing.
TEST(IxoWIN32AppMenu, EachCommandDoesItsOwnThing)
{
    struct Case {
        int32_t id;
        Lines   logged;
        bool    quits;
    };
    const Case cases[] = {
        {IxoWIN32App::kCmdAbout, {"about About PlomirVekt"}, false},
        {IxoWIN32App::kCmdQuit, {}, true},
        {IxoWIN32App::kCmdLicense, {helpSpawn("eula.rtf")}, false},
        {IxoWIN32App::kCmdAcknowledgements, {helpSpawn("credits.rtf")}, false},
        {IxoWIN32App::kCmdReleaseNotes, {helpSpawn("release-notes.rtf")}, false},
        {IxoWIN32App::kCmdHelp, {helpSpawn("help/index.html")}, false},
        {4003, {}, false},
    };
    for (const Case& c : cases) {
        PloFakePlatform fake;
        IxoWIN32App     app(fake.host(), IxoWIN32Config{});
        app.OnMenuCommand(c.id);
        EXPECT_EQ(fake.only({"about", "dialog", "spawn"}), c.logged) << c.id;
        EXPECT_EQ(app.quitRequested(), c.quits) << c.id;
    }
}

// Flattens the menus into one line to compare, with entries in their order: a label in brackets,
// then number and label of each entry, as in "[&Help] 4101 &License;".
std::string menuText(const std::vector<IxoHostDialogs::Menu>& menus)
{
    std::string text;
    for (const IxoHostDialogs::Menu& menu : menus) {
        text += "[" + menu.label + "]";
        for (const IxoHostDialogs::MenuEntry& entry : menu.entries)
            text += " " + std::to_string(entry.id) + " " + entry.label + ";";
    }
    return text;
}

// The menu pops up with the menu bar's two menus over the game window; the game loses the focus
// once while it is open; its closing comes back as a note in a pass of its own, then the choice.
TEST(IxoWIN32AppMenu, TheMenuHasTheMenuBarsTwoMenusAndItsChoiceComesBackThroughTheLoop)
{
    PloFakeRun  run;
    size_t      framesWhileOpen = 0;
    std::string menus;
    int         pumps = 0;
    run.script        = [&](PloFakeRun& r) {
        r.warmUp();
        r.fake.window->event(IxoHostEvent::kFocusGained);
        r.fake.window->keyDown(kVkF10, true);
        r.fake.window->idle(3);
        // Runs inside the loop while the menu is open: the game must be inactive by now, yet three
        // idle passes have gone by since F10.
        r.fake.window->then([&] {
            EXPECT_TRUE(r.platform->menuOpen());
            EXPECT_FALSE(r.platform->active());
            framesWhileOpen = r.fake.only({"swap"}).size();
            menus           = menuText(r.fake.dialogs->menus);
            // The fake menu does not close by itself, so the test hands in both notes, closing
            // first and then the choice.
            r.fake.dialogs->note(IxoHostDialogs::Note::kMenuClosed);
            r.fake.dialogs->note(IxoHostDialogs::Note::kMenuCommand, IxoWIN32App::kCmdReleaseNotes);
        });
        r.fake.window->idle(2);
        r.fake.window->then([&] {
            EXPECT_FALSE(r.platform->menuOpen());
            EXPECT_TRUE(r.platform->active());
            pumps = r.fake.dialogs->pumps;
        });
    };
    run.run();
    EXPECT_EQ(
        menus,
        "[&PlomirVekt] 4001 &About PlomirVekt; 4002 &Quit PlomirVekt;"
        "[&Help] 4101 &License; 4102 A&cknowledgements; 4103 &Release Notes; 4104 PlomirVekt &Help\tF1;");
    // Each note takes a pass with no frame, as a message does; the idle pass after them frames.
    const Lines tail = {"swap", "note closed", "note command 4103", helpSpawn("release-notes.rtf"), "swap"};
    // Only the end of the log is compared, as the warm-up puts an unstated number of frames before
    // it. The size check comes first because stepping five back from the end needs five entries.
    Lines       seen = run.fake.only({"note", "spawn", "swap"});
    ASSERT_GE(seen.size(), tail.size());
    EXPECT_EQ(Lines(seen.end() - std::ptrdiff_t(tail.size()), seen.end()), tail);
    EXPECT_GE(framesWhileOpen, 3u);
    EXPECT_EQ(std::count(run.journal.begin(), run.journal.end(), "focusLost"), 1);
    EXPECT_GT(pumps, 10); // every pass
}

// The close note arrives in both rounds. With the menu refused, the game never lost its focus and
// the journal stays empty; with it shown, the focus is lost once, and closing makes the game
// active again without running a command.
TEST(IxoWIN32AppMenu, AMenuThatCannotBeShownOrClosesWithoutAChoiceDoesNothing)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        PloFakeRun run;
        run.script = [&](PloFakeRun& r) {
            r.fake.dialogs->menuResult = shown;
            r.warmUp();
            r.fake.window->event(IxoHostEvent::kFocusGained);
            r.fake.window->keyDown(kVkF10, true);
            r.fake.window->idle();
            r.fake.window->then([&] { r.fake.dialogs->note(IxoHostDialogs::Note::kMenuClosed); });
            r.fake.window->idle(2);
            r.fake.window->then([&] { EXPECT_TRUE(r.platform->active()); });
        };
        run.run();
        run.journal.pop_back(); // "shutdown"
        EXPECT_EQ(run.journal, shown ? Lines{"focusLost"} : Lines{});
        EXPECT_EQ(run.fake.only({"spawn", "about", "dialog"}), Lines{});
    }
}

// About is modeless: each choice opens one more and returns at once, and frames go on.
TEST(IxoWIN32AppMenu, EachAboutOpensOneMoreAndTheLoopGoesOn)
{
    PloFakeRun            run;
    IxoHostDialogs::About about;
    int32_t               opened = 0;
    run.script                   = [&](PloFakeRun& r) {
        r.warmUp();
        // Both choices are handed in together, yet each takes a pass without a frame, so the two
        // About lines stand side by side between frames.
        r.fake.window->then([&r] {
            r.fake.dialogs->note(IxoHostDialogs::Note::kMenuCommand, IxoWIN32App::kCmdAbout);
            r.fake.dialogs->note(IxoHostDialogs::Note::kMenuCommand, IxoWIN32App::kCmdAbout);
        });
        r.fake.window->idle(3);
        r.fake.window->then([&] {
            about  = r.fake.dialogs->lastAbout;
            opened = r.fake.dialogs->openAboutCount();
        });
    };
    run.run();
    const Lines seen = run.fake.only({"about", "swap"});
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(Lines(seen.end() - 5, seen.end()),
              (Lines{"swap", "about About PlomirVekt", "about About PlomirVekt", "swap", "swap"}));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(about.title, "About PlomirVekt");
    EXPECT_EQ(about.name, "PlomirVekt");
    EXPECT_EQ(about.version.rfind("1.2.1(0075)", 0), 0u) << about.version;
}

TEST(IxoWIN32AppPointer, TheLeftButtonAndMovesReachTheEngineInGameCoordinates)
{
    struct Case {
        int32_t     cx, cy;
        const char* at;
    };
    // The window counts y from the top and the game from the bottom: y becomes 508 minus cy, so
    // 507 gives 1, and x stays as it is. Points outside the window are passed on without clamping:
    // -5,600 becomes -5,-92.
    const Case cases[] = {
        {0, 508, "0,0"}, {484, 0, "484,508"}, {0, 507, "0,1"}, {242, 254, "242,254"}, {-5, 600, "-5,-92"},
    };
    for (const Case& c : cases) {
        PloFakeRun run;
        run.script = [&](PloFakeRun& r) {
            r.warmUp();
            r.fake.window->then([&r, &c] {
                r.fake.window->cursorX = c.cx;
                r.fake.window->cursorY = c.cy;
            });
            r.fake.window->event(IxoHostEvent::kMouseDown, 0, false, 2); // right: ignored
            r.fake.window->event(IxoHostEvent::kMouseDown, 0, false, 0);
            r.fake.window->event(IxoHostEvent::kMouseUp, 0, false, 1); // middle: ignored
            r.fake.window->event(IxoHostEvent::kMouseUp, 0, false, 0);
            // The pointer moves only after the press and the release are through, so both still
            // report the first place; 508 - 500 = 8 gives the "7,8" below.
            r.fake.window->then([&r] { r.fake.window->cursorX = 7, r.fake.window->cursorY = 500; });
            r.fake.window->event(IxoHostEvent::kMouseMove);
            r.fake.window->then([&r] {
                r.app->note("moved to " + std::to_string(r.app->lastX) + "," + std::to_string(r.app->lastY));
            });
        };
        run.run();
        const Lines expected = {std::string("press 0 at ") + c.at, std::string("release 0 at ") + c.at,
                                "moved to 7,8", "shutdown"};
        EXPECT_EQ(run.journal, expected);
    }
}

// Hiding and showing, with the hide key F2 (engine code 91).
constexpr int32_t kHideKey = 91;

struct HideRun : PloFakeRun {
    HideRun() { fake.log.reserve(256); }
    // Queues a key that the desktop sees while the window is hidden.
    void desktopKey(int32_t vk, bool pressed)
    {
        fake.window->then([this, vk, pressed] { fake.watcher->keys.push_back({vk, pressed}); });
    }
    // The pointer is kept until the queue gets there, so the text must live that long, as a
    // literal does.
    void note(const char* text)
    {
        fake.window->then([this, text] { app->note(text); });
    }
};

TEST(IxoWIN32AppHiding, TheHideKeyHidesAndTheDesktopsHideKeyBringsTheWindowBack)
{
    HideRun run;
    run.script = [&](PloFakeRun&) {
        run.app->mHideKey = kHideKey;
        run.warmUp();
        run.fake.window->event(IxoHostEvent::kFocusGained);
        run.fake.window->keyDown(kVkF1 + 1); // hides: 200 ms pass before the watch starts
        run.fake.window->keyUp(kVkF1 + 1);   // the window system's release as the focus goes
        run.fake.window->event(IxoHostEvent::kFocusLost);
        run.note("hidden");
        run.desktopKey(kVkF1 + 1, true);  // 200 ms after the hiding: too soon, ignored
        run.desktopKey('A', true);        // any other key is no concern
        // An idle pass lasts 16 ms, so seven bring the time since the hiding to 200 + 112 = 312
        // ms, past the 300 ms limit; six would give 296 and the release would be ignored.
        run.fake.window->idle(7);         // 112 ms more
        run.desktopKey(kVkF1 + 1, false); // a release counts as well
        run.fake.window->idle(1);
        run.note("shown");
        run.fake.window->keyDown('A');
    };
    run.run();
    // Hiding tells the game it lost the focus, and so does the window system as the window goes.
    const Lines expected = {"focusLost", "up 91", "focusLost", "hidden",
                            "up 91",     "shown", "down 27",   "shutdown"};
    // The second "up 91" goes with the restore: the desktop's key was seen by the watcher, and no
    // event of the window carries it.
    EXPECT_EQ(run.journal, expected);
    // The watch starts before the window goes, since without a watch the window must stay up. The
    // first "show" is the window's start.
    EXPECT_EQ(run.fake.only({"sleep 200", "watch", "unwatch", "hide", "show"}),
              (Lines{"show", "sleep 200", "watch", "hide", "unwatch", "show"}));
}

// A second press within 300 ms of the restore: the application turns its input off and asks to
// hide, which is too soon; the window stays up, and its input must stay on too.
TEST(IxoWIN32AppHiding, AQuickSecondPressAfterTheRestoreLeavesInputOn)
{
    HideRun run;
    run.script = [&](PloFakeRun&) {
        run.app->mHideKey = kHideKey;
        run.warmUp();
        run.fake.window->event(IxoHostEvent::kFocusGained);
        run.fake.window->keyDown(kVkF1 + 1);
        run.fake.window->keyUp(kVkF1 + 1);
        // Twenty passes are 320 ms, on top of the 200 ms of the hiding, so the desktop's key after
        // them is taken.
        run.fake.window->idle(20);
        run.desktopKey(kVkF1 + 1, true);
        run.fake.window->idle(1);
        run.fake.window->keyDown(kVkF1 + 1); // within 300 ms of the restore
        run.fake.window->keyUp(kVkF1 + 1);
        run.fake.window->keyDown('A');
        run.fake.window->keyUp('A');
        run.fake.window->idle(20);
        run.fake.window->keyDown(kVkF1 + 1); // later: hides again
    };
    run.run();
    // The three "up 91" are the release after the hiding, the one sent with the restore, and the
    // release of the quick press, whose press leaves no line. 'A' going down and up after them
    // shows that the input is on.
    const Lines expected = {"focusLost", "up 91", "up 91",     "up 91",
                            "down 27",   "up 27", "focusLost", "shutdown"};
    EXPECT_EQ(run.journal, expected);
    EXPECT_EQ(run.fake.only({"hide", "show"}), (Lines{"show", "hide", "show", "hide"}));
}

TEST(IxoWIN32AppHiding, ChangesComeAtMostEvery300Milliseconds)
{
    // Drives the call itself on a fake clock, without the loop. The return value is whether the
    // window is shown afterwards, not whether the call did anything.
    PloFakePlatform fake;
    IxoWIN32App     app(fake.host(), IxoWIN32Config{});
    const uint32_t  start = fake.clock->now;
    EXPECT_FALSE(app.IxoOSApp_setWindowShown(false)); // the first call is taken
    EXPECT_TRUE(app.windowHidden());
    // Hiding takes 200 ms of fake time, but the limit counts from the start of the call: a change
    // at 299 ms after start is ignored and one at 300 is taken.
    EXPECT_EQ(fake.clock->now, start + 200);
    fake.clock->now = start + 299;
    EXPECT_FALSE(app.IxoOSApp_setWindowShown(true)); // ignored: still hidden
    fake.clock->now = start + 300;
    EXPECT_TRUE(app.IxoOSApp_setWindowShown(true));
    EXPECT_FALSE(app.windowHidden());
    // Showing a shown window changes nothing and sends no key.
    fake.clock->now = start + 700;
    // At 700 ms the last change is 400 ms back, so the time limit is not what keeps this call from
    // acting.
    EXPECT_TRUE(app.IxoOSApp_setWindowShown(true));
    EXPECT_EQ(fake.only({"hide", "show", "watch", "unwatch"}), (Lines{"watch", "hide", "unwatch", "show"}));
}

// Nothing else could bring a hidden window back, so without the watch it stays up, and the
// application keeps its input.
TEST(IxoWIN32AppHiding, WithoutTheKeyWatchTheWindowStaysUp)
{
    HideRun run;
    run.script = [&](PloFakeRun&) {
        run.app->mHideKey             = kHideKey;
        run.fake.watcher->startResult = false;
        run.warmUp();
        run.fake.window->keyDown(kVkF1 + 1);
        run.fake.window->keyUp(kVkF1 + 1);
        run.fake.window->keyDown('A');
    };
    run.run();
    // "focusLost" shows that the hiding was tried; "down 27" after it shows that input went on
    // when it failed.
    EXPECT_EQ(run.journal, (Lines{"focusLost", "up 91", "down 27", "shutdown"}));
    EXPECT_TRUE(run.fake.only({"hide"}).empty());
}

} // namespace
