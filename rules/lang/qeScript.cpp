// qeScript: rule scripts, compiled from line-based texts and run on a script context.
#include "rules/lang/qeScript.h"

#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/format/qeNameHash.h"

#include <cstring>

namespace {

// Turns a rule script's text into a flat list of instructions and holds the state of one run.
// compileText keeps the original text as the source, prepares a copy and compiles that. compile
// matches each line against the keyword table, whose form picks the readers that walk the rest of
// the line and fill the operands. Preparation must come first, because the keywords are lower-case
// and contain no blanks. A run evaluates operands on its own copy of the context and fills a local
// array only when one is to be written.
constexpr char kCR = '\r';

// How the operands of a keyword are written after it.
enum class Form : uint8_t {
    None,  // nothing
    E,     // expression
    N,     // "name"
    NsE,   // "name" + one separator + expression
    NssE,  // "name" + two separators + expression
    NssEE, // "name" + two separators + expression , expression
    NssN,  // "name" + two separators + "name"
    Send,  // "name" [, expression [, expression]]
    Text,  // the rest of the line
};

// Several spellings may share one operation: "setph.d#to" and "setphase.d#to" both give
// kSetPhaseD, so the instruction does not tell which was written.
struct Keyword {
    const char* text; // '#' reads a decimal index
    uint16_t    op;
    Form        form;
};

// Tried in this order; the first prefix that matches decides the line, so a keyword that starts
// like a later one must stand before it ("scorereset" before "score").
constexpr Keyword kKeywords[] = {
    {"exit", qeScript::kExit, Form::None},
    {"if", qeScript::kIf, Form::E},
    {"else", qeScript::kElse, Form::None},
    {"end", qeScript::kEnd, Form::None},
    {"setd#to", qeScript::kSetLocalD, Form::E},
    {"setphase.d#to", qeScript::kSetPhaseD, Form::E},
    {"setph.d#to", qeScript::kSetPhaseD, Form::E},
    {"setplayfield.d#to", qeScript::kSetPlayfieldD, Form::E},
    {"setpf.d#to", qeScript::kSetPlayfieldD, Form::E},
    {"setplayer.d#to", qeScript::kSetPlayerD, Form::E},
    {"setpl.d#to", qeScript::kSetPlayerD, Form::E},
    {"setclient.d#to", qeScript::kSetClientD, Form::E},
    {"setcl.d#to", qeScript::kSetClientD, Form::E},
    {"setgoalto", qeScript::kSetGoal, Form::E},
    {"win", qeScript::kWin, Form::None},
    {"lose", qeScript::kLose, Form::None},
    {"nextlevel", qeScript::kNextLevel, Form::None},
    {"setminousingstickyto", qeScript::kSetMinoSticky, Form::N},
    {"setminousing", qeScript::kSetMinoShape, Form::NssN},
    {"setminoto", qeScript::kSetMino, Form::N},
    {"killusingsticky", qeScript::kKillSticky, Form::None},
    {"killminousing", qeScript::kKillShape, Form::N},
    {"killmino", qeScript::kKillMino, Form::None},
    {"markusingsticky", qeScript::kMarkSticky, Form::None},
    {"markminousing", qeScript::kMarkShape, Form::N},
    {"markmino", qeScript::kMarkMino, Form::None},
    {"mark2usingsticky", qeScript::kMark2Sticky, Form::None},
    {"mark2minousing", qeScript::kMark2Shape, Form::N},
    {"mark2mino", qeScript::kMark2Mino, Form::None},
    {"markreset", qeScript::kMarkReset, Form::None},
    {"mark2reset", qeScript::kMark2Reset, Form::None},
    {"mutatemino", qeScript::kMutateMino, Form::None},
    {"scorereset", qeScript::kScoreReset, Form::None},
    {"score", qeScript::kScore, Form::E},
    {"sound", qeScript::kSound, Form::N},
    {"loopsound", qeScript::kLoopSound, Form::NsE},
    {"musicspeed", qeScript::kMusicSpeed, Form::E},
    {"music", qeScript::kMusic, Form::N},
    {"loopmusic", qeScript::kLoopMusic, Form::N},
    {"sequenceinsert", qeScript::kSequenceInsert, Form::NssE},
    {"seqfullinsert", qeScript::kSequenceInsert, Form::NssE},
    {"seqpickinsert", qeScript::kSequencePickInsert, Form::NssE},
    {"sequence", qeScript::kSequence, Form::NssE},
    {"seqfull", qeScript::kSequence, Form::NssE},
    {"seqpick", qeScript::kSequencePick, Form::NssE},
    {"setbag", qeScript::kSetBag, Form::NssE},
    {"resetbag", qeScript::kResetBag, Form::N},
    {"shuffle", qeScript::kShuffle, Form::E},
    {"pattern", qeScript::kPattern, Form::NssEE},
    {"ipattern", qeScript::kImmediatePattern, Form::NssEE},
    {"shape", qeScript::kShapeTest, Form::NssEE},
    {"trash", qeScript::kTrash, Form::N},
    {"layout", qeScript::kLayout, Form::N},
    {"mixgarbage", qeScript::kMixGarbage, Form::None},
    {"garbage", qeScript::kGarbage, Form::E},
    {"mixedgarbage", qeScript::kMixedGarbage, Form::E},
    {"setghostto", qeScript::kSetGhost, Form::E},
    {"event", qeScript::kEvent, Form::N},
    {"send", qeScript::kSend, Form::Send},
    {"iterate", qeScript::kIterate, Form::None},
    {"shiftleft", qeScript::kShiftLeft, Form::None},
    {"shiftright", qeScript::kShiftRight, Form::None},
    {"shiftup", qeScript::kShiftUp, Form::None},
    {"shiftdown", qeScript::kShiftDown, Form::None},
    {"rotateleft", qeScript::kRotateLeft, Form::None},
    {"rotateright", qeScript::kRotateRight, Form::None},
    {"rotateup", qeScript::kRotateUp, Form::None},
    {"rotatedown", qeScript::kRotateDown, Form::None},
    {"setpatternto", qeScript::kSetPattern, Form::E},
    {"setgravityto", qeScript::kSetGravity, Form::E},
    {"holdreset", qeScript::kHoldReset, Form::None},
    {"hold", qeScript::kHold, Form::None},
    {"touch", qeScript::kTouch, Form::None},
    {"solidify", qeScript::kSolidify, Form::None},
    {"animate", qeScript::kAnimate, Form::N},
    {"!", qeScript::kScriptEvent, Form::Text},
};

// Both ends are needed: prepared text has a CR between lines but none after the last, which stops
// at the NUL.
bool endsLine(char c)
{
    return c == '\0' || c == kCR;
}

// Matches a keyword at the start of a line; answers the text after it, or null. A '#' reads
// decimal digits modulo 256 into index.
const char* matchKeyword(const char* line, const char* keyword, uint16_t& index)
{
    const char* p = line;
    for (const char* k = keyword; *k != '\0'; ++k) {
        if (*k == '#') {
            unsigned value = 0;
            // Reducing at every digit keeps long numbers from overflowing: "setd300to" gives 3,
            // 30, then 300 % 256 = 44. No digits at all still match and give index 0.
            while (*p >= '0' && *p <= '9')
                value = (value * 10 + unsigned(*p++ - '0')) % 256;
            index = uint16_t(value);
            continue;
        }
        // No keyword contains a CR or NUL, so the comparison fails at the end of a line and never
        // reads past it.
        if (*p != *k)
            return nullptr;
        ++p;
    }
    return p;
}

// Steps over separator characters without examining them, but never over the end of a line.
const char* skip(const char* p, int count)
{
    for (int i = 0; i < count && !endsLine(*p); ++i)
        ++p;
    return p;
}

// A quoted name: the opening quote is passed over unexamined, the name runs to the closing quote
// (which is consumed) or to the end of the line; it is hashed whole.
const char* readName(const char* p, uint32_t& hash)
{
    // Using skip keeps a keyword that ends its line from taking its name out of the next line; the
    // name is then empty and the hash is that of zero characters.
    p                 = skip(p, 1);
    const char* start = p;
    while (!endsLine(*p) && *p != '"')
        ++p;
    hash = nameHash(start, size_t(p - start));
    if (*p == '"')
        ++p;
    return p;
}

// Answers where the expression stopped: at a comma, a CR or the NUL, which the caller still has to
// step over. Bad grammar does not drop the line, since the operand then holds an empty expression
// that evaluates to 0.
const char* readExpression(const char* p, qeScriptOperand& operand)
{
    operand.expression = std::make_unique<qeExpression>();
    const char* end    = p;
    operand.expression->compileLine(p, &end);
    return end;
}

} // namespace

bool qeScript::load(KorPloInputStream& in)
{
    std::unique_ptr<char[]> text = in.readString16Alloc();
    if (text == nullptr) {
        mCode.clear();
        mSource.clear();
        return true;
    }
    compileText(text.get());
    return true;
}

// Writes the text as it was before preparation, so comments, capitals and blanks survive. After a
// direct call of compile there is no source and an empty text is written.
void qeScript::emit(QpfWriter& out) const
{
    out.script(mSource);
}

void qeScript::compileText(const char* text)
{
    // Copying before anything is cleared lets the caller pass this script's own source text.
    std::string source   = text != nullptr ? text : "";
    std::string prepared = source;
    prepareText(prepared.data());
    compile(prepared.c_str());
    // Stored last because compile clears the source.
    mSource = std::move(source);
}

// Works in place because the write position never passes the read position. For example, "If d1",
// an empty line, "* note" and "End" become "ifd1", CR, "end".
void qeScript::prepareText(char* text)
{
    bool   inComment  = false;
    bool   keepBlanks = false;
    size_t written    = 0; // characters written on the current line
    char*  out        = text;
    for (const char* in = text; *in != '\0'; ++in) {
        unsigned char c = static_cast<unsigned char>(*in);
        // Lower-cases before any other test, so quoted names are also hashed in lower case.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (inComment) {
            if (c == kCR)
                inComment = false;
            continue;
        }
        // Dropped blanks do not count as written, so an indented '*' still starts a comment, while
        // one later in a line, as in a product, is kept.
        if (c == '*' && written == 0) {
            inComment = true;
            continue;
        }
        if (c == kCR) {
            if (written > 0)
                *out++ = kCR;
            written    = 0;
            keepBlanks = false;
            continue;
        }
        if (c < 32)
            continue;
        // Only a '!' that comes first on its line keeps the blanks; one inside an expression is an
        // ordinary character.
        if (c == '!' && written == 0)
            keepBlanks = true;
        else if (c == ' ' && !keepBlanks)
            continue;
        else if (c == '"')
            keepBlanks = !keepBlanks;
        *out++ = char(c);
        ++written;
    }
    // Drops the separator left behind when the text ended with a CR or with only comments and
    // empty lines after it.
    if (out > text && out[-1] == kCR)
        --out;
    *out = '\0';
}

void qeScript::compile(const char* text)
{
    mCode.clear();
    mSource.clear();
    size_t lines = 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == kCR)
            ++lines;
    // Room for one more line than there are CRs, plus the closing instruction: "ifd1", CR, "end"
    // has one CR and needs 3 entries.
    mCode.reserve(lines + 2);

    const char* line = text;
    while (*line != '\0') {
        for (const Keyword& keyword : kKeywords) {
            // Reset for each keyword, because a failed match may already have stored digits here.
            uint16_t    index = 0;
            const char* p     = matchKeyword(line, keyword.text, index);
            if (p == nullptr)
                continue;
            qeScriptInstruction in;
            in.op     = keyword.op;
            in.index  = index;
            bool keep = true;
            switch (keyword.form) {
            case Form::None:
                break;
            case Form::E:
                p = readExpression(p, in.a);
                break;
            case Form::N:
                p = readName(p, in.a.hash);
                break;
            case Form::NsE:
                p = readExpression(skip(readName(p, in.a.hash), 1), in.b);
                break;
            case Form::NssE:
                // The two characters after the name are passed unread: in setbag"i"to3 the name
                // ends before "to", and the expression starts at the 3.
                p = readExpression(skip(readName(p, in.a.hash), 2), in.b);
                break;
            case Form::NssEE:
                p = readExpression(skip(readName(p, in.a.hash), 2), in.b);
                // The first expression stops on the comma, so one step reaches the second. If the
                // line ended instead, skip stays there and the second expression is empty.
                p = readExpression(skip(p, 1), in.c);
                break;
            case Form::NssN:
                p = readName(skip(readName(p, in.a.hash), 2), in.b.hash);
                break;
            case Form::Send:
                p = readName(p, in.a.hash);
                // Here the comma is examined, since both expressions are optional: send"a",5 sets
                // index 1 and leaves c without an expression, which value reads as 0.
                if (*p == ',') {
                    p        = readExpression(p + 1, in.b);
                    in.index = 1;
                    if (*p == ',') {
                        p        = readExpression(p + 1, in.c);
                        in.index = 2;
                    }
                }
                break;
            case Form::Text: {
                const char* end = p;
                while (!endsLine(*end))
                    ++end;
                // A bare "!" has no text to report and produces no instruction.
                keep = end > p;
                if (keep) {
                    size_t length = size_t(end - p);
                    in.text.reset(new char[length + 1]);
                    std::memcpy(in.text.get(), p, length);
                    in.text[length] = '\0';
                }
                break;
            }
            }
            if (keep)
                mCode.push_back(std::move(in));
            // Leaves the table even when nothing was stored, so a later keyword cannot claim the
            // same line.
            break;
        }
        // Moves on from the start of the line, not from where the operands ended, so leftover text
        // is ignored and a line without a keyword is passed over.
        while (!endsLine(*line))
            ++line;
        if (*line == kCR)
            ++line;
    }
    // The default instruction has operation 0 and closes the code. A text whose lines all fail to
    // match still gets it, so empty() is true only for an empty text.
    if (text[0] != '\0')
        mCode.emplace_back();
}

// caller is kept by reference, so the context must outlive the run.
qeScriptRun::qeScriptRun(const qeScriptContext& callerContext) : caller(callerContext), work(callerContext) {}

float* qeScriptRun::localD()
{
    // The copy happens once, at the first call; later calls must not repeat it or they would undo
    // the run's own writes. From then on work points into this object, so a copied run would still
    // refer to the first one's array.
    if (!mOwnLocal) {
        if (caller.localD != nullptr)
            std::memcpy(mLocalD, caller.localD, sizeof mLocalD);
        else
            std::memset(mLocalD, 0, sizeof mLocalD);
        work.localD = mLocalD;
        mOwnLocal   = true;
    }
    return mLocalD;
}

// Evaluates on work rather than caller, so values written through localD are seen by the
// expressions that follow.
float qeScriptRun::value(const qeScriptOperand& operand) const
{
    return operand.expression != nullptr ? operand.expression->evaluate(work, 1) : 0.0f;
}
