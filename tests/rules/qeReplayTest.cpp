// Record and replay of whole matches: a recorded game replays to the same trace, state, score
// and end; a recording cut at its capacity replays exactly up to its last event; refused and cut
// recordings end cleanly. The demo rule set is written with the writer and read back; the piece
// cycle clears full rows.
#include "rules/harness/qeDemoRules.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/KorPloInputSource.h"
#include "rules/input/qeInputRecord.h"
#include "rules/input/qeInputTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Summary = qeHeadlessMatch::Summary;
using Timings = qeDemoRules::Timings;

const Timings* const kTimings[] = {&qeDemoRules::paced(), &qeDemoRules::instant()};

struct Runner {
    qeHeadlessMatch match;
    explicit Runner(const Timings& t)
    {
        const std::vector<uint8_t> bytes = qeDemoRules::ruleFile(t);
        EXPECT_TRUE(match.load(bytes.data(), bytes.size())) << match.report();
        match.setSimpleFieldCycle(true);
    }
};

constexpr uint32_t kLimitMs = 120000;

} // namespace

TEST(qeReplay, RecordedGamesReplayToTheSameGame)
{
    for (const Timings* t : kTimings) {
        SCOPED_TRACE(t->name);
        Runner runner(*t);
        int    cleared = 0, lost = 0, events = 0;
        for (uint16_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(seed);
            const qeInputTimeline keys = qeInputTimeline::random(seed * 7u, kLimitMs);
            std::vector<uint8_t>  stream(qeInputRecord::kSessionCapacity, 0);
            const Summary played = runner.match.play(seed, 0, keys, kLimitMs, stream.data(), stream.size());
            ASSERT_GT(played.recordBytes, qeInputRecord::kHeaderBytes);

            // The replay of the session's own stream, and of a stored copy of only its written bytes.
            qeInputRecord        recorded = qeInputRecord::fromBuffer(stream.data(), stream.size());
            const Summary        again    = runner.match.replay(recorded, seed, 0, kLimitMs);
            std::vector<uint8_t> stored(stream.begin(), stream.begin() + played.recordBytes);
            const Summary        fromStored = runner.match.replay(
                       qeInputRecord::fromBuffer(stored.data(), stored.size()), seed, 0, kLimitMs);
            EXPECT_TRUE(again.sameGame(played)) << played.line() << "\n" << again.line();
            EXPECT_TRUE(fromStored.sameGame(played)) << played.line() << "\n" << fromStored.line();

            // And the same game once more from the keys: the runs do not depend on each other.
            EXPECT_TRUE(runner.match.play(seed, 0, keys, kLimitMs).sameGame(played));

            cleared += played.lines > 0;
            lost += played.result == qeHeadlessMatch::kLost;
            events += static_cast<int>((played.recordBytes * 8 - 56) / 42);
        }
        // The games are real ones: rows were cleared, games were lost, keys were recorded.
        EXPECT_GT(cleared, 5);
        EXPECT_GT(lost, 5);
        EXPECT_GT(events, 40 * 20);
    }
}

// Different seeds or keys must show in the summary, or the comparisons above prove nothing.
TEST(qeReplay, SummariesTellGamesApart)
{
    Runner                runner(qeDemoRules::paced());
    const qeInputTimeline keys      = qeInputTimeline::random(3, kLimitMs);
    const Summary         base      = runner.match.play(5, 0, keys, kLimitMs);
    const Summary         otherSeed = runner.match.play(6, 0, keys, kLimitMs);
    // One key more, one tick into the game.
    qeInputTimeline firstKey;
    firstKey.add(16, KorPloInputSource::kMoveLeft);
    for (const auto& e : keys.entriesBefore(kLimitMs))
        if (e.timeMs > 16)
            firstKey.add(e.timeMs, e.input);
    const Summary otherKeys = runner.match.play(5, 0, firstKey, kLimitMs);
    EXPECT_FALSE(base.sameGame(otherSeed));
    EXPECT_NE(base.traceHash, otherSeed.traceHash);
    EXPECT_FALSE(base.sameGame(otherKeys));
    EXPECT_NE(base.stateHash, otherKeys.stateHash);
}

// In the instant timings a piece spawns, lands and, on a hard drop, locks in ticks that use no
// time. Here hard drop is pressed just as the first piece has locked by its delay: at the next
// game time the second piece spawns (the first tick to see the key, which records it), lands,
// locks at once, and the third spawns, its poll not reporting the held key (a lock must see it
// released first). That poll differs from the recorded byte, but a replay holds the same byte
// there, since the lock cleared the bit in both: an event for it would be read by the first tick
// of that game time and undo the hard drop.
TEST(qeReplay, ALockInATickOfNoTimeNeedsNoEvent)
{
    Runner                             runner(qeDemoRules::instant());
    std::vector<qeHeadlessMatch::Step> played, replayed;
    runner.match.collectSteps(&played);
    runner.match.play(9, 0, qeInputTimeline(), 2000);
    size_t first = 0;
    while (first < played.size() && played[first].pieces == 0)
        ++first;
    ASSERT_LT(first, played.size());
    const uint32_t pressed = static_cast<uint32_t>(played[first].gameTimeMs);

    qeInputTimeline keys;
    keys.add(pressed, KorPloInputSource::kHardDrop);
    keys.add(pressed + 200, 0);
    std::vector<uint8_t> stream(64, 0);
    const Summary        game = runner.match.play(9, 0, keys, pressed + 300, stream.data(), stream.size());
    runner.match.collectSteps(&replayed);
    const Summary again =
        runner.match.replay(qeInputRecord::fromBuffer(stream.data(), stream.size()), 9, 0, pressed + 300);
    runner.match.collectSteps(nullptr);
    EXPECT_EQ(game.pieces, 2); // by the delay, then by the hard drop at once
    EXPECT_TRUE(again.sameGame(game)) << game.line() << "\n" << again.line();
    ASSERT_EQ(played.size(), replayed.size());
    for (size_t k = 0; k < played.size(); ++k)
        ASSERT_EQ(played[k].stateHash, replayed[k].stateHash) << "step " << k;
    // One event: the press. The release comes after a lock, when the replay holds 0 already.
    EXPECT_EQ(game.recordBytes, 13u);
    qeInputRecord        record = qeInputRecord::fromBuffer(stream.data(), stream.size());
    qeInputRecord::Event e;
    ASSERT_TRUE(record.readInput(e, UINT32_MAX));
    EXPECT_EQ(e.timeMs, pressed);
    EXPECT_EQ(e.input, KorPloInputSource::kHardDrop);
}

TEST(qeReplay, ARecordingAtCapacityReplaysExactlyUpToItsLastEvent)
{
    Runner                             runner(qeDemoRules::paced());
    const qeInputTimeline              keys = qeInputTimeline::random(11, kLimitMs);
    std::vector<uint8_t>               whole(qeInputRecord::kSessionCapacity, 0);
    std::vector<qeHeadlessMatch::Step> played, replayed;
    runner.match.collectSteps(&played);
    const Summary game = runner.match.play(4, 0, keys, kLimitMs, whole.data(), whole.size());

    // Room for six events: the seventh change, and everything after it, is not recorded.
    constexpr size_t     kEvents  = 6;
    const size_t         capacity = (56 + 42 * kEvents + 7) / 8;
    std::vector<uint8_t> small(capacity, 0);
    runner.match.play(4, 0, keys, kLimitMs, small.data(), small.size());
    qeInputRecord                     full = qeInputRecord::fromBuffer(whole.data(), whole.size());
    std::vector<qeInputRecord::Event> events;
    qeInputRecord::Event              e;
    while (events.size() <= kEvents && full.readInput(e, UINT32_MAX))
        if (e.kind == qeInputRecord::kKindInput)
            events.push_back(e);
    ASSERT_EQ(events.size(), kEvents + 1);
    const uint32_t firstDropped = events[kEvents].timeMs;
    const uint8_t  lastKept     = events[kEvents - 1].input;

    runner.match.collectSteps(&replayed);
    runner.match.replay(qeInputRecord::fromBuffer(small.data(), small.size()), 4, 0, kLimitMs);
    runner.match.collectSteps(nullptr);
    // Every step that ended before the dropped change's tick is the same game.
    size_t same = 0;
    while (same < played.size() && same < replayed.size() &&
           static_cast<uint32_t>(played[same].gameTimeMs) <= firstDropped) {
        ASSERT_EQ(played[same].stateHash, replayed[same].stateHash) << "step " << same;
        ++same;
    }
    EXPECT_GT(same, 10u);
    // From there on the replay holds the last recorded byte (less hard drop, which a lock clears).
    for (size_t k = same; k < replayed.size(); ++k)
        ASSERT_EQ(replayed[k].polled & ~KorPloInputSource::kHardDrop,
                  lastKept & ~KorPloInputSource::kHardDrop)
            << "step " << k;
    EXPECT_GT(game.steps, static_cast<int>(same));
}

TEST(qeReplay, RefusedAndCutRecordingsEndCleanly)
{
    Runner                runner(qeDemoRules::paced());
    const qeInputTimeline keys = qeInputTimeline::random(21, 20000);
    std::vector<uint8_t>  stream(qeInputRecord::kSessionCapacity, 0);
    const Summary         game   = runner.match.play(2, 0, keys, 20000, stream.data(), stream.size());
    const Summary         noKeys = runner.match.play(2, 0, qeInputTimeline(), 20000);

    // A refused header plays no input at all: the game of no keys.
    std::vector<uint8_t> refused(stream.begin(), stream.begin() + game.recordBytes);
    refused[3] = 33; // time width
    EXPECT_TRUE(runner.match.replay(qeInputRecord::fromBuffer(refused.data(), refused.size()), 2, 0, 20000)
                    .sameGame(noKeys));

    // Every cut of the stored bytes replays to its end without fault; the whole one is the game.
    for (size_t size = 0; size <= game.recordBytes; size += 1 + size / 4) {
        std::vector<uint8_t> cut(stream.begin(), stream.begin() + size);
        const Summary s = runner.match.replay(qeInputRecord::fromBuffer(cut.data(), cut.size()), 2, 0, 20000);
        EXPECT_LE(s.gameTimeMs, 20000 + 16);
    }
    std::vector<uint8_t> exact(stream.begin(), stream.begin() + game.recordBytes);
    EXPECT_TRUE(runner.match.replay(qeInputRecord::fromBuffer(exact.data(), exact.size()), 2, 0, 20000)
                    .sameGame(game));
}

TEST(qeInputTimeline, TextFormAndFaults)
{
    qeInputTimeline timeline;
    std::string     error;
    ASSERT_TRUE(
        timeline.parse("# start\n0 0\n  16\t0x21  # hard drop and left\n\n32 64\r\n4294967295 255\n", error))
        << error;
    ASSERT_EQ(timeline.entries().size(), 4u);
    EXPECT_EQ(timeline.entries()[1].timeMs, 16u);
    EXPECT_EQ(timeline.entries()[1].input, 0x21);
    EXPECT_EQ(timeline.entries()[3].timeMs, 4294967295u);
    EXPECT_EQ(timeline.text(), "0 0\n16 33\n32 64\n4294967295 255\n");
    // A leading zero is still decimal.
    ASSERT_TRUE(timeline.parse("010 010\n0x10 0X1f\n", error)) << error;
    EXPECT_EQ(timeline.text(), "10 10\n16 31\n");

    struct Case {
        const char* text;
        const char* error;
    };
    const Case faults[] = {
        {"0 1\n16\n", "line 2: expected an input byte (0 to 255)"},
        {"0 256\n", "line 1: expected an input byte (0 to 255)"},
        {"4294967296 1\n", "line 1: expected a time in milliseconds (0 to 4294967295)"},
        {"-5 1\n", "line 1: expected a time in milliseconds (0 to 4294967295)"},
        {"32 1\n16 0\n", "line 2: time goes backward"},
        {"0 1 2\n", "line 1: unexpected text after the input byte"},
        {"0 1x\n", "line 1: unexpected text after the input byte"},
        {"0x 1\n", "line 1: expected a time in milliseconds (0 to 4294967295)"},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(timeline.parse(c.text, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(timeline.entries().empty());
    }
}

// A random timeline is made as a game reaches it: the longest duration costs nothing up front,
// and a shorter one is the same timeline cut at its duration.
TEST(qeInputTimeline, RandomTimelinesAreMadeAsTheGameReachesThem)
{
    const qeInputTimeline longest = qeInputTimeline::random(5, UINT32_MAX);
    EXPECT_TRUE(longest.entries().empty());
    const std::vector<qeInputTimeline::Entry> minute = longest.entriesBefore(60000);
    ASSERT_GT(minute.size(), 60000u / (16 * 24));
    ASSERT_LT(minute.size(), 60000u / 16);
    const std::vector<qeInputTimeline::Entry> half =
        qeInputTimeline::random(5, 30000).entriesBefore(UINT64_MAX);
    ASSERT_FALSE(half.empty());
    EXPECT_LT(half.back().timeMs, 30000u);
    for (size_t k = 0; k < minute.size(); ++k) {
        if (k > 0) {
            EXPECT_GT(minute[k].timeMs, minute[k - 1].timeMs);
        }
        if (k < half.size())
            EXPECT_TRUE(half[k].timeMs == minute[k].timeMs && half[k].input == minute[k].input) << k;
        else
            EXPECT_GE(minute[k].timeMs, 30000u);
    }
}

// The match counts levels in an int: a start level beyond the range is held to its top.
TEST(qeReplay, StartLevelsAreHeldToTheirRange)
{
    Runner                runner(qeDemoRules::instant());
    const qeInputTimeline keys = qeInputTimeline::random(3, 5000);
    const Summary         top  = runner.match.play(3, qeHeadlessMatch::kMaxStartLevel, keys, 5000);
    EXPECT_TRUE(runner.match.play(3, INT32_MAX, keys, 5000).sameGame(top));
    EXPECT_GE(top.level, qeHeadlessMatch::kMaxStartLevel + 1);
    const Summary first = runner.match.play(3, 0, keys, 5000);
    EXPECT_TRUE(runner.match.play(3, -5, keys, 5000).sameGame(first));
}
