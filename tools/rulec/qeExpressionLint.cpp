// qeExpressionLint: a strict reading of expression texts, stricter than the engine's compiler.
#include "tools/rulec/qeExpressionLint.h"

#include <cmath>

#include "rules/lang/qeExpression.h"

namespace {

// Checks one expression and lists its operands in reading order. Lexer reads the text twice, once
// with blanks removed and once with blanks as separators, and both readings must give the same
// tokens. Grammar then tests their order, check resolves the operands and warns of constants that
// change when held, and finally the engine's own qeExpression compiles the text and must find the
// same operands. An error at one of these steps ends the check without setting ok, while a warning
// does not.
constexpr int kMaxIndex = 99; // d-array elements above read 0

// Different spellings may lead to one variable: piece.x and ghost.x both give kind 6, index 0.
struct Name {
    const char* text;
    int         kind;    // the engine's variable kind
    int         index;   // the variable index, or 0 when the element number follows
    bool        indexed; // followed by the element number
};

// Readable names with the variable each one becomes after the engine's substitutions.
const Name kNames[] = {
    {"mino.d", 1, 0, true},
    {"mino.x", 1, 100, false},
    {"mino.y", 1, 101, false},
    {"mino.mark2", 1, 103, false},
    {"mino.mark", 1, 102, false},
    {"mino.fresh", 1, 104, false},
    {"mino.id", 1, 105, false},
    {"phase.d", 2, 0, true},
    {"ph.d", 2, 0, true},
    {"lines", 4, 101, false},
    {"height", 4, 102, false},
    {"held", 4, 103, false},
    {"playfield.d", 4, 0, true},
    {"pf.d", 4, 0, true},
    {"score", 3, 100, false},
    {"goal", 3, 101, false},
    {"gain", 3, 102, false},
    {"player.d", 3, 0, true},
    {"pl.d", 3, 0, true},
    {"gametime", 5, 0, false},
    {"leveltime", 5, 1, false},
    {"phasetime", 5, 2, false},
    {"level", 4, 100, false},
    {"piece.x", 6, 0, false},
    {"piece.y", 6, 1, false},
    {"piece.dir", 6, 3, false},
    {"piece.id", 6, 4, false},
    {"ghost.x", 6, 0, false},
    {"ghost.y", 6, 2, false},
    {"spin", 6, 5, false},
    {"result", 0, 9, false},
    {"cascades", 4, 104, false},
    {"client.d", 8, 0, true},
    {"cl.d", 8, 0, true},
    {"d", 0, 0, true},
    {"x", 7, 0, false},
};

enum TokenKind { kNumber, kName, kOperator, kOpen, kClose };

struct Token {
    TokenKind   kind;
    std::string text; // operator spelling, number digits, or the name as written
    // Set for kName tokens only. A number keeps 0 in both, which is also a real variable, so check
    // marks constants with kind -1 instead.
    int         variableKind  = 0;
    int         variableIndex = 0;
};

// Capitals are missing because tokens lowers the text first. The dot belongs to a name, so
// "mino.x" is one word, and so do digits, so "x2" is looked up whole and not found.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

struct Lexer {
    const std::string&      text;
    const qeSourceLocation& where;
    qeDiagnostics&          diagnostics;
    bool                    inScript;
    bool                    ok = true;

    // Only the first problem of a reading is reported, since later ones are often its
    // consequences; ok stays false from then on.
    void fail(const std::string& problem)
    {
        if (ok)
            diagnostics.error(where, "expression '" + text + "': " + problem);
        ok = false;
    }

    // Reads tokens; with blanks as separators when keepBlanks, as the engine does without.
    std::vector<Token> tokens(bool keepBlanks)
    {
        std::vector<Token> out;
        std::string        t;
        for (char c : text) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            // The engine's reading drops every byte from 1 to 32, so "d1 2" becomes "d12" here.
            // The other reading keeps them and ends a token at each.
            if (!keepBlanks && c >= 1 && c <= 32)
                continue;
            t += c;
        }
        size_t i     = 0;
        int    depth = 0;
        while (i < t.size()) {
            char c = t[i];
            // Reading stops, but the check for open groups after the loop still runs, so "(d1;)"
            // is refused.
            if (c == ';')
                break; // the rest is a comment
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == ',') {
                fail(inScript ? "',' ends an expression in a script line" : "',' has no meaning");
                return out;
            }
            // Digits and dots are taken in one run, so "1.2.3" is one bad number rather than two
            // good ones. ".5" and "5." pass, a lone "." does not. A sign is never part of the
            // number.
            if (isDigit(c) || c == '.') {
                size_t end  = i;
                int    dots = 0;
                while (end < t.size() && (isDigit(t[end]) || t[end] == '.'))
                    dots += t[end++] == '.';
                std::string number = t.substr(i, end - i);
                if (dots > 1 || number == ".")
                    fail("'" + number + "' is not a number");
                out.push_back({kNumber, number});
                i = end;
                continue;
            }
            if (c >= 'a' && c <= 'z') {
                size_t end = i;
                while (end < t.size() && isNameChar(t[end]))
                    ++end;
                std::string word  = t.substr(i, end - i);
                i                 = end;
                const Name* found = nullptr;
                int         index = 0;
                for (const Name& name : kNames) {
                    std::string n = name.text;
                    if (!name.indexed && word == n) {
                        found = &name;
                        index = name.index;
                        break;
                    }
                    // An indexed name matches as a prefix with at least one character left over,
                    // so stoi never gets an empty text. "pf.d12" leaves "12" and becomes kind 4,
                    // index 12.
                    if (name.indexed && word.size() > n.size() && word.compare(0, n.size(), n) == 0) {
                        std::string digits    = word.substr(n.size());
                        // Three digits at most keep stoi far from overflow. "d100" still gets the
                        // message about the range, while "d1000" matches no row and is reported as
                        // an unknown name.
                        bool        allDigits = digits.size() <= 3;
                        for (char d : digits)
                            allDigits = allDigits && isDigit(d);
                        if (!allDigits)
                            continue;
                        index = std::stoi(digits);
                        if (index > kMaxIndex) {
                            fail("'" + word + "': d-array elements go from 0 to 99");
                            return out;
                        }
                        found = &name;
                        break;
                    }
                }
                if (!found) {
                    fail("unknown name '" + word + "'");
                    return out;
                }
                out.push_back({kName, word, found->kind, index});
                continue;
            }
            if (c == '(') {
                ++depth;
                out.push_back({kOpen, "("});
                ++i;
                continue;
            }
            if (c == ')') {
                if (--depth < 0) {
                    fail("')' without '(' (the engine stops reading there)");
                    return out;
                }
                out.push_back({kClose, ")"});
                ++i;
                continue;
            }
            // Two-character operators must be tried before the single ones, or "<=" would come out
            // as "<" and "=". With a blank between them the two readings differ, and check refuses
            // the text.
            if ((c == '!' || c == '<' || c == '>') && i + 1 < t.size() && t[i + 1] == '=') {
                out.push_back({kOperator, t.substr(i, 2)});
                i += 2;
                continue;
            }
            if (c == '=' && i + 1 < t.size() && t[i + 1] == '=') {
                fail("'==' is not an operator; equality is '='");
                return out;
            }
            static const std::string kSingle = "*/\\%^+-?=><&|!#@";
            if (kSingle.find(c) != std::string::npos) {
                out.push_back({kOperator, std::string(1, c)});
                ++i;
                continue;
            }
            fail(std::string("'") + c + "' has no meaning");
            return out;
        }
        if (depth > 0)
            fail("'(' is not closed");
        return out;
    }
};

// Recursive descent over the engine's levels, loosest first.
struct Grammar {
    // Borrowed, so the token list must outlive the grammar. The methods move at forward and build
    // no tree; they only decide whether the order of tokens is allowed.
    const std::vector<Token>& tokens;
    size_t                    at = 0;
    std::string               problem;

    bool is(const char* op) const
    {
        return at < tokens.size() && tokens[at].kind == kOperator && tokens[at].text == op;
    }
    bool isOperand() const
    {
        return at < tokens.size() && (tokens[at].kind == kNumber || tokens[at].kind == kName);
    }
    // The first problem is kept, which is the one found deepest in the descent. The result is
    // always false, so a caller can return it directly.
    bool fail(const std::string& text)
    {
        if (problem.empty())
            problem = text;
        return false;
    }
    std::string here() const { return at < tokens.size() ? "'" + tokens[at].text + "'" : "the end"; }

    // One expression must use up all tokens. "(d1)d2" gets this far, because primary looks for a
    // second operand only after a name or number, and ends as "unexpected 'd2'".
    bool whole()
    {
        if (!ternary())
            return false;
        if (at < tokens.size())
            return fail("unexpected " + here());
        return true;
    }
    // The form is condition?(A)(B) without a colon. In "d1>5?(1)(0)" binary takes "d1>5" and the
    // two groups follow the "?". The loop lets a finished choice be the condition of a further
    // "?".
    bool ternary()
    {
        if (!binary(0))
            return false;
        while (is("?")) {
            ++at;
            // The engine takes the next two operands as they stand: each choice is a group or
            // one name, never a bare number, which would run into its neighbour.
            for (int choice = 0; choice < 2; ++choice) {
                if (at < tokens.size() && tokens[at].kind == kName) {
                    // The name is stepped over here and not through primary, which would refuse a
                    // name followed directly by the group of the second choice.
                    ++at;
                } else if (at < tokens.size() && tokens[at].kind == kOpen) {
                    if (!group())
                        return false;
                } else {
                    return fail("'?' takes its two choices as (A)(B)");
                }
            }
        }
        return true;
    }
    // Each level reads its operands from the next tighter one and loops over its own operators. In
    // "d1+d2*3" level 4 takes d1, sees "+", and asks level 5 for the right side, which takes
    // "d2*3" whole. Level 6 is past the table and goes to unary.
    bool binary(int level)
    {
        static const std::vector<std::vector<std::string>> kLevels = {
            {"|"}, {"&"}, {"=", "!="}, {">", "<", ">=", "<="}, {"+", "-"}, {"*", "/", "\\", "%", "^"}};
        if (level == int(kLevels.size()))
            return unary();
        if (!binary(level + 1))
            return false;
        for (;;) {
            bool found = false;
            for (const std::string& op : kLevels[level])
                found = found || is(op.c_str());
            if (!found)
                return true;
            ++at;
            if (!binary(level + 1))
                return false;
        }
    }
    bool unary()
    {
        // Only one prefix is allowed: "-d1" and "-(d1)" pass, "--d1" does not. Since binary
        // reaches this for right sides too, "d1*-d2" is accepted.
        if (is("-") || is("!") || is("#") || is("@")) {
            std::string op = tokens[at].text;
            ++at;
            if (!isOperand() && !(at < tokens.size() && tokens[at].kind == kOpen))
                return fail("'" + op + "' must be followed by a name, a number or a group");
        }
        return primary();
    }
    bool primary()
    {
        if (isOperand()) {
            ++at;
            // Without this, "d1(d2)" would fail only later, with a message that does not say an
            // operator is missing.
            if (isOperand() || (at < tokens.size() && tokens[at].kind == kOpen))
                return fail("two operands without an operator before " + here());
            return true;
        }
        if (at < tokens.size() && tokens[at].kind == kOpen)
            return group();
        return fail("an operand is missing before " + here());
    }
    // The caller must have seen the opening parenthesis, as it is skipped untested. A whole
    // ternary may stand inside; the length limit in check also bounds how deep this recursion can
    // go.
    bool group()
    {
        ++at; // '('
        if (!ternary())
            return false;
        if (at >= tokens.size() || tokens[at].kind != kClose)
            return fail("')' expected before " + here());
        ++at;
        return true;
    }
};

// Comparing kind and spelling is enough, because the variable of a name follows from its spelling.
bool sameTokens(const std::vector<Token>& a, const std::vector<Token>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].text != b[i].text)
            return false;
    return true;
}

// Ten-thousandths as a decimal text.
std::string fixedText(int64_t value)
{
    // The zeros in front keep the decimal places: 70005 leaves the remainder 5 and becomes
    // "7.0005". The value must not be negative, which holds for constants because their digits
    // carry no sign.
    std::string fraction = std::to_string(value % 10000);
    return std::to_string(value / 10000) + "." + std::string(4 - fraction.size(), '0') + fraction;
}

} // namespace

int64_t qeExpressionLint::engineConstant(const std::string& digits)
{
    // The engine's reading: single precision throughout, the fraction factor in double.
    float  v        = 0.0f;
    // The text may hold only digits and dots, as Lexer delivers it; other characters would be
    // taken as digits. "2.5" gives v = 2, then adds 5 * 0.1, and 2.5 is held as 25000.
    bool   fraction = false;
    double factor   = 0.1;
    for (char c : digits) {
        if (c == '.') {
            fraction = true;
            factor   = 0.1;
            continue;
        }
        int d = c - '0';
        if (!fraction) {
            v = float(v * 10.0f);
            v = float(v + float(d));
        } else {
            // The order of these roundings is the point: a library parse rounds once and may land
            // on a neighbouring float, and the warning in check would then name a wrong value.
            float part = float(double(d) * factor);
            v          = float(v + part);
            factor     = factor * 0.1;
        }
    }
    // Saturates as the engine does: a constant too large for a float is infinite.
    return qeExpression::toFixed(v);
}

qeExpressionLint::Result qeExpressionLint::check(const std::string& text, bool inScript,
                                                 const qeSourceLocation& where, qeDiagnostics& diagnostics)
{
    Result result;
    if (text.size() > kMaxLength) {
        diagnostics.error(where, "expression is longer than 255 bytes");
        return result;
    }
    // Read as the engine reads it (blanks removed), then once more with blanks separating
    // tokens: a blank inside a name or number changes the second reading.
    Lexer              lexer{text, where, diagnostics, inScript};
    std::vector<Token> joined = lexer.tokens(false);
    if (!lexer.ok)
        return result;
    // Problems of the second reading are collected here and dropped; the message about blanks
    // below stands for them all.
    qeDiagnostics      silent;
    Lexer              spacedLexer{text, where, silent, inScript};
    std::vector<Token> spaced = spacedLexer.tokens(true);
    if (!spacedLexer.ok || !sameTokens(spaced, joined)) {
        diagnostics.error(where, "expression '" + text +
                                     "': blanks do not separate names or "
                                     "numbers (the engine removes them)");
        return result;
    }
    // Reached by a text of blanks only or one that starts with a comment.
    if (joined.empty()) {
        diagnostics.error(where, "expression is empty");
        return result;
    }
    Grammar grammar{joined, 0, {}};
    if (!grammar.whole()) {
        diagnostics.error(where, "expression '" + text + "': " + grammar.problem);
        return result;
    }
    for (const Token& token : joined) {
        if (token.kind != kNumber && token.kind != kName)
            continue;
        ++result.operands;
        // The list keeps the order of the text and holds constants too, so that it can be matched
        // one to one with the engine's slots below.
        result.variables.push_back(token.kind == kName
                                       ? std::make_pair(token.variableKind, token.variableIndex)
                                       : std::make_pair(-1, 0));
        if (token.kind != kNumber)
            continue;
        // Exact value in ten-thousandths (the engine keeps four decimals).
        size_t      dot     = token.text.find('.');
        std::string whole   = token.text.substr(0, dot);
        std::string part    = dot == std::string::npos ? "" : token.text.substr(dot + 1);
        // Taken before the resize, which cuts the digits beyond the fourth.
        bool        tooFine = part.size() > 4;
        // Padding makes the decimals a count of ten-thousandths: "0.7" gives the part "7000", so
        // exact is 0 * 10000 + 7000 = 7000, to be compared with what the engine holds.
        part.resize(4, '0');
        long double exact = std::strtold((whole.empty() ? "0" : whole).c_str(), nullptr) * 10000.0L +
                            std::strtold(part.c_str(), nullptr);
        int64_t held = engineConstant(token.text);
        if (tooFine || static_cast<long double>(held) != exact)
            diagnostics.warning(where, "the constant " + token.text + " is held as " + fixedText(held) +
                                           "; write a ratio such as 7/10");
    }
    // Tested after the loop so that the message can give the full count.
    if (result.operands > kMaxOperands) {
        diagnostics.error(where,
                          "expression has " + std::to_string(result.operands) + " operands; at most 64");
        return result;
    }
    // The engine's own compiler must read the same operands in the same order.
    qeExpression engine;
    // The comment is cut off because Lexer stops at the ";" as well; blanks and capitals go to the
    // engine as written.
    engine.compileText(text.substr(0, text.find(';')).c_str());
    bool same = !engine.empty() && engine.slots().size() == result.variables.size();
    // Unequal sizes have already made same false, so the loop never reads past the engine's slots.
    for (size_t i = 0; same && i < result.variables.size(); ++i) {
        const qeExpression::Slot& slot = engine.slots()[i];
        // A constant only has to meet a slot that is no variable; its value is not compared.
        // "score+5" needs a variable slot of kind 3, index 100, and then a constant.
        same                           = result.variables[i].first < 0 ? !slot.variable
                                                                       : slot.variable && slot.kind == result.variables[i].first &&
                                                   slot.index == result.variables[i].second;
    }
    if (!same) {
        diagnostics.error(where, "expression '" + text + "': the engine reads it differently");
        return result;
    }
    result.ok = true;
    return result;
}
