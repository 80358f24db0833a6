// qeGameData: the level mode, bag mode, match scripts and queue length of a rule set.
#pragma once

#include <cstdint>
#include <string>

#include "rules/lang/qeScript.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qeGameData {
public:
    bool load(qeLoadReport& rules, KorPloInputStream& in, void* context);
    void emit(QpfWriter& out) const;

    // 0 counts levels by number only; any other value takes them from the level list.
    bool usesLevelList() const { return mLevelMode != 0; }

    int32_t  mLevelMode = 0;
    bool     mBagMode   = false;
    qeScript mGameSecondScript;
    qeScript mLevelSecondScript;
    qeScript mStartScript;
    qeScript mTopOutScript;
    uint16_t mQueueLength = 0;

    // Read and not used; kept to write the record back.
    uint16_t    mVersion      = 0;
    int8_t      mHundredths   = 0;
    bool        mHasMediaName = false;
    std::string mMediaName;
};
