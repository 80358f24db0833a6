// qeSong and qeSongList: the music entries of a rule file and the song playing now.
#pragma once

#include <cstdint>
#include <string>

#include "rules/format/qeObject.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

// The client streams its own music, so an entry only carries its name.
class qeSong : public qeObject {
public:
    virtual bool  prepare(const char* /*name*/, void* /*context*/) { return true; }
    virtual void  loop() {}
    virtual void  play() {}
    virtual void  stop() {}
    virtual void  setSpeed(float /*speed*/) {}
    virtual float speed() const { return 1.0f; }

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    std::string mMusicName;
};

class qeSongList : public qeObjectList {
public:
    // Stop the current song, start the first song with that hash and make it current; no match
    // does nothing and keeps the current song.
    void loop(uint32_t nameHash);
    void play(uint32_t nameHash);
    // The song started last, or null; null too once that song has left the list.
    qeSong* current() const;

private:
    qeSong* switchTo(uint32_t nameHash);

    qeSong* mCurrent = nullptr;
};
