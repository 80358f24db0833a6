// Fuzz target: rule sources through the whole compiler (parse, checks, writing, read-back).
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/rulec/qeRuleCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string            text(reinterpret_cast<const char*>(data), size);
    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output out;
    // Includes would read whatever file the input names.
    qeRuleCompiler::compileText(text, "fuzz.rules", out, diagnostics, false);
    return 0;
}
