// Rule-set records written by their emitters and read back by the rule-file reader: every field,
// the chunk-version differences, and truncated or hostile data.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "rules/format/qeNameHash.h"
#include "tests/rules/RuleDataFixtures.h"
#include "tests/rules/RuleFileFixtures.h"

namespace {

// Picks the chunk versions emitRules writes. The defaults give the sample its full set of fields,
// while a test that wants older records fills the struct by position as minos, pieces, levels, so
// the field order matters to callers.
struct Versions {
    uint16_t minos  = qeMino::kChunkVersion;
    uint16_t pieces = qePlomirino::kChunkVersion;
    uint16_t levels = qeLevelList::kListScriptsVersion;
};

// Every chunk this rule data reads, emitted from the rule set's records.
std::vector<uint8_t> emitRules(const qeRuleSet& r, Versions v = {})
{
    // The plan carries the chunk version for the three lists whose record layout changes between
    // the tested versions, plus the tags of the chunks to write.
    qeEmitPlan plan;
    plan.minoVersion  = v.minos;
    plan.pieceVersion = v.pieces;
    plan.levelVersion = v.levels;
    // Every list even when empty (the patterns aside), and the three record chunks.
    for (uint32_t tag : {qeTag("mino"), qeTag("plom"), qeTag("trsh"), qeTag("shap"), qeTag("seqs"),
                         qeTag("snds"), qeTag("song"), qeTag("anim"), qeTag("lvls"), qeTag("evnt"),
                         qeTag("plyt"), qeTag("fldd"), qeTag("ctrl"), qeTag("data")})
        plan.keep.push_back(tag);
    QpfWriter out;
    // The function returns a value, and gtest's ASSERT macros compile only in functions returning
    // void, so a failed emit is recorded here and the bytes written so far are still returned.
    EXPECT_TRUE(r.emit(out, plan));
    return out.data();
}

// Creates an object, gives it its id and name and appends it to the list. Nothing in this file
// deletes the object afterwards; the returned pointer is there for the caller to fill in the
// remaining fields.
template <class T> T* named(qeObjectList& list, uint32_t id, const char* name)
{
    auto* object = new T();
    object->setId(id);
    object->setName(name);
    list.append(object);
    return object;
}

// One of every record, with fields chosen so that a swapped or dropped field shows.
void fillSample(qeRuleSet& r)
{
    r.mMinos.mStickNeedsEqual  = true;
    // Rows are the kind bits of the first mino and columns those of the second, so relations are
    // directional. Red carries bit 0 and grey bits 1 and 31: red to grey uses [0][1] and both
    // joins and sticks, while grey to red uses [31][0] and joins without sticking.
    r.mMinos.mRelations[0][1]  = qeMinoList::kJoinAndStick;
    r.mMinos.mRelations[1][1]  = qeMinoList::kStickOnly;
    r.mMinos.mRelations[31][0] = qeMinoList::kJoinOnly;
    qeMino* red                = named<qeMino>(r.mMinos, 1, "Red");
    red->mKindBits             = 1u << 0;
    // Gives each stored number a different value, from -2.0 at index 0 to 11.5 at index 9. All are
    // exact in binary floating point, so the checks after loading can compare for equality.
    for (int i = 0; i < qeMino::kFileDCount; ++i)
        red->mD[i] = 1.5f * float(i) - 2.0f;
    red->mNormalImageName    = "red.bmp";
    red->mLockedImageName    = "red-locked.bmp";
    red->mDealMutationTarget = 2;
    red->mDealMutationChance = 30;
    red->mMutateTarget       = 2;
    qeMino* grey             = named<qeMino>(r.mMinos, 2, "grey");
    grey->mKindBits          = (1u << 1) | (1u << 31);
    grey->mNormalImageName   = "grey.bmp";
    grey->mDyingImageName    = "grey-dying.bmp";
    grey->mAnchored          = true;
    r.mMinos.complete();

    qePlomirino* tee = named<qePlomirino>(r.mPieces, 10, "tee");
    tee->mWeight     = 3;
    // The grid is indexed by row, then column: three red minos lie side by side in row 3, with a
    // grey one in row 2 over the middle. Two kinds of mino make a mixed-up cell visible.
    tee->mGrid[3][2] = tee->mGrid[3][3] = tee->mGrid[3][4] = red;
    tee->mGrid[2][3]                                       = grey;
    tee->mMarkCount                                        = 2;
    // The second mark differs in each direction: direction 0 has column 1 and row 6, direction 3
    // has column 4 and row 3. Swapped directions, or columns exchanged with rows, therefore change
    // what mark() returns.
    for (int d = 0; d < 4; ++d) {
        tee->mMarkColumns[d][0] = 3;
        tee->mMarkRows[d][0]    = 3;
        tee->mMarkColumns[d][1] = uint8_t(d + 1);
        tee->mMarkRows[d][1]    = uint8_t(6 - d);
        tee->mRotations[d][0]   = 0;
        tee->mRotations[d][1]   = 1;
        for (int k = 2; k < qePlomirino::kOldMarkCount; ++k)
            tee->mRotations[d][k] = 255; // so the older form derives the same count
    }
    // Row masks are derived from the grid, so this has to follow the last grid assignment.
    tee->computeRowMasks();

    qeTrash* junk = named<qeTrash>(r.mTrash, 20, "junk");
    junk->mWidth  = 3;
    junk->mHeight = 2;
    // Cells run row by row, three to a row: red, empty, grey, then grey, grey, empty. Reading them
    // column by column would put grey at column 1 of row 0, where the load test expects no mino.
    junk->mCells  = {red, nullptr, grey, grey, grey, nullptr};

    qeShape* corner      = named<qeShape>(r.mShapes, 30, "corner");
    // The set cells are not symmetric: [1][0] is set and [0][1] is not, so a transposed stamp
    // shows. Cell [15][15] covers the far corner.
    corner->mStamp[0][0] = corner->mStamp[1][0] = corner->mStamp[1][1] = corner->mStamp[15][15] = true;
    corner->mAnchorColumn                                                                       = 1;
    corner->mAnchorRow                                                                          = 2;

    // Repeats one piece id and includes 99, which names no piece in the sample, so the test also
    // shows that loading neither drops duplicates nor rejects unknown ids.
    named<qeSequence>(r.mSequences, 40, "opening")->mIds = {10, 10, 99};
    named<qeSFX>(r.mSounds, 50, "lock")->mSoundName      = "lock.wav";
    named<qeSong>(r.mSongs, 60, "theme")->mMusicName     = "theme.ogg";

    qeAnimation* clear = named<qeAnimation>(r.mAnimations, 70, "clear");
    clear->mFrameCount = 45;
    clear->mScript.compileText("setd0to1\r");

    // This script belongs to the level list itself, not to a level, and is stored just from
    // kListScriptsVersion on; with level version 1 it is lost, as the older-version test expects.
    r.mLevels.mStartScript.compileText("setpf.d0to0");
    qeLevel* first         = named<qeLevel>(r.mLevels, 80, "one");
    first->mGarbageBlockId = 20;
    first->mBeginScript.compileText("score 10");

    qeCustomEvent* bonus = named<qeCustomEvent>(r.mEvents, 90, "bonus");
    bonus->mMode         = qeCustomEvent::kLevelTime;
    bonus->mExecTime.compileText("2.5");
    bonus->mScript.compileText("score 100");

    qeLayout* puzzle = named<qeLayout>(r.mLayouts, 100, "puzzle");
    puzzle->mWidth   = 4;
    puzzle->mHeight  = 2;
    // Four columns by two rows need eight cells, stored row by row: index 1 is column 1 of row 0,
    // and index 6 is 1 * 4 + 2, column 2 of row 1. Cells left alone must load equal to a default
    // Cell.
    puzzle->mCells.resize(8);
    puzzle->mCells[1]  = {red, 7, 0x12, 0x18, 0x40};
    // The largest 32-bit value and bytes with their high bit set would come back changed if a
    // loader sign-extended or narrowed them.
    puzzle->mCells[6]  = {grey, 0xFFFFFFFF, 0x7F, 0xFF, 0x01};
    // A layout holds its own copy of a piece. The copy's grid is changed afterwards, so both
    // derived tables have to be recomputed; the stick masks also need the mino list, whose
    // relations decide what sticks. The added grey mino tells the copy apart from its definition.
    auto piece         = qePlomirino::copyForLayout(*tee, r.mMinos);
    piece->mGrid[0][0] = grey;
    piece->computeRowMasks();
    piece->computeMasks(r.mMinos);
    puzzle->mPieces.push_back(std::move(piece));

    r.mPlayfieldData.mVersion      = 1;
    r.mPlayfieldData.mWidth        = 10;
    r.mPlayfieldData.mHeight       = 40;
    r.mPlayfieldData.mFlag         = true;
    r.mPlayfieldData.mGarbage1Mino = 2;
    r.mPlayfieldData.mGarbage1Count.compileText("9");
    r.mPlayfieldData.mGarbage2Mino = 1;
    r.mPlayfieldData.mGarbage2Count.compileText("level+1");

    // Delays and repeats are held in steps of a sixtieth of a second, so 15 stands for a quarter
    // of a second. The file stores seconds as floats.
    r.mControls.mMoveDelay    = 15;
    r.mControls.mMoveRepeat   = 6;
    r.mControls.mRotateDelay  = 0;
    r.mControls.mRotateRepeat = 2;
    r.mControls.mEnableHold.compileText("1");
    r.mControls.mEnableHardDrop.compileText("0");

    r.mGameData.mVersion   = 4;
    r.mGameData.mLevelMode = 1;
    r.mGameData.mBagMode   = true;
    r.mGameData.mGameSecondScript.compileText("score 1");
    // A negative value, so a loader that took the field as unsigned would be noticed.
    r.mGameData.mHundredths   = -5;
    r.mGameData.mHasMediaName = true;
    r.mGameData.mMediaName    = "backdrop.bmp";
    r.mGameData.mTopOutScript.compileText("lose");
    r.mGameData.mQueueLength = 5;
}

std::vector<uint8_t> sampleBytes(Versions v = {})
{
    // The rule set is gone once this returns; the tests work from the bytes alone, so nothing can
    // leak from the source records into the loaded ones.
    qeRuleSet source;
    fillSample(source);
    return emitRules(source, v);
}

TEST(qeRuleData, EveryRecordRoundTripsFieldByField)
{
    const std::vector<uint8_t> bytes = sampleBytes();
    qeRuleSet                  rules;
    // Streams the loader's own report into the failure text, since the bare false would not tell
    // which record was refused.
    ASSERT_TRUE(loadRules(rules, bytes)) << rules.lastReport();

    // Writing the loaded records again gives the same file, so no emitted field is lost.
    EXPECT_EQ(emitRules(rules), bytes);

    const qeMino* red  = rules.mMinos.find(1);
    const qeMino* grey = rules.mMinos.find(2);
    ASSERT_TRUE(red && grey);
    EXPECT_STREQ(red->name(), "Red");
    // The name keeps its capital letter while the hash ignores case, which is what lets scripts
    // and tests look objects up in any spelling.
    EXPECT_EQ(red->nameHash(), nameHash("red"));
    EXPECT_EQ(red->mIndex, 0);
    EXPECT_EQ(grey->mIndex, 1);
    EXPECT_EQ(grey->mKindBits, (1u << 1) | (1u << 31));
    EXPECT_EQ(red->mD[9], 11.5f);
    // Index 10 lies past the ten numbers a mino record stores, so it must keep its initial zero
    // and not take a value from the field that follows.
    EXPECT_EQ(red->mD[10], 0.0f);
    EXPECT_EQ(red->mDealMutationTarget, 2u);
    EXPECT_EQ(red->mDealMutationChance, 30);
    EXPECT_EQ(red->mMutateTarget, 2u);
    EXPECT_TRUE(grey->mAnchored);
    // Handles: an absent locked image is the normal one, an absent dying image the locked one.
    EXPECT_NE(red->mLockedImage, red->mNormalImage);
    EXPECT_EQ(red->mDyingImage, red->mLockedImage);
    EXPECT_EQ(grey->mLockedImage, grey->mNormalImage);
    EXPECT_NE(grey->mDyingImage, grey->mNormalImage);
    EXPECT_TRUE(rules.mMinos.mStickNeedsEqual);
    EXPECT_TRUE(rules.mMinos.sticks(red, grey));
    EXPECT_FALSE(rules.mMinos.sticks(grey, red));
    EXPECT_TRUE(rules.mMinos.joins(grey, red)); // bit 31 of grey against bit 0 of red

    const qePlomirino* tee = rules.pieceDefinition(10);
    ASSERT_TRUE(tee);
    EXPECT_EQ(tee->mWeight, 3);
    EXPECT_EQ(tee->mGrid[3][4], red);
    EXPECT_EQ(tee->mGrid[2][3], grey);
    EXPECT_EQ(tee->mMarkCount, 2);
    // Direction 2, mark 1 was filled with column 2 + 1 and row 6 - 2, giving column 3 and row 4.
    EXPECT_EQ(tee->mark(2, 1), (qePlomirino::Point{3, 4}));
    // Bit r of a row mask says that row r holds a mino in that direction. The tee occupies rows 2
    // and 3, hence 4 + 8.
    EXPECT_EQ(tee->mRowMasks[0], 0b1100);
    EXPECT_EQ(tee->mStickMasks[0][3][2], 0); // definitions carry no masks

    const qeTrash* junk = rules.garbageBlock(20);
    ASSERT_TRUE(junk);
    EXPECT_EQ(junk->minoAt(2, 0), grey);
    EXPECT_EQ(junk->minoAt(1, 0), nullptr);
    auto* corner = rules.mShapes.findByHash<qeShape>(nameHash("CORNER"));
    ASSERT_TRUE(corner);
    EXPECT_TRUE(corner->mStamp[15][15]);
    EXPECT_FALSE(corner->mStamp[0][1]);
    EXPECT_EQ(corner->mAnchorRow, 2);
    auto* opening = rules.mSequences.findById<qeSequence>(40);
    ASSERT_TRUE(opening);
    // Order, the repeated 10 and the unresolvable 99 all survive, so ids are not checked against
    // the piece list at load.
    EXPECT_EQ(opening->mIds, (std::vector<uint32_t>{10, 10, 99}));

    const qeAnimation* clear = rules.animation(70);
    ASSERT_TRUE(clear);
    // 45 frames at thirty to the second last 1500 milliseconds.
    EXPECT_EQ(clear->mDuration, 1500);
    // The source text comes back unchanged, trailing carriage return included, which the byte
    // comparison above relies on when the script is written again.
    EXPECT_EQ(clear->mScript.source(), "setd0to1\r");
    EXPECT_EQ(rules.mLevels.mStartScript.source(), "setpf.d0to0");
    EXPECT_TRUE(rules.mLevels.mEndScript.empty());
    auto* level = rules.mLevels.findById<qeLevel>(80);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->mGarbageBlockId, 20u);
    EXPECT_FALSE(level->mBeginScript.empty());
    EXPECT_TRUE(level->mEndScript.empty());
    auto* bonus = rules.mEvents.findById<qeCustomEvent>(90);
    ASSERT_TRUE(bonus);
    EXPECT_EQ(bonus->mMode, qeCustomEvent::kLevelTime);
    EXPECT_EQ(bonus->mExecTime.source(), "2.5");
    EXPECT_EQ(bonus->mScript.source(), "score 100");

    const qeLayout* puzzle = rules.layout(100);
    ASSERT_TRUE(puzzle);
    EXPECT_EQ(*puzzle->cellAt(1, 0), (qeLayout::Cell{red, 7, 0x12, 0x18, 0x40}));
    EXPECT_EQ(*puzzle->cellAt(2, 1), (qeLayout::Cell{grey, 0xFFFFFFFF, 0x7F, 0xFF, 0x01}));
    EXPECT_EQ(*puzzle->cellAt(0, 0), qeLayout::Cell{});
    ASSERT_EQ(puzzle->mPieces.size(), 1u);
    const qePlomirino& copy = *puzzle->mPieces[0];
    EXPECT_EQ(copy.id(), 10u);
    EXPECT_EQ(copy.mGrid[0][0], grey);
    EXPECT_EQ(copy.mGrid[3][3], red);
    // The copy has the tee's rows 2 and 3 plus row 0 from the added grey mino: 8 + 4 + 1. The
    // definition's mask stays at 12, so the two grids are separate.
    EXPECT_EQ(copy.mRowMasks[0], 0b1101);
    EXPECT_EQ(copy.mStickMasks[0][3][2], 4); // red sticks to the grey up to its right, not to red

    EXPECT_EQ(rules.mPlayfieldData.mWidth, 10);
    EXPECT_EQ(rules.mPlayfieldData.mHeight, 40);
    EXPECT_EQ(rules.mPlayfieldData.mGarbage1Mino, 2u);
    EXPECT_EQ(rules.mPlayfieldData.mGarbage2Count.source(), "level+1");
    EXPECT_EQ(rules.mControls.mMoveDelay, 15);
    EXPECT_EQ(rules.mControls.mMoveRepeat, 6);
    EXPECT_EQ(rules.mControls.mRotateRepeat, 2);
    // The two enabling expressions are the constants 1 and 0, so a default context with no host is
    // enough to evaluate them.
    qeScriptContext context;
    EXPECT_TRUE(rules.mControls.holdEnabled(context));
    EXPECT_FALSE(rules.mControls.hardDropEnabled(context));
    EXPECT_TRUE(rules.mGameData.usesLevelList());
    EXPECT_TRUE(rules.mGameData.mBagMode);
    EXPECT_EQ(rules.mGameData.mMediaName, "backdrop.bmp");
    EXPECT_FALSE(rules.mGameData.mTopOutScript.empty());
    EXPECT_TRUE(rules.mGameData.mStartScript.empty());
    EXPECT_EQ(rules.mGameData.mQueueLength, 5);
}

TEST(qeRuleData, OlderChunkVersionsOmitTheirFields)
{
    // Mino version 1, piece version 2, level version 1.
    const Versions             old{1, 2, 1};
    const std::vector<uint8_t> bytes = sampleBytes(old);
    qeRuleSet                  rules;
    ASSERT_TRUE(loadRules(rules, bytes)) << rules.lastReport();
    // The loaded rules must be emitted with the same old versions; with the defaults the newer
    // fields would be written too and the bytes would differ.
    EXPECT_EQ(emitRules(rules, old), bytes);
    // Minos of version 1 have no deal mutation; levels of version 1 no list scripts; pieces of
    // version 2 hold five marks and derive their count from the rotation list.
    EXPECT_EQ(rules.mMinos.find(1)->mDealMutationTarget, 0u);
    EXPECT_EQ(rules.mMinos.find(1)->mDealMutationChance, 0);
    EXPECT_EQ(rules.mMinos.find(1)->mMutateTarget, 2u);
    EXPECT_TRUE(rules.mLevels.mStartScript.empty());
    // The sample's rotation entries are 0, 1 and then 255, so the last used slot is index 1 and
    // the derived count is 2.
    EXPECT_EQ(rules.pieceDefinition(10)->mMarkCount, 2);
    EXPECT_EQ(rules.pieceDefinition(10)->mark(3, 1), (qePlomirino::Point{4, 3}));
}

// A piece chunk of version 2 written byte by byte: five mark pairs and five rotation entries
// per direction, and a count derived from direction 0's entries.
std::vector<uint8_t> oldPieceFile(std::initializer_list<uint8_t> rotations0)
{
    // Written by hand because the tests choose direction 0's entries freely, including patterns
    // with gaps.
    QpfWriter out;
    out.magic();
    out.beginList("plom", 2);
    out.letter('t');
    out.objectPrefix("bar", 7);
    out.u8(1);
    // The 7 by 7 grid with mino id 0 in each cell, meaning empty, so the file needs no mino chunk.
    for (int i = 0; i < 49; ++i)
        out.u32(0);
    for (int d = 0; d < 4; ++d)
        for (int k = 0; k < 5; ++k) {
            // Each column value names its own position, 10 * direction + index. A reader that
            // skips or misplaces a pair ends up with a recognisably wrong number.
            out.u8(uint8_t(10 * d + k)); // column
            out.u8(uint8_t(k));          // row
        }
    for (uint8_t entry : rotations0)
        out.u8(entry);
    // The entries of the other three directions, five each. They are 0, which counts as used, so a
    // reader that also looked at these directions would derive 5 where the all-255 case expects 0.
    for (int i = 0; i < 15; ++i)
        out.u8(0);
    out.endList();
    out.finish();
    return out.data();
}

TEST(qeRuleData, OlderPieceRecordsDeriveTheirMarkCount)
{
    // The count is one past the last entry of direction 0 that is not 255, not the number of such
    // entries. In 0, 255, 1, 255, 255 the last is at index 2, giving 3 although just two are used.
    struct Case {
        std::initializer_list<uint8_t> entries;
        int                            count;
    };
    const Case cases[] = {
        {{0, 1, 2, 255, 255}, 3},
        {{255, 255, 255, 255, 255}, 0},
        {{255, 255, 255, 255, 4}, 5},
        {{0, 255, 1, 255, 255}, 3},
    };
    for (const Case& c : cases) {
        qeRuleSet rules;
        ASSERT_TRUE(loadRules(rules, oldPieceFile(c.entries))) << rules.lastReport();
        const qePlomirino* bar = rules.pieceDefinition(7);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->mMarkCount, c.count);
        // Direction 3, index 4 was written as 10 * 3 + 4, so 34 here also means that a derived
        // count below five did not shorten the reading of the marks.
        EXPECT_EQ(bar->mMarkColumns[3][4], 34); // all five pairs were read in every direction
    }
}

// A version-3 piece chunk with the given mark-count byte and as many pairs as it announces,
// followed by a sequence chunk that shows whether the piece read exactly its own bytes.
std::vector<uint8_t> markCountFile(uint8_t countByte, uint32_t minoId = 0)
{
    QpfWriter out;
    out.magic();
    out.beginList("plom", 3);
    out.letter('t');
    out.objectPrefix("p", 5);
    out.u8(1);
    out.u32(minoId);
    for (int i = 1; i < 49; ++i)
        out.u32(0);
    out.u8(countByte);
    // The count byte is read as signed: 200 becomes -56, and a negative count is followed by no
    // mark bytes at all.
    int n = int8_t(countByte) > 0 ? int8_t(countByte) : 0;
    // Three bytes for each mark in each of four directions: 15 marks take 180 bytes. For counts
    // over the limit the bytes are there as well, so the load must fail on the limit and not on a
    // short file.
    for (int i = 0; i < 4 * n * 3; ++i)
        out.u8(1);
    out.endList();
    out.beginList("seqs", 1);
    out.letter('s');
    out.objectPrefix("after", 6);
    // One id follows, 77. If the piece consumed a byte too many or too few, this chunk would be
    // misread.
    out.s8(1);
    out.u32(77);
    out.endList();
    out.finish();
    return out.data();
}

TEST(qeRuleData, MarkCountsAndMinoIdsOfPieces)
{
    struct Case {
        uint8_t     countByte;
        bool        loads;
        int         markCount;
        const char* report;
    };
    const Case cases[] = {
        {15, true, 15, ""},
        {0, true, 0, ""},
        {200, true, -56, ""}, // negative: a piece without marks
        {16, false, 0,
         "Plomirino 5 has number of marks 16 which exceeds the system limit.  Maybe corrupted QPF or "
         "the player is too old."},
        {127, false, 0,
         "Plomirino 5 has number of marks 127 which exceeds the system limit.  Maybe corrupted QPF or "
         "the player is too old."},
    };
    for (const Case& c : cases) {
        qeRuleSet rules;
        EXPECT_EQ(loadRules(rules, markCountFile(c.countByte)), c.loads) << int(c.countByte);
        EXPECT_EQ(rules.lastReport(), c.report);
        if (!c.loads) {
            // The refused piece is not left half read in the list.
            EXPECT_EQ(rules.mPieces.count(), 0);
            continue;
        }
        EXPECT_EQ(rules.pieceDefinition(5)->mMarkCount, c.markCount);
        ASSERT_TRUE(rules.mSequences.findById<qeSequence>(6));
        EXPECT_EQ(rules.mSequences.findById<qeSequence>(6)->next(), 77u);
    }
    qeRuleSet rules;
    // The file has no mino chunk, so id 9 cannot be resolved and the piece is refused by name and
    // id. Id 0 is exempt because it marks an empty cell.
    EXPECT_FALSE(loadRules(rules, markCountFile(1, 9)));
    EXPECT_EQ(rules.lastReport(), "Plomirino 5 has an invalid mino ID 9.  Maybe corrupted QPF?");
}

TEST(qeRuleData, SingleRecordConversions)
{
    // Seconds are multiplied by 60 and the fraction is dropped: 0.01 gives 0.6 and so 0 steps. A
    // value too large for the integer is held at its maximum, and a value that is not a number
    // gives 0.
    struct Timing {
        float   seconds;
        int32_t steps;
    };
    const Timing timings[] = {
        {0.25f, 15},
        {0.1f, 6},
        {0.01f, 0},
        {-0.1f, -6},
        {1e30f, std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Timing& t : timings)
        EXPECT_EQ(qeControlsData::stepsOf(t.seconds), t.steps) << t.seconds;
    // The emitter's seconds give back the steps they came from.
    for (int32_t steps : {0, 1, 6, 15, 59, 60, 1000})
        EXPECT_EQ(qeControlsData::stepsOf((float(steps) + 0.5f) / 60.0f), steps);
    // Written and read back, every timing keeps its steps, negative ones too.
    for (int32_t steps : {-1000, -15, -1, 0, 1, 15, 1000}) {
        // Negative counts need their half step on the other side: adding 0.5 to -15 gives -14.5,
        // which truncates to -14 and loses a step. A full write and read catches that.
        qeRuleSet written;
        written.mControls.mMoveDelay    = steps;
        // Delay and repeat get opposite signs, so exchanging the two fields shows for any count
        // but 0.
        written.mControls.mMoveRepeat   = -steps;
        written.mControls.mRotateDelay  = steps;
        written.mControls.mRotateRepeat = -steps;
        QpfWriter record;
        record.magic();
        // The controls are a single record chunk, so the tag goes out without a list header; emit
        // writes the record's version and fields after it.
        record.tag("ctrl");
        written.mControls.emit(record);
        record.finish();
        qeRuleSet read;
        ASSERT_TRUE(loadRules(read, record.data())) << read.lastReport();
        EXPECT_EQ(read.mControls.mMoveDelay, steps);
        EXPECT_EQ(read.mControls.mMoveRepeat, -steps);
        EXPECT_EQ(read.mControls.mRotateDelay, steps);
        EXPECT_EQ(read.mControls.mRotateRepeat, -steps);
    }

    EXPECT_EQ(qeAnimation::durationOf(45), 1500);
    // 1000 / 30 is 33.3, and the fraction is dropped.
    EXPECT_EQ(qeAnimation::durationOf(1), 33);
    EXPECT_EQ(qeAnimation::durationOf(255), 8500);

    // A controls record of version 2: four timings and nothing else; hold and hard drop work.
    QpfWriter out;
    out.magic();
    out.tag("ctrl");
    out.u16(2);
    // In file order: move delay, move repeat, rotate delay, rotate repeat. The third, 0.01, falls
    // below one step and loads as 0; the fourth, 0.5, loads as 30.
    for (float seconds : {0.25f, 0.1f, 0.01f, 0.5f})
        out.f32(seconds);
    // Follows the fourth timing directly. A reader that went on to look for the enabling
    // expressions would swallow this tag, and the playfield checks below would fail.
    out.tag("fldd");
    out.u16(0);
    out.s8(10);
    // In this version 0 record a stored 20 is expected to load as a height of 40.
    out.s8(20);
    out.boolean(false);
    // No mino 3 is defined in this file, and the playfield record must load all the same.
    out.u32(3);
    out.expression("");
    out.u32(0);
    out.expression("");
    out.finish();
    qeRuleSet rules;
    ASSERT_TRUE(loadRules(rules, out.data())) << rules.lastReport();
    EXPECT_EQ(rules.mControls.mRotateDelay, 0);
    EXPECT_EQ(rules.mControls.mRotateRepeat, 30);
    qeScriptContext context;
    EXPECT_TRUE(rules.mControls.holdEnabled(context));
    EXPECT_TRUE(rules.mControls.hardDropEnabled(context));
    EXPECT_EQ(rules.mPlayfieldData.mWidth, 10);
    EXPECT_EQ(rules.mPlayfieldData.mHeight, 40);
    EXPECT_TRUE(rules.mPlayfieldData.mGarbage1Count.empty());
}

TEST(qeCustomEvent, DueByModeAndTime)
{
    struct Case {
        uint8_t     mode;
        const char* execTime;
        float       gameSeconds;
        float       levelSeconds;
        bool        due;
    };
    // Mode 1 follows the level clock and mode 2 the game clock, each due once its clock reaches
    // the time, equality included. In the early cases the other clock stands at 9, so reading the
    // wrong one shows. A negative time, computed ones such as 0-0.001 too, is not due in the cases
    // here. Mode 0 stays silent, and mode 3 is due at once even with a time of 100.
    const Case cases[] = {
        {1, "2.5", 0.0f, 2.5f, true},  {1, "2.5", 9.0f, 2.499f, false}, {2, "2.5", 2.5f, 0.0f, true},
        {2, "2.5", 2.4f, 9.0f, false}, {1, "-1", 9.0f, 9.0f, false},    {2, "0-0.001", 5.0f, 5.0f, false},
        {0, "0", 9.0f, 9.0f, false},   {3, "100", 0.0f, 0.0f, true},    {255, "-5", 0.0f, 0.0f, false},
        {2, "0", 0.0f, 0.0f, true},
    };
    qeScriptContext context;
    for (const Case& c : cases) {
        qeCustomEvent event;
        event.mMode = c.mode;
        event.mExecTime.compileText(c.execTime);
        EXPECT_EQ(event.check(context, c.gameSeconds, c.levelSeconds), c.due)
            << int(c.mode) << " " << c.execTime << " " << c.gameSeconds << " " << c.levelSeconds;
    }
    // A new event is disabled until a mode is set. That concerns the timed check; the fire-by-name
    // test below runs events in this default mode.
    qeCustomEvent byName;
    EXPECT_TRUE(byName.isDisabled());
    byName.mMode = qeCustomEvent::kLevelTime;
    EXPECT_TRUE(byName.rearmsEveryLevel());
    byName.mMode = qeCustomEvent::kGameTime;
    EXPECT_FALSE(byName.isDisabled() || byName.rearmsEveryLevel());
}

// A song that logs what is done with it.
struct LoggingSong : qeSong {
    // The song borrows the log, which has to outlive it. The overrides do not call the base class,
    // so no audio is touched.
    explicit LoggingSong(std::string* log) : mLog(log) {}
    void         loop() override { *mLog += std::string(name()) + ".loop;"; }
    void         play() override { *mLog += std::string(name()) + ".play;"; }
    void         stop() override { *mLog += std::string(name()) + ".stop;"; }
    std::string* mLog;
};

TEST(qeSongList, StartingASongStopsTheCurrentOne)
{
    // Declared before the list so that it is destroyed after it, since the songs keep a pointer to
    // it.
    std::string log;
    qeSongList  songs;
    for (const char* name : {"calm", "fast"}) {
        auto* song = new LoggingSong(&log);
        song->setName(name);
        songs.append(song);
    }
    songs.loop(nameHash("calm"));
    songs.play(nameHash("nothing")); // no match: nothing stops
    // The current song is stopped before the new one starts, and the lookup ignores case.
    songs.play(nameHash("FAST"));
    EXPECT_EQ(log, "calm.loop;calm.stop;fast.play;");
    ASSERT_TRUE(songs.current());
    EXPECT_STREQ(songs.current()->name(), "fast");
    // Clearing the list must also forget the current song, or current() would point at a removed
    // object. It logs no stop, and the play that follows finds nothing, so the log stays as it
    // was.
    songs.clear();
    EXPECT_EQ(songs.current(), nullptr);
    songs.play(nameHash("fast"));
    EXPECT_EQ(log, "calm.loop;calm.stop;fast.play;");
}

// A layout chunk over the sample's minos and pieces, with the cells and pieces given.
std::vector<uint8_t> layoutFile(bool withPieces, uint32_t width, uint32_t height, uint32_t cellRecords,
                                uint32_t pieceCount, uint32_t pieceRecords, uint32_t pieceId = 10)
{
    QpfWriter out;
    out.magic();
    if (withPieces) {
        // The sample supplies red as mino 1, grey as mino 2 and the tee as piece 10, which the
        // layout records below refer to.
        qeRuleSet source;
        fillSample(source);
        out.beginList("mino", qeMino::kChunkVersion);
        // The list's own data, such as the relations, stands between the chunk header and the
        // first record, which is why the mino chunk is written out step by step.
        source.mMinos.emitExtension(out);
        for (qeObject* o = source.mMinos.first(); o; o = o->next()) {
            out.letter('m');
            static_cast<const qeMino*>(o)->emit(out);
        }
        out.endList();
        emitList<qePlomirino>(out, "plom", qePlomirino::kChunkVersion, 't', source.mPieces);
    }
    out.beginList("plyt", 1);
    out.letter('L');
    out.objectPrefix("hostile", 3);
    out.u32(width);
    out.u32(height);
    for (uint32_t i = 0; i < cellRecords; ++i) {
        // Mino 1 is red when the sample's minos are included. Without them the id names nothing,
        // yet the last hostile case must get past its cell and fail on the piece.
        out.u32(1);
        out.u32(i);
        for (int k = 0; k < 24; ++k)
            out.s8(1); // every flag, join and stick bit, the animating bit included
    }
    // Fewer records than promised: the data ends right there.
    if (uint64_t(width) * height > cellRecords)
        return out.data();
    out.u32(pieceCount);
    for (uint32_t i = 0; i < pieceRecords; ++i) {
        out.u32(pieceId);
        // Grid index 48 is 6 * 7 + 6, the last cell. The zeros leave the definition's minos in
        // place, and 77 leaves its cell without a mino.
        for (int k = 0; k < 49; ++k)
            out.u32(k == 48 ? 2 : (k == 0 ? 77 : 0)); // grey bottom right; 77 names no mino
    }
    // Stops without an end tag or padding, so the data really ends inside the piece list.
    if (pieceCount > pieceRecords)
        return out.data();
    out.endList();
    out.finish();
    return out.data();
}

TEST(qeLayout, CellsAndPieces)
{
    qeRuleSet rules;
    // Two columns, one row, two cell records and two pieces, both asking for id 999, which is not
    // defined.
    ASSERT_TRUE(loadRules(rules, layoutFile(true, 2, 1, 2, 2, 2, 999))) << rules.lastReport();
    const qeLayout* layout = rules.layout(3);
    ASSERT_TRUE(layout);
    const qeMino* red = rules.mMinos.find(1);
    // The 24 flag bytes, all set, come back as 7 + 8 + 8 bits.
    EXPECT_EQ(*layout->cellAt(1, 0), (qeLayout::Cell{red, 1, 0x7F, 0xFF, 0xFF}));
    ASSERT_EQ(layout->mPieces.size(), 2u);
    // An unknown piece id takes the first definition; the record's known mino ids override it.
    const qePlomirino& piece = *layout->mPieces[1];
    EXPECT_EQ(piece.id(), 10u);
    EXPECT_EQ(piece.mGrid[0][0], nullptr);
    EXPECT_EQ(piece.mGrid[6][6], rules.mMinos.find(2));
    EXPECT_EQ(piece.mGrid[3][2], red);
    // Rows 2 and 3 come from the tee definition and row 6 from the record's grey mino: 4 + 8 + 64
    // = 76. The masks must therefore be computed after the overrides are applied.
    EXPECT_EQ(piece.mRowMasks[0], 0b1001100);
}

TEST(qeLayout, HostileSizesFailBeforeAllocating)
{
    struct Case {
        bool        withPieces;
        uint32_t    width, height, cellRecords, pieceCount, pieceRecords;
        const char* report;
    };
    // The size check has to multiply in 64 bits: 65536 * 65536 is 2 to the 32nd and would wrap to
    // 0, an apparently empty layout. The 3 x 3 case passes that check, because its 64 bytes are
    // enough for nine cells by the coarse estimate, and fails while the third cell is read.
    const Case cases[] = {
        {false, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0,
         "layout 3 of 4294967295 x 4294967295 cells is larger than its data"},
        {false, 0x10000, 0x10000, 0, 0, 0, "layout 3 of 65536 x 65536 cells is larger than its data"},
        {true, 3, 3, 2, 0, 0, "premature end of layout 3 cells"},
        {false, 1, 1, 1, 0x7FFFFFFF, 0, "layout 3 lists 2147483647 pieces, more than its data holds"},
        {true, 1, 1, 1, 3, 2, "premature end of layout 3 pieces"},
        {false, 1, 1, 1, 1, 1, "layout 3 names piece 10, but there are no piece definitions"},
    };
    for (const Case& c : cases) {
        qeRuleSet rules;
        EXPECT_FALSE(loadRules(
            rules, layoutFile(c.withPieces, c.width, c.height, c.cellRecords, c.pieceCount, c.pieceRecords)));
        EXPECT_EQ(rules.lastReport(), c.report);
        // A layout that fails partway is not added to the list.
        EXPECT_EQ(rules.mLayouts.count(), 0);
    }
}

TEST(qeRuleData, MoreThan127MinosFail)
{
    // Tests both sides of the limit: 127 minos load, and the 128th makes the load fail.
    for (int count : {127, 128}) {
        QpfWriter out;
        out.magic();
        out.beginList("mino", 2);
        qeMinoList().emitExtension(out);
        for (int i = 0; i < count; ++i) {
            qeMino mino;
            // Ids start at 1 because 0 means an empty cell.
            mino.setId(uint32_t(i + 1));
            out.letter('m');
            mino.emit(out);
        }
        out.endList();
        out.finish();
        qeRuleSet rules;
        EXPECT_EQ(loadRules(rules, out.data()), count == 127) << count;
        // Holds for both counts: the minos read before the failure stay in the list, and the one
        // over the limit does not join them.
        EXPECT_EQ(rules.mMinos.count(), 127);
        if (count == 128) {
            EXPECT_EQ(rules.lastReport(), "the rule set holds more than 127 minos");
        }
    }
}

TEST(qeRuleData, EveryTruncationFailsCleanly)
{
    // Cut the sample anywhere before its end tag: the load must answer false with a report,
    // read nothing outside the cut bytes (the sanitizer build watches), and keep what it read.
    const std::vector<uint8_t> bytes  = sampleBytes();
    // Subtracts the padding and the four bytes of the end tag itself. A cut at or after this point
    // is left out, since this test is about files without a whole end tag.
    const size_t               endTag = bytes.size() - QpfWriter::kEndPadding - 4;
    for (size_t cut = 0; cut < endTag; ++cut) {
        // Copies just the bytes before the cut, so a read past it leaves the vector instead of
        // landing unnoticed in the rest of the sample. The loop starts at 0 and so includes an
        // empty file.
        std::vector<uint8_t> head(bytes.begin(), bytes.begin() + long(cut));
        qeRuleSet            rules;
        EXPECT_FALSE(loadRules(rules, head)) << cut;
        EXPECT_FALSE(rules.lastReport().empty()) << cut;
    }
}

TEST(qeRuleData, NamesNeedTheirFixedCapacityOfBytes)
{
    // A sound name is read with a capacity of 256 bytes, which must remain after its length
    // byte whatever the name's length; without the end padding the last sound fails.
    qeRuleSet source;
    named<qeSFX>(source.mSounds, 1, "s")->mSoundName = "beep.wav";
    QpfWriter out;
    out.magic();
    emitList<qeSFX>(out, "snds", 1, 's', source.mSounds);
    // Puts four bytes after the list so that the file does not stop right at its end; they are far
    // too few to fill the name's capacity.
    out.tag("xxxx");
    qeRuleSet rules;
    EXPECT_FALSE(loadRules(rules, out.data()));
    EXPECT_EQ(rules.lastReport(), "premature end of sfx name");
    // Extends the same writer's data, so the second load sees the identical sound record and
    // differs just by the bytes after it.
    for (size_t i = 0; i < QpfWriter::kEndPadding; ++i)
        out.u8(0);
    qeRuleSet padded;
    EXPECT_TRUE(loadRules(padded, out.data())) << padded.lastReport();
    EXPECT_EQ(padded.mSounds.findById<qeSFX>(1)->mSoundName, "beep.wav");
}

} // namespace

namespace {

// Hears the "!" lines of the scripts it runs; every variable reads 0.
struct EventLog : qeScriptHost {
    float readVariable(const qeScriptContext&, qeVariableKind, uint8_t) override { return 0.0f; }
    // The text arrives without its leading exclamation mark, so "!first" is logged as "first;".
    void  scriptEvent(const char* text, const qeScriptContext&) override { log += std::string(text) + ";"; }
    std::string log;
};

struct LoggingSound : qeSFX {
    // Borrows the log in the same way as LoggingSong, and records the argument to show that it
    // reaches the sound.
    explicit LoggingSound(std::string* log) : mLog(log) {}
    void play(int argument) override { *mLog += std::string(name()) + "." + std::to_string(argument) + ";"; }
    std::string* mLog;
};

TEST(qeCustomEventList, FireByNameRunsTheFirstMatchWhateverItsMode)
{
    qeCustomEventList events;
    // "bonus" and "Bonus" have the same hash, so list order decides which one runs.
    const char*       scripts[][2] = {{"other", "!other"}, {"bonus", "!first"}, {"Bonus", "!second"}};
    for (auto [name, script] : scripts) {
        auto* event = new qeCustomEvent();
        event->setName(name);
        event->mScript.compileText(script);
        events.append(event);
    }
    EventLog        host;
    qeScriptContext context;
    // The context points at the host without owning it; scripts report their events through this
    // pointer.
    context.host = &host;
    events.fire(nameHash("BONUS"), context);
    events.fire(nameHash("missing"), context);
    EXPECT_EQ(host.log, "first;");

    std::string played;
    qeSFXList   sounds;
    // Two sounds share a name, and a single entry in the log shows that the search stops at the
    // first.
    for (const char* name : {"lock", "lock"}) {
        auto* sound = new LoggingSound(&played);
        sound->setName(name);
        sounds.append(sound);
    }
    sounds.play(nameHash("lock"), 3);
    sounds.play(nameHash("clear"), 4);
    EXPECT_EQ(played, "lock.3;");
}

} // namespace

namespace {

TEST(qeRuleData, GarbageBlocksAndSequencesLargerThanTheirDataFail)
{
    struct Case {
        const char*         tag;
        // The size bytes as stored, signed: width and height for a garbage block, a single count
        // for a sequence.
        std::vector<int8_t> sizes;
        const char*         report;
    };
    // No mino or id data follows the sizes, so 127 x 127, or 16129 minos, cannot fit in what is
    // left of the file. A negative size asks for nothing and therefore loads.
    const Case cases[] = {
        {"trsh", {127, 127}, "garbage block 4 of 127 x 127 minos is larger than its data"},
        {"seqs", {127}, "sequence 4 of 127 pieces is larger than its data"},
        {"trsh", {-3, 5}, ""}, // a negative size is an empty block
        {"seqs", {-1}, ""},
    };
    for (const Case& c : cases) {
        QpfWriter out;
        out.magic();
        out.beginList(c.tag, 1);
        out.letter(c.tag[0] == 't' ? 't' : 's');
        out.objectPrefix("big", 4);
        for (int8_t size : c.sizes)
            out.s8(size);
        out.endList();
        out.tag("xxxx"); // no padding: the file is small
        qeRuleSet rules;
        // An empty expected report doubles as the sign that the file must load.
        EXPECT_EQ(loadRules(rules, out.data()), *c.report == '\0') << c.report;
        EXPECT_EQ(rules.lastReport(), c.report);
    }
    qeRuleSet rules;
    QpfWriter out;
    out.magic();
    out.beginList("trsh", 1);
    out.letter('t');
    out.objectPrefix("flat", 4);
    out.s8(-3);
    out.s8(5);
    out.endList();
    out.finish();
    ASSERT_TRUE(loadRules(rules, out.data()));
    // The negative width becomes 0 while the height keeps its stored 5, so the block has no cells.
    EXPECT_EQ(rules.garbageBlock(4)->mWidth, 0);
    EXPECT_EQ(rules.garbageBlock(4)->mHeight, 5);
    EXPECT_TRUE(rules.garbageBlock(4)->mCells.empty());
}

} // namespace

namespace {

// Record bytes spelled out from the record layouts, so that an emitter and its loader cannot
// agree on a wrong field order between themselves.
struct Bytes {
    std::vector<uint8_t> data;
    // Takes ints so that plain literals can be listed, and keeps the low byte of each. Returning
    // the object lets a record be written as one chain in file order.
    Bytes&               u8(std::initializer_list<int> values)
    {
        for (int v : values)
            data.push_back(uint8_t(v));
        return *this;
    }
    // Most significant byte first, as the records store it: 0x01020304 becomes 1, 2, 3, 4.
    Bytes& u32(uint32_t v) { return u8({int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}); }
    // Appends the characters alone. Length bytes are not added, so the caller writes them with u8
    // beforehand.
    Bytes& text(const char* t)
    {
        for (; *t; ++t)
            data.push_back(uint8_t(*t));
        return *this;
    }
};

TEST(qeRuleData, EmittersWriteTheRecordLayouts)
{
    qeMino mino;
    mino.setName("m");
    mino.setId(3);
    mino.mKindBits           = 1u << 2;
    mino.mD[0]               = 1.0f;
    mino.mNormalImageName    = "n";
    mino.mDyingImageName     = "d";
    mino.mAnchored           = true;
    mino.mDealMutationTarget = 0x01020304;
    mino.mDealMutationChance = 55;
    mino.mMutateTarget       = 9;
    Bytes minoBytes;
    // The second byte is the length of the name, 1 here and 0 for the unnamed records below. Kind
    // bits take one byte each, lowest first, so bit 2 puts a 1 in the third of 32 bytes.
    minoBytes.u8({1, 1}).text("m").u32(3).u8({0, 0, 1});
    for (int i = 3; i < 32; ++i)
        minoBytes.u8({0});
    // The bit pattern of 1.0 as a 32-bit IEEE float; the other nine numbers are zero.
    minoBytes.u32(0x3F800000);
    for (int i = 1; i < 10; ++i)
        minoBytes.u32(0);
    // The absent locked image takes a single 0 byte. After the dying image come the anchored flag,
    // the deal mutation's target and chance, and last the mutate target 9.
    minoBytes.u8({1}).text("n").u8({0, 1, 1}).text("d").u8({1}).u32(0x01020304).u8({55}).u32(9);
    QpfWriter out;
    mino.emit(out);
    EXPECT_EQ(out.data(), minoBytes.data);

    qeCustomEvent event;
    event.setId(4);
    event.mMode = 2;
    event.mExecTime.compileText("1");
    event.mScript.compileText("win");
    Bytes eventBytes;
    // In the record the script comes before the mode and the time expression, so the bytes for
    // "win" precede the mode byte 2.
    eventBytes.u8({1, 0}).u32(4).u8({0, 3}).text("win").u8({2, 1}).text("1");
    QpfWriter eventOut;
    event.emit(eventOut);
    EXPECT_EQ(eventOut.data(), eventBytes.data);

    qeAnimation animation;
    animation.setId(5);
    animation.mFrameCount = 2;
    Bytes animationBytes;
    // The frame count 2 sits directly after the id; the zeros that follow belong to an animation
    // with no tracks and no script.
    animationBytes.u8({1, 0}).u32(5).u8({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    QpfWriter animationOut;
    animation.emit(animationOut);
    EXPECT_EQ(animationOut.data(), animationBytes.data);

    // A track of kind 3 carries a name, which the loader reads past.
    QpfWriter file;
    file.magic();
    file.beginList("anim", 1);
    file.letter('a');
    // The chain returns a reference to the temporary Bytes, so the result must be copied into an
    // object; a reference would dangle after this statement. The byte 2 before "ab" is the name's
    // length.
    const Bytes record = Bytes().u8({1, 0}).u32(5).u8({1, 7, 3, 2}).text("ab").u8({1, 8, 0, 0, 0, 0});
    file.bytes(record.data.data(), record.data.size());
    file.endList();
    file.finish();
    qeRuleSet rules;
    ASSERT_TRUE(loadRules(rules, file.data())) << rules.lastReport();
    EXPECT_EQ(rules.animation(5)->mDuration, 33);
    // A loader that did not skip the name would take its letters for later fields, so the empty
    // script shows that reading continued at the right byte.
    EXPECT_TRUE(rules.animation(5)->mScript.empty());
}

} // namespace
