// rulec: compiles one rule source into a packed rule file.
//   rulec SOURCE OUTPUT.gvr [--qpf PLAIN.qpf] [--depfile FILE]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/rulec/qeRuleCompiler.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int usage() {
    std::fprintf(stderr, "usage: rulec SOURCE OUTPUT.gvr [--qpf PLAIN.qpf] [--depfile FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string plainPath, depfilePath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--qpf" || arg == "--depfile") && i + 1 < argc)
            (arg == "--qpf" ? plainPath : depfilePath) = argv[++i];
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
    if (!writeFile(positional[1], qeRuleCompiler::pack(output.qpf)) ||
        (!plainPath.empty() && !writeFile(plainPath, output.qpf))) {
        std::fprintf(stderr, "rulec: cannot write %s\n", positional[1].c_str());
        return 1;
    }
    if (!depfilePath.empty()) {
        std::string rule = positional[1] + ":";
        for (const std::string& file : output.files)
            rule += " " + file;
        std::vector<uint8_t> bytes(rule.begin(), rule.end());
        bytes.push_back('\n');
        if (!writeFile(depfilePath, bytes)) {
            std::fprintf(stderr, "rulec: cannot write %s\n", depfilePath.c_str());
            return 1;
        }
    }
    return 0;
}
