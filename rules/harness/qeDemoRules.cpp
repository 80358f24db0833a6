// qeDemoRules: the records of the demo rule set and its file.
#include "rules/harness/qeDemoRules.h"

#include "rules/format/QpfWriter.h"
#include "rules/match/qeLockPhase.h"
#include "rules/match/qeRuleSet.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

// Builds a small rule set in memory and writes it out as the bytes of a rule file. The two timing
// presets differ only in the values they put into the phases and controls; pieces, field size and
// queue are the same for both. Callers pick a preset, directly or by name, and pass it to
// ruleFile, which fills the records first and emits them last.
constexpr int      kWidth       = 5;
constexpr int      kVisibleRows = 16;
constexpr uint16_t kQueueLength = 4;
constexpr uint32_t kMinoId      = 1;
constexpr int      kPivot       = 3; // the centre of the 7 x 7 piece grid, which turns about it

// Times are expression texts that ruleFile compiles, so 48/1000 is 48 ms. The last two numbers are
// plain tick counts.
const qeDemoRules::Timings kPaced = {
    "paced", "48/1000", "96/1000", "16/1000", "8/1000", "160/1000", qeLockPhase::kLimitedReset, 8, 2};
const qeDemoRules::Timings kInstant = {"instant", "0", "0", "0", "0", "400/1000", qeLockPhase::kAlwaysReset,
                                       4,         1};

// The seven pieces, by their cells in the stored grid.
const std::pair<int, int> kPieces[7][4] = {
    {{2, 3}, {3, 3}, {4, 3}, {5, 3}}, {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, {{2, 3}, {3, 3}, {4, 3}, {3, 4}},
    {{2, 3}, {3, 3}, {4, 3}, {2, 4}}, {{2, 3}, {3, 3}, {4, 3}, {4, 4}}, {{3, 3}, {4, 3}, {2, 4}, {3, 4}},
    {{2, 3}, {3, 3}, {3, 4}, {4, 4}},
};

} // namespace

const qeDemoRules::Timings& qeDemoRules::paced()
{
    return kPaced;
}
const qeDemoRules::Timings& qeDemoRules::instant()
{
    return kInstant;
}

const qeDemoRules::Timings* qeDemoRules::find(const char* name)
{
    // The match is exact, including case. The pointer returned refers to a constant that lives as
    // long as the program, so callers need not copy it.
    for (const Timings* t : {&kPaced, &kInstant})
        if (name && std::strcmp(name, t->name) == 0)
            return t;
    return nullptr;
}

std::vector<uint8_t> qeDemoRules::ruleFile(const Timings& t)
{
    qeRuleSet rules;
    auto      mino = std::make_unique<qeMino>();
    mino->setId(kMinoId);
    mino->mKindBits       = 1;
    // Taken before the move below, which empties mino. The piece grids point at this one object,
    // so it has to stay alive in rules until emit is done.
    const qeMino* theMino = mino.get();
    rules.mMinos.append(std::move(mino));
    rules.mMinos.complete();
    for (uint32_t id = 1; id <= 7; ++id) {
        auto piece = std::make_unique<qePlomirino>();
        piece->setId(id);
        piece->mWeight = 1;
        // The pairs are column then row, but the grid is indexed row first. Ids start at 1 and the
        // table at 0, hence id - 1.
        for (auto [x, y] : kPieces[id - 1])
            piece->mGrid[y][x] = theMino;
        piece->mMarkCount = 1;
        // The centre of a 7 x 7 grid stays put under quarter turns (6 - 3 = 3), so every direction
        // has the same mark.
        for (int d = 0; d < qePlomirino::kDirections; ++d) {
            piece->mMarkColumns[d][0] = kPivot;
            piece->mMarkRows[d][0]    = kPivot;
        }
        // Comes after the cells are filled in, and before the move hands the piece over.
        piece->computeRowMasks();
        rules.mPieces.append(std::move(piece));
    }
    rules.mPlayfieldData.mWidth  = kWidth;
    // The stored height is twice the visible one: 32 rows for 16 shown.
    rules.mPlayfieldData.mHeight = 2 * kVisibleRows;
    rules.mGameData.mQueueLength = kQueueLength;
    rules.mControls.mEnableHold.compileText("1");
    rules.mControls.mEnableHardDrop.compileText("1");
    rules.mControls.mMoveDelay    = t.moveDelay;
    rules.mControls.mMoveRepeat   = t.moveRepeat;
    // Rotation has no timings of its own in a preset and repeats at the same pace as movement.
    rules.mControls.mRotateDelay  = t.moveDelay;
    rules.mControls.mRotateRepeat = t.moveRepeat;
    rules.mGeneration.mDelay.compileText(t.generationDelay);
    rules.mGeneration.mStartX.compileText("1");
    rules.mGeneration.mStartY.compileText("0");
    rules.mFalling.mFallSpeed.compileText(t.fallSpeed);
    rules.mFalling.mSoftSpeed.compileText(t.softSpeed);
    rules.mFalling.mHardSpeed.compileText(t.hardSpeed);
    rules.mFalling.mTolerance.compileText("0");
    rules.mLock.mVersion = qeLockPhase::kResetModeVersion;
    rules.mLock.mDelay.compileText(t.lockDelay);
    rules.mLock.mResetMode = t.resetMode;
    rules.mLock.mExtendedCount.compileText("8");

    qeEmitPlan plan;
    plan.keep = {qeTag("fldd"), qeTag("ctrl"), qeTag("data"), qeTag("pgen"), qeTag("pfal"), qeTag("plok")};
    QpfWriter out;
    rules.emit(out, plan);
    // data() gives a reference into the local writer; returning by value copies the bytes out
    // before it is destroyed.
    return out.data();
}
