// The rule compiler end to end: sources compiled, written, read back by the engine, packed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/IxoBuffer.h"
#include "rules/format/KorPloMemoryReader.h"
#include "rules/format/qeNameHash.h"
#include "rules/match/qePattern.h"
#include "rules/match/qeRuleSet.h"
#include "tools/rulec/qeRuleCompiler.h"
#include "tools/rulec/qeRuleVerifier.h"

namespace {

// Compiles rule sources from the fixture folder, loads the bytes with the engine's own reader and
// compares what comes out with what the source says. compileFixture returns the bytes and the
// model they were written from, and load turns the bytes into a qeRuleSet whose fields can be
// checked. The verifier tests work on the same pair: they change a copy of the model or shorten
// the bytes and expect the comparison to fail. The checksum tests pin the packed output, so a
// changed byte is noticed even where the fields still read back equal.
const std::string kFixtures = std::string(PLO_SOURCE_DIR) + "/tests/tools/fixtures";

// Keeps the diagnostics beside the result so a failed assertion on ok can print why the source was
// refused. The output is read only after ok has been asserted.
struct Compiled {
    bool                   ok = false;
    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output output;
};

// Takes a name relative to the fixture folder. It asserts nothing itself, so the caller has to
// check ok before using the output.
Compiled compileFixture(const std::string& name)
{
    Compiled c;
    c.ok = qeRuleCompiler::compileFile(kFixtures + "/" + name, c.output, c.diagnostics);
    return c;
}

// Expects the plain qpf bytes, not the ones pack returns. The reader is built over the vector's
// own memory and lives only for this call.
bool load(const std::vector<uint8_t>& bytes, qeRuleSet& rules)
{
    KorPloMemoryReader reader(bytes.data(), uint32_t(bytes.size()));
    return rules.load(reader, nullptr);
}

// Follows the list's links from the first object, counting from 0, and gives null when the list is
// too short. With index 1 it steps once and returns the second object. The cast is unchecked, so
// the caller must name the class the list really holds.
template <class T> const T* nth(const qeObjectList& list, int index)
{
    qeObject* o = list.first();
    while (o && index-- > 0)
        o = o->next();
    return static_cast<const T*>(o);
}

// Reads a null mino as id 0, so an empty grid cell can be compared like a filled one.
uint32_t idOf(const qeMino* mino)
{
    return mino ? mino->id() : 0;
}

// Each pointer found in the rule set is asserted before its fields are read, because a missing
// record must end the test here and not crash it. A field added to the fixture needs its
// expectation in this test as well.
TEST(qeRuleCompiler, SampleRulesReadBackFieldByField)
{
    Compiled c = compileFixture("every-record.rules");
    ASSERT_TRUE(c.ok) << c.diagnostics.format();
    // Success alone is not enough: a diagnostic that does not stop the compile would still fail
    // the test here.
    EXPECT_EQ(c.diagnostics.entries().size(), 0u) << c.diagnostics.format();
    qeRuleSet rules;
    ASSERT_TRUE(load(c.output.qpf, rules));

    // Minos from the shared include, read once although included twice.
    ASSERT_EQ(rules.mMinos.count(), 2);
    // Minos are looked up by id, not by position: ids 6 and 8 belong to a list of only two.
    const qeMino* t    = rules.mMinos.find(6);
    const qeMino* gray = rules.mMinos.find(8);
    ASSERT_TRUE(t && gray);
    EXPECT_EQ(t->mKindBits, 1u);
    EXPECT_EQ(t->mD[1], 0.5f);
    EXPECT_EQ(t->mD[9], 2.0f);
    EXPECT_EQ(t->mLockedImageName, "mino-t-locked");
    EXPECT_EQ(t->mDyingImageName, "");
    EXPECT_EQ(t->mDealMutationTarget, 8u);
    EXPECT_EQ(t->mDealMutationChance, 25);
    EXPECT_EQ(t->mMutateTarget, 8u);
    EXPECT_TRUE(gray->mAnchored);
    EXPECT_EQ(gray->mDyingImageName, "mino-gray-dying");
    EXPECT_TRUE(rules.mMinos.mStickNeedsEqual);
    EXPECT_FALSE(rules.mMinos.mJoinNeedsEqual);
    EXPECT_EQ(rules.mMinos.mRelations[0][0], qeMinoList::kJoinAndStick);
    EXPECT_EQ(rules.mMinos.mRelations[1][0], qeMinoList::kStickOnly);
    // The relation has a direction: gray sticks to t while t does not stick to gray, so swapping
    // the arguments must change the answer.
    EXPECT_TRUE(rules.mMinos.sticks(gray, t));
    EXPECT_FALSE(rules.mMinos.sticks(t, gray));

    const qePlomirino* tPiece = rules.pieceDefinition(1);
    ASSERT_NE(tPiece, nullptr);
    EXPECT_EQ(tPiece->mWeight, 3);
    EXPECT_EQ(idOf(tPiece->mGrid[2][3]), 6u);
    EXPECT_EQ(idOf(tPiece->mGrid[3][2]), 6u);
    EXPECT_EQ(idOf(tPiece->mGrid[2][2]), 0u);
    const qePlomirino* block = rules.pieceDefinition(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->mMarkCount, 2);
    EXPECT_EQ(block->mark(1, 1), (qePlomirino::Point{2, 4}));
    EXPECT_EQ(block->rotationEntry(2, 0), 1);

    const qeTrash* garbage = rules.garbageBlock(1);
    ASSERT_NE(garbage, nullptr);
    EXPECT_EQ(garbage->mWidth, 10);
    EXPECT_EQ(garbage->mHeight, 2);
    // The column comes first. Column 4 is a hole in row 0 and filled in row 1, which shows that
    // the two rows are kept apart.
    EXPECT_EQ(garbage->minoAt(4, 0), nullptr);
    EXPECT_EQ(garbage->minoAt(4, 1), gray);

    const qeShape* shape = nth<qeShape>(rules.mShapes, 0);
    ASSERT_NE(shape, nullptr);
    // The stamp is the four corners of a 3 x 3 square around the anchor at (1, 1). The middle, an
    // edge and a cell outside the square must stay clear.
    EXPECT_TRUE(shape->mStamp[0][0] && shape->mStamp[0][2] && shape->mStamp[2][0] && shape->mStamp[2][2]);
    EXPECT_FALSE(shape->mStamp[1][1] || shape->mStamp[0][1] || shape->mStamp[3][0]);
    EXPECT_EQ(shape->mAnchorColumn, 1);
    EXPECT_EQ(shape->mAnchorRow, 1);

    const qeSequence* sequence = nth<qeSequence>(rules.mSequences, 0);
    ASSERT_NE(sequence, nullptr);
    // Piece 1 stands in the list twice; both the repeat and the order must survive.
    EXPECT_EQ(sequence->mIds, (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_EQ(nth<qeSFX>(rules.mSounds, 0)->mSoundName, "sfx-lock.wav");
    EXPECT_EQ(nth<qeSong>(rules.mSongs, 0)->mMusicName, "theme.m4a");

    const qeAnimation* animation = rules.animation(1);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->mDuration, 500);
    EXPECT_EQ(animation->mScript.source(), "mark2 mino");

    EXPECT_EQ(rules.mPlayfieldData.mWidth, 10);
    EXPECT_EQ(rules.mPlayfieldData.mHeight, 40);
    EXPECT_EQ(rules.mPlayfieldData.mGarbage1Mino, 8u);
    // The doubled backslash is C++ escaping; the expression text itself holds a single one.
    EXPECT_EQ(rules.mPlayfieldData.mGarbage2Count.source(), "level\\5");

    const qeLayout* layout = rules.layout(1);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->mWidth, 10u);
    ASSERT_EQ(layout->mHeight, 3u);
    // Column 0 of row 2 is the left end of the last of three rows. In the model's flat cell list
    // this is index 2 * 10 + 0 = 20, the cell the verifier test below changes.
    const qeLayout::Cell* corner = layout->cellAt(0, 2);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->mino, gray);
    EXPECT_EQ(corner->value, 7u);
    // The flags are 0x10 + 0x40 = 80, the same bits as the stick mask, while the join mask holds
    // only 16.
    EXPECT_EQ(corner->flags, 0x10 | 0x40);
    EXPECT_EQ(corner->joinMask, 16);
    EXPECT_EQ(corner->stickMask, 16 | 64);
    ASSERT_EQ(layout->mPieces.size(), 2u);
    EXPECT_EQ(idOf(layout->mPieces[0]->mGrid[3][3]), 6u);
    EXPECT_EQ(idOf(layout->mPieces[1]->mGrid[3][3]), 8u);

    EXPECT_EQ(rules.mLevels.mStartScript.source(), "!evt:lvl");
    const qeLevel* level = nth<qeLevel>(rules.mLevels, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->mGarbageBlockId, 1u);
    const qeCustomEvent* event = nth<qeCustomEvent>(rules.mEvents, 0);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mMode, qeCustomEvent::kGameTime);
    EXPECT_EQ(event->mExecTime.source(), "600");

    // Control times in ticks come back as exactly those tick counts.
    EXPECT_EQ(rules.mControls.mMoveDelay, 10);
    EXPECT_EQ(rules.mControls.mMoveRepeat, 2);
    EXPECT_EQ(rules.mControls.mRotateDelay, 0);
    EXPECT_EQ(rules.mControls.mRotateRepeat, 1);
    EXPECT_EQ(rules.mControls.mEnableHardDrop.source(), "level<19");

    EXPECT_TRUE(rules.mGameData.usesLevelList());
    EXPECT_TRUE(rules.mGameData.mBagMode);
    EXPECT_EQ(rules.mGameData.mQueueLength, 5);
    EXPECT_EQ(rules.mGameData.mMediaName, "backdrop");
    // Lines joined by CR alone, as written (no case change, indentation removed).
    EXPECT_EQ(rules.mGameData.mStartScript.source(), "sequence \"opening\" at 0\rlayout \"start\"");
    // Two source lines become two instructions, and the closing instruction makes three.
    ASSERT_EQ(rules.mGameData.mStartScript.code().size(), 3u);
    // The instruction refers to the sequence by the hash of its name, so the compiler and the
    // engine have to hash names in the same way.
    EXPECT_EQ(rules.mGameData.mStartScript.code()[0].a.hash, nameHash("opening"));

    EXPECT_EQ(rules.mPieceEvents.mScripts[qePieceEvents::kGenerated].source(), "!evt:pce:ply");
    // if, !, else, send, end and the closing instruction.
    const qeScript& rotated = rules.mPieceEvents.mScripts[qePieceEvents::kRotateOk];
    ASSERT_EQ(rotated.code().size(), 6u);
    // Counting from 0, the instructions are if, !, else, send, so the send stands at index 3.
    EXPECT_EQ(rotated.code()[3].op, qeScript::kSend);
    EXPECT_EQ(rotated.code()[3].index, 2);
    // An event without a script in the source reads back as an empty script.
    EXPECT_TRUE(rules.mPieceEvents.mScripts[qePieceEvents::kMoveOk].empty());

    // Expressions are compared as text: 1/10 has to come back as written, not reduced to a number.
    EXPECT_EQ(rules.mGeneration.mDelay.source(), "1/10");
    EXPECT_EQ(rules.mGeneration.mStartY.source(), "-1");
    EXPECT_EQ(rules.mGeneration.mRotationMode, qeGenerationPhase::kInitialRotation);
    EXPECT_EQ(rules.mFalling.mTolerance.source(), "0");
    EXPECT_EQ(rules.mFalling.mHardSpeed.source(), "0");
    EXPECT_EQ(rules.mLock.mResetMode, qeLockPhase::kLimitedReset);
    EXPECT_EQ(rules.mLock.mExtendedCount.source(), "15");
    EXPECT_EQ(rules.mPattern.mBegin.source(), "set ph.d0 to 0");
    // The two iterator slots differ on purpose: slot 0 takes all minos and has a run expression,
    // slot 1 is limited by a mask. A mix-up between the slots would show.
    EXPECT_TRUE(rules.mIterate.mAllMinos[0]);
    EXPECT_TRUE(rules.mIterate.mHasRunExpression[0]);
    EXPECT_EQ(rules.mIterate.mRunExpression[0].source(), "lines>0");
    EXPECT_FALSE(rules.mIterate.mAllMinos[1]);
    EXPECT_EQ(rules.mIterate.mMinoMask[1], 2u);
    EXPECT_EQ(rules.mIterate.mMinoIterate[0].code().size(), 4u);
    EXPECT_EQ(rules.mAnimate.mAnimationId, 1u);
    EXPECT_EQ(rules.mEliminate.mFallSpeed.source(), "1/20");
    EXPECT_FALSE(rules.mEliminate.mNoCollapse);
    EXPECT_EQ(rules.mEliminate.mFallScript.source(), "!evt:elm:str");
    EXPECT_EQ(rules.mSolidify.mMinoMask, 1u);
    EXPECT_EQ(rules.mSolidify.mMinoIterate.source(), "solidify");
    EXPECT_TRUE(rules.mGravity.mEnabled);
    EXPECT_EQ(rules.mGravity.mLandScript.source(), "iterate");
    EXPECT_EQ(rules.mComplete.mEnd.source(), "!evt:cmp:end");

    ASSERT_EQ(rules.mPatterns.count(), 2);
    const auto* rows = nth<qePatternRecursive>(rules.mPatterns, 0);
    // nth casts without checking, so the letter is asserted before any field of the pattern's own
    // class is read. The second pattern below is treated the same way.
    ASSERT_EQ(rows->letter(), 'r');
    EXPECT_EQ(rows->id(), 1u);
    EXPECT_TRUE(rows->mEnabled);
    // Mask 3 is 1 | 2, two kind bits together.
    EXPECT_EQ(rows->mMinoMask, 3u);
    EXPECT_EQ(rows->mDirectionCode, 0);
    EXPECT_EQ(rows->mDirections, qePattern::kRowDirections);
    EXPECT_EQ(rows->mMinCount.source(), "10");
    EXPECT_EQ(rows->mDistinctCount, 0);
    EXPECT_EQ(rows->mPerMino.source(), "kill mino");
    const auto* corners = nth<qePatternShape>(rules.mPatterns, 1);
    ASSERT_EQ(corners->letter(), 's');
    EXPECT_FALSE(corners->mEnabled);
    EXPECT_EQ(corners->mShapeId, 1u);
    EXPECT_EQ(corners->mDistinctCount, qePattern::kNoDistinctTest);
}

TEST(qeRuleCompiler, FileEndsWithTheEndTagAndPadding)
{
    Compiled c = compileFixture("records.rules");
    ASSERT_TRUE(c.ok) << c.diagnostics.format();
    const std::vector<uint8_t>& b = c.output.qpf;
    // The sum is the leading tag, the end tag and the padding, 264 bytes. Asserting it first also
    // keeps the unsigned subtraction below from wrapping round on a short file.
    ASSERT_GT(b.size(), 4u + 4u + 256u);
    EXPECT_EQ(std::memcmp(b.data(), "qpf2", 4), 0);
    // The end tag is found by counting back from the end: in a file of 5039 bytes it would start
    // at 5039 - 260 = 4779, and the zeros would run from 4783 to the last byte.
    size_t end = b.size() - 256 - 4;
    EXPECT_EQ(std::memcmp(b.data() + end, "xxxx", 4), 0);
    for (size_t i = end + 4; i < b.size(); ++i)
        ASSERT_EQ(b[i], 0) << i;
}

// Turning from d to e tries the shifts O_k(d) - O_k(e) of the kick table, in order.
TEST(qeRuleCompiler, KickTablesBecomeMarksThatShiftAsWritten)
{
    Compiled c = compileFixture("records.rules");
    ASSERT_TRUE(c.ok) << c.diagnostics.format();
    qeRuleSet rules;
    ASSERT_TRUE(load(c.output.qpf, rules));
    const qePlomirino* t = rules.pieceDefinition(1);
    ASSERT_NE(t, nullptr);
    // Indexed by direction, test and then column or row. Turning 0 to 1 at test 2 expects (0,0) -
    // (1,1) = (-1,-1), and turning back from 1 to 0 expects (1,1), so the two turns undo each
    // other.
    const int offsets[4][5][2] = {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
                                  {{0, 0}, {1, 0}, {1, 1}, {0, -2}, {1, -2}},
                                  {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
                                  {{0, 0}, {-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}};
    // Five tests need only five marks here because the first test is 0,0 in every direction, so
    // the pivot's own mark serves for it.
    ASSERT_EQ(t->mMarkCount, 5);
    for (int d = 0; d < 4; ++d) {
        // The pivot (3,3) turns onto itself.
        EXPECT_EQ(t->firstMark(d), (qePlomirino::Point{3, 3}));
        // The two neighbours of d are the turns to either side. Adding 3 instead of subtracting 1
        // keeps the remainder from going negative: from 0 it gives 3.
        for (int e : {(d + 1) % 4, (d + 3) % 4})
            for (int k = 0; k < 5; ++k) {
                qePlomirino::Point expected{offsets[d][k][0] - offsets[e][k][0],
                                            offsets[d][k][1] - offsets[e][k][1]};
                EXPECT_EQ(t->rotationShift(d, e, k), expected) << d << " to " << e << " test " << k;
            }
    }
}

// The piece has a single cell and the pivot lies on it, so after each turn the first mark must
// still point at a filled cell. If marks and grid turned differently, it would point at an empty
// one.
TEST(qeRuleCompiler, PivotTurnsWithTheGridAndNegativeMarksAreLifted)
{
    // Pivot 2,4 is column 2 of row 4, where the T stands. With the kick -3,-5 the second mark of
    // direction 0 would lie at (-1,-1), below zero. A shift is the difference between two
    // directions' marks, so raising that mark equally in all four directions leaves the shifts as
    // written.
    const char*            source = "include \"shared/minos.rules\"\n"
                                    "piece \"p\" 1 {\n  grid <<\n    .......\n    .......\n    .......\n    .......\n"
                                    "    ..T....\n    .......\n    .......\n  >>\n  pivot 2,4\n  kicks <<\n"
                                    "    0: 0,0 -3,-5\n    1: 0,0 0,0\n    2: 0,0 0,0\n    3: 0,0 0,0\n  >>\n}\n";
    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output out;
    // The source comes from memory, but its path is placed in the fixture folder so that the
    // relative include of the shared minos can be found.
    ASSERT_TRUE(qeRuleCompiler::compileText(source, kFixtures + "/case.rules", out, diagnostics))
        << diagnostics.format();
    qeRuleSet rules;
    ASSERT_TRUE(load(out.qpf, rules));
    const qePlomirino* p = rules.pieceDefinition(1);
    ASSERT_NE(p, nullptr);
    // Cell (2,4) of the stored grid, turned: (2,2), (4,2), (4,4)... as the piece's own cells do.
    for (int d = 0; d < 4; ++d) {
        // A clockwise turn of the 7 x 7 grid takes (column, row) to (6 - row, column), so (2,4)
        // becomes (2,2).
        qePlomirino::Point pivot = p->firstMark(d);
        EXPECT_TRUE(p->isCell(pivot.column, pivot.row, d)) << d;
        // Only direction 0 has a kick in test 1. Leaving it gives -3 - 0 = -3, entering it from
        // direction 3 gives 0 - (-3) = 3, and the turns between the others give 0.
        EXPECT_EQ(p->rotationShift(d, (d + 1) % 4, 1).column, d == 0 ? -3 : d == 3 ? 3 : 0);
    }
}

// When even the first test shifts, every test needs a mark of its own; the rotation list, one
// entry per mark, repeats its last test, which can only fail again.
TEST(qeRuleCompiler, KicksThatAllShiftGetAMarkEach)
{
    // Test 0 is not 0,0 in directions 1, 2 and 3, so the pivot's mark cannot stand in for it.
    const char*            source = "include \"shared/minos.rules\"\n"
                                    "piece \"bar\" 1 {\n  grid <<\n    .......\n    .......\n    .......\n    .TTTT..\n"
                                    "    .......\n    .......\n    .......\n  >>\n  pivot 3,3\n  kicks <<\n"
                                    "    0: 0,0 -1,0\n    1: -1,0 0,0\n    2: -1,1 1,1\n    3: 0,1 0,-1\n  >>\n}\n";
    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output out;
    ASSERT_TRUE(qeRuleCompiler::compileText(source, kFixtures + "/case.rules", out, diagnostics))
        << diagnostics.format();
    qeRuleSet rules;
    ASSERT_TRUE(load(out.qpf, rules));
    const qePlomirino* bar = rules.pieceDefinition(1);
    ASSERT_NE(bar, nullptr);
    // One mark for the pivot and one for each of the two tests make three.
    EXPECT_EQ(bar->mMarkCount, 3);
    const int offsets[4][2][2] = {{{0, 0}, {-1, 0}}, {{-1, 0}, {0, 0}}, {{-1, 1}, {1, 1}}, {{0, 1}, {0, -1}}};
    for (int d = 0; d < 4; ++d)
        for (int e : {(d + 1) % 4, (d + 3) % 4})
            for (int k = 0; k < 3; ++k) {
                // Entries 0 and 1 are the written tests; entry 2 repeats test 1.
                int                test = k < 2 ? k : 1;
                // Turning 2 to 3 gives (-1,1) - (0,1) = (-1,0) for entry 0 and (1,1) - (0,-1) =
                // (1,2) for entries 1 and 2.
                qePlomirino::Point expected{offsets[d][test][0] - offsets[e][test][0],
                                            offsets[d][test][1] - offsets[e][test][1]};
                EXPECT_EQ(bar->rotationShift(d, e, k), expected) << d << " to " << e << " entry " << k;
            }
}

// Every bit is flipped, so 0x71 becomes 0x8e, and flipping again restores the input. The length
// stays the same.
TEST(qeRuleCompiler, PackedBytesAreInverted)
{
    std::vector<uint8_t> plain  = {0x00, 0x71, 0xff, 0x80};
    std::vector<uint8_t> packed = qeRuleCompiler::pack(plain);
    EXPECT_EQ(packed, (std::vector<uint8_t>{0xff, 0x8e, 0x00, 0x7f}));
    IxoBuffer buffer(int32_t(packed.size()), packed.data());
    buffer.invert(); // what the resource loader does
    EXPECT_EQ(std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.size()), plain);
}

// The load-back check notices when the bytes do not say what the source said.
TEST(qeRuleCompiler, VerifierNamesTheRecordThatReadsBackDifferently)
{
    Compiled c = compileFixture("every-record.rules");
    ASSERT_TRUE(c.ok) << c.diagnostics.format();
    // The label names the case in a failure, apply makes one edit to the model, and message is a
    // piece of the text the verifier must report for it.
    struct Change {
        const char*                       label;
        std::function<void(qeRuleModel&)> apply;
        const char*                       message;
    };
    // Each edit must differ from what the fixture says, or nothing would be wrong to find. The
    // garbage edit fills cell 4, the hole at column 4 of row 0. The layout edit turns the 7 in
    // cell 20 into 8. The last case adds a second shape the bytes do not hold. When the fixture
    // changes, check that these values and indices still fit.
    const Change changes[] = {
        {"mino d", [](qeRuleModel& m) { m.minos[0].d[3] = 1.0f; }, "mino kinds or d values"},
        {"mino image", [](qeRuleModel& m) { m.minos[1].image = "other"; }, "mino image name"},
        {"piece mark", [](qeRuleModel& m) { m.pieces[0].markColumns[2][1] += 1; }, "piece marks"},
        {"piece grid", [](qeRuleModel& m) { m.pieces[1].grid[0][0] = 6; }, "piece weight or grid"},
        {"garbage", [](qeRuleModel& m) { m.garbage[0].cells[4] = 8; }, "garbage grid"},
        {"shape", [](qeRuleModel& m) { m.shapes[0].anchorRow = 0; }, "shape stamp or anchor"},
        {"sequence", [](qeRuleModel& m) { m.sequences[0].pieces[2].id = 2; }, "sequence"},
        {"sound", [](qeRuleModel& m) { m.sounds[0].file = "x.wav"; }, "sound file"},
        {"animation", [](qeRuleModel& m) { m.animations[0].frames = 16; }, "animation length"},
        {"playfield", [](qeRuleModel& m) { m.playfield.width = 9; }, "playfield size"},
        {"layout", [](qeRuleModel& m) { m.layouts[0].cells[20].value = 8; }, "layout cells"},
        {"level", [](qeRuleModel& m) { m.levels[0].garbage.id = 2; }, "level garbage"},
        {"event", [](qeRuleModel& m) { m.events[0].mode = 1; }, "event mode"},
        {"controls", [](qeRuleModel& m) { m.controls.moveRepeat = 3; }, "control tick count"},
        {"game data", [](qeRuleModel& m) { m.gameData.queueLength = 6; }, "game data"},
        {"script", [](qeRuleModel& m) { m.levels[0].end.lines[0] = "win"; }, "level end script"},
        {"expression", [](qeRuleModel& m) { m.events[0].time.text = "601"; }, "event time expression"},
        {"object name", [](qeRuleModel& m) { m.minos[0].name = "t"; }, "mino name"},
        {"rotation mode", [](qeRuleModel& m) { m.phases[0].rotationMode = 2; }, "rotation mode"},
        {"lock reset", [](qeRuleModel& m) { m.phases[2].resetMode = 2; }, "lock reset mode"},
        {"iterator", [](qeRuleModel& m) { m.phases[4].iterators[1].minoMask = 3; }, "iterator minos"},
        {"animate", [](qeRuleModel& m) { m.phases[5].animation.id = 2; }, "animation of killed cells"},
        {"eliminate", [](qeRuleModel& m) { m.phases[6].noCollapse = true; }, "no-collapse flag"},
        {"gravity", [](qeRuleModel& m) { m.phases[8].enabled = false; }, "gravity flag"},
        {"pattern kind", [](qeRuleModel& m) { m.patterns[0].enabled = false; },
         "pattern kind, minos or distinct values"},
        {"pattern directions", [](qeRuleModel& m) { m.patterns[0].direction = 1; }, "pattern directions"},
        {"pattern shape", [](qeRuleModel& m) { m.patterns[1].shape.id = 2; }, "pattern shape"},
        {"piece event", [](qeRuleModel& m) { m.pieceEvents.scripts[11].lines[0] = "win"; }, "lock script"},
        {"lost object", [](qeRuleModel& m) { m.shapes.push_back(m.shapes[0]); }, "lost shape"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        // A fresh copy for each case keeps the edits from adding up; the bytes stay as compiled,
        // so model and bytes disagree in this one place only.
        qeRuleModel model = c.output.model;
        change.apply(model);
        qeDiagnostics diagnostics;
        EXPECT_FALSE(qeRuleVerifier::verify(model, c.output.qpf, diagnostics));
        // Failing is not enough: the report must name the record that was changed, so a case
        // cannot pass because of some other difference.
        EXPECT_NE(diagnostics.format().find(change.message), std::string::npos) << diagnostics.format();
        // The report must also point back to a rules source, not only describe the difference.
        EXPECT_NE(diagnostics.format().find(".rules:"), std::string::npos) << diagnostics.format();
    }
    // The unchanged model must verify against the same bytes. Without this, a verifier that
    // refused everything could go unnoticed.
    qeDiagnostics clean;
    EXPECT_TRUE(qeRuleVerifier::verify(c.output.model, c.output.qpf, clean)) << clean.format();
}

// Here the model is right and the bytes are broken, so the failure has to come from reading,
// before any fields can be compared.
TEST(qeRuleCompiler, VerifierFailsWhenTheReaderRefusesTheBytes)
{
    Compiled c = compileFixture("records.rules");
    ASSERT_TRUE(c.ok) << c.diagnostics.format();
    // Cut inside the mino relations and inside a later chunk.
    for (size_t size : {size_t(300), size_t(2000)}) {
        SCOPED_TRACE(size);
        // The fixture must compile to at least 2000 bytes, since an iterator may not be moved past
        // the end of the vector.
        std::vector<uint8_t> cut(c.output.qpf.begin(), c.output.qpf.begin() + size);
        qeDiagnostics        diagnostics;
        EXPECT_FALSE(qeRuleVerifier::verify(c.output.model, cut, diagnostics));
        // The prefix tells a refusal by the reader apart from a record that reads back
        // differently.
        EXPECT_NE(diagnostics.format().find("the engine's reader reports: "), std::string::npos)
            << diagnostics.format();
    }
}

// Recordings replay against these bytes: changing them must be deliberate.
TEST(qeRuleCompiler, CompiledBytesMatchTheirChecksums)
{
    Compiled c = compileFixture("every-record.rules");
    ASSERT_TRUE(c.ok) << c.diagnostics.format();
    // The checksum is taken after packing, so it pins the inversion along with the compiler's
    // output.
    std::vector<uint8_t> packed = qeRuleCompiler::pack(c.output.qpf);
    char                 crc[16];
    // Eight hex digits with leading zeros and the terminator take 9 of the 16 characters.
    std::snprintf(crc, sizeof crc, "%08x", qeCrc32(packed.data(), packed.size()));
    EXPECT_EQ(std::string(crc) + " " + std::to_string(packed.size()), "1f620860 5039");
}

// The sources in the folder and the golden lines are checked in both directions: the loop over the
// folder finds a source without a line, and the loop at the end a line without a source.
TEST(qeRuleCompiler, ModeRuleFilesMatchTheirChecksums)
{
    // "mode rule-file crc size" lines; every mode source needs one and every line a source.
    std::ifstream golden(std::string(PLO_SOURCE_DIR) + "/tests/tools/golden/rule-files.txt");
    ASSERT_TRUE(golden) << "golden/rule-files.txt is missing";
    std::map<std::string, std::string> expected;
    std::string                        line;
    while (std::getline(golden, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Fields are split at white space. One missing from the line stays an empty string, so the
        // comparison below fails for that mode. If a mode is listed twice, the later line wins.
        std::istringstream words(line);
        std::string        mode, file, crc, size;
        words >> mode >> file >> crc >> size;
        expected[mode] = file + " " + crc + " " + size;
    }
    // Ties each source name to its resource file. A new mode needs an entry here as well as a
    // golden line.
    const std::map<std::string, std::string> resources = {{"marathon", "QPF_m.gvr"},
                                                          {"challenge", "QPF_c.gvr"},
                                                          {"sprint", "QPF_s.gvr"},
                                                          {"master", "QPF_ms.gvr"}};
    std::filesystem::path folder = std::filesystem::path(PLO_SOURCE_DIR) / "assets" / "rules";
    // Directory order is unspecified, so the modes met are collected in a set and compared after
    // the loop.
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".rules")
            continue;
        // The mode is the file name without its extension: marathon.rules gives marathon.
        std::string mode = entry.path().stem().string();
        SCOPED_TRACE(mode);
        seen.insert(mode);
        // Checked before at() is used below, which would throw for an unknown mode. A failure here
        // ends the whole test, not just this entry.
        ASSERT_TRUE(resources.count(mode));
        qeDiagnostics          diagnostics;
        qeRuleCompiler::Output out;
        ASSERT_TRUE(qeRuleCompiler::compileFile(entry.path().string(), out, diagnostics))
            << diagnostics.format();
        std::vector<uint8_t> packed = qeRuleCompiler::pack(out.qpf);
        char                 crc[16];
        std::snprintf(crc, sizeof crc, "%08x", qeCrc32(packed.data(), packed.size()));
        // A mode without a golden line yields an empty string from the map, which cannot equal the
        // text built here. The lookup also adds that key, but the mode is already in seen, so the
        // last loop does not report it again.
        EXPECT_EQ(expected[mode], resources.at(mode) + " " + crc + " " + std::to_string(packed.size()));
    }
    for (const auto& [mode, value] : expected)
        EXPECT_TRUE(seen.count(mode)) << "golden line without a source: " << mode;
}

} // namespace
