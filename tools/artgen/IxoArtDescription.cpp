/*
 * Turns the text of a picture or font description, one directive to a line, into an
 * IxoArtDescription, or stops at the first error with a message that names the file. read loads
 * the text and passes it to IxoArtDescription::parse, which resets the result, lets Parser fill it
 * and then checks that the directives add up to a usable whole. Parser writes straight into the
 * result: a repeated directive replaces the earlier value, while frame adds to a list. An include
 * is parsed in place into the same result. After a failure the result may be half filled.
 */
#include "tools/artgen/IxoArtDescription.h"

#include <cstdlib>
#include <sstream>

#include "tools/common/qeToolFile.h"

namespace {

// The description itself is depth 0, so eight includes may nest below it. The limit also ends a
// file that includes itself.
constexpr int kMaxIncludeDepth = 8;
// The message of the size directive repeats this number as text and has to change with it.
constexpr int kMaxSide         = 4096;

// Descriptions and what they include are a few lines; a file this long is none of them.
constexpr size_t kMaxDescriptionBytes = 1u << 20;

bool readText(const std::string& path, std::string& text)
{
    std::string error;
    return qeToolFile::read(path, kMaxDescriptionBytes, text, error);
}

// Takes off \r as well, so files with Windows line ends read the same. Text of nothing but blanks
// gives an empty string.
std::string trim(const std::string& s)
{
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// The whole word must be a number: "12px" stops at "p" and is refused, leaving value as it was. A
// number too large for long comes back from strtol as the nearest limit of long, which lies
// outside the ranges used here.
bool toInt(const std::string& word, int low, int high, int& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    long  v   = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || v < low || v > high)
        return false;
    value = int(v);
    return true;
}

bool toColour(const std::string& word, uint32_t& colour)
{
    if (word.size() != 7 || word[0] != '#')
        return false;
    char*         end = nullptr;
    unsigned long v   = std::strtoul(word.c_str() + 1, &end, 16);
    if (*end != '\0')
        return false;
    colour = uint32_t(v);
    return true;
}

class Parser {
public:
    Parser(const std::string& root, IxoArtDescription& out, std::string& error)
        : mRoot(root), mOut(out), mError(error)
    {
    }

    bool parse(const std::string& text, const std::string& path, int depth)
    {
        std::istringstream lines(text);
        std::string        line;
        int                number = 0;
        while (std::getline(lines, line)) {
            ++number;
            // Trimmed first, so an indented '#' also starts a comment. A '#' later in the line
            // stays part of it, as the colours of markers need.
            line = trim(line);
            if (line.empty() || line[0] == '#')
                continue;
            if (!directive(line, path, number, depth))
                return false;
        }
        return true;
    }

private:
    bool fail(const std::string& path, int line, const std::string& text)
    {
        mError = path + ":" + std::to_string(line) + ": " + text;
        return false;
    }

    bool directive(const std::string& line, const std::string& path, int number, int depth)
    {
        std::istringstream words(line);
        std::string        key;
        words >> key;
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        // set takes its value from here, because args has lost the spaces between words.
        std::string rest = trim(line.substr(key.size()));
        auto        need = [&](size_t count) { return args.size() == count; };

        if (key == "id") {
            if (!need(1) || !toInt(args[0], 0, 1 << 30, mOut.id))
                return fail(path, number, "id needs one number");
        } else if (key == "file") {
            if (!need(1))
                return fail(path, number, "file needs one name without spaces");
            mOut.file = args[0];
        } else if (key == "layout") {
            static const std::map<std::string, IxoArtDescription::Layout> layouts = {
                {"plain", IxoArtDescription::kPlain},
                {"strip", IxoArtDescription::kStrip},
                {"grid", IxoArtDescription::kGrid},
                {"font", IxoArtDescription::kFont}};
            auto found = need(1) ? layouts.find(args[0]) : layouts.end();
            if (found == layouts.end())
                return fail(path, number, "layout is plain, strip, grid or font");
            mOut.layout = found->second;
        } else if (key == "svg") {
            if (!need(1))
                return fail(path, number, "svg needs one path");
            mOut.svg = args[0];
        } else if (key == "size") {
            if (!need(2) || !toInt(args[0], 1, kMaxSide, mOut.width) ||
                !toInt(args[1], 1, kMaxSide, mOut.height))
                return fail(path, number, "size needs a width and a height from 1 to 4096");
        } else if (key == "markers") {
            // Compared as numbers, so #ffffff and #FFFFFF count as the same. Equal colours would
            // leave no border between one frame's run and the next in the marker row.
            if (!need(2) || !toColour(args[0], mOut.markers[0]) || !toColour(args[1], mOut.markers[1]) ||
                mOut.markers[0] == mOut.markers[1])
                return fail(path, number, "markers needs two different colours #RRGGBB");
        } else if (key == "blend") {
            if (!need(1) || (args[0] != "additive" && args[0] != "alpha"))
                return fail(path, number, "blend is additive or alpha");
            mOut.additive = args[0] == "additive";
        } else if (key == "set") {
            if (args.empty())
                return fail(path, number, "set needs a name");
            // "set title Two words" stores "Two words" under title, inner spaces kept; a name
            // alone stores an empty value.
            mOut.values[args[0]] = trim(rest.substr(args[0].size()));
        } else if (key == "frame") {
            IxoArtDescription::Values frame;
            for (const std::string& word : args) {
                // Split at the first '=', so a=b=c gives a the value "b=c", and a= gives it an
                // empty one.
                size_t equals = word.find('=');
                if (equals == std::string::npos || equals == 0)
                    return fail(path, number, "frame values are NAME=VALUE");
                frame[word.substr(0, equals)] = word.substr(equals + 1);
            }
            mOut.frames.push_back(frame);
        } else if (key == "include") {
            if (!need(1))
                return fail(path, number, "include needs one path");
            if (depth >= kMaxIncludeDepth)
                return fail(path, number, "includes nest too deeply");
            // The path starts from the art root, not from the folder of the including file. Errors
            // inside name the included file and count its own lines.
            std::string included = mRoot + "/" + args[0];
            std::string text;
            if (!readText(included, text))
                return fail(path, number, "cannot read " + args[0]);
            return parse(text, included, depth + 1);
        } else if (key == "font") {
            if (!need(1))
                return fail(path, number, "font needs one path");
            mOut.font = args[0];
        } else if (key == "pixels") {
            if (!need(1) || !toInt(args[0], 4, 200, mOut.pixels))
                return fail(path, number, "pixels needs a size from 4 to 200");
        } else if (key == "codes") {
            // The first code has to be converted before the second, which uses it as its lower
            // limit: "65 90" passes, "90 65" does not, and two equal codes give a single
            // character.
            if (!need(2) || !toInt(args[0], 32, 126, mOut.firstCode) ||
                !toInt(args[1], mOut.firstCode, 126, mOut.lastCode))
                return fail(path, number, "codes needs a first and a last code from 32 to 126");
        } else if (key == "tabular") {
            if (!need(1))
                return fail(path, number, "tabular needs one word of characters");
            mOut.tabular = args[0];
        } else if (key == "tracking") {
            if (!need(1) || !toInt(args[0], -8, 16, mOut.tracking))
                return fail(path, number, "tracking needs a number from -8 to 16");
        } else if (key == "condense") {
            if (!need(2) || !toInt(args[1], 30, 100, mOut.condensePercent))
                return fail(path, number,
                            "condense needs one word of characters and a width from 30 to 100 %");
            mOut.condensed = args[0];
        } else if (key == "shadow") {
            if (!need(1) || !toInt(args[0], 0, 4, mOut.shadow))
                return fail(path, number, "shadow needs an offset from 0 to 4 pixels");
        } else if (key == "baseline") {
            if (!need(1) || !toInt(args[0], 0, 100, mOut.baseline))
                return fail(path, number, "baseline needs a number from 0 to 100");
        } else {
            return fail(path, number, "unknown directive \"" + key + "\"");
        }
        return true;
    }

    const std::string& mRoot;
    IxoArtDescription& mOut;
    std::string&       mError;
};

} // namespace

bool IxoArtDescription::parse(const std::string& text, const std::string& path, const std::string& artRoot,
                              IxoArtDescription& out, std::string& error)
{
    out        = IxoArtDescription();
    out.source = path;
    Parser parser(artRoot, out, error);
    if (!parser.parse(text, path, 0))
        return false;
    auto missing = [&](const char* what) {
        error = path + ": " + what;
        return false;
    };
    if (out.file.empty())
        return missing("no file name");
    // "sub/a.bmp" and "../a.bmp" are refused, and so is "a..b", since two dots in a row count
    // anywhere in the name.
    if (out.file.find('/') != std::string::npos || out.file.find("..") != std::string::npos)
        return missing("the file name must stay in the GFX folder");
    if (out.layout == kFont) {
        if (out.font.empty() || out.pixels == 0)
            return missing("a font needs font and pixels");
        return true;
    }
    // The size directive refuses anything below 1, so a width of 0 means that no size was given.
    if (out.svg.empty() || out.width == 0)
        return missing("an image needs svg and size");
    // Without a frame line the picture still gets one frame, with no values of its own, so an
    // image that parses has at least one and a plain image needs no frame line.
    if (out.frames.empty())
        out.frames.emplace_back();
    if (out.layout == kPlain && out.frames.size() != 1)
        return missing("a plain image has one frame");
    return true;
}

bool IxoArtDescription::read(const std::string& path, const std::string& artRoot, IxoArtDescription& out,
                             std::string& error)
{
    std::string text;
    if (!readText(path, text)) {
        error = path + ": cannot read";
        return false;
    }
    return parse(text, path, artRoot, out, error);
}
