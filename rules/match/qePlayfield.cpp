// qePlayfield: creation, the start of a match, the step loop, phases, levels and the end.
#include "rules/match/qePlayfield.h"

#include "engine/core/IxoDebug.h"
#include "rules/data/qePlomirino.h"
#include "rules/input/qeInputRecord.h"
#include "rules/lang/qeScript.h"
#include "rules/match/qeFallingBody.h"
#include "rules/match/qePattern.h"
#include "rules/match/qePhase.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>

namespace {

// Stands in when a match is started without a listener: hears every call and does nothing.
class qeQuietListener : public KorPloEngineListener {};

// Visits the records of a rule-set list in file order.
template <typename T, typename Visit> void forEachIn(const qeObjectList& list, Visit&& visit)
{
    for (qeObject* o = list.first(); o; o = o->next())
        visit(*static_cast<T*>(o));
}

const qeLevel* levelAt(const qeObjectList& list, int position)
{
    if (position < 0)
        return nullptr;
    qeObject* o = list.first();
    for (int k = 0; o && k < position; ++k)
        o = o->next();
    return static_cast<const qeLevel*>(o);
}

void runScript(const qeScript& script, qeScriptContext* context)
{
    if (context)
        script.run(*context);
}

} // namespace

qePlayfield::qePlayfield(qeRuleSet& rules)
    : qePlayfield(&rules, rules.mPlayfieldData.mWidth, rules.mPlayfieldData.mHeight,
                  static_cast<int>(rules.mGameData.mQueueLength))
{
}

qePlayfield::qePlayfield(qeRuleSet* rules, int width, int height, int queueLength)
    : mRules(rules), mQuietListener(std::make_unique<qeQuietListener>()), mGrid(width, height)
{
    const size_t cells = static_cast<size_t>(mGrid.width()) * static_cast<size_t>(mGrid.height());
    mQueue             = std::make_unique<qePieceQueue>(*this, queueLength);
    mPatternTables     = std::make_unique<qePatternTables>(cells);
    mFallingBodies     = std::make_unique<qeFallingBodyList>();
    if (mRules) {
        for (int id = 1; id <= kPhaseCount; ++id)
            mPhaseObjects[id] = mRules->phase(id);
        // Whatever the order of the chunks, the request stores fit the field.
        mRules->mPatterns.sizeRequests(mGrid.height(), mGrid.width());
    }
}

qePlayfield::~qePlayfield() = default;

qePhase* qePlayfield::phaseObject(int id) const
{
    return (id >= 1 && id <= kPhaseCount) ? mPhaseObjects[id] : nullptr;
}

void qePlayfield::setPhaseObject(int id, qePhase* phase)
{
    if (id >= 1 && id <= kPhaseCount)
        mPhaseObjects[id] = phase;
}

bool qePlayfield::customEventDone(int index) const
{
    return index >= 0 && index < static_cast<int>(mCustomEventDone.size()) && mCustomEventDone[index];
}

void qePlayfield::openContext()
{
    mContextStore           = qeScriptContext{};
    mContextStore.phaseD    = mPhaseD;
    mContextStore.player    = mPlayer;
    mContextStore.playfield = this;
    mContextStore.host      = this;
    mContext                = &mContextStore;
}

void qePlayfield::closeContext()
{
    mContext = nullptr;
}

// ---- the start ----

void qePlayfield::startMatch(qePlayer* player, KorPloEngineListener* listener, int seed, bool startFlag,
                             int startLevel)
{
    if (!IxoDebug_assert(mListenerDepth == 0, "startMatch( ): not called from a listener"))
        return;
    if (!IxoDebug_assert(player != nullptr, "startMatch( ): player != NULL"))
        return;
    seedRandom(static_cast<uint16_t>(seed & qeRandomState::kSeedMask));

    mStartFlag     = startFlag;
    mPhaseId       = 0;
    mAccumulatorMs = mGameTimeMs = mPhaseTimeMs = mLevelTimeMs = 0;
    mContext                                                   = nullptr;
    mFieldChanged = mNextLevelRequest = mStop = false;
    mEndState                                 = kRunning;
    clearHold();
    mLines = 0;
    qeDArray::zero(mD);
    restoreRuleState();

    resetCustomEventFlags();
    mQueue->reset();

    mPlayer           = player;
    mPlayer->mMatch   = this;
    mListener         = listener ? listener : mQuietListener.get();
    mListener->mMatch = this;

    openContext();
    mCascades = 0;
    resetCells();
    // A reset keeps the dirty, visited and fresh marks for the phases of a running match; a new
    // match must not inherit those of a match that ended in the middle of its piece cycle.
    clearFlags(0xFF);
    if (mRules)
        runScript(mRules->mGameData.mStartScript, mContext);
    notify(&KorPloEngineListener::onMatchStart);
    mLevel        = startLevel;
    mCurrentLevel = nullptr;
    nextLevel(true);
    clearRowOffsets();
    mCascadePasses = 0;
    if (!mRules || !mRules->mGameData.usesLevelList())
        setPhase(kFirstPhase);
    closeContext();
}

// Scripts may change some state of the rule set's records (the pattern and gravity switches,
// the iterate request, sequence cursors). A match must not inherit what the last one left, or a
// replay of that game would go another way.
void qePlayfield::restoreRuleState()
{
    for (int id = 1; id <= kPhaseCount; ++id)
        if (qePhase* phase = phaseObject(id))
            phase->restoreLoaded();
    if (mRules) {
        forEachIn<qeSequence>(mRules->mSequences, [](qeSequence& s) { s.rewind(); });
        mRules->mPatterns.sizeRequests(height(), width());
    }
    mFallingBodies->clear();
}

void qePlayfield::resetCustomEventFlags()
{
    mCustomEventDone.clear();
    if (!mRules)
        return;
    forEachIn<qeCustomEvent>(mRules->mEvents, [this](const qeCustomEvent& e) {
        mCustomEventDone.push_back(e.isDisabled() ? 1 : 0);
    });
}

void qePlayfield::rearmLevelEvents()
{
    if (!mRules)
        return;
    size_t k = 0;
    forEachIn<qeCustomEvent>(mRules->mEvents, [&](const qeCustomEvent& e) {
        if (k < mCustomEventDone.size() && e.rearmsEveryLevel())
            mCustomEventDone[k] = 0;
        ++k;
    });
}

// ---- the step ----

void qePlayfield::step(int ms)
{
    if (!IxoDebug_assert(mListenerDepth == 0, "step( ): not called from a listener"))
        return;
    mAccumulatorMs += ms;
    // Not started: only the accumulator moves.
    if (!mPlayer || !mListener)
        return;
    if (mPhaseId != 0 && phaseObject(mPhaseId)) {
        openContext();
        mPlayer->beginStep();
        tickLoop();
        closeContext();
    }
    if (mEndState == kWon)
        notify(&KorPloEngineListener::onWon);
    else if (mEndState == kLost)
        notify(&KorPloEngineListener::onLost);
}

void qePlayfield::tickLoop()
{
    int zeroTicks = 0;
    while (mAccumulatorMs >= kStepMs) {
        qePhase* phase = phaseObject(mPhaseId);
        if (!phase)
            break;
        pollTickInput();
        const int used = std::clamp(phase->tick(mContext, kStepMs), 0, kStepMs);
        if (mStop || mEndState != kRunning)
            break;
        mAccumulatorMs -= used;
        mPhaseTimeMs += used;
        advanceClocks(used);
        zeroTicks = (used == 0) ? zeroTicks + 1 : 0;
        if (zeroTicks >= kMaxZeroTicks)
            break;
    }
}

void qePlayfield::pollTickInput()
{
    if (mPhaseId < kPhaseGeneration || mPhaseId > kPhaseLock)
        return;
    // A replay reads its events in place of the live keys, at most one per tick.
    if (mPlayback && (mPlaybackChannels & qeInputRecord::kChannelInput)) {
        qeInputRecord::Event event;
        if (mPlayback->readInput(event, static_cast<uint32_t>(mGameTimeMs)) &&
            event.kind == qeInputRecord::kKindInput)
            mPlayer->setPolledInput(event.input);
        return;
    }
    // The byte as the last tick left it is what a replay holds here; a lock may have changed it
    // since the last event (it clears the hard-drop bit). Measuring changes from it, not from the
    // last event, keeps the event in the tick that polled it: a change measured from the last
    // event could surface in a later tick of the same game time, which a replay would read early.
    const uint8_t held = mPlayer->polledInput();
    mPlayer->pollInput();
    if (mRecorder) {
        mRecorder->holdInput(held);
        mRecorder->writeInput(static_cast<uint32_t>(mGameTimeMs), mPlayer->polledInput());
    }
}

bool qePlayfield::selectPlaybackChannels(uint32_t mask)
{
    if (!mPlayback)
        return false;
    if ((mPlaybackChannels & mask) == mask)
        return true;
    if ((static_cast<uint32_t>(mPlayback->channels()) & mask) != mask)
        return false;
    mPlaybackChannels |= mask;
    return true;
}

void qePlayfield::advanceClocks(int usedMs)
{
    const int gameBefore = wholeSeconds(mGameTimeMs);
    mGameTimeMs += usedMs;
    if (gameBefore < wholeSeconds(mGameTimeMs) && mRules)
        runScript(mRules->mGameData.mGameSecondScript, mContext);
    const int levelBefore = wholeSeconds(mLevelTimeMs);
    mLevelTimeMs += usedMs;
    if (levelBefore < wholeSeconds(mLevelTimeMs) && mRules)
        runScript(mRules->mGameData.mLevelSecondScript, mContext);
    runCustomEvents();
}

void qePlayfield::runCustomEvents()
{
    if (!mRules)
        return;
    size_t k = 0;
    forEachIn<qeCustomEvent>(mRules->mEvents, [&](const qeCustomEvent& e) {
        if (k < mCustomEventDone.size() && !mCustomEventDone[k] &&
            e.check(*mContext, gameSeconds(), levelSeconds())) {
            e.run(*mContext);
            mCustomEventDone[k] = 1;
        }
        ++k;
    });
}

// ---- phases ----

void qePlayfield::setPhase(int id)
{
    if (id == mPhaseId)
        return;
    if (!IxoDebug_assert(id >= 0 && id <= kPhaseCount, "setPhase( ): id >= 0 && id <= 10"))
        return;
    if (mPhaseId != 0 && mContext)
        if (qePhase* old = phaseObject(mPhaseId))
            old->exit(mContext);
    mPhaseId     = id;
    mPhaseTimeMs = 0;
    qeDArray::zero(mPhaseD);
    if (id != 0 && mContext)
        if (qePhase* next = phaseObject(id))
            next->enter(mContext);
}

// ---- levels ----

void qePlayfield::advanceLevelIfRequested()
{
    if (mNextLevelRequest)
        nextLevel(false);
}

void qePlayfield::nextLevel(bool first)
{
    mNextLevelRequest = false;
    rearmLevelEvents();
    if (!mRules || !mRules->mGameData.usesLevelList()) {
        if (!first) {
            if (mRules)
                runScript(mRules->mLevels.mEndScript, mContext);
            notify(&KorPloEngineListener::onLevelEnd, mLevel, levelSeconds());
            mLevel += 1;
        }
        if (mStop)
            return;
        mLevelTimeMs = 0;
        if (mRules)
            runScript(mRules->mLevels.mStartScript, mContext);
        notify(&KorPloEngineListener::onLevelStart, mLevel);
        return;
    }
    if (mCurrentLevel) {
        runScript(mCurrentLevel->mEndScript, mContext);
        runScript(mRules->mLevels.mEndScript, mContext);
        notify(&KorPloEngineListener::onLevelEnd, mLevel, levelSeconds());
        notify(&KorPloEngineListener::onLevelAdvance);
        mLevel += 1;
        mCurrentLevel = static_cast<const qeLevel*>(mCurrentLevel->next());
        if (mStop)
            return;
    } else {
        mCurrentLevel = levelAt(mRules->mLevels, mLevel - 1);
    }
    mLevelTimeMs = 0;
    if (!mCurrentLevel) {
        win();
        return;
    }
    resetCells();
    notify(&KorPloEngineListener::onFieldReset);
    if (mCurrentLevel->mGarbageBlockId != 0)
        if (auto* block = mRules->mTrash.findById<qeTrash>(mCurrentLevel->mGarbageBlockId))
            insertGarbageBlock(*block);
    runScript(mRules->mLevels.mStartScript, mContext);
    runScript(mCurrentLevel->mBeginScript, mContext);
    notify(&KorPloEngineListener::onLevelStart, mLevel);
    mFieldChanged = false;
    mPhaseId      = 0;
    setPhase(kFirstPhase);
}

// ---- the end ----

void qePlayfield::endMatch(int endState)
{
    mEndState = endState;
    notify(&KorPloEngineListener::onLevelEnd, mLevel, levelSeconds());
    notify(&KorPloEngineListener::onGameEnd, endState == kWon ? 1 : 0, gameSeconds());
}

void qePlayfield::win()
{
    endMatch(kWon);
}
void qePlayfield::lose()
{
    endMatch(kLost);
}

void qePlayfield::runTopOutScript()
{
    if (mRules)
        runScript(mRules->mGameData.mTopOutScript, mContext);
}

void qePlayfield::checkTopOut()
{
    if (!mPlayer || !mPlayer->activePiece())
        return;
    if (mPlayer->activePiece()->lowestRow() < height() / 2)
        runTopOutScript();
}

void qePlayfield::countCascadePass()
{
    mCascadePasses += 1;
    if (mCascadePasses > kIterateLimit)
        notify(&KorPloEngineListener::onIterateLimit);
}

void qePlayfield::clearHold()
{
    mHeldPiece.reset();
}
