// KorPloGameEventAdapter: listener calls and the script-event parser.
#include "game/session/KorPloGameEventAdapter.h"

#include "game/session/KorPloGameEvents.h"

#include <cstring>

namespace {

// Turns two kinds of engine report into calls on the owner: script texts, which are parsed here,
// and direct listener calls, which are mostly passed straight on. A text goes first to the
// special-clear parser and then to the prefix table, whose action picks the hook. Two pieces of
// state link separate events: a hard-drop flag, set at the drop's start and handed over at the
// lock end, and a count of lock ends that lets one lock be reported once. Match start must reset
// both before the first piece.
enum class Action {
    MoveFailed,
    RotateFailed,
    HardDropStart,
    LockStart,
    LockEnd,
    EnterPlay,
    NextPiece,
    EliminateStart,
    CompleteEnd,
    Win,
};

struct Tag {
    const char* prefix;
    Action      action;
    int         lines;
};

// In the order they are tried; each entry spells out the tags after one another. The special
// clears are the rules engine's own table (qeClearTally), which the runner counts with too.
constexpr Tag cTags[] = {
    {"evt:pce:mvf", Action::MoveFailed, 0},
    {"evt:pce:rtf", Action::RotateFailed, 0},
    {"evt:pce:hrd:str", Action::HardDropStart, 0},
    {"evt:pce:lck:str", Action::LockStart, 0},
    {"evt:pce:lck:end", Action::LockEnd, 0},
    {"evt:pce:ply", Action::EnterPlay, 0},
    {"evt:nxt", Action::NextPiece, 0},
    {"evt:elm:str", Action::EliminateStart, 0},
    {"evt:cmp:end", Action::CompleteEnd, 0},
    {"evt:win", Action::Win, 0},
};

const Tag* findTag(const char* text)
{
    // Only the prefix is compared, so a text such as "evt:nxt" followed by more tags still
    // matches. No entry is a prefix of another now; a longer entry that extends an existing one
    // must stand before it or it is never reached.
    for (const Tag& tag : cTags)
        if (std::strncmp(text, tag.prefix, std::strlen(tag.prefix)) == 0)
            return &tag;
    return nullptr;
}

} // namespace

KorPloGameEventAdapter::KorPloGameEventAdapter(KorPloGameEvents* owner) : mOwner(owner) {}

void KorPloGameEventAdapter::onScriptEvent(const char* text, const qeScriptContext*)
{
    if (text == nullptr)
        return;
    // Special clears are tried before the table, so a text recognised here never reaches an entry
    // below, even one whose prefix fits.
    const qeClearTally::Event clear = qeClearTally::parse(text);
    if (clear.kind != qeClearTally::Event::kNone) {
        onSpecialClear(clear);
        return;
    }
    const Tag* tag = findTag(text);
    if (tag == nullptr)
        return;
    switch (tag->action) {
    case Action::MoveFailed:
        // The direction is fixed at 1 for a failed move, as for a failed rotation; the side is
        // told apart only in the listener calls for successful ones.
        mOwner->onMoveFeedback(1, false);
        break;
    case Action::RotateFailed:
        mOwner->onRotateFeedback(1, false);
        break;
    case Action::HardDropStart:
        // The hook runs before the flag is set, so hardDropped() still gives its earlier value
        // inside it.
        mOwner->onHardDropStart();
        mHardDropped = true;
        break;
    case Action::LockStart:
        mOwner->onLockStart();
        break;
    case Action::LockEnd:
        // With the count at 0 the first lock end is reported and raises it to 1; a second one
        // before the next entry finds 1 and stays silent.
        if (mLocksSinceEntry == 0)
            mOwner->onLockEnd(mHardDropped);
        ++mLocksSinceEntry;
        // Cleared even when the lock end was not reported, so the flag cannot carry over to the
        // next piece.
        mHardDropped = false;
        break;
    case Action::EnterPlay:
        mLocksSinceEntry = 0;
        mOwner->onPieceEnterPlay();
        break;
    case Action::NextPiece:
        mOwner->onNextPiece();
        break;
    case Action::EliminateStart:
        mOwner->markTopClearedRow();
        break;
    case Action::CompleteEnd:
        // Completion also reopens lock reporting, without waiting for a piece to enter play.
        mLocksSinceEntry = 0;
        mOwner->checkScoreChanged();
        break;
    case Action::Win:
        mOwner->setWon();
        break;
    }
}

void KorPloGameEventAdapter::onSpecialClear(const qeClearTally::Event& clear)
{
    using Kind = qeClearTally::Event::Kind;
    switch (clear.kind) {
    case Kind::kNone:
        break;
    case Kind::kLines:
        mOwner->onSpecialClear(clear.lines, false, false, false);
        break;
    case Kind::kTSpin:
        // A T-spin that clears nothing has its own hook, so the session's special-clear handler
        // gets T-spins only with a non-zero line count.
        if (clear.lines == 0)
            mOwner->onTSpinNoLines();
        else
            mOwner->onSpecialClear(clear.lines, true, false, false);
        break;
    case Kind::kBackToBackTSpin:
        mOwner->onSpecialClear(clear.lines, true, true, false);
        break;
    case Kind::kCombo:
        // A combo is passed with 0 lines: the call marks the combo and adds no cleared rows of its
        // own.
        mOwner->onSpecialClear(0, false, false, true);
        break;
    case Kind::kBackToBackFour:
        mOwner->onSpecialClear(4, false, true, false);
        break;
    }
}

void KorPloGameEventAdapter::onHoldDone()
{
    mOwner->onHold();
}

void KorPloGameEventAdapter::onHold(int, float)
{
    mOwner->onHold();
}

void KorPloGameEventAdapter::onMatchStart()
{
    mLocksSinceEntry = 1;
    mHardDropped     = false;
    mOwner->onMatchStart();
}

void KorPloGameEventAdapter::onGameEnd(int won, float seconds)
{
    mOwner->gameOver(won, seconds);
}

void KorPloGameEventAdapter::onLevelStart(int level)
{
    // The number alone decides: level 0 is silent, and any higher one counts as a level-up without
    // comparison to the level before.
    if (level > 0)
        mOwner->onLevelUp();
}

void KorPloGameEventAdapter::onMoveLeft()
{
    mOwner->onMoveFeedback(0, true);
}

void KorPloGameEventAdapter::onMoveRight()
{
    mOwner->onMoveFeedback(1, true);
}

void KorPloGameEventAdapter::onRotateRight()
{
    mOwner->onRotateFeedback(1, true);
}

void KorPloGameEventAdapter::onRotateLeft()
{
    mOwner->onRotateFeedback(0, true);
}

void KorPloGameEventAdapter::onPieceStep()
{
    mOwner->onPieceStep();
}

void KorPloGameEventAdapter::onSoftDropStep()
{
    mOwner->onSoftDropStep();
}

void KorPloGameEventAdapter::onHardDropStep()
{
    mOwner->onHardDropStep();
}
