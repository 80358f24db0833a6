// rulec: compiles one rule source into a packed rule file.
//   rulec SOURCE OUTPUT.gvr [--qpf PLAIN.qpf]
// Errors and warnings go to standard error as "file:line: error: text"; the exit code is 1 when
// any error was found, and nothing is written then.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/rulec/qeRuleCompiler.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int usage()
{
    std::fprintf(stderr, "usage: rulec SOURCE OUTPUT.gvr [--qpf PLAIN.qpf]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::string plainPath;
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

    qeDiagnostics diagnostics;
    qeRuleCompiler::Output output;
    bool ok = qeRuleCompiler::compileFile(positional[0], output, diagnostics);
    std::fputs(diagnostics.format().c_str(), stderr);
    if (!ok)
        return 1;
    const std::string* failed = nullptr;
    if (!writeFile(positional[1], qeRuleCompiler::pack(output.qpf)))
        failed = &positional[1];
    else if (!plainPath.empty() && !writeFile(plainPath, output.qpf))
        failed = &plainPath;
    if (failed) {
        std::fprintf(stderr, "rulec: cannot write %s\n", failed->c_str());
        return 1;
    }
    return 0;
}
