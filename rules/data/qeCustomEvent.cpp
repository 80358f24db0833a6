// qeCustomEvent and qeCustomEventList: scripts that fire at a level or game time, or by name.
#include "rules/data/qeCustomEvent.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/lang/qeTruncate.h"

namespace {

constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr int   kMillisecondScale      = 1000;

} // namespace

bool qeCustomEvent::check(const qeScriptContext& context, float gameSeconds, float levelSeconds) const
{
    int32_t due = qeTruncate(mExecTime.evaluate(context, kMillisecondScale));
    if (due < 0 || mMode == kByName)
        return false;
    if (mMode == kLevelTime)
        return due <= qeTruncate(levelSeconds * kMillisecondsPerSecond);
    if (mMode == kGameTime)
        return due <= qeTruncate(gameSeconds * kMillisecondsPerSecond);
    return true;
}

void qeCustomEvent::run(const qeScriptContext& context) const
{
    mScript.run(context);
}

bool qeCustomEvent::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/,
                         void* /*context*/)
{
    if (!loadPrefix(in))
        return false;
    // The script comes before the mode and the time in the record.
    if (!mScript.load(in))
        return rules.scriptFailed("customevent", "script");
    mMode = in.readU8();
    if (!mExecTime.load(in))
        return rules.expressionFailed("customevent", "exec time");
    return true;
}

void qeCustomEvent::emit(QpfWriter& out) const
{
    emitPrefix(out);
    mScript.emit(out);
    out.u8(mMode);
    mExecTime.emit(out);
}

void qeCustomEventList::fire(uint32_t nameHash, const qeScriptContext& context) const
{
    if (auto* event = findByHash<const qeCustomEvent>(nameHash))
        event->run(context);
}
