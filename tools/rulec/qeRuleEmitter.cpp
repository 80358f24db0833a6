// qeRuleEmitter: writes a rule model through the rules library's writers and checks the bytes
// with the engine's own reader.
#include "tools/rulec/qeRuleEmitter.h"

bool qeRuleEmitter::emit(const qeRuleModel& model, std::vector<uint8_t>& out,
                         qeDiagnostics& diagnostics) {
    (void)model;
    out.clear();
    diagnostics.error({}, "writing rule files is not yet supported: the rules library has no writer");
    return false;
}

bool qeRuleEmitter::verify(const qeRuleModel&, const std::vector<uint8_t>&, qeDiagnostics&) {
    return false;
}

qeScriptLint::EngineCompiler qeRuleEmitter::engineCompiler() { return nullptr; }
