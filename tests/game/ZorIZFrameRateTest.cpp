// Nothing in a game depends on the frame rate: a recorded game watched through the game screen
// ends in the same state whatever the frames last, and when every frame takes 30 ms of real time.
#include "engine/core/IxoClock.h"
#include "engine/core/IxoKeys.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameSession.h"
#include "rules/harness/qeStateHash.h"
#include "rules/match/qePlayfield.h"
#include "tests/game/ZorIZScreenFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace {

// What a finished game leaves: its figures and the whole state of its match.
struct Ending {
    int32_t  score = 0, lines = 0, level = 0, timeMs = 0, pieces = 0, gameTimeMs = 0;
    uint64_t state                           = 0;
    bool     operator==(const Ending&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ending& e)
{
    return out << "score " << e.score << " lines " << e.lines << " level " << e.level << " time " << e.timeMs
               << " pieces " << e.pieces << " game ms " << e.gameTimeMs << " state " << std::hex << e.state
               << std::dec;
}

class ZorIZFrameRate : public ::testing::Test, public ScreensRig {
protected:
    void SetUp() override { ASSERT_TRUE(loadToMenu()); }
    void TearDown() override { app.shutdown(); }

    Ending ending() const
    {
        const ZorIZGameSession* s = game->session();
        qeStateHash             hash;
        hash.add(*s->match());
        return {s->stats().score,  s->stats().lines,         s->stats().level, s->stats().timeMs,
                s->stats().pieces, s->match()->gameTimeMs(), hash.value()};
    }

    // Watches the record through the game screen, each frame's time from the function, until the
    // game ends; then back to the menu.
    template <typename NextFrame>
    Ending watch(const std::vector<uint8_t>& record, NextFrame nextFrame, int32_t mode = 0)
    {
        ZorIZProfile* holder = app.replayHolder();
        holder->setWatchedRecord(record.data());
        startIn(mode, holder);
        EXPECT_TRUE(game->replaying());
        for (int n = 0; n < 1000000 && !game->session()->over(); ++n)
            app.update(nextFrame());
        EXPECT_TRUE(game->session()->over());
        const Ending e = ending();
        frames(1);
        app.postScreenMessage(kIxoMsgPopHandler);
        frames(1);
        backToMenu();
        return e;
    }

    // A marathon played at 16 ms frames, its drops spread unevenly over the steps, to the top.
    std::vector<uint8_t> playedRecord()
    {
        startIn(0);
        frames(200);
        const int32_t keys[] = {kIxoKeyLeft,  kIxoKeySpace, kIxoKeyUp,
                                kIxoKeyRight, kIxoKeySpace, kIxoKeyDown};
        for (int n = 0; n < 5000 && !game->session()->over(); ++n) {
            const int32_t key = keys[n % 6];
            app.keyDown(key);
            frames(1 + n % 3);
            app.keyUp(key);
            frames(1 + n % 2);
        }
        EXPECT_TRUE(game->session()->over());
        mPlayed = ending();
        std::vector<uint8_t> record(game->session()->replayData(),
                                    game->session()->replayData() + KorPloReplay::kDataBytes);
        frames(1);
        app.postScreenMessage(kIxoMsgPopHandler);
        frames(1);
        backToMenu();
        return record;
    }

    Ending mPlayed;
};

// The built-in game of each mode (line clears, level changes, a won sprint), watched in frames
// of other lengths than the 16 ms step: longer, shorter, mixed, one far over a step.
TEST_F(ZorIZFrameRate, EveryModesGameEndsAlikeAtEveryFrameLength)
{
    const std::vector<std::vector<float>> patterns = {
        {0.016f},
        {0.030f},
        {0.005f},
        {0.030f, 0.047f, 0.004f, 0.016f, 0.1f, 1.0f / 60.0f},
    };
    for (int32_t mode = 0; mode < 4; ++mode) {
        std::vector<uint8_t> file = runFolderBytes(("pv0" + std::to_string(mode) + ".qvr").c_str());
        ASSERT_EQ(file.size(), size_t(ZorIZProfile::kBuiltInRecordBytes)) << mode;
        ZorIZProfile::scramble(file.data() + 1, int32_t(sizeof(GameRecord)));
        const std::vector<uint8_t> record(file.begin() + 1 + offsetof(GameRecord, replay),
                                          file.begin() + 1 + offsetof(GameRecord, replay) +
                                              KorPloReplay::kDataBytes);
        Ending                     first;
        for (const std::vector<float>& pattern : patterns) {
            size_t       next  = 0;
            const Ending ended = watch(
                record, [&] { return pattern[next++ % pattern.size()]; }, mode);
            if (&pattern == &patterns.front()) {
                first = ended;
                EXPECT_GT(first.lines, 10) << mode;
            }
            EXPECT_EQ(ended, first) << "mode " << mode << ", frames of " << pattern.front() << " s first, "
                                    << pattern.size() << " lengths";
        }
    }
}

// A game played here, watched at other frame lengths, ends as it was played.
TEST_F(ZorIZFrameRate, AWatchedGameEndsAsItWasPlayed)
{
    const std::vector<uint8_t> record = playedRecord();
    ASSERT_GT(mPlayed.pieces, 10);
    for (float dt : {0.016f, 0.030f, 0.0041f})
        EXPECT_EQ(watch(record, [&] { return dt; }), mPlayed) << dt;
}

// The program's own frame clock over frames slowed to 30 ms of real time each.
TEST_F(ZorIZFrameRate, AWatchedGameEndsAlikeWhenEveryFrameTakes30ms)
{
    const std::vector<uint8_t> record = playedRecord();
    ASSERT_GT(mPlayed.score, 0);
    IxoFrameClock clock;
    clock.tick();
    EXPECT_EQ(watch(record,
                    [&] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                        return clock.tick();
                    }),
              mPlayed);
}

} // namespace
