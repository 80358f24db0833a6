// qeScriptOperations: the effect of each script operation other than the control flow.
#include "rules/lang/qeScript.h"

#include "engine/core/IxoDebug.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/KorPloEngineListener.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePattern.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <array>
#include <cmath>

// Every operation takes cell, x, y and serial from the caller's context and evaluates its
// expressions on the run's working copy. The expression variable x draws from the match's
// generator, so the order in which an operation evaluates its operands is part of its effect.
// A name that matches nothing, a missing match, player or cell: the operation does nothing.

namespace {

using In  = qeScriptInstruction;
using Run = qeScriptRun;

// The local d slot that "ipattern" and "shape" answer in (the expression variable result).
constexpr int kResultSlot = 9;

// Null when the run was started without a match. Operations test the result, except where a lookup
// through rulesOf has already succeeded: the rules are reached through the playfield, so a record
// found proves that the playfield is there.
qePlayfield* fieldOf(const Run& run)
{
    return run.caller.playfield;
}
// Separate from the playfield, so having one says nothing about the other, and each operation
// tests the one it uses.
qePlayer* playerOf(const Run& run)
{
    return run.caller.player;
}
// A non-null result implies a non-null playfield, which several operations below rely on when they
// use fieldOf without a test.
qeRuleSet* rulesOf(const Run& run)
{
    return run.caller.playfield ? run.caller.playfield->rules() : nullptr;
}
// Operands that must become integers pass through here, apart from the row count of the garbage
// operations, which is rounded up in garbageRows.
int32_t truncated(float value)
{
    return qeTruncate(value);
}

// The first record of one of the rule set's lists with the name hash; null without rules.
template <class T, class List> T* named(const Run& run, List qeRuleSet::*list, uint32_t hash)
{
    // The list is given as a pointer to member, so one lookup serves every record type, and the
    // missing match is handled in this one place.
    qeRuleSet* rules = rulesOf(run);
    return rules ? (rules->*list).template findByHash<T>(hash) : nullptr;
}

// A null result is not stopped by the three operations that place minos; they pass it on to the
// playfield as it is.
const qeMino* minoNamed(const Run& run, uint32_t hash)
{
    return named<const qeMino>(run, &qeRuleSet::mMinos, hash);
}
// Unlike a missing mino, a missing shape ends the operation that asked for it.
const qeShape* shapeNamed(const Run& run, uint32_t hash)
{
    return named<const qeShape>(run, &qeRuleSet::mShapes, hash);
}

// ---- d-arrays ----

void setLocalD(const In& in, Run& run)
{
    // Evaluated even when the index is out of range: evaluating may draw a random number.
    const float value = run.value(in.a);
    qeDArray::write(run.localD(), in.index, value);
}

// Writes through the caller's phase array, not into the run's local d slots, and evaluates first
// for the same reason as setLocalD.
void setPhaseD(const In& in, Run& run)
{
    const float value = run.value(in.a);
    qeDArray::write(run.caller.phaseD, in.index, value);
}

void setPlayfieldD(const In& in, Run& run)
{
    // Evaluated before the playfield is tested, so the operation uses up the same random draws
    // whether or not the write takes place. The player and client forms below keep this order too.
    const float value = run.value(in.a);
    if (qePlayfield* field = fieldOf(run))
        field->setD(in.index, value);
}

void setPlayerD(const In& in, Run& run)
{
    const float value = run.value(in.a);
    if (qePlayer* player = playerOf(run))
        player->setD(in.index, value);
}

// These values are reached through the playfield, not the player, so a run without a player can
// still set them.
void setClientD(const In& in, Run& run)
{
    const float value = run.value(in.a);
    if (qePlayfield* field = fieldOf(run))
        field->setClientD(in.index, value);
}

// ---- match and player ----

void setGoal(const In& in, Run& run)
{
    // The operand is evaluated even without a player, to keep the draws the same.
    const float value = run.value(in.a);
    if (qePlayer* player = playerOf(run))
        player->setGoal(truncated(value));
}

void win(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->win();
}

void lose(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->lose();
}

// Only files a request with the playfield; the level is not changed by this operation itself.
void nextLevel(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->requestNextLevel();
}

void scoreReset(const In&, Run& run)
{
    if (qePlayer* player = playerOf(run))
        player->setScore(0);
}

// The operand becomes an integer before it is added, so fractions are not carried from one score
// operation to the next.
void score(const In& in, Run& run)
{
    const float value = run.value(in.a);
    if (qePlayer* player = playerOf(run))
        player->addScore(truncated(value));
}

// The one player setting here that takes the value as a float, without truncation.
void setGhost(const In& in, Run& run)
{
    const float value = run.value(in.a);
    if (qePlayer* player = playerOf(run))
        player->setGhost(value);
}

// ---- cells ----

void setMinoSticky(const In& in, Run& run)
{
    // The position is that of the caller's context, not of the working copy, so changes that an
    // immediate pattern makes to the copy do not move the target.
    if (qePlayfield* field = fieldOf(run))
        field->walkSetMino(run.caller.x, run.caller.y, minoNamed(run, in.a.hash),
                           static_cast<int32_t>(run.caller.serial), 0, 0);
}

// The first operand names the shape and the second the mino. Only the field and the shape are
// required, so an unknown mino still reaches the playfield as null.
void setMinoShape(const In& in, Run& run)
{
    qePlayfield*   field = fieldOf(run);
    const qeShape* shape = shapeNamed(run, in.a.hash);
    if (field && shape)
        field->setMinosUsingShape(*shape, run.caller.x, run.caller.y, minoNamed(run, in.b.hash),
                                  static_cast<int32_t>(run.caller.serial), 0, 0);
}

// Acts on the context cell alone, where the sticky form starts a walk from it and the shape form
// covers a pattern of cells around it.
void setMino(const In& in, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->setCell(run.caller.x, run.caller.y, minoNamed(run, in.a.hash),
                       static_cast<int32_t>(run.caller.serial), 0, 0);
}

// Kill, mark and mark2 come in three forms each: along the stick links, under a shape, and on
// the context cell.
template <uint8_t Flag> void flagSticky(const In&, Run& run)
{
    qePlayfield* field = fieldOf(run);
    if (!field)
        return;
    // The branch is picked at compile time. The last one takes whatever flag is neither kKilled
    // nor kMark, so a fourth flag would need its own branch before being used here.
    if constexpr (Flag == qeCell::kKilled)
        field->walkKill(run.caller.x, run.caller.y);
    else if constexpr (Flag == qeCell::kMark)
        field->walkMark(run.caller.x, run.caller.y);
    else
        field->walkMark2(run.caller.x, run.caller.y);
}

// Needs a name operand, unlike the sticky and single-cell forms; the shape is placed relative to
// the context position.
template <uint8_t Flag> void flagShape(const In& in, Run& run)
{
    qePlayfield*   field = fieldOf(run);
    const qeShape* shape = shapeNamed(run, in.a.hash);
    if (field && shape)
        field->stampShape(*shape, run.caller.x, run.caller.y, Flag);
}

// Adds the flag and leaves the others set, so a cell can be marked and killed at once. It needs
// only the cell, not a playfield.
template <uint8_t Flag> void flagCell(const In&, Run& run)
{
    if (run.caller.cell)
        run.caller.cell->mFlags |= Flag;
}

void mutateMino(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->mutateCell(run.caller.x, run.caller.y, static_cast<int32_t>(run.caller.serial));
}

// The two arguments of clearMarks select the two kinds of mark; this clears the first kind and
// leaves the second, and mark2Reset does the opposite.
void markReset(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->clearMarks(true, false);
}

void mark2Reset(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->clearMarks(false, true);
}

// The cell keeps a pointer to the rule set's own animation record, so the rule set has to outlive
// that use. Animation and flag are set together, so the flag is not raised by this operation
// without an animation behind it.
void animate(const In& in, Run& run)
{
    qeAnimation* animation = named<qeAnimation>(run, &qeRuleSet::mAnimations, in.a.hash);
    if (run.caller.cell && animation) {
        run.caller.cell->mAnimation = animation;
        run.caller.cell->mFlags |= qeCell::kAnimating;
    }
}

// ---- sounds and music ----

void sound(const In& in, Run& run)
{
    if (qeRuleSet* rules = rulesOf(run))
        rules->mSounds.play(in.a.hash, 1);
}

// The count is evaluated before the rules are looked up, so a missing match does not change the
// draws.
void loopSound(const In& in, Run& run)
{
    const float times = run.value(in.b);
    if (qeRuleSet* rules = rulesOf(run))
        rules->mSounds.play(in.a.hash, truncated(times));
}

// Music starts only while the playfield's start flag is set; otherwise the operation has no
// effect. Testing the rules first is what makes the use of fieldOf valid.
void music(const In& in, Run& run)
{
    qeRuleSet* rules = rulesOf(run);
    if (rules && fieldOf(run)->startFlag())
        rules->mSongs.play(in.a.hash);
}

void loopMusic(const In& in, Run& run)
{
    qeRuleSet* rules = rulesOf(run);
    if (rules && fieldOf(run)->startFlag())
        rules->mSongs.loop(in.a.hash);
}

// Here the expression is evaluated only when a song is current. A random operand therefore draws
// nothing in silence, unlike in the operations that evaluate first.
void musicSpeed(const In& in, Run& run)
{
    qeRuleSet* rules = rulesOf(run);
    qeSong*    song  = rules ? rules->mSongs.current() : nullptr;
    if (song)
        song->setSpeed(run.value(in.a));
}

// ---- the piece queue and the bag ----

template <bool Insert> void sequenceFill(const In& in, Run& run)
{
    // The lookup comes before the operand, so an unknown sequence draws no random number.
    // sequencePick evaluates first and may draw one even for an unknown name; giving both the same
    // order would shift every later draw of the match.
    qeSequence* sequence = named<qeSequence>(run, &qeRuleSet::mSequences, in.a.hash);
    if (!sequence)
        return;
    const int32_t position = truncated(run.value(in.b));
    fieldOf(run)->queue().fill(*sequence, position, Insert);
}

template <bool Insert> void sequencePick(const In& in, Run& run)
{
    // Evaluated ahead of the lookup on every path, in contrast to sequenceFill.
    const int32_t position = truncated(run.value(in.b));
    if (qeSequence* sequence = named<qeSequence>(run, &qeRuleSet::mSequences, in.a.hash))
        fieldOf(run)->queue().pick(*sequence, position, Insert);
}

// Weights are kept by piece id, not by name. As in sequenceFill, the weight is evaluated only once
// the piece is found.
void setBag(const In& in, Run& run)
{
    const qePlomirino* piece = named<const qePlomirino>(run, &qeRuleSet::mPieces, in.a.hash);
    if (!piece)
        return;
    const int32_t weight = truncated(run.value(in.b));
    fieldOf(run)->queue().bag().setWeight(piece->id(), weight);
}

void resetBag(const In& in, Run& run)
{
    if (const qePlomirino* piece = named<const qePlomirino>(run, &qeRuleSet::mPieces, in.a.hash))
        fieldOf(run)->queue().bag().resetWeight(piece->id());
}

// The position is evaluated even without a playfield, so the draw happens regardless.
void shuffle(const In& in, Run& run)
{
    const int32_t position = truncated(run.value(in.a));
    if (qePlayfield* field = fieldOf(run))
        field->queue().shuffle(position);
}

// ---- patterns and shapes ----

void pattern(const In& in, Run& run)
{
    // y is evaluated before x. When both operands draw, the first number goes to y, so swapping
    // these lines would change where the pattern lands.
    const float y = run.value(in.c);
    const float x = run.value(in.b);
    if (qeRuleSet* rules = rulesOf(run))
        rules->requestPattern(in.a.hash, truncated(x), truncated(y));
}

// Runs on the working copy, so later expressions of this run see the pattern's last cell.
void immediatePattern(const In& in, Run& run)
{
    // Cleared before the lookup, so an unknown pattern answers 0. The operands are evaluated after
    // this, so an expression that reads the result sees 0 and not the answer of an earlier test.
    run.localD()[kResultSlot] = 0.0f;
    qePattern* found          = named<qePattern>(run, &qeRuleSet::mPatterns, in.a.hash);
    if (!found)
        return;
    const float y = run.value(in.c);
    const float x = run.value(in.b);
    // The pattern gets the working copy itself, not a copy of it, which is how its last cell
    // becomes visible to the rest of the run.
    if (found->runAt(run.work, truncated(x), truncated(y)))
        run.localD()[kResultSlot] = 1.0f;
}

void shapeTest(const In& in, Run& run)
{
    const qeShape* shape = shapeNamed(run, in.a.hash);
    // An unknown shape still has to answer, or the script would read the result of an earlier
    // test.
    if (!shape) {
        run.localD()[kResultSlot] = 0.0f;
        return;
    }
    // y comes first, as in pattern. The slot is written only afterwards, so these expressions can
    // still read the previous result, which immediatePattern has already cleared at this point.
    const float y = run.value(in.c);
    const float x = run.value(in.b);
    run.localD()[kResultSlot] =
        static_cast<float>(fieldOf(run)->shapeFilled(*shape, truncated(x), truncated(y)));
}

// ---- garbage ----

void trash(const In& in, Run& run)
{
    if (const qeTrash* block = named<const qeTrash>(run, &qeRuleSet::mTrash, in.a.hash))
        fieldOf(run)->insertGarbageBlock(*block);
}

// Prepares garbage without inserting a row; the mixed garbage operation does the same step before
// each row it pushes.
void mixGarbage(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->prepareGarbage();
}

// ceil(n) rows for n above 0. More rows than the field holds would only push the same empty
// field up again, so the count stops at the field's height.
int garbageRows(float n, const qePlayfield& field)
{
    // Written as a negation so that NaN, which fails every comparison, also gives no rows, along
    // with zero and negative counts.
    if (!(n > 0.0f))
        return 0;
    const double rows = std::ceil(static_cast<double>(n));
    // Compared as a double, before the conversion to int, because converting a value too large for
    // int is undefined. In a field 20 high, a count of 1e20 or infinity gives 20, while 2.1 gives
    // 3.
    if (rows > field.height()) {
        IxoDebug_print("garbage: %g rows asked for, %d pushed\n", rows, field.height());
        return field.height();
    }
    return static_cast<int>(rows);
}

// With n at 2.5 in a field 20 high, three rows are inserted; the mixed form prepares garbage three
// times as well, once ahead of each row, not once for the whole batch. The count is evaluated
// before the field is tested.
template <bool Mixed> void garbage(const In& in, Run& run)
{
    const float  n     = run.value(in.a);
    qePlayfield* field = fieldOf(run);
    if (!field)
        return;
    for (int k = garbageRows(n, *field); k > 0; --k) {
        if (Mixed)
            field->prepareGarbage();
        field->insertGarbageRow();
    }
}

// ---- events and the listener ----

void event(const In& in, Run& run)
{
    // The event receives the run's working copy, so it starts from the values this run has
    // reached, not from the caller's original ones.
    if (qeRuleSet* rules = rulesOf(run))
        rules->mEvents.fire(in.a.hash, run.work);
}

// The floats past the count are 0, so the listener never sees stale values.
void send(const In& in, Run& run)
{
    // The instruction's index holds the number of floats to send, and anything above 2 is cut to
    // 2.
    const int count     = in.index < 2 ? in.index : 2;
    float     values[2] = {0.0f, 0.0f};
    // The second value is evaluated before the first, which fixes the order of draws. With a count
    // of 1 only the first is evaluated and the listener gets that value and 0.
    if (count == 2)
        values[1] = run.value(in.c);
    if (count >= 1)
        values[0] = run.value(in.b);
    // The array lives on this stack frame, so a listener must copy the values if it wants them
    // after the call.
    if (qePlayfield* field = fieldOf(run))
        field->notify(&KorPloEngineListener::onScriptSend, in.a.hash, count,
                      static_cast<const float*>(values));
}

void scriptEvent(const In& in, Run& run)
{
    // Needs the instruction's text and a host, but no playfield. The host is given the caller's
    // context, not the working copy.
    if (in.text != nullptr && run.caller.host != nullptr)
        run.caller.host->scriptEvent(in.text.get(), run.caller);
}

// ---- phases ----

void iterate(const In&, Run& run)
{
    // The cast also gives null when the phase object is of another type, and then nothing is set.
    // Otherwise the operation only raises a flag on the phase; it repeats nothing itself.
    qePlayfield* field = fieldOf(run);
    if (auto* phase =
            field ? dynamic_cast<qeIteratePhase*>(field->phaseObject(qePlayfield::kPhaseIterate)) : nullptr)
        phase->mAgain = true;
}

void setPattern(const In& in, Run& run)
{
    // Only exactly 1 enables the phase: 0, 0.5 and 2 all disable it. The operand is evaluated
    // before the phase is looked up.
    const bool   enabled = run.value(in.a) == 1.0f;
    qePlayfield* field   = fieldOf(run);
    if (auto* phase =
            field ? dynamic_cast<qePatternPhase*>(field->phaseObject(qePlayfield::kPhasePattern)) : nullptr)
        phase->mEnabled = enabled;
}

void setGravity(const In& in, Run& run)
{
    // Follows the same rule of exactly 1 as setPattern, but sets the gravity phase's active flag.
    const bool   enabled = run.value(in.a) == 1.0f;
    qePlayfield* field   = fieldOf(run);
    if (auto* phase =
            field ? dynamic_cast<qeGravityPhase*>(field->phaseObject(qePlayfield::kPhaseGravity)) : nullptr)
        phase->mActive = enabled;
}

// ---- the whole field ----

template <int Direction> void shift(const In&, Run& run)
{
    // The direction numbers are given in the table below: 0 left, 1 right, 2 up, 3 down.
    if (qePlayfield* field = fieldOf(run))
        field->shiftField(Direction);
}

template <int Direction> void rotate(const In&, Run& run)
{
    // Uses the same numbering as shift, so the two sets of table entries must stay in step with
    // what the playfield expects.
    if (qePlayfield* field = fieldOf(run))
        field->rotateField(Direction);
}

void touch(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->markFieldChanged();
}

void hold(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->hold();
}

void holdReset(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->clearHold();
}

// Updates the joins at once through the playfield, without touching any phase object.
void solidify(const In&, Run& run)
{
    if (qePlayfield* field = fieldOf(run))
        field->updateJoins();
}

// The playfield is given the layout's id rather than the record. Finding the layout proves that
// the playfield exists.
void layout(const In& in, Run& run)
{
    if (const qeLayout* found = named<const qeLayout>(run, &qeRuleSet::mLayouts, in.a.hash))
        fieldOf(run)->applyLayout(found->id());
}

} // namespace

// Indexed by operation number.
constinit const std::array<qeScriptOperation, qeScript::kOperationCount> qeScriptOperations = [] {
    // Starts value-initialised, so an operation number without an assignment below keeps an empty
    // entry. The table is built at compile time, as constinit demands, so it is ready before any
    // dynamic initialisation runs.
    std::array<qeScriptOperation, qeScript::kOperationCount> table{};
    table[qeScript::kSetLocalD]          = setLocalD;
    table[qeScript::kSetPhaseD]          = setPhaseD;
    table[qeScript::kSetPlayfieldD]      = setPlayfieldD;
    table[qeScript::kSetPlayerD]         = setPlayerD;
    table[qeScript::kSetClientD]         = setClientD;
    table[qeScript::kSetGoal]            = setGoal;
    table[qeScript::kWin]                = win;
    table[qeScript::kLose]               = lose;
    table[qeScript::kNextLevel]          = nextLevel;
    table[qeScript::kSetMinoSticky]      = setMinoSticky;
    table[qeScript::kSetMinoShape]       = setMinoShape;
    table[qeScript::kSetMino]            = setMino;
    // Kill, mark and mark2 share the three flag templates; the flag argument is all that tells
    // their entries apart.
    table[qeScript::kKillSticky]         = flagSticky<qeCell::kKilled>;
    table[qeScript::kKillShape]          = flagShape<qeCell::kKilled>;
    table[qeScript::kKillMino]           = flagCell<qeCell::kKilled>;
    table[qeScript::kMarkSticky]         = flagSticky<qeCell::kMark>;
    table[qeScript::kMarkShape]          = flagShape<qeCell::kMark>;
    table[qeScript::kMarkMino]           = flagCell<qeCell::kMark>;
    table[qeScript::kMark2Sticky]        = flagSticky<qeCell::kMark2>;
    table[qeScript::kMark2Shape]         = flagShape<qeCell::kMark2>;
    table[qeScript::kMark2Mino]          = flagCell<qeCell::kMark2>;
    table[qeScript::kMutateMino]         = mutateMino;
    table[qeScript::kMarkReset]          = markReset;
    table[qeScript::kMark2Reset]         = mark2Reset;
    table[qeScript::kScoreReset]         = scoreReset;
    table[qeScript::kScore]              = score;
    table[qeScript::kSound]              = sound;
    table[qeScript::kLoopSound]          = loopSound;
    table[qeScript::kMusic]              = music;
    table[qeScript::kLoopMusic]          = loopMusic;
    table[qeScript::kMusicSpeed]         = musicSpeed;
    // The template argument is passed on to the queue as its insert flag, so the plain and the
    // insert operations differ in that alone.
    table[qeScript::kSequence]           = sequenceFill<false>;
    table[qeScript::kSequencePick]       = sequencePick<false>;
    table[qeScript::kSequenceInsert]     = sequenceFill<true>;
    table[qeScript::kSequencePickInsert] = sequencePick<true>;
    table[qeScript::kSetBag]             = setBag;
    table[qeScript::kResetBag]           = resetBag;
    table[qeScript::kShuffle]            = shuffle;
    table[qeScript::kPattern]            = pattern;
    table[qeScript::kImmediatePattern]   = immediatePattern;
    table[qeScript::kShapeTest]          = shapeTest;
    table[qeScript::kTrash]              = trash;
    table[qeScript::kMixGarbage]         = mixGarbage;
    table[qeScript::kGarbage]            = garbage<false>;
    table[qeScript::kMixedGarbage]       = garbage<true>;
    table[qeScript::kSetGhost]           = setGhost;
    table[qeScript::kEvent]              = event;
    table[qeScript::kSend]               = send;
    table[qeScript::kIterate]            = iterate;
    table[qeScript::kShiftLeft]          = shift<0>;
    table[qeScript::kShiftRight]         = shift<1>;
    table[qeScript::kShiftUp]            = shift<2>;
    table[qeScript::kShiftDown]          = shift<3>;
    table[qeScript::kRotateLeft]         = rotate<0>;
    table[qeScript::kRotateRight]        = rotate<1>;
    table[qeScript::kRotateUp]           = rotate<2>;
    table[qeScript::kRotateDown]         = rotate<3>;
    table[qeScript::kSetPattern]         = setPattern;
    table[qeScript::kSetGravity]         = setGravity;
    table[qeScript::kTouch]              = touch;
    table[qeScript::kHold]               = hold;
    table[qeScript::kHoldReset]          = holdReset;
    table[qeScript::kSolidify]           = solidify;
    table[qeScript::kAnimate]            = animate;
    table[qeScript::kScriptEvent]        = scriptEvent;
    table[qeScript::kLayout]             = layout;
    return table;
}();
