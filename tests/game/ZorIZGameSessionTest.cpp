// The per-mode session: which sound or voice plays in which step, what the display and the game
// screen are told, and whole games of the four modes through sessions the factory made.
#include "tests/game/ModeBotGames.h"
#include "tests/game/ZorIZFactoryFixtures.h"

#include "game/profile/ZorIZProfile.h"
#include "rules/match/qePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A session's statistics set by hand: the per-mode session's own value, reached as a class that
// derives from it may.
struct StatsOf : ZorIZGameSession {
    // Naming mStats through StatsOf satisfies the access check, while the pointer's type stays
    // that of the class declaring the member, so it applies to a plain session without a cast. The
    // reference is to the live statistics: what a test writes here is what the next onStep reads.
    static KorPloGameStats& of(ZorIZGameSession& session) { return session.*(&StatsOf::mStats); }
};

using Sounds = std::vector<int32_t>;
using Calls  = std::vector<std::string>;

// A session of a mode made by the factory over the run folder's rule file, started, with a
// recording display and game screen attached.
class SessionRig {
public:
    // Leaves a started game with an empty sound list. Recorded display calls are not cleared here,
    // so tests that compare hud.calls as a whole also rely on the start recording none.
    explicit SessionRig(int mode)
    {
        session        = setup.factory.createGame(mode, &screen, &profile);
        // The factory needs the screen before the session exists, so the screen learns its session
        // only afterwards, and before startGame can send it anything.
        screen.session = session.get();
        session->setHud(&hud);
        session->startGame(0x1234, 0x5EED, 0, false);
        setup.os.playedSounds.clear();
    }

    // One step with the game time at seconds left of the challenge's ten minutes.
    void stepAtSecondsLeft(float left)
    {
        // The clock counts up, so 10.5 s left is written as 589.5 s played. It has to be set
        // before onStep, which compares the second now left with the one it saw last.
        StatsOf::of(*session).timeSeconds = ZorIZGameSession::kChallengeSeconds - left;
        session->onStep(KorPloGame::kStepSeconds);
    }
    void stepAtGoal(int goal)
    {
        // Sets the lines still to clear directly, so a test can jump from 5 to 3 without playing
        // the clears between.
        StatsOf::of(*session).goal = goal;
        session->onStep(KorPloGame::kStepSeconds);
    }
    const Sounds& played() const { return setup.os.playedSounds; }

    FactorySetup                      setup{FactorySetup::kRuleFiles};
    ZorIZProfile                      profile{1};
    RecordingHud                      hud;
    RecordingScreen                   screen;
    // Declared last and therefore destroyed first, while the setup, profile, display and screen it
    // was given are still alive.
    std::unique_ptr<ZorIZGameSession> session;
};

// The order matters: the numbers index the table of names, and mode <= kChallenge picks out the
// modes where levels count.
constexpr int kMarathon = 0, kChallenge = 1, kSprint = 2, kMaster = 3;
// What pendingSound() answers when no clear sound is waiting.
constexpr int kNone = -1;

// One step of a trajectory: the seconds left (challenge) or lines left (sprint), and the lines
// of a clear made in that step (0: none).
struct Step {
    float value;
    // Reported to the session before the step runs, so that step has both the clear and the new
    // value to choose from.
    int   clear;
};

// One fresh game: the steps run in order on the same session, and expected is the complete list of
// sounds in the order they were played.
struct Trajectory {
    const char*       name;
    std::vector<Step> steps;
    Sounds            expected;
};

} // namespace

TEST(ZorIZGameSession, ChallengeCountdownVoicesAndTheClearSoundsOfTheirSteps)
{
    // From 10 s down the voice is 26 plus the whole seconds left: 10.5 gives 36, 9.99 gives 35 and
    // 1.5 gives 27. The marks outside that row are 30 s (38), 20 s (37) and 11 s (39). A voice
    // comes only when the whole second changes, so 10.01 after 10.5 is silent. At 11 s and below
    // the voice replaces a clear waiting in the same step; at 20 and 30 s both are heard, voice
    // first.
    const Trajectory cases[] = {
        {"a second passes once", {{45, 0}, {10.5f, 0}, {10.01f, 0}, {9.99f, 0}, {9.5f, 0}}, {36, 35}},
        {"the marks",
         {{45, 0}, {30.2f, 0}, {29.9f, 0}, {20.1f, 0}, {19.9f, 0}, {11.5f, 0}, {10.9f, 0}},
         {38, 37, 39, 36}},
        {"a clear at 5 s: only the voice", {{45, 0}, {5.5f, 1}}, {31}},
        {"a clear at 11 s: only the voice", {{45, 0}, {11.5f, 2}}, {39}},
        {"a clear at 20 s: the voice, then the clear", {{45, 0}, {20.5f, 1}}, {37, 16}},
        {"a clear at 30 s: the voice, then the clear", {{45, 0}, {30.5f, 4}}, {38, 19}},
        {"a clear without a mark", {{45, 0}, {25.5f, 2}}, {17}},
        {"a clear in a step that keeps its second", {{5.5f, 0}, {5.2f, 3}}, {31, 18}},
        {"time up: nothing for 0", {{1.5f, 0}, {0.99f, 0}, {0.0f, 0}}, {27}},
        {"the first step of a game", {{599.984f, 0}}, {}},
    };
    for (const Trajectory& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(kChallenge);
        for (const Step& step : c.steps) {
            // The clear must come before the step, as it only waits until a step ends. The other
            // way round it would miss the voice it is meant to meet and still be pending after the
            // last step.
            if (step.clear > 0)
                rig.session->onLinesCleared(step.clear, false, false, false);
            rig.stepAtSecondsLeft(step.value);
        }
        EXPECT_EQ(rig.played(), c.expected);
        // A clear that lost to a voice is dropped, not kept for a later step.
        EXPECT_EQ(rig.session->pendingSound(), kNone);
        // The time left is subtracted from 600 twice, and floats near 600 lie about 0.00006 apart,
        // so 10.01 does not come back exactly.
        EXPECT_NEAR(rig.session->challengeTimeLeft(), c.steps.back().value, 1e-3f);
    }
}

TEST(ZorIZGameSession, SprintGoalVoicesFromFourLinesLeft)
{
    // The voice is again 26 plus the count, here of lines left, and is spoken only when the goal
    // changes to 4 or less. Going from 5 to 3 says 29 and never 30, since a skipped number is not
    // made up for. A voice replaces the clear of its step; at 0 lines there is no voice, so the
    // single clear's 16 is heard.
    const Trajectory cases[] = {
        {"reaching 3", {{5, 0}, {3, 1}}, {29}},
        {"4 to 2 at once: only two", {{40, 0}, {5, 0}, {4, 1}, {2, 2}}, {30, 28}},
        {"the last line", {{2, 0}, {1, 1}, {0, 1}}, {28, 27, 16}},
        {"no change, no voice", {{3, 0}, {3, 0}, {3, 2}}, {29, 17}},
        {"the first step of a game", {{40, 0}}, {}},
    };
    for (const Trajectory& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(kSprint);
        for (const Step& step : c.steps) {
            if (step.clear > 0)
                rig.session->onLinesCleared(step.clear, false, false, false);
            rig.stepAtGoal(int(step.value));
        }
        EXPECT_EQ(rig.played(), c.expected);
    }
}

// The voices belong to their modes: a marathon goal or a master clock announces nothing.
TEST(ZorIZGameSession, OtherModesHaveNoCountdownOrGoalVoices)
{
    for (int mode : {kMarathon, kMaster}) {
        SessionRig rig(mode);
        // In a sprint the goals from 4 down would each speak, and in a challenge 9.5 s left would
        // play 35, so silence here shows that the mode is checked and not just the numbers.
        for (int goal : {5, 4, 3, 2, 1})
            rig.stepAtGoal(goal);
        rig.stepAtSecondsLeft(9.5f);
        EXPECT_EQ(rig.played(), Sounds{}) << mode;
        EXPECT_EQ(*rig.session->timeValue(), rig.session->stats().timeSeconds) << mode;
    }
    // In a challenge timeValue() points at the time left instead of the time played, and that same
    // value is what challengeTimeLeft() answers, so a write through the pointer changes both.
    SessionRig challenge(kChallenge);
    challenge.stepAtSecondsLeft(42.5f);
    EXPECT_FLOAT_EQ(*challenge.session->timeValue(), 42.5f) << "challenge shows the time left";
    *challenge.session->timeValue() = 0.0f;
    EXPECT_EQ(challenge.session->challengeTimeLeft(), 0.0f) << "the display writes through it";
}

TEST(ZorIZGameSession, LineClearSoundsWaitForTheEndOfTheStepAndTheBannerShowsAtOnce)
{
    // A plain clear of 1 to 4 lines gives 15 plus the lines, and a T-spin 20 plus the lines, as in
    // 21 for one. Back to back has its own sounds, 24 for four lines and 25 for a T-spin of two.
    // Five lines, a T-spin of four and a bare combo have none.
    struct Case {
        int  lines;
        bool tSpin, backToBack, combo;
        int  sound;
    } cases[] = {
        {1, false, false, false, 16}, {2, false, false, false, 17},    {3, false, false, false, 18},
        {4, false, false, false, 19}, {5, false, false, false, kNone}, {0, true, false, false, 20},
        {1, true, false, false, 21},  {3, true, false, false, 23},     {4, true, false, false, kNone},
        {4, false, true, false, 24},  {2, true, true, false, 25},      {0, false, false, true, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << c.tSpin << c.backToBack << c.combo);
        SessionRig rig(kMarathon);
        rig.session->onLinesCleared(c.lines, c.tSpin, c.backToBack, c.combo);
        EXPECT_EQ(rig.session->pendingSound(), c.sound);
        EXPECT_EQ(rig.played(), Sounds{}) << "nothing before the end of the step";
        // The banner is shown for each row, including those that have no sound.
        ASSERT_EQ(rig.hud.calls.size(), 1u);
        rig.session->onStep(KorPloGame::kStepSeconds);
        EXPECT_EQ(rig.played(), c.sound == kNone ? Sounds{} : Sounds{c.sound});
    }
}

// The combo count is the rules' own counter: entry 7 where levels count, 6 in sprint and master.
TEST(ZorIZGameSession, ComboCountComesFromTheModesCounter)
{
    for (int mode : {kMarathon, kChallenge, kSprint, kMaster}) {
        SessionRig rig(mode);
        // Both counters are set, to different values, so reading the wrong entry gives a wrong
        // number. The fractions show that the count is cut and not rounded: 3.9 is shown as 3.
        rig.session->match()->setD(7, 3.9f);
        rig.session->match()->setD(6, 5.2f);
        rig.session->onLinesCleared(0, false, false, true);
        // Without the combo flag the count is given as 0, although the counter itself still holds
        // its value.
        rig.session->onLinesCleared(2, false, false, false);
        const int count = mode <= kChallenge ? 3 : 5;
        EXPECT_EQ(rig.hud.calls,
                  (Calls{"showLineClear 0 0 0 1 " + std::to_string(count), "showLineClear 2 0 0 0 0"}))
            << mode;
    }
}

TEST(ZorIZGameSession, TSpinWithoutLinesShowsTheBannerTwiceAndSoundsAtTheEndOfTheStep)
{
    SessionRig rig(kMarathon);
    rig.session->onTSpinNoLines();
    EXPECT_EQ(rig.hud.calls, (Calls{"showLineClear 0 1 0 0 0", "showLineClear 0 1 0 0 0"}));
    EXPECT_EQ(rig.played(), Sounds{});
    rig.session->onStep(KorPloGame::kStepSeconds);
    // Two banners but one sound: the session keeps a single pending sound, so 20 is not queued
    // twice.
    EXPECT_EQ(rig.played(), Sounds{20});
}

TEST(ZorIZGameSession, EachHookPlaysItsSoundAndTellsTheDisplayAndTheScreen)
{
    // Each row runs one hook on a fresh marathon and lists everything it may cause; an empty list
    // means that nothing may happen. A lock after a hard drop is silent because the drop has
    // already played 12, yet it counts a piece like any other lock.
    struct Case {
        const char* name;
        void (*hook)(ZorIZGameSession&);
        Sounds               sounds;
        Calls                hud;
        std::vector<int32_t> events;
        int                  pieces;
    } cases[] = {
        {"next piece", [](ZorIZGameSession& s) { s.onNextPiece(); }, {}, {"onNextPiece"}, {}, 0},
        {"enter play", [](ZorIZGameSession& s) { s.onPieceEnterPlay(); }, {}, {"onPieceEnterPlay"}, {}, 0},
        {"hard drop", [](ZorIZGameSession& s) { s.onHardDropStart(); }, {12}, {"onHardDrop"}, {}, 0},
        {"hard drop row", [](ZorIZGameSession& s) { s.onHardDropStep(); }, {}, {"onHardDropStep"}, {}, 0},
        {"moved", [](ZorIZGameSession& s) { s.onMoveFeedback(0, true); }, {6}, {}, {}, 0},
        {"not moved", [](ZorIZGameSession& s) { s.onMoveFeedback(1, false); }, {7}, {}, {}, 0},
        {"turned", [](ZorIZGameSession& s) { s.onRotateFeedback(1, true); }, {8}, {}, {}, 0},
        {"not turned", [](ZorIZGameSession& s) { s.onRotateFeedback(1, false); }, {9}, {}, {}, 0},
        {"touch down", [](ZorIZGameSession& s) { s.onLockStart(); }, {}, {}, {}, 0},
        {"lock", [](ZorIZGameSession& s) { s.onLockEnd(false); }, {14}, {"onLock"}, {}, 1},
        {"lock after a hard drop", [](ZorIZGameSession& s) { s.onLockEnd(true); }, {}, {"onLock"}, {}, 1},
        {"hold key, slot empty",
         [](ZorIZGameSession& s) { s.onHoldKey(true); },
         {},
         {"onPieceEnterPlay", "onNextPiece"},
         {},
         0},
        {"hold key", [](ZorIZGameSession& s) { s.onHoldKey(false); }, {}, {"onPieceEnterPlay"}, {}, 0},
        {"hold", [](ZorIZGameSession& s) { s.onHold(); }, {10}, {"onHold"}, {}, 0},
        {"level up", [](ZorIZGameSession& s) { s.onLevelUp(); }, {5}, {"onLevelUp"}, {1000}, 0},
        {"score", [](ZorIZGameSession& s) { s.onScoreChanged(450); }, {}, {"showScoreGain 450"}, {}, 0},
        {"game over", [](ZorIZGameSession& s) { s.onGameOver(); }, {4}, {}, {1001}, 0},
        {"quiet hooks",
         [](ZorIZGameSession& s) {
             // Three hooks share this row, which is enough because none of them may leave a trace.
             s.onPieceStep();
             s.onSoftDropStep();
             s.reserved();
         },
         {},
         {},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(kMarathon);
        c.hook(*rig.session);
        EXPECT_EQ(rig.played(), c.sounds);
        EXPECT_EQ(rig.hud.calls, c.hud);
        std::vector<int32_t> events;
        for (const RecordingScreen::Event& e : rig.screen.events)
            events.push_back(e.id);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(rig.session->stats().pieces, c.pieces);

        // Without a display the same hook plays the same sounds.
        SessionRig bare(kMarathon);
        // The screen stays attached; only the display is taken away, so a hook that used it
        // unchecked would fail here.
        bare.session->setHud(nullptr);
        c.hook(*bare.session);
        EXPECT_EQ(bare.played(), c.sounds);
    }
}

TEST(ZorIZGameSession, LevelSecondsWrapAfter119)
{
    SessionRig rig(kMarathon);
    // A step takes off whole spans of 120 and keeps the rest: 125 becomes 5, not 0. The step adds
    // nothing itself, as 119 stays 119.
    for (auto [before, after] : {std::pair{119, 119}, {120, 0}, {125, 5}, {0, 0}}) {
        StatsOf::of(*rig.session).levelSeconds = before;
        rig.session->onStep(KorPloGame::kStepSeconds);
        EXPECT_EQ(rig.session->stats().levelSeconds, after) << before;
    }
}

TEST(ZorIZGameSession, NamesOfTheModesAndTheirRuleFiles)
{
    const std::pair<const char*, const char*> names[] = {{"marathon", "QPF_m.gvr"},
                                                         {"challenge", "QPF_c.gvr"},
                                                         {"sprint", "QPF_s.gvr"},
                                                         {"master", "QPF_ms.gvr"}};
    for (int mode = 0; mode < 4; ++mode) {
        SessionRig rig(mode);
        EXPECT_STREQ(rig.session->modeName(), names[mode].first);
        EXPECT_STREQ(rig.session->ruleSetName(), names[mode].second);
        EXPECT_EQ(rig.session->levelColour(), getPieceColour(0)) << "level 0 at the start";
    }
}

// A new game starts the voices afresh: the challenge clock that ended one game announces
// nothing at the start of the next, in this session or another.
TEST(ZorIZGameSession, EveryGameStartsTheVoicesAfresh)
{
    SessionRig rig(kChallenge);
    rig.stepAtSecondsLeft(3.5f);
    // Reported after the step and followed by none, so this clear is still waiting when the next
    // game starts.
    rig.session->onLinesCleared(1, false, false, false);
    ASSERT_EQ(rig.played(), Sounds{29});
    rig.session->startGame(0x99, 0x5EED, 0, false);
    // Checked here because the step below could not show it: the voice at 3 s would replace a
    // leftover clear anyway.
    EXPECT_EQ(rig.session->pendingSound(), kNone) << "a clear waiting at the end is dropped";
    rig.setup.os.playedSounds.clear();
    // The same second as at the end of the last game. Had the session remembered it, there would
    // be no change and no voice.
    rig.stepAtSecondsLeft(3.5f);
    EXPECT_EQ(rig.played(), Sounds{29}) << "3 s left is a change from the fresh start";
}

// Whole games of every mode through the factory's sessions: the bot's keys play its game to
// the same end; the sounds follow the hooks, the voices come in order, and every level-up
// event finds the colour of the new level.
class ZorIZGameSessionModes : public ::testing::TestWithParam<ModeSetup> {};

TEST_P(ZorIZGameSessionModes, TheBotsGamePlaysThroughTheFactorysSession)
{
    const ModeSetup&             setup = GetParam();
    const uint16_t               seed  = uint16_t(3 + setup.mode);
    // The bot plays its own game first and leaves its keys and final figures; the session is then
    // driven by those keys and must reach the same figures.
    const qePlacementBot::Result bot   = botGame(setup, seed);
    ASSERT_EQ(bot.result, qePlayfield::kWon);

    SessionRig        rig(setup.mode);
    ZorIZGameSession& session = *rig.session;
    // The low 16 bits equal the bot's seed, 3 for marathon. The figures below can match only if
    // the higher bits leave the game unchanged.
    ASSERT_TRUE(session.startGame(0x70000u + seed, 0x5EED, 0, false));
    // The rig has already started one game and this is a second start, so all three records are
    // emptied to count this game alone.
    rig.setup.os.playedSounds.clear();
    rig.hud.calls.clear();
    rig.screen.events.clear();
    play(session, &bot.keys);

    ASSERT_TRUE(session.over());
    EXPECT_EQ(session.stats().score, bot.score);
    EXPECT_EQ(session.stats().lines, bot.lines);
    EXPECT_EQ(session.stats().level, bot.level);
    EXPECT_EQ(session.stats().pieces, bot.pieces);
    EXPECT_EQ(session.stats().timeMs, bot.gameTimeMs);

    const Sounds& sounds   = rig.played();
    const auto    count    = [&](int32_t id) { return std::count(sounds.begin(), sounds.end(), id); };
    const auto    hudCount = [&](const char* call) {
        return std::count(rig.hud.calls.begin(), rig.hud.calls.end(), std::string(call));
    };
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), 4) << "the game-over sound comes last";
    EXPECT_EQ(count(4), 1);
    // One level-up for each level after the first: a game ending at level 5 has four.
    EXPECT_EQ(count(5), bot.level - 1);
    EXPECT_EQ(hudCount("onLevelUp"), bot.level - 1);
    EXPECT_EQ(count(10), hudCount("onHold"));
    EXPECT_EQ(hudCount("onHold") % 2, 0) << "each hold reaches the hold hook twice";
    // Every piece sounds its first lock or its hard drop; the last may end the game mid-drop.
    EXPECT_GE(count(14) + count(12), session.stats().pieces);
    // Pieces are counted when they lock. With 25 hard drops and 15 ordinary locks both sides are
    // 40; if the game ends during one more drop, its 12 has sounded but the piece is not counted,
    // which makes 41.
    EXPECT_LE(count(14) + count(12), session.stats().pieces + 1);
    EXPECT_EQ(hudCount("onLock"), session.stats().pieces);
    EXPECT_GT(count(16) + count(17) + count(18) + count(19) + count(24), 0);

    Sounds voices;
    for (int32_t id : sounds)
        if (id >= 27 && id <= 39)
            voices.push_back(id);
    if (setup.mode == kChallenge) {
        // The full row of marks, at 30, 20, 11 and then 10 to 1 s, each heard once and in falling
        // order of time.
        EXPECT_EQ(voices, (Sounds{38, 37, 39, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27}));
    } else if (setup.mode == kSprint) {
        EXPECT_FALSE(voices.empty());
        // Sorted when read backwards means never rising, and with no equal neighbours the numbers
        // strictly fall. Gaps are allowed, since one clear can take the goal from 4 to 2 and skip
        // a voice.
        EXPECT_TRUE(std::is_sorted(voices.rbegin(), voices.rend()));
        EXPECT_EQ(std::adjacent_find(voices.begin(), voices.end()), voices.end()) << "each once";
        EXPECT_TRUE(std::all_of(voices.begin(), voices.end(), [](int32_t v) { return v >= 27 && v <= 30; }));
    } else {
        EXPECT_EQ(voices, Sounds{});
    }

    // The screen hears every level-up and the end; the colour at a level-up is the new level's.
    ASSERT_FALSE(rig.screen.events.empty());
    EXPECT_EQ(rig.screen.events.back().id, 1001);
    int levelUps = 0;
    for (const RecordingScreen::Event& e : rig.screen.events)
        if (e.id == 1000) {
            ++levelUps;
            // The screen notes colour and level as the event arrives, so a session that sent the
            // event before changing its colour would fail. The seven colours repeat: level 8 has
            // that of level 1.
            EXPECT_EQ(e.colour, getPieceColour(e.matchLevel % 7)) << "level " << e.matchLevel;
        }
    EXPECT_EQ(levelUps, bot.level - 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ZorIZGameSessionModes, ::testing::ValuesIn(cModes));
