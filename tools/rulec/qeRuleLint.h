// qeRuleLint: the checks a rule model must pass before it is written.
#pragma once

#include "tools/rulec/qeDiagnostics.h"
#include "tools/rulec/qeRuleModel.h"
#include "tools/rulec/qeScriptLint.h"

class qeRuleLint {
public:
    // Ids unique and non-zero, names unique and short, references that exist, no deal-mutation
    // cycles, every expression and script line as strict as qeExpressionLint and qeScriptLint
    // require. Answers whether no error was found.
    static bool check(const qeRuleModel& model, qeDiagnostics& diagnostics,
                      qeScriptLint::EngineCompiler engine = nullptr);

    // A game mode, as the game loads it, needs a playfield, controls, game data, pieces and every
    // phase; a source without them would compile into a rule file that plays no real game.
    static bool checkMode(const qeRuleModel& model, qeDiagnostics& diagnostics, const qeSourceLocation& file);

    static qeScriptLint::Names names(const qeRuleModel& model);
};
