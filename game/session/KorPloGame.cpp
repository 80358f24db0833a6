// KorPloGame: construction, start, replay and load, the step loop, keys, statistics and shapes.
#include "game/session/KorPloGame.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoResource.h"
#include "engine/resource/IxoFileData.h"
#include "game/session/KorPloGameEventAdapter.h"
#include "rules/data/qePlomirino.h"
#include "rules/format/KorPloMemoryReader.h"
#include "rules/input/KorPloInputFlags.h"
#include "rules/input/qeInputRecord.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qeMatchDriver.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRandomState.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes of a loaded file resource; none for anything else.
const IxoBuffer* resourceBytes(IxoResource* resource)
{
    // The buffer belongs to the resource's product: the pointer is borrowed and holds as long as
    // that product does. A failed load and a product of another type both come out as null.
    if (resource == nullptr)
        return nullptr;
    IxoObject*         product = resource->loaded() ? resource->product() : resource->loadBlocking();
    const IxoFileData* data    = dynamic_cast<const IxoFileData*>(product);
    return data != nullptr ? &data->buffer() : nullptr;
}

// The rectangle's y offset of a piece id in a direction: the reference point of the turned
// pieces sits one row (the long piece two) off its box.
int rowOffset(uint32_t id, int direction)
{
    // For example, piece 3 gives -1 in directions 1 to 3, and piece 6 gives -2, -1, -2. Direction
    // 0 and other ids give 0.
    if (id >= 1 && id <= 5 && direction >= 1 && direction <= 3)
        return -1;
    if (id == 6 && (direction == 1 || direction == 3))
        return -2;
    if (id == 6 && direction == 2)
        return -1;
    return 0;
}

} // namespace

// If the rules do not load, mMatch and mDriver stay null while the player and adapter still exist.
// Methods that reach for the match must therefore test it, while inputFlags can rely on the
// player.
KorPloGame::KorPloGame(int mode, IxoResource* ruleResource, int linesIndex, int rateIndex)
    : mMode(mode), mLinesIndex(linesIndex), mRateIndex(rateIndex)
{
    IxoRef::assign(ruleResource, &mRuleResource);
    const IxoBuffer* bytes = resourceBytes(mRuleResource);
    mReader                = std::make_unique<KorPloMemoryReader>(bytes != nullptr ? bytes->data() : nullptr,
                                                   bytes != nullptr ? uint32_t(bytes->size()) : 0);
    mPlayer  = std::make_unique<qePlayer>();
    mAdapter = std::make_unique<KorPloGameEventAdapter>(this);
    mRules   = std::make_unique<qeRuleSet>();
    if (mRules->load(*mReader, nullptr)) {
        mMatch       = mRules->createPlayfield();
        mDriver      = std::make_unique<qeMatchDriver>(*mMatch, *mPlayer);
        mWidth       = mMatch->width();
        // The lower half of the field is the part on view: a match 40 rows high shows 20.
        mVisibleRows = mMatch->height() / 2;
    } else {
        IxoDebug_print("KorPloGame( ): the rule file of mode %d does not load: %s\n", mode,
                       mRules->lastReport().c_str());
    }
    mPlayer->reset(this, 0);
}

KorPloGame::~KorPloGame()
{
    // The match first: it points at the rules, the player, the adapter and the records.
    mMatch.reset();
    mDriver.reset();
    mPlayer->release();
    mPlayer.reset();
    mAdapter.reset();
    mRules.reset();
    mRecord.reset();
    mReader.reset();
    // Last, because the reader was given a bare pointer to this resource's bytes.
    IxoRef::clear(&mRuleResource);
}

// Starts a fresh game that records itself, or plays back mRecord when replay is set. A refused
// start returns before anything is changed, so the current game goes on.
bool KorPloGame::startGame(uint32_t seed, uint32_t guardValue, int startLevel, bool replay)
{
    if (!usable() || (replay && mRecord == nullptr))
        return false;
    // Key releases still waiting from the last game would otherwise be handed to the new one after
    // its first step.
    clearInput();
    mPlayer->reset(this, guardValue);
    mDriver->start(mAdapter.get(), uint16_t(seed & qeRandomState::kSeedMask), startLevel);
    if (replay) {
        // The replay branch must leave mReplay alone: mRecord reads its events from there, and the
        // clearing in the other branch would wipe them.
        mDriver->replayFrom(*mRecord);
    } else {
        std::memset(mReplay, 0, sizeof mReplay);
        KorPloReplay::setWord(mReplay, KorPloReplay::kWordMagic, KorPloReplay::kMagic);
        // Counts the header alone for now; gameOver adds the bytes of the stream.
        KorPloReplay::setWord(mReplay, KorPloReplay::kWordLength, KorPloReplay::kHeaderBytes);
        KorPloReplay::setWord(mReplay, KorPloReplay::kWordMode, uint32_t(mMode));
        KorPloReplay::setWord(mReplay, KorPloReplay::kWordSeed, seed & qeRandomState::kSeedMask);
        KorPloReplay::setWord(mReplay, KorPloReplay::kWordStreamLength, 0);
        // The recorder writes straight into mReplay behind the header, so the game needs no
        // copying when it ends.
        mRecord =
            std::make_unique<qeInputRecord>(mReplay + KorPloReplay::kHeaderBytes, KorPloReplay::kStreamBytes,
                                            qeInputRecord::kRate, uint16_t(seed));
        mDriver->record(mRecord.get());
    }
    // resetStats leaves this field out, so it is cleared by itself.
    mStats.timeSeconds = 0.0f;
    mSeed              = int(seed & qeRandomState::kSeedMask);
    resetStats(); // every statistic, level and goal too, reads 0 until the first step
    mScoreChanged    = false;
    mRunning         = true;
    mOver            = false;
    mWon             = false;
    mStepAccumulator = 0;
    return true;
}

bool KorPloGame::replayLast(uint32_t guardValue)
{
    return startGame(uint32_t(mSeed), guardValue, 0, true);
}

bool KorPloGame::loadRecord(const uint8_t* stored, size_t size, uint32_t guardValue)
{
    // Tested before mReplay is touched: a refused record leaves the game and its recording as they
    // were.
    if (!usable() || !KorPloReplay::accepts(stored, size, mMode)) {
        IxoDebug_print("loadRecord( ): the record is not a game of mode %d\n", mMode);
        return false;
    }
    // Only the bytes in use are taken; the rest of the stream reads as zeros (no events).
    const size_t length = KorPloReplay::usedLength(stored, size);
    // The buffer is cleared before the copy, so stored must not point into mReplay itself.
    std::memset(mReplay, 0, sizeof mReplay);
    std::memcpy(mReplay, stored, length);
    // The driver lets go first, because the assignment below destroys the record it may still be
    // using.
    mDriver->detach();
    mRecord = std::make_unique<qeInputRecord>(
        qeInputRecord::fromBuffer(mReplay + KorPloReplay::kHeaderBytes, KorPloReplay::kStreamBytes));
    return startGame(KorPloReplay::word(mReplay, KorPloReplay::kWordSeed) & qeRandomState::kSeedMask,
                     guardValue, 0, true);
}

bool KorPloGame::loadRecord(const GameRecord& record, uint32_t guardValue)
{
    return loadRecord(record.replay, sizeof record.replay, guardValue);
}

// Cuts frame time into fixed steps and carries the rest over, so the rules advance alike at any
// frame rate. If kStepMs were 10, a frame of 25 ms with 3 left over would make 28: two steps, and
// 8 kept. Fractions of a millisecond are dropped.
void KorPloGame::step(float seconds)
{
    if (!mRunning || mPaused || mOver)
        return;
    mStepAccumulator = qeTruncate(seconds * 1000.0f + float(mStepAccumulator));
    while (mStepAccumulator >= kStepMs) {
        mStepAccumulator -= kStepMs;
        mDriver->step();
        // After the step, so that a key pressed and released between two steps has been seen as
        // down once.
        releaseDeferredKeys();
        // gameOver has already brought the statistics up to date, and onStep is not called for the
        // step that ends the game.
        if (mOver)
            break;
        updateStats();
        onStep(kStepSeconds);
    }
}

qeInputRecord* KorPloGame::playback() const
{
    return mDriver != nullptr ? mDriver->playback() : nullptr;
}

KorPloInputFlags* KorPloGame::inputFlags() const
{
    return mPlayer->inputFlags();
}

void KorPloGame::keyDown(uint8_t bits)
{
    KorPloInputFlags* flags = inputFlags();
    if (mPaused || mOver || flags == nullptr)
        return;
    if ((bits & KorPloInputSource::kHold) != 0 && mMatch != nullptr) {
        // The rectangle is taken before the key reaches the rules, while the piece is still where
        // the player sees it. With no active piece, pieceRect leaves mPieceRect unchanged and the
        // last one is used. The hook is told whether the hold was empty.
        pieceRect();
        mHoldKeyRect = mPieceRect;
        onHoldKey(mMatch->heldPiece() == nullptr);
    }
    flags->keyDown(bits);
    mUnsteppedBits |= bits;
    // A new press cancels a release that was still waiting; otherwise the end of the next step
    // would let go of a key the player is holding.
    mDeferredReleaseBits &= uint8_t(~bits);
}

// Splits the released keys by whether a step has seen them down. With 0x03 released and 0x01 not
// yet stepped, 0x02 is released at once and 0x01 waits for releaseDeferredKeys. Passed on
// directly, a tap shorter than a step would be lost.
void KorPloGame::keyUp(uint8_t bits)
{
    KorPloInputFlags* flags = inputFlags();
    if (mPaused || mOver || flags == nullptr)
        return;
    const uint8_t unseen = bits & mUnsteppedBits;
    mDeferredReleaseBits |= unseen;
    if ((bits & ~unseen) != 0)
        flags->keyUp(uint8_t(bits & ~unseen));
}

void KorPloGame::releaseDeferredKeys()
{
    mUnsteppedBits          = 0;
    const uint8_t deferred  = mDeferredReleaseBits;
    mDeferredReleaseBits    = 0;
    KorPloInputFlags* flags = inputFlags();
    if (deferred != 0 && flags != nullptr)
        flags->keyUp(deferred);
}

void KorPloGame::clearInput()
{
    mUnsteppedBits       = 0;
    mDeferredReleaseBits = 0;
    if (KorPloInputFlags* flags = inputFlags())
        flags->reset(this);
}

void KorPloGame::gameOver(int, float)
{
    // The hook below sees the final figures and mOver already set.
    updateStats();
    mOver = true;
    onGameOver();
    // A playback ends here: its header already holds the lengths, and adding to them again would
    // make the record claim more bytes than it has.
    if (playback() != nullptr || mRecord == nullptr || mMatch == nullptr)
        return;
    // The bytes the recorder wrote into, never more than the stream holds.
    size_t n = mRecord->bytePosition() + (mRecord->bitPosition() != 0 ? 1 : 0);
    n        = std::min(n, KorPloReplay::kStreamBytes);
    KorPloReplay::setWord(mReplay, KorPloReplay::kWordLength,
                          KorPloReplay::word(mReplay, KorPloReplay::kWordLength) + uint32_t(n));
    KorPloReplay::setWord(mReplay, KorPloReplay::kWordStreamLength, uint32_t(n));
    mMatch->stop();
}

void KorPloGame::onSpecialClear(int lines, bool tSpin, bool backToBack, bool combo)
{
    mScoreChanged = true;
    onLinesCleared(lines, tSpin, backToBack, combo);
}

// Compares the player's score with the one updateStats stored last, so it has to run before
// updateStats in a step, or the difference would be 0. From 1200 to 2000 it reports 800. Without a
// difference lastGain keeps its value, but the flag is cleared either way.
void KorPloGame::checkScoreChanged()
{
    if (mScoreChanged) {
        const int32_t delta = mPlayer->score() - mStats.score;
        if (delta != 0) {
            mStats.lastGain = delta;
            onScoreChanged(delta);
        }
    }
    mScoreChanged = false;
}

void KorPloGame::markTopClearedRow()
{
    if (mMatch == nullptr || mWidth == 0)
        return;
    // One column stands for the whole row, which relies on a cleared row being marked across its
    // full width.
    const int column = mWidth - 1;
    // Rows are counted from the far end of the match: with a height of 40, row 0 reads match row
    // 39 and row 19 reads 20. The loop does not stop at a hit, so the largest row stays: rows 0
    // and 2 leave 2. Without a hit the old value remains.
    for (int row = 0; row < mVisibleRows; ++row) {
        const qeCell* cell = mMatch->cellAt(column, mMatch->height() - 1 - row);
        if (cell != nullptr && (cell->mFlags & qeCell::kKilled) != 0)
            mTopClearedRow = row;
    }
}

void KorPloGame::updateStats()
{
    if (mMatch == nullptr)
        return;
    mStats.score        = mPlayer->score();
    // The match counts levels from 0, the statistics from 1.
    mStats.level        = mMatch->level() + 1;
    mStats.goal         = mPlayer->goal();
    mStats.levelShown   = mStats.level;
    mStats.goalShown    = std::max(mStats.goal, 0); // a game's last clear may go past its goal
    mStats.timeSeconds  = float(mMatch->gameTimeMs()) * 0.001f;
    mStats.timeMs       = qeTruncate(mStats.timeSeconds * 1000.0f);
    mStats.levelSeconds = qeTruncate(float(mMatch->levelTimeMs()) * 0.001f);
    const qeClearTally::Figures figures = qeClearTally::figures(*mMatch);
    mStats.fourLineClears               = figures.fourLineClears;
    // Which rule values count as lines is chosen by the two indices given to the constructor; the
    // rate uses its own, so the two figures may differ.
    mStats.lines                        = qeTruncate(mMatch->getD(mLinesIndex));
    mStats.rateLines                    = qeTruncate(mMatch->getD(mRateIndex));
    mStats.tSpins                       = figures.tSpins;
    mStats.combos                       = figures.combos;
    // Guards the division while no game time has passed. Later, 45 pieces in 90 s make 1.5 minutes
    // and a rate of 30. The pieces themselves are not counted here.
    if (mStats.timeSeconds > 0.0f) {
        const float minutes    = mStats.timeSeconds / 60.0f;
        mStats.piecesPerMinute = qeTruncate(float(mStats.pieces) / minutes);
        mStats.linesPerMinute  = qeTruncate(float(mStats.rateLines) / minutes);
    } else {
        mStats.piecesPerMinute = 0;
        mStats.linesPerMinute  = 0;
    }
}

// Gives the box of a shape relative to its reference point, in cells; on false, rect is left
// untouched. A box that begins in column 1 with its first mark in column 2 gets x = -1.
bool KorPloGame::measure(const qePlomirino& shape, int direction, KorPloRect& rect) const
{
    const qePlomirino::Extent box = shape.extent(direction);
    if (box.columns <= 0 || box.rows <= 0)
        return false;
    rect.x = float(box.firstColumn - shape.firstMark(direction).column);
    rect.y = float(rowOffset(shape.id(), direction));
    rect.w = float(box.columns);
    rect.h = float(box.rows);
    return true;
}

// Null means there is no piece to outline; mPieceRect then keeps the last good rectangle. The
// pointer returned is to that member, so the next call, also the one in keyDown, overwrites what
// it shows.
const KorPloRect* KorPloGame::pieceRect()
{
    const qePiece* piece = mMatch != nullptr ? mPlayer->activePiece() : nullptr;
    if (piece == nullptr || piece->shape() == nullptr || !piece->hasMinos())
        return nullptr;
    KorPloRect rect;
    if (!measure(*piece->shape(), piece->direction(), rect))
        return nullptr;
    rect.x += float(piece->column());
    // Turns the match's row around, so y grows as the row falls: with a height of 40, row 39 adds
    // 0 and row 30 adds 9.
    rect.y += float(mMatch->height() - piece->row() - 1);
    mPieceRect = rect;
    return &mPieceRect;
}

const KorPloRect* KorPloGame::holdPieceShape()
{
    if (mMatch == nullptr || mMatch->heldPiece() == nullptr)
        return nullptr;
    // Unlike pieceRect no position is added, as a held piece has no place in the field.
    KorPloRect rect;
    if (!measure(*mMatch->heldPiece(), mMatch->heldDirection(), rect))
        return nullptr;
    mHoldRect = rect;
    return &mHoldRect;
}

int KorPloGame::holdRotation() const
{
    return mMatch != nullptr ? mMatch->heldDirection() : 0;
}

uint32_t KorPloGame::holdPieceType() const
{
    // 0 stands for an empty hold.
    return mMatch != nullptr && mMatch->heldPiece() != nullptr ? mMatch->heldPiece()->id() : 0;
}

void KorPloGame::resetStats()
{
    mStats.score = mStats.lastGain = mStats.level = mStats.goal = mStats.levelShown = mStats.goalShown =
        mStats.timeMs = mStats.levelSeconds = mStats.pieces = 0;
    mStats.lines = mStats.rateLines = mStats.fourLineClears = mStats.tSpins = mStats.combos = 0;
    mStats.piecesPerMinute = mStats.linesPerMinute = 0;
}
