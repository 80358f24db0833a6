// qeRuleEmitter: writes a rule model through the rules library's writers and checks the bytes
// with the engine's own reader.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"
#include "tools/rulec/qeRuleModel.h"
#include "tools/rulec/qeScriptLint.h"

class qeRuleEmitter {
public:
    // Every reader of a string with a fixed capacity needs this much data after its length
    // byte, wherever the string stands; nothing after the end tag is read.
    static constexpr size_t kPadding = 256;

    static bool emit(const qeRuleModel& model, std::vector<uint8_t>& out, qeDiagnostics& diagnostics);
    // Loads the bytes with the engine's reader; any report is an error.
    static bool verify(const qeRuleModel& model, const std::vector<uint8_t>& bytes,
                       qeDiagnostics& diagnostics);
    // The engine's script compiler, for the script check.
    static qeScriptLint::EngineCompiler engineCompiler();
};
