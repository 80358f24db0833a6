// qeFieldPhases: chunk loaders and writers of the field phases.
#include "rules/match/qeFieldPhases.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/format/qeFlagMask.h"

// Reads and writes the chunk bodies of five field phases. Each load takes the common phase part
// first and then its own fields in a fixed order, and the matching emit writes the same fields in
// that same order, so a change to one needs the same change in the other. A script or expression
// that does not load ends the load at once with a report naming the chunk and the field, and the
// fields read before it keep their new values.
bool qeIteratePhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    for (int k = 0; k < kIterators; ++k) {
        mAllMinos[k] = in.readBool();
        mMinoMask[k] = qeReadFlagMask(in);
        if (!mMinoIterate[k].load(in))
            return rules.scriptFailed(chunkName(), "minoiterate");
        mHasRunExpression[k] = in.readBool();
        // The expression follows only when its flag byte is set; emit writes the same flag, so the
        // reader knows whether to expect it.
        if (mHasRunExpression[k] && !mRunExpression[k].load(in))
            return rules.expressionFailed(chunkName(), "run-exp");
    }
    return true;
}

void qeIteratePhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    for (int k = 0; k < kIterators; ++k) {
        out.u8(mAllMinos[k] ? 1 : 0);
        out.mask32(mMinoMask[k]);
        mMinoIterate[k].emit(out);
        out.u8(mHasRunExpression[k] ? 1 : 0);
        if (mHasRunExpression[k])
            mRunExpression[k].emit(out);
    }
}

bool qeAnimatePhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    mAnimationId = in.readU32();
    return true;
}

void qeAnimatePhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    out.u32(mAnimationId);
}

bool qeEliminatePhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    if (!mCollapseScript.load(in))
        return rules.scriptFailed(chunkName(), "collapse-script");
    if (!mFallSpeed.load(in))
        return rules.expressionFailed(chunkName(), "fall-speed");
    if (!mFallScript.load(in))
        return rules.scriptFailed(chunkName(), "fall-script");
    // This flag sits between the two scripts in the chunk, unlike its place in the class, and has
    // to be read here.
    mNoCollapse = in.readBool();
    if (!mLandScript.load(in))
        return rules.scriptFailed(chunkName(), "land-script");
    return true;
}

void qeEliminatePhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    mCollapseScript.emit(out);
    mFallSpeed.emit(out);
    mFallScript.emit(out);
    out.u8(mNoCollapse ? 1 : 0);
    mLandScript.emit(out);
}

bool qeSolidifyPhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    // A version 1 chunk ends with the common part; reading on would take bytes that belong to
    // whatever follows.
    if (mVersion < kPerCellVersion)
        return true;
    mAllMinos = in.readBool();
    mMinoMask = qeReadFlagMask(in);
    if (!mMinoIterate.load(in))
        return rules.scriptFailed(chunkName(), "minoiterate");
    return true;
}

void qeSolidifyPhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    // The same test as in load, so that a version 1 record does not gain fields its reader would
    // leave behind.
    if (mVersion < kPerCellVersion)
        return;
    out.u8(mAllMinos ? 1 : 0);
    out.mask32(mMinoMask);
    mMinoIterate.emit(out);
}

bool qeGravityPhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    mEnabled = mActive = in.readBool();
    if (!mFallSpeed.load(in))
        return rules.expressionFailed(chunkName(), "fall-speed");
    if (!mLandScript.load(in))
        return rules.scriptFailed(chunkName(), "land-script");
    return true;
}

void qeGravityPhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    // The loaded value is written, not mActive, so a script's change during a match does not reach
    // the written rules.
    out.u8(mEnabled ? 1 : 0);
    mFallSpeed.emit(out);
    mLandScript.emit(out);
}
