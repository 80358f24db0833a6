// qeScriptLint: checks that every script line says one thing the engine will do as written.
#include "tools/rulec/qeScriptLint.h"

#include "rules/format/qeNameHash.h"
#include "rules/lang/qeScript.h"
#include "tools/rulec/qeExpressionLint.h"

namespace {

// Matches a script line against a table of statement forms and then checks what the match yields.
// check goes through a script and carries the nesting depth of 'if' from line to line; checkLine
// parses one line, tests its expressions and names, and finally, if an engine callback is set,
// compares the compiled instruction with the parsed one. parseLine does the matching alone, with a
// new Matcher for each form it tries, and touches no names or diagnostics. The number after "N:"
// in a form ties together the table, kListNames and the name lists.
constexpr int kOpIf = qeScript::kIf, kOpElse = qeScript::kElse, kOpEnd = qeScript::kEnd,
              kOpSend = qeScript::kSend, kOpText = qeScript::kScriptEvent;
constexpr int    kMaxElement    = 99;    // d-array writes above are lost
constexpr size_t kMaxScript     = 65535; // a 16-bit length
constexpr size_t kMaxNameLength = 63;

// One way to write a statement; several forms may share an op. Words must be lower case, because
// the matcher lowers only the script line. Items are separated by exactly one blank, as a second
// one would give an empty item. The list number -1 marks a name that is not looked up.
struct Form {
    int         op;
    const char* pattern; // words; "#" digits; "E" expression; "N:list" quoted name; "," comma
};

// Specific forms before general ones: the first that matches the whole line is the meaning.
const Form kForms[] = {
    {qeScript::kExit, "exit"},
    {qeScript::kIf, "if E"},
    {qeScript::kElse, "else"},
    {qeScript::kEnd, "end"},
    {qeScript::kSetLocalD, "set d# to E"},
    {qeScript::kSetPhaseD, "set phase.d# to E"},
    {qeScript::kSetPhaseD, "set ph.d# to E"},
    {qeScript::kSetPlayfieldD, "set playfield.d# to E"},
    {qeScript::kSetPlayfieldD, "set pf.d# to E"},
    {qeScript::kSetPlayerD, "set player.d# to E"},
    {qeScript::kSetPlayerD, "set pl.d# to E"},
    {qeScript::kSetClientD, "set client.d# to E"},
    {qeScript::kSetClientD, "set cl.d# to E"},
    {qeScript::kSetGoal, "set goal to E"},
    {qeScript::kWin, "win"},
    {qeScript::kLose, "lose"},
    {qeScript::kNextLevel, "next level"},
    {qeScript::kSetMinoSticky, "set mino using sticky to N:0"},
    {qeScript::kSetMinoShape, "set mino using N:1 to N:0"},
    {qeScript::kSetMino, "set mino to N:0"},
    {qeScript::kKillSticky, "kill using sticky"},
    {qeScript::kKillShape, "kill mino using N:1"},
    {qeScript::kKillMino, "kill mino"},
    {qeScript::kMarkSticky, "mark using sticky"},
    {qeScript::kMarkShape, "mark mino using N:1"},
    {qeScript::kMarkMino, "mark mino"},
    {qeScript::kMark2Sticky, "mark2 using sticky"},
    {qeScript::kMark2Shape, "mark2 mino using N:1"},
    {qeScript::kMark2Mino, "mark2 mino"},
    {qeScript::kMarkReset, "mark reset"},
    {qeScript::kMark2Reset, "mark2 reset"},
    {qeScript::kMutateMino, "mutate mino"},
    {qeScript::kScoreReset, "score reset"},
    {qeScript::kScore, "score E"},
    {qeScript::kSound, "sound N:2"},
    {qeScript::kLoopSound, "loop sound N:2 , E"},
    {qeScript::kMusicSpeed, "music speed E"},
    {qeScript::kMusic, "music N:3"},
    {qeScript::kLoopMusic, "loop music N:3"},
    {qeScript::kSequenceInsert, "sequence insert N:4 at E"},
    {qeScript::kSequenceInsert, "seqfull insert N:4 at E"},
    {qeScript::kSequencePickInsert, "seqpick insert N:4 at E"},
    {qeScript::kSequence, "sequence N:4 at E"},
    {qeScript::kSequence, "seqfull N:4 at E"},
    {qeScript::kSequencePick, "seqpick N:4 at E"},
    {qeScript::kSetBag, "set bag N:5 to E"},
    {qeScript::kResetBag, "reset bag N:5"},
    {qeScript::kShuffle, "shuffle E"},
    {qeScript::kPattern, "pattern N:6 at E , E"},
    {qeScript::kImmediatePattern, "ipattern N:6 at E , E"},
    {qeScript::kShapeTest, "shape N:1 at E , E"},
    {qeScript::kTrash, "trash N:7"},
    {qeScript::kLayout, "layout N:8"},
    {qeScript::kMixGarbage, "mix garbage"},
    {qeScript::kGarbage, "garbage E"},
    {qeScript::kMixedGarbage, "mixed garbage E"},
    {qeScript::kSetGhost, "set ghost to E"},
    {qeScript::kEvent, "event N:9"},
    {qeScript::kSend, "send N:-1 , E , E"},
    {qeScript::kSend, "send N:-1 , E"},
    {qeScript::kSend, "send N:-1"},
    {qeScript::kIterate, "iterate"},
    {qeScript::kShiftLeft, "shift left"},
    {qeScript::kShiftRight, "shift right"},
    {qeScript::kShiftUp, "shift up"},
    {qeScript::kShiftDown, "shift down"},
    {qeScript::kRotateLeft, "rotate left"},
    {qeScript::kRotateRight, "rotate right"},
    {qeScript::kRotateUp, "rotate up"},
    {qeScript::kRotateDown, "rotate down"},
    {qeScript::kSetPattern, "set pattern to E"},
    {qeScript::kSetGravity, "set gravity to E"},
    {qeScript::kHoldReset, "hold reset"},
    {qeScript::kHold, "hold"},
    {qeScript::kTouch, "touch"},
    {qeScript::kSolidify, "solidify"},
    {qeScript::kAnimate, "animate N:10"},
};

// Splits at single blanks; the last item has no blank after it and is added after the loop.
std::vector<std::string> items(const char* pattern)
{
    std::vector<std::string> out;
    std::string              current;
    for (const char* p = pattern; *p; ++p) {
        if (*p == ' ') {
            out.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    out.push_back(current);
    return out;
}

// Changes ASCII letters only and ignores the locale, so other bytes keep their value.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
// A dot and an underscore count as part of a word, so "win.x" does not match the word "win".
bool isWordChar(char c)
{
    c = lower(c);
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// A cursor over one line. Each matching step skips blanks, then either moves past what it matched
// and returns true or returns false. After a failure the position is of no use, so the caller
// drops the matcher. The line is held by reference and must outlive it.
struct Matcher {
    const std::string& line;
    size_t             at = 0;

    void blanks()
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
    }

    bool word(const std::string& w, int& index)
    {
        blanks();
        size_t p = at;
        for (char c : w) {
            if (c == '#') {
                size_t start = p;
                while (p < line.size() && line[p] >= '0' && line[p] <= '9')
                    ++p;
                // Three digits at most keep stoi in range. "d1000" does not match at all, while
                // "d100" parses with index 100 and is left to checkLine.
                if (p == start || p - start > 3)
                    return false;
                index = std::stoi(line.substr(start, p - start));
                continue;
            }
            if (p >= line.size() || lower(line[p]) != c)
                return false;
            ++p;
        }
        if (p < line.size() && isWordChar(line[p]))
            return false; // "ending" is not "end"
        at = p;
        return true;
    }

    bool name(std::string& out)
    {
        blanks();
        if (at >= line.size() || line[at] != '"')
            return false;
        // There is no escape for a quote: the name ends at the next one. A missing closing quote
        // makes the form fail.
        size_t close = line.find('"', at + 1);
        if (close == std::string::npos)
            return false;
        out = line.substr(at + 1, close - at - 1);
        at  = close + 1;
        return true;
    }

    // Takes raw text up to the next comma, or to the end of the line for the last value. The comma
    // itself stays for comma() to consume. Trailing blanks are cut, and an empty expression fails
    // the match.
    bool expression(bool toComma, std::string& out)
    {
        blanks();
        size_t end = toComma ? line.find(',', at) : line.size();
        if (end == std::string::npos)
            return false;
        out = line.substr(at, end - at);
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
            out.pop_back();
        at = end;
        return !out.empty();
    }

    bool comma()
    {
        blanks();
        if (at >= line.size() || line[at] != ',')
            return false;
        ++at;
        return true;
    }

    bool atEnd()
    {
        blanks();
        return at == line.size();
    }
};

} // namespace

// Indexed by the number in "N:", as mNames.lists is: 0 is a mino, 4 a sequence, 10 an animation. A
// change of order must be made in the forms and the lists too.
const char* const qeScriptLint::kListNames[kListCount] = {"mino",     "shape", "sound",    "song",
                                                          "sequence", "piece", "pattern",  "garbage block",
                                                          "layout",   "event", "animation"};

// Returns true with op -1 for a blank line or a comment, and true with the parsed parts for a
// statement. On false, problem holds the message and out must not be used. The rule verifier also
// calls it to count statements.
bool qeScriptLint::parseLine(const std::string& text, Line& out, std::string& problem)
{
    out          = {};
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '*') {
        out.op = -1; // blank or comment
        return true;
    }
    // The rest of the line is plain text and is not matched against the forms, so it may contain
    // quotes and commas.
    if (text[first] == '!') {
        out.op   = kOpText;
        out.text = text.substr(first + 1);
        if (out.text.empty()) {
            problem = "'!' without a text does nothing";
            return false;
        }
        if (out.text[0] == ' ' || out.text[0] == '\t') {
            problem = "the text after '!' starts with a blank, which the engine keeps";
            return false;
        }
        return true;
    }
    for (const Form& form : kForms) {
        // Matcher and line start afresh for each form, so parts gathered by a failed attempt do
        // not leak into the next.
        Matcher m{text};
        Line    line;
        line.op                        = form.op;
        std::vector<std::string> parts = items(form.pattern);
        bool                     ok    = true;
        for (size_t i = 0; i < parts.size() && ok; ++i) {
            const std::string& part = parts[i];
            if (part == "E") {
                // An expression followed by a comma item stops at the comma; one in last place
                // takes the rest. For "send N:-1 , E , E" and the values 1, 2 this gives "1" and
                // then "2".
                bool        toComma = i + 1 < parts.size() && parts[i + 1] == ",";
                std::string e;
                ok = m.expression(toComma, e);
                line.expressions.push_back(e);
            } else if (part.compare(0, 2, "N:") == 0) {
                std::string n;
                ok = m.name(n);
                line.names.push_back(n);
            } else if (part == ",") {
                ok = m.comma();
            } else {
                ok = m.word(part, line.index);
            }
        }
        if (!ok || !m.atEnd())
            continue;
        // Only an expression in last place can still contain a comma. "score 1, 2" matches "score
        // E" with the text "1, 2" and is refused with a message that the form takes 1 value. Later
        // forms are not tried.
        for (const std::string& e : line.expressions)
            if (e.find(',') != std::string::npos) {
                problem = "',' ends an expression in a script line; this form takes " +
                          std::to_string(line.expressions.size()) + " value(s)";
                return false;
            }
        // The forms of send share one op, so the number of values, 0 to 2, is kept in index for
        // the comparison with the engine's instruction.
        if (form.op == kOpSend)
            line.index = int(line.expressions.size());
        out = line;
        return true;
    }
    problem = "no script statement reads '" + text.substr(first) + "'";
    return false;
}

// Checks the script as a whole and goes on after a bad line, so that one run reports the problems
// of later lines too. A script the source does not give passes.
bool qeScriptLint::check(const qeModelScript& script)
{
    if (!script.present)
        return true;
    bool ok = true;
    if (script.text().size() > kMaxScript) {
        mDiagnostics.error(script.where, "script is longer than 65535 bytes");
        ok = false;
    }
    int depth = 0;
    for (size_t i = 0; i < script.lines.size(); ++i) {
        qeSourceLocation where{script.where.file, script.lineNumbers[i]};
        // The call stands before "&& ok" on purpose: the other way round, the first failure would
        // keep later lines from being checked and depth from being updated.
        ok = checkLine(script.lines[i], where, depth) && ok;
    }
    // Gives one message for the script however many 'if' lines are still open.
    if (depth > 0) {
        mDiagnostics.error(script.where, "an 'if' has no 'end'");
        ok = false;
    }
    return ok;
}

// depth is the number of open 'if' lines before this one and is updated for the next. Lines that
// fail to parse return at once and leave it as it was.
bool qeScriptLint::checkLine(const std::string& text, const qeSourceLocation& where, int& depth)
{
    Line        line;
    std::string problem;
    if (!parseLine(text, line, problem)) {
        mDiagnostics.error(where, problem);
        return false;
    }
    if (line.op < 0)
        return true;
    bool ok = true;
    if (line.op == kOpIf)
        ++depth;
    // Tested before the count is lowered. A stray 'end' is reported and depth stays at 0, so a
    // later 'if' is still counted correctly.
    if ((line.op == kOpElse || line.op == kOpEnd) && depth == 0) {
        mDiagnostics.error(where, line.op == kOpElse ? "'else' without 'if'" : "'end' without 'if'");
        ok = false;
    }
    if (line.op == kOpEnd && depth > 0)
        --depth;
    if (line.op >= 5 && line.op <= 9 && line.index > kMaxElement) {
        mDiagnostics.error(where, "d-array elements go from 0 to 99");
        ok = false;
    }
    for (const std::string& e : line.expressions)
        ok = qeExpressionLint::check(e, true, where, mDiagnostics).ok && ok;
    // Which list each quoted name is looked up in, from the form.
    std::vector<int> lists;
    // The first form with this op is enough, because forms that share an op name the same lists in
    // the same order. A new form for an existing op has to keep to that.
    for (const Form& form : kForms) {
        if (form.op != line.op)
            continue;
        for (const std::string& part : items(form.pattern))
            if (part.compare(0, 2, "N:") == 0)
                lists.push_back(std::stoi(part.substr(2)));
        break;
    }
    for (size_t i = 0; i < line.names.size() && i < lists.size(); ++i) {
        const std::string& n = line.names[i];
        if (n.size() > kMaxNameLength) {
            mDiagnostics.error(where, "a name has at most 63 characters");
            ok = false;
        }
        if (lists[i] < 0)
            continue; // send names a message, not a record
        // The lookup uses the lower-case name, so the lists must hold lower-case keys; the message
        // shows the name as written.
        std::string key;
        for (char c : n)
            key += lower(c);
        if (!mNames.lists[lists[i]].count(key)) {
            mDiagnostics.error(where, std::string("no ") + kListNames[lists[i]] + " is named \"" + n + "\"");
            ok = false;
        }
    }
    // The engine is asked only about lines that passed the checks above. The callback must return
    // just the line's own instruction, without a closing one, since exactly one is expected. The
    // size is tested first, so compiled[0] is not read from an empty result. Names are compared by
    // hash, in the order they stand in the line: the first with a, the second with b.
    if (ok && mEngine) {
        std::vector<EngineInstruction> compiled = mEngine(text);
        if (compiled.size() != 1 || compiled[0].op != line.op ||
            (line.op >= 5 && line.op <= 9 && compiled[0].index != line.index) ||
            (line.op == kOpSend && compiled[0].index != line.index) ||
            (line.names.size() > 0 && compiled[0].a != nameHash(line.names[0].c_str())) ||
            (line.names.size() > 1 && compiled[0].b != nameHash(line.names[1].c_str()))) {
            mDiagnostics.error(where,
                               "the engine does not read this line as written (" +
                                   std::to_string(compiled.size()) + " instructions, op " +
                                   (compiled.empty() ? std::string("none") : std::to_string(compiled[0].op)) +
                                   ", expected op " + std::to_string(line.op) + ")");
            ok = false;
        }
    }
    return ok;
}
