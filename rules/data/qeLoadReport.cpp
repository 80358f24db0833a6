// qeLoadReport: what a record loader reports through while a rule file is read, and the list framing.
#include "rules/data/qeLoadReport.h"

#include "rules/format/KorPloInputStream.h"
#include "rules/format/qeTag.h"

bool qeLoadReport::fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(format, args);
    va_end(args);
    return false;
}

bool qeLoadReport::unknownChunk(const char* chunkName, uint8_t letter, uint16_t chunkVersion)
{
    // A letter that does not print (a file cut short reads 0) is shown as '?': a NUL in the text
    // would cut the report short. The hexadecimal value is always the real one.
    char shown = (letter >= 32 && letter < 127) ? char(letter) : '?';
    return fail("Encountered unknown chunk Id %02x('%c') while reading %s chunk (chunk version %d).",
                unsigned(letter), shown, chunkName, int(chunkVersion));
}

bool qeLoadReport::expressionFailed(const char* recordName, const char* fieldName)
{
    return fail("failed to load an expression for %s in %s", fieldName, recordName);
}

bool qeLoadReport::scriptFailed(const char* recordName, const char* fieldName)
{
    return fail("failed to load a script for %s in %s", fieldName, recordName);
}

bool qeLoadReport::loadListChunk(
    KorPloInputStream& in, const char* chunkName, const std::function<bool(uint16_t chunkVersion)>& extension,
    const std::function<qeListObject(uint8_t letter, uint16_t chunkVersion)>& object,
    const std::function<void()>&                                              finish)
{
    in.readU8();
    in.readU32();
    uint16_t version = in.readU16();
    if (extension && !extension(version))
        return false;
    for (;;) {
        uint8_t letter = in.readU8();
        if (letter == kQpfListEnd) {
            if (finish)
                finish();
            return true;
        }
        qeListObject result = object ? object(letter, version) : qeListObject::NotMine;
        if (result == qeListObject::NotMine)
            return unknownChunk(chunkName, letter, version);
        if (result == qeListObject::Failed)
            return false;
    }
}
