// qeLoadReport: what a record loader reports through while a rule file is read, and the list framing.
#pragma once

#include "rules/format/qeObject.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>

class KorPloInputStream;
class qeMinoList;

// How a record loader uses the container reader
// ---------------------------------------------
// A rule file is the magic "qpf2", then tagged chunks, then the end tag "xxxx". A chunk has no
// length field: its loader must read exactly its own fields, or everything after it shifts.
// The rule set reads each tag and hands it to the chunk's loader; a loader answers false after
// reporting through fail (or one of the helpers below), and the first false ends the load.
//
// A list chunk is read with loadList<T>(in, list, chunk, context): it reads the list header (a
// skipped u8, a skipped u32, the u16 chunk version), calls the optional extension with the
// version, then for every object letter news a T, calls
//     bool T::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context)
// and appends the object when it answers true (a failing object is destroyed, not appended);
// 'x' ends the list (the optional finish runs then), any other letter is reported as an unknown
// chunk. Lists with more than one object letter use loadListChunk directly.
//
// An object record starts with qeObject::loadPrefix. Expressions are read with
// qeExpression::load and scripts with qeScript::load; both always succeed, so a record reports
// expressionFailed / scriptFailed only when the bytes themselves are missing, if at all.
// Lookups by name compare nameHash values (rules/format/qeNameHash.h).

// One list chunk's framing: its object letter and the texts of its reports.
struct qeListChunk {
    uint8_t     letter;            // the object letter ('s' for "snds")
    const char* name;              // chunk name in reports ("sfx")
    const char* allocationFailure; // "new qeSFX failed"
};

// What a list's object callback did with one letter.
enum class qeListObject { Loaded, Failed, NotMine };

// The rule set implements it, so the records it reads never see the rule set itself.
class qeLoadReport {
public:
    virtual ~qeLoadReport() = default;

    // Reports through report() and answers false.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "Encountered unknown chunk Id %02x('%c') while reading %s chunk (chunk version %d)."
    bool unknownChunk(const char* chunkName, uint8_t letter, uint16_t chunkVersion);
    // "failed to load an expression for <field> in <record>"
    bool expressionFailed(const char* recordName, const char* fieldName);
    // "failed to load a script for <field> in <record>"
    bool scriptFailed(const char* recordName, const char* fieldName);

    // The records read so far that later records refer to by id: minos (pieces, garbage
    // blocks, layouts) and piece definitions (layouts).
    virtual const qeMinoList&   minos() const  = 0;
    virtual const qeObjectList& pieces() const = 0;

    // The list framing (see the comment above). `extension` (may be empty) runs after the header,
    // `object` for every letter other than 'x', `finish` (may be empty) at the 'x'.
    bool loadListChunk(KorPloInputStream& in, const char* chunkName,
                       const std::function<bool(uint16_t chunkVersion)>&                         extension,
                       const std::function<qeListObject(uint8_t letter, uint16_t chunkVersion)>& object,
                       const std::function<void()>&                                              finish);

    // A list chunk of one object class T with one letter.
    template <class T>
    bool loadList(KorPloInputStream& in, qeObjectList& list, const qeListChunk& chunk, void* context,
                  const std::function<bool(uint16_t chunkVersion)>& extension = {},
                  const std::function<void()>&                      finish    = {})
    {
        return loadListChunk(
            in, chunk.name, extension,
            [&](uint8_t letter, uint16_t version) {
                if (letter != chunk.letter)
                    return qeListObject::NotMine;
                std::unique_ptr<T> object(new (std::nothrow) T());
                if (object == nullptr) {
                    fail("%s", chunk.allocationFailure);
                    return qeListObject::Failed;
                }
                if (!object->load(*this, in, version, context))
                    return qeListObject::Failed;
                list.append(std::move(object));
                return qeListObject::Loaded;
            },
            finish);
    }

protected:
    // Receives one report: the printf format and its arguments.
    virtual void report(const char* format, va_list args) = 0;
};
