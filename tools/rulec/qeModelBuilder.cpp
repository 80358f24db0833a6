// qeModelBuilder: turns the statements of a rule source into a rule model.
#include "tools/rulec/qeModelBuilder.h"

#include "rules/match/qePhase.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// The grid character for a cell without a mino. symbolGrid stores it as 0, and mino() refuses it
// as a letter so that no mino can claim it.
constexpr char kEmptyCell   = '.';
// Kinds are bits of a 32-bit mask, so bit numbers run from 0 to 31. The relation table is walked
// with the same limit in both directions.
constexpr int  kKindBits    = 32;
constexpr int  kMaxFileName = 255;
constexpr int  kPieceSize   = qeModelPiece::kSize;

// Folds A to Z only and leaves every other byte as it is, independent of the locale. resolveRef
// compares names through this, so "Tee" and "TEE" name the same object.
std::string lowerName(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Accepts the text only if strtoll uses it up to the end, so "12a" fails and so does a lone "-".
// The base is fixed at 10: "010" is ten and "0x10" is refused. A failed call leaves out unchanged.
bool parseInteger(const std::string& text, long long& out)
{
    if (text.empty())
        return false;
    // strtoll reports overflow only through errno and never clears it, so an old value left here
    // would make a good number look out of range.
    errno           = 0;
    char*     end   = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = value;
    return true;
}

// Like parseInteger, this needs the whole text to be used. The finite test also turns away "inf",
// "nan" and values too large for a float, which strtof returns as infinity. On failure out keeps
// its value.
bool parseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end   = nullptr;
    float value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// "c,r" as two integers.
bool parsePair(const std::string& text, int& first, int& second)
{
    // Splits at the first comma. A second comma ends up in the right half, where parseInteger
    // refuses it, so "1,2,3" is no pair. "3,-2" gives first 3 and second -2.
    size_t    comma = text.find(',');
    long long a = 0, b = 0;
    // The bound of 1000 either way makes the casts to int below lossless. Callers then apply their
    // own tighter range, such as 0 to 255 for a mark.
    if (comma == std::string::npos || !parseInteger(text.substr(0, comma), a) ||
        !parseInteger(text.substr(comma + 1), b) || a < -1000 || a > 1000 || b < -1000 || b > 1000)
        return false;
    first  = int(a);
    second = int(b);
    return true;
}

// Runs of blanks and tabs count as one separator and blanks at the ends yield no item, so a blank
// line gives an empty list. directionTable relies on that to skip such lines.
std::vector<std::string> splitBlanks(const std::string& text)
{
    std::vector<std::string> out;
    std::string              current;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item has no blank after it to close it, so it is added here.
    if (!current.empty())
        out.push_back(current);
    return out;
}

// The grid cell that stored cell (x, y) of direction 0 becomes when turned to a direction.
void turnPoint(int direction, int x, int y, int& outX, int& outY)
{
    // With y growing downwards, each step of direction is a quarter turn clockwise about the
    // centre of the square grid. The corner (0,0) goes to (last,0), then (last,last), then
    // (0,last). A cell inside the grid stays inside it.
    const int last = kPieceSize - 1;
    // The mask keeps the two low bits, so direction 4 is the same as direction 0 and the default
    // branch handles 3 alone.
    switch (direction & 3) {
    case 0:
        outX = x;
        outY = y;
        break;
    case 1:
        outX = last - y;
        outY = x;
        break;
    case 2:
        outX = last - x;
        outY = last - y;
        break;
    default:
        outX = y;
        outY = last - x;
        break;
    }
}

// The position of a name is its bit number in a layout cell's flags: "matched" is bit 0 and
// "fresh" is bit 6. Reordering the list changes the stored value of existing rule sources.
const char* const kCellFlagNames[]  = {"matched", "killed", "dirty", "visited", "mark", "mark2", "fresh"};
// The eight neighbours in reading order, leaving out the cell itself. The position is the bit
// number in the join and stick masks, so "nw" is 1, "n" is 2, "e" is 16 and "se" is 128.
const char* const kNeighbourNames[] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};

// Gives resolveRef one list type for minos, pieces and the rest, as each is a qeModelObject. The
// pointers lead into the given vector, so it must not grow or move while the result is in use.
template <typename T> std::vector<const qeModelObject*> objects(const std::vector<T>& list)
{
    std::vector<const qeModelObject*> out;
    for (const T& item : list)
        out.push_back(&item);
    return out;
}

} // namespace

// Walks the top-level statements three times and then resolves names. Kinds come first because a
// mino's 'kinds' looks them up, minos second because grids look up their letters, and everything
// else follows in source order. References by name wait for resolve(), so a statement may name an
// object that stands further down. Problems go to the diagnostics and reading continues, so one
// run can report many of them.
void qeModelBuilder::build(const qeSourceTree& tree)
{
    // Kinds and minos first, so grids anywhere can use the mino letters.
    for (const auto& node : tree.nodes())
        if (node->keyword == "kind")
            kind(*node);
    for (const auto& node : tree.nodes())
        if (node->keyword == "mino")
            mino(*node);
    for (const auto& node : tree.nodes())
        if (node->keyword != "kind" && node->keyword != "mino")
            topLevel(*node);
    resolve();
}

// Picks the reader for one statement by keyword. 'kind' and 'mino' never arrive here, as build()
// has already read them. A new top-level statement needs a branch here, and one whose result
// others look up while reading needs a pass of its own in build().
void qeModelBuilder::topLevel(const qeSourceNode& node)
{
    const std::string& k = node.keyword;
    if (k == "relations")
        relations(node);
    else if (k == "piece")
        piece(node);
    else if (k == "garbage")
        garbage(node);
    else if (k == "shape")
        shape(node);
    else if (k == "sequence")
        sequence(node);
    else if (k == "sound")
        media(node, mModel.sounds);
    else if (k == "song")
        media(node, mModel.songs);
    else if (k == "animation")
        animation(node);
    else if (k == "levels")
        levelList(node);
    else if (k == "level")
        level(node);
    else if (k == "event")
        event(node);
    else if (k == "layout")
        layout(node);
    else if (k == "pattern")
        pattern(node);
    else if (k == "playfield")
        playfield(node);
    else if (k == "controls")
        controls(node);
    else if (k == "game")
        gameData(node);
    else if (k == "piece-events")
        pieceEvents(node);
    else if (k == "phase")
        phase(node);
    else
        unknown(node, "a rule file");
}

// The shared report for a keyword that no reader knows. The statement and its block are skipped,
// and the caller goes on with the next one.
void qeModelBuilder::unknown(const qeSourceNode& node, const char* where)
{
    mDiagnostics.error(node.where, "unknown statement '" + node.keyword + "' in " + where);
}

// Tests for an exact number of words and reports a mismatch itself. Callers put it first in an &&
// chain, so words[0] and words[1] are read only once they are known to exist.
bool qeModelBuilder::count(const qeSourceNode& node, size_t words)
{
    if (node.words.size() == words)
        return true;
    mDiagnostics.error(node.where, "'" + node.keyword + "' takes " + std::to_string(words) +
                                       (words == 1 ? " value" : " values"));
    return false;
}

// Accepts a whole number from low to high, both included, and reports anything else. A number out
// of range has already been written to out when this returns false, so callers must use out only
// after true. long long lets one routine cover the full unsigned 32-bit range used for ids.
bool qeModelBuilder::number(const qeSourceNode& node, const std::string& word, long long low, long long high,
                            long long& out)
{
    if (parseInteger(word, out) && out >= low && out <= high)
        return true;
    mDiagnostics.error(node.where, "'" + word + "' is not a whole number from " + std::to_string(low) +
                                       " to " + std::to_string(high));
    return false;
}

// The keyword alone means yes, so 'bag' and 'bag yes' do the same. For any other word the target
// keeps its earlier value and an error is reported.
bool qeModelBuilder::flag(const qeSourceNode& node, bool& out)
{
    if (node.words.empty()) {
        out = true;
        return true;
    }
    const std::string& w = node.words[0].text;
    if (node.words.size() == 1 && (w == "yes" || w == "no")) {
        out = w == "yes";
        return true;
    }
    mDiagnostics.error(node.where, "'" + node.keyword + "' takes yes or no");
    return false;
}

// Reads what named objects share: a quoted name, then an id from 0 to 4294967295. On false the
// caller drops the whole object. On true the block is there too, unless needsBlock is false, as
// for sounds and songs, which have none.
bool qeModelBuilder::header(const qeSourceNode& node, qeModelObject& object, bool needsBlock)
{
    object.where = node.where;
    // The quotes are required, so a bare word in the place of the name is an error and is not
    // taken as the name.
    if (node.words.size() < 2 || !node.words[0].quoted) {
        mDiagnostics.error(node.where, "'" + node.keyword + "' needs a \"name\" and an id");
        return false;
    }
    object.name  = node.words[0].text;
    long long id = 0;
    if (!number(node, node.words[1].text, 0, 0xffffffffLL, id))
        return false;
    object.id = uint32_t(id);
    if (needsBlock && !node.hasBlock) {
        mDiagnostics.error(node.where, "'" + node.keyword + "' needs a { block }");
        return false;
    }
    return true;
}

// Builds a mask from the words starting at first, each a kind name or a bit number from 0 to 31.
// With a kind named on bit 2, that name and "5" give 4 + 32 = 36. No words give 0. A bad word is
// reported and left out while the others still count, so out holds the good bits even when the
// result is false.
bool qeModelBuilder::kindMask(const qeSourceNode& node, size_t first, uint32_t& out)
{
    out     = 0;
    bool ok = true;
    for (size_t i = first; i < node.words.size(); ++i) {
        const std::string& w     = node.words[i].text;
        long long          bit   = -1;
        // Names are looked up before numbers, so a kind whose name is made of digits wins over the
        // bit with that number. Case matters here, unlike in references to objects.
        auto               named = mKinds.find(w);
        if (named != mKinds.end())
            bit = named->second;
        else if (!parseInteger(w, bit) || bit < 0 || bit >= kKindBits) {
            mDiagnostics.error(node.where, "unknown mino kind '" + w + "'");
            ok = false;
            continue;
        }
        out |= 1u << bit;
    }
    return ok;
}

// Reads a reference to another object. A quoted word is a name even if it holds only digits, and
// its id stays open until resolve(). An unquoted word must be an id and is final at once. The
// place is kept so that resolve() can report an unknown name where it was written.
bool qeModelBuilder::ref(const qeSourceNode& node, size_t index, qeModelRef& out)
{
    out       = {};
    out.where = node.where;
    if (index >= node.words.size()) {
        mDiagnostics.error(node.where, "'" + node.keyword + "' needs a \"name\" or an id");
        return false;
    }
    const qeSourceWord& word = node.words[index];
    out.present              = true;
    if (word.quoted) {
        out.byName = true;
        out.name   = word.text;
        return true;
    }
    long long id = 0;
    if (!number(node, word.text, 0, 0xffffffffLL, id))
        return false;
    out.id = uint32_t(id);
    return true;
}

// Copies a << >> block into the model. out is cleared first, so a repeated statement replaces the
// earlier script and a malformed one leaves it absent.
void qeModelBuilder::script(const qeSourceNode& node, qeModelScript& out)
{
    out       = {};
    out.where = node.where;
    if (!node.hasVerbatim || !node.words.empty()) {
        mDiagnostics.error(node.where, "'" + node.keyword + "' takes a script between << and >>");
        return;
    }
    out.present = true;
    for (const qeSourceLine& line : node.verbatim) {
        // The two lists grow together: entry i of lineNumbers is the source line of entry i of
        // lines. Keep them the same length, so a line can be traced back to the rule source.
        out.lines.push_back(line.text);
        out.lineNumbers.push_back(line.line);
    }
}

// Takes the text after '=' as it stands, without parsing it here. Like script(), it clears out
// first and leaves it absent on an error, so present is true only for a well-formed statement.
void qeModelBuilder::expression(const qeSourceNode& node, qeModelExpression& out)
{
    out       = {};
    out.where = node.where;
    if (!node.hasExpression || !node.words.empty()) {
        mDiagnostics.error(node.where, "'" + node.keyword + "' takes '= expression'");
        return;
    }
    out.present = true;
    out.text    = node.expression;
}

// Turns a drawn grid into rows of mino ids, with 0 for an empty cell. With fixedSize the two
// limits are exact sizes, otherwise they are upper bounds. It keeps going after an error to report
// more of them, so rows may be uneven when the result is false and callers must then not index it.
// An empty grid of free size is accepted and gives no rows.
bool qeModelBuilder::symbolGrid(const qeSourceNode& node, int maxWidth, int maxHeight, bool fixedSize,
                                std::vector<std::vector<uint32_t>>& rows)
{
    rows.clear();
    if (!node.hasVerbatim) {
        mDiagnostics.error(node.where, "'" + node.keyword + "' takes a grid between << and >>");
        return false;
    }
    bool ok = true;
    for (const qeSourceLine& line : node.verbatim) {
        // Errors inside the grid carry the line of the row, while the row count further down is
        // reported at the statement.
        qeSourceLocation      at{node.where.file, line.line};
        std::vector<uint32_t> row;
        for (char c : line.text) {
            // Blanks may space the cells out and do not count as columns: "A . B" and "A.B" are
            // the same three cells.
            if (c == ' ' || c == '\t')
                continue;
            if (c == kEmptyCell) {
                row.push_back(0);
                continue;
            }
            auto symbol = mSymbols.find(c);
            if (symbol == mSymbols.end()) {
                mDiagnostics.error(at, std::string("no mino has the letter '") + c + "'");
                ok = false;
                // An unknown letter still takes up a cell, so the row keeps its length and one
                // wrong letter does not also bring a complaint about the width.
                row.push_back(0);
            } else {
                row.push_back(symbol->second);
            }
        }
        // A line with nothing but blanks is no row, so empty lines around or between the rows do
        // not count towards the height.
        if (row.empty())
            continue;
        // A row is measured against the limit first and compared with the first row only if it
        // passes, so one bad row gives one message. With fixedSize the second test finds nothing
        // unless the first row was itself wrong.
        if (int(row.size()) > maxWidth || (fixedSize && int(row.size()) != maxWidth)) {
            mDiagnostics.error(at, "a grid row holds " + std::to_string(row.size()) + " cells; " +
                                       (fixedSize ? "it needs " : "at most ") + std::to_string(maxWidth));
            ok = false;
        } else if (!rows.empty() && row.size() != rows[0].size()) {
            mDiagnostics.error(at, "grid rows differ in length");
            ok = false;
        }
        rows.push_back(row);
    }
    if (int(rows.size()) > maxHeight || (fixedSize && int(rows.size()) != maxHeight)) {
        mDiagnostics.error(node.where, "the grid holds " + std::to_string(rows.size()) + " rows; " +
                                           (fixedSize ? "it needs " : "at most ") +
                                           std::to_string(maxHeight));
        ok = false;
    }
    return ok;
}

// Records the bit behind a kind name. A repeated name is reported and keeps its first bit, because
// emplace does not overwrite. Two different names for the same bit are accepted.
void qeModelBuilder::kind(const qeSourceNode& node)
{
    long long bit = 0;
    if (!count(node, 2) || !number(node, node.words[1].text, 0, kKindBits - 1, bit))
        return;
    if (!mKinds.emplace(node.words[0].text, int(bit)).second)
        mDiagnostics.error(node.where, "kind '" + node.words[0].text + "' is named twice");
}

// A second 'relations' block is reported but still read into the same table, so its own mistakes
// show up in the same run.
void qeModelBuilder::relations(const qeSourceNode& node)
{
    qeModelMinoRelations& r = mModel.relations;
    if (r.present)
        mDiagnostics.error(node.where, "relations are given twice");
    r.present = true;
    r.where   = node.where;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "stick-needs-equal-values") {
            flag(*child, r.stickNeedsEqual);
        } else if (k == "join-needs-equal-values") {
            flag(*child, r.joinNeedsEqual);
        } else if (k == "join-and-stick" || k == "stick-only" || k == "join-only") {
            uint32_t first = 0, second = 0;
            if (!count(*child, 2))
                continue;
            // kindMask reads the words of a statement, so each of the two words is wrapped in a
            // small node of its own. The source place is copied along to keep error messages on
            // the right line.
            qeSourceNode a = {}, b = {};
            a.where = b.where = child->where;
            a.words           = {child->words[0]};
            b.words           = {child->words[1]};
            if (!kindMask(a, 0, first) || !kindMask(b, 0, second))
                continue;
            // The stored codes are 1 for join-and-stick, 2 for stick-only and 3 for join-only. A
            // later line for the same pair overwrites an earlier one.
            uint8_t code = k == "join-and-stick" ? 1 : k == "stick-only" ? 2 : 3;
            // The entry is set in the written order only. 'stick-only' with kinds on bits 2 and 5
            // puts 2 into codes[2][5] and leaves codes[5][2] alone.
            for (int i = 0; i < kKindBits; ++i)
                for (int j = 0; j < kKindBits; ++j)
                    if ((first >> i & 1u) && (second >> j & 1u))
                        r.codes[i][j] = code;
        } else {
            unknown(*child, "relations");
        }
    }
}

// Reads a mino and enters its letter in the symbol table. That happens during the second pass of
// build(), before any grid is read. Without a valid header nothing is entered, and grids using the
// letter then report it as unknown.
void qeModelBuilder::mino(const qeSourceNode& node)
{
    qeModelMino m;
    if (!header(node, m))
        return;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "symbol") {
            // The conditional creates a temporary string, and binding it to a const reference
            // keeps it alive to the end of this block. A wrong word count ends in the same error
            // as a word that is not one letter long.
            const std::string& s = child->words.size() == 1 ? child->words[0].text : "";
            if (s.size() != 1 || s[0] == kEmptyCell || s[0] == '#') {
                mDiagnostics.error(child->where, "'symbol' takes one letter other than '.' and '#'");
                continue;
            }
            m.symbol = s[0];
            // The letter maps to the id, which is what grids store. On a duplicate the first mino
            // keeps the letter in the table, since emplace does not overwrite.
            if (!mSymbols.emplace(m.symbol, m.id).second)
                mDiagnostics.error(child->where, "two minos have the letter '" + s + "'");
        } else if (k == "kinds") {
            kindMask(*child, 0, m.kindBits);
        } else if (k == "d") {
            // A shorter list is fine: the entries after the last given number keep the defaults of
            // the model. The limit is tested before the loop because each word index is also the
            // index into the array.
            if (child->words.size() > size_t(qeModelMino::kFileDCount)) {
                mDiagnostics.error(child->where, "'d' takes at most ten numbers");
                continue;
            }
            for (size_t i = 0; i < child->words.size(); ++i)
                if (!parseFloat(child->words[i].text, m.d[i]))
                    mDiagnostics.error(child->where, "'" + child->words[i].text + "' is not a number");
        } else if (k == "image" || k == "locked-image" || k == "dying-image") {
            if (!count(*child, 1) || !child->words[0].quoted ||
                child->words[0].text.size() > size_t(kMaxFileName)) {
                mDiagnostics.error(child->where, "'" + k + "' takes one \"name\" of at most 255 bytes");
                continue;
            }
            if (k == "image") {
                m.image = child->words[0].text;
            } else if (k == "locked-image") {
                // The flag records that the statement was given at all, so an absent locked image
                // can be told from a given name of whatever content. The dying image works the
                // same way.
                m.hasLockedImage = true;
                m.lockedImage    = child->words[0].text;
            } else {
                m.hasDyingImage = true;
                m.dyingImage    = child->words[0].text;
            }
        } else if (k == "anchored") {
            flag(*child, m.anchored);
        } else if (k == "deal-mutation") {
            long long chance = 0;
            // The order matters: count makes sure that both words exist, ref reads the target, and
            // the chance is stored only if all three succeed. The target may be a mino further
            // down, as resolve() looks it up later.
            if (count(*child, 2) && ref(*child, 0, m.dealTarget) &&
                number(*child, child->words[1].text, 0, 100, chance))
                m.dealChance = uint8_t(chance);
        } else if (k == "mutate") {
            if (count(*child, 1))
                ref(*child, 0, m.mutateTarget);
        } else {
            unknown(*child, "a mino");
        }
    }
    mModel.minos.push_back(m);
}

// Reads a piece in two steps. The loop stores the grid and only remembers the statements about
// turning, because their meaning depends on which of them occur together. pieceMarks then judges
// the set, so their order in the source is free.
void qeModelBuilder::piece(const qeSourceNode& node)
{
    qeModelPiece p;
    if (!header(node, p))
        return;
    const qeSourceNode *pivot = nullptr, *kicks = nullptr, *marks = nullptr, *rotations = nullptr;
    bool                noMarks = false, hasGrid = false;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "weight") {
            long long w = 0;
            if (count(*child, 1) && number(*child, child->words[0].text, 0, 255, w))
                p.weight = uint8_t(w);
        } else if (k == "grid") {
            std::vector<std::vector<uint32_t>> rows;
            // Set before the grid is read, so a faulty grid gets its own errors and not a second
            // one saying that the piece has no grid.
            hasGrid = true;
            // The fixed size guarantees exactly kPieceSize rows of kPieceSize cells on success,
            // which the unchecked indexing below needs.
            if (symbolGrid(*child, kPieceSize, kPieceSize, true, rows))
                for (int y = 0; y < kPieceSize; ++y)
                    for (int x = 0; x < kPieceSize; ++x)
                        p.grid[y][x] = rows[y][x];
        } else if (k == "pivot") {
            pivot = child.get();
        } else if (k == "kicks") {
            kicks = child.get();
        } else if (k == "marks") {
            marks = child.get();
        } else if (k == "rotations") {
            rotations = child.get();
        } else if (k == "no-marks") {
            noMarks = true;
        } else {
            unknown(*child, "a piece");
        }
    }
    if (!hasGrid)
        mDiagnostics.error(node.where, "piece \"" + p.name + "\" has no grid");
    pieceMarks(p, pivot, kicks, marks, rotations, noMarks);
    mModel.pieces.push_back(p);
}

// Reads "d: item item ..." rows, one for each direction 0..3.
static bool directionTable(const qeSourceNode& node, qeDiagnostics& diagnostics,
                           std::vector<std::string> (&rows)[4])
{
    if (!node.hasVerbatim) {
        diagnostics.error(node.where, "'" + node.keyword + "' takes a table between << and >>");
        return false;
    }
    // The rows may come in any order, but each direction must appear exactly once. A second row
    // for a direction is refused here, and a missing one after the loop.
    bool seen[4] = {};
    for (const qeSourceLine& line : node.verbatim) {
        qeSourceLocation         at{node.where.file, line.line};
        std::vector<std::string> items = splitBlanks(line.text);
        if (items.empty())
            continue;
        const std::string& head = items[0];
        // The direction is an item of its own, so a blank must follow the colon: "0: 1,2" is a
        // row, while "0:1,2" is not.
        if (head.size() != 2 || head[1] != ':' || head[0] < '0' || head[0] > '3') {
            diagnostics.error(at, "a table row starts with its direction, 0: to 3:");
            return false;
        }
        int d = head[0] - '0';
        if (seen[d]) {
            diagnostics.error(at, "direction " + std::to_string(d) + " is given twice");
            return false;
        }
        seen[d] = true;
        // Everything after the direction is kept as text for the caller to parse. "2: 0,0 1,0"
        // gives rows[2] the two items "0,0" and "1,0", and "2:" alone gives an empty list. Equal
        // lengths are for the caller to check.
        rows[d].assign(items.begin() + 1, items.end());
    }
    for (int d = 0; d < 4; ++d)
        if (!seen[d]) {
            diagnostics.error(node.where, "the table has no row for direction " + std::to_string(d));
            return false;
        }
    return true;
}

// Fills the mark tables of a piece in one of three ways: 'no-marks', explicit 'marks' with
// 'rotations', or a 'pivot' with optional 'kicks' from which the marks are worked out. markCount
// is written last in each of them, so a return after an error leaves it at its default even if
// some table entries were already stored.
void qeModelBuilder::pieceMarks(qeModelPiece& p, const qeSourceNode* pivotNode, const qeSourceNode* kicksNode,
                                const qeSourceNode* marksNode, const qeSourceNode* rotationsNode,
                                bool noMarks)
{
    if (noMarks) {
        if (pivotNode || kicksNode || marksNode || rotationsNode)
            mDiagnostics.error(p.where, "a piece with no-marks takes no pivot, kicks or marks");
        // -1 keeps a piece with 'no-marks' apart from one that merely has no turning statements,
        // whose markCount is left as it was.
        p.markCount = -1;
        return;
    }
    if (marksNode || rotationsNode) {
        if (kicksNode || pivotNode || !marksNode || !rotationsNode) {
            mDiagnostics.error(p.where, "explicit marks need both 'marks' and 'rotations', "
                                        "and no pivot or kicks");
            return;
        }
        std::vector<std::string> markRows[4], rotationRows[4];
        if (!directionTable(*marksNode, mDiagnostics, markRows) ||
            !directionTable(*rotationsNode, mDiagnostics, rotationRows))
            return;
        // Direction 0 sets the length that the seven other rows must match, as both tables share
        // one count per piece.
        size_t n = markRows[0].size();
        for (int d = 0; d < 4; ++d)
            if (markRows[d].size() != n || rotationRows[d].size() != n) {
                mDiagnostics.error(marksNode->where, "every direction needs the same number of "
                                                     "marks and rotation entries");
                return;
            }
        // The count must be checked before the loops below, which use k as an index into the fixed
        // mark arrays.
        if (n > size_t(qeModelPiece::kMaxMarks)) {
            mDiagnostics.error(marksNode->where, "a piece has at most 15 marks");
            return;
        }
        for (int d = 0; d < 4; ++d)
            for (size_t k = 0; k < n; ++k) {
                int       c = 0, r = 0;
                long long m = 0;
                if (!parsePair(markRows[d][k], c, r) || c < 0 || c > 255 || r < 0 || r > 255) {
                    mDiagnostics.error(marksNode->where,
                                       "'" + markRows[d][k] + "' is not a mark column,row from 0 to 255");
                    return;
                }
                // A rotation entry is the index of a mark, so with n marks it runs from 0 to n -
                // 1. With 3 marks, "3" is already refused.
                if (!parseInteger(rotationRows[d][k], m) || m < 0 || m >= static_cast<long long>(n)) {
                    mDiagnostics.error(rotationsNode->where,
                                       "'" + rotationRows[d][k] + "' names no mark of this piece");
                    return;
                }
                p.markColumns[d][k] = uint8_t(c);
                p.markRows[d][k]    = uint8_t(r);
                p.rotations[d][k]   = uint8_t(m);
            }
        p.markCount = int(n);
        return;
    }
    if (!pivotNode) {
        if (kicksNode)
            mDiagnostics.error(kicksNode->where, "kicks need a pivot");
        return; // no marks: the piece does not turn
    }
    // Mark 0, the reference point, in each direction.
    int pivotX[4], pivotY[4];
    if (pivotNode->words.size() == 1) {
        int x = 0, y = 0;
        if (!parsePair(pivotNode->words[0].text, x, y) || x < 0 || x >= kPieceSize || y < 0 ||
            y >= kPieceSize) {
            mDiagnostics.error(pivotNode->where, "'pivot' takes a grid cell column,row");
            return;
        }
        // The cell was checked to be inside the grid, and turnPoint keeps it there, so these four
        // positions need no further range check.
        for (int d = 0; d < 4; ++d)
            turnPoint(d, x, y, pivotX[d], pivotY[d]);
    } else if (pivotNode->words.size() == 4) {
        for (int d = 0; d < 4; ++d)
            if (!parsePair(pivotNode->words[d].text, pivotX[d], pivotY[d]) || pivotX[d] < 0 ||
                pivotX[d] > 255 || pivotY[d] < 0 || pivotY[d] > 255) {
                mDiagnostics.error(pivotNode->where, "'pivot' takes column,row pairs from 0 to 255");
                return;
            }
    } else {
        mDiagnostics.error(pivotNode->where, "'pivot' takes one cell (turned with the grid) or four");
        return;
    }
    // Offsets O_k(d); turning from d to e tries the shift O_k(d) - O_k(e) for k = 0, 1, ...
    std::vector<std::pair<int, int>> offsets[4];
    // One test is the case without kicks. With kicks it becomes the row length, and offsets[d][k]
    // then exists for each d and each k below tests.
    size_t                           tests = 1;
    if (kicksNode) {
        std::vector<std::string> rows[4];
        if (!directionTable(*kicksNode, mDiagnostics, rows))
            return;
        // Direction 0 sets the number of tests. Each row, this one included, is compared with it
        // before its items are parsed.
        tests = rows[0].size();
        for (int d = 0; d < 4; ++d) {
            if (rows[d].size() != tests) {
                mDiagnostics.error(kicksNode->where, "every direction needs the same number of kicks");
                return;
            }
            for (const std::string& item : rows[d]) {
                int x = 0, y = 0;
                if (!parsePair(item, x, y) || x < -100 || x > 100 || y < -100 || y > 100) {
                    mDiagnostics.error(kicksNode->where, "'" + item + "' is not an offset x,y");
                    return;
                }
                offsets[d].push_back({x, y});
            }
        }
        // This keeps the test list from being empty. The padding further down repeats the last
        // entry, which needs at least one to exist.
        if (tests == 0) {
            mDiagnostics.error(kicksNode->where, "kicks need at least one offset per direction");
            return;
        }
    } else {
        for (int d = 0; d < 4; ++d)
            offsets[d].push_back({0, 0}); // a plain turn about the pivot
    }
    // A test whose offset is the same in every direction shifts by nothing: mark 0 does it.
    // Every other test gets a mark of its own, moved as a whole so no coordinate is negative
    // (only differences between directions count).
    int              markCount = 1;
    // The mark index that each test uses, in the order tried. Three tests with offsets that differ
    // by direction make marks 1, 2 and 3, so markCount is 4 and {1, 2, 3} is padded to {1, 2, 3,
    // 3}. If one test is constant, it takes entry 0 and no padding is needed.
    std::vector<int> entries;
    bool             zeroTried = false;
    for (size_t k = 0; k < tests; ++k) {
        // The shift between two directions is the difference of their offsets. Offsets of (2,1) in
        // all four directions therefore cancel out, just as (0,0) would.
        bool constant = true;
        for (int d = 1; d < 4; ++d)
            constant = constant && offsets[d][k] == offsets[0][k];
        if (constant) {
            if (!zeroTried)
                entries.push_back(0); // a repeated zero shift could only fail again
            zeroTried = true;
            // Skips making a mark, whether or not an entry was added. The first constant test
            // keeps its place in the order, which matters because the tests are tried one after
            // another.
            continue;
        }
        // Tested before the new mark is written, since markCount is its index. kicksNode cannot be
        // null here: without kicks the only test is (0,0) in every direction, and that is
        // constant.
        if (markCount >= qeModelPiece::kMaxMarks) {
            mDiagnostics.error(kicksNode->where, "a piece has at most 15 marks (14 kicks besides "
                                                 "the plain turn)");
            return;
        }
        // Starting the lows at 0 means that a mark moves only if a coordinate is negative. Take
        // pivot column 1 in all directions and x offsets 0, -2, 0, 2: x is 1, -1, 1, 3, lowX is
        // -1, and the stored columns are 2, 0, 2, 4. From direction 0 to 1 the difference is 2 - 0
        // = 2, the same as 0 - (-2).
        int x[4], y[4], lowX = 0, lowY = 0;
        for (int d = 0; d < 4; ++d) {
            x[d] = pivotX[d] + offsets[d][k].first;
            y[d] = pivotY[d] + offsets[d][k].second;
            lowX = std::min(lowX, x[d]);
            lowY = std::min(lowY, y[d]);
        }
        for (int d = 0; d < 4; ++d) {
            // One low serves all four directions. Moving each direction by its own amount would
            // change the differences between them, and those are the shifts.
            p.markColumns[d][markCount] = uint8_t(x[d] - lowX);
            p.markRows[d][markCount]    = uint8_t(y[d] - lowY);
        }
        entries.push_back(markCount++);
    }
    for (int d = 0; d < 4; ++d) {
        // Mark 0 holds the pivot even if no test uses it. It takes up one of the available marks
        // in either case.
        p.markColumns[d][0] = uint8_t(pivotX[d]);
        p.markRows[d][0]    = uint8_t(pivotY[d]);
    }
    // One rotation entry per mark; a shorter list repeats its last test, which changes nothing.
    while (int(entries.size()) < markCount)
        entries.push_back(entries.back());
    // The order of the tests is the same for each direction. What differs by direction is where
    // the marks lie.
    for (int d = 0; d < 4; ++d)
        for (int k = 0; k < markCount; ++k)
            p.rotations[d][k] = uint8_t(entries[k]);
    p.markCount = markCount;
}

// A garbage block has a free size up to 127 by 127. Its cells are stored row after row in one
// list, so cell (x, y) is at y * width + x.
void qeModelBuilder::garbage(const qeSourceNode& node)
{
    qeModelGarbage g;
    if (!header(node, g))
        return;
    bool hasGrid = false;
    for (const auto& child : node.children) {
        if (child->keyword != "grid") {
            unknown(*child, "a garbage block");
            continue;
        }
        std::vector<std::vector<uint32_t>> rows;
        hasGrid = true;
        // hasGrid is already set at this point, so a faulty grid is not reported as missing as
        // well.
        if (!symbolGrid(*child, 127, 127, false, rows))
            continue;
        g.height = int(rows.size());
        // An empty grid passes symbolGrid, and then there is no first row to take the width from.
        g.width  = rows.empty() ? 0 : int(rows[0].size());
        for (const auto& row : rows)
            g.cells.insert(g.cells.end(), row.begin(), row.end());
    }
    if (!hasGrid)
        mDiagnostics.error(node.where, "garbage \"" + g.name + "\" has no grid");
    mModel.garbage.push_back(g);
}

// Shapes are stamps of set and clear cells, not minos. The grid is therefore read here and not
// through symbolGrid: 'X' or 'x' sets a cell and '.' leaves it clear.
void qeModelBuilder::shape(const qeSourceNode& node)
{
    qeModelShape s;
    if (!header(node, s))
        return;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "anchor") {
            int c = 0, r = 0;
            // The range of 0 to 255 is what the two byte fields can hold. It does not depend on
            // the stamp's size, and the grid may come before or after the anchor.
            if (count(*child, 1) && parsePair(child->words[0].text, c, r) && c >= 0 && c < 256 && r >= 0 &&
                r < 256) {
                s.anchorColumn = uint8_t(c);
                s.anchorRow    = uint8_t(r);
            } else {
                mDiagnostics.error(child->where, "'anchor' takes column,row");
            }
        } else if (k == "grid") {
            if (!child->hasVerbatim) {
                mDiagnostics.error(child->where, "'grid' takes a stamp between << and >>");
                continue;
            }
            int y = 0;
            for (const qeSourceLine& line : child->verbatim) {
                qeSourceLocation at{child->where.file, line.line};
                int              x   = 0;
                bool             any = false;
                for (char c : line.text) {
                    if (c == ' ' || c == '\t')
                        continue;
                    // Marks the line as a row as soon as it holds anything but blanks, even a
                    // wrong character, so the rows below keep their numbers after an error.
                    any = true;
                    if (c != kEmptyCell && c != 'x' && c != 'X') {
                        mDiagnostics.error(at, "a stamp cell is 'X' or '.'");
                    } else if (x >= qeModelShape::kSize || y >= qeModelShape::kSize) {
                        mDiagnostics.error(at, "a stamp is at most 16 x 16");
                        // Leaves the row at the first cell that does not fit, so a line that is
                        // too long gives one message and not one per extra cell. The bounds test
                        // comes before the write to the stamp.
                        break;
                    } else {
                        s.stamp[y][x] = c != kEmptyCell;
                    }
                    // A wrong character also takes up its column, so the cells after it stay in
                    // place.
                    ++x;
                }
                if (any)
                    ++y;
            }
        } else {
            unknown(*child, "a shape");
        }
    }
    mModel.shapes.push_back(s);
}

// Several 'pieces' lines add to one list in source order, and a piece may occur more than once. A
// reference that cannot be read is left out.
void qeModelBuilder::sequence(const qeSourceNode& node)
{
    qeModelSequence s;
    if (!header(node, s))
        return;
    for (const auto& child : node.children) {
        if (child->keyword != "pieces") {
            unknown(*child, "a sequence");
            continue;
        }
        for (size_t i = 0; i < child->words.size(); ++i) {
            qeModelRef r;
            if (ref(*child, i, r))
                s.pieces.push_back(r);
        }
    }
    if (s.pieces.size() > 127)
        mDiagnostics.error(node.where, "a sequence holds at most 127 pieces");
    mModel.sequences.push_back(s);
}

// Sounds and songs have the same form, so topLevel passes the list that the entry belongs to. They
// are one-line statements, which is why header is told not to ask for a block.
void qeModelBuilder::media(const qeSourceNode& node, std::vector<qeModelMedia>& list)
{
    qeModelMedia m;
    if (!header(node, m, false))
        return;
    // header has checked only that the name and the id are there. The exact count, the quoted file
    // name and the missing block are checked here, and on failure nothing is added.
    if (node.words.size() != 3 || !node.words[2].quoted || node.words[2].text.size() > 255 || node.hasBlock) {
        mDiagnostics.error(node.where, "'" + node.keyword + "' takes \"name\" id \"file\"");
        return;
    }
    m.file = node.words[2].text;
    list.push_back(m);
}

// Both statements in the block are optional here: without 'frames' or 'script' the animation keeps
// the model's defaults and is still added.
void qeModelBuilder::animation(const qeSourceNode& node)
{
    qeModelAnimation a;
    if (!header(node, a))
        return;
    for (const auto& child : node.children) {
        if (child->keyword == "frames") {
            long long n = 0;
            if (count(*child, 1) && number(*child, child->words[0].text, 0, 255, n))
                a.frames = uint8_t(n);
        } else if (child->keyword == "script") {
            script(*child, a.script);
        } else {
            unknown(*child, "an animation");
        }
    }
    mModel.animations.push_back(a);
}

// There is one level list per model, so it has no name or id and does not go through header(). A
// second one is reported and still read, and a script it gives replaces the earlier one.
void qeModelBuilder::levelList(const qeSourceNode& node)
{
    if (mModel.hasLevelList)
        mDiagnostics.error(node.where, "'levels' is given twice");
    mModel.hasLevelList = true;
    if (!node.hasBlock) {
        mDiagnostics.error(node.where, "'levels' needs a { block }");
        return;
    }
    for (const auto& child : node.children) {
        if (child->keyword == "start")
            script(*child, mModel.levelListStart);
        else if (child->keyword == "end")
            script(*child, mModel.levelListEnd);
        else
            unknown(*child, "levels");
    }
}

// The garbage block is kept as a reference that resolve() fills in, so a level may come before the
// block it uses.
void qeModelBuilder::level(const qeSourceNode& node)
{
    qeModelLevel l;
    if (!header(node, l))
        return;
    for (const auto& child : node.children) {
        if (child->keyword == "garbage") {
            if (count(*child, 1))
                ref(*child, 0, l.garbage);
        } else if (child->keyword == "begin") {
            script(*child, l.begin);
        } else if (child->keyword == "end") {
            script(*child, l.end);
        } else {
            unknown(*child, "a level");
        }
    }
    mModel.levels.push_back(l);
}

void qeModelBuilder::event(const qeSourceNode& node)
{
    qeModelEvent e;
    if (!header(node, e))
        return;
    // The position is the stored mode: by-name is 0, level-time 1, game-time 2 and at-once 3. The
    // order is part of the model's meaning and must not change.
    static const char* const kModes[] = {"by-name", "level-time", "game-time", "at-once"};
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "mode") {
            bool found = false;
            // The word count sits in the loop condition, so with no word or with several the loop
            // never runs and the error below follows.
            for (int i = 0; i < 4 && child->words.size() == 1; ++i)
                if (child->words[0].text == kModes[i]) {
                    e.mode = uint8_t(i);
                    found  = true;
                }
            if (!found)
                mDiagnostics.error(child->where, "'mode' takes by-name, level-time, game-time or at-once");
        } else if (k == "time") {
            expression(*child, e.time);
        } else if (k == "script") {
            script(*child, e.script);
        } else {
            unknown(*child, "an event");
        }
    }
    mModel.events.push_back(e);
}

// Reads a layout top down. 'grid' sets the size and creates the cells, 'cell' adds details to one
// of them, and 'piece' places a whole piece. A 'cell' line therefore has to come after the grid it
// refers to.
void qeModelBuilder::layout(const qeSourceNode& node)
{
    qeModelLayout l;
    if (!header(node, l))
        return;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "grid") {
            std::vector<std::vector<uint32_t>> rows;
            if (!symbolGrid(*child, 127, 254, false, rows))
                continue;
            l.height = uint32_t(rows.size());
            l.width  = rows.empty() ? 0 : uint32_t(rows[0].size());
            // Each cell is reset to its defaults before the mino ids are written, so details from
            // 'cell' lines above this grid are lost.
            l.cells.assign(size_t(l.width) * l.height, {});
            for (uint32_t y = 0; y < l.height; ++y)
                for (uint32_t x = 0; x < l.width; ++x)
                    l.cells[size_t(y) * l.width + x].mino = rows[y][x];
        } else if (k == "cell") {
            // cell c,r [value N] [flags name...] [join dir...] [stick dir...]
            int cx = 0, cy = 0;
            // Negative values are ruled out before the casts to unsigned, which would turn them
            // into large numbers. After this test the index into the cells is within the list.
            if (child->words.empty() || !parsePair(child->words[0].text, cx, cy) || cx < 0 || cy < 0 ||
                uint32_t(cx) >= l.width || uint32_t(cy) >= l.height) {
                mDiagnostics.error(child->where, "'cell' needs a column,row inside the grid above");
                continue;
            }
            qeModelLayoutCell& cell = l.cells[size_t(cy) * l.width + cx];
            // The section that the following words belong to. 'cell 2,0 flags dirty mark join n e'
            // sets flags to 4 + 16 = 20 and joinMask to 2 + 16 = 18. A section may have several
            // words and lasts until the next section name.
            std::string        part;
            for (size_t i = 1; i < child->words.size(); ++i) {
                const std::string& w = child->words[i].text;
                if (w == "value" || w == "flags" || w == "join" || w == "stick") {
                    part = w;
                    continue;
                }
                if (part == "value") {
                    long long v = 0;
                    if (number(*child, w, 0, 0xffffffffLL, v))
                        cell.value = uint32_t(v);
                    continue;
                }
                // Join and stick both name neighbours, so only flags need the other list. The two
                // counts must match the lengths of the arrays at the top.
                const char* const* names = part == "flags" ? kCellFlagNames : kNeighbourNames;
                int                n     = part == "flags" ? 7 : 8;
                int                bit   = -1;
                // With no section begun yet the loop does not run and bit stays -1, so a stray
                // word after the position is reported as no cell part.
                for (int b = 0; b < n && !part.empty(); ++b)
                    if (w == names[b])
                        bit = b;
                if (bit < 0) {
                    mDiagnostics.error(child->where,
                                       "'" + w + "' is not a cell " + (part.empty() ? "part" : part));
                    continue;
                }
                uint8_t& target = part == "flags"  ? cell.flags
                                  : part == "join" ? cell.joinMask
                                                   : cell.stickMask;
                // The bits are added to those already set, so naming one twice changes nothing and
                // two 'join' sections add up.
                target          = uint8_t(target | (1u << bit));
            }
        } else if (k == "piece") {
            qeModelLayoutPiece piece;
            if (!ref(*child, 0, piece.piece) || child->words.size() != 1)
                continue;
            // The grid is optional. If it is there but wrong, its errors are reported and the
            // piece is still added with the default grid.
            if (child->hasVerbatim) {
                std::vector<std::vector<uint32_t>> rows;
                if (symbolGrid(*child, kPieceSize, kPieceSize, true, rows))
                    for (int y = 0; y < kPieceSize; ++y)
                        for (int x = 0; x < kPieceSize; ++x)
                            piece.grid[y][x] = rows[y][x];
            }
            l.pieces.push_back(piece);
        } else {
            unknown(*child, "a layout");
        }
    }
    mModel.layouts.push_back(l);
}

// A pattern is one of two kinds: 'connected' looks along directions, and 'stamp' refers to a
// shape. shapeKind tells them apart, and at least one of the two statements must be given.
void qeModelBuilder::pattern(const qeSourceNode& node)
{
    qeModelPattern p;
    if (!header(node, p))
        return;
    // The position is the number stored in direction, from 0 for west-east to 5 for all.
    static const char* const kDirections[] = {"west-east",           "north-south", "northwest-southeast",
                                              "northeast-southwest", "orthogonal",  "all"};
    bool                     hasKind       = false;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "connected") {
            hasKind     = true;
            p.shapeKind = false;
            bool found  = false;
            for (int i = 0; i < 6 && child->words.size() == 1; ++i)
                if (child->words[0].text == kDirections[i]) {
                    p.direction = int8_t(i);
                    found       = true;
                }
            if (!found)
                mDiagnostics.error(child->where, "'connected' takes west-east, north-south, "
                                                 "northwest-southeast, northeast-southwest, "
                                                 "orthogonal or all");
        } else if (k == "stamp") {
            hasKind     = true;
            p.shapeKind = true;
            // The shape is looked up in resolve(), so it may stand below the pattern.
            if (count(*child, 1))
                ref(*child, 0, p.shape);
        } else if (k == "enabled") {
            flag(*child, p.enabled);
        } else if (k == "minos") {
            kindMask(*child, 0, p.minoMask);
        } else if (k == "begin") {
            script(*child, p.begin);
        } else if (k == "permino") {
            script(*child, p.permino);
        } else if (k == "end") {
            script(*child, p.end);
        } else if (k == "distinct-values") {
            long long n = 0;
            if (count(*child, 1) && number(*child, child->words[0].text, 0, 255, n))
                p.distinctValues = uint8_t(n);
        } else if (k == "min-count") {
            expression(*child, p.minCount);
        } else {
            unknown(*child, "a pattern");
        }
    }
    // These checks wait until the whole block is read, since 'min-count' may come before 'stamp'.
    // The pattern is added to the model even if one of them fails.
    if (!hasKind)
        mDiagnostics.error(node.where, "a pattern needs 'connected DIRECTIONS' or 'stamp SHAPE'");
    else if (p.shapeKind && p.minCount.present)
        mDiagnostics.error(p.minCount.where, "a stamp pattern takes no min-count");
    mModel.patterns.push_back(p);
}

// The model has a single playfield, filled in place. A second block is reported and then
// overwrites the values that it names.
void qeModelBuilder::playfield(const qeSourceNode& node)
{
    qeModelPlayfield& f = mModel.playfield;
    if (f.present)
        mDiagnostics.error(node.where, "'playfield' is given twice");
    f.present = true;
    f.where   = node.where;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        long long          n = 0;
        if (k == "width") {
            // Pattern requests keep one 32-bit word per row.
            if (count(*child, 1) && number(*child, child->words[0].text, 1, 32, n))
                f.width = int(n);
        } else if (k == "height") {
            // Twice the visible height is the row count, a signed byte.
            if (count(*child, 1) && number(*child, child->words[0].text, 1, 63, n))
                f.visibleHeight = int(n);
        } else if (k == "garbage1" || k == "garbage2") {
            qeModelRef&        r = k == "garbage1" ? f.garbage1 : f.garbage2;
            qeModelExpression& e = k == "garbage1" ? f.garbage1Count : f.garbage2Count;
            // This statement has both a word and an expression, as in a mino followed by '=
            // count'. expression() refuses words, so the three expression fields are filled by
            // hand below.
            if (child->words.size() != 1 || !child->hasExpression) {
                mDiagnostics.error(child->where, "'" + k + "' takes a mino and '= count'");
                continue;
            }
            ref(*child, 0, r);
            e.present = true;
            e.text    = child->expression;
            e.where   = child->where;
        } else {
            unknown(*child, "the playfield");
        }
    }
}

// The four key timings differ only in their target, so the keyword picks a field and one piece of
// code reads the number. A null pointer means that the keyword is not a timing, and the other
// branches take over.
void qeModelBuilder::controls(const qeSourceNode& node)
{
    qeModelControls& c = mModel.controls;
    if (c.present)
        mDiagnostics.error(node.where, "'controls' is given twice");
    c.present = true;
    c.where   = node.where;
    for (const auto& child : node.children) {
        const std::string& k     = child->keyword;
        int32_t*           ticks = k == "move-delay"      ? &c.moveDelay
                                   : k == "move-repeat"   ? &c.moveRepeat
                                   : k == "rotate-delay"  ? &c.rotateDelay
                                   : k == "rotate-repeat" ? &c.rotateRepeat
                                                          : nullptr;
        if (ticks) {
            long long n    = 0;
            // The word 'ticks' after the number is optional and changes nothing: 'move-delay 10'
            // and 'move-delay 10 ticks' both store 10.
            bool      unit = child->words.size() == 2 && child->words[1].text == "ticks";
            if ((child->words.size() == 1 || unit) && number(*child, child->words[0].text, 0, 100000, n))
                *ticks = int32_t(n);
            else if (child->words.size() != 1 && !unit)
                mDiagnostics.error(child->where, "'" + k + "' takes a count of 16 ms ticks");
        } else if (k == "enable-hold") {
            expression(*child, c.enableHold);
        } else if (k == "enable-hard-drop") {
            expression(*child, c.enableHardDrop);
        } else {
            unknown(*child, "the controls");
        }
    }
}

// The model has one set of game data. As with the playfield, a second block is reported and read
// on top of the first.
void qeModelBuilder::gameData(const qeSourceNode& node)
{
    qeModelGameData& g = mModel.gameData;
    if (g.present)
        mDiagnostics.error(node.where, "'game' is given twice");
    g.present = true;
    g.where   = node.where;
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "level-mode") {
            // 'list' is stored as 1 and 'number' as 0. Anything else, or more than one word, is an
            // error and leaves the mode as it was.
            if (child->words.size() == 1 &&
                (child->words[0].text == "number" || child->words[0].text == "list"))
                g.levelMode = child->words[0].text == "list" ? 1 : 0;
            else
                mDiagnostics.error(child->where, "'level-mode' takes number or list");
        } else if (k == "bag") {
            flag(*child, g.bag);
        } else if (k == "queue") {
            long long n = 0;
            if (count(*child, 1) && number(*child, child->words[0].text, 0, 65535, n))
                g.queueLength = uint16_t(n);
        } else if (k == "media") {
            if (count(*child, 1) && child->words[0].quoted && child->words[0].text.size() <= 255) {
                // Set together with the name, so the model can tell that the statement was given.
                g.hasMedia = true;
                g.media    = child->words[0].text;
            } else {
                mDiagnostics.error(child->where, "'media' takes one \"name\"");
            }
        } else if (k == "gamesec") {
            script(*child, g.gameSecond);
        } else if (k == "levelsec") {
            script(*child, g.levelSecond);
        } else if (k == "start") {
            script(*child, g.start);
        } else if (k == "topout") {
            script(*child, g.topOut);
        } else {
            unknown(*child, "the game data");
        }
    }
}

// Each event keyword in kNames has its script at the same index, so the two arrays of the model
// must keep the same order and length.
void qeModelBuilder::pieceEvents(const qeSourceNode& node)
{
    qeModelPieceEvents& e = mModel.pieceEvents;
    if (e.present)
        mDiagnostics.error(node.where, "'piece-events' is given twice");
    e.present = true;
    e.where   = node.where;
    for (const auto& child : node.children) {
        int found = -1;
        for (int i = 0; i < qeModelPieceEvents::kCount; ++i)
            if (child->keyword == qeModelPieceEvents::kNames[i])
                found = i;
        if (found < 0)
            unknown(*child, "the piece events");
        else
            script(*child, e.scripts[found]);
    }
}

// Reads one iterator block of the iterate phase. It adds to out without clearing it, so out should
// be fresh. 'run-if' is known only if runExpression is set and is otherwise reported like an
// unknown word.
void qeModelBuilder::iterator(const qeSourceNode& node, qeModelIterator& out, bool runExpression)
{
    for (const auto& child : node.children) {
        const std::string& k = child->keyword;
        if (k == "minos") {
            // 'all' counts as the wildcard only when it stands alone. Next to other words it is
            // looked up as a kind name like them.
            if (child->words.size() == 1 && child->words[0].text == "all")
                out.allMinos = true;
            else
                kindMask(*child, 0, out.minoMask);
        } else if (k == "script") {
            script(*child, out.script);
        } else if (k == "run-if" && runExpression) {
            out.hasRunExpression = true;
            expression(*child, out.runExpression);
        } else {
            unknown(*child, "an iterator");
        }
    }
}

// Finds the phase by name and then reads its block through a table of keywords, since the phases
// share one model type but accept different statements. Supporting a new statement means adding a
// row to the table.
void qeModelBuilder::phase(const qeSourceNode& node)
{
    // Phases count from 1, so the first name is phase 1 and lives in phases[0]. The value is
    // compared with the qePhase constants below, so the order of kNames has to follow them. The
    // local name hides the number() method inside this function.
    int number = -1;
    for (int i = 0; i < qeModelPhase::kCount && node.words.size() == 1; ++i)
        if (node.words[0].text == qeModelPhase::kNames[i])
            number = i + 1;
    if (number < 0 || !node.hasBlock) {
        mDiagnostics.error(node.where, "'phase' takes a phase name (generation, falling, lock, "
                                       "pattern, iterate, animate, eliminate, solidify, gravity, "
                                       "complete) and a { block }");
        return;
    }
    qeModelPhase& p = mModel.phases[number - 1];
    if (p.present)
        mDiagnostics.error(node.where, "phase " + node.words[0].text + " is given twice");
    p.present = true;
    p.where   = node.where;
    // What each phase reads, by keyword; phase 0 stands for every phase.
    using Builder = qeModelBuilder;
    using Node    = qeSourceNode;
    using Phase   = qeModelPhase;
    // One row: the phase that accepts the keyword, the keyword, and the code that stores it. The
    // lambdas capture nothing, which lets them convert to plain function pointers, so the builder,
    // the statement and the phase come in as arguments.
    struct Field {
        int         phase;
        const char* keyword;
        void (*read)(Builder& b, const Node& child, Phase& p, int& iterators);
    };
    // kEvery can be 0 because real phase numbers start at 1. A phase without a constant here, such
    // as pattern, accepts just 'begin' and 'end'.
    enum {
        kEvery      = 0,
        kGeneration = qePhase::kPhaseGeneration,
        kFalling    = qePhase::kPhaseFalling,
        kLock       = qePhase::kPhaseLock,
        kIterate    = qePhase::kPhaseIterate,
        kAnimate    = qePhase::kPhaseAnimate,
        kEliminate  = qePhase::kPhaseEliminate,
        kSolidify   = qePhase::kPhaseSolidify,
        kGravity    = qePhase::kPhaseGravity
    };
    // The same keyword may occur for several phases, such as 'delay' for generation and lock, and
    // the phase number decides which row applies. Rows with the same keyword can also share a
    // field, as the three 'fall-speed' rows do.
    static const Field kFields[] = {
        {kEvery, "begin", [](Builder& b, const Node& c, Phase& p, int&) { b.script(c, p.begin); }},
        {kEvery, "end", [](Builder& b, const Node& c, Phase& p, int&) { b.script(c, p.end); }},
        {kGeneration, "delay", [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.delay); }},
        {kGeneration, "start-x",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.startX); }},
        {kGeneration, "start-y",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.startY); }},
        {kGeneration, "rotation",
         [](Builder& b, const Node& c, Phase& p, int&) {
             // The stored number is the position in the list: none 0, held 1, presses 2.
             b.mode(c, {"none", "held", "presses"}, p.rotationMode, "'rotation' takes none, held or presses");
         }},
        {kFalling, "fall-speed",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.fallSpeed); }},
        {kFalling, "soft-speed",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.softSpeed); }},
        {kFalling, "tolerance",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.tolerance); }},
        {kFalling, "hard-speed",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.hardSpeed); }},
        {kLock, "delay", [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.delay); }},
        {kLock, "reset",
         [](Builder& b, const Node& c, Phase& p, int&) {
             b.mode(c, {"none", "limited", "always"}, p.resetMode, "'reset' takes none, limited or always");
         }},
        {kLock, "extended-count",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.extendedCount); }},
        {kIterate, "iterator",
         [](Builder& b, const Node& c, Phase& p, int& iterators) {
             // The count is tested before it is used as an index, so a third iterator is refused.
             // A refused one does not use up a slot.
             if (iterators >= 2 || !c.hasBlock) {
                 b.mDiagnostics.error(c.where, "the iterate phase has two iterators, each a { block }");
                 return;
             }
             b.iterator(c, p.iterators[iterators++], true);
         }},
        {kAnimate, "animation",
         [](Builder& b, const Node& c, Phase& p, int&) {
             if (b.count(c, 1))
                 b.ref(c, 0, p.animation);
         }},
        {kEliminate, "collapse", [](Builder& b, const Node& c, Phase& p, int&) { b.script(c, p.collapse); }},
        {kEliminate, "fall", [](Builder& b, const Node& c, Phase& p, int&) { b.script(c, p.fall); }},
        {kEliminate, "land", [](Builder& b, const Node& c, Phase& p, int&) { b.script(c, p.land); }},
        {kEliminate, "no-collapse",
         [](Builder& b, const Node& c, Phase& p, int&) { b.flag(c, p.noCollapse); }},
        {kEliminate, "fall-speed",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.fallSpeed); }},
        // The solidify phase has one iterator, written inline.
        {kSolidify, "minos",
         [](Builder& b, const Node& c, Phase& p, int&) {
             // Writes straight to the first iterator with the same rule as iterator(): 'all' on
             // its own, or else a list of kinds.
             if (c.words.size() == 1 && c.words[0].text == "all")
                 p.iterators[0].allMinos = true;
             else
                 b.kindMask(c, 0, p.iterators[0].minoMask);
         }},
        {kSolidify, "script",
         [](Builder& b, const Node& c, Phase& p, int&) { b.script(c, p.iterators[0].script); }},
        {kGravity, "fall-speed",
         [](Builder& b, const Node& c, Phase& p, int&) { b.expression(c, p.fallSpeed); }},
        {kGravity, "enabled", [](Builder& b, const Node& c, Phase& p, int&) { b.flag(c, p.enabled); }},
        {kGravity, "land", [](Builder& b, const Node& c, Phase& p, int&) { b.script(c, p.land); }},
    };
    // Counts the iterator blocks seen in this phase. It lives outside the loop because each table
    // function handles one statement and keeps nothing between calls.
    int iterators = 0;
    for (const auto& child : node.children) {
        const Field* field = nullptr;
        for (const Field& f : kFields)
            if ((f.phase == kEvery || f.phase == number) && child->keyword == f.keyword) {
                field = &f;
                break;
            }
        // The temporary string that holds the phase name lives until the call to unknown()
        // returns, so handing over its c_str() is fine.
        if (field)
            field->read(*this, *child, p, iterators);
        else
            unknown(*child, (std::string("the ") + qeModelPhase::kNames[number - 1] + " phase").c_str());
    }
}

// Stores the position of the matching name, so the order of names at the call sites is part of the
// model. out is left alone if nothing matches or if there is not exactly one word, and the
// caller's text is reported.
void qeModelBuilder::mode(const qeSourceNode& node, std::initializer_list<const char*> names, uint8_t& out,
                          const char* problem)
{
    bool    found = false;
    uint8_t i     = 0;
    for (const char* name : names) {
        if (node.words.size() == 1 && node.words[0].text == name) {
            out   = i;
            found = true;
        }
        ++i;
    }
    if (!found)
        mDiagnostics.error(node.where, problem);
}

// Turns a name into an id, ignoring the case of A to Z. If two objects share a name, the first in
// source order is used. An unknown name is reported where the reference stands, and the id is not
// changed.
bool qeModelBuilder::resolveRef(qeModelRef& r, const char* listName,
                                const std::vector<const qeModelObject*>& list)
{
    // Absent references need nothing, and one given by id is taken as written, without looking for
    // an object with that id.
    if (!r.present || !r.byName)
        return true;
    std::string wanted = lowerName(r.name);
    for (const qeModelObject* object : list)
        if (lowerName(object->name) == wanted) {
            r.id = object->id;
            return true;
        }
    mDiagnostics.error(r.where, std::string("no ") + listName + " is named \"" + r.name + "\"");
    return false;
}

// Runs last, when all objects are known. It only writes ids into existing objects, so the vectors
// do not move and the pointers gathered here stay valid. A new kind of reference in the model
// needs a call here, or its name is never looked up.
void qeModelBuilder::resolve()
{
    auto minos      = objects(mModel.minos);
    auto pieces     = objects(mModel.pieces);
    auto garbage    = objects(mModel.garbage);
    auto shapes     = objects(mModel.shapes);
    auto animations = objects(mModel.animations);
    // Minos may refer to each other and to themselves, as all of them are in the list before the
    // first one is resolved.
    for (qeModelMino& m : mModel.minos) {
        resolveRef(m.dealTarget, "mino", minos);
        resolveRef(m.mutateTarget, "mino", minos);
    }
    for (qeModelSequence& s : mModel.sequences)
        for (qeModelRef& r : s.pieces)
            resolveRef(r, "piece", pieces);
    for (qeModelLevel& l : mModel.levels)
        resolveRef(l.garbage, "garbage block", garbage);
    for (qeModelLayout& l : mModel.layouts)
        for (qeModelLayoutPiece& p : l.pieces)
            resolveRef(p.piece, "piece", pieces);
    for (qeModelPattern& p : mModel.patterns)
        resolveRef(p.shape, "shape", shapes);
    resolveRef(mModel.playfield.garbage1, "mino", minos);
    resolveRef(mModel.playfield.garbage2, "mino", minos);
    // phase() stores phase number n at n - 1, so index 5 is phase 6. It must stay the slot of the
    // animate phase, the only one whose statements fill this reference.
    resolveRef(mModel.phases[5].animation, "animation", animations);
}
