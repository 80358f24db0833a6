// qePlayer: reset, polling, requests with auto-repeat, spawn and lock.
#include "rules/match/qePlayer.h"

#include "rules/data/qeControlsData.h"
#include "rules/input/KorPloInputFlags.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>

namespace {

// Stands in for a missing context: every variable then reads 0.
const qeScriptContext kNoContext{};

// Turns the state of an input source into requests for each tick and owns the active piece from
// spawn to lock. pollInput or setPolledInput leaves one byte in the source, and the wants queries
// read that byte, with moves and rotations also passing through auto-repeat records that
// tickRepeat counts down. The byte and the hard-drop release wait live in the source, so they go
// when it is replaced. spawnPiece takes from the match's queue, and lockPiece stamps the piece and
// starts the release wait.
const qeScriptContext& contextOr(const qeScriptContext* context)
{
    return context ? *context : kNoContext;
}

} // namespace

qePlayer::qePlayer() : mInput(std::make_unique<KorPloInputFlags>()) {}

qePlayer::~qePlayer()
{
    release();
}

void qePlayer::reset(void* owner, uint32_t guardValue)
{
    mGuard.reset(guardValue);
    mHardDropLatch = false;
    mHoldAllowed   = false;
    // Frees a piece left over from a match that ended before it locked.
    setActivePiece(nullptr);
    mMoveLeftRepeat.clear();
    mMoveRightRepeat.clear();
    mRotateRightRepeat.clear();
    mRotateLeftRepeat.clear();
    qeDArray::zero(mD);
    mDropMode    = 0;
    mFallSpeedMs = 0;
    mGhost       = 0.0f;
    // release frees the source, so a player reused after it gets held-key input again; a source
    // that is still installed is kept.
    if (!mInput)
        mInput = std::make_unique<KorPloInputFlags>();
    mInput->mPolledInput = 0;
    mInput->mReleaseWait = false;
    mInput->reset(owner);
}

void qePlayer::release()
{
    setActivePiece(nullptr);
    // From here until reset or setInputSource there is no source: polledInput answers 0 and
    // polling does nothing.
    mInput.reset();
}

void qePlayer::setInputSource(std::unique_ptr<KorPloInputSource> source)
{
    if (!source)
        return;
    mInput = std::move(source);
}

KorPloInputFlags* qePlayer::inputFlags() const
{
    // The cast gives null both for another kind of source and for no source.
    return dynamic_cast<KorPloInputFlags*>(mInput.get());
}

void qePlayer::beginStep()
{
    if (mInput)
        mInput->beginStep();
}

void qePlayer::tickRepeat()
{
    // The source's hook runs before the countdowns, and the step loop has already polled the byte
    // for this tick.
    if (mInput)
        mInput->beginTick();
    mMoveLeftRepeat.tick();
    mMoveRightRepeat.tick();
    mRotateRightRepeat.tick();
    mRotateLeftRepeat.tick();
}

void qePlayer::pollInput()
{
    if (!mInput)
        return;
    KorPloInputSource& in = *mInput;
    // One query per bit, always in this order: a replay depends on nothing else.
    uint8_t polled = 0;
    if (in.isMoveLeft())
        polled |= KorPloInputSource::kMoveLeft;
    if (in.isMoveRight())
        polled |= KorPloInputSource::kMoveRight;
    if (in.isRotateRight())
        polled |= KorPloInputSource::kRotateRight;
    if (in.isRotateLeft())
        polled |= KorPloInputSource::kRotateLeft;
    if (in.isSoftDrop())
        polled |= KorPloInputSource::kSoftDrop;
    // Hard drop is queried exactly once on either branch, so the number of queries does not depend
    // on the wait. The poll that sees the release only ends the wait: answers of held, held,
    // released, held after a lock give the bit 0, 0, 0, 1.
    if (in.mReleaseWait) {
        if (!in.isHardDrop())
            in.mReleaseWait = false;
    } else if (in.isHardDrop()) {
        polled |= KorPloInputSource::kHardDrop;
    }
    if (in.isHold())
        polled |= KorPloInputSource::kHold;
    in.mPolledInput = polled;
}

uint8_t qePlayer::polledInput() const
{
    return mInput ? mInput->mPolledInput : 0;
}

void qePlayer::setPolledInput(uint8_t input)
{
    if (mInput)
        mInput->mPolledInput = input;
}

bool qePlayer::repeats(qeAutoRepeat& record, uint8_t bit, bool rotation)
{
    if (!mMatch)
        return false;
    // Without a rule set both times stay 0.
    int delay = 0, repeat = 0;
    if (const qeRuleSet* rules = mMatch->rules()) {
        const qeControlsData& controls = rules->mControls;
        delay                          = rotation ? controls.mRotateDelay : controls.mMoveDelay;
        repeat                         = rotation ? controls.mRotateRepeat : controls.mMoveRepeat;
    }
    // The record is asked with the bit clear as well as set, so it also sees the key being
    // released.
    return record.wants(polledBit(bit), delay, repeat);
}

bool qePlayer::wantsMoveLeft()
{
    return repeats(mMoveLeftRepeat, KorPloInputSource::kMoveLeft, false);
}

bool qePlayer::wantsMoveRight()
{
    return repeats(mMoveRightRepeat, KorPloInputSource::kMoveRight, false);
}

bool qePlayer::wantsRotateRight()
{
    return repeats(mRotateRightRepeat, KorPloInputSource::kRotateRight, true);
}

bool qePlayer::wantsRotateLeft()
{
    return repeats(mRotateLeftRepeat, KorPloInputSource::kRotateLeft, true);
}

bool qePlayer::wantsSoftDrop() const
{
    return polledBit(KorPloInputSource::kSoftDrop);
}

bool qePlayer::wantsHardDrop(qeScriptContext* context)
{
    // The expression may draw random numbers, so it is evaluated exactly here and only with a match.
    if (mMatch && mMatch->rules() && !mMatch->rules()->mControls.hardDropEnabled(contextOr(context)))
        return false;
    return polledBit(KorPloInputSource::kHardDrop);
}

bool qePlayer::wantsHold(qeScriptContext* context)
{
    // Tested first, so the hold expression is not evaluated while holding is barred. Past this
    // point it is evaluated whether or not the key is down, because the polled bit is read last.
    if (!mHoldAllowed)
        return false;
    if (mMatch && mMatch->rules() && !mMatch->rules()->mControls.holdEnabled(contextOr(context)))
        return false;
    return polledBit(KorPloInputSource::kHold);
}

qePiece* qePlayer::spawnPiece(int column, int row)
{
    if (!mMatch)
        return nullptr;
    // Gain restarts with each piece, so it holds the points added since the last spawn, while the
    // score runs on.
    mGuard.set(qeTamperGuard::kGain, 0);
    setActivePiece(nullptr);
    mActivePiece = mMatch->queue().take(column, row);
    mMatch->notify(&KorPloEngineListener::onPieceSpawned);
    return mActivePiece.get();
}

void qePlayer::lockPiece(qeScriptContext* context)
{
    if (mActivePiece && mMatch) {
        // The piece is stamped and reported before it is freed, because the listener call reads
        // its column, row and direction.
        mActivePiece->stamp(context);
        mMatch->notify(&KorPloEngineListener::onPieceLocked, mActivePiece->column(), mActivePiece->row(),
                       mActivePiece->direction(), mMatch->gameSeconds());
        setActivePiece(nullptr);
    }
    // From here on the steps run even when there was no piece to stamp, as when a script took it
    // away.
    mHardDropLatch = false;
    if (mInput) {
        // Cleared in playback too: a replay sees the same byte until its next event.
        mInput->mPolledInput &= static_cast<uint8_t>(~KorPloInputSource::kHardDrop);
        mInput->mReleaseWait = true;
    }
}

void qePlayer::addScore(int32_t amount)
{
    mGuard.add(qeTamperGuard::kScore, amount);
    // With a score of 500 and a gain of 0 after a spawn, adding 100 and then 50 gives 650 and 150.
    mGuard.add(qeTamperGuard::kGain, amount);
}

void qePlayer::setGhost(float value)
{
    // NaN fails both comparisons and ends as 0.
    mGhost = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
}

void qePlayer::setActivePiece(std::unique_ptr<qePiece> piece)
{
    mActivePiece = std::move(piece);
}
