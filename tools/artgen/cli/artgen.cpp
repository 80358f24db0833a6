// artgen: makes every image and font of the game from the art folder.
//   artgen ART_DIR OUT_DIR [--sheet CONTACT.png] [--list]
// Writes each packed file into OUT_DIR unless it already holds the same bytes; with --list it
// prints the name of every file it wrote. Errors go to standard error as "file:line: text"; the exit code is
// 1 when anything failed.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/artgen/IxoArtGenerator.h"
#include "tools/artgen/IxoContactSheet.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: artgen ART_DIR OUT_DIR [--sheet CONTACT.png] [--list]\n");
    return 2;
}

int failed(const std::string& error)
{
    std::fprintf(stderr, "artgen: %s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::string              sheet;
    bool                     list = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else if (arg == "--list")
            list = true;
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2)
        return usage();

    std::string              error;
    std::vector<IxoArtEntry> entries;
    if (!IxoArtGenerator::build(positional[0], entries, error))
        return failed(error);
    std::vector<std::string> written;
    if (!IxoArtGenerator::write(entries, positional[1], written, error))
        return failed(error);
    if (list) {
        for (const std::string& name : written)
            std::printf("wrote %s\n", name.c_str());
    }
    if (!sheet.empty() && !IxoContactSheet::write(entries, sheet, error))
        return failed(error);
    return 0;
}
