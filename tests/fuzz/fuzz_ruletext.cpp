// Fuzz target: expression and script texts through preparation, compilation and evaluation.
// Input: the text; the first byte also picks the scale and whether a context is given.
#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScript.h"

#include <cstdint>
#include <string>

namespace {

struct FuzzHost : qeScriptHost {
    uint32_t state = 7;
    float    readVariable(const qeScriptContext&, qeVariableKind kind, uint8_t index) override
    {
        state = state * 1664525u + 1013904223u;
        if (kind == kVarRandom)
            return qeExpression::randomFromDraw(state >> 21);
        // Now and then a value far outside the fixed-point range.
        if ((state & 0xFF) == 0)
            return 3.0e38f;
        return float(int32_t(state)) / float(index + 1);
    }
    void scriptEvent(const char* text, const qeScriptContext&) override
    {
        length += std::string(text).size();
    }
    size_t length = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    int32_t     scale       = (size > 0 && (data[0] & 1)) ? 1000 : 1;
    bool        withContext = size > 0 && (data[0] & 2);

    FuzzHost        host;
    float           localD[kDArraySize] = {};
    float           phaseD[kDArraySize] = {};
    qeScriptContext context;
    context.localD = localD;
    context.phaseD = phaseD;
    context.x      = 3;
    context.y      = -4;
    context.host   = &host;

    // The text up to its first NUL, as a loaded text would hold it.
    qeExpression expression;
    expression.compileText(text.c_str());
    expression.evaluate(withContext ? &context : nullptr, scale);

    // Raw text straight into the compiler, and as a script line.
    qeExpression raw;
    raw.compile(text.c_str());
    raw.evaluate(&context, scale);
    const char* end = nullptr;
    raw.compileLine(text.c_str(), &end);

    qeScript script;
    script.compileText(text.c_str());
    script.run(context);
    qeScript rawScript;
    rawScript.compile(text.c_str());
    rawScript.run(context);
    return 0;
}
