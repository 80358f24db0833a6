// rulec: compiles one rule source into a packed rule file.
//   rulec SOURCE OUTPUT.gvr [--qpf PLAIN.qpf]
// Errors and warnings go to standard error as "file:line: error: text"; the exit code is 1 when
// any error was found, and nothing is written then.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/qeToolFile.h"
#include "tools/rulec/qeRuleCompiler.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: rulec SOURCE OUTPUT.gvr [--qpf PLAIN.qpf]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::string              plainPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--qpf" && i + 1 < argc)
            plainPath = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2)
        return usage();

    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output output;
    bool                   ok = qeRuleCompiler::compileFile(positional[0], output, diagnostics);
    std::fputs(diagnostics.format().c_str(), stderr);
    // Warnings that could not be shown are a failed run too, before any output is written.
    if (!ok || std::fflush(stderr) != 0 || std::ferror(stderr))
        return 1;
    // The packed file and the plain one are written together or not at all.
    const std::vector<uint8_t>      packed = qeRuleCompiler::pack(output.qpf);
    std::vector<qeToolFile::Output> outputs{{positional[1], packed.data(), packed.size()}};
    if (!plainPath.empty())
        outputs.push_back({plainPath, output.qpf.data(), output.qpf.size()});
    std::string error;
    if (!qeToolFile::write(outputs, error)) {
        std::fprintf(stderr, "rulec: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
