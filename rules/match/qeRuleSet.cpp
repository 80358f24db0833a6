// qeRuleSet: everything one rule file defines, and the reader of the rule-file container.
#include "rules/match/qeRuleSet.h"

#include "engine/core/IxoDebug.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/match/qePlayfield.h"

#include <cstdio>

// Reads a rule file as a magic number followed by tagged chunks, handing each tag to loadChunk
// until the end tag or the first failure. Failures are formatted into the last report and passed
// to the error callback, if one is set.
qeRuleSet::qeRuleSet()  = default;
qeRuleSet::~qeRuleSet() = default;

std::unique_ptr<qePlayfield> qeRuleSet::createPlayfield()
{
    return std::make_unique<qePlayfield>(*this);
}

void qeRuleSet::setErrorCallback(ErrorCallback callback, void* user)
{
    mErrorCallback = callback;
    mErrorUser     = user;
}

void qeRuleSet::logToDebug(const qeRuleSet& /*rules*/, const char* format, va_list args, void* /*user*/)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    IxoDebug_print("qeRuleSet: %s\n", text);
}

void qeRuleSet::report(const char* format, va_list args)
{
    char    text[512];
    va_list copy;
    // Formatting uses up a va_list, and the callback below needs the arguments too, so the text is
    // made from a copy.
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    mLastReport = text;
    if (mErrorCallback != nullptr)
        mErrorCallback(*this, format, args, mErrorUser);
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
        bool known  = true;
        bool loaded = loadChunk(tag, in, context, known);
        // Tested before the load result, so that an unknown tag is reported here; a known chunk
        // that failed just ends the load.
        if (!known)
            return fail("encountered unknown chunk at the toplevel; chunk id is %08x", unsigned(tag));
        if (!loaded)
            return false;
    }
}
