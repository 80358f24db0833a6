// qePlayer: the player of a match: active piece, data array and the polled input byte.
#pragma once

#include "rules/qeDArray.h"

#include <cstdint>

class qePiece;
class qePlayfield;

// The match links itself to the player at its start, calls beginStep once per step call and
// pollInput once per tick of the piece phases, and reads the active piece for the top-out test
// and the push-up of garbage rows.
class qePlayer {
public:
    qePlayer() = default;
    ~qePlayer();
    qePlayer(const qePlayer&) = delete;
    qePlayer& operator=(const qePlayer&) = delete;

    // Once per qePlayfield::step call.
    void     beginStep();
    // Reads the held keys into the polled input byte.
    void     pollInput();
    uint8_t  polledInput() const { return mPolledInput; }
    // Playback puts a recorded byte here in place of a poll.
    void     setPolledInput(uint8_t input) { mPolledInput = input; }

    qePiece* activePiece() const { return mActivePiece; }
    // Frees the old active piece and keeps the given one (owned).
    void     setActivePiece(qePiece* piece);

    float    getD(int index) const { return qeDArray::read(mD, index); }
    void     setD(int index, float value) { qeDArray::write(mD, index, value); }
    float*   d() { return mD; }

    float        mD[qeDArray::cSize] = {};
    qePiece*     mActivePiece = nullptr;   // owned
    qePlayfield* mMatch = nullptr;
    uint8_t      mPolledInput = 0;
};
