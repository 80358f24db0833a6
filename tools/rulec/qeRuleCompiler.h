// qeRuleCompiler: a rule source in, the checked QPF2 bytes and the packed ".gvr" bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"
#include "tools/rulec/qeRuleModel.h"

class qeRuleCompiler {
public:
    struct Output {
        qeRuleModel              model;
        std::vector<uint8_t>     qpf;   // the rule file as the engine reads it
        std::vector<std::string> files; // every source read, for build dependencies
    };

    // Parses (with includes), builds, lints, writes through the rules library's writers and
    // loads the result back with the engine's reader. False when any step reported an error.
    // The file is a game mode: an empty one, or one without what a game needs, is an error.
    static bool compileFile(const std::string& path, Output& out, qeDiagnostics& diagnostics);
    // A text under a file name; includes are read relative to it unless they are not allowed.
    static bool compileText(const std::string& text, const std::string& name, Output& out,
                            qeDiagnostics& diagnostics, bool allowIncludes = true);
    // Only the steps before writing: the model and every check on it.
    static bool checkText(const std::string& text, const std::string& name, Output& out,
                          qeDiagnostics& diagnostics);

    // Resource files store every byte as 255 - b.
    static std::vector<uint8_t> pack(const std::vector<uint8_t>& bytes);
};
