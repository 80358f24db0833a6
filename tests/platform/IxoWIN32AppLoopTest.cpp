// The platform application's life: set-up and its failures, the main loop and frame step, the
// audio operations, the shutdown.
#include "audio/IxoWIN32OggPlayer3.h"
#include "engine/core/IxoWIN32Thread.h"
#include "online/IxoWIN32AsyncClient.h"
#include "platform/IxoWIN32App.h"
#include "platform/IxoWIN32AudioPlayer.h"
#include "tests/platform/PloFakeHost.h"
#include "tests/support/PloScriptedServiceLink.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Builds the log line that an expected list holds for one event taken. The kind appears as its
// number, so the lists built with this helper follow the enum if its values change.
std::string eventLine(IxoHostEvent::Kind kind)
{
    return "event " + std::to_string(kind);
}

TEST(IxoWIN32AppLoop, TakesOneEventPerPassAndRunsFramesOnlyWhenNoneWaits)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        // Two idle passes give two sleeps but one swap, because only the second frame has a dt
        // above 0. The three moves then take a pass each with no sleep between them, and the last
        // idle pass sleeps and swaps again.
        r.fake.window->idle(2);
        r.fake.window->event(IxoHostEvent::kMouseMove);
        r.fake.window->event(IxoHostEvent::kMouseMove);
        r.fake.window->event(IxoHostEvent::kMouseMove);
        r.fake.window->idle(1);
    };
    run.run();
    const std::string move = eventLine(IxoHostEvent::kMouseMove);
    // The first frame only starts the frame clock: its dt is 0.
    const Lines expected = {"sleep 16", "sleep 16", "swap", move, move, move, "sleep 16", "swap"};
    // The log is filtered but keeps its order, so this compares how sleeps, swaps and events
    // interleave and not just how many there are.
    EXPECT_EQ(run.fake.only({"sleep", "swap", "event"}), expected);
    EXPECT_FALSE(run.fake.setupFailed);
}

TEST(IxoWIN32AppLoop, AFrameWhoseClockDidNotMoveNeitherDrawsNorSwaps)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        // With the clock stopped, every frame has the dt of 0 that only the first frame has in a
        // normal run. The pass still sleeps, so a frozen clock does not turn the loop into a busy
        // one.
        r.fake.clock->advances = false;
        r.fake.window->idle(5);
    };
    run.run();
    EXPECT_EQ(run.fake.only({"sleep"}).size(), 5u);
    EXPECT_TRUE(run.fake.only({"swap"}).empty());
}

TEST(IxoWIN32AppLoop, ClosingTheWindowStopsTheMusicOnceAtTheNextIdlePassAndEnds)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        r.fake.window->idle(2);
        r.fake.window->event(IxoHostEvent::kWindowClosed);
        // This move waits behind the close and is still taken: the loop acts on the close only
        // when it finds no event waiting. That is why the expected list has the move before
        // StopAll.
        r.fake.window->event(IxoHostEvent::kMouseMove);
        r.fake.window->idle(3);
    };
    run.run();
    // After the close no frame runs, and the idle passes left in the script are never taken.
    const Lines expected = {"sleep 16",
                            "sleep 16",
                            "swap",
                            eventLine(IxoHostEvent::kWindowClosed),
                            eventLine(IxoHostEvent::kMouseMove),
                            "audio StopAll",
                            "audio Shutdown",
                            "destroy"};
    EXPECT_EQ(run.fake.only({"sleep", "swap", "event", "audio", "destroy"}), expected);
    // The journal is a record apart from the fake host's log. Its last entry shows that nothing it
    // records happens after the application's shutdown.
    EXPECT_EQ(run.journal.back(), "shutdown");
}

TEST(IxoWIN32AppLoop, TheMenuQuitEndsLikeClosingTheWindow)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        r.fake.window->idle(2);
        // The code given to then() runs at its place in the script, here after two idle passes and
        // before three more. The quit therefore reaches a loop that is already running frames.
        r.fake.window->then([&r] { r.platform->OnMenuCommand(IxoWIN32App::kCmdQuit); });
        r.fake.window->idle(3);
    };
    run.run();
    // The one swap comes from the second idle pass. The three passes after the quit add none, and
    // the music is stopped before the player is shut down, as with a closed window.
    EXPECT_EQ(run.fake.only({"swap", "audio"}), (Lines{"swap", "audio StopAll", "audio Shutdown"}));
}

TEST(IxoWIN32AppLoop, TheGamesOwnQuitEndsTheLoopWithoutStoppingTheMusic)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        // These are more passes than the run may use. Twenty idle passes would give 19 swaps, so
        // the 13 counted below show that the message ended the loop and not the end of the script.
        r.fake.window->idle(20);
        r.app->onFrameHook = [&r](int32_t frame) {
            if (frame == 12)
                r.app->postScreenMessage(kIxoMsgQuit);
        };
    };
    run.run();
    // The message is handled one frame after it was posted; its quit is the next pass's event.
    EXPECT_EQ(run.fake.only({"swap"}).size(), 13u);
    // The filter lets every audio line through, so a StopAll on this path would appear here and
    // fail the test. Only the player's Shutdown may be logged.
    EXPECT_EQ(run.fake.only({"postQuit", "audio", "destroy"}),
              (Lines{"postQuit", "audio Shutdown", "destroy"}));
}

TEST(IxoWIN32AppLoop, SetsUpTheWindowCentredThenTheContextThenTheDrawingState)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        // The outer size is larger than the 484x508 asked for at creation, and the centring must
        // use the outer one: 1024/2 - 490/2 = 267 and 768/2 - 562/2 = 103. With the created size
        // the move would be to 270,130.
        r.fake.window->outerWidth   = 490;
        r.fake.window->outerHeight  = 562;
        r.fake.window->screenWidth  = 1024;
        r.fake.window->screenHeight = 768;
    };
    run.run();
    const Lines expected = {"create 484x508", "move 267,103", "show", "context", "prepare"};
    EXPECT_EQ(run.fake.only({"create", "move", "show", "context", "prepare"}), expected);
}

// Every set-up failure shows its box, never enters the loop, still shuts down as usual and
// makes the program fail.
TEST(IxoWIN32AppLoop, SetUpFailuresShowTheirBoxAndSkipTheLoop)
{
    struct Case {
        IxoHostStep window;
        IxoHostStep context;
        const char* version;
        const char* shown; // the first line of the box, "" for none
    };
    // No row fails more than one step, so a box can be traced to its cause. The version is looked
    // at after both steps succeed: 1.2.2 is too old and brings the notice, while 1.5 is the row
    // that must run normally.
    const Case cases[] = {
        {IxoHostStep::kSystem, IxoHostStep::kOk, "2.0",
         "message Init error!: Unable to register class with O/S!"},
        {IxoHostStep::kWindow, IxoHostStep::kOk, "2.0", "message Init error!: Unable to create window!"},
        {IxoHostStep::kOk, IxoHostStep::kWindow, "2.0", "message ERROR: Can't Create A GL Device Context."},
        {IxoHostStep::kOk, IxoHostStep::kPixelFormat, "2.0",
         "message ERROR: Can't Find A Suitable PixelFormat."},
        {IxoHostStep::kOk, IxoHostStep::kContext, "2.0",
         "message ERROR: Can't Create A GL Rendering Context."},
        {IxoHostStep::kOk, IxoHostStep::kActivate, "2.0",
         "message ERROR: Can't Activate The GL Rendering Context."},
        {IxoHostStep::kOk, IxoHostStep::kOk, "1.2.2", "dialog Attention Needed"},
        {IxoHostStep::kOk, IxoHostStep::kOk, "1.5", ""},
    };
    for (const Case& c : cases) {
        PloFakeRun run;
        run.script = [&](PloFakeRun& r) {
            r.fake.window->createResult  = c.window;
            r.fake.window->contextResult = c.context;
            r.fake.window->version       = c.version;
            r.fake.window->idle(3);
        };
        run.run();
        const Lines boxes = run.fake.only({"message", "dialog"});
        // An empty text marks the row whose set-up succeeds. This one flag then decides the box,
        // the failure mark, the sleeps and the preparing of the drawing state, so these four
        // cannot disagree within a row.
        const bool  fails = *c.shown != 0;
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(boxes, fails ? Lines{c.shown} : Lines{});
        EXPECT_EQ(run.fake.setupFailed, fails);
        EXPECT_EQ(run.fake.only({"sleep"}).size(), fails ? 0u : 3u);
        EXPECT_EQ(run.fake.only({"prepare"}).size(), fails ? 0u : 1u);
        // The player was handed over before set-up began, so it must be shut down exactly once
        // even when no window was ever made.
        EXPECT_EQ(run.fake.only({"audio Shutdown"}).size(), 1u);
        EXPECT_EQ(run.journal.back(), "shutdown");
    }
}

TEST(IxoWIN32AppLoop, TheOpenGLNoticeClosesOnlyOnOkAndItsLinkOpensTheHelpPage)
{
    PloFakeRun run;
    run.siteRoot = "https://plomirvekt.example/";
    run.script   = [](PloFakeRun& r) {
        r.fake.window->version  = "1.2";
        // Each answer is used by one showing of the notice. 1007 opens the page and brings the
        // notice back, a dismissal only brings it back, the second 1007 opens the page again, and
        // 1 ends it: four notices and two pages.
        r.fake.dialogs->answers = {1007, IxoHostDialogs::kDismissed, 1007, 1};
    };
    run.run();
    const std::string page   = "spawn xdg-open https://plomirvekt.example/page/faq_opengl";
    const std::string notice = "dialog Attention Needed";
    EXPECT_EQ(run.fake.only({"dialog", "spawn"}), (Lines{notice, page, notice, notice, page, notice}));
}

TEST(IxoWIN32AppLoop, TheOpenGLNoticeTextAndButtons)
{
    PloFakeRun run;
    run.siteRoot = "https://plomirvekt.example/";
    std::string              text;
    std::vector<std::string> labels;
    run.script = [&](PloFakeRun& r) {
        r.fake.window->version   = "0.9.1";
        // The hook runs while the notice is being answered and copies what it shows at that
        // moment. The labels are appended at each showing, so a notice shown twice would give four
        // of them and fail the comparison.
        r.fake.dialogs->onChoose = [&] {
            text = r.fake.dialogs->lastText;
            for (const IxoHostDialogs::Button& button : r.fake.dialogs->lastButtons)
                labels.push_back(button.label);
        };
    };
    run.run();
    EXPECT_EQ(text, "Plomir Vekt requires OpenGL version 1.3 or greater.\nPlease go to\n"
                    "https://plomirvekt.example/page/faq_opengl\nfor information on downloading OpenGL.");
    EXPECT_EQ(labels, (std::vector<std::string>{"Open page", "OK"}));
}

TEST(IxoWIN32AppLoop, ANoticeThatCannotBeShownDoesNotHoldTheProgram)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        r.fake.window->version  = "1.0";
        // Unlike a dismissal, which shows the notice again, a failure to show it must end the
        // asking. Otherwise a host that has no way to show a dialog would keep the program in that
        // loop forever.
        r.fake.dialogs->answers = {IxoHostDialogs::kFailed};
    };
    run.run();
    EXPECT_EQ(run.fake.only({"dialog"}).size(), 1u);
    EXPECT_TRUE(run.fake.setupFailed);
}

// A problem the game reports is shown in a box; a fatal one ends the loop at its next pass and
// makes the run a failure, one the player can go on from leaves both alone.
TEST(IxoWIN32AppLoop, AReportedProblemIsShownAndAFatalOneEndsTheRunAsAFailure)
{
    for (bool fatal : {false, true}) {
        PloFakeRun run;
        run.script = [fatal](PloFakeRun& r) {
            r.fake.window->idle(2);
            r.fake.window->then([&r, fatal] { r.platform->IxoOSApp_reportProblem("no fonts", fatal); });
            // These passes measure whether the loop went on. A fatal problem leaves only the 2
            // sleeps from before it, while the other kind gives 2 + 5 = 7.
            r.fake.window->idle(5);
        };
        run.run();
        SCOPED_TRACE(fatal);
        EXPECT_EQ(run.fake.only({"message"}), Lines{"message PlomirVekt: no fonts"});
        EXPECT_EQ(run.fake.setupFailed, fatal);
        EXPECT_EQ(run.fake.only({"sleep"}).size(), fatal ? 2u : 7u) << "no frame after a fatal problem";
        EXPECT_EQ(run.journal.back(), "shutdown");
    }
}

// Makes a new client with its own link for each call, all driven by the one script. The factory
// holds a share of the script, so the counters can be read after the clients are gone; it keeps no
// hold on the client it returns.
IxoWIN32ServiceCalls::CallFactory scriptedCalls(const std::shared_ptr<PloServiceScript>& script)
{
    return [script] { return new IxoWIN32AsyncClient(std::make_unique<PloScriptedServiceLink>(script)); };
}

// Waits (really) until the service's link has answered, so the next poll finds the call done.
void waitForCalls(const PloServiceScript& script, int32_t ended)
{
    // The deadline uses the real steady clock, since the fake one may be frozen and the link
    // answers on real time. It turns a link that never answers into a failed expectation in the
    // calling test and not a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (script.operationsEnded < ended && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The call marks itself done right after its link has answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Answers reach their records in the poll after a drawn frame, and only then.
TEST(IxoWIN32AppLoop, ServiceAnswersArriveOnlyAfterAFrameThatWasDrawn)
{
    auto               script = std::make_shared<PloServiceScript>();
    // Declared before the run and so destroyed after it. The platform is given the address of this
    // record and writes to it later, from a poll.
    IxoOSVersionAnswer answer{};
    answer.status                = kIxoOSAnswerPending;
    int32_t    statusWhileFrozen = 0;
    PloFakeRun run;
    run.newCall = scriptedCalls(script);
    run.script  = [&](PloFakeRun& r) {
        r.fake.window->idle(2);
        // The order matters: the call is made, its answer is awaited, and only then is the clock
        // frozen. The answer is thus ready during the three frozen passes, and a pending status
        // cannot be put down to a slow thread.
        r.fake.window->then([&] {
            r.platform->IxoOSApp_vektServerCheckVersion("KEY", "win", "1.2.1.0075", &answer);
            waitForCalls(*script, 1);
            r.fake.clock->advances = false;
        });
        r.fake.window->idle(3);
        // The status is read before the clock moves again. The single pass that follows has a dt
        // above 0, so it draws, polls and delivers the answer that was waiting.
        r.fake.window->then([&] {
            statusWhileFrozen      = answer.status;
            r.fake.clock->advances = true;
        });
        r.fake.window->idle(1);
    };
    run.run();
    EXPECT_EQ(statusWhileFrozen, kIxoOSAnswerPending);
    EXPECT_EQ(answer.status, kIxoOSAnswerSuccess);
}

// The platform's shutdown, which the application's shutdown calls, ends every call in flight
// before the application (and the records its profiles hold) is deleted.
TEST(IxoWIN32AppLoop, ShutdownEndsTheServiceCallsInFlight)
{
    auto          script = std::make_shared<PloServiceScript>();
    PloCallScript hanging;
    // A hanging call does not finish by itself, so the shutdown has to abort it. A call that
    // answered would leave the abort count at 0.
    hanging.hang = true;
    script->setDefault(hanging);
    const int       before = IxoWIN32Thread::LiveCount();
    IxoOSAuthAnswer answer{};
    answer.status                 = kIxoOSAnswerPending;
    // The mark of -1 tells a hook that never ran from a hook that found no link alive, which gives
    // 0.
    int32_t    linksAfterShutdown = -1;
    PloFakeRun run;
    run.newCall = scriptedCalls(script);
    run.script  = [&](PloFakeRun& r) {
        r.fake.window->idle(2);
        r.fake.window->then(
            [&] { r.platform->IxoOSApp_vektServerAuthenticate("KEY", "NAME", "PASS", "V", &answer); });
        r.fake.window->idle(2);
        r.app->onShutdownHook = [&] { linksAfterShutdown = script->linksAlive; };
    };
    run.run();
    EXPECT_EQ(linksAfterShutdown, 0);
    EXPECT_EQ(script->aborts, 1);
    // An aborted call leaves its record alone: the status is neither success nor failure. The
    // thread count below then shows that its worker has ended too and can no longer write there.
    EXPECT_EQ(answer.status, kIxoOSAnswerPending);
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), before);
}

TEST(IxoWIN32AppVersion, ParsesAndChecksTheVersionText)
{
    struct Case {
        const char* text;
        uint32_t    major, minor, third;
        bool        threeParts;
        bool        accepted;
    };
    // Both texts start with 4 characters. With 59 sevens the first has 63 and is read whole; with
    // 60 zeros and the 9 the second has 65, so its last two characters are dropped.
    const std::string long63  = "2.1." + std::string(59, '7');
    const std::string long64  = "1.2." + std::string(60, '0') + "9";
    // The parts are what stands at the start of each piece between dots. In the row beginning "4.5
    // (" the second dot comes only in the later 22.3.6, so the third part is 3. Accepted are a
    // major above 1, or 1 with a minor of at least 3; -1 wraps to a huge unsigned major and
    // passes.
    const Case        cases[] = {
               {"1.2.2", 1, 2, 2, true, false},
               {"1.3.0", 1, 3, 0, true, true},
               {"1.5", 1, 5, 0, false, true},
               {"2.0", 2, 0, 0, false, true},
               {"1.2", 1, 2, 0, false, false},
               {"0.9.1", 0, 9, 1, true, false},
               {"2.1.2 Vendor 9.9", 2, 1, 2, true, true},
               {"4.6.0 NVIDIA 123", 4, 6, 0, true, true},
               {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, 3, true, true},
               {"", 0, 0, 0, false, false},
               {"abc", 0, 0, 0, false, false},
               {"1.3garbage", 1, 3, 0, false, true},
               {"-1.3", 0xffffffffu, 3, 0, false, true},
               {long64.c_str(), 1, 2, 0, true, false}, // cut to 63 characters: the 9 is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The marks of 99 show that all three parts are written, even when the function answers
        // false. A part that is absent or no number comes out as 0.
        uint32_t major = 99, minor = 99, third = 99;
        EXPECT_EQ(IxoWIN32App::ParseVersionTriple(c.text, &major, &minor, &third), c.threeParts);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(third, c.third);
        EXPECT_EQ(IxoWIN32App::CheckGLVersion(c.text), c.accepted);
    }
    uint32_t major = 0, minor = 0, third = 0;
    EXPECT_TRUE(IxoWIN32App::ParseVersionTriple(long63.c_str(), &major, &minor, &third));
    EXPECT_EQ(third, 1908874353u); // 59 sevens wrap, as unsigned arithmetic does; no overrun
    EXPECT_FALSE(IxoWIN32App::CheckGLVersion(nullptr));
}

TEST(IxoWIN32AppWindow, CentresTheWindowAndKeepsItsFarEdgesOnScreen)
{
    struct Case {
        int32_t sw, sh, w, h, left, top;
    };
    // In the second row the window is larger than the screen. Centring alone would give -45 and
    // -131, leaving the right and bottom edges off screen, so the position becomes 400 - 490 = -90
    // and 300 - 562 = -262 and the near edges are cut instead.
    const Case cases[] = {
        {1024, 768, 490, 562, 267, 103},  {400, 300, 490, 562, -90, -262}, {490, 562, 490, 562, 0, 0},
        {1280, 1024, 484, 508, 398, 258}, {1025, 769, 491, 563, 267, 103}, // halves are whole-number
                                                                           // divisions
    };
    for (const Case& c : cases) {
        // Starting at 1 makes the row that expects 0,0 prove that both values are written.
        int32_t left = 1, top = 1;
        IxoWIN32App::CentreOnScreen(c.sw, c.sh, c.w, c.h, &left, &top);
        EXPECT_EQ(left, c.left) << c.sw << "x" << c.sh;
        EXPECT_EQ(top, c.top) << c.sw << "x" << c.sh;
    }
}

// The platform application alone, on fakes, for the operations that need no main loop.
struct Alone {
    // The fakes come before the application so that they are destroyed after it. The application
    // works on the host, and the fake player on the log, until its destructor has finished.
    PloFakePlatform              fake;
    std::unique_ptr<IxoWIN32App> app;
    explicit Alone(bool withAudio = true)
    {
        IxoWIN32Config config;
        if (withAudio)
            config.audio = std::make_unique<PloFakeAudio>(fake.log);
        // The config owns the player and therefore has to be moved. Without audio it is passed on
        // with an empty pointer.
        app = std::make_unique<IxoWIN32App>(fake.host(), std::move(config));
    }
};

TEST(IxoWIN32AppAudio, EveryAudioOperationReachesThePlayer)
{
    Alone        alone;
    IxoWIN32App& app = *alone.app;
    app.IxoOSApp_audioLoadSound(49, "VO_B2BPLOMR.wav");
    app.IxoOSApp_audioPlaySound(50);
    app.IxoOSApp_audioSetSoundVolume(0.25f);
    app.IxoOSApp_audioLoadMusic(3, "MUSIC_C.m4a");
    app.IxoOSApp_audioPlayMusic(3);
    app.IxoOSApp_audioSetMusicVolume(0.5f);
    app.IxoOSApp_audioPauseMusic();
    app.IxoOSApp_audioResumeMusic();
    app.IxoOSApp_audioStopMusic();
    app.IxoOSApp_audioPauseAll();
    app.IxoOSApp_audioResumeAll();
    app.IxoOSApp_audioStopAll();
    // The identifiers and volumes differ between the sound and music calls, so an operation
    // forwarded to the wrong one of the two shows up. 0.25 and 0.5 are exact in binary, which
    // keeps their printed text exact.
    const Lines expected = {"audio LoadSound 49 VO_B2BPLOMR.wav",
                            "audio PlaySound 50",
                            "audio SetSoundVolume 0.250000",
                            "audio LoadMusic 3 MUSIC_C.m4a",
                            "audio PlayMusic 3",
                            "audio SetMusicVolume 0.500000",
                            "audio PauseMusic",
                            "audio ResumeMusic",
                            "audio StopMusic",
                            "audio PauseAll",
                            "audio ResumeAll",
                            "audio StopAll"};
    EXPECT_EQ(alone.fake.only({"audio"}), expected);
}

TEST(IxoWIN32AppAudio, WithoutAPlayerTheOperationsDoNothing)
{
    Alone alone(false);
    alone.app->IxoOSApp_audioLoadSound(1, "a.wav");
    alone.app->IxoOSApp_audioPlayMusic(3);
    alone.app->IxoOSApp_audioStopAll();
    EXPECT_TRUE(alone.fake.only({"audio"}).empty());
}

// The real player: its thread runs from the moment it is made, the operations reach it, and the
// platform's shutdown ends the thread before the player goes.
TEST(IxoWIN32AppAudio, TheAudioThreadRunsFromTheStartAndEndsWithTheShutdown)
{
    const int           before = IxoWIN32Thread::LiveCount();
    PloFakePlatform     fake;
    IxoWIN32Config      config;
    auto                player = std::make_unique<IxoWIN32AudioPlayer>();
    // A bare pointer, taken while the player is still at hand, because ownership passes to the
    // config and then to the application. It may be used only until the shutdown below.
    IxoWIN32OggPlayer3* ogg    = player->player();
    ASSERT_NE(ogg, nullptr);
    config.audio = std::move(player);
    IxoWIN32App app(fake.host(), std::move(config));
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), before + 1);
    EXPECT_TRUE(ogg->IsCreated());
    EXPECT_FALSE(ogg->IsSuspended());
    app.IxoOSApp_audioSetSoundVolume(0.25f);
    app.IxoOSApp_audioSetMusicVolume(0.5f);
    EXPECT_EQ(ogg->GetSoundVolume(), 0.25f);
    EXPECT_EQ(ogg->GetMusicVolume(), 0.5f);
    app.IxoOSApp_shutdown();
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), before);
    app.IxoOSApp_audioPlaySound(1); // nothing left to reach: nothing happens
}

TEST(IxoWIN32AppLife, ShutsDownOnceWhateverCallsIt)
{
    PloFakeRun run;
    run.script = [](PloFakeRun& r) {
        r.fake.window->idle(1);
        // This calls the shutdown from inside the running loop, and the run makes its usual call
        // at the end. The second call must find nothing left to do, or the player and the window
        // would be ended twice.
        r.fake.window->then([&r] { r.platform->IxoOSApp_shutdown(); });
    };
    run.run();
    EXPECT_EQ(run.fake.only({"audio Shutdown", "destroy"}), (Lines{"audio Shutdown", "destroy"}));
    EXPECT_EQ(IxoOS::cInstance, nullptr);
}

TEST(IxoWIN32AppLife, IsTheOneIxoOSAndNamesItsPlatform)
{
    Alone alone;
    EXPECT_EQ(IxoOS::cInstance, alone.app.get());
    EXPECT_STREQ(alone.app->IxoOSApp_platformName(), "win");
    // Deleting the application clears the global pointer, which the next test's application needs
    // in order to become the one instance. The fakes in the struct are still alive at this point.
    alone.app.reset();
    EXPECT_EQ(IxoOS::cInstance, nullptr);
}

} // namespace
