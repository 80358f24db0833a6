// qePlayer: the player of a match: active piece, data array, score, input and auto-repeat.
#pragma once

#include "rules/input/qeAutoRepeat.h"
#include "rules/lang/qeDArray.h"
#include "rules/match/qeTamperGuard.h"

#include <cstdint>
#include <memory>

class KorPloInputFlags;
class KorPloInputSource;
class qePiece;
class qePlayfield;
struct qeScriptContext;

// The game session creates one player and reuses it for every match. The match links itself
// to the player at its start, calls beginStep once per step call and pollInput once per tick of
// the piece phases (or puts a replayed byte in place of the poll); the piece phases then ask the
// wants* queries, which answer from that byte and the auto-repeat records.
class qePlayer {
public:
    qePlayer();
    ~qePlayer();
    qePlayer(const qePlayer&)            = delete;
    qePlayer& operator=(const qePlayer&) = delete;

    // Prepares a new match: counters, latches, piece, auto-repeat, d-array and input cleared;
    // the guard value keys the tamper guard; the input source is reset with the owner.
    void reset(void* owner, uint32_t guardValue);
    // Frees the active piece and the input source.
    void release();

    // Once per qePlayfield::step call.
    void beginStep();
    // Once per tick of the piece phases, before they ask: the source's tick hook, then every
    // running auto-repeat countdown comes one tick closer.
    void tickRepeat();
    // Seven queries of the input source, in bit order, into the polled input byte. A hard drop
    // is not reported after a lock until the source has once answered it released.
    void    pollInput();
    uint8_t polledInput() const;
    // Playback puts a recorded byte here in place of a poll.
    void setPolledInput(uint8_t input);

    // Requests of the current tick; the four repeatable ones with auto-repeat. None without a
    // match, except soft drop, hard drop and hold, which ask the rule set's controls only when
    // there is one.
    bool wantsMoveLeft();
    bool wantsMoveRight();
    bool wantsRotateRight();
    bool wantsRotateLeft();
    bool wantsSoftDrop() const;
    bool wantsHardDrop(qeScriptContext* context);
    bool wantsHold(qeScriptContext* context);

    // Takes the next piece of the queue at (column, row) as the active piece; none without a match.
    qePiece* spawnPiece(int column, int row);
    // Stamps the active piece into the field and frees it; then, always, a held hard drop must
    // be released before it acts again.
    void lockPiece(qeScriptContext* context);

    qePiece* activePiece() const { return mActivePiece.get(); }
    // Frees the old active piece and keeps the given one.
    void setActivePiece(std::unique_ptr<qePiece> piece);

    // The source polled. Replacing it frees the old one; null is refused.
    KorPloInputSource* inputSource() const { return mInput.get(); }
    void               setInputSource(std::unique_ptr<KorPloInputSource> source);
    // The source as held keys, or null when another kind of source is installed.
    KorPloInputFlags* inputFlags() const;

    float  getD(int index) const { return qeDArray::read(mD, index); }
    void   setD(int index, float value) { qeDArray::write(mD, index, value); }
    float* d() { return mD; }

    // Score, gain and goal, through the tamper guard.
    int32_t score() const { return mGuard.get(qeTamperGuard::kScore); }
    int32_t gain() const { return mGuard.get(qeTamperGuard::kGain); }
    int32_t goal() const { return mGuard.get(qeTamperGuard::kGoal); }
    void    setScore(int32_t value) { mGuard.set(qeTamperGuard::kScore, value); }
    // Score and gain both grow by the amount.
    void addScore(int32_t amount);
    void setGoal(int32_t value) { mGuard.set(qeTamperGuard::kGoal, value); }
    // False once score, gain or goal was changed behind the player's back.
    bool guardIntact() const { return mGuard.intact(); }
    // For tests that play the memory editor.
    qeTamperGuard& tamperGuard() { return mGuard; }

    // The ghost value scripts set, limited to 0..1.
    float ghost() const { return mGhost; }
    void  setGhost(float value);

    float        mD[qeDArray::kSize] = {};
    qePlayfield* mMatch              = nullptr;
    int          mDropMode           = 0; // 1 gravity, 2 soft drop, 3 hard drop (falling phase)
    qeAutoRepeat mMoveLeftRepeat;
    qeAutoRepeat mMoveRightRepeat;
    qeAutoRepeat mRotateRightRepeat;
    qeAutoRepeat mRotateLeftRepeat;
    bool         mHardDropLatch = false;
    bool         mHoldAllowed   = false;
    int          mFallSpeedMs   = 0; // ms per row, set when the falling phase is entered
    float        mGhost         = 0.0f;

private:
    bool polledBit(uint8_t bit) const { return (polledInput() & bit) != 0; }
    bool repeats(qeAutoRepeat& record, uint8_t bit, bool rotation);

    qeTamperGuard                      mGuard;
    std::unique_ptr<qePiece>           mActivePiece;
    std::unique_ptr<KorPloInputSource> mInput;
};
