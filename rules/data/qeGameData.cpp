// qeGameData: the level mode, bag mode, match scripts and queue length of a rule set.
#include "rules/data/qeGameData.h"

#include "rules/data/qeLoadReport.h"
#include "rules/data/qeMinoImage.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

namespace {

constexpr uint32_t kNameCapacity = 256;

} // namespace

bool qeGameData::load(qeLoadReport& rules, KorPloInputStream& in, void* context)
{
    mVersion   = in.readU16();
    mLevelMode = in.readS8();
    mBagMode   = in.readBool();
    if (!mGameSecondScript.load(in))
        return rules.scriptFailed("gamedata", "gamesec-script");
    if (!mLevelSecondScript.load(in))
        return rules.scriptFailed("gamedata", "levelsec-script");
    mHundredths   = in.readS8();
    mHasMediaName = in.readBool();
    mMediaName.clear();
    if (mHasMediaName) {
        char name[kNameCapacity + 1];
        if (!in.readString8(name, kNameCapacity))
            return rules.fail("premature end of game data media name");
        mMediaName = name;
        // Only prepared; a refusal is no failure and the handle is dropped either way.
        qeMinoImage().prepare(name, context);
    }
    if (!mStartScript.load(in))
        return rules.scriptFailed("gamedata", "start-script");
    if (!mTopOutScript.load(in))
        return rules.scriptFailed("gamedata", "topout-script");
    mQueueLength = in.readU16();
    return true;
}

void qeGameData::emit(QpfWriter& out) const
{
    out.u16(mVersion);
    out.s8(int8_t(mLevelMode));
    out.boolean(mBagMode);
    mGameSecondScript.emit(out);
    mLevelSecondScript.emit(out);
    out.s8(mHundredths);
    out.boolean(mHasMediaName);
    if (mHasMediaName)
        out.str8(mMediaName);
    mStartScript.emit(out);
    mTopOutScript.emit(out);
    out.u16(mQueueLength);
}
