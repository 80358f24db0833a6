// The word-wise state hash against the byte-wise one it replaced, kept here as the oracle: over
// many random games of the demo and mode rule files, two steps have the same state by one
// exactly when they have it by the other, and the games reach many different states.
#include "ModeRuleFiles.h"

#include "rules/data/qePlomirino.h"
#include "rules/harness/qeDemoRules.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/harness/qeStateHash.h"
#include "rules/lang/qeDArray.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// FNV-1a over the big-endian bytes of every word, the cells read one call at a time.
class ByteStateHash {
public:
    // Starts afresh on each call, so one object can serve a whole game. The words go in a fixed
    // order, and two states compare equal only if every word matches, apart from a chance
    // collision.
    uint64_t of(qePlayfield& match)
    {
        mHash = 0xcbf29ce484222325ull;
        word(0x53544154);
        word(uint32_t(match.gameTimeMs()));
        word(uint32_t(match.phaseId()));
        word(uint32_t(match.phaseTimeMs()));
        word(uint32_t(match.levelTimeMs()));
        word(uint32_t(match.level()));
        word(uint32_t(match.lines()));
        word(uint32_t(match.endState()));
        for (int y = 0; y < match.height(); ++y)
            for (int x = 0; x < match.width(); ++x) {
                const qeCell* cell = match.cellAt(x, y);
                word(cell->minoId());
                word(uint32_t(cell->mValue));
                // Flags in kKeptByReset are left out, so two cells that differ only in those count
                // as the same state.
                const uint32_t flags = cell->mFlags & ~qeCell::kKeptByReset;
                // Packs three values into one word: the flags from bit 16 up, the join mask in
                // bits 8 to 15 and the stick mask below. Flags 3, join mask 5 and stick mask 2
                // give 0x00030502.
                word(flags << 16 | uint32_t(cell->mJoinMask) << 8 | cell->mStickMask);
            }
        for (int k = 0; k < qeDArray::kSize; ++k) {
            const float d = match.getD(k);
            uint32_t    bits;
            // Takes the float's bits as they are, without rounding, so even 0 and -0 hash
            // differently.
            std::memcpy(&bits, &d, sizeof bits);
            word(bits);
        }
        if (const qePlayer* player = match.player()) {
            word(uint32_t(player->score()));
            word(uint32_t(player->gain()));
            word(uint32_t(player->goal()));
            word(player->polledInput());
            if (const qePiece* piece = player->activePiece()) {
                word(piece->shape() ? piece->shape()->id() : 0);
                word(uint32_t(piece->column()));
                word(uint32_t(piece->rowMillionths()));
                word(uint32_t(piece->direction()));
            } else {
                // Marks that there is no active piece, where a piece without a shape gives 0 as
                // its first word.
                word(0xFFFFFFFFu);
            }
        }
        qePieceQueue& queue = match.queue();
        // The count goes in before the pieces, so a longer queue differs from a shorter one before
        // any id is read.
        word(uint32_t(queue.count()));
        word(uint32_t(queue.nextDirection()));
        for (int k = 0; k < queue.count(); ++k) {
            const qePlomirino* next = queue.peek(k);
            // A place in the queue without a piece still adds a word, which keeps the later ones
            // in position.
            word(next ? next->id() : 0);
        }
        word(match.heldPiece() ? match.heldPiece()->id() : 0);
        return mHash;
    }

private:
    // Feeds the highest byte first, whatever the machine's byte order: 0x00030502 goes in as 00,
    // 03, 05, 02.
    void word(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8) {
            mHash ^= uint8_t(value >> shift);
            // Follows the XOR, as FNV-1a requires; the other order would be a different hash. The
            // product wraps at 64 bits, which is well defined for an unsigned type.
            mHash *= 0x100000001b3ull;
        }
    }
    uint64_t mHash = 0;
};

// Compares two hashes by which states they hold equal, since their values themselves differ. Each
// old value must go with one new value and the other way round.
struct Agreement {
    // Both directions are needed. The first map catches a new hash that splits one old state in
    // two; the second catches one that merges two old states, as it would if it left out a field.
    std::map<uint64_t, uint64_t> oldToNew, newToOld;
    int                          steps = 0, mismatches = 0;

    void add(uint64_t oldHash, uint64_t newHash)
    {
        ++steps;
        // emplace keeps an entry that is already there, so the result points at the first partner
        // seen for this hash. After the pairs (A, 1) and (A, 2), the map still holds 1 for A, and
        // the second pair is a mismatch.
        const auto a = oldToNew.emplace(oldHash, newHash);
        const auto b = newToOld.emplace(newHash, oldHash);
        // Adds at most 1 for a step, even when both directions disagree.
        mismatches += a.first->second != newHash || b.first->second != oldHash;
    }
};

// Everything random follows from the game's number, so a failing run repeats exactly. The results
// add up in the caller's agreement.
void playRandomGames(qeHeadlessMatch& match, int games, uint32_t limitMs, Agreement& agreement)
{
    for (int game = 0; game < games; ++game) {
        // Keys held for a random number of steps, then others: a random player.
        uint32_t state = 0x2545f491u * uint32_t(game + 1);
        // A xorshift generator, which would stay at 0 for ever if it started there. The seed is an
        // odd constant times game + 1, which is not 0 for any game number used here.
        auto     next  = [&] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        int32_t                          changeAt = 0;
        const qeHeadlessMatch::KeySource keys     = [&](int32_t gameTimeMs, uint8_t& held) {
            // Returning false leaves held as it was, so the same keys stay down until changeAt.
            if (gameTimeMs < changeAt)
                return false;
            // Holds the next keys for 16 to 192 ms: the remainder runs from 0 to 11, so the factor
            // runs from 1 to 12.
            changeAt = gameTimeMs + 16 * int32_t(1 + next() % 12);
            // A bit survives only if it is set in both draws, about one time in four, so few keys
            // are down at once. The mask keeps the lower seven bits.
            held     = uint8_t(next() & next() & 0x7F);
            return true;
        };
        ByteStateHash oracle;
        // Both hashes read the match at the same moment, with no step between them. The new hash
        // gets a fresh object each time.
        const auto    afterStep = [&] {
            qeStateHash fresh;
            fresh.add(*match.match());
            agreement.add(oracle.of(*match.match()), fresh.value());
        };
        // The multiplier is odd, so the first argument differs from game to game even after it
        // wraps at 16 bits. The second runs through 0, 1 and 2.
        match.drive(uint16_t(game * 7919 + 1), game % 3, limitMs, keys, afterStep);
    }
}

} // namespace

TEST(qeStateHash, AgreesWithTheByteWiseHashOverRandomGames)
{
    // Shared by all rule files, so states from different files are held against each other as
    // well.
    Agreement agreement;
    for (const qeDemoRules::Timings* timings : {&qeDemoRules::paced(), &qeDemoRules::instant()}) {
        qeHeadlessMatch            match;
        const std::vector<uint8_t> bytes = qeDemoRules::ruleFile(*timings);
        ASSERT_TRUE(match.load(bytes.data(), bytes.size())) << match.report();
        match.setSimpleFieldCycle(true);
        playRandomGames(match, 60, 60000, agreement);
    }
    for (const ModeRuleFile& mode : kModeRuleFiles) {
        SCOPED_TRACE(mode.name);
        qeHeadlessMatch            match;
        const std::vector<uint8_t> bytes = qeHeadlessMatch::unpack(modeRuleBytes(mode.file));
        ASSERT_TRUE(match.load(bytes.data(), bytes.size())) << match.report();
        playRandomGames(match, 25, 60000, agreement);
    }
    EXPECT_EQ(agreement.mismatches, 0);
    // Real games: most steps are states of their own, so a hash that forgot a field would show.
    EXPECT_GT(agreement.steps, 60000);
    EXPECT_GT(agreement.oldToNew.size(), size_t(agreement.steps) / 2);
}

// The runs compare by the hash; without the state check the summary says so and still plays
// the same game.
TEST(qeStateHash, TheStateCheckIsOptionalAndChangesNoGame)
{
    qeHeadlessMatch            match;
    const std::vector<uint8_t> bytes = qeHeadlessMatch::unpack(modeRuleBytes("QPF_m.gvr"));
    ASSERT_TRUE(match.load(bytes.data(), bytes.size())) << match.report();
    // One timeline serves both runs, so the state check is the only thing that differs between
    // them.
    const qeInputTimeline          keys    = qeInputTimeline::random(11, 120000);
    const qeHeadlessMatch::Summary checked = match.play(3, 0, keys, 120000);
    // The first run was made with the check on, which is the default; this affects the runs that
    // follow.
    match.setStateCheck(false);
    const qeHeadlessMatch::Summary plain = match.play(3, 0, keys, 120000);
    EXPECT_NE(checked.stateHash, 0u);
    EXPECT_EQ(plain.stateHash, 0u);
    // The summaries do not count as the same game although the play was identical, because one has
    // no state hash. Compare only runs made with the same setting.
    EXPECT_FALSE(plain.sameGame(checked));
    // The trace hash, score and step count do not depend on the state check, so they show that the
    // play itself did not change.
    EXPECT_EQ(plain.traceHash, checked.traceHash);
    EXPECT_EQ(plain.score, checked.score);
    EXPECT_EQ(plain.steps, checked.steps);
    EXPECT_NE(checked.line().find(" state "), std::string::npos);
    EXPECT_NE(plain.line().find(" state off"), std::string::npos);
}
