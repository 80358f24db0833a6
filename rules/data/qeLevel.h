// qeLevel and qeLevelList: the levels of level-list mode and the scripts around every level.
#pragma once

#include <cstdint>

#include "rules/format/qeObject.h"
#include "rules/lang/qeScript.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qeLevel : public qeObject {
public:
    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    uint32_t mGarbageBlockId = 0; // 0 for none
    qeScript mBeginScript;
    qeScript mEndScript;
};

class qeLevelList : public qeObjectList {
public:
    static constexpr uint16_t kListScriptsVersion = 2; // chunk version that adds the list scripts

    bool loadExtension(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion);
    void emitExtension(QpfWriter& out, uint16_t chunkVersion) const;

    qeScript mStartScript;
    qeScript mEndScript;
};
