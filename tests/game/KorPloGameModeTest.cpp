// Whole games of the four modes' own rule files through the session: the placement bot's keys
// held through the input flags, the hooks and statistics of each game, the replay data it
// leaves, and the same game played again from that data.
#include "tests/game/GameFixtures.h"
#include "tests/game/ModeBotGames.h"
#include "tests/tools/ModeRuleFiles.h"

#include "game/session/KorPloReplay.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/KorPloInputFlags.h"
#include "rules/input/qeInputRecord.h"
#include "rules/input/qeInputTimeline.h"
#include "tools/plobot/qePlacementBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr uint8_t cHold = KorPloInputSource::kHold;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Records the hooks as the fixture does, and the game time of the hooks that come from the
// rules' script events, to set beside the events the bot saw in its own match.
class ModeRecordingGame : public RecordingGame {
public:
    using RecordingGame::RecordingGame;

    std::vector<std::pair<std::string, int>> timed;

    void onNextPiece() override
    {
        RecordingGame::onNextPiece();
        stamp();
    }
    void onPieceEnterPlay() override
    {
        RecordingGame::onPieceEnterPlay();
        stamp();
    }
    void onHardDropStart() override
    {
        RecordingGame::onHardDropStart();
        stamp();
    }
    void onLockStart() override
    {
        RecordingGame::onLockStart();
        stamp();
    }
    void onLockEnd(bool hardDropped) override
    {
        RecordingGame::onLockEnd(hardDropped);
        stamp();
    }
    void onLinesCleared(int lines, bool tSpin, bool backToBack, bool combo) override
    {
        RecordingGame::onLinesCleared(lines, tSpin, backToBack, combo);
        stamp();
    }
    void onMoveFeedback(int direction, bool moved) override
    {
        RecordingGame::onMoveFeedback(direction, moved);
        stamp();
    }
    void onRotateFeedback(int direction, bool rotated) override
    {
        RecordingGame::onRotateFeedback(direction, rotated);
        stamp();
    }
    void onTSpinNoLines() override
    {
        RecordingGame::onTSpinNoLines();
        stamp();
    }

private:
    void stamp() { timed.emplace_back(hooks.back(), match()->gameTimeMs()); }
};

// A session over the rule file the build made for the mode, read as the packed resource the
// game reads.
class RealModeGame {
public:
    explicit RealModeGame(const ModeSetup& setup)
    {
        resources.addPackedFile(setup.ruleId, setup.ruleFile, modeRuleBytes(setup.ruleFile));
        game = std::make_unique<ModeRecordingGame>(setup.mode, resources.resource(setup.ruleId),
                                                   setup.linesIndex, setup.rateIndex);
    }
    GameResources                      resources;
    std::unique_ptr<ModeRecordingGame> game;
};

size_t countPrefix(const Lines& lines, const char* prefix)
{
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return startsWith(l, prefix); }));
}

// The points of one piece's cycle as the modes score it, at the level multiplier: single 100,
// double 300, triple 500, four lines 800, a T-spin 400 and 400 a line; back-to-back half as much
// again; a combo 50 a chained piece beyond the first.
int cyclePoints(int lines, bool tSpin, bool backToBack, int combo, int multiplier)
{
    int points = tSpin ? 400 + 400 * lines : lines == 4 ? 800 : lines > 0 ? 200 * lines - 100 : 0;
    points *= multiplier;
    if (backToBack)
        points = points * 3 / 2;
    return points + 50 * combo * multiplier;
}

// Walks a game's hooks: every reported gain against the points of its cycle, and the score
// made of the gains, the unreported T-spins without lines and the drop points (1 a soft-drop
// row, 2 a hard-drop row). Answers the gains found wrong, as "hook index: gain, expected".
Lines checkScore(const Lines& hooks, int finalScore)
{
    Lines wrong;
    int   multiplier = 1; // the shown level; sprint stays at 1
    int   chain      = 0; // pieces in a row that cleared lines
    int   lines = 0, total = 0;
    bool  tSpin = false, backToBack = false, combo = false, cleared = false;
    for (size_t k = 0; k < hooks.size(); ++k) {
        const std::string& h = hooks[k];
        int                n = 0, t = 0, b = 0, c = 0, delta = 0;
        if (h == "onLevelUp") {
            ++multiplier;
        } else if (startsWith(h, "onLockEnd")) {
            if (!cleared)
                chain = 0;
            lines = 0;
            tSpin = backToBack = combo = cleared = false;
        } else if (std::sscanf(h.c_str(), "onLinesCleared %d %d %d %d", &n, &t, &b, &c) == 4) {
            lines      = std::max(lines, n);
            tSpin      = tSpin || t != 0;
            backToBack = backToBack || b != 0;
            combo      = combo || c != 0;
        } else if (h == "onTSpinNoLines") {
            total += cyclePoints(0, true, false, 0, multiplier);
        } else if (std::sscanf(h.c_str(), "onScoreChanged %d", &delta) == 1) {
            cleared            = lines > 0;
            chain              = cleared ? chain + 1 : 0;
            const int expected = cyclePoints(lines, tSpin, backToBack, std::max(chain - 1, 0), multiplier);
            if (delta != expected || combo != (chain > 1))
                wrong.push_back(std::to_string(k) + ": " + std::to_string(delta) + ", " +
                                std::to_string(expected));
            total += delta;
        } else if (h == "onSoftDropStep") {
            total += 1;
        } else if (h == "onHardDropStep") {
            total += 2;
        }
    }
    if (total != finalScore)
        wrong.push_back("total " + std::to_string(total) + ", score " + std::to_string(finalScore));
    return wrong;
}

// Everything a game leaves: its hooks (a replay presses no keys, so the hold-key hook is left
// out), its statistics, its end and its field.
struct GameResult {
    Lines                hooks;
    std::vector<int32_t> stats;
    bool                 over, won;
    std::string          field;
    bool                 operator==(const GameResult&) const = default;
};

GameResult resultOf(const RecordingGame& game)
{
    GameResult         r{game.without({"onHoldKey"}),
                 {game.stats().score, game.stats().lastGain, game.stats().level, game.stats().goal,
                          game.stats().timeMs, game.stats().levelSeconds, game.stats().pieces, game.stats().lines,
                          game.stats().rateLines, game.stats().fourLineClears, game.stats().tSpins,
                          game.stats().combos, game.stats().piecesPerMinute, game.stats().linesPerMinute,
                          game.match()->gameTimeMs()},
                 game.over(),
                 game.won(),
                 ""};
    const qePlayfield& match = *game.match();
    for (int y = 0; y < match.height(); ++y)
        for (int x = 0; x < match.width(); ++x)
            r.field += match.cellAt(x, y)->mMino != nullptr ? '#' : '.';
    return r;
}

class KorPloGameModes : public ::testing::TestWithParam<ModeSetup> {
protected:
    // The clock value the game screen would pass: its low 16 bits are the seed.
    uint32_t clock() const { return 0x70000u + 3u + uint32_t(GetParam().mode); }
    uint16_t seed() const { return uint16_t(clock() & 0xFFFF); }
};

// The bot's keys held through the session's input flags play the bot's own game; the hooks come
// in the order of a piece's life with the arguments the match's values give, and the header
// says exactly what the recorder wrote.
TEST_P(KorPloGameModes, TheBotsKeysPlayItsGameThroughTheSession)
{
    const ModeSetup&             setup = GetParam();
    const qePlacementBot::Result bot   = botGame(setup, seed());
    ASSERT_EQ(bot.result, qePlayfield::kWon) << "the bot wins every mode";

    RealModeGame       real(setup);
    ModeRecordingGame& game = *real.game;
    ASSERT_TRUE(game.usable());
    ASSERT_TRUE(game.startGame(clock(), 0x5EED, 0, false));
    EXPECT_EQ(game.hooks, (Lines{"onMatchStart"})) << "the match starts inside the start";
    const int frames = play(game, &bot.keys);

    // The bot's game, to the millisecond.
    ASSERT_TRUE(game.over());
    EXPECT_TRUE(game.won());
    EXPECT_EQ(game.stats().score, bot.score);
    EXPECT_EQ(game.stats().lines, bot.lines);
    EXPECT_EQ(game.stats().level, bot.level);
    EXPECT_EQ(game.stats().pieces, bot.pieces);
    EXPECT_EQ(game.stats().timeMs, bot.gameTimeMs);

    // Statistics are the match's values after its last step.
    const qePlayfield& match = *game.match();
    EXPECT_EQ(game.stats().score, game.player().score());
    EXPECT_EQ(game.stats().goal, game.player().goal());
    if (setup.mode != 1) {
        EXPECT_EQ(game.stats().goal, 0) << "won at the goal: no lines left";
    }
    EXPECT_EQ(game.stats().level, match.level() + 1);
    EXPECT_EQ(game.stats().levelSeconds, match.levelTimeMs() / 1000);
    EXPECT_EQ(game.stats().lines, int(match.getD(setup.linesIndex)));
    EXPECT_EQ(game.stats().rateLines, int(match.getD(setup.rateIndex)));
    EXPECT_EQ(game.stats().rateLines, bot.lines);
    EXPECT_EQ(game.stats().fourLineClears, int(countPrefix(game.hooks, "onLinesCleared 4 0 0")));
    EXPECT_EQ(game.stats().tSpins,
              int(countPrefix(game.hooks, "onTSpinNoLines") + countPrefix(game.hooks, "onLinesCleared 1 1") +
                  countPrefix(game.hooks, "onLinesCleared 2 1") +
                  countPrefix(game.hooks, "onLinesCleared 3 1")));
    EXPECT_EQ(game.stats().combos, int(countPrefix(game.hooks, "onLinesCleared 0 0 0 1")));
    const float minutes = float(bot.gameTimeMs) * 0.001f / 60.0f;
    EXPECT_EQ(game.stats().piecesPerMinute, int(float(bot.pieces) / minutes));
    EXPECT_EQ(game.stats().linesPerMinute, int(float(bot.lines) / minutes));

    // One step a frame, each but the last followed by its step hook; the game over comes last.
    EXPECT_EQ(int(countPrefix(game.hooks, "onStep 0.016")), frames - 1);
    EXPECT_EQ(game.hooks.front(), "onMatchStart");
    EXPECT_EQ(game.hooks.back(), "onGameOver");
    EXPECT_EQ(countPrefix(game.hooks, "onMatchStart"), 1u);
    EXPECT_EQ(countPrefix(game.hooks, "onGameOver"), 1u);
    EXPECT_EQ(int(countPrefix(game.hooks, "onLevelUp")), bot.level - 1);

    // Each piece's life: it enters play and the next piece shows; it touches down (perhaps more
    // than once) or is hard-dropped, and its first lock says which; its clears follow, then the
    // gain and a level up. The game ends at the end of a cycle (a goal) or with a piece in play
    // (the time).
    const Lines life =
        game.without({"onStep", "onPieceStep", "onSoftDropStep", "onHardDropStep", "onMoveFeedback",
                      "onRotateFeedback", "onHoldKey", "onHold", "onMatchStart"});
    static const std::pair<const char*, char> letters[] = {
        {"onPieceEnterPlay", 'P'}, {"onNextPiece", 'N'}, {"onLockStart", 's'},    {"onHardDropStart", 'h'},
        {"onLockEnd 0", 'e'},      {"onLockEnd 1", 'E'}, {"onLinesCleared", 'c'}, {"onTSpinNoLines", 't'},
        {"onScoreChanged", 'g'},   {"onLevelUp", 'u'},   {"onGameOver", 'X'},
    };
    std::vector<std::string> pieces;
    for (const std::string& h : life) {
        char letter = '?';
        for (auto [name, l] : letters)
            if (startsWith(h, name))
                letter = l;
        if (letter == 'P' || pieces.empty())
            pieces.emplace_back();
        pieces.back() += letter;
    }
    ASSERT_EQ(int(pieces.size()), bot.spawnedPieces);
    const std::regex cycle("PNs*(e|hE)(t|c+gu?)?");
    const std::regex last("PNs*(h|(e|hE)(t|c*g?))?X");
    for (size_t k = 0; k + 1 < pieces.size(); ++k)
        EXPECT_TRUE(std::regex_match(pieces[k], cycle)) << "piece " << k << ": " << pieces[k];
    EXPECT_TRUE(std::regex_match(pieces.back(), last)) << pieces.back();

    // The hooks from script events come in the steps where the bot's match raised the events.
    // (The bot may hard-drop every piece, or never.)
    struct Source {
        const char*              event;
        std::vector<const char*> hooks;
        bool                     always;
    } sources[] = {
        {"evt:pce:ply", {"onPieceEnterPlay"}, true},
        {"evt:nxt", {"onNextPiece"}, true},
        {"evt:pce:hrd:str", {"onHardDropStart"}, false},
        {"evt:pce:lck:str", {"onLockStart"}, false},
        {"evt:pce:mvf", {"onMoveFeedback 1 0"}, false},
        {"evt:pce:rtf", {"onRotateFeedback 1 0"}, false},
        {"evt:pce:lck:end", {"onLockEnd"}, true},
        {"evt:spc:", {"onLinesCleared", "onTSpinNoLines"}, true},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.event);
        std::vector<int> raised, hooked;
        for (const qePlacementBot::Event& e : bot.events)
            if (startsWith(e.text, source.event))
                raised.push_back(e.gameTimeMs);
        for (const auto& [hook, time] : game.timed)
            for (const char* name : source.hooks)
                if (startsWith(hook, name))
                    hooked.push_back(time);
        EXPECT_TRUE(!source.always || !raised.empty());
        EXPECT_EQ(hooked, raised);
    }

    // Each tap of a move or turn key is answered in its step by one feedback hook: moved, with
    // the key's direction, or not moved (the rules' failure event, always given as right).
    struct Tap {
        uint8_t     key;
        const char* moved;
        const char* failed;
    } taps[] = {
        {KorPloInputSource::kMoveLeft, "onMoveFeedback 0 1", "onMoveFeedback 1 0"},
        {KorPloInputSource::kMoveRight, "onMoveFeedback 1 1", "onMoveFeedback 1 0"},
        {KorPloInputSource::kRotateRight, "onRotateFeedback 1 1", "onRotateFeedback 1 0"},
        {KorPloInputSource::kRotateLeft, "onRotateFeedback 0 1", "onRotateFeedback 1 0"},
    };
    std::vector<std::pair<std::string, int>> feedback;
    for (const auto& hook : game.timed)
        if (startsWith(hook.first, "onMoveFeedback") || startsWith(hook.first, "onRotateFeedback"))
            feedback.push_back(hook);
    Lines  unanswered;
    size_t answered = 0;
    for (const qeInputTimeline::Entry& e : bot.keys.entries())
        for (const Tap& tap : taps) {
            if ((e.input & tap.key) == 0)
                continue;
            const bool fits =
                answered < feedback.size() && int(e.timeMs) <= feedback[answered].second &&
                feedback[answered].second < int(e.timeMs) + KorPloGame::kStepMs &&
                (feedback[answered].first == tap.moved || feedback[answered].first == tap.failed);
            if (!fits)
                unanswered.push_back(std::to_string(e.timeMs) + " key " + std::to_string(tap.key));
            ++answered;
        }
    EXPECT_EQ(unanswered, Lines{});
    EXPECT_EQ(answered, feedback.size());

    // The hold key: a hook with every press, the slot empty only at the first; each hold reaches
    // the hold hook twice.
    size_t presses = 0;
    for (const qeInputTimeline::Entry& e : bot.keys.entries())
        presses += (e.input & cHold) != 0;
    ASSERT_GT(presses, 0u);
    EXPECT_EQ(countPrefix(game.hooks, "onHoldKey"), presses);
    EXPECT_EQ(countPrefix(game.hooks, "onHoldKey 1"), 1u);
    size_t holds = 0;
    for (size_t k = 0; k < game.hooks.size(); ++k)
        if (game.hooks[k] == "onHold") {
            ASSERT_LT(k + 1, game.hooks.size());
            EXPECT_EQ(game.hooks[k + 1], "onHold") << k;
            ++holds;
            ++k;
        }
    EXPECT_EQ(holds, presses);

    // Every gain is the points of its cycle, and the score is what the hooks account for.
    EXPECT_EQ(checkScore(game.hooks, game.stats().score), Lines{});
    EXPECT_GT(countPrefix(game.hooks, "onScoreChanged"), 0u);
    int lastGain = 0;
    for (const std::string& h : game.hooks)
        std::sscanf(h.c_str(), "onScoreChanged %d", &lastGain);
    EXPECT_EQ(game.stats().lastGain, lastGain);

    // The header says what the recorder wrote: the same bytes the match runner records from the
    // same keys.
    std::vector<uint8_t>       runnerStream(KorPloReplay::kStreamBytes, 0);
    qeHeadlessMatch            runner;
    const std::vector<uint8_t> plain = qeHeadlessMatch::unpack(modeRuleBytes(setup.ruleFile));
    ASSERT_TRUE(runner.load(plain.data(), plain.size()));
    const qeHeadlessMatch::Summary recorded =
        runner.play(seed(), 0, bot.keys, cLimitMs, runnerStream.data(), runnerStream.size());
    EXPECT_EQ(recorded.score, bot.score);
    const uint32_t n = uint32_t(recorded.recordBytes);
    ASSERT_GT(n, qeInputRecord::kHeaderBytes);
    std::vector<uint32_t> header;
    for (int k = 0; k < KorPloReplay::kWordCount; ++k)
        header.push_back(game.replayWord(k));
    EXPECT_EQ(header, (std::vector<uint32_t>{9, 20 + n, uint32_t(setup.mode), seed(), n}));
    const uint8_t* stream = game.replayData() + KorPloReplay::kHeaderBytes;
    EXPECT_EQ(std::vector<uint8_t>(stream, stream + KorPloReplay::kStreamBytes), runnerStream);
    EXPECT_TRUE(game.match()->isStopped());
}

// The game replays to the same hooks and result from its recording, and from a stored record in
// a new session, both as bytes and after a trip through the record's text form.
TEST_P(KorPloGameModes, TheGameReplaysFromItsRecordAndFromAStoredRecord)
{
    const ModeSetup&             setup = GetParam();
    const qePlacementBot::Result bot   = botGame(setup, seed());
    RealModeGame                 real(setup);
    ModeRecordingGame&           game = *real.game;
    ASSERT_TRUE(game.startGame(clock(), 11, 0, false));
    play(game, &bot.keys);
    ASSERT_TRUE(game.over());
    const GameResult           played = resultOf(game);
    const std::vector<uint8_t> data(game.replayData(), game.replayData() + KorPloReplay::kDataBytes);
    const size_t               length = game.replayWord(KorPloReplay::kWordLength);

    game.hooks.clear();
    ASSERT_TRUE(game.replayLast(12));
    EXPECT_EQ(game.seed(), seed());
    play(game, nullptr);
    EXPECT_EQ(resultOf(game), played);
    EXPECT_EQ(std::vector<uint8_t>(game.replayData(), game.replayData() + KorPloReplay::kDataBytes), data)
        << "a replay leaves the replay data";

    auto record = std::make_unique<GameRecord>();
    std::memset(record.get(), 0, sizeof(GameRecord));
    ASSERT_TRUE(KorPloReplay::storeBytes(*record, data.data(), data.size()));
    struct Form {
        const char* name;
        bool (*convert)(GameRecord&);
    } forms[] = {
        {"as bytes", [](GameRecord&) { return true; }},
        {"after the text form",
         [](GameRecord& r) { return KorPloReplay::encodeText(r) && KorPloReplay::decodeText(r); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        ASSERT_TRUE(form.convert(*record));
        EXPECT_EQ(std::vector<uint8_t>(record->replay, record->replay + length),
                  std::vector<uint8_t>(data.begin(), data.begin() + std::ptrdiff_t(length)));
        RealModeGame loaded(setup);
        ASSERT_TRUE(loaded.game->loadRecord(*record, 13));
        EXPECT_EQ(loaded.game->seed(), seed());
        play(*loaded.game, nullptr);
        EXPECT_EQ(resultOf(*loaded.game), played);
    }
}

std::string modeName(const ::testing::TestParamInfo<ModeSetup>& info)
{
    static const char* const names[] = {"Marathon", "Challenge", "Sprint", "Master"};
    return names[info.param.mode];
}

INSTANTIATE_TEST_SUITE_P(RealRuleFiles, KorPloGameModes, ::testing::ValuesIn(cModes), modeName);

} // namespace
