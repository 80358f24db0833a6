// The eight built-in recorded games the build made: each, watched through the resource manager and
// the replay holder, replays in a game session to exactly the game the maker recorded, and shows
// play worth watching: four-line clears, T-spins and combos at a person's pace, the all-time game
// better than today's.
#include "tests/game/GameFixtures.h"
#include "tests/support/PloFakeProfileHost.h"
#include "tests/tools/ModeRuleFiles.h"

#include "game/profile/ZorIZProfile.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "rules/harness/qeClearTally.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/harness/qeReplayData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The mode serves as index into cModes and as the mode the holder must report. The period picks
// the first or second group of four resource ids.
struct BuiltIn {
    const char* file;
    int         mode;
    int         period; // 0 today, 3 all time
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BuiltIn. Failures then name the file instead of dumping the struct's bytes.
void PrintTo(const BuiltIn& b, std::ostream* out)
{
    *out << b.file;
}

// The first digit of a name is the period and the second the mode: pv31.qvr is period 3, mode 1.
const BuiltIn cBuiltIns[] = {
    {"pv00.qvr", 0, 0}, {"pv01.qvr", 1, 0}, {"pv02.qvr", 2, 0}, {"pv03.qvr", 3, 0},
    {"pv30.qvr", 0, 3}, {"pv31.qvr", 1, 3}, {"pv32.qvr", 2, 3}, {"pv33.qvr", 3, 3},
};

// A file that can't be opened gives an empty vector and no error, so callers check the size before
// they use the bytes.
std::vector<uint8_t> runFile(const std::string& folder, const std::string& name)
{
    std::ifstream in(std::string(PLO_RUN_DIR) + "/rsrc/" + folder + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies the value out because the record starts one byte into its file, where a direct int32_t
// read could be misaligned. The bytes are taken in host order.
template <typename T> T fieldAt(const uint8_t* record, size_t offset)
{
    T value{};
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// The reset is static, so what it clears belongs to no single profile and could carry over from
// one file's test to the next. Resetting on both sides keeps the tests independent of their order.
class ZorIZBuiltInRecords : public ::testing::TestWithParam<BuiltIn> {
protected:
    void SetUp() override { ZorIZProfile::resetBuiltInRecords(); }
    void TearDown() override { ZorIZProfile::resetBuiltInRecords(); }
};

} // namespace

TEST_P(ZorIZBuiltInRecords, ReplaysToTheRecordedGame)
{
    const BuiltIn&   b     = GetParam();
    const ModeSetup& setup = cModes[b.mode];

    // The run folder's files behind a factory, as the game's factory serves them.
    GameResources              resources;
    const std::vector<uint8_t> file = runFile("QVR", b.file);
    ASSERT_EQ(file.size(), size_t(ZorIZProfile::kBuiltInRecordBytes))
        << "the build writes every recorded game";
    // Today's games take the first four ids and the all-time games the next four: pv32.qvr gets
    // the first id + 4 + 2.
    const int32_t id = ZorIZProfile::kBuiltInRecordFirstId + (b.period == 0 ? 0 : 4) + b.mode;
    resources.addPackedFile(id, b.file, file);
    resources.addPackedFile(setup.ruleId, setup.ruleFile, modeRuleBytes(setup.ruleFile));

    // No download and nothing cached: the failed download of the holder shows the built-in game.
    PloFakeProfileHost host;
    // The host and the profiles point at each other. The host is declared before them and the
    // resources before the host, so each outlives what uses it.
    ZorIZProfile       own(1, &host);
    host.own               = &own;
    host.gameFactoryObject = &resources.factory;
    ZorIZProfile       holder(0, &host);
    PloCommandRecorder screen;
    holder.downloadBest(b.mode, b.period, &screen);
    ASSERT_EQ(resources.os.serviceCalls().size(), 1u);
    // The fake platform leaves the call open, so the test sets its status itself. This has to come
    // before onServerAnswer, which acts on the finished call.
    resources.os.serviceCalls()[0].game->status = kIxoOSAnswerFailure;
    holder.onServerAnswer(kZorIZRequestBestGame);
    EXPECT_EQ(screen.commands, std::vector<int32_t>{kZorIZCommandDownloadAnswer});
    ASSERT_NE(holder.watchedRecord(), nullptr);
    EXPECT_EQ(holder.currentMode(), b.mode);
    EXPECT_GT(std::strlen(holder.displayName().getText()), 0u);
    EXPECT_EQ(std::strlen(holder.dateTextBuffer()), 10u);

    // The record as the holder left it in the resource's bytes: unscrambled, in host order.
    IxoResource* resource = resources.manager.findResource(id);
    ASSERT_NE(resource, nullptr);
    // The record begins after the file's first byte, hence the + 1.
    const uint8_t* record = static_cast<const IxoFileData*>(resource->product())->buffer().data() + 1;
    // Equal pointers, not just equal contents: the holder shows the resource's own bytes, so the
    // resource must stay loaded while the record is in use.
    EXPECT_EQ(holder.watchedRecord(), record + offsetof(GameRecord, replay));
    EXPECT_STREQ(reinterpret_cast<const char*>(record + offsetof(GameRecord, modeName)),
                 zorizModeName(b.mode));
    EXPECT_STREQ(reinterpret_cast<const char*>(record + offsetof(GameRecord, ruleSetName)), setup.ruleFile);

    RecordingGame game(setup.mode, resources.resource(setup.ruleId), setup.linesIndex, setup.rateIndex);
    ASSERT_TRUE(game.usable());
    ASSERT_TRUE(game.loadRecord(holder.watchedRecord(), GameRecord::kReplayBytes, 0x5EED));
    // The bound is an hour of frames at 60 a second, 216,000, so a replay that never ends can't
    // hang the test. The check after the loop tells a finished game from one that ran into the
    // bound.
    for (int frame = 0; frame < 3600 * 60 && !game.over(); ++frame)
        game.step(1.0f / 60.0f);
    ASSERT_TRUE(game.over());
    EXPECT_EQ(game.stats().score, fieldAt<int32_t>(record, offsetof(GameRecord, score)));
    EXPECT_EQ(game.stats().lines, fieldAt<int32_t>(record, offsetof(GameRecord, lines)));
    EXPECT_EQ(game.stats().level, fieldAt<int32_t>(record, offsetof(GameRecord, level)));
    EXPECT_EQ(game.stats().timeMs, fieldAt<int32_t>(record, offsetof(GameRecord, duration)));
    EXPECT_EQ(game.stats().piecesPerMinute, fieldAt<int32_t>(record, offsetof(GameRecord, qpm)));
    EXPECT_EQ(game.stats().linesPerMinute, fieldAt<int32_t>(record, offsetof(GameRecord, lpm)));
    // A game can also be over by being lost, which the figures above would not reveal.
    if (b.mode == 2) {
        EXPECT_TRUE(game.won()) << "a sprint record is a won sprint";
    }
    // Without this, a game and a record that are both all zeros would pass the comparisons.
    EXPECT_GT(game.stats().score, 0);

    // The figures the game-over screen shows, and the longest combo as the runner counts it.
    qeReplayData data;
    ASSERT_TRUE(data.parse(holder.watchedRecord(), GameRecord::kReplayBytes));
    const std::vector<uint8_t> rules = qeHeadlessMatch::unpack(modeRuleBytes(setup.ruleFile));
    qeHeadlessMatch            match;
    ASSERT_TRUE(match.load(rules.data(), rules.size()));
    qeClearTally::Listener clears;
    match.setListener(&clears);
    // The parsed stream may be shorter than the full stream, so a copy is padded with zeros to
    // 122,880 bytes; 125 bytes of input would gain 122,755.
    std::vector<uint8_t> stream(data.stream);
    stream.resize(KorPloReplay::kStreamBytes, 0);
    const qeHeadlessMatch::Summary replayed =
        match.replay(qeInputRecord::fromBuffer(stream.data(), stream.size()), data.seed, 0, 3600000);
    // The second replay runs without the session. Equal scores tie the tally's counts to the same
    // game before they are compared.
    EXPECT_EQ(replayed.score, game.stats().score);
    EXPECT_EQ(clears.tally.fourLineClears(), game.stats().fourLineClears);
    EXPECT_EQ(clears.tally.tSpins(), game.stats().tSpins);
    SCOPED_TRACE(clears.tally.text(replayed.pieces, replayed.gameTimeMs));
    // Written as a product to stay in whole numbers. With 100 lines cleared, ten four-line clears
    // give 400 >= 400 and pass, while nine give 360 and fail.
    if (b.mode != 2) {
        EXPECT_GE(10 * 4 * game.stats().fourLineClears, 4 * clears.tally.linesCleared())
            << "40 % by four-line clears";
        EXPECT_GE(game.stats().tSpins, 3);
        EXPECT_GE(clears.tally.longestCombo(), 3);
    }
    // 150 pieces a minute is one every 0.4 s. Mode 3 is exempt from this limit.
    if (b.mode != 3) {
        EXPECT_LE(game.stats().piecesPerMinute, 150);
    }
}

// The two games of a mode are different games, and the all-time one is the better.
TEST(ZorIZBuiltInRecordsOfAMode, AreTwoGamesTheAllTimeOneBetter)
{
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        std::vector<uint8_t> today   = runFile("QVR", "pv0" + std::to_string(mode) + ".qvr");
        std::vector<uint8_t> allTime = runFile("QVR", "pv3" + std::to_string(mode) + ".qvr");
        ASSERT_EQ(today.size(), size_t(ZorIZProfile::kBuiltInRecordBytes));
        ASSERT_EQ(allTime.size(), size_t(ZorIZProfile::kBuiltInRecordBytes));
        EXPECT_EQ(today[0], 0) << "written in the host's order";
        // Applied to the stored bytes, scramble yields the clear record, which the playable checks
        // below confirm. It must start after the first byte, which is not part of the record.
        ZorIZProfile::scramble(today.data() + 1, int32_t(sizeof(GameRecord)));
        ZorIZProfile::scramble(allTime.data() + 1, int32_t(sizeof(GameRecord)));
        const uint8_t* t       = today.data() + 1;
        const uint8_t* a       = allTime.data() + 1;
        const uint8_t* tReplay = t + offsetof(GameRecord, replay);
        const uint8_t* aReplay = a + offsetof(GameRecord, replay);
        EXPECT_TRUE(KorPloReplay::playable(tReplay, GameRecord::kReplayBytes, mode));
        EXPECT_TRUE(KorPloReplay::playable(aReplay, GameRecord::kReplayBytes, mode));
        EXPECT_NE(KorPloReplay::word(tReplay, KorPloReplay::kWordSeed),
                  KorPloReplay::word(aReplay, KorPloReplay::kWordSeed));
        // In mode 2 the better game is the shorter one, in the others the one with the higher
        // score. Both comparisons are strict, so a tie fails.
        if (mode == 2)
            EXPECT_LT(fieldAt<int32_t>(a, offsetof(GameRecord, duration)),
                      fieldAt<int32_t>(t, offsetof(GameRecord, duration)));
        else
            EXPECT_GT(fieldAt<int32_t>(a, offsetof(GameRecord, score)),
                      fieldAt<int32_t>(t, offsetof(GameRecord, score)));
    }
}

// Makes one test for each file, numbered in table order: the one ending in /4 is pv30.qvr.
INSTANTIATE_TEST_SUITE_P(EveryFile, ZorIZBuiltInRecords, ::testing::ValuesIn(cBuiltIns));
