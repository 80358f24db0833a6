// qeCustomEvent and qeCustomEventList: scripts that fire at a level or game time, or by name.
#pragma once

#include <cstdint>

#include "rules/format/qeObject.h"
#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScript.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qeCustomEvent : public qeObject {
public:
    enum Mode : uint8_t { kByName = 0, kLevelTime = 1, kGameTime = 2 }; // any other: at once

    // A disabled event fires only by name; the match starts it as done.
    bool isDisabled() const { return mMode == kByName; }
    // Level-time events are armed again at every level change, so they fire once per level.
    bool rearmsEveryLevel() const { return mMode == kLevelTime; }
    // Whether the event is due at these times (seconds).
    bool check(const qeScriptContext& context, float gameSeconds, float levelSeconds) const;
    void run(const qeScriptContext& context) const;

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    uint8_t      mMode = kByName;
    qeExpression mExecTime; // seconds
    qeScript     mScript;
};

class qeCustomEventList : public qeObjectList {
public:
    // Runs the first event with that name hash, whatever its mode and time.
    void fire(uint32_t nameHash, const qeScriptContext& context) const;
};
