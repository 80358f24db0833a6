// qeScriptOperations: the effect of each script operation other than the control flow.
#include "rules/qeScript.h"

#include <array>

namespace {

// local d[index] = value; the value is evaluated even when the index is out of range, because
// evaluating may draw from the match's random generator.
void setLocalD(const qeScriptInstruction& instruction, qeScriptRun& run)
{
    float value = run.value(instruction.a);
    if (instruction.index < kDArraySize)
        run.localD[instruction.index] = value;
}

void scriptEvent(const qeScriptInstruction& instruction, qeScriptRun& run)
{
    if (instruction.text != nullptr && run.caller.host != nullptr)
        run.caller.host->scriptEvent(instruction.text.get(), run.caller);
}

} // namespace

// Indexed by operation number; the operations on the match plug in here as they are built.
constinit const std::array<qeScriptOperation, qeScript::kOperationCount> qeScriptOperations = [] {
    std::array<qeScriptOperation, qeScript::kOperationCount> table{};
    table[qeScript::kSetLocalD] = setLocalD;
    table[qeScript::kScriptEvent] = scriptEvent;
    return table;
}();
