// Tests of the piece queue: reset, take and serials, peeks, sequence picks and fills, shuffles
// and the next direction.
#include "rules/match/qePieceQueue.h"

#include "rules/data/qePlomirino.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRandomState.h"
#include "rules/match/qeRuleSet.h"
#include "tests/support/PloFieldText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Adds a one-cell definition to the rule set. The grid stores only a pointer to the mino, so the
// mino must outlive the rules.
void addPiece(qeRuleSet& rules, uint32_t id, uint8_t weight, const qeMino* mino)
{
    qePlomirino* p = new qePlomirino;
    p->setId(id);
    p->mWeight     = weight;
    p->mGrid[3][3] = mino;
    rules.mPieces.append(p);
}

// Returns the appended sequence so that a test can hand the same object straight to pick() or
// fill().
qeSequence* addSequence(qeRuleSet& rules, uint32_t id, std::vector<uint32_t> ids)
{
    qeSequence* s = new qeSequence;
    s->setId(id);
    s->mIds = std::move(ids);
    rules.mSequences.append(s);
    return s;
}

// Pieces 1, 2 and 3 with weights 1, 2 and 3; a queue of four.
struct Queue {
    // The order of these members matters: they are destroyed in reverse, so the match goes before
    // the rules it was built from, and the rules before the minos their grids point to.
    PloTestMinos                 minos;
    qeRuleSet                    rules;
    std::unique_ptr<qePlayfield> match;

    // Ids count up from 1 in the order of the weights, and a weight of 0 still uses up an id. With
    // {1, 0, 0} the bag deals only piece 1, yet a sequence can still name 2 and 3.
    explicit Queue(int length = 4, std::initializer_list<uint8_t> weights = {1, 2, 3})
    {
        uint32_t id = 1;
        for (uint8_t w : weights) {
            addPiece(rules, id, w, minos['A']);
            ++id;
        }
        rules.mPlayfieldData.mWidth  = 4;
        rules.mPlayfieldData.mHeight = 8;
        rules.mGameData.mQueueLength = static_cast<uint16_t>(length);
        match                        = std::make_unique<qePlayfield>(rules);
    }
    qePieceQueue& q() { return match->queue(); }
    // The ids in the queue, '-' for an entry without a copy.
    std::string ids()
    {
        // Adding the id to '0' gives one readable character only for ids 0 to 9, so definitions
        // that are to show up here need single-digit ids.
        std::string s;
        for (int k = 0; k < q().count(); ++k)
            s += q().peek(k) ? static_cast<char>('0' + q().peek(k)->id()) : '-';
        return s;
    }
};

// What the queue must deal: per draw r, the bag of weights 1, 2, 3 picks by r mod 6.
char expectedId(int r)
{
    // The weights add up to 6, and each piece owns as many remainders as its weight: 0 gives '1',
    // 1 and 2 give '2', 3 to 5 give '3'. A draw of 10 leaves 4 and so picks '3'.
    const int x = r % 6;
    return x < 1 ? '1' : x < 3 ? '2' : '3';
}

} // namespace

TEST(qePieceQueue, ResetDealsItsLengthFromTheMatchGenerator)
{
    Queue t;
    // Seeding comes after construction and right before the reset, so the reference generator
    // below starts from the same state whatever was drawn earlier.
    t.match->seedRandom(0x5151);
    // The flag and the direction are moved off their reset values first; otherwise the checks on
    // them could pass without reset() touching either.
    t.q().mChanged = false;
    t.q().turnNextRight();
    t.q().reset();
    qeRandomState ref;
    ref.seed(0x5151);
    std::string expected;
    for (int k = 0; k < 4; ++k)
        expected += expectedId(ref.next());
    EXPECT_EQ(t.ids(), expected);
    EXPECT_EQ(t.q().serial(), 1);
    EXPECT_EQ(t.q().taken(), 0);
    EXPECT_EQ(t.q().nextDirection(), 0);
    EXPECT_TRUE(t.q().mChanged);
    EXPECT_EQ(t.q().peek(4), nullptr);
    EXPECT_EQ(t.q().peek(-1), nullptr);
    EXPECT_EQ(t.match->nextRandom(), ref.next()); // exactly one draw per piece

    // A bag that never yields a definition leaves the queue short.
    Queue empty(4, {0, 0});
    // With every weight at 0 no draw can select a piece, and reset() must end with no entries
    // instead of filling up with null ones.
    empty.q().reset();
    EXPECT_EQ(empty.q().count(), 0);
}

TEST(qePieceQueue, TakeHandsOutTheHeadWithSerialAndDirection)
{
    Queue t;
    t.match->seedRandom(3);
    t.q().reset();
    const std::string before = t.ids();
    // The direction belongs to the next piece only: the first take() passes 3 on and puts the
    // queue back to 0, which is why the second piece comes out with 0.
    t.q().setNextDirection(3);
    // take() returns a raw pointer that the caller has to delete, hence the unique_ptr around each
    // piece.
    std::unique_ptr<qePiece> first(t.q().take(2, 5));
    EXPECT_EQ(first->mValue, 1);
    EXPECT_EQ(first->direction(), 3);
    EXPECT_EQ(first->column(), 2);
    EXPECT_EQ(first->row(), 5);
    EXPECT_EQ(first->rowMillionths(), 5 * qePlayfield::kRowUnit);
    ASSERT_NE(first->shape(), nullptr);
    EXPECT_EQ(static_cast<char>('0' + first->shape()->id()), before[0]);
    // Taking the head moves the other three entries forward and deals one new piece at the end, so
    // the old entries 1 to 3 are now 0 to 2 and the count stays 4.
    EXPECT_EQ(t.ids().substr(0, 3), before.substr(1));
    EXPECT_EQ(t.q().count(), 4);
    EXPECT_EQ(t.q().nextDirection(), 0);
    std::unique_ptr<qePiece> second(t.q().take(0, 0));
    EXPECT_EQ(second->mValue, 2);
    EXPECT_EQ(second->direction(), 0);
    EXPECT_EQ(t.q().newSerial(), 3); // patterns take serials from the same counter
    // Serial 3 went to newSerial(), so this piece gets 4, while taken() counts only pieces handed
    // out and reads 3.
    std::unique_ptr<qePiece> third(t.q().take(0, 0));
    EXPECT_EQ(third->mValue, 4);
    EXPECT_EQ(t.q().taken(), 3);

    // From an empty queue the piece has no shape.
    Queue empty(2, {0});
    empty.q().reset();
    std::unique_ptr<qePiece> none(empty.q().take(1, 1));
    EXPECT_EQ(none->shape(), nullptr);
    EXPECT_EQ(none->mValue, 1);
}

// Replacing works only at an existing position, 0 to 3 here, and does nothing elsewhere. Inserting
// instead limits the position to 1 up to the count, so the head is never pushed back: -7 acts as 1
// and gives "13111", 50 acts as 4 and gives "11113".
TEST(qePieceQueue, SequencePicksReplaceOrInsertAtTheirPositions)
{
    struct Case {
        int         p;
        bool        insert;
        const char* after;
    };
    // The queue holds "1111" (only piece 1 has weight); the sequence has one item, 3.
    const Case cases[] = {
        {0, false, "3111"},  {2, false, "1131"}, {3, false, "1113"},  {4, false, "1111"},
        {-1, false, "1111"}, {0, true, "13111"}, {1, true, "13111"},  {-7, true, "13111"},
        {2, true, "11311"},  {4, true, "11113"}, {50, true, "11113"},
    };
    for (const Case& c : cases) {
        Queue       t(4, {1, 0, 0});
        qeSequence* seq = addSequence(t.rules, 9, {3});
        t.q().reset();
        // The reset has already used up draws, so the generator is seeded again here to line up
        // with the reference before the pick.
        t.match->seedRandom(0); // a single item draws nothing
        qeRandomState ref;
        ref.seed(0);
        t.q().pick(*seq, c.p, c.insert);
        EXPECT_EQ(t.ids(), c.after) << c.p << " " << c.insert;
        EXPECT_EQ(t.match->nextRandom(), ref.next()) << c.p;
    }
    // An empty queue inserts at 0.
    Queue       e(3, {0, 0, 0});
    qeSequence* seq = addSequence(e.rules, 9, {2});
    // The lower limit of 1 for inserts cannot hold without a head, so position 5 falls back to 0.
    e.q().reset();
    e.q().pick(*seq, 5, true);
    EXPECT_EQ(e.ids(), "2");
}

TEST(qePieceQueue, SequencePickDrawsOnlyAmongSeveralItems)
{
    Queue       t(2, {1, 0, 0});
    qeSequence* seq = addSequence(t.rules, 9, {2, 3, 7});
    t.q().reset();
    t.match->seedRandom(0x0777);
    qeRandomState ref;
    ref.seed(0x0777);
    std::string got, expected;
    // Every round overwrites the head, so its character is the result of that one pick. The
    // expected item is the next draw modulo 3, taken as an index into the sequence.
    for (int k = 0; k < 12; ++k) {
        t.q().pick(*seq, 0, false);
        got += t.ids()[0];
        const uint32_t id = seq->mIds[static_cast<size_t>(ref.next() % 3)];
        expected += id == 7 ? '-' : static_cast<char>('0' + id); // 7 names no definition
    }
    EXPECT_EQ(got, expected);
    // Guards the test itself: the chosen seed must hit the undefined id at least once, or that
    // case would go unchecked.
    EXPECT_NE(got.find('-'), std::string::npos);

    qeSequence* none = addSequence(t.rules, 10, {});
    // With no item to choose, the pick still replaces the entry, leaving one without a copy.
    t.q().pick(*none, 1, false);
    EXPECT_EQ(t.ids()[1], '-');
}

// A replacing fill is all or nothing: two items at 2 end exactly at the count of 4 and fit, while
// at 3 they would need a fifth entry, so nothing is written. An inserting fill lengthens the queue
// and is accepted at each position tried.
TEST(qePieceQueue, SequenceFillsPutEveryItemInOrderWithoutDrawing)
{
    struct Case {
        int         p;
        bool        insert;
        bool        ok;
        const char* after;
    };
    // Queue "1111", sequence 2, 3.
    const Case cases[] = {
        {0, false, true, "2311"},
        {2, false, true, "1123"},
        {3, false, false, "1111"},
        {-1, false, false, "1111"},
        {1, true, true, "123111"},
        {3, true, true, "111231"},
        {4, true, true, "111123"},
        {0, true, true, "132111"}, // positions 0 and 1 both mean "behind the
                                   // head"
        {-3, true, true, "123111"},
    };
    for (const Case& c : cases) {
        Queue       t(4, {1, 0, 0});
        qeSequence* seq = addSequence(t.rules, 9, {2, 3});
        t.q().reset();
        // Calling next() beforehand must not influence the fill, which still begins with the first
        // item, 2.
        seq->next();
        t.match->seedRandom(0);
        qeRandomState ref;
        ref.seed(0);
        // Cleared so that the flag can be compared with the result: a refused fill must not report
        // a change.
        t.q().mChanged = false;
        EXPECT_EQ(t.q().fill(*seq, c.p, c.insert), c.ok) << c.p << " " << c.insert;
        EXPECT_EQ(t.ids(), c.after) << c.p << " " << c.insert;
        EXPECT_EQ(t.q().mChanged, c.ok);
        EXPECT_EQ(t.match->nextRandom(), ref.next());
    }
}

TEST(qePieceQueue, ShuffleRedrawsFromPositionToTheEnd)
{
    Queue t;
    t.match->seedRandom(0x0042);
    t.q().reset();
    const std::string before = t.ids();
    qeRandomState     ref;
    ref.seed(0x0042);
    // Skips the four draws that reset() made, so the reference stands where the shuffle will start
    // drawing.
    for (int k = 0; k < 4; ++k)
        ref.next();
    t.q().shuffle(2);
    std::string expected = before.substr(0, 2);
    expected += expectedId(ref.next());
    expected += expectedId(ref.next());
    EXPECT_EQ(t.ids(), expected);

    t.q().mChanged = false;
    t.q().shuffle(4); // nothing from the end on
    EXPECT_FALSE(t.q().mChanged);
    // This comparison takes one draw from both generators, so they are still in step for the next
    // shuffle.
    EXPECT_EQ(t.match->nextRandom(), ref.next());
    t.q().shuffle(-5); // counts as 0: four draws
    for (int k = 0; k < 4; ++k)
        ref.next();
    EXPECT_EQ(t.match->nextRandom(), ref.next());
}

TEST(qePieceQueue, NextDirectionWrapsAndReportsChanges)
{
    Queue t;
    t.q().reset();
    struct Step {
        char op;
        int  arg;
        int  after;
        bool changed;
    };
    // The steps build on each other, since the direction carries over from one to the next. Left
    // from 0 wraps to 3 and right from 3 wraps to 0; setting 2 while it is already 2 reports no
    // change.
    const Step steps[] = {
        {'L', 0, 3, true}, {'R', 0, 0, true}, {'L', 0, 3, true}, {'L', 0, 2, true}, {'S', 2, 2, false},
        {'S', 1, 1, true}, {'R', 0, 2, true}, {'R', 0, 3, true}, {'R', 0, 0, true},
    };
    for (const Step& s : steps) {
        t.q().mChanged = false;
        if (s.op == 'L')
            t.q().turnNextLeft();
        else if (s.op == 'R')
            t.q().turnNextRight();
        else
            t.q().setNextDirection(s.arg);
        EXPECT_EQ(t.q().nextDirection(), s.after);
        EXPECT_EQ(t.q().mChanged, s.changed);
    }
    // Starts at -1, outside the valid directions, to prove that peek() really writes the value.
    int direction = -1;
    t.q().peek(0, &direction);
    EXPECT_EQ(direction, 0);
}
