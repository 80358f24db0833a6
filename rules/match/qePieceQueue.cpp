// qePieceQueue: the next pieces of a match and the bag they come from.
#include "rules/match/qePieceQueue.h"

#include "rules/data/qePlomirino.h"
#include "rules/data/qeSequence.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>

// Deals the upcoming pieces of a match: a random number picks an id from the bag, the id finds a
// definition in the rule set, and the definition is copied into a shape the queue owns. take moves
// the head's shape into a new piece and draws a replacement at the end. The constructor draws
// nothing, so reset has to run before the list holds pieces. Edits set mChanged, and the order of
// draws matters because they share the match's generator.
qeBag::qeBag(const qeRuleSet& rules) : mBagMode(rules.mGameData.mBagMode)
{
    for (const qeObject* o = rules.mPieces.first(); o; o = o->next())
        addDefinition(o->id(), static_cast<const qePlomirino*>(o)->mWeight);
    refill();
}

qePieceQueue::qePieceQueue(qePlayfield& match, int length) : mLength(std::max(length, 0)), mMatch(match)
{
    // The match must already have its rule set here, since the bag takes its pieces and weights
    // from it only at this point.
    mBag = match.rules() ? std::make_unique<qeBag>(*match.rules()) : std::make_unique<qeBag>();
}

qePieceQueue::~qePieceQueue() = default;

void qePieceQueue::clearEntries()
{
    mList.clear();
    mChanged = true;
}

void qePieceQueue::appendEntry(std::unique_ptr<qePlomirino> copy)
{
    mList.push_back(std::move(copy));
    mChanged = true;
}

const qePlomirino* qePieceQueue::findDefinition(uint32_t id) const
{
    return (id != 0 && mMatch.rules()) ? mMatch.rules()->pieceDefinition(id) : nullptr;
}

std::unique_ptr<qePlomirino> qePieceQueue::makeShape(const qePlomirino* definition)
{
    if (!definition || !mMatch.rules())
        return nullptr;
    return qePlomirino::copyForPlay(*definition, mMatch.rules()->mMinos, mMatch);
}

std::unique_ptr<qePlomirino> qePieceQueue::drawPiece()
{
    // The number is taken before any lookup, so a draw that ends without a shape still moves the
    // generator on.
    const int r = mMatch.nextRandom();
    return makeShape(findDefinition(mBag->pick(r)));
}

void qePieceQueue::reset()
{
    mTaken         = 0;
    mSerial        = 1;
    mChanged       = true;
    mNextDirection = 0;
    // The refill comes before the draws below, so a new match does not start on a bag partly used
    // by the last one.
    mBag->refill();
    mList.clear();
    // A draw without a shape adds no entry, so the list can start shorter than mLength.
    for (int k = 0; k < mLength; ++k)
        if (std::unique_ptr<qePlomirino> copy = drawPiece())
            mList.push_back(std::move(copy));
}

std::unique_ptr<qePiece> qePieceQueue::take(int column, int row)
{
    const int32_t                value = mSerial++;
    std::unique_ptr<qePlomirino> head;
    // With an empty list the piece is still made, with a null shape, and still uses up a serial.
    if (!mList.empty()) {
        head = std::move(mList.front());
        mList.erase(mList.begin());
    }
    auto piece = std::make_unique<qePiece>(&mMatch, std::move(head), column, row, value);
    piece->setDirection(mNextDirection);
    // A preset direction counts for one piece only; the next one starts at 0 again.
    mNextDirection = 0;
    if (std::unique_ptr<qePlomirino> copy = drawPiece())
        mList.push_back(std::move(copy));
    mTaken += 1;
    mChanged = true;
    return piece;
}

qePlomirino* qePieceQueue::peek(int n, int* nextDirection) const
{
    if (nextDirection)
        *nextDirection = mNextDirection;
    return (n >= 0 && n < count()) ? mList[static_cast<size_t>(n)].get() : nullptr;
}

int qePieceQueue::insertPosition(int p) const
{
    if (mList.empty())
        return 0;
    // A new entry never displaces an existing head. With 3 entries, 0 gives 1, 2 stays 2, and 9
    // gives 3, which appends.
    if (p <= 1)
        return 1;
    return std::min(p, count());
}

void qePieceQueue::pick(qeSequence& sequence, int p, bool insert)
{
    size_t target;
    if (insert) {
        target = static_cast<size_t>(insertPosition(p));
        mList.emplace(mList.begin() + static_cast<std::ptrdiff_t>(target));
    } else {
        // A negative position from a script names no entry.
        if (p < 0 || p >= count())
            return;
        target = static_cast<size_t>(p);
    }
    mList[target].reset();
    const int items = sequence.count();
    uint32_t  id    = 0;
    // A random number is used only when there is a real choice. An empty sequence leaves id at 0,
    // which finds no definition, so the entry becomes null.
    if (items > 1)
        id = sequence.mIds[static_cast<size_t>(mMatch.nextRandom() % items)];
    else if (items == 1)
        id = sequence.mIds[0];
    mList[target] = makeShape(findDefinition(id));
    mChanged      = true;
}

bool qePieceQueue::fill(qeSequence& sequence, int p, bool insert)
{
    const int items = std::max(sequence.count(), 0);
    // The sum is made in 64 bits so a huge position cannot overflow. With 4 entries and 3 items,
    // position 1 fits (1 + 3 = 4) and position 2 is refused. The sequence is rewound only after
    // this test, so a refusal leaves its cursor alone.
    if (!insert && (p < 0 || static_cast<int64_t>(p) + items > count()))
        return false;
    sequence.rewind();
    if (insert) {
        // A negative position counts as 1, behind the head.
        const int64_t first = p < 0 ? 1 : p;
        for (int k = 0; k < items; ++k) {
            // count() grows with each insert, so items past the end stay in order: with 3 entries
            // and position 5, the first lands at 3 and the second at 4.
            const int at = insertPosition(static_cast<int>(std::min<int64_t>(first + k, count())));
            mList.emplace(mList.begin() + at, makeShape(findDefinition(sequence.next())));
        }
    } else {
        for (int k = 0; k < items; ++k) {
            std::unique_ptr<qePlomirino>& entry = mList[static_cast<size_t>(p + k)];
            entry.reset();
            entry = makeShape(findDefinition(sequence.next()));
        }
    }
    mChanged = true;
    return true;
}

void qePieceQueue::shuffle(int k)
{
    k = std::max(k, 0);
    if (count() <= k)
        return;
    for (size_t i = static_cast<size_t>(k); i < mList.size(); ++i) {
        mList[i].reset();
        // The result is stored even when null, so a shuffle never changes the number of entries.
        mList[i] = drawPiece();
    }
    mChanged = true;
}

void qePieceQueue::turnNextRight()
{
    // Directions run 0 to 3 and wrap. setNextDirection stores its value unchecked, and the >=
    // brings anything above 3 back to 0 here.
    mNextDirection = (mNextDirection >= 3) ? 0 : mNextDirection + 1;
    mChanged       = true;
}

void qePieceQueue::turnNextLeft()
{
    mNextDirection = (mNextDirection <= 0) ? 3 : mNextDirection - 1;
    mChanged       = true;
}

void qePieceQueue::setNextDirection(int direction)
{
    if (direction != mNextDirection) {
        mNextDirection = direction;
        mChanged       = true;
    }
}
