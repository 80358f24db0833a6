// qeScriptLint: checks that every script line says one thing the engine will do as written.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"
#include "tools/rulec/qeRuleModel.h"

class qeScriptLint {
public:
    // The lists a quoted name may be looked up in.
    enum NameList {
        kMinos,
        kShapes,
        kSounds,
        kSongs,
        kSequences,
        kPieces,
        kPatterns,
        kGarbage,
        kLayouts,
        kEvents,
        kAnimations,
        kListCount
    };
    static const char* const kListNames[kListCount];

    // Lower-cased names of every list.
    struct Names {
        std::set<std::string> lists[kListCount];
    };

    // What a line means as the author wrote it.
    struct Line {
        int                      op    = 0;
        int                      index = 0; // the d-array element, or the expression count of send
        std::vector<std::string> names;     // quoted names in order
        std::vector<std::string> expressions;
        std::string              text; // of a '!' line
    };

    // The engine's own reading of one line: its instructions (op, index, name hashes of the
    // operands that are names). Installed by the compiler; without it only the form is checked.
    struct EngineInstruction {
        int      op    = 0;
        int      index = 0;
        uint32_t a     = 0;
        uint32_t b     = 0;
    };
    using EngineCompiler = std::function<std::vector<EngineInstruction>(const std::string& line)>;

    qeScriptLint(const Names& names, qeDiagnostics& diagnostics, EngineCompiler engine = nullptr)
        : mNames(names), mDiagnostics(diagnostics), mEngine(std::move(engine))
    {
    }

    // Checks every line of a script; false when any line fails.
    bool check(const qeModelScript& script);

    // Reads one line (blank, comment and '!' lines included); false with a reason otherwise.
    // A comment or blank line gives op -1.
    static bool parseLine(const std::string& text, Line& out, std::string& problem);

private:
    bool checkLine(const std::string& text, const qeSourceLocation& where, int& depth);

    const Names&   mNames;
    qeDiagnostics& mDiagnostics;
    EngineCompiler mEngine;
};
