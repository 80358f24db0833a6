// soundgen: makes every sound effect, voice and music track of the game.
//   soundgen --sound DIR --music DIR --out DIR [--manifest FILE] [--only NAME[,NAME...]] [--threads N]
//           [--soundfont FILE.sf2]
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/common/qeToolNumber.h"
#include "tools/soundgen/IxoGenBuild.h"

namespace {

// Returns the exit status as well as printing, so main can end with it directly.
int usage()
{
    std::fprintf(stderr, "usage: soundgen --sound DIR --music DIR --out DIR [--manifest FILE] "
                         "[--only NAME[,NAME...]] [--threads N] [--soundfont FILE.sf2]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    IxoGenBuildOptions options;
    // Arguments are taken as key and value pairs. A last key without a value is not visited here;
    // the count check after the loop rejects it.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--sound")
            options.soundFolder = value;
        else if (key == "--music")
            options.musicFolder = value;
        else if (key == "--out")
            options.outFolder = value;
        else if (key == "--manifest")
            options.manifestPath = value;
        else if (key == "--soundfont")
            options.soundFont = value;
        else if (key == "--threads") {
            uint64_t threads = 0;
            // The number is parsed against the range 1 to kMaxThreads before it is narrowed to
            // int.
            if (!qeToolNumber::parse(value.c_str(), 1, IxoGenBuild::kMaxThreads, threads)) {
                std::fprintf(
                    stderr, "soundgen: %s\n",
                    qeToolNumber::refusal("--threads", value.c_str(), 1, IxoGenBuild::kMaxThreads).c_str());
                return 2;
            }
            options.threads = int(threads);
        } else if (key == "--only") {
            size_t from = 0;
            // The bound includes the end of the text, so "a,b" gives "a" and "b", while "a," gives
            // "a" and an empty name. Repeating the option adds to the list, whereas the other
            // options keep their last value.
            while (from <= value.size()) {
                size_t comma = value.find(',', from);
                options.only.push_back(
                    value.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
        } else
            return usage();
    }
    // argc counts the program name, so complete pairs make it odd: three pairs give 7.
    if (argc % 2 == 0 || options.soundFolder.empty() || options.musicFolder.empty() ||
        options.outFolder.empty())
        return usage();
    return IxoGenBuild::run(options);
}
