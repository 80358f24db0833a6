// qeSourceTree: the generic syntax of rule sources: statements, blocks, verbatim blocks, includes.
#include "tools/rulec/qeSourceTree.h"

#include "tools/common/qeToolFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Turns the text of a rule source into a tree of statement nodes. Text from a file or from memory
// passes through one path: a check for non-text bytes, a split into lines, a recursive pass that
// builds the nodes of that text, and then a walk over its top-level statements that replaces each
// include by the statements of the named file. Nodes from every file land in one shared list in
// reading order. Faults go to the shared diagnostics, and the public entry points judge success by
// whether the error count grew. The stack of open files and the set of seen files must be updated
// around each parse, since cycle detection and read-once sharing rest on them.
const char* kBlanks        = " \t";
const char* kVerbatimOpen  = "<<";
const char* kVerbatimClose = ">>";

std::string trim(const std::string& text)
{
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Carriage returns are dropped wherever they stand, so CRLF and LF sources give the same lines. A
// final line feed adds no empty line: "a\r\n\nb\n" gives "a", "" and "b". Empty lines in the
// middle are kept because a line's index is the source of its reported number.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string              current;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else if (c != '\r') {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// The length of the UTF-8 sequence at p (of at most left bytes), or 0 when it is none: too short,
// overlong, a surrogate or above U+10FFFF.
size_t utf8Length(const unsigned char* p, size_t left)
{
    const unsigned b = p[0];
    // Lead bytes 0x80 to 0xC1 give 0: they are continuation bytes or could only start an overlong
    // two-byte form.
    size_t         n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (b > 0xF4 || n == 0 || n > left)
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    // These bounds on the second byte catch what the length alone cannot: overlong forms after E0
    // and F0, surrogates after ED, and values above U+10FFFF after F4. Reading p[1] is valid here
    // because n is at least 2 and no more than left.
    if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0) || (b == 0xF0 && p[1] < 0x90) ||
        (b == 0xF4 && p[1] >= 0x90))
        return 0;
    return n;
}

// A rule source is UTF-8 text: a control byte other than tab, line feed or carriage return, or a
// byte that is no part of a UTF-8 character, shows a file of another kind (a rule file, an image,
// a device's zeros). Answers the line of the first such byte, or 0.
int binaryLine(const std::string& text, unsigned& byte)
{
    // Counting starts at 1, which leaves 0 free to mean that no bad byte was found. The byte
    // parameter is written only when a line is returned.
    int         line = 1;
    const auto* p    = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const unsigned b = p[i];
        size_t         n = 1;
        if (b >= 0x80)
            n = utf8Length(p + i, text.size() - i);
        else if (b == '\n')
            ++line;
        else if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7F)
            n = 0;
        if (n == 0) {
            byte = b;
            return line;
        }
        i += n;
    }
    return 0;
}

bool isComment(const std::string& trimmed)
{
    return !trimmed.empty() && trimmed[0] == '#';
}

// Removes the indentation that every non-empty line shares.
void dedent(std::vector<qeSourceLine>& lines)
{
    size_t common = std::string::npos;
    for (const qeSourceLine& line : lines) {
        size_t first = line.text.find_first_not_of(kBlanks);
        if (first != std::string::npos)
            common = std::min(common, first);
    }
    if (common == std::string::npos || common == 0)
        return;
    for (qeSourceLine& line : lines)
        line.text = line.text.size() >= common ? line.text.substr(common) : "";
}

// Cursor over the lines of one file.
struct LineReader {
    const std::vector<std::string>& lines;
    size_t                          next = 0;
    bool                            done() const { return next >= lines.size(); }
};

// Splits the head of a statement into words and finds its tail marker.
struct Head {
    std::vector<qeSourceWord> words;
    bool                      hasExpression = false;
    std::string               expression;
    bool                      opensVerbatim     = false;
    bool                      hasInlineVerbatim = false;
    std::string               inlineVerbatim;
    bool                      opensBlock = false;
};

// Scans left to right; the first tail marker outside quotes takes the rest of the line and ends
// the scan. For example, name "a b" = x + 1 gives the words name and a b (quoted) and the
// expression x + 1. Returns false only for a quote that is never closed.
bool splitHead(const std::string& text, Head& head, std::string& problem)
{
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                problem = "missing closing quote";
                return false;
            }
            head.words.push_back({text.substr(i + 1, close - i - 1), true});
            i = close + 1;
            continue;
        }
        if (c == '=') {
            head.hasExpression = true;
            head.expression    = trim(text.substr(i + 1));
            return true;
        }
        if (text.compare(i, 2, kVerbatimOpen) == 0) {
            std::string rest = trim(text.substr(i + 2));
            if (rest.empty()) {
                head.opensVerbatim = true;
            } else {
                head.hasInlineVerbatim = true;
                head.inlineVerbatim    = rest;
            }
            return true;
        }
        // A quote, '=' or "<<" ends a bare word even without a blank before it, so a=b splits into
        // the word a and the expression b.
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '"' &&
               text[end] != '=' && text.compare(end, 2, kVerbatimOpen) != 0)
            ++end;
        std::string word = text.substr(i, end - i);
        // A brace opens a block only as a word of its own at the end of the line. In "name{" or "{
        // x" it stays ordinary word text.
        if (word == "{" && trim(text.substr(end)).empty()) {
            head.opensBlock = true;
            return true;
        }
        head.words.push_back({word, false});
        i = end;
    }
    return true;
}

} // namespace

struct qeSourceParser {
    LineReader     reader;
    std::string    name;
    qeDiagnostics& diagnostics;
    bool           abandoned = false; // a fault that ends the reading of the file

    // Converts a 0-based line index to the 1-based line number used in reports.
    qeSourceLocation at(size_t index) const { return {name, int(index) + 1}; }

    // Reads statements until the end of the file (top level) or a closing brace. Each block is
    // one level of recursion here (and in every walk of the tree), so the depth is bounded.
    void statements(std::vector<std::unique_ptr<qeSourceNode>>& out, bool topLevel,
                    const qeSourceLocation& opener, int depth = 0)
    {
        while (!reader.done() && !abandoned) {
            size_t      index = reader.next++;
            std::string text  = trim(reader.lines[index]);
            if (text.empty() || isComment(text))
                continue;
            // The brace must stand alone on its line. Below the top level it ends this call and
            // hands the cursor back to the enclosing block; at the top level it is reported and
            // reading goes on.
            if (text == "}") {
                if (topLevel)
                    diagnostics.error(at(index), "'}' without an open block");
                else
                    return;
                continue;
            }
            auto node   = std::make_unique<qeSourceNode>();
            node->where = at(index);
            Head        head;
            std::string problem;
            if (!splitHead(text, head, problem)) {
                diagnostics.error(node->where, problem);
                continue;
            }
            if (head.words.empty() || head.words[0].quoted) {
                diagnostics.error(node->where, "a statement starts with a keyword");
                continue;
            }
            node->keyword = head.words[0].text;
            node->words.assign(head.words.begin() + 1, head.words.end());
            node->hasExpression = head.hasExpression;
            node->expression    = head.expression;
            if (head.hasInlineVerbatim) {
                node->hasVerbatim = true;
                node->verbatim.push_back({head.inlineVerbatim, node->where.line});
            } else if (head.opensVerbatim) {
                node->hasVerbatim = true;
                verbatim(*node);
            } else if (head.opensBlock) {
                node->hasBlock = true;
                // Top-level statements have depth 0 and a block's children one more, so exactly
                // kMaxBlockDepth nested blocks are accepted. The next one sets abandoned, which
                // stops every enclosing call as the recursion unwinds.
                if (depth >= qeSourceTree::kMaxBlockDepth) {
                    diagnostics.error(node->where, "blocks nest deeper than " +
                                                       std::to_string(qeSourceTree::kMaxBlockDepth));
                    abandoned = true;
                    return;
                }
                statements(node->children, false, node->where, depth + 1);
            }
            out.push_back(std::move(node));
        }
        // After an abandoned read the enclosing blocks are unclosed only because reading stopped,
        // so reporting them would bury the real error.
        if (!topLevel && !abandoned)
            diagnostics.error(opener, "block is not closed with '}'");
    }

    // Collects raw lines up to one that holds nothing but the closing marker. Comment lines are
    // left out even here, so each kept line carries its own source number instead of relying on
    // its position. Indentation is removed last, once all lines are known.
    void verbatim(qeSourceNode& node)
    {
        while (!reader.done()) {
            size_t             index = reader.next++;
            const std::string& raw   = reader.lines[index];
            std::string        text  = trim(raw);
            if (text == kVerbatimClose) {
                dedent(node.verbatim);
                return;
            }
            if (isComment(text))
                continue;
            node.verbatim.push_back({raw, int(index) + 1});
        }
        diagnostics.error(node.where, "verbatim block is not closed with '>>'");
        dedent(node.verbatim);
    }
};

bool qeSourceTree::parseFile(const std::string& path, qeDiagnostics& diagnostics)
{
    int before = diagnostics.errorCount();
    includeFile(path, {path, 0}, 0, diagnostics);
    return diagnostics.errorCount() == before;
}

bool qeSourceTree::parseText(const std::string& text, const std::string& name, qeDiagnostics& diagnostics)
{
    int before = diagnostics.errorCount();
    mFiles.push_back(name);
    mOpen.push_back(name);
    parseInto(text, name, 0, diagnostics);
    mOpen.pop_back();
    return diagnostics.errorCount() == before;
}

bool qeSourceTree::includeFile(const std::string& path, const qeSourceLocation& where, int depth,
                               qeDiagnostics& diagnostics)
{
    std::error_code failure;
    // The canonical form makes different spellings of one path compare equal in the open and seen
    // lists. If it cannot be computed, the path as given serves instead.
    std::string     canonical = std::filesystem::weakly_canonical(path, failure).string();
    if (failure)
        canonical = path;
    // Must come before the seen check: a file still being parsed is already in mSeen, so a cycle
    // would otherwise pass silently as a shared part.
    if (std::find(mOpen.begin(), mOpen.end(), canonical) != mOpen.end()) {
        diagnostics.error(where, "include cycle through \"" + path + "\"");
        return false;
    }
    if (mSeen.count(canonical))
        return true; // shared parts are read once, however often they are included
    if (depth > kMaxIncludeDepth) {
        diagnostics.error(where, "includes nest too deep");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string          problem;
    if (!qeToolFile::read(path, kMaxFileBytes, bytes, problem)) {
        diagnostics.error(where, problem);
        return false;
    }
    // Marked as seen only after a successful read, so a file that cannot be read is reported at
    // each include that names it.
    mSeen.insert(canonical);
    mFiles.push_back(path);
    mOpen.push_back(canonical);
    // The path as given, not the canonical one, becomes the name: reports show it, and relative
    // includes inside the file resolve against it.
    bool ok = parseInto(std::string(bytes.begin(), bytes.end()), path, depth, diagnostics);
    mOpen.pop_back();
    return ok;
}

bool qeSourceTree::parseInto(const std::string& text, const std::string& name, int depth,
                             qeDiagnostics& diagnostics)
{
    unsigned byte = 0;
    if (const int line = binaryLine(text, byte)) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "0x%02X", byte);
        diagnostics.error({name, line}, std::string("not a rule source: it holds the byte ") + shown);
        return false;
    }
    std::vector<std::string> lines = splitLines(text);
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].size() > qeSourceTree::kMaxLineBytes) {
            diagnostics.error({name, int(k) + 1}, "line is longer than " +
                                                      std::to_string(qeSourceTree::kMaxLineBytes) + " bytes");
            return false;
        }
    qeSourceParser                             parser{{lines}, name, diagnostics};
    std::vector<std::unique_ptr<qeSourceNode>> nodes;
    int                                        before = diagnostics.errorCount();
    parser.statements(nodes, true, {name, 0});
    // Includes are expanded only after the whole text has been parsed, and only at the top level;
    // inside a block, include stays an ordinary child node. Walking in order puts the included
    // statements exactly where the include stood.
    for (auto& node : nodes) {
        if (node->keyword != "include") {
            mNodes.push_back(std::move(node));
            continue;
        }
        if (node->words.size() != 1 || !node->words[0].quoted || node->hasBlock || node->hasVerbatim ||
            node->hasExpression) {
            diagnostics.error(node->where, "include takes one \"path\"");
            continue;
        }
        if (!mIncludesAllowed) {
            diagnostics.error(node->where, "include is not allowed here");
            continue;
        }
        // A relative path starts from the directory of the including file: "../b.txt" named in
        // "rules/sub/a.txt" becomes "rules/b.txt".
        std::filesystem::path target = node->words[0].text;
        if (target.is_relative())
            target = std::filesystem::path(name).parent_path() / target;
        includeFile(target.lexically_normal().string(), node->where, depth + 1, diagnostics);
    }
    // Errors from included files raise the same count, so a fault in an include also fails the
    // file that names it.
    return diagnostics.errorCount() == before;
}
