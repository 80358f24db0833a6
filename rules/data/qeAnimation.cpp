// qeAnimation: a clear animation of playfield cells: how long it lasts and what runs at its end.
#include "rules/data/qeAnimation.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

namespace {

constexpr uint32_t kNameCapacity = 256;

} // namespace

int32_t qeAnimation::durationOf(int frames)
{
    return int32_t(double(frames) * 1000.0 / kFramesPerSecond);
}

bool qeAnimation::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/,
                       void* /*context*/)
{
    if (!loadPrefix(in))
        return false;
    mFrameCount = in.readU8();
    mDuration   = durationOf(mFrameCount);
    // The three tracks belong to the original editor; this system reads past them.
    for (int track = 0; track < kTracks; ++track) {
        uint8_t frames[256];
        if (!in.readBytes(frames, mFrameCount))
            return rules.fail("premature end of animation track");
        if (in.readU8() == kNamedTrack) {
            char name[kNameCapacity + 1];
            if (!in.readString8(name, kNameCapacity))
                return rules.fail("premature end of animation track name");
        }
    }
    if (!mScript.load(in))
        return rules.scriptFailed("qeAnimation", "script");
    return true;
}

void qeAnimation::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.u8(mFrameCount);
    for (int track = 0; track < kTracks; ++track) {
        for (int i = 0; i < mFrameCount; ++i)
            out.u8(0);
        out.u8(0); // a track kind without a name
    }
    mScript.emit(out);
}
