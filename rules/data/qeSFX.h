// qeSFX and qeSFXList: the sound entries of a rule file and their lookup by name.
#pragma once

#include <cstdint>
#include <string>

#include "rules/format/qeObject.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

// The client plays its own sounds, so an entry only carries its name.
class qeSFX : public qeObject {
public:
    virtual bool prepare(const char* /*name*/, void* /*context*/) { return true; }
    virtual void play(int /*argument*/) {}

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    std::string mSoundName;
};

class qeSFXList : public qeObjectList {
public:
    // The first entry with that name hash plays; no match does nothing.
    void play(uint32_t nameHash, int argument);
};
