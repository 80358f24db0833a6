// Tests of the phase chunks and the piece-event chunk: written, read back, and read from bytes
// laid out by hand.
#include "rules/format/KorPloMemoryReader.h"
#include "rules/format/QpfWriter.h"
#include "rules/match/qeRuleSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The reader is built over the vector's own storage and is a local, so both only have to last for
// this call. The result of load() is handed back untouched; callers print rules.lastReport() when
// it is false.
bool loadBytes(qeRuleSet& rules, const std::vector<uint8_t>& bytes)
{
    KorPloMemoryReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return rules.load(reader, nullptr);
}

// Every phase of the source and its piece events.
std::vector<uint8_t> phaseFile(const qeRuleSet& source)
{
    // The keep list decides which chunks go out: the piece events plus the tag each phase reports
    // for itself through chunkName(). The ids must stay within 1 to 10, because phase() gives null
    // outside that range and the result is dereferenced here without a check.
    qeEmitPlan plan;
    plan.keep = {qeTag("pcev")};
    for (int id = 1; id <= 10; ++id)
        plan.keep.push_back(qeTagOf(source.phase(id)->chunkName()));
    QpfWriter out;
    source.emit(out, plan);
    return out.data();
}

// Sets the four fields every phase shares. The phase's short name goes into both scripts, so text
// that ended up in the wrong phase, or begin and end swapped, would show up in the comparison
// after loading.
void commonPart(qePhase& phase, const std::string& name, uint16_t version)
{
    phase.mFirstByte = 9;
    phase.mBegin.compileText(("!" + name + " begin").c_str());
    phase.mEnd.compileText(("!" + name + " end").c_str());
    phase.mVersion = version;
}

TEST(qePhaseChunks, EveryPhaseAndThePieceEventsComeBackAsWritten)
{
    qeRuleSet         source;
    const char* const names[] = {"gen", "fal", "lok", "pat", "tr8", "anm", "elm", "sol", "gvt", "cmp"};
    // Ids 3 (lock) and 8 (solidify) need version 2: the limited reset mode with its count, and the
    // per-cell script, are only carried from that version on. With version 1 the values set below
    // would not come back.
    for (int id = 1; id <= 10; ++id)
        commonPart(*source.phase(id), names[id - 1], id == 3 || id == 8 ? 2 : 1);
    source.mGeneration.mDelay.compileText("level*0.1");
    source.mGeneration.mStartX.compileText("4");
    source.mGeneration.mStartY.compileText("-1");
    source.mGeneration.mRotationMode = qeGenerationPhase::kTurning;
    source.mFalling.mFallSpeed.compileText("1/(level+1)");
    source.mFalling.mSoftSpeed.compileText("0.02");
    source.mFalling.mTolerance.compileText("0.25");
    source.mFalling.mHardSpeed.compileText("0");
    source.mLock.mDelay.compileText("0.5");
    source.mLock.mResetMode = qeLockPhase::kLimitedReset;
    source.mLock.mExtendedCount.compileText("15");
    // The two slots get opposite settings, so mixing them up would fail. Slot 0 has all minos on,
    // mask 0x80000001 and no run expression; slot 1 has all minos off, a run expression, and mask
    // 0x00000002, since the shift drops the top bit.
    for (int k = 0; k < 2; ++k) {
        source.mIterate.mAllMinos[k] = k == 0;
        source.mIterate.mMinoMask[k] = 0x80000001u << k;
        source.mIterate.mMinoIterate[k].compileText(k ? "!second" : "!first");
        source.mIterate.mHasRunExpression[k] = k == 1;
    }
    source.mIterate.mRunExpression[1].compileText("lines>3");
    // All four bytes differ and the top bit is set, so a byte lost or moved between writer and
    // reader changes the value.
    source.mAnimate.mAnimationId = 0xdeadbeef;
    source.mEliminate.mCollapseScript.compileText("!collapse");
    source.mEliminate.mFallSpeed.compileText("0.05");
    source.mEliminate.mFallScript.compileText("!fall");
    source.mEliminate.mNoCollapse = true;
    source.mEliminate.mLandScript.compileText("!land");
    source.mSolidify.mAllMinos = true;
    source.mSolidify.mMinoMask = 6;
    source.mSolidify.mMinoIterate.compileText("!solid");
    source.mGravity.mEnabled = true;
    source.mGravity.mFallSpeed.compileText("0.1");
    source.mGravity.mLandScript.compileText("!landed");
    // Each slot's script is its own event name, so a table read back shifted by one entry would
    // not match.
    for (int k = 0; k < qePieceEvents::kEventCount; ++k)
        source.mPieceEvents.mScripts[k].compileText((std::string("!") + qePieceEvents::name(k)).c_str());
    source.mPieceEvents.mUnused = 77;

    qeRuleSet rules;
    // Asserted rather than expected: after a failed load the field comparisons below would say
    // nothing useful.
    ASSERT_TRUE(loadBytes(rules, phaseFile(source))) << rules.lastReport();
    for (int id = 1; id <= 10; ++id) {
        EXPECT_EQ(rules.phase(id)->mFirstByte, 9) << id;
        EXPECT_EQ(rules.phase(id)->mBegin.source(), source.phase(id)->mBegin.source()) << id;
        EXPECT_EQ(rules.phase(id)->mEnd.source(), source.phase(id)->mEnd.source()) << id;
        EXPECT_EQ(rules.phase(id)->mVersion, source.phase(id)->mVersion) << id;
    }
    EXPECT_EQ(rules.mGeneration.mDelay.source(), "level*0.1");
    EXPECT_EQ(rules.mGeneration.mStartX.source(), "4");
    EXPECT_EQ(rules.mGeneration.mStartY.source(), "-1");
    EXPECT_EQ(rules.mGeneration.mRotationMode, qeGenerationPhase::kTurning);
    EXPECT_EQ(rules.mFalling.mFallSpeed.source(), "1/(level+1)");
    EXPECT_EQ(rules.mFalling.mSoftSpeed.source(), "0.02");
    EXPECT_EQ(rules.mFalling.mTolerance.source(), "0.25");
    EXPECT_EQ(rules.mFalling.mHardSpeed.source(), "0");
    EXPECT_EQ(rules.mLock.mDelay.source(), "0.5");
    EXPECT_EQ(rules.mLock.mResetMode, qeLockPhase::kLimitedReset);
    EXPECT_EQ(rules.mLock.mExtendedCount.source(), "15");
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(rules.mIterate.mAllMinos[k], source.mIterate.mAllMinos[k]);
        EXPECT_EQ(rules.mIterate.mMinoMask[k], source.mIterate.mMinoMask[k]);
        EXPECT_EQ(rules.mIterate.mMinoIterate[k].source(), source.mIterate.mMinoIterate[k].source());
        EXPECT_EQ(rules.mIterate.mHasRunExpression[k], source.mIterate.mHasRunExpression[k]);
    }
    // Only slot 1 was given a run expression, so only that one is compared.
    EXPECT_EQ(rules.mIterate.mRunExpression[1].source(), "lines>3");
    EXPECT_EQ(rules.mAnimate.mAnimationId, 0xdeadbeefu);
    EXPECT_EQ(rules.mEliminate.mCollapseScript.source(), "!collapse");
    EXPECT_EQ(rules.mEliminate.mFallSpeed.source(), "0.05");
    EXPECT_EQ(rules.mEliminate.mFallScript.source(), "!fall");
    EXPECT_TRUE(rules.mEliminate.mNoCollapse);
    EXPECT_EQ(rules.mEliminate.mLandScript.source(), "!land");
    EXPECT_TRUE(rules.mSolidify.mAllMinos);
    EXPECT_EQ(rules.mSolidify.mMinoMask, 6u);
    EXPECT_EQ(rules.mSolidify.mMinoIterate.source(), "!solid");
    EXPECT_TRUE(rules.mGravity.mEnabled);
    EXPECT_EQ(rules.mGravity.mFallSpeed.source(), "0.1");
    EXPECT_EQ(rules.mGravity.mLandScript.source(), "!landed");
    EXPECT_EQ(rules.mPieceEvents.mUnused, 77);
    for (int k = 0; k < qePieceEvents::kEventCount; ++k)
        EXPECT_EQ(rules.mPieceEvents.mScripts[k].source(), std::string("!") + qePieceEvents::name(k));
}

TEST(qePhaseChunks, PhaseNumbersOutsideOneToTenHaveNoPhase)
{
    qeRuleSet rules;
    EXPECT_EQ(rules.phase(0), nullptr);
    EXPECT_EQ(rules.phase(11), nullptr);
    EXPECT_EQ(rules.phase(-1), nullptr);
    // Comparing addresses shows that phase() returns the rule set's own members, not copies. The
    // other tests depend on this when they fill a phase through phase(id) and read it through the
    // named member.
    EXPECT_EQ(rules.phase(1), &rules.mGeneration);
    EXPECT_EQ(rules.phase(10), &rules.mComplete);
    EXPECT_EQ(rules.mLock.mResetMode, qeLockPhase::kAlwaysReset); // until a chunk says otherwise
}

// The lock chunk by hand: the common part, then the delay, then the reset fields by version.
std::vector<uint8_t> lockChunk(uint16_t version, std::vector<uint8_t> tail)
{
    // File magic, chunk tag, then the common part. The version is stored high byte first, so
    // version 2 becomes 0, 2. Script lengths take two bytes, while the delay expression has a
    // one-byte length, here 3.
    std::vector<uint8_t> bytes = {'q',
                                  'p',
                                  'f',
                                  '2',
                                  'p',
                                  'l',
                                  'o',
                                  'k',
                                  0, // ignored byte
                                  0,
                                  0,
                                  0,
                                  0, // empty begin and end scripts
                                  uint8_t(version >> 8),
                                  uint8_t(version),
                                  3,
                                  '1',
                                  '/',
                                  '2'}; // delay "1/2"
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    // The closing tag follows the tail directly. A reader that took too few or too many tail bytes
    // for the version would not find it where the next tag is due.
    for (char c : std::string("xxxx"))
        bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

TEST(qePhaseChunks, LockResetModeByVersion)
{
    struct Case {
        uint16_t             version;
        std::vector<uint8_t> tail;
        uint8_t              mode;
        std::string          extended;
    };
    // The same byte means different things by version. In version 1 it is a flag: zero is no
    // reset, anything else always reset. From version 2 it is the mode itself, and only mode 1,
    // limited reset, is followed by a length-prefixed count: {1, 2, '1', '0'} gives "10".
    const Case cases[] = {
        {0, {1}, qeLockPhase::kAlwaysReset, ""},
        {1, {0}, qeLockPhase::kNoReset, ""},
        {1, {7}, qeLockPhase::kAlwaysReset, ""}, // any non-zero flag
        {2, {0}, qeLockPhase::kNoReset, ""},
        {2, {2}, qeLockPhase::kAlwaysReset, ""},
        {2, {1, 2, '1', '0'}, qeLockPhase::kLimitedReset, "10"},
        {3, {1, 1, '4'}, qeLockPhase::kLimitedReset, "4"},
    };
    for (const Case& c : cases) {
        // A fresh rule set per case keeps a mode or count loaded earlier from satisfying a later
        // check.
        qeRuleSet rules;
        EXPECT_TRUE(loadBytes(rules, lockChunk(c.version, c.tail))) << c.version << " " << rules.lastReport();
        EXPECT_EQ(rules.mLock.mDelay.source(), "1/2");
        EXPECT_EQ(rules.mLock.mResetMode, c.mode) << c.version;
        EXPECT_EQ(rules.mLock.mExtendedCount.source(), c.extended) << c.version;
    }
}

TEST(qePhaseChunks, GenerationChunkByHand)
{
    // After the version come three expressions with one-byte lengths, in the order delay, start
    // column, start row: "0", "-3" and "1.5". The rotation mode is a single byte at the end.
    const std::vector<uint8_t> bytes = {'q', 'p', 'f', '2', 'p', 'g', 'e', 'n',
                                        5,                          // ignored byte
                                        0,   2,   '!', 'a', 0,   0, // begin "!a", no end script
                                        0,   1,                     // version 1
                                        1,   '0', 2,   '-', '3', 3,   '1', '.', '5',
                                        2, // turning by presses
                                        'x', 'x', 'x', 'x'};
    qeRuleSet                  rules;
    ASSERT_TRUE(loadBytes(rules, bytes)) << rules.lastReport();
    EXPECT_EQ(rules.mGeneration.mBegin.source(), "!a");
    EXPECT_TRUE(rules.mGeneration.mEnd.empty());
    EXPECT_EQ(rules.mGeneration.mDelay.source(), "0");
    EXPECT_EQ(rules.mGeneration.mStartX.source(), "-3");
    EXPECT_EQ(rules.mGeneration.mStartY.source(), "1.5");
    EXPECT_EQ(rules.mGeneration.mRotationMode, qeGenerationPhase::kTurning);

    // emit() writes only the chunk body, so the magic and both tags are added by hand. Equality
    // with the input also shows that the ignored byte, 5, is kept and written back.
    QpfWriter out;
    out.magic();
    out.tag("pgen");
    rules.mGeneration.emit(out);
    out.tag("xxxx");
    EXPECT_EQ(out.data(), bytes);
}

TEST(qePhaseChunks, SolidifyBeforeVersionTwoHasNoPerCellScript)
{
    QpfWriter out;
    out.magic();
    out.tag("psol");
    qeSolidifyPhase old;
    // The version has to be set before emit(), which uses it to choose the fields it writes.
    old.mVersion  = 1;
    old.mAllMinos = true; // not written for this version
    old.mMinoIterate.compileText("!x");
    old.emit(out);
    out.tag("pcmp"); // the next chunk still lines up
    qeCompletePhase complete;
    complete.mBegin.compileText("!done");
    complete.emit(out);
    out.finish();
    qeRuleSet rules;
    ASSERT_TRUE(loadBytes(rules, out.data())) << rules.lastReport();
    // Both values were set on the phase that was written, yet the loaded one has neither, so they
    // were left out of the file.
    EXPECT_FALSE(rules.mSolidify.mAllMinos);
    EXPECT_TRUE(rules.mSolidify.mMinoIterate.empty());
    EXPECT_EQ(rules.mComplete.mBegin.source(), "!done");
}

TEST(qePhaseChunks, ATruncatedPhaseChunkReadsZerosAndTheFileFails)
{
    // The bytes stop after the ignored byte and the first half of the two-byte begin-script
    // length. Everything after that, including the closing tag, is absent, so load() must report
    // failure while the fall speed stays empty.
    const std::vector<uint8_t> bytes = {'q', 'p', 'f', '2', 'p', 'f', 'a', 'l', 0, 0};
    qeRuleSet                  rules;
    EXPECT_FALSE(loadBytes(rules, bytes));
    EXPECT_TRUE(rules.mFalling.mFallSpeed.empty());
}

} // namespace
