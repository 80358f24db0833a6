// qeRuleVerifier: loads written rule bytes with the engine's reader and checks that every field
// reads back as the source gave it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"
#include "tools/rulec/qeRuleModel.h"

class qeRuleSet;

class qeRuleVerifier {
public:
    // Any report of the reader is an error; so is any field that differs from the model.
    // Reports that belong to no record name the file.
    static bool verify(const qeRuleModel& model, const std::vector<uint8_t>& bytes,
                       qeDiagnostics& diagnostics, const qeSourceLocation& file = {});
    // The field comparison alone, against a loaded rule set.
    static bool compare(const qeRuleModel& model, const qeRuleSet& loaded, qeDiagnostics& diagnostics);
};
