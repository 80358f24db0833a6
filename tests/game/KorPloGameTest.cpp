// Tests for the game session: whole games from held keys, replays, loaded records, the step
// accumulator, the replay header, refusals, statistics and piece rectangles.
#include "tests/game/GameFixtures.h"

#include "engine/core/IxoTextCodec.h"
#include "game/session/KorPloReplay.h"
#include "rules/data/qeAnimation.h"
#include "rules/harness/qeReplayData.h"
#include "rules/input/KorPloInputFlags.h"
#include "rules/input/qeInputRecord.h"
#include "rules/match/qePattern.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr uint8_t cLeft        = KorPloInputSource::kMoveLeft;
constexpr uint8_t cRight       = KorPloInputSource::kMoveRight;
constexpr uint8_t cRotateRight = KorPloInputSource::kRotateRight;
constexpr uint8_t cHardDrop    = KorPloInputSource::kHardDrop;
constexpr uint8_t cHold        = KorPloInputSource::kHold;

constexpr float cFrame      = 1.0f / 60.0f; // 16.67 ms: one step per frame, the fraction dropped
constexpr int   cFrameLimit = 5000;

// The keys of a game: a few chosen presses, then pieces sent alternately left and right and
// hard-dropped, until the stack reaches the top.
void pressKeys(KorPloGame& game, int frame)
{
    struct Press {
        int     frame;
        uint8_t bits;
        bool    down;
    };
    static const Press presses[] = {
        {5, cRight, true},        {12, cRight, false},       {20, cHold, true}, {21, cHold, false},
        {24, cRotateRight, true}, {25, cRotateRight, false}, {26, cLeft, true}, {44, cLeft, false},
        {46, cHardDrop, true},    {47, cHardDrop, false},
    };
    for (const Press& p : presses)
        if (p.frame == frame)
            p.down ? game.keyDown(p.bits) : game.keyUp(p.bits);
    if (frame < 60)
        return;
    const int     phase = frame % 30;
    const uint8_t side  = (frame / 30) % 2 ? cLeft : cRight;
    if (phase == 0)
        game.keyDown(side);
    if (phase == 6 + (frame / 30) % 5)
        game.keyUp(side);
    if (phase == 14)
        game.keyDown(cHardDrop);
    if (phase == 16)
        game.keyUp(cHardDrop);
}

// Plays frames until the game is over; with keys, from the script above. Answers the frames.
int playToTheEnd(KorPloGame& game, bool keys, float frameSeconds = cFrame)
{
    int frame = 0;
    for (; frame < cFrameLimit && !game.over(); ++frame) {
        if (keys)
            pressKeys(game, frame);
        game.step(frameSeconds);
    }
    return frame;
}

// The field phases pass once before the first piece comes.
void stepUntilAPieceIsInPlay(KorPloGame& game)
{
    for (int k = 0; k < 10 && game.player().activePiece() == nullptr; ++k)
        game.step(cFrame);
}

// What a game leaves: its hooks (a replay presses no keys, so the hold-key hook is left out),
// results and field.
struct Result {
    Lines       hooks;
    int32_t     score, level, timeMs, pieces, piecesPerMinute;
    int         gameTimeMs;
    std::string field;
    bool        operator==(const Result&) const = default;
};

Result resultOf(const RecordingGame& game)
{
    Result             r{game.without({"onHoldKey"}), game.stats().score,
             game.stats().level,          game.stats().timeMs,
             game.stats().pieces,         game.stats().piecesPerMinute,
             game.match()->gameTimeMs(),  ""};
    const qePlayfield& match = *game.match();
    for (int y = 0; y < match.height(); ++y)
        for (int x = 0; x < match.width(); ++x)
            r.field += match.cellAt(x, y)->mMino != nullptr ? '#' : '.';
    return r;
}

std::unique_ptr<GameRecord> zeroRecord()
{
    auto record = std::make_unique<GameRecord>();
    std::memset(record.get(), 0, sizeof(GameRecord));
    return record;
}

size_t count(const Lines& lines, const std::string& line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

} // namespace

// A whole game from held keys: the hooks in order with their arguments, statistics taken from
// the match, and a replay header that says exactly what the recorder wrote.
TEST(KorPloGame, AGamePlaysFromHeldKeysToItsEnd)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.usable());
    ASSERT_TRUE(game.startGame(0x51234, 77, 0, false));
    EXPECT_EQ(game.hooks, (Lines{"onMatchStart"})) << "the match starts inside startGame";
    EXPECT_EQ(game.seed(), 0x1234);

    const int frames = playToTheEnd(game, true);
    ASSERT_TRUE(game.over());

    const Lines events = game.without({"onStep", "onPieceStep", "onHardDropStep", "onSoftDropStep"});
    ASSERT_GE(events.size(), 20u);
    EXPECT_EQ(
        Lines(events.begin(), events.begin() + 18),
        (Lines{"onMatchStart", "onPieceEnterPlay", "onNextPiece", "onMoveFeedback 1 1", "onMoveFeedback 1 1",
               "onHoldKey 1", "onHold", "onHold", "onRotateFeedback 1 1", "onMoveFeedback 0 1",
               "onMoveFeedback 0 1", "onMoveFeedback 1 0", "onMoveFeedback 1 0", "onMoveFeedback 1 0",
               "onLockStart", "onMoveFeedback 1 0", "onMoveFeedback 1 0", "onLockEnd 0"}));
    EXPECT_EQ(events.back(), "onGameOver");
    EXPECT_EQ(count(events, "onGameOver"), 1u);
    // Every piece that entered play locked once, except the one whose entry ended the game.
    EXPECT_EQ(count(events, "onPieceEnterPlay"), size_t(game.stats().pieces) + 1);
    EXPECT_GE(count(events, "onLockEnd 1"), 2u);
    // One step per frame, and no step hook for the step that ended the game.
    EXPECT_EQ(int(count(game.hooks, "onStep 0.016")), frames - 1);

    EXPECT_EQ(game.stats().score, game.player().score());
    EXPECT_EQ(game.stats().level, game.match()->level() + 1);
    EXPECT_EQ(game.stats().timeMs, game.match()->gameTimeMs());
    EXPECT_GT(game.stats().piecesPerMinute, 0);
    EXPECT_TRUE(game.match()->isStopped());

    const uint32_t n = uint32_t(game.record()->bytesUsed());
    EXPECT_GT(n, qeInputRecord::kHeaderBytes);
    Lines header;
    for (int k = 0; k < KorPloReplay::kWordCount; ++k)
        header.push_back(std::to_string(game.replayWord(k)));
    EXPECT_EQ(header, (Lines{"9", std::to_string(20 + n), "0", std::to_string(0x1234), std::to_string(n)}));

    // The match runner reads the same data.
    qeReplayData runnerData;
    ASSERT_TRUE(runnerData.parse(game.replayData(), KorPloReplay::kDataBytes));
    EXPECT_EQ(runnerData.seed, 0x1234);
    EXPECT_EQ(runnerData.stream, std::vector<uint8_t>(game.replayData() + 20, game.replayData() + 20 + n));
}

// The whole loop of the rules with the session: a field 4 wide where every flat bar fills a row.
// The "rows" pattern kills a full row, counts it in d[20] and d[22] and asks for the next level;
// the cycle's end scores the rows and reports the gain (a gain is measured against the score of
// the step before, so the rules score in the step that ends the cycle), and the third row wins.
std::vector<uint8_t> lineClearRuleFile()
{
    PiecePlay play(4, 6);
    play.addPiece(gamePiece(6, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
    qeRuleSet& rules = play.source();
    setPiecePhases(rules, "1", "32/1000", 100, 100);
    raiseClientEvents(rules.mPieceEvents);

    auto* rows = new qePatternRecursive;
    rows->setName("rows");
    rows->setId(1);
    rows->mEnabled       = true;
    rows->mMinoMask      = 1;
    rows->mDirectionCode = 0;
    rows->mMinCount.compileText("4");
    rows->mBegin.compileText(
        "!evt:spc:lin:1\rsetpf.d20topf.d20+1\rsetpf.d21topf.d21+1\rsetpf.d22topf.d22+1\rnextlevel");
    rows->mPerMino.compileText("killmino");
    rules.mPatterns.append(rows);
    auto* clear = new qeAnimation;
    clear->setId(7);
    clear->mFrameCount = 3;
    rules.mAnimations.append(clear);
    rules.mAnimate.mAnimationId = 7;
    rules.mEliminate.mFallSpeed.compileText("0.1");
    rules.mEliminate.mBegin.compileText("!evt:elm:str");
    rules.mComplete.mBegin.compileText(
        "score pf.d22*100\rsetpf.d22to0\r!evt:cmp:end\rif pf.d20>2\r!evt:win\rwin\rend");
    play.mFieldPhases = true;
    return play.ruleFile();
}

TEST(KorPloGame, AGameOfTheWholeLoopReportsClearsGainsLevelsAndTheWin)
{
    GameResources resources;
    resources.addRuleFile(1001, "QPF_s.gvr", lineClearRuleFile());
    auto           session = std::make_unique<RecordingGame>(2, resources.resource(1001), 20, 20);
    RecordingGame& game    = *session;
    ASSERT_TRUE(game.usable());
    ASSERT_TRUE(game.startGame(77, 0, 0, false));
    int frame = 0;
    for (; frame < cFrameLimit && !game.over(); ++frame) {
        if (frame % 20 == 3)
            game.keyDown(frame % 40 == 3 ? cLeft : cRight);
        if (frame % 20 == 5)
            game.keyUp(cLeft | cRight);
        game.step(cFrame);
    }
    ASSERT_TRUE(game.over());
    EXPECT_TRUE(game.won());

    const Lines events   = game.without({"onStep", "onPieceStep", "onMoveFeedback"});
    const Lines cycle    = {"onPieceEnterPlay",       "onNextPiece",        "onLockStart", "onLockEnd 0",
                            "onLinesCleared 1 0 0 0", "onScoreChanged 100", "onLevelUp"};
    Lines       expected = {"onMatchStart"};
    for (int k = 0; k < 3; ++k)
        expected.insert(expected.end(), cycle.begin(), cycle.end());
    expected.back() = "onGameOver"; // the win ends the match before the third level begins
    EXPECT_EQ(events, expected);
    EXPECT_GE(count(game.hooks, "onMoveFeedback 1 0"), 2u);

    EXPECT_EQ(game.stats().score, 300);
    EXPECT_EQ(game.stats().lastGain, 100);
    EXPECT_EQ(game.stats().lines, 3);
    EXPECT_EQ(game.stats().rateLines, 3);
    EXPECT_EQ(game.stats().level, 3);
    EXPECT_EQ(game.stats().pieces, 3);
    EXPECT_EQ(game.topClearedRow(), 0);
    EXPECT_GT(game.stats().linesPerMinute, 0);
    EXPECT_GT(game.replayWord(KorPloReplay::kWordStreamLength), qeInputRecord::kHeaderBytes);

    const Result played = resultOf(game);
    game.hooks.clear();
    ASSERT_TRUE(game.replayLast(0));
    playToTheEnd(game, false);
    EXPECT_TRUE(game.won());
    EXPECT_EQ(resultOf(game), played);
}

// In every mode a game replays to the same hooks and result from its recording, and from a
// stored record after the record's trip through its text form into another session; a session
// of another mode refuses the record.
TEST(KorPloGame, EveryModeReplaysAndLoadsTheSameGame)
{
    for (const ModeSetup& setup : cModes) {
        SCOPED_TRACE(setup.ruleFile);
        ModeGame       played(setup);
        RecordingGame& game = *played.game;
        ASSERT_TRUE(game.startGame(4321 + uint32_t(setup.mode), 1, 0, false));
        playToTheEnd(game, true);
        ASSERT_TRUE(game.over());
        const Result result = resultOf(game);
        EXPECT_EQ(game.replayWord(KorPloReplay::kWordMode), uint32_t(setup.mode));
        const std::vector<uint8_t> header(game.replayData(), game.replayData() + KorPloReplay::kHeaderBytes);

        game.hooks.clear();
        ASSERT_TRUE(game.replayLast(2));
        EXPECT_NE(game.playback(), nullptr);
        playToTheEnd(game, false);
        EXPECT_EQ(resultOf(game), result);
        EXPECT_EQ(std::vector<uint8_t>(game.replayData(), game.replayData() + KorPloReplay::kHeaderBytes),
                  header)
            << "a replay's game over leaves the header";

        // Stored as an upload record is, read back as a download is.
        auto record = zeroRecord();
        ASSERT_TRUE(KorPloReplay::storeText(*record, game.replayData(), KorPloReplay::kDataBytes));
        ASSERT_TRUE(KorPloReplay::decodeText(*record));

        ModeGame loaded(setup);
        ASSERT_TRUE(loaded.game->loadRecord(*record, 3));
        EXPECT_EQ(loaded.game->seed(), 4321 + setup.mode);
        playToTheEnd(*loaded.game, false);
        EXPECT_EQ(resultOf(*loaded.game), result);

        // A loaded game can be replayed as well, at any speed: frames of 0.1 s make six steps.
        loaded.game->hooks.clear();
        ASSERT_TRUE(loaded.game->replayLast(4));
        playToTheEnd(*loaded.game, false, 0.1f);
        EXPECT_EQ(resultOf(*loaded.game), result);

        ModeGame otherMode(cModes[(setup.mode + 1) % 4]);
        EXPECT_FALSE(otherMode.game->loadRecord(*record, 3));
        EXPECT_TRUE(otherMode.game->hooks.empty());
    }
}

// Keys pressed during a replay change nothing; a new game afterwards records afresh.
TEST(KorPloGame, ANewGameAfterAReplayRecordsFromAnEmptyStream)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.startGame(99, 0, 0, false));
    playToTheEnd(game, true);
    const Result played = resultOf(game);
    game.hooks.clear();
    ASSERT_TRUE(game.replayLast(0));
    for (int frame = 0; frame < cFrameLimit && !game.over(); ++frame) {
        if (frame % 7 == 0)
            game.keyDown(cLeft); // held keys are not polled while a recording plays
        game.step(cFrame);
    }
    EXPECT_EQ(resultOf(game).field, played.field);

    ASSERT_TRUE(game.startGame(99, 0, 0, false));
    EXPECT_EQ(game.playback(), nullptr);
    EXPECT_EQ(game.inputFlags()->held(), 0) << "a start clears the held keys";
    EXPECT_EQ(game.replayWord(KorPloReplay::kWordLength), 20u);
    EXPECT_EQ(game.replayWord(KorPloReplay::kWordStreamLength), 0u);
    const uint8_t* stream = game.replayData() + KorPloReplay::kHeaderBytes;
    for (size_t k = qeInputRecord::kHeaderBytes; k < KorPloReplay::kStreamBytes; ++k)
        ASSERT_EQ(stream[k], 0) << k;
}

TEST(KorPloGame, TheAccumulatorKeepsWholeMillisecondsAndStepsEvery16)
{
    struct Case {
        const char*        name;
        std::vector<float> frames;
        int                steps;
        int                accumulator;
    } cases[] = {
        {"60 frames of 16.6 ms drop their fractions", std::vector<float>(60, 0.0166f), 60, 0},
        {"one frame of 0.1 s", {0.1f}, 6, 4},
        {"three frames of 10 ms", {0.01f, 0.01f, 0.01f}, 1, 14},
        {"a frame below one millisecond", {0.0009f}, 0, 0},
        {"a frame of 15.9 ms, then one of 0.5 ms", {0.0159f, 0.0005f}, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeGame       small;
        RecordingGame& game = *small.game;
        ASSERT_TRUE(game.startGame(1, 0, 0, false));
        for (float frame : c.frames)
            game.step(frame);
        EXPECT_EQ(count(game.hooks, "onStep 0.016"), size_t(c.steps));
        EXPECT_EQ(game.match()->gameTimeMs(), 16 * c.steps);
        EXPECT_EQ(game.stepAccumulator(), c.accumulator);
    }
}

TEST(KorPloGame, NothingStepsWhilePausedOverOrNotStarted)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    game.step(0.1f);
    EXPECT_TRUE(game.hooks.empty()) << "not started";

    ASSERT_TRUE(game.startGame(1, 0, 0, false));
    game.step(0.01f);
    game.setPaused(true);
    game.step(0.1f);
    game.keyDown(cRight);
    EXPECT_EQ(game.stepAccumulator(), 10);
    EXPECT_EQ(game.inputFlags()->held(), 0);
    game.setPaused(false);
    game.step(0.01f);
    EXPECT_EQ(game.stepAccumulator(), 4);

    game.gameOver(0, 0.0f);
    const size_t hooks = game.hooks.size();
    game.step(0.1f);
    game.keyDown(cHold);
    EXPECT_EQ(game.stepAccumulator(), 4);
    EXPECT_EQ(game.hooks.size(), hooks);
}

// n counts the bytes the recorder wrote into, wholly or in part; it never passes the stream.
TEST(KorPloGame, GameOverWritesTheStreamLengthIntoTheHeader)
{
    struct Case {
        const char* name;
        uint64_t    bits; // bits in the stream, the 56 of its header included
        uint32_t    n;
    } cases[] = {
        {"1,000 bits", 1000, 125},
        {"one bit into a byte", 1001, 126},
        {"the header only", 56, 7},
        {"past the stream", uint64_t(KorPloReplay::kStreamBytes) * 8 + 4000,
         uint32_t(KorPloReplay::kStreamBytes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeGame       small;
        RecordingGame& game = *small.game;
        ASSERT_TRUE(game.startGame(0xABCDE, 0, 0, false));
        for (uint64_t left = c.bits - 56; left > 0;) {
            const int chunk = int(std::min<uint64_t>(left, 32));
            game.record()->writeBits(chunk, 0);
            left -= uint64_t(chunk);
        }
        game.gameOver(0, 0.0f);
        EXPECT_EQ(game.replayWord(0), 9u);
        EXPECT_EQ(game.replayWord(1), 20 + c.n);
        EXPECT_EQ(game.replayWord(2), 0u);
        EXPECT_EQ(game.replayWord(3), 0xBCDEu);
        EXPECT_EQ(game.replayWord(4), c.n);
        EXPECT_TRUE(game.match()->isStopped());
        EXPECT_EQ(game.hooks.back(), "onGameOver");
    }
}

// A stored record is played only when it is a game of this session's mode with a sound length.
TEST(KorPloGame, UnplayableRecordsAreRefusedAndNothingPlays)
{
    ModeGame source;
    ASSERT_TRUE(source.game->startGame(7, 0, 0, false));
    playToTheEnd(*source.game, true);
    const std::vector<uint8_t> good(source.game->replayData(),
                                    source.game->replayData() + KorPloReplay::kDataBytes);

    struct Case {
        const char* name;
        int         word;
        uint32_t    value;
    } cases[] = {
        {"first word not 9", KorPloReplay::kWordMagic, 0},
        {"mode outside 0..3", KorPloReplay::kWordMode, 4},
        {"another mode", KorPloReplay::kWordMode, 2},
        {"length below a header", KorPloReplay::kWordLength, 19},
        {"length past the stream", KorPloReplay::kWordLength, 122901},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stored = good;
        KorPloReplay::setWord(stored.data(), c.word, c.value);
        ModeGame small;
        EXPECT_FALSE(small.game->loadRecord(stored.data(), stored.size(), 0));
        EXPECT_FALSE(small.game->running());
        EXPECT_EQ(small.game->record(), nullptr);
        small.game->step(0.1f);
        EXPECT_TRUE(small.game->hooks.empty());
    }
    ModeGame small;
    EXPECT_FALSE(small.game->loadRecord(good.data(), KorPloReplay::kHeaderBytes - 1, 0));
    EXPECT_FALSE(small.game->replayLast(0)) << "no record yet";
    EXPECT_TRUE(small.game->hooks.empty());
    EXPECT_TRUE(small.game->loadRecord(good.data(), good.size(), 0));
}

// A stored record's stream is outside data: whatever it holds plays without harm, and plays the
// same twice.
TEST(KorPloGame, AnyStreamInAnAcceptedRecordPlaysTheSameTwice)
{
    for (bool recorderHeader : {true, false}) {
        SCOPED_TRACE(recorderHeader ? "events of any time and input" : "no stream header");
        std::vector<uint8_t> stored(KorPloReplay::kDataBytes, 0);
        uint32_t             x = 12345;
        for (size_t k = KorPloReplay::kHeaderBytes; k < stored.size(); ++k) {
            x         = x * 1103515245u + 12345u;
            stored[k] = uint8_t(x >> 16);
        }
        if (recorderHeader) {
            const uint8_t header[] = {11, 5, 60, 32, 0x12, 0x34, 16};
            std::memcpy(stored.data() + KorPloReplay::kHeaderBytes, header, sizeof header);
        }
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordMagic, 9);
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordLength, uint32_t(KorPloReplay::kDataBytes));
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordSeed, 0x1234);
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordStreamLength,
                              uint32_t(KorPloReplay::kStreamBytes));

        Result results[2];
        for (Result& result : results) {
            ModeGame watched;
            ASSERT_TRUE(watched.game->loadRecord(stored.data(), stored.size(), 0));
            playToTheEnd(*watched.game, false);
            result = resultOf(*watched.game);
        }
        EXPECT_EQ(results[0], results[1]);
        EXPECT_FALSE(results[0].hooks.empty());
    }
}

// A refused record leaves a finished game's replay data as it was.
TEST(KorPloGame, ARefusedRecordKeepsTheLastGame)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.startGame(7, 0, 0, false));
    playToTheEnd(game, true);
    const std::vector<uint8_t> before(game.replayData(), game.replayData() + KorPloReplay::kDataBytes);
    std::vector<uint8_t>       wrong = before;
    KorPloReplay::setWord(wrong.data(), KorPloReplay::kWordMode, 3);
    EXPECT_FALSE(game.loadRecord(wrong.data(), wrong.size(), 0));
    EXPECT_EQ(std::vector<uint8_t>(game.replayData(), game.replayData() + KorPloReplay::kDataBytes), before);
    EXPECT_TRUE(game.replayLast(0));
}

TEST(KorPloGame, ARuleFileThatFailsToLoadLeavesASessionThatStartsNothing)
{
    std::vector<uint8_t> truncated = smallRuleFile();
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char*          name;
        std::vector<uint8_t> bytes;
        bool                 present;
    } cases[] = {
        {"truncated", truncated, true},
        {"not a rule file", {'n', 'o', 'p', 'e'}, true},
        {"empty", {}, true},
        {"missing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PloDebugCapture capture;
        GameResources   resources;
        if (c.present)
            resources.addRuleFile(1003, "QPF_t.gvr", c.bytes);
        RecordingGame game(0, resources.resource(1003), 20, 21);
        EXPECT_FALSE(game.usable());
        EXPECT_TRUE(capture.contains("KorPloGame( ): the rule file of mode 0 does not load"));
        EXPECT_FALSE(game.rules().lastReport().empty());
        EXPECT_TRUE(capture.contains(game.rules().lastReport()));
        EXPECT_FALSE(game.startGame(1, 0, 0, false));
        EXPECT_FALSE(game.replayLast(0));
        std::vector<uint8_t> stored(KorPloReplay::kDataBytes, 0);
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordMagic, 9);
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordLength, 20);
        EXPECT_FALSE(game.loadRecord(stored.data(), stored.size(), 0));
        game.step(1.0f);
        game.keyDown(cHold);
        EXPECT_EQ(game.pieceRect(), nullptr);
        EXPECT_FALSE(game.running());
        EXPECT_EQ(game.width(), 0);
        EXPECT_TRUE(game.hooks.empty());
    }
}

// The hold-key hook comes with every press of the hold key, also when the rules refuse the hold,
// and keeps the piece's rectangle of that moment.
TEST(KorPloGame, TheHoldKeyHookComesWithEveryPress)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.startGame(5, 0, 0, false));
    stepUntilAPieceIsInPlay(game);
    ASSERT_NE(game.player().activePiece(), nullptr);
    game.hooks.clear();

    game.keyDown(cHold);
    const KorPloRect pressed = game.pieceRectangle();
    EXPECT_EQ(game.holdKeyRectangle(), pressed);
    game.step(cFrame);
    game.keyUp(cHold);
    game.step(cFrame);
    EXPECT_EQ(game.without({"onStep", "onPieceStep"}), (Lines{"onHoldKey 1", "onHold", "onHold"}));
    ASSERT_NE(game.holdPieceShape(), nullptr);
    EXPECT_NE(game.holdPieceType(), 0u);
    EXPECT_EQ(game.holdRotation(), 0);

    // The same piece may not be held again: the hook still comes, the hold does not.
    game.hooks.clear();
    game.keyDown(cHold);
    game.step(cFrame);
    EXPECT_EQ(game.without({"onStep", "onPieceStep"}), (Lines{"onHoldKey 0"}));
}

TEST(KorPloGame, TheHoldKeyHookComesAlsoWhenTheRulesAllowNoHold)
{
    GameResources resources;
    resources.addRuleFile(1003, "QPF_m.gvr", smallRuleFile(false));
    auto game = std::make_unique<RecordingGame>(0, resources.resource(1003), 20, 21);
    ASSERT_TRUE(game->startGame(5, 0, 0, false));
    stepUntilAPieceIsInPlay(*game);
    ASSERT_NE(game->player().activePiece(), nullptr);
    game->hooks.clear();
    game->keyDown(cHold);
    for (int k = 0; k < 5; ++k)
        game->step(cFrame);
    EXPECT_EQ(game->without({"onStep", "onPieceStep"}), (Lines{"onHoldKey 1"}));
    EXPECT_EQ(game->holdPieceShape(), nullptr);
}

TEST(KorPloGame, StatisticsComeFromTheMatchAndThePlayer)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.startGame(5, 0, 0, false));
    game.updateStats();
    EXPECT_EQ(game.stats().piecesPerMinute, 0) << "no rate before any time has passed";
    EXPECT_EQ(game.stats().level, 1);

    for (int k = 0; k < 60; ++k)
        game.step(cFrame);
    ASSERT_FALSE(game.over());
    qePlayfield& match = *game.match();
    match.setD(10, 2.9f);
    match.setD(11, 1.0f);
    match.setD(12, 4.5f);
    match.setD(20, 7.99f);
    match.setD(21, 3.0f);
    game.player().setScore(1234);
    game.player().setGoal(38);
    game.statsToSet().pieces = 5;
    game.updateStats();
    EXPECT_EQ(game.stats().fourLineClears, 2);
    EXPECT_EQ(game.stats().tSpins, 1);
    EXPECT_EQ(game.stats().combos, 4);
    EXPECT_EQ(game.stats().lines, 7);
    EXPECT_EQ(game.stats().rateLines, 3);
    EXPECT_EQ(game.stats().score, 1234);
    EXPECT_EQ(game.stats().goal, 38);
    EXPECT_EQ(game.stats().timeMs, 960);
    EXPECT_FLOAT_EQ(game.stats().timeSeconds, 0.96f);
    EXPECT_EQ(game.stats().levelSeconds, 0);
    EXPECT_EQ(game.stats().piecesPerMinute, 312); // 5 / 0.016 minutes = 312.5
    EXPECT_EQ(game.stats().linesPerMinute, 187);  // 3 / 0.016 = 187.5

    ASSERT_TRUE(game.startGame(5, 0, 0, false));
    EXPECT_EQ(game.stats().score, 0);
    EXPECT_EQ(game.stats().pieces, 0);
    EXPECT_EQ(game.stats().timeSeconds, 0.0f);
}

// The gain is measured against the score of the last step, and only after a special clear.
TEST(KorPloGame, AScoreGainIsReportedOnlyAfterASpecialClear)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.startGame(5, 0, 0, false));
    game.player().setScore(100);
    game.step(cFrame);
    game.hooks.clear();

    game.player().addScore(250);
    game.checkScoreChanged();
    EXPECT_TRUE(game.hooks.empty()) << "no special clear yet";

    game.onSpecialClear(2, true, false, false);
    game.checkScoreChanged();
    game.checkScoreChanged();
    EXPECT_EQ(game.hooks, (Lines{"onLinesCleared 2 1 0 0", "onScoreChanged 250"}));
    EXPECT_EQ(game.stats().lastGain, 250);

    game.hooks.clear();
    game.player().setScore(100); // back to the score of the last step: no gain
    game.onSpecialClear(1, false, false, false);
    game.checkScoreChanged();
    EXPECT_EQ(game.hooks, (Lines{"onLinesCleared 1 0 0 0"}));
    EXPECT_EQ(game.stats().lastGain, 250);
}

// The highest killed cell of the rightmost visible column, counted from the bottom; no killed
// cell leaves the value.
TEST(KorPloGame, TheTopClearedRowIsTheHighestKilledCellOfTheRightColumn)
{
    struct Case {
        const char*                      name;
        std::vector<std::pair<int, int>> killed; // (column, row counted from the bottom)
        int                              before;
        int                              expected;
    } cases[] = {
        {"bottom row", {{7, 0}}, 5, 0},
        {"two rows", {{7, 0}, {7, 3}}, 0, 3},
        {"top visible row", {{7, 11}}, 0, 11},
        {"hidden rows do not count", {{7, 12}, {7, 2}}, 0, 2},
        {"other columns do not count", {{6, 4}}, 5, 5},
        {"nothing killed", {}, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeGame       small;
        RecordingGame& game = *small.game;
        ASSERT_TRUE(game.startGame(5, 0, 0, false));
        qePlayfield& match = *game.match();
        if (c.before > 0) {
            match.cellAt(7, match.height() - 1 - c.before)->mFlags |= qeCell::kKilled;
            game.markTopClearedRow();
            match.cellAt(7, match.height() - 1 - c.before)->mFlags &= uint8_t(~qeCell::kKilled);
        }
        ASSERT_EQ(game.topClearedRow(), c.before);
        for (auto [x, row] : c.killed)
            match.cellAt(x, match.height() - 1 - row)->mFlags |= qeCell::kKilled;
        game.markTopClearedRow();
        EXPECT_EQ(game.topClearedRow(), c.expected);
    }
}

// Rectangles in cells, y upward from the bottom of the whole grid (24 rows): a piece at column 2
// and row 10 has its reference point at y = 13, moved by the offset of its id and direction.
TEST(KorPloGame, PieceRectanglesFollowTheShapeDirectionAndId)
{
    struct Case {
        PieceDraft (*shape)(uint32_t);
        uint32_t   id;
        int        direction;
        KorPloRect rect;
    } cases[] = {
        {tPiece, 1, 0, {1, 13, 3, 2}},      {tPiece, 1, 1, {2, 12, 2, 3}},
        {tPiece, 1, 2, {1, 12, 3, 2}},      {tPiece, 1, 3, {1, 12, 2, 3}},
        {tPiece, 5, 2, {1, 12, 3, 2}},      {longPiece, 6, 0, {1, 13, 4, 1}},
        {longPiece, 6, 1, {2, 11, 1, 4}},   {longPiece, 6, 2, {0, 12, 4, 1}},
        {longPiece, 6, 3, {2, 11, 1, 4}},   {squarePiece, 7, 0, {2, 13, 2, 2}},
        {squarePiece, 7, 1, {1, 13, 2, 2}}, {squarePiece, 7, 2, {1, 13, 2, 2}},
        {squarePiece, 7, 3, {2, 13, 2, 2}}, {tPiece, 0, 1, {2, 13, 2, 3}},
    };
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.startGame(5, 0, 0, false));
    EXPECT_EQ(game.pieceRect(), nullptr) << "no piece before the first step";
    EXPECT_EQ(game.holdPieceShape(), nullptr);
    ASSERT_EQ(game.match()->height(), 24);
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " direction " + std::to_string(c.direction));
        PiecePlay maker(8, 12);
        maker.addPiece(c.shape(c.id));
        const qePlomirino& definition = *static_cast<const qePlomirino*>(maker.source().mPieces.first());
        auto               shape      = qePlomirino::copyForLayout(definition, maker.source().mMinos);
        shape->setId(c.id);
        auto piece = std::make_unique<qePiece>(game.match(), std::move(shape), 2, 10, 0);
        piece->setDirection(c.direction);
        game.player().setActivePiece(std::move(piece));
        const KorPloRect* rect = game.pieceRect();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(*rect, c.rect);
        EXPECT_EQ(game.pieceRectangle(), c.rect);

        // Held, it keeps the box and the offset of direction 0, without a position.
        auto held = qePlomirino::copyForLayout(definition, maker.source().mMinos);
        held->setId(c.id);
        game.match()->setHeldPiece(std::move(held));
        const KorPloRect* hold = game.holdPieceShape();
        ASSERT_NE(hold, nullptr);
        const qePlomirino::Extent box = definition.extent(0);
        EXPECT_EQ(*hold, (KorPloRect{float(box.firstColumn - 3), 0, float(box.columns), float(box.rows)}));
        EXPECT_EQ(game.holdPieceType(), c.id);
    }
}

// A tap that goes down and up between two steps (a late frame on a busy machine) still acts
// once: the release waits for the step that sees the press. A key held across a step is let go
// at once.
TEST(KorPloGame, ATapBetweenTwoStepsActsOnce)
{
    ModeGame       small;
    RecordingGame& game = *small.game;
    ASSERT_TRUE(game.startGame(1, 0, 0, false));
    stepUntilAPieceIsInPlay(game);
    ASSERT_NE(game.pieceRect(), nullptr);
    const float start = game.pieceRect()->x;

    game.keyDown(cLeft);
    game.keyUp(cLeft);
    EXPECT_EQ(game.inputFlags()->held(), cLeft) << "held until a step has seen it";
    game.step(cFrame);
    EXPECT_EQ(game.inputFlags()->held(), 0);
    ASSERT_NE(game.pieceRect(), nullptr);
    EXPECT_EQ(game.pieceRect()->x, start - 1.0f);

    game.keyDown(cRight);
    game.step(cFrame);
    game.keyUp(cRight);
    EXPECT_EQ(game.inputFlags()->held(), 0) << "seen by a step: let go at once";

    game.keyDown(cRight);
    game.keyUp(cRight);
    game.clearInput();
    game.step(cFrame);
    EXPECT_EQ(game.inputFlags()->held(), 0) << "cleared input forgets a waiting release";
}
