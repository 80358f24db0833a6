// qeRuleSet: everything one rule file defines, and the reader of the rule-file container.
#include "rules/match/qeRuleSet.h"

#include "engine/core/IxoDebug.h"
#include "rules/format/KorPloInputStream.h"

#include <cstdio>

qeRuleSet::qeRuleSet() = default;
qeRuleSet::~qeRuleSet() = default;

void qeRuleSet::setErrorCallback(ErrorCallback callback, void* user)
{
    mErrorCallback = callback;
    mErrorUser = user;
}

void qeRuleSet::logToDebug(const qeRuleSet& /*rules*/, const char* format, va_list args, void* /*user*/)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    IxoDebug_print("qeRuleSet: %s\n", text);
}

bool qeRuleSet::fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[512];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    mLastReport = text;
    if (mErrorCallback != nullptr)
        mErrorCallback(*this, format, args, mErrorUser);
    va_end(args);
    return false;
}

bool qeRuleSet::unknownChunk(const char* chunkName, uint8_t letter, uint16_t chunkVersion)
{
    // A letter that does not print (a file cut short reads 0) is shown as '?': a NUL in the text
    // would cut the report short. The hexadecimal value is always the real one.
    char shown = (letter >= 32 && letter < 127) ? char(letter) : '?';
    return fail("Encountered unknown chunk Id %02x('%c') while reading %s chunk (chunk version %d).",
                unsigned(letter), shown, chunkName, int(chunkVersion));
}

bool qeRuleSet::expressionFailed(const char* recordName, const char* fieldName)
{
    return fail("failed to load an expression for %s in %s", fieldName, recordName);
}

bool qeRuleSet::scriptFailed(const char* recordName, const char* fieldName)
{
    return fail("failed to load a script for %s in %s", fieldName, recordName);
}

bool qeRuleSet::load(KorPloInputStream& in, void* context)
{
    in.rewind();
    if (in.readU32() != kQpfMagic)
        return fail("input doesn't seem to be a QPF2 file");
    for (;;) {
        uint32_t tag = in.readU32();
        if (tag == kQpfEndTag)
            return true;
        bool known = true;
        bool loaded = loadChunk(tag, in, context, known);
        if (!known)
            return fail("encountered unknown chunk at the toplevel; chunk id is %08x", unsigned(tag));
        if (!loaded)
            return false;
    }
}

bool qeRuleSet::loadListChunk(
    KorPloInputStream& in, const char* chunkName, const std::function<bool(uint16_t chunkVersion)>& extension,
    const std::function<qeListObject(uint8_t letter, uint16_t chunkVersion)>& object,
    const std::function<void()>& finish)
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
