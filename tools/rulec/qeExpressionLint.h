// qeExpressionLint: a strict reading of expression texts, stricter than the engine's compiler.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"

// The engine compiles every text and skips what it does not know; this check accepts only texts
// that mean what they seem to: known names, every operator with its operands, no blank inside a
// name or number, at most 64 operands, and it warns where single precision moves a decimal.
class qeExpressionLint {
public:
    static constexpr int    kMaxOperands = 64;
    static constexpr size_t kMaxLength   = 255;

    struct Result {
        bool ok       = false;
        int  operands = 0;
        // The operands in text order: (variable kind, index) as the engine numbers them, or
        // (-1, 0) for a number.
        std::vector<std::pair<int, int>> variables;
    };

    // inScript: the text stands in a script line, where ',' ends it instead of being an error.
    static Result check(const std::string& text, bool inScript, const qeSourceLocation& where,
                        qeDiagnostics& diagnostics);

    // The value the engine holds for a decimal constant, in ten-thousandths.
    static int64_t engineConstant(const std::string& digits);
};
