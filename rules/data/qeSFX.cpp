// qeSFX, qeSong and their lists: sound and music entries of a rule file.
#include "rules/data/qeSFX.h"

#include "rules/data/qeLoadReport.h"
#include "rules/data/qeSong.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

namespace {

// Reads and writes sound and music entries and starts them by name hash. Both load methods share
// one template that reads the common prefix, then the name, then calls the entry's virtual
// prepare; emit writes prefix and name in that order. The song list also remembers a current song,
// stopped before another starts.
constexpr uint32_t kNameCapacity = 256;

// Both entries are a prefix and one fixed-capacity name handed to prepare.
template <typename Entry>
bool loadEntry(Entry& entry, qeLoadReport& rules, KorPloInputStream& in, void* context, std::string& stored,
               const char* endText, const char* refusedText)
{
    if (!entry.loadPrefix(in))
        return false;
    char name[kNameCapacity + 1];
    // The length byte reaches at most 255, so the 256-byte capacity never cuts a name short; the
    // array's extra byte leaves room for the NUL.
    if (!in.readString8(name, kNameCapacity))
        return rules.fail("%s", endText);
    stored = name;
    // The name is stored by now, so an entry that prepare refuses still carries it.
    if (!entry.prepare(name, context))
        return rules.fail(refusedText, name);
    return true;
}

} // namespace

bool qeSFX::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/, void* context)
{
    return loadEntry(*this, rules, in, context, mSoundName, "premature end of sfx name",
                     "preparing an sfx '%s' failed");
}

void qeSFX::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.str8(mSoundName);
}

void qeSFXList::play(uint32_t nameHash, int argument)
{
    if (auto* sound = findByHash<qeSFX>(nameHash))
        sound->play(argument);
}

bool qeSong::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/, void* context)
{
    return loadEntry(*this, rules, in, context, mMusicName, "premature end of song name",
                     "preparing a song '%s' failed");
}

void qeSong::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.str8(mMusicName);
}

qeSong* qeSongList::current() const
{
    // The list may have been cleared since; only a song still in it counts.
    for (qeObject* object = first(); object; object = object->next())
        if (object == mCurrent)
            return mCurrent;
    return nullptr;
}

qeSong* qeSongList::switchTo(uint32_t nameHash)
{
    auto* song = findByHash<qeSong>(nameHash);
    if (!song)
        return nullptr;
    // Going through current() keeps stop() off a song that has left the list and may be gone.
    // Choosing the song already playing stops it too, and the caller then starts it again.
    if (qeSong* playing = current())
        playing->stop();
    mCurrent = song;
    return song;
}

void qeSongList::loop(uint32_t nameHash)
{
    if (qeSong* song = switchTo(nameHash))
        song->loop();
}

void qeSongList::play(uint32_t nameHash)
{
    if (qeSong* song = switchTo(nameHash))
        song->play();
}
