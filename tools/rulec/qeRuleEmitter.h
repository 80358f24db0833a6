// qeRuleEmitter: fills a rule set from a rule model and writes it through the records' emitters.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"
#include "tools/rulec/qeRuleModel.h"
#include "tools/rulec/qeScriptLint.h"

class qeRuleSet;

class qeRuleEmitter {
public:
    // Chunk versions written: the newest form of each record.
    static constexpr uint16_t kMinoChunkVersion  = 2; // with the deal-mutation fields
    static constexpr uint16_t kPieceChunkVersion = 3; // with an explicit mark count
    static constexpr uint16_t kListVersion       = 1; // lists whose version changes nothing
    static constexpr uint16_t kControlsVersion   = 3; // with the hold and hard-drop expressions

    // The rule set the model describes, built in code as the loader would fill it.
    static bool build(const qeRuleModel& model, qeRuleSet& rules, qeDiagnostics& diagnostics);
    // The QPF2 bytes of the model: magic, chunks in dependency order, end tag and padding.
    // Reports that belong to no record name the file.
    static bool emit(const qeRuleModel& model, std::vector<uint8_t>& out, qeDiagnostics& diagnostics,
                     const qeSourceLocation& file = {});
    // The engine's own script compiler, for the script check: the instructions of one line.
    static qeScriptLint::EngineCompiler engineCompiler();
};
