// The documents and help pages in the run folder: the three documents are rich text a word
// processor reads, the help pages are well-formed and every link between them lands.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <set>

namespace {

// The files are read straight from the run folder, in two separate groups. Each document goes
// through a small syntax check here and then through the unrtf program, whose text must hold the
// expected phrases. The help pages are parsed as XML in a first pass that gathers their ids and
// links, and only then are the links followed, since a link may lead to a page that is read later.
const std::filesystem::path kRun = PLO_RUN_DIR;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Plain ASCII (everything else escaped), one outer group opened by \rtf1, groups balanced.
std::string rtfProblem(const std::string& text)
{
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    if (text.rfind("{\\rtf1\\ansi", 0) != 0)
        return "does not start with {\\rtf1\\ansi";
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would slip
        // past the comparison.
        unsigned char c = uint8_t(text[i]);
        if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t'))
            return "byte " + std::to_string(c) + " at " + std::to_string(i) + " is not escaped";
        if (c == '\\') {
            // Steps over the character after the backslash so that \{ and \} do not change the
            // depth. For a control word such as \b this skips its first letter, and the rest is
            // read as plain characters.
            ++i; // an escaped brace or backslash is text
            continue;
        }
        if (c == '{')
            ++depth;
        // The outer group may close only at the end, with nothing but line breaks after it. In
        // "{\rtf1\ansi x}}" the first closing brace brings the depth to 0, and the second one is
        // then text after the end.
        if (c == '}' && --depth == 0 && text.find_first_not_of("\r\n", i + 1) != std::string::npos)
            return "text after the closing brace at " + std::to_string(i);
        if (depth < 0)
            return "a brace closes nothing at " + std::to_string(i);
    }
    // A depth above 0 here means that a group was never closed, as in "{\rtf1\ansi {\b x}", which
    // ends at depth 1.
    return depth == 0 ? "" : "groups left open";
}

// The plain text unrtf, an independent RTF reader, makes of a file; empty when it fails.
std::string unrtfText(const std::filesystem::path& path)
{
    // The quotes keep a path with blanks in one piece. Messages on stderr are dropped, as only the
    // text and the exit status count.
    std::string command = "unrtf --text '" + path.string() + "' 2>/dev/null";
    FILE*       pipe    = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string text;
    char        buffer[4096];
    size_t      got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    // A missing unrtf also ends with a status other than 0, so it gives an empty text, and the
    // search for the heading then fails.
    return pclose(pipe) == 0 ? text : "";
}

TEST(Documents, AreRichTextAWordProcessorReads)
{
    const struct {
        const char* name;
        const char* heading;
        const char* line;
    } kDocuments[] = {
        {"eula.rtf", "End-User Licence Agreement", "No warranty."},
        {"credits.rtf", "Acknowledgements", "OpenAL Soft"},
        {"release-notes.rtf", "Release Notes", "Version 1.2.1.0075"},
    };
    for (const auto& d : kDocuments) {
        SCOPED_TRACE(d.name);
        std::string text = readFile(kRun / d.name);
        // Stops at a missing or nearly empty file before the finer checks, since readFile gives an
        // empty string for a file it cannot open.
        ASSERT_GT(text.size(), 500u);
        EXPECT_EQ(rtfProblem(text), "");
        std::string plain = unrtfText(kRun / d.name);
        EXPECT_NE(plain.find(d.heading), std::string::npos) << plain;
        EXPECT_NE(plain.find(d.line), std::string::npos);
        EXPECT_EQ(plain.find('{'), std::string::npos) << "a control word came through as text";
    }
    // Tries the checker itself: an open group and a surplus brace must be reported, while escaped
    // braces must pass. Without this, a checker that accepts everything would go unnoticed.
    EXPECT_NE(rtfProblem("{\\rtf1\\ansi {\\b x}"), "");
    EXPECT_NE(rtfProblem("{\\rtf1\\ansi x}}"), "");
    EXPECT_EQ(rtfProblem("{\\rtf1\\ansi \\{ and \\} are text}"), "");
}

// What one help page offers as link targets and what it refers to. Links keep their order and
// repeats, while ids need only be looked up.
struct Page {
    std::set<std::string>    ids;
    std::vector<std::string> links;
};

// Walks the siblings in the loop and the children by recursion, so it covers the node given, the
// ones after it and all below them.
void collect(xmlNode* node, Page& page)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (const char* attribute : {"id", "href", "src"}) {
            // Returns a copy that the caller must free, or null when the element lacks the
            // attribute. The text is copied into a string before the free.
            xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
            if (!value)
                continue;
            std::string text = reinterpret_cast<const char*>(value);
            xmlFree(value);
            if (std::string(attribute) == "id")
                page.ids.insert(text);
            else
                page.links.push_back(text);
        }
        collect(node->children, page);
    }
}

TEST(HelpPages, AreWellFormedAndEveryLinkLands)
{
    const std::filesystem::path folder = kRun / "help";
    // Checked first, because going through a missing folder would throw instead of giving a clear
    // failure.
    ASSERT_TRUE(std::filesystem::exists(folder / "index.html"));
    std::map<std::string, Page> pages;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".html")
            continue;
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::string text = readFile(entry.path());
        // Strict XML parsing, without the network or outside definitions.
        xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), name.c_str(), "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        ASSERT_NE(doc, nullptr) << "not well-formed";
        collect(xmlDocGetRootElement(doc), pages[name]);
        // The tree can go now, as the page holds its own strings and no pointers into it.
        xmlFreeDoc(doc);
    }
    // Guards against an empty or nearly empty folder, where the loops over the links would pass
    // without testing much.
    EXPECT_GE(pages.size(), 5u);
    size_t links = 0;
    for (const auto& [name, page] : pages)
        links += page.links.size();
    EXPECT_GT(links, 5 * pages.size()) << "every page links the style sheet and the other pages";
    for (const auto& [name, page] : pages) {
        for (const std::string& link : page.links) {
            SCOPED_TRACE(name + " -> " + link);
            EXPECT_EQ(link.find("://"), std::string::npos) << "the help stays on this computer";
            size_t      hash   = link.find('#');
            // "keys.html#move" gives the file "keys.html" and the anchor "move". Without a "#",
            // substr takes the whole link and the anchor stays empty.
            std::string file   = link.substr(0, hash),
                        anchor = hash == std::string::npos ? "" : link.substr(hash + 1);
            // A link such as "#top" has no file part and points into the page it stands on.
            if (file.empty())
                file = name;
            ASSERT_TRUE(std::filesystem::exists(folder / file));
            if (!anchor.empty()) {
                // Only .html files directly in the help folder are in the map. A link with an
                // anchor must name one of them, and this check also keeps at() below from
                // throwing.
                ASSERT_TRUE(pages.count(file));
                EXPECT_TRUE(pages.at(file).ids.count(anchor));
            }
        }
    }
}

} // namespace
