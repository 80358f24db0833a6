// ZorIZGameSession: the hooks of the four modes, the count-down voices and the clear sounds.
#include "game/session/ZorIZGameSession.h"

#include "engine/core/IxoFactory.h"
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoOS.h"
#include "game/session/ZorIZGameHudHooks.h"
#include "game/session/ZorIZGameMode.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qePlayfield.h"

namespace {

// The playfield d-entry of the combo count: marathon and challenge, sprint and master.
constexpr int kComboIndexLevelled = 7;
constexpr int kComboIndexGoal     = 6;
// The voices "1" to "10", "countdown", "20 seconds" and "30 seconds".
constexpr int32_t kLastTick        = 10;
// The time left is cut to whole seconds, so this call sounds as the clock drops below 12 s, one
// second before the voice for 10.
constexpr int32_t kCountdownSecond = 11;
constexpr int32_t kTwentySeconds   = 20;
constexpr int32_t kThirtySeconds   = 30;
constexpr int32_t kLastGoalVoice   = 4;

} // namespace

// A null rule file name is stored as an empty string, so ruleSetName() has text to return. Both
// reference slots start as null in the class, which lets assign() fill them here; the destructor
// clears the same two, while the profile is only a borrowed pointer.
ZorIZGameSession::ZorIZGameSession(int mode, const Rules& rules, IxoFactory* factory, IxoHandler* gameScreen,
                                   ZorIZProfile* profile)
    : KorPloGame(mode, rules.resource, rules.linesIndex, rules.rateIndex),
      mRuleSetName(rules.fileName != nullptr ? rules.fileName : "", 0), mProfile(profile)
{
    IxoRef::assign(factory, &mFactory);
    IxoRef::assign(gameScreen, &mGameScreen);
}

ZorIZGameSession::~ZorIZGameSession()
{
    IxoRef::clear(&mGameScreen);
    IxoRef::clear(&mFactory);
}

const char* ZorIZGameSession::modeName() const
{
    return zorizModeName(mode());
}

KorPloColour ZorIZGameSession::levelColour() const
{
    return getPieceColour(mStats.level % kKorPloPieceColourCount);
}

// The pointer leads to the live value, not a copy. In challenge that value is worked out again
// from the game time in every step, so anything written through the pointer lasts only until the
// next onStep().
float* ZorIZGameSession::timeValue()
{
    return mode() == kZorIZModeChallenge ? &mChallengeTimeLeft : &mStats.timeSeconds;
}

const float* ZorIZGameSession::timeValue() const
{
    return mode() == kZorIZModeChallenge ? &mChallengeTimeLeft : &mStats.timeSeconds;
}

// Without a platform instance the sound is dropped silently, so the session can run with no audio
// behind it.
void ZorIZGameSession::play(int32_t sound)
{
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_audioPlaySound(sound);
}

void ZorIZGameSession::sendToScreen(int32_t eventId)
{
    if (mGameScreen != nullptr)
        mGameScreen->sendAppEvent(eventId);
}

// ---- the step ----

void ZorIZGameSession::onStep(float /*seconds*/)
{
    // Keeps the level's seconds within 0..119: a count of 120 becomes 0 again.
    mStats.levelSeconds %= kLevelSecondsWrap;
    if (mode() == kZorIZModeChallenge)
        announceChallengeTime();
    if (mode() == kZorIZModeSprint)
        announceSprintGoal();
    // This must stay after the two announcements, because they cancel the clear's sound by
    // resetting mPendingSound. Emptying the slot afterwards keeps the sound from repeating in the
    // next step.
    if (mPendingSound >= 0) {
        play(mPendingSound);
        mPendingSound = kNoSound;
    }
}

// The last ten seconds and the countdown call replace the step's clear sound; the 20 and 30
// second calls let it follow.
void ZorIZGameSession::announceChallengeTime()
{
    // At a game time of 589.5 s, 10.5 s are left, n is 10 and the sound played is 26 + 10 = 36.
    mChallengeTimeLeft = kChallengeSeconds - mStats.timeSeconds;
    const int32_t n    = qeTruncate(mChallengeTimeLeft);
    // Many steps fall within one second; only the first step with a new whole second gets past
    // this test, so each voice sounds once.
    if (n == mLastSecondsLeft)
        return;
    mLastSecondsLeft = n;
    if (n >= 1 && n <= kLastTick) {
        play(kSoundTick + n);
        mPendingSound = kNoSound;
    } else if (n == kCountdownSecond) {
        play(kSoundCountdown);
        mPendingSound = kNoSound;
    } else if (n == kTwentySeconds) {
        play(kSoundTwentySeconds);
    } else if (n == kThirtySeconds) {
        play(kSoundThirtySeconds);
    }
}

// Compares the lines left with those of the previous step. When a triple takes the goal from 6 to
// 3, only the voice for 3 sounds (id 29), and it replaces the sound of the triple.
void ZorIZGameSession::announceSprintGoal()
{
    const int32_t g = mStats.goal;
    if (g == mLastGoal)
        return;
    // Stored even when the goal has no voice, so the next step compares against the latest value.
    mLastGoal = g;
    if (g >= 1 && g <= kLastGoalVoice) {
        play(kSoundTick + g);
        mPendingSound = kNoSound;
    }
}

// ---- the hooks ----

void ZorIZGameSession::onNextPiece()
{
    if (mHud != nullptr)
        mHud->onNextPiece();
}

void ZorIZGameSession::onPieceEnterPlay()
{
    pieceRect();
    if (mHud != nullptr)
        mHud->onPieceEnterPlay();
}

void ZorIZGameSession::onHardDropStart()
{
    pieceRect();
    if (mHud != nullptr)
        mHud->onHardDrop();
    play(kSoundHardDrop);
}

// Comes for the steps of a drop, so it makes no sound; onHardDropStart() has already played the
// one for the whole drop.
void ZorIZGameSession::onHardDropStep()
{
    if (mHud != nullptr)
        mHud->onHardDropStep();
}

void ZorIZGameSession::onMoveFeedback(int /*direction*/, bool moved)
{
    pieceRect();
    play(moved ? kSoundMoved : kSoundMoveFailed);
}

void ZorIZGameSession::onRotateFeedback(int /*direction*/, bool rotated)
{
    pieceRect();
    play(rotated ? kSoundRotated : kSoundRotateFailed);
}

void ZorIZGameSession::onLockStart()
{
    pieceRect();
}

void ZorIZGameSession::onLockEnd(bool hardDropped)
{
    // A hard drop was already heard when it started, so only other locks get the lockdown sound.
    if (!hardDropped)
        play(kSoundLockdown);
    if (mHud != nullptr)
        mHud->onLock();
    ++mStats.pieces;
}

void ZorIZGameSession::onHoldKey(bool holdWasEmpty)
{
    if (mHud == nullptr)
        return;
    // The piece in play changes with a hold. If nothing was held, the replacement has to come from
    // the next pieces, so that display restarts as well.
    mHud->onPieceEnterPlay();
    if (holdWasEmpty)
        mHud->onNextPiece();
}

// Both listener calls of a hold arrive here, so a hold sounds twice in its step.
void ZorIZGameSession::onHold()
{
    if (mHud != nullptr)
        mHud->onHold();
    play(kSoundHold);
}

// Back-to-back is tested first and hides the line count. Otherwise four plain lines give 16 + 4 -
// 1 = 19 and a T-spin with two lines gives 20 + 2 = 22. Combinations outside the ranges, such as
// no lines without a T-spin, give kNoSound.
int32_t ZorIZGameSession::clearSound(int lines, bool tSpin, bool backToBack)
{
    if (backToBack)
        return tSpin ? kSoundBackToBackTSpin : kSoundBackToBack;
    if (!tSpin && lines >= 1 && lines <= 4)
        return kSoundSingle + lines - 1;
    if (tSpin && lines >= 0 && lines <= 3)
        return kSoundTSpin + lines;
    return kNoSound;
}

void ZorIZGameSession::onLinesCleared(int lines, bool tSpin, bool backToBack, bool combo)
{
    const int32_t sound      = clearSound(lines, tSpin, backToBack);
    int           comboCount = 0;
    // The count is read from the playfield only for a combo; without one, or without a match, the
    // display receives 0.
    if (combo && match() != nullptr)
        comboCount = qeTruncate(match()->getD(mode() == kZorIZModeSprint || mode() == kZorIZModeMaster
                                                  ? kComboIndexGoal
                                                  : kComboIndexLevelled));
    // A clear without a sound leaves an earlier waiting sound alone; of several clears with sounds
    // in one step, the last is the one heard.
    if (sound != kNoSound)
        mPendingSound = sound;
    if (mHud != nullptr)
        mHud->showLineClear(lines, tSpin, backToBack, combo, comboCount);
}

// The banner shows twice: once here, once from the clear itself, which restarts its effects.
void ZorIZGameSession::onTSpinNoLines()
{
    if (mHud != nullptr)
        mHud->showLineClear(0, true, false, false, 0);
    onLinesCleared(0, true, false, false);
}

void ZorIZGameSession::onLevelUp()
{
    play(kSoundLevelUp);
    if (mHud != nullptr)
        mHud->onLevelUp();
    sendToScreen(kEventLevelColour);
}

void ZorIZGameSession::onScoreChanged(int delta)
{
    if (mHud != nullptr)
        mHud->showScoreGain(delta);
}

// Every start (new game, replay, loaded game) starts the match and so arrives here.
void ZorIZGameSession::onMatchStart()
{
    // Drops a sound still waiting from the game before. Zero is a neutral start for both
    // comparisons, since neither announcement has a voice for 0.
    mPendingSound    = kNoSound;
    mLastSecondsLeft = 0;
    mLastGoal        = 0;
}

void ZorIZGameSession::onGameOver()
{
    play(kSoundGameOver);
    sendToScreen(kEventGameOver);
}
