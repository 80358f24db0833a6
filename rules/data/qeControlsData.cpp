// qeControlsData: auto-repeat timings of the player's keys and whether hold and hard drop work.
#include "rules/data/qeControlsData.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/lang/qeTruncate.h"

namespace {

constexpr const char* kAlwaysEnabled = "1"; // what older records mean for hold and hard drop

} // namespace

int32_t qeControlsData::stepsOf(float seconds)
{
    return qeTruncate(seconds * float(kStepsPerSecond));
}

bool qeControlsData::holdEnabled(const qeScriptContext& context) const
{
    return mEnableHold.evaluate(context, 1) != 0.0f;
}

bool qeControlsData::hardDropEnabled(const qeScriptContext& context) const
{
    return mEnableHardDrop.evaluate(context, 1) != 0.0f;
}

bool qeControlsData::load(qeLoadReport& rules, KorPloInputStream& in)
{
    mVersion      = in.readU16();
    mMoveDelay    = stepsOf(in.readFloat());
    mMoveRepeat   = stepsOf(in.readFloat());
    mRotateDelay  = stepsOf(in.readFloat());
    mRotateRepeat = stepsOf(in.readFloat());
    if (mVersion < kExpressionsVersion) {
        mEnableHold.compileText(kAlwaysEnabled);
        mEnableHardDrop.compileText(kAlwaysEnabled);
        return true;
    }
    if (!mEnableHold.load(in))
        return rules.expressionFailed("controlsdata", "enable-hold");
    if (!mEnableHardDrop.load(in))
        return rules.expressionFailed("controlsdata", "enable-hard-drop");
    return true;
}

void qeControlsData::emit(QpfWriter& out) const
{
    // The middle of a step survives the conversion to float and back; the conversion truncates
    // toward zero, so a negative count's middle lies below it.
    auto seconds = [](int32_t steps) {
        return (float(steps) + (steps < 0 ? -0.5f : 0.5f)) / float(kStepsPerSecond);
    };
    out.u16(mVersion);
    out.f32(seconds(mMoveDelay));
    out.f32(seconds(mMoveRepeat));
    out.f32(seconds(mRotateDelay));
    out.f32(seconds(mRotateRepeat));
    if (mVersion >= kExpressionsVersion) {
        mEnableHold.emit(out);
        mEnableHardDrop.emit(out);
    }
}
