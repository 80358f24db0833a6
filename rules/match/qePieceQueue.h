// qePieceQueue: the next pieces of a match, each a private shape copy, and the bag they come from.
#pragma once

#include "rules/match/qeBag.h"

#include <cstdint>
#include <memory>
#include <vector>

class qePiece;
class qePlayfield;
class qePlomirino;
class qeSequence;

// The queue keeps its length of pieces ahead. Each entry holds a copy made for play (which may
// have mutated minos) or none, when a draw or a sequence item named no definition. Every random
// number comes from the match's generator: a draw is one number for the bag, then the deal
// mutation draws of the copy.
class qePieceQueue {
public:
    qePieceQueue(qePlayfield& match, int length);
    ~qePieceQueue();
    qePieceQueue(const qePieceQueue&)            = delete;
    qePieceQueue& operator=(const qePieceQueue&) = delete;

    // Starts anew for a match: serial 1, next direction 0, bag refilled, length draws.
    void reset();
    // The head as a new piece at (column, row) with the current serial and next direction;
    // one draw is appended so the queue keeps its length.
    std::unique_ptr<qePiece> take(int column, int row);
    // The copy at position n (0 = head), none past the end; writes the next direction when asked.
    qePlomirino* peek(int n, int* nextDirection = nullptr) const;
    int          count() const { return static_cast<int>(mList.size()); }
    // One item of the sequence, chosen at random when it has more than one, put at position p:
    // into the entry there, or into a new entry inserted there (positions 0 and 1 and negative
    // ones give 1, past the end appends).
    void pick(qeSequence& sequence, int p, bool insert);
    // Every item of the sequence in order from position p on, without random draws. Without
    // insert the items must fit into the entries there, else nothing happens and false.
    bool fill(qeSequence& sequence, int p, bool insert);
    // Fresh draws for every entry from position k (at least 0) to the end.
    void   shuffle(int k);
    qeBag& bag() { return *mBag; }
    // The serial, then raises it by 1.
    int32_t newSerial() { return mSerial++; }
    int32_t serial() const { return mSerial; }
    int     taken() const { return mTaken; }
    int     length() const { return mLength; }
    int     nextDirection() const { return mNextDirection; }
    void    turnNextRight();
    void    turnNextLeft();
    void    setNextDirection(int direction);
    // A new copy of the definition for play, none for no definition.
    std::unique_ptr<qePlomirino> makeShape(const qePlomirino* definition);
    // Frees every entry; appends an entry holding the copy or none.
    void clearEntries();
    void appendEntry(std::unique_ptr<qePlomirino> copy);
    // The definition with that id in the rule set's piece list; none for 0 or an unknown id.
    const qePlomirino* findDefinition(uint32_t id) const;

    bool mChanged = false; // read and cleared by the next views

private:
    std::unique_ptr<qePlomirino> drawPiece();
    int                          insertPosition(int p) const;

    std::vector<std::unique_ptr<qePlomirino>> mList; // null for an entry without a copy
    int                                       mTaken  = 0;
    int                                       mLength = 0;
    std::unique_ptr<qeBag>                    mBag;
    int32_t                                   mSerial = 1;
    qePlayfield&                              mMatch;
    int                                       mNextDirection = 0;
};
