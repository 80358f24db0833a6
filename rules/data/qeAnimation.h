// qeAnimation: a clear animation of playfield cells: how long it lasts and what runs at its end.
#pragma once

#include <cstdint>

#include "rules/format/qeObject.h"
#include "rules/lang/qeScript.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qeAnimation : public qeObject {
public:
    static constexpr int     kFramesPerSecond = 30;
    static constexpr int     kTracks          = 3;
    static constexpr uint8_t kNamedTrack      = 3; // a track of this kind carries a name

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    static int32_t durationOf(int frames);

    int32_t  mDuration = 0; // milliseconds
    qeScript mScript;
    uint8_t  mFrameCount = 0; // kept to write the record back
};
