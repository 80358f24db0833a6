// The script language: preparation, the keyword table, operand forms and the control flow.
#include "rules/lang/qeScript.h"
#include "rules/format/KorPloMemoryReader.h"
#include "rules/format/QpfWriter.h"
#include "rules/format/qeNameHash.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Names the tables below use; an operand hash is shown as the name it came from.
const char* const kNames[] = {"",     "boom", "big bang", "seq", "minoa",  "shape1", "evt",
                              "song", "anim", "lay",      "pat", "trash1", "piece"};

std::string nameOf(uint32_t hash)
{
    for (const char* name : kNames)
        if (nameHash(name) == hash)
            return name;
    return "#" + std::to_string(hash);
}

void describeOperand(std::string& out, const qeScriptOperand& operand, bool isName)
{
    if (operand.expression != nullptr)
        out += " E(" + operand.expression->source() + ")";
    else if (isName)
        out += " N(" + nameOf(operand.hash) + ")";
}

// One line per instruction, without the final operation 0: "op[/index] operands".
std::string describe(const qeScript& script)
{
    std::string out;
    const auto& code = script.code();
    for (size_t i = 0; i + 1 < code.size(); ++i) {
        const qeScriptInstruction& in = code[i];
        if (!out.empty())
            out += "; ";
        out += std::to_string(in.op);
        if (in.index != 0)
            out += "/" + std::to_string(in.index);
        describeOperand(out, in.a, in.a.hash != 0);
        describeOperand(out, in.b, in.b.hash != 0);
        describeOperand(out, in.c, false);
        if (in.text != nullptr)
            out += std::string(" T(") + in.text.get() + ")";
    }
    return out;
}

std::string compiled(const char* text)
{
    qeScript script;
    script.compileText(text);
    if (!script.empty()) {
        EXPECT_EQ(script.code().back().op, qeScript::kEndOfText) << text;
    }
    return describe(script);
}

// Records the "!" lines a run reaches, and hands out random draws of 0.
struct RecordingHost : qeScriptHost {
    std::string events;
    int         draws = 0;
    float       readVariable(const qeScriptContext&, qeVariableKind kind, uint8_t) override
    {
        if (kind == kVarRandom)
            ++draws;
        return 0.0f;
    }
    void scriptEvent(const char* text, const qeScriptContext&) override
    {
        if (!events.empty())
            events += " ";
        events += text;
    }
};

std::string ran(const char* text, float* localD = nullptr, RecordingHost* givenHost = nullptr)
{
    RecordingHost  ownHost;
    RecordingHost& host = givenHost != nullptr ? *givenHost : ownHost;
    qeScript       script;
    script.compileText(text);
    qeScriptContext context;
    context.localD = localD;
    context.host   = &host;
    script.run(context);
    return host.events;
}

} // namespace

TEST(qeScript, Preparation)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Win\rLose", "win\rlose"},
        {"win\r\r\r  \r\t\rlose\r", "win\rlose"}, // empty lines and the trailing CR go
        {"*comment\rwin", "win"},                 // a comment takes its CR along
        {"  \t* indented comment\rwin", "win"},
        {"win\r*last comment", "win"},
        {"win*not a comment", "win*notacomment"},
        {"Sound \"Big Bang\"", "sound\"big bang\""},    // blanks survive inside quotes
        {"! Hello  World", "! hello  world"},           // and on '!' lines
        {"!say \"a b\" c", "!say \"ab\" c"},            // where a quote clears keeping until the next
        {"sound \"a b\rwin now", "sound\"a b\rwinnow"}, // a CR ends keeping blanks
        {"if d0\r\n  end", "ifd0\rend"},                // CRLF works
        {"win\nlose", "winlose"},                       // LF alone does not end a line
        {"x = 1 ! y", "x=1!y"},                         // '!' keeps blanks only at the line start
        {"*only a comment\r   \r", ""},
        {"", ""},
    };
    for (const auto& [text, prepared] : cases) {
        std::string buffer = text;
        qeScript::prepareText(buffer.data());
        EXPECT_EQ(std::string(buffer.c_str()), prepared) << text;
    }
}

TEST(qeScript, EveryKeywordCompilesToItsOperation)
{
    const std::pair<const char*, const char*> cases[] = {
        {"exit", "1"},
        {"if d0 = 1", "2 E(d0=1)"},
        {"else", "3"},
        {"end", "4"},
        {"set d5 to d+1", "5/5 E(d+1)"},
        {"set phase.d1 to 2", "6/1 E(2)"},
        {"set ph.d2 to 2", "6/2 E(2)"},
        {"set playfield.d3 to 1", "7/3 E(1)"},
        {"set pf.d20 to lines", "7/20 E(lines)"},
        {"set player.d4 to 1", "8/4 E(1)"},
        {"set pl.d5 to 1", "8/5 E(1)"},
        {"set client.d6 to 1", "9/6 E(1)"},
        {"set cl.d7 to 1", "9/7 E(1)"},
        {"set goal to 40", "10 E(40)"},
        {"win", "11"},
        {"lose", "12"},
        {"next level", "13"},
        {"set mino using sticky to \"MinoA\"", "14 N(minoa)"},
        {"set mino using \"Shape1\" to \"MinoA\"", "15 N(shape1) N(minoa)"},
        {"set mino to \"MinoA\"", "16 N(minoa)"},
        {"kill using sticky", "17"},
        {"kill mino using \"Shape1\"", "18 N(shape1)"},
        {"kill mino", "19"},
        {"mark using sticky", "20"},
        {"mark mino using \"Shape1\"", "21 N(shape1)"},
        {"mark mino", "22"},
        {"mark2 using sticky", "23"},
        {"mark2 mino using \"Shape1\"", "24 N(shape1)"},
        {"mark2 mino", "25"},
        {"mark reset", "27"},
        {"mark2 reset", "28"},
        {"mutate mino", "26"},
        {"score reset", "29"},
        {"score 100*level", "30 E(100*level)"},
        {"sound \"Boom\"", "31 N(boom)"},
        {"loop sound \"Boom\",3", "32 N(boom) E(3)"},
        {"music speed 1.5", "35 E(1.5)"},
        {"music \"Song\"", "33 N(song)"},
        {"loop music \"Song\"", "34 N(song)"},
        {"sequence insert \"Seq\" at 2", "38 N(seq) E(2)"},
        {"seqfull insert \"Seq\" at 2", "38 N(seq) E(2)"},
        {"seqpick insert \"Seq\" at 0", "39 N(seq) E(0)"},
        {"sequence \"Seq\" at 1", "36 N(seq) E(1)"},
        {"seqfull \"Seq\" at 1", "36 N(seq) E(1)"},
        {"seqpick \"Seq\" at 1", "37 N(seq) E(1)"},
        {"set bag \"Piece\" to 3", "40 N(piece) E(3)"},
        {"reset bag \"Piece\"", "41 N(piece)"},
        {"shuffle 1", "42 E(1)"},
        {"pattern \"Pat\" at d1, d2", "43 N(pat) E(d1) E(d2)"},
        {"ipattern \"Pat\" at 1,2", "44 N(pat) E(1) E(2)"},
        {"shape \"Shape1\" at mino.x,mino.y+1", "45 N(shape1) E(mino.x) E(mino.y+1)"},
        {"trash \"Trash1\"", "46 N(trash1)"},
        {"layout \"Lay\"", "70 N(lay)"},
        {"mix garbage", "47"},
        {"garbage 2.5", "48 E(2.5)"},
        {"mixed garbage 1", "49 E(1)"},
        {"set ghost to 0.5", "50 E(0.5)"},
        {"event \"Evt\"", "51 N(evt)"},
        {"send \"Evt\"", "52 N(evt)"},
        {"iterate", "53"},
        {"shift left", "54"},
        {"shift right", "55"},
        {"shift up", "56"},
        {"shift down", "57"},
        {"rotate left", "58"},
        {"rotate right", "59"},
        {"rotate up", "60"},
        {"rotate down", "61"},
        {"set pattern to 1", "62 E(1)"},
        {"set gravity to 0", "63 E(0)"},
        {"hold reset", "66"},
        {"hold", "65"},
        {"touch", "64"},
        {"solidify", "67"},
        {"animate \"Anim\"", "68 N(anim)"},
        {"!Evt:Pce:Lck End", "69 T(evt:pce:lck end)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(compiled(text), expected) << text;
}

TEST(qeScript, PrefixMatchesIndexesAndOperandForms)
{
    const std::pair<const char*, const char*> cases[] = {
        // the first keyword that the line starts with decides
        {"endif", "4"},
        {"winner", "11"},
        {"iffy", "2 E(fy)"},
        {"holdit", "65"},
        {"scoreboard", "30 E(board)"},
        {"SCORE RESET", "29"},
        // the # index: digits modulo 256, none gives 0
        {"setdto3", "5 E(3)"},
        {"setd12to1", "5/12 E(1)"},
        {"setd300to1", "5/44 E(1)"},
        {"setd256to1", "5 E(1)"},
        // send counts its expressions
        {"send \"Evt\",1", "52/1 N(evt) E(1)"},
        {"send \"Evt\",1,2", "52/2 N(evt) E(1) E(2)"},
        {"send \"Evt\",,", "52/2 N(evt) E() E()"},
        // separators are counted, not read
        {"loop sound \"Boom\"x3", "32 N(boom) E(3)"},
        {"sequence \"Seq\"xy2", "36 N(seq) E(2)"},
        {"set mino using \"Shape1\"##\"MinoA\"", "15 N(shape1) N(minoa)"},
        // names keep their blanks and are hashed in lower case
        {"sound \"Big Bang\"", "31 N(big bang)"},
        // a keyword without its operands gets empty ones, and nothing is read past the line
        {"sound\rwin", "31 N(); 11"},
        {"sound \"Boom\rwin", "31 N(boom); 11"},
        {"loop sound \"Boom\"\rwin", "32 N(boom) E(); 11"},
        {"pattern \"Pat\"", "43 N(pat) E() E()"},
        {"pattern \"Pat\" at 1\rwin", "43 N(pat) E(1) E(); 11"},
        {"set mino using \"Shape1\"", "15 N(shape1) N()"},
        {"set d1 to", "5/1 E()"},
        {"sound", "31 N()"},
        // a comma ends an expression; what follows it on the line is ignored
        {"score 1,2", "30 E(1)"},
        // lines that compile to nothing
        {"!", ""},
        {"bogus line", ""},
        {"win\nlose", "11"},
        {"win\r\nlose\r\n", "11; 12"},
        {"* comment\r\r  \r", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(compiled(text), expected) << text;

    // A name of any length is hashed whole.
    std::string longName(300, 'n');
    qeScript    script;
    script.compileText(("event \"" + longName + "\"").c_str());
    ASSERT_EQ(script.code().size(), 2u);
    EXPECT_EQ(script.code()[0].a.hash, nameHash(longName.c_str()));
}

TEST(qeScript, ControlFlow)
{
    const std::pair<const char*, const char*> cases[] = {
        {"!a\r!b", "a b"},
        {"if 1\r!a\relse\r!b\rend\r!c", "a c"},
        {"if 0\r!a\relse\r!b\rend\r!c", "b c"},
        {"if 0\r!a\rend\r!c", "c"},
        // a false if passes over a nested block, its else included
        {"if 0\r!a\rif 1\r!b\relse\r!c\rend\relse\r!d\rend\r!e", "d e"},
        {"if 1\rif 0\r!a\relse\r!b\rend\r!c\relse\r!d\rend\r!e", "b c e"},
        {"if 1\rif 1\r!a\relse\r!b\rend\relse\r!c\rend\r!d", "a d"},
        // exit ends the run; one in a skipped block does not
        {"!a\rexit\r!b", "a"},
        {"if 0\rexit\rend\r!a", "a"},
        // no nesting check: a missing end skips to the end, a second else skips to the end
        {"if 0\r!a\r!b", ""},
        {"if 0\r!a\relse\r!b", "b"},
        {"if 1\r!a\relse\r!b\relse\r!c\rend\r!d", "a d"},
        {"if 0\r!a\relse\r!b\relse\r!c\rend\r!d", "b d"},
        {"end\r!a\rend\r!b", "a b"},
        {"else\r!a\rend\r!b", "b"},
        // conditions are values: anything but 0 is true
        {"if -0.5\r!neg\rend", "neg"},
        {"if 1/3-1/3\r!zero\rend", ""},
        // the local d-array belongs to the run
        {"set d1 to 5\rif d1=5\r!five\rend", "five"},
        {"set d1 to 5\rset d1 to d1*2\rif d1=10\r!ten\rend", "ten"},
        {"set d1 to 5 ; a trailing comment\rif d1=5\r!five\rend", "five"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ran(text), expected) << text;
}

TEST(qeScript, RunsOnACopyOfTheCallersLocalValues)
{
    float localD[kDArraySize] = {};
    localD[2]                 = 3.0f;
    EXPECT_EQ(ran("if d2=3\r!copied\rend\rset d2 to 7\rif d2=7\r!changed\rend", localD), "copied changed");
    EXPECT_EQ(localD[2], 3.0f); // the caller's values are not changed

    // Index 100 and up: the expression is evaluated (it may draw) but nothing is written.
    RecordingHost host;
    EXPECT_EQ(ran("set d100 to x\rset d355 to x\rif d99=0\r!safe\rend", localD, &host), "safe");
    EXPECT_EQ(host.draws, 2);

    // Without a host a "!" line has nobody to tell; an empty script does nothing.
    qeScript script;
    script.compileText("!nobody\rset d1 to 1");
    qeScriptContext context;
    script.run(context);
    qeScript none;
    none.run(context);
    EXPECT_TRUE(none.empty());
}

TEST(qeScript, LoadAndEmit)
{
    QpfWriter out;
    out.script("");
    out.script("* only a comment\r");
    out.script("If Level > 2\r\n  !Evt:Win\r\nEnd");
    KorPloMemoryReader in(out.data().data(), uint32_t(out.size()));
    qeScript           script;
    script.compileText("win");
    EXPECT_TRUE(script.load(in));
    EXPECT_TRUE(script.empty()); // no text: no script
    EXPECT_TRUE(script.load(in));
    EXPECT_TRUE(script.empty()); // nothing left after preparation
    EXPECT_TRUE(script.load(in));
    EXPECT_EQ(describe(script), "2 E(level>2); 69 T(evt:win); 4");
    EXPECT_EQ(script.source(), "If Level > 2\r\n  !Evt:Win\r\nEnd");
    QpfWriter again;
    script.emit(again);
    const std::vector<uint8_t>& all = out.data();
    EXPECT_EQ(std::vector<uint8_t>(all.end() - long(again.size()), all.end()), again.data());

    // A text cut short gives no script.
    std::vector<uint8_t> cut = {0x00, 0x10, 'w', 'i', 'n'};
    KorPloMemoryReader   cutIn(cut.data(), uint32_t(cut.size()));
    EXPECT_TRUE(script.load(cutIn));
    EXPECT_TRUE(script.empty());
}
