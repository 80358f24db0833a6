// Tests of the script operations, run on a small started match: what each does to the cells,
// the d-arrays, the player, the queue, the phases and the listener, the order in which it
// evaluates its operands, and scripts that would never end.
#include "tests/rules/FieldRulesFixtures.h"

#include "tests/support/PloDebugCapture.h"

#include "rules/data/qeAnimation.h"
#include "rules/data/qeCustomEvent.h"
#include "rules/data/qeLayout.h"
#include "rules/data/qePlomirino.h"
#include "rules/data/qeSFX.h"
#include "rules/data/qeSequence.h"
#include "rules/data/qeShape.h"
#include "rules/data/qeSong.h"
#include "rules/data/qeTrash.h"
#include "rules/lang/qeExpression.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePieceQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

class RecordingSound : public qeSFX {
public:
    void             play(int argument) override { mPlays.push_back(argument); }
    std::vector<int> mPlays;
};

// Writes one word per call, in call order, each entry followed by a blank, so a test can compare
// the whole life of a song with a single string.
class RecordingSong : public qeSong {
public:
    void        play() override { mLog += "play "; }
    void        loop() override { mLog += "loop "; }
    void        stop() override { mLog += "stop "; }
    void        setSpeed(float speed) override { mLog += "speed " + std::to_string(speed) + " "; }
    std::string mLog;
};

// A 4 x 4 match with one record of each kind the operations name: the shape "sq" (a 2 x 2
// square anchored at its top-right cell), the garbage block "t", the layout "lay", pieces
// "p1".."p3" (weights 1, 2, 3), the sequence "s" (3, 3), the animation "an", the sound "s", the
// songs "m1" and "m2", and the custom event "ev". Mino A mutates to B; C names a missing mino.
struct OpsRules : FieldRules {
    RecordingSound* sound    = nullptr;
    RecordingSong*  songs[2] = {};

    OpsRules() : FieldRules(4, 4)
    {
        // mino() hands out const records, hence the cast. Mutation targets are ids, and the ids
        // run from A as 1, so 2 is B; 99 belongs to no mino.
        const_cast<qeMino*>(mino('A'))->mMutateTarget = 2;
        const_cast<qeMino*>(mino('C'))->mMutateTarget = 99;

        auto* square = new qeShape;
        square->setName("sq");
        square->setId(1);
        square->mStamp[0][0] = square->mStamp[0][1] = square->mStamp[1][0] = square->mStamp[1][1] = true;
        // With the anchor in the right-hand column and the top row, the shape used at x, y covers
        // columns x-1 and x and rows y and y+1. Used at 1,0 it covers 0,0 to 1,1.
        square->mAnchorColumn                                                                     = 1;
        rules.mShapes.append(square);

        auto* block = new qeTrash;
        block->setName("t");
        block->mWidth  = 4;
        block->mHeight = 1;
        // The gap in column 1 shows that a block's empty cells stay empty in the field: the row
        // arrives as "D.DD".
        block->mCells  = {mino('D'), nullptr, mino('D'), mino('D')};
        rules.mTrash.append(block);

        for (int k = 1; k <= 3; ++k) {
            auto* piece = new qePlomirino;
            piece->setName(("p" + std::to_string(k)).c_str());
            // Ids of one digit, as queueIds() needs, and weights that differ, so that a bag weight
            // put back to its original value can be recognised: p2 goes back to 2.
            piece->setId(static_cast<uint32_t>(k));
            piece->mWeight     = static_cast<uint8_t>(k);
            piece->mGrid[0][0] = mino('A');
            rules.mPieces.append(piece);
        }
        auto* sequence = new qeSequence;
        sequence->setName("s");
        // Two entries of piece p3. Used on a queue of three pieces, they fit at position 1 but not
        // at position 2.
        sequence->mIds = {3, 3};
        rules.mSequences.append(sequence);

        auto* layout = new qeLayout;
        layout->setName("lay");
        layout->setId(4);
        layout->mWidth  = 4;
        layout->mHeight = 4;
        layout->mCells.resize(16);
        // Index 15 is column 3 of row 3, counting row by row at width 4. The other cells have no
        // mino, so using the layout also empties the field apart from this E.
        layout->mCells[15].mino = mino('E');
        rules.mLayouts.append(layout);

        auto* animation = new qeAnimation;
        animation->setName("an");
        animation->setId(3);
        rules.mAnimations.append(animation);

        sound = new RecordingSound;
        sound->setName("s");
        rules.mSounds.append(sound);
        for (int k = 0; k < 2; ++k) {
            songs[k] = new RecordingSong;
            songs[k]->setName(k == 0 ? "m1" : "m2");
            rules.mSongs.append(songs[k]);
        }

        auto* event = new qeCustomEvent;
        event->setName("ev");
        // The script copies d1 to playfield value 0, overwrites d1 with 9 and copies it to
        // playfield value 2. The first copy shows what the event was given, the second what it
        // wrote itself.
        event->mScript.compileText("setpf.d0tod1\rsetd1to9\rsetpf.d2tod1");
        rules.mEvents.append(event);

        rules.mPlayfieldData.mGarbage1Mino = 4;
        rules.mPlayfieldData.mGarbage1Count.compileText("4");
    }

    // Queue ids head first, as digits.
    int queueIds()
    {
        // Builds a decimal number: a queue of ids 1, 3, 3 gives 133. An empty place counts as 0,
        // and ids above 9 would run into each other.
        int ids = 0;
        for (int k = 0; k < match->queue().count(); ++k)
            ids = ids * 10 + static_cast<int>(match->queue().peek(k) ? match->queue().peek(k)->id() : 0);
        return ids;
    }
};

// ---- the cells ----

struct Link {
    int     x, y;
    uint8_t stick;
};

struct CellCase {
    const char*       name;
    const char*       script;
    Rows              before;
    std::vector<Link> links;
    int               x, y; // the context's coordinates, and its cell
    Rows              after;
    uint8_t           flag; // 0: no flag rows to compare
    Rows              flags;
};

constexpr uint8_t       N = qeCell::kNorth, S = qeCell::kSouth, W = qeCell::kWest, E = qeCell::kEast;
// The four cells of the top-left square, each linked to its two neighbours, with each link present
// on both sides. Following the links from one of the four must reach the other three.
const std::vector<Link> cRing      = {{0, 0, E | S}, {1, 0, W | S}, {0, 1, N | E}, {1, 1, N | W}};
const Rows              cRingField = {"AA..", "AA..", "....", "...A"};
const Rows              cEmpty     = {"....", "....", "....", "...."};

class qeScriptCells : public ::testing::TestWithParam<CellCase> {};

} // namespace

TEST_P(qeScriptCells, ChangeExactlyTheCellsTheyName)
{
    const CellCase& c = GetParam();
    OpsRules        f;
    f.start();
    f.fill(c.before);
    for (const Link& link : c.links)
        f.match->cellAt(link.x, link.y)->mStickMask = link.stick;
    f.context.x      = c.x;
    f.context.y      = c.y;
    f.context.serial = 7;
    // Position and cell pointer are taken from the same coordinates, which may lie outside:
    // MutateOutside uses x 9 on a field of width 4 and expects no change.
    f.context.cell   = f.match->cellAt(c.x, c.y);
    f.run(c.script);
    // Rows are compared in the flag cases too: killing and marking set flags and leave the minos
    // where they are.
    EXPECT_EQ(f.rows(), c.after);
    if (c.flag) {
        EXPECT_EQ(f.flags(c.flag), c.flags);
    }
}

// Shifts drop what leaves the field, while rotations bring it in on the opposite side: the A at
// 3,3 ends at 0,3 after rotateright and is gone after shiftright. Trash raises the field by one
// row and loses the top one. At 0,3 the shape reaches column -1 and row 4, so just one of its four
// cells is set. Flags go to empty cells as well: killing under the shape at 3,2 flags 2,2 to 3,3,
// where there is a single A. MarkAlongStickLinks needs the link on the starting cell's side alone.
INSTANTIATE_TEST_SUITE_P(
    Table, qeScriptCells,
    ::testing::Values(
        CellCase{"SetMino", "setminoto\"b\"", cEmpty, {}, 1, 1, {"....", ".B..", "....", "...."}, 0, {}},
        CellCase{"SetMissingMinoEmpties",
                 "setminoto\"zz\"",
                 {"....", ".A..", "....", "...."},
                 {},
                 1,
                 1,
                 cEmpty,
                 0,
                 {}},
        CellCase{"SetUsingShapeAtItsAnchor",
                 "setminousing\"sq\"to\"c\"",
                 cEmpty,
                 {},
                 1,
                 0,
                 {"CC..", "CC..", "....", "...."},
                 0,
                 {}},
        CellCase{"SetUsingShapeSkipsOutside",
                 "setminousing\"sq\"to\"c\"",
                 cEmpty,
                 {},
                 0,
                 3,
                 {"....", "....", "....", "C..."},
                 0,
                 {}},
        CellCase{"SetUsingMissingShape", "setminousing\"no\"to\"c\"", cEmpty, {}, 1, 0, cEmpty, 0, {}},
        CellCase{"SetAlongStickLinks",
                 "setminousingstickyto\"b\"",
                 cRingField,
                 cRing,
                 1,
                 1,
                 {"BB..", "BB..", "....", "...A"},
                 0,
                 {}},
        CellCase{"KillAlongStickLinks",
                 "killusingsticky",
                 cRingField,
                 cRing,
                 0,
                 1,
                 cRingField,
                 qeCell::kKilled,
                 {"##..", "##..", "....", "...."}},
        CellCase{"KillUnderShape",
                 "killminousing\"sq\"",
                 cRingField,
                 {},
                 3,
                 2,
                 cRingField,
                 qeCell::kKilled,
                 {"....", "....", "..##", "..##"}},
        CellCase{"KillContextCell",
                 "killmino",
                 cRingField,
                 {},
                 3,
                 3,
                 cRingField,
                 qeCell::kKilled,
                 {"....", "....", "....", "...#"}},
        CellCase{"MarkAlongStickLinks",
                 "markusingsticky",
                 cRingField,
                 {{0, 0, E}},
                 0,
                 0,
                 cRingField,
                 qeCell::kMark,
                 {"##..", "....", "....", "...."}},
        CellCase{"MarkUnderShape",
                 "markminousing\"sq\"",
                 cRingField,
                 {},
                 1,
                 1,
                 cRingField,
                 qeCell::kMark,
                 {"....", "##..", "##..", "...."}},
        CellCase{"MarkContextCell",
                 "markmino",
                 cRingField,
                 {},
                 0,
                 0,
                 cRingField,
                 qeCell::kMark,
                 {"#...", "....", "....", "...."}},
        CellCase{"Mark2AlongStickLinks",
                 "mark2usingsticky",
                 cRingField,
                 cRing,
                 1,
                 0,
                 cRingField,
                 qeCell::kMark2,
                 {"##..", "##..", "....", "...."}},
        CellCase{"Mark2UnderShape",
                 "mark2minousing\"sq\"",
                 cRingField,
                 {},
                 2,
                 0,
                 cRingField,
                 qeCell::kMark2,
                 {".##.", ".##.", "....", "...."}},
        CellCase{"Mark2ContextCell",
                 "mark2mino",
                 cRingField,
                 {},
                 3,
                 3,
                 cRingField,
                 qeCell::kMark2,
                 {"....", "....", "....", "...#"}},
        CellCase{"MutateToTarget",
                 "mutatemino",
                 {"A...", "....", "....", "...."},
                 {},
                 0,
                 0,
                 {"B...", "....", "....", "...."},
                 0,
                 {}},
        CellCase{"MutateWithoutTarget",
                 "mutatemino",
                 {"C...", "....", "....", "...."},
                 {},
                 0,
                 0,
                 {"C...", "....", "....", "...."},
                 0,
                 {}},
        CellCase{"MutateEmptyCell", "mutatemino", cEmpty, {}, 0, 0, cEmpty, 0, {}},
        CellCase{"MutateOutside", "mutatemino", cRingField, {}, 9, 0, cRingField, 0, {}},
        CellCase{"ShiftLeft", "shiftleft", cRingField, {}, 0, 0, {"A...", "A...", "....", "..A."}, 0, {}},
        CellCase{"ShiftRight", "shiftright", cRingField, {}, 0, 0, {".AA.", ".AA.", "....", "...."}, 0, {}},
        CellCase{"ShiftUp", "shiftup", cRingField, {}, 0, 0, {"AA..", "....", "...A", "...."}, 0, {}},
        CellCase{"ShiftDown", "shiftdown", cRingField, {}, 0, 0, {"....", "AA..", "AA..", "...."}, 0, {}},
        CellCase{"RotateLeft", "rotateleft", cRingField, {}, 0, 0, {"A..A", "A..A", "....", "..A."}, 0, {}},
        CellCase{"RotateRight", "rotateright", cRingField, {}, 0, 0, {".AA.", ".AA.", "....", "A..."}, 0, {}},
        CellCase{"RotateUp", "rotateup", cRingField, {}, 0, 0, {"AA..", "....", "...A", "AA.."}, 0, {}},
        CellCase{"RotateDown", "rotatedown", cRingField, {}, 0, 0, {"...A", "AA..", "AA..", "...."}, 0, {}},
        CellCase{"Trash", "trash\"t\"", cRingField, {}, 0, 0, {"AA..", "....", "...A", "D.DD"}, 0, {}},
        CellCase{"Layout", "layout\"lay\"", cRingField, {}, 0, 0, {"....", "....", "....", "...E"}, 0, {}},
        CellCase{"MissingLayout", "layout\"nolay\"", cRingField, {}, 0, 0, cRingField, 0, {}}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(qeScriptOperations, SetAndMutateGiveTheSerialAndClearTheMasks)
{
    OpsRules f;
    f.start();
    f.fill({"A...", "C...", "....", "...."});
    f.match->cellAt(0, 1)->mJoinMask = 0x42;
    f.context.serial                 = 7;
    f.run("setminoto\"b\"");
    EXPECT_EQ(f.match->cellAt(0, 0)->mValue, 7);
    f.context.y = 1;
    // The fill and setminoto may have raised the flag. It is cleared here so that the last check
    // speaks of mutatemino alone.
    f.match->clearFieldChanged();
    f.run("mutatemino");
    // Without a target the cell is set again: same mino, the serial, masks as a set leaves them.
    EXPECT_EQ(f.match->cellAt(0, 1)->mValue, 7);
    EXPECT_EQ(f.match->cellAt(0, 1)->mJoinMask, qeCell::kResetMask);
    // Putting the same mino back does not count as a change of the field, although it writes the
    // serial and the masks.
    EXPECT_FALSE(f.match->fieldChanged());
}

// ---- values ----

namespace {

// setup is optional and runs after the common start, so it can replace what that set. read turns
// the result into one float, whatever its type, sometimes packing two answers into it.
struct ValueCase {
    const char*                     name;
    const char*                     script;
    std::function<void(OpsRules&)>  setup;
    std::function<float(OpsRules&)> read;
    float                           expected;
};

class qeScriptValues : public ::testing::TestWithParam<ValueCase> {};

float pfD(OpsRules& f, int k)
{
    return f.match->getD(k);
}

} // namespace

TEST_P(qeScriptValues, ReachTheirTargets)
{
    const ValueCase& c = GetParam();
    OpsRules         f;
    f.start();
    f.fill({"AA..", "....", "....", "...."});
    f.context.cell = f.match->cellAt(0, 0);
    // Filling the field can raise this flag too; the Touch case must see it raised by the script
    // alone.
    f.match->clearFieldChanged();
    if (c.setup)
        c.setup(f);
    f.run(c.script);
    EXPECT_EQ(c.read(f), c.expected);
}

// Rounding differs by operation: goal, score, bag weight and the loop sound's number drop the
// fraction (7.9 gives 7, -7.9 gives -7), while garbage rounds up, 2.5 to 3 rows. d100 lies past
// the array: writing it has no effect and reading it gives 0, so d100+1 is 1. Some results are
// packed: Sound 11 is one play with argument 1; Sequence 33 is the last two queue digits;
// SequencePickInsert 34 is id 3 at position 1 in a queue of now 4 pieces.
INSTANTIATE_TEST_SUITE_P(
    Table, qeScriptValues,
    ::testing::Values(
        ValueCase{"LocalD", "setd5to3\rsetpf.d0tod5", {}, [](OpsRules& f) { return pfD(f, 0); }, 3},
        ValueCase{"LocalDPastTheEnd", "setd100to3\rsetpf.d0tod100+1", {}, [](OpsRules& f) { return pfD(f, 0); }, 1},
        ValueCase{"PhaseD", "setph.d2to4", {}, [](OpsRules& f) { return f.match->getPhaseD(2); }, 4},
        ValueCase{"PlayerD", "setplayer.d3to5", {}, [](OpsRules& f) { return f.player.getD(3); }, 5},
        ValueCase{"PlayfieldD", "setplayfield.d4to6", {}, [](OpsRules& f) { return pfD(f, 4); }, 6},
        ValueCase{"ClientDIsNotConnected", "setcl.d0to1\rsetpf.d0tocl.d0+2", {},
                  [](OpsRules& f) { return pfD(f, 0); }, 2},
        ValueCase{"GoalTruncates", "setgoalto7.9", {}, [](OpsRules& f) { return float(f.player.goal()); }, 7},
        ValueCase{"GoalTruncatesTowardZero", "setgoalto-7.9", {}, [](OpsRules& f) { return float(f.player.goal()); }, -7},
        ValueCase{"Score", "score10.7\rscore2", {}, [](OpsRules& f) { return float(f.player.score()); }, 12},
        ValueCase{"ScoreGain", "score10.7\rscore2", {}, [](OpsRules& f) { return float(f.player.gain()); }, 12},
        ValueCase{"ScoreReset", "score5\rscorereset", {}, [](OpsRules& f) { return float(f.player.score()); }, 0},
        ValueCase{"ScoreResetKeepsGain", "score5\rscorereset", {}, [](OpsRules& f) { return float(f.player.gain()); }, 5},
        ValueCase{"GhostAboveOne", "setghostto3", {}, [](OpsRules& f) { return f.player.ghost(); }, 1},
        ValueCase{"GhostBelowZero", "setghostto-2", {}, [](OpsRules& f) { return f.player.ghost(); }, 0},
        ValueCase{"Ghost", "setghostto0.25", {}, [](OpsRules& f) { return f.player.ghost(); }, 0.25f},
        ValueCase{"PatternPhaseOnlyAtOne", "setpatternto0.5", {},
                  [](OpsRules& f) { return float(f.rules.mPattern.mEnabled); }, 0},
        ValueCase{"PatternPhaseOn", "setpatternto0\rsetpatternto1", {},
                  [](OpsRules& f) { return float(f.rules.mPattern.mEnabled); }, 1},
        ValueCase{"GravityOn", "setgravityto1", {}, [](OpsRules& f) { return float(f.rules.mGravity.mActive); }, 1},
        ValueCase{"GravityKeepsItsChunk", "setgravityto1", {},
                  [](OpsRules& f) { return float(f.rules.mGravity.mEnabled); }, 0},
        ValueCase{"Touch", "touch", {}, [](OpsRules& f) { return float(f.match->fieldChanged()); }, 1},
        ValueCase{"NextLevel", "nextlevel", {}, [](OpsRules& f) { return float(f.match->nextLevelRequested()); }, 1},
        ValueCase{"Iterate", "iterate", {}, [](OpsRules& f) { return float(f.rules.mIterate.mAgain); }, 1},
        ValueCase{"Win", "win", {}, [](OpsRules& f) { return float(f.match->endState()); }, 1},
        ValueCase{"Lose", "lose", {}, [](OpsRules& f) { return float(f.match->endState()); }, 2},
        ValueCase{"MarkReset", "markreset", [](OpsRules& f) { f.match->cellAt(1, 1)->mFlags |= qeCell::kMark | qeCell::kMark2; },
                  [](OpsRules& f) { return float(f.match->cellAt(1, 1)->mFlags & (qeCell::kMark | qeCell::kMark2)); },
                  qeCell::kMark2},
        ValueCase{"Mark2Reset", "mark2reset", [](OpsRules& f) { f.match->cellAt(1, 1)->mFlags |= qeCell::kMark | qeCell::kMark2; },
                  [](OpsRules& f) { return float(f.match->cellAt(1, 1)->mFlags & (qeCell::kMark | qeCell::kMark2)); },
                  qeCell::kMark},
        ValueCase{"HoldReset", "holdreset", [](OpsRules& f) { f.match->setHeldPiece(std::make_unique<qePlomirino>()); },
                  [](OpsRules& f) { return float(f.match->heldPiece() != nullptr); }, 0},
        ValueCase{"Animate", "animate\"an\"", {},
                  [](OpsRules& f) { return float(f.match->cellAt(0, 0)->mAnimation ? f.match->cellAt(0, 0)->mFlags & qeCell::kAnimating : 0); },
                  qeCell::kAnimating},
        ValueCase{"AnimateWithoutACell", "animate\"an\"", [](OpsRules& f) { f.context.cell = nullptr; },
                  [](OpsRules& f) { return float(f.match->cellAt(0, 0)->mAnimation != nullptr); }, 0},
        ValueCase{"Solidify", "solidify",
                  [](OpsRules& f) {
                      // Lets mino A, index 0 in the table, join with itself. complete() has to
                      // follow the edit of the relation, and the cells around 0,0 are marked dirty
                      // before solidify runs. The two A's at 0,0 and 1,0 then join, which gives
                      // the left one kEast.
                      f.rules.mMinos.mRelations[0][0] = qeMinoList::kJoinOnly;
                      f.rules.mMinos.complete();
                      f.match->markDirtyAround(0, 0);
                  },
                  [](OpsRules& f) { return float(f.match->cellAt(0, 0)->mJoinMask); }, qeCell::kEast},
        ValueCase{"Sound", "sound\"s\"\rsound\"none\"", {}, [](OpsRules& f) { return float(f.sound->mPlays.size() * 10 + f.sound->mPlays[0]); }, 11},
        ValueCase{"LoopSound", "loopsound\"s\",3.7", {}, [](OpsRules& f) { return float(f.sound->mPlays.at(0)); }, 3},
        ValueCase{"GarbageRoundsUp", "mixgarbage\rgarbage2.5", {}, [](OpsRules& f) { return float(f.match->stackHeight()); }, 3},
        ValueCase{"GarbageOfZero", "mixgarbage\rgarbage0\rgarbage-1", {}, [](OpsRules& f) { return float(f.match->stackHeight()); }, 4},
        ValueCase{"MixedGarbage", "mixedgarbage2", {}, [](OpsRules& f) { return float(f.match->stackHeight()); }, 2},
        ValueCase{"MixGarbage", "mixgarbage", {}, [](OpsRules& f) { return float(f.match->garbageTemplate(3) == f.mino('D')); }, 1},
        ValueCase{"Sequence", "sequence\"s\"at1", {}, [](OpsRules& f) { return float(f.queueIds() % 100); }, 33},
        ValueCase{"SequenceMustFit", "sequence\"s\"at2", {}, [](OpsRules& f) { return float(f.match->queue().count()); }, 3},
        ValueCase{"SequenceInsert", "sequenceinsert\"s\"at2\rseqfullinsert\"s\"at0", {},
                  [](OpsRules& f) { return float(f.match->queue().count()); }, 7},
        ValueCase{"SequencePick", "seqpick\"s\"at0", {}, [](OpsRules& f) { return float(f.queueIds() / 100); }, 3},
        ValueCase{"SequencePickInsert", "seqpickinsert\"s\"at0", {},
                  [](OpsRules& f) { return float(f.match->queue().peek(1)->id() * 10 + f.match->queue().count()); }, 34},
        ValueCase{"SetBag", "setbag\"p2\"to7.5", {}, [](OpsRules& f) { return float(f.match->queue().bag().entry(1).mWeight); }, 7},
        ValueCase{"ResetBag", "setbag\"p2\"to7\rresetbag\"p2\"", {},
                  [](OpsRules& f) { return float(f.match->queue().bag().entry(1).mWeight); }, 2},
        ValueCase{"Pattern", "pattern\"rows\"at2,1",
                  [](OpsRules& f) { addRowsPattern(f.rules, "rows", 0, "1", 1, 255, false)->sizeRequests(4, 4); },
                  [](OpsRules& f) { return float(f.rules.mPatterns.findByHash<qePattern>(nameHash("rows"))->requestedAt(2, 1)); }, 1}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(qeScriptOperations, ShuffleRedrawsFromThePosition)
{
    OpsRules f;
    f.start();
    f.run("seqfull\"s\"at1");
    // The pointer is kept, not the id: the head must be the very same piece afterwards, since
    // shuffle1 redraws from position 1 on and leaves what lies before it. Comparing ids could pass
    // by chance.
    const qePlomirino* head = f.match->queue().peek(0);
    f.run("shuffle1");
    EXPECT_EQ(f.match->queue().peek(0), head);
    EXPECT_EQ(f.match->queue().count(), 3);
}

TEST(qeScriptOperations, MusicPlaysOnlyInAStartedGame)
{
    for (bool started : {false, true}) {
        OpsRules f;
        f.start(started);
        f.run("music\"m1\"\rmusicspeed1.5\rloopmusic\"m2\"\rmusic\"none\"");
        // The speed goes to the song that is playing, and loopmusic stops that song when m2 takes
        // over. Without a started game none of the calls reach a song.
        EXPECT_EQ(f.songs[0]->mLog, started ? "play speed 1.500000 stop " : "");
        // m2 gets no stop: asking for a missing song leaves the current one running.
        EXPECT_EQ(f.songs[1]->mLog, started ? "loop " : "");
    }
}

TEST(qeScriptOperations, ShapeTestAnswersFilledEmptyOrPartlyOutside)
{
    OpsRules f;
    f.start();
    f.fill({"AA..", "AA..", "....", "...A"});
    struct Case {
        const char* script;
        float       result;
    };
    // The shape covers columns x-1 and x and rows y and y+1. At 1,0 it finds four A's and gives 1;
    // at 2,0 column 2 is empty and gives 0; at 0,0 column -1 is outside and gives -1. At 3,3 the
    // shape reaches below the field but also covers the empty cell 2,3, and the answer is 0, not
    // -1. A missing shape gives 0 as well, so the answer does not tell it from an empty place.
    for (const Case& c :
         {Case{"shape\"sq\"at1,0", 1}, Case{"shape\"sq\"at2,0", 0}, Case{"shape\"sq\"at0,0", -1},
          Case{"shape\"sq\"at4,3", -1}, Case{"shape\"sq\"at3,3", 0}, Case{"shape\"no\"at1,0", 0}}) {
        f.run(std::string(c.script) + "\rsetpf.d0toresult");
        EXPECT_EQ(f.match->getD(0), c.result) << c.script;
    }
}

// The immediate pattern runs on the run's working copy: later expressions see its last cell,
// the operations still work where the caller said.
TEST(qeScriptOperations, ImmediatePatternAnswersInResultAndMovesTheWorkingCopy)
{
    OpsRules f;
    addRowsPattern(f.rules, "rows", 0, "4", 1, 255, false);
    f.start();
    f.fill({"AAAA", "AA..", "....", "...."});
    f.context.x = 2;
    f.context.y = 3;
    // Drops the groups traced so far, so the last check sees what this run found and nothing
    // older.
    f.trace.clear();
    // Row 0 is full, so the first ipattern puts 1 in result and moves mino.x and mino.y to its
    // last cell, 3,0. setminoto still works at the caller's 2,3. Row 1 has two A's, so the second
    // ipattern sets result back to 0, and a missing pattern leaves 0 as well, which makes 0 + 5 =
    // 5.
    f.run("ipattern\"rows\"at0,0\rsetpf.d0toresult\rsetpf.d1tomino.x\rsetpf.d2tomino.y\rsetminoto\"e\"\r"
          "ipattern\"rows\"at0,1\rsetpf.d3toresult\ripattern\"none\"at0,0\rsetpf.d4toresult+5");
    EXPECT_EQ(f.match->getD(0), 1);
    EXPECT_EQ(f.match->getD(1), 3);
    EXPECT_EQ(f.match->getD(2), 0);
    EXPECT_EQ(f.match->getD(3), 0);
    EXPECT_EQ(f.match->getD(4), 5);
    EXPECT_EQ(f.rows()[3], "..E.");
    EXPECT_EQ(f.groups(), "[0,0 1,0 2,0 3,0]");
}

TEST(qeScriptOperations, SendsCountTheirValuesAndEventLinesCarryTheirText)
{
    OpsRules f;
    f.start();
    // The count says how many values the script gave, from 0 to 2. In the line that begins with !
    // the text reaches the listener in lower case, with both blanks kept.
    f.run("send\"v\"\rsend\"v\",1.5\rsend\"v\",1,2\r!Hello  World");
    EXPECT_EQ(f.calls(),
              (Rows{"send v 0", "send v 1 1.500", "send v 2 1.000 2.000", "onScriptEvent hello  world"}));
}

// The listener gets two floats whatever the count; those past it are 0.
TEST(qeScriptOperations, SendValuesPastTheCountAreZero)
{
    struct Values : KorPloEngineListener {
        void onScriptSend(uint32_t, int count, const float* values) override
        {
            mSeen.push_back({float(count), values[0], values[1]});
        }
        std::vector<std::vector<float>> mSeen;
    };
    OpsRules f;
    f.start();
    Values listener;
    f.match->startMatch(&f.player, &listener, 1, false, 0);
    f.run("send\"v\"\rsend\"v\",3\rsend\"v\",3,4");
    EXPECT_EQ(listener.mSeen, (std::vector<std::vector<float>>{{0, 0, 0}, {1, 3, 0}, {2, 3, 4}}));
}

TEST(qeScriptOperations, AnEventSeesTheCallersLocalValuesAndCannotChangeThem)
{
    OpsRules f;
    f.start();
    // d1 is 5 when the event starts, so playfield value 0 gets 5. The event's own 9 goes to value
    // 2, and after it returns the caller still reads 5. The last line names a missing event, which
    // does nothing.
    f.run("setd1to5\revent\"ev\"\rsetpf.d3tod1\revent\"none\"");
    EXPECT_EQ(f.match->getD(0), 5); // the event read the caller's d1
    EXPECT_EQ(f.match->getD(2), 9); // and wrote its own
    EXPECT_EQ(f.match->getD(3), 5); // which the caller never saw

    // Fired before the caller wrote anything, it reads the values the caller was given; the
    // caller's first write later starts from them too, and the given array never changes.
    float given[kDArraySize] = {};
    given[1]                 = 4;
    given[2]                 = 6;
    f.context.localD         = given;
    // The first event and the line after it read the given d1 of 4. Then d1 becomes 4 + 6 = 10 in
    // the caller's own copy, so value 4 is 10 and the second event overwrites value 0 with 10.
    f.run("event\"ev\"\rsetpf.d3tod1\rsetd1tod1+d2\rsetpf.d4tod1\revent\"ev\"");
    EXPECT_EQ(f.match->getD(3), 4);
    EXPECT_EQ(f.match->getD(4), 10);
    EXPECT_EQ(f.match->getD(0), 10); // the second event read the caller's own d1
    EXPECT_EQ(given[1], 4);
    // given is destroyed before f, so the context must not keep pointing at it.
    f.context.localD = nullptr;
}

// The expression variable x draws from the match's generator, so an operation's evaluation
// order decides which value goes where, and operations on missing names draw nothing.
TEST(qeScriptOperations, OperandsAreEvaluatedInTheirOrderAndOnlyWhenNeeded)
{
    struct Case {
        const char* script;
        int         draws;
    };
    // The draws show when an operand is evaluated. setbag draws nothing if the piece is missing,
    // whereas seqpick and pattern evaluate their operands even for a missing name. A write to a d
    // index past the array still evaluates its value. An operand that was skipped, or evaluated
    // twice, would shift the random numbers that follow.
    for (const Case& c :
         {Case{"setd100tox", 1}, Case{"setbag\"none\"tox", 0}, Case{"setbag\"p1\"tox", 1},
          Case{"sequence\"none\"atx", 0}, Case{"seqpick\"none\"atx", 1}, Case{"ipattern\"none\"atx,x", 0},
          Case{"shape\"none\"atx,x", 0}, Case{"shape\"sq\"atx,x", 2}, Case{"pattern\"none\"atx,x", 2},
          Case{"musicspeedx", 0}, Case{"loopsound\"none\",x", 1}}) {
        // Two matches started the same way have generators in the same state, so control shows
        // what f's next number should be after a given number of draws.
        OpsRules f, control;
        f.start();
        control.start();
        f.run(c.script);
        for (int k = 0; k < c.draws; ++k)
            control.match->nextRandom();
        EXPECT_EQ(f.match->nextRandom(), control.match->nextRandom()) << c.script;
    }
    OpsRules f, control;
    f.start();
    control.start();
    f.run("send\"v\",x,x");
    // The draws are taken in the order send evaluates its operands, last one first: the
    // generator's first number becomes the second value. Swapping these two lines would swap the
    // expected values.
    const float second = qeExpression::randomFromDraw(static_cast<uint32_t>(control.match->nextRandom()));
    const float first  = qeExpression::randomFromDraw(static_cast<uint32_t>(control.match->nextRandom()));
    char        expected[64];
    std::snprintf(expected, sizeof expected, "send v 2 %.3f %.3f", first, second);
    EXPECT_EQ(f.calls(), (Rows{expected}));
}

// ---- scripts that would never end ----

TEST(qeScriptOperations, AnEventThatFiresItselfStopsAtTheNestingCap)
{
    OpsRules f;
    auto*    loop = new qeCustomEvent;
    loop->setName("loop");
    // Counts the run in playfield value 0 before firing again, so the value ends as the number of
    // event runs that were let through.
    loop->mScript.compileText("setpf.d0topf.d0+1\revent\"loop\"");
    f.rules.mEvents.append(loop);
    f.start();
    PloDebugCapture capture;
    f.run("event\"loop\"");
    // The outer run and 31 nested event runs; the 33rd run is refused.
    EXPECT_EQ(f.match->getD(0), qeScript::kMaxRunDepth - 1);
    EXPECT_TRUE(capture.contains("nested runs"));
}

TEST(qeScriptOperations, PatternsRunFromTheirOwnScriptsStopAtTheNestingCap)
{
    OpsRules   f;
    qePattern* again = addRowsPattern(f.rules, "again", 5, "1");
    // The per-mino script runs the same pattern again at the cell it was called for. With a full
    // field there is again something to find, so the nesting goes on until the cap.
    again->mPerMino.compileText("setpf.d0topf.d0+1\ripattern\"again\"atmino.x,mino.y");
    f.start();
    f.fill({"AAAA", "AAAA", "AAAA", "AAAA"});
    PloDebugCapture capture;
    EXPECT_TRUE(again->run(f.context));
    EXPECT_GT(f.match->getD(0), 0);
    EXPECT_TRUE(capture.contains("nested runs"));
}

// Two calls of itself per run: within the depth cap that would be 2^32 runs.
TEST(qeScriptOperations, AnEventThatFiresItselfTwiceStopsAtTheRunBudget)
{
    OpsRules f;
    auto*    fork = new qeCustomEvent;
    fork->setName("fork");
    // Each run fires two more, so the runs could double with each level. The depth cap alone is
    // far too weak against that, and a second limit counts the nested runs under one outermost
    // script.
    fork->mScript.compileText("setpf.d0topf.d0+1\revent\"fork\"\revent\"fork\"");
    f.rules.mEvents.append(fork);
    f.start();
    PloDebugCapture capture;
    f.run("event\"fork\"");
    // Refused runs count too, so about half the budget ran.
    EXPECT_GT(f.match->getD(0), qeScript::kMaxNestedRuns / 4);
    EXPECT_LE(f.match->getD(0), qeScript::kMaxNestedRuns);
    EXPECT_TRUE(capture.contains("under one script"));
    // The budget is per outermost run: the next script runs in full.
    f.run("setpf.d1to1");
    EXPECT_EQ(f.match->getD(1), 1);
}

TEST(qeScriptOperations, AbsurdGarbageCountsStopAtTheFieldHeight)
{
    OpsRules f;
    f.start();
    f.fill({"....", "....", "....", "...."});
    // The product is 10^12, far above what a 32-bit int can hold, so the count has to be limited
    // before it is used as such an integer. Both operations together leave a stack of 4 rows, the
    // height of the field.
    f.run("mixgarbage\rgarbage999999999\rmixedgarbage1000000*1000000");
    EXPECT_EQ(f.match->stackHeight(), 4);
}

TEST(qeScriptOperations, ScriptsWithoutAMatchChangeNothing)
{
    // A context with nothing but local values set by the test: no match, so no field or queue to
    // work on.
    qeScriptContext bare;
    float           d[kDArraySize] = {};
    bare.localD                    = d;
    for (const char* text :
         {"setminoto\"a\"", "killmino", "win", "send\"v\",1", "garbage3", "hold", "event\"ev\"",
          "ipattern\"rows\"at0,0", "shape\"sq\"at0,0", "sequence\"s\"at0", "iterate", "setpatternto1",
          "animate\"an\"", "layout\"lay\"", "music\"m1\"", "musicspeed2", "trash\"t\""}) {
        qeScript script;
        script.compileText(text);
        script.run(bare);
    }
    // Reaching this line is the result: the runs must return although there is no match behind the
    // context.
    SUCCEED();
}
