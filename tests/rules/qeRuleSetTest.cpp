// The rule-file container: magic, tags, list chunks, the object prefix, reports and the writer.
#include "rules/match/qeRuleSet.h"
#include "rules/format/KorPloMemoryReader.h"
#include "rules/format/QpfWriter.h"
#include "rules/format/qeNameHash.h"
#include "rules/format/qeObject.h"

#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Collects every report the rule set sends to its error callback, formatted.
struct ReportLog {
    std::vector<std::string> texts;

    // A plain static function, because the rule set takes a function pointer and an untyped user
    // pointer; user must be the ReportLog that attach() registered.
    static void callback(const qeRuleSet&, const char* format, va_list args, void* user)
    {
        char text[512];
        // The text is formatted here, while args is still valid: a va_list cannot be kept and read
        // after the call returns.
        std::vsnprintf(text, sizeof text, format, args);
        static_cast<ReportLog*>(user)->texts.push_back(text);
    }
    // Hands over the log's own address, so the log must stay where it is for as long as the rule
    // set may report.
    void attach(qeRuleSet& rules) { rules.setErrorCallback(&ReportLog::callback, this); }
};

// A listed record of the shape every rule record has: the prefix, then its own fields. A value
// of 0xDEAD makes it refuse, like a record that finds a bad id.
class TestRecord : public qeObject {
public:
    uint32_t value        = 0;
    uint16_t chunkVersion = 0;
    void*    context      = nullptr;

    // Reads in the order emit() writes. version is the chunk's, not the object's own version byte,
    // which loadPrefix() consumes. The return value decides whether loadList() keeps the record.
    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t version, void* loadContext)
    {
        loadPrefix(in);
        value        = in.readU32();
        chunkVersion = version;
        context      = loadContext;
        // The check comes after the whole record has been read, so id() is already known and the
        // report can name it, as in "record 2 refused". fail() answers false, which becomes the
        // answer of load().
        if (value == 0xDEAD)
            return rules.fail("record %u refused", unsigned(id()));
        return true;
    }
    // The counterpart of load(), without the object letter: the caller writes that first, since
    // the letter belongs to the list framing. With objectVersion 2 the prefix grows by four bytes.
    void emit(QpfWriter& out, uint8_t objectVersion = 1) const
    {
        emitPrefix(out, objectVersion);
        out.u32(value);
    }
};

// The letter 's' must stand before each object of the list, and "sfx" is the chunk name quoted in
// the report about an unknown letter, whatever tag the bytes carry.
const qeListChunk kTestChunk = {'s', "sfx", "new qeSFX failed"};

// Reads a list chunk from bytes that begin at its header (after the tag).
bool readList(qeRuleSet& rules, const std::vector<uint8_t>& bytes, qeObjectList& list,
              void* context = nullptr)
{
    KorPloMemoryReader in(bytes.data(), uint32_t(bytes.size()));
    in.skip(4); // the tag
    return rules.loadList<TestRecord>(in, list, kTestChunk, context);
}

// Walks n links from the head, so 0 gives the first object, and a position past the end gives null
// instead of running off the list. The cast is unchecked, so the list must hold TestRecords.
TestRecord* recordAt(const qeObjectList& list, int n)
{
    qeObject* object = list.first();
    while (object != nullptr && n-- > 0)
        object = object->next();
    return static_cast<TestRecord*>(object);
}

bool loadBytes(qeRuleSet& rules, const std::vector<uint8_t>& bytes)
{
    KorPloMemoryReader in(bytes.data(), uint32_t(bytes.size()));
    return rules.load(in, nullptr);
}

} // namespace

TEST(qeRuleSet, ContainerFramingAndTopLevelReports)
{
    struct Case {
        const char*          name;
        std::vector<uint8_t> bytes;
        bool                 loads;
        const char*          report; // null: no report
    };
    // Tags are read as big-endian words: "zork" is 7a 6f 72 6b and is reported as 7a6f726b.
    // Reading past the end gives 0, so a file that stops after its magic yields tag 00000000, and
    // so does one that has just three of the four end-tag letters. The end tag stops the load,
    // which is why the two 0xFF bytes behind it do no harm.
    const Case cases[] = {
        {"magic and end tag only", {'q', 'p', 'f', '2', 'x', 'x', 'x', 'x'}, true, nullptr},
        {"padding after the end tag is not read",
         {'q', 'p', 'f', '2', 'x', 'x', 'x', 'x', 0xFF, 0xFF},
         true,
         nullptr},
        {"wrong magic",
         {'q', 'p', 'f', '1', 'x', 'x', 'x', 'x'},
         false,
         "input doesn't seem to be a QPF2 file"},
        {"magic in the wrong byte order",
         {'2', 'f', 'p', 'q', 'x', 'x', 'x', 'x'},
         false,
         "input doesn't seem to be a QPF2 file"},
        {"empty input", {}, false, "input doesn't seem to be a QPF2 file"},
        {"no end tag reads tag 0",
         {'q', 'p', 'f', '2'},
         false,
         "encountered unknown chunk at the toplevel; chunk id is 00000000"},
        {"end tag cut short",
         {'q', 'p', 'f', '2', 'x', 'x', 'x'},
         false,
         "encountered unknown chunk at the toplevel; chunk id is 00000000"},
        {"unknown tag",
         {'q', 'p', 'f', '2', 'z', 'o', 'r', 'k', 'x', 'x', 'x', 'x'},
         false,
         "encountered unknown chunk at the toplevel; chunk id is 7a6f726b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qeRuleSet rules;
        ReportLog log;
        log.attach(rules);
        EXPECT_EQ(loadBytes(rules, c.bytes), c.loads);
        if (c.report == nullptr) {
            EXPECT_TRUE(log.texts.empty());
            EXPECT_EQ(rules.lastReport(), "");
        } else {
            // ASSERT rather than EXPECT: the next line indexes texts[0], which must not be reached
            // with an empty vector.
            ASSERT_EQ(log.texts.size(), 1u);
            EXPECT_EQ(log.texts[0], c.report);
            EXPECT_EQ(rules.lastReport(), c.report);
        }
    }
}

TEST(qeRuleSet, LoadRewindsTheStreamAndReportsWithoutACallback)
{
    std::vector<uint8_t> bytes = {'q', 'p', 'f', '2', 'x', 'x', 'x', 'x'};
    KorPloMemoryReader   in(bytes.data(), uint32_t(bytes.size()));
    // Position 6 is in the middle of the end tag. From there no magic could be found, so the load
    // succeeds because load() itself goes back to the start of the stream.
    in.skip(6);
    qeRuleSet rules;
    EXPECT_TRUE(rules.load(in, nullptr));

    std::vector<uint8_t> bad = {'Q', 'P', 'F', '2'};
    KorPloMemoryReader   badIn(bad.data(), uint32_t(bad.size()));
    EXPECT_FALSE(rules.load(badIn, nullptr)); // no callback: only the answer and the text
    EXPECT_EQ(rules.lastReport(), "input doesn't seem to be a QPF2 file");
}

TEST(qeRuleSet, ReportHelpersFormatTheirTexts)
{
    qeRuleSet rules;
    ReportLog log;
    log.attach(rules);
    // The four helpers answer false, so a loader can report and give up in one statement, as
    // TestRecord::load() does with fail().
    EXPECT_FALSE(rules.unknownChunk("sfx", 'q', 3));
    EXPECT_FALSE(rules.expressionFailed("controlsdata", "enable-hold"));
    EXPECT_FALSE(rules.scriptFailed("level", "begin"));
    EXPECT_FALSE(rules.fail("new %s failed", "qeSFX"));
    ASSERT_EQ(log.texts.size(), 4u);
    EXPECT_EQ(log.texts[0],
              "Encountered unknown chunk Id 71('q') while reading sfx chunk (chunk version 3).");
    EXPECT_EQ(log.texts[1], "failed to load an expression for enable-hold in controlsdata");
    EXPECT_EQ(log.texts[2], "failed to load a script for begin in level");
    EXPECT_EQ(log.texts[3], "new qeSFX failed");
}

TEST(qeRuleSet, ListChunkWrittenByHandReadsObjectsInOrder)
{
    // Written byte by byte, so that the writer and the reader cannot share one mistake.
    const std::vector<uint8_t> bytes = {
        's',  'n',  'd',  's',        // tag (skipped by readList)
        0x7F, 0xAA, 0xBB, 0xCC, 0xDD, // skipped byte and word
        0x00, 0x02,                   // chunk version 2
        's',                          // object letter
        0x01,                         // object version 1: no skipped word
        0x03, 'B',  'o',  'p',        // name
        0x00, 0x00, 0x00, 0x07,       // id
        0x00, 0x00, 0x01, 0x00,       // the record's value
        's',
        0x02, // object version 2: four skipped bytes
        0xEE, 0xEE, 0xEE, 0xEE,
        0x00,                   // no name
        0x12, 0x34, 0x56, 0x78, // id
        0x00, 0x00, 0x00, 0x2A, 'x',
    };
    qeRuleSet    rules;
    qeObjectList list;
    int          marker = 0;
    ASSERT_TRUE(readList(rules, bytes, list, &marker));
    ASSERT_EQ(list.count(), 2);
    TestRecord* first  = recordAt(list, 0);
    TestRecord* second = recordAt(list, 1);
    EXPECT_STREQ(first->name(), "Bop");
    // The hash ignores case, so "Bop" in the file is found under "bop" and "BOP".
    EXPECT_EQ(first->nameHash(), nameHash("bop"));
    EXPECT_EQ(first->id(), 7u);
    EXPECT_EQ(first->value, 0x100u);
    EXPECT_EQ(first->chunkVersion, 2);
    EXPECT_EQ(first->context, &marker);
    // A name of length 0 is stored as null, not as an empty string, but its hash is still that of
    // the empty string. Code that prints names has to allow for the null.
    EXPECT_EQ(second->name(), nullptr);
    EXPECT_EQ(second->nameHash(), nameHash(""));
    EXPECT_EQ(second->id(), 0x12345678u);
    EXPECT_EQ(second->value, 42u);
    EXPECT_EQ(list.findByHash(nameHash("BOP")), first);
    EXPECT_EQ(list.findById(0x12345678u), second);

    // The writer gives exactly these bytes.
    QpfWriter out;
    out.beginList("snds", 2);
    out.letter('s');
    first->emit(out);
    out.letter('s');
    second->emit(out, 2);
    out.endList();
    std::vector<uint8_t> expected = bytes;
    expected[4]                   = 0;                         // the writer writes its skipped
    expected[5] = expected[6] = expected[7] = expected[8] = 0; // fields as zeros
    // Offsets 27 to 30 are the four 0xEE bytes behind the second object's version byte. The first
    // object has version 1 and no such bytes, so nothing else in the objects needs changing.
    expected[27] = expected[28] = expected[29] = expected[30] = 0;
    EXPECT_EQ(out.data(), expected);
    EXPECT_TRUE(out.ok());
}

TEST(qeRuleSet, ListChunkFailures)
{
    struct Case {
        const char*                     name;
        std::function<void(QpfWriter&)> body; // after the list header
        int                             kept; // objects left in the list
        const char*                     report;
    };
    auto record = [](QpfWriter& out, uint32_t id, uint32_t value) {
        out.letter('s');
        out.objectPrefix("r", id, 1);
        out.u32(value);
    };
    // A refusal ends the whole list: in the third case record 3 is valid but is not read, so the
    // count stays at 1. In the last case the data stops after one record, and the 0 read past the
    // end is taken as the next letter; since 0 cannot be printed, the report shows '?'.
    const Case cases[] = {
        {"first letter x gives an empty list", [](QpfWriter& out) { out.endList(); }, 0, nullptr},
        {"foreign letter",
         [&](QpfWriter& out) {
             record(out, 1, 5);
             out.letter('q');
         },
         1, "Encountered unknown chunk Id 71('q') while reading sfx chunk (chunk version 4)."},
        {"refusing object is not appended, earlier ones stay",
         [&](QpfWriter& out) {
             record(out, 1, 5);
             record(out, 2, 0xDEAD);
             record(out, 3, 5);
             out.endList();
         },
         1, "record 2 refused"},
        {"truncated list reads letter 0, shown as '?'", [&](QpfWriter& out) { record(out, 1, 5); }, 1,
         "Encountered unknown chunk Id 00('?') while reading sfx chunk (chunk version 4)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QpfWriter out;
        out.beginList("snds", 4);
        c.body(out);
        qeRuleSet rules;
        ReportLog log;
        log.attach(rules);
        qeObjectList list;
        EXPECT_EQ(readList(rules, out.data(), list), c.report == nullptr);
        EXPECT_EQ(list.count(), c.kept);
        if (c.report != nullptr) {
            ASSERT_EQ(log.texts.size(), 1u);
            EXPECT_EQ(log.texts[0], c.report);
        }
    }
}

TEST(qeRuleSet, ListExtensionAndFinishRunAroundTheObjects)
{
    QpfWriter out;
    out.beginList("mino", 3);
    out.u16(0xBEEF); // the extension's own field
    out.letter('s');
    out.objectPrefix("a", 1);
    out.u32(9);
    out.endList();
    KorPloMemoryReader in(out.data().data(), uint32_t(out.size()));
    in.skip(4);
    qeRuleSet                rules;
    qeObjectList             list;
    std::vector<std::string> steps;
    bool                     ok = rules.loadList<TestRecord>(
        in, list, kTestChunk, nullptr,
        [&](uint16_t version) {
            // The extension reads from the same stream as the list and must take exactly its own
            // two bytes, or the first object letter would be looked for in the wrong place. 0xBEEF
            // is 48879 in decimal.
            steps.push_back("extension v" + std::to_string(version) + " " + std::to_string(in.readU16()));
            return true;
        },
        [&] { steps.push_back("finish with " + std::to_string(list.count())); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(steps, (std::vector<std::string>{"extension v3 48879", "finish with 1"}));

    // A failing extension ends the chunk before any object.
    KorPloMemoryReader again(out.data().data(), uint32_t(out.size()));
    again.skip(4);
    qeObjectList none;
    EXPECT_FALSE(
        rules.loadList<TestRecord>(again, none, kTestChunk, nullptr, [](uint16_t) { return false; }));
    EXPECT_EQ(none.count(), 0);
}

TEST(qeRuleSet, ListWithTwoLettersThroughTheFraming)
{
    // Lists whose objects come in two classes (patterns) give their own object callback.
    QpfWriter out;
    out.beginList("ptrn", 1);
    for (char letter : {'r', 's', 'r'}) {
        out.letter(letter);
        out.objectPrefix(nullptr, uint32_t(letter));
        out.u32(0);
    }
    out.endList();
    KorPloMemoryReader in(out.data().data(), uint32_t(out.size()));
    in.skip(4);
    qeRuleSet    rules;
    qeObjectList list;
    std::string  letters;
    EXPECT_TRUE(rules.loadListChunk(in, "pattern", {},
                                    [&](uint8_t letter, uint16_t version) {
                                        // NotMine tells the framing that this callback does not
                                        // know the letter. The end letter needs no case here: the
                                        // chunk still ends well with just 'r' and 's' accepted.
                                        if (letter != 'r' && letter != 's')
                                            return qeListObject::NotMine;
                                        auto* record = new TestRecord;
                                        // The answer can be ignored because the records written
                                        // above have value 0, and load() refuses only 0xDEAD.
                                        record->load(rules, in, version, nullptr);
                                        list.append(record);
                                        letters += char(letter);
                                        return qeListObject::Loaded;
                                    },
                                    {}));
    EXPECT_EQ(letters, "rsr");
    EXPECT_EQ(list.count(), 3);
}

TEST(qeRuleSet, ObjectPrefixVersionsRoundTrip)
{
    struct Case {
        const char* name;
        uint8_t     version;
        size_t      bytes; // written size of the prefix
    };
    // A prefix is the version byte, four more bytes when the version is above 1, the name's length
    // byte, the name and the four-byte id. "Some Name" has 9 characters, which gives 15 bytes in
    // version 1 and 19 in version 2. Version 255 has the same layout as 2.
    const Case cases[] = {
        {"Some Name", 1, 1 + 1 + 9 + 4},
        {"Some Name", 2, 1 + 4 + 1 + 9 + 4},
        {"", 1, 1 + 1 + 4},
        {"x", 255, 1 + 4 + 1 + 1 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(c.version));
        TestRecord written;
        written.setName(c.name);
        written.setId(0xA1B2C3D4u);
        written.value = 77;
        QpfWriter out;
        written.emit(out, c.version);
        EXPECT_EQ(out.size(), c.bytes + 4);
        TestRecord         read;
        KorPloMemoryReader in(out.data().data(), uint32_t(out.size()));
        qeRuleSet          rules;
        ASSERT_TRUE(read.load(rules, in, 1, nullptr));
        // Reader and writer must agree on the length: a byte too few or too many here would shift
        // whatever comes next in a real file.
        EXPECT_EQ(in.position(), out.size());
        EXPECT_EQ(read.id(), written.id());
        EXPECT_EQ(read.value, 77u);
        // The hash is not in the bytes; loading works it out again from the name.
        EXPECT_EQ(read.nameHash(), written.nameHash());
        if (c.name[0] == '\0')
            EXPECT_EQ(read.name(), nullptr);
        else
            EXPECT_STREQ(read.name(), c.name);
    }
}

TEST(qeObjectList, AppendUnlinkClearAndDestroy)
{
    qeObjectList list;
    auto*        a = new TestRecord;
    auto*        b = new TestRecord;
    auto*        c = new TestRecord;
    a->setId(1);
    b->setId(2);
    c->setId(2);
    b->setName("Bee");
    list.append(a);
    list.append(b);
    list.append(c);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.findById(2), b); // the first match wins
    EXPECT_EQ(list.findByHash(nameHash("bee")), b);
    EXPECT_EQ(list.findById(9), nullptr);

    // An object of another list is not unlinked from this one.
    qeObjectList other;
    other.unlink(b);
    EXPECT_EQ(b->owner(), &list);

    // Destroying an object takes it out of its list.
    delete b;
    EXPECT_EQ(list.count(), 2);
    // The neighbours must be joined in both directions, or a walk would run through the destroyed
    // object.
    EXPECT_EQ(a->next(), c);
    EXPECT_EQ(c->previous(), a);

    // Moving an object to another list unlinks it from the first.
    other.append(a);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.first(), c);
    EXPECT_EQ(other.first(), a);
    EXPECT_EQ(a->owner(), &other);

    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
}

TEST(QpfWriter, PrimitivesAreBigEndianAndFinishPads)
{
    QpfWriter out;
    out.magic();
    out.u8(0x01);
    out.s8(-2);
    out.u16(0x0203);
    out.u32(0x04050607);
    out.s32(-1);
    out.f32(1.0f);
    out.boolean(true);
    // Written as 32 bytes of 0 or 1, lowest bit first: 0x80000005 has bits 0, 2 and 31 set, so
    // those three bytes are 1.
    out.mask32(0x80000005u);
    out.str8("ab");
    out.str16("cd");
    out.tag("plom");
    out.finish();
    // -2 is 0xFE in two's complement, and 1.0f has the IEEE bits 0x3F800000.
    std::vector<uint8_t> expected = {'q',  'p',  'f',  '2',  0x01, 0xFE, 0x02, 0x03, 0x04, 0x05, 0x06,
                                     0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x80, 0x00, 0x00, 0x01};
    std::vector<uint8_t> mask(32, 0);
    mask[0] = mask[2] = mask[31] = 1;
    expected.insert(expected.end(), mask.begin(), mask.end());
    for (uint8_t b :
         std::vector<uint8_t>{0x02, 'a', 'b', 0x00, 0x02, 'c', 'd', 'p', 'l', 'o', 'm', 'x', 'x', 'x', 'x'})
        expected.push_back(b);
    // finish() writes the end tag and then kEndPadding zero bytes, so the padding lies behind the
    // part that load() reads.
    expected.insert(expected.end(), QpfWriter::kEndPadding, 0);
    EXPECT_EQ(out.data(), expected);
    EXPECT_TRUE(out.ok());

    // A string8 read with a fixed capacity of 256 succeeds on the last text of a finished file.
    QpfWriter tail;
    tail.str8("last");
    tail.finish();
    KorPloMemoryReader in(tail.data().data(), uint32_t(tail.size()));
    char               name[257];
    EXPECT_TRUE(in.readString8(name, 256));
    EXPECT_STREQ(name, "last");
}

TEST(QpfWriter, OverlongTextsAreCutAndMarked)
{
    QpfWriter out;
    out.str8(std::string(300, 'a'));
    EXPECT_FALSE(out.ok());
    // One length byte can count to 255, so 300 letters are cut to 255. The length still matches
    // the text that follows, and ok() is what tells the caller that something was lost.
    EXPECT_EQ(out.size(), 1u + 255u);
    EXPECT_EQ(out.data()[0], 255);

    QpfWriter tags;
    tags.tag("abc");
    EXPECT_FALSE(tags.ok());
    // The short tag still takes up four bytes, so what follows keeps its place; ok() carries the
    // error.
    EXPECT_EQ(tags.size(), 4u);
}

TEST(qeRuleSet, DebugLogCallbackWritesTheReport)
{
    PloDebugCapture capture;
    qeRuleSet       rules;
    rules.setErrorCallback(&qeRuleSet::logToDebug, nullptr);
    // "bad!" is 62 61 64 21, which gives the id 62616421.
    std::vector<uint8_t> bytes = {'q', 'p', 'f', '2', 'b', 'a', 'd', '!'};
    EXPECT_FALSE(loadBytes(rules, bytes));
    EXPECT_TRUE(capture.contains("encountered unknown chunk at the toplevel; chunk id is 62616421"));
}
