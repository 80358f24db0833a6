// Copying finished answers into the caller's answer records, and the service's date texts.
#include "platform/IxoServerAnswers.h"
#include "tests/support/PloScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The text ends at the first zero unit of the literal, so a case that needs a zero inside its text
// builds a std::u16string with an explicit count instead.
SoapText u16(const char16_t* text)
{
    return std::u16string(text);
}

SoapText repeated(char16_t unit, size_t count)
{
    return std::u16string(count, unit);
}

// The memset clears padding as well as fields, because allZeroButStatus later looks at each byte
// of the record. The record lives on the heap and is freed with the returned pointer.
template <typename Record> std::unique_ptr<Record> zeroed()
{
    auto record = std::make_unique<Record>();
    std::memset(record.get(), 0, sizeof(Record));
    record->status = kIxoOSAnswerPending;
    return record;
}

// Clears the status in a copy, so the caller's record stays as it was, and then looks at the raw
// bytes. A stray write to a field that no test names is found this way too.
template <typename Record> bool allZeroButStatus(const Record& record)
{
    auto copy                  = std::make_unique<Record>(record);
    copy->status               = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(copy.get());
    for (size_t i = 0; i < sizeof(Record); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

// Runs both conversions over the same texts. They differ only for units above 0xFF: toLatin1
// writes '?', while lowBytes keeps the lower eight bits.
TEST(IxoServerAnswers, TextsBecomeLatin1CutToTheirField)
{
    struct Case {
        const char* name;
        SoapText    text;
        std::string latin1;
        std::string lowBytes;
    };
    // The euro sign U+20AC gives '?' or 0xAC, and U+0151 gives '?' or 0x51, the letter Q. The
    // expected literals are split before the "e" because it would otherwise be read as another hex
    // digit of \xdf. A field of 256 holds 255 characters and the ending zero, so 300 units lose 45
    // and 255 lose none.
    const Case cases[] = {
        {"missing", std::nullopt, "", ""},
        {"plain", u16(u"SuggestUpgrade"), "SuggestUpgrade", "SuggestUpgrade"},
        {"Latin-1 kept, the rest '?'", u16(u"Gr\u00f6\u00dfe \u20ac\u0151"),
         "Gr\xf6\xdf"
         "e ??",
         "Gr\xf6\xdf"
         "e \xac\x51"},
        {"a zero unit ends the text", std::u16string(u"ab\0cd", 5), "ab", "ab"},
        {"cut at 255", repeated(u'x', 300), std::string(255, 'x'), std::string(255, 'x')},
        {"exactly 255", repeated(u'y', 255), std::string(255, 'y'), std::string(255, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char field[256];
        // Filling with a non-zero byte means the zero that ends the string must come from the
        // call. An untouched field could otherwise pass for an empty text.
        std::memset(field, 'Z', sizeof field);
        IxoServerText_toLatin1(c.text, field, sizeof field);
        EXPECT_EQ(std::string(field), c.latin1);
        std::memset(field, 'Z', sizeof field);
        IxoServerText_lowBytes(c.text, field, sizeof field);
        EXPECT_EQ(std::string(field), c.lowBytes);
    }
}

// The digits are read as local time in the current zone although the text ends in Z, so one text
// gives different stamps. Input of the wrong length, or a time before 1970, gives 0.
TEST(IxoServerAnswers, ServerDatesAreLocalTimeOfExactlyTwentyCharacters)
{
    struct Case {
        const char*     zone;
        const char16_t* text;
        uint32_t        stamp;
    };
    // 12:34:56 read as UTC is 1237120496. Berlin in winter is an hour ahead, so the same digits
    // name a moment 3600 seconds earlier, 1237116896. New York in summer time is four hours
    // behind, which adds 14400 and gives 1237134896.
    const Case cases[] = {
        {"UTC", u"2009-03-15T12:34:56Z", 1237120496u},
        {"Europe/Berlin", u"2009-03-15T12:34:56Z", 1237116896u},    // winter time, UTC+1
        {"America/New_York", u"2009-03-15T12:34:56Z", 1237134896u}, // summer time already, UTC-4
        {"Europe/Berlin", u"2010-01-02T14:05:09Z", 1262437509u},
        {"Europe/Berlin", u"2009-03-29T02:30:00Z", 1238290200u},    // in the spring gap: 03:30 summer time
        {"America/New_York", u"2009-10-25T02:30:00Z", 1256452200u}, // summer time still, in New York
        {"UTC", u"2009/03/15 12.34.56+", 1237120496u},              // separators are not looked at
        {"UTC", u"2009-03-15T12:34:56", 0u},                        // 19 characters
        {"UTC", u"2009-03-15T12:34:56ZZ", 0u},                      // 21 characters
        {"UTC", u"", 0u},
        {"UTC", u"1969-12-31T23:59:59Z", 0u}, // before the stamps begin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.stamp));
        // The zone has to be in force before the parse, and it lasts for one pass of the loop, so
        // each case starts with its own.
        PloScopedTimeZone zone(c.zone);
        EXPECT_EQ(ParseServerDate(u16(c.text)), c.stamp);
    }
    EXPECT_EQ(ParseServerDate(std::nullopt), 0u);
    // The length is the 8-bit text's, which ends at the first zero unit.
    PloScopedTimeZone zone("UTC");
    // The string has 20 units, but the zero stands after the fifteenth, so the text counts as 15
    // characters and is refused.
    EXPECT_EQ(ParseServerDate(std::u16string(u"2009-03-15T12:3\0:56Z", 20)), 0u);
    // Here 21 units shrink to the required 20, because the last one is the zero that ends the
    // text.
    EXPECT_EQ(ParseServerDate(std::u16string(u"2009-03-15T12:34:56Z\0", 21)), 1237120496u);
}

// The messages decide what is copied. With at least one, the first message and the address go into
// the record; with none, both fields stay empty although the answer carries an address. The status
// follows the success flag alone.
TEST(IxoServerAnswers, VersionAnswer)
{
    struct Case {
        const char*   name;
        bool          success;
        VersionStruct answer;
        std::string   message;
        std::string   address;
        int32_t       status;
    };
    // In the upgrade case the array holds two messages and only "SuggestUpgrade" arrives. A nil
    // first message still counts as a message, so the address is copied beside an empty text. In
    // the last case 400 and 256 units both end as 255 characters.
    const Case cases[] = {
        {"failure leaves every field",
         false,
         {u16(u"https://h/dl"), {}, {}, std::vector<SoapText>{u16(u"ForceUpgrade")}},
         "",
         "",
         kIxoOSAnswerFailure},
        {"up to date: no messages, nothing copied",
         true,
         {u16(u"https://h/dl"), u16(u"1.2.1.0075"), u16(u"win"), std::nullopt},
         "",
         "",
         kIxoOSAnswerSuccess},
        {"an empty array is no array",
         true,
         {u16(u"https://h/dl"), {}, {}, std::vector<SoapText>{}},
         "",
         "",
         kIxoOSAnswerSuccess},
        {"upgrade",
         true,
         {u16(u"https://h/dl"), {}, {}, std::vector<SoapText>{u16(u"SuggestUpgrade"), u16(u"second")}},
         "SuggestUpgrade",
         "https://h/dl",
         kIxoOSAnswerSuccess},
        {"messages but no url",
         true,
         {std::nullopt, {}, {}, std::vector<SoapText>{u16(u"ForceUpgrade")}},
         "ForceUpgrade",
         "",
         kIxoOSAnswerSuccess},
        {"a nil first message",
         true,
         {u16(u"https://h/dl"), {}, {}, std::vector<SoapText>{std::nullopt}},
         "",
         "https://h/dl",
         kIxoOSAnswerSuccess},
        {"long texts are cut",
         true,
         {repeated(u'a', 400), {}, {}, std::vector<SoapText>{repeated(u'm', 256)}},
         std::string(255, 'm'),
         std::string(255, 'a'),
         kIxoOSAnswerSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = zeroed<IxoOSVersionAnswer>();
        IxoServerAnswer_fillVersion(c.success, c.answer, *record);
        EXPECT_EQ(record->status, c.status);
        EXPECT_EQ(std::string(record->message), c.message);
        EXPECT_EQ(std::string(record->downloadUrl), c.address);
    }
}

// A message means the login was refused, and then the account id must stay 0 even if the answer
// carries an account. The id is copied only when there are no messages.
TEST(IxoServerAnswers, LoginAnswer)
{
    // The cases share this account, so the refused one really has 4711 on offer, and the 0 it
    // expects shows that the id was held back.
    AccountStruct account;
    account.zivodadozi_id = 4711;
    account.username      = u16(u"NAME");
    struct Case {
        const char* name;
        bool        success;
        AuthStruct  answer;
        std::string message;
        int32_t     accountId;
        int32_t     status;
    };
    const Case cases[] = {
        {"failure", false, {account, std::nullopt}, "", 0, kIxoOSAnswerFailure},
        {"accepted", true, {account, std::nullopt}, "", 4711, kIxoOSAnswerSuccess},
        {"refused: the id stays 0",
         true,
         {account, std::vector<SoapText>{u16(u"InvalidCredentials")}},
         "InvalidCredentials",
         0,
         kIxoOSAnswerSuccess},
        {"refused without an account",
         true,
         {std::nullopt, std::vector<SoapText>{u16(u"InvalidCredentials")}},
         "InvalidCredentials",
         0,
         kIxoOSAnswerSuccess},
        {"an empty array is no array",
         true,
         {account, std::vector<SoapText>{}},
         "",
         4711,
         kIxoOSAnswerSuccess},
        // Neither an account nor a refusal: reporting success would log in with no account.
        {"neither account nor messages", true, {std::nullopt, std::nullopt}, "", 0, kIxoOSAnswerFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = zeroed<IxoOSAuthAnswer>();
        IxoServerAnswer_fillAuth(c.success, c.answer, *record);
        EXPECT_EQ(record->status, c.status);
        EXPECT_EQ(std::string(record->message), c.message);
        EXPECT_EQ(record->accountId, c.accountId);
    }
}

TEST(IxoServerAnswers, UploadStatusIgnoresTheBooleanAnswer)
{
    int32_t status = kIxoOSAnswerPending;
    IxoServerAnswer_fillUpload(true, status);
    EXPECT_EQ(status, kIxoOSAnswerSuccess);
    // The status still holds success from the first call, so this one also shows that an earlier
    // result is overwritten.
    IxoServerAnswer_fillUpload(false, status);
    EXPECT_EQ(status, kIxoOSAnswerFailure);
}

// The numbers of the sample game all differ, so two fields swapped in the copy would show up in
// the checks.
TEST(IxoServerAnswers, GameAnswer)
{
    PloScopedTimeZone zone("UTC");
    GameStruct        game;
    game.lpm           = 12;
    game.zivodadozi_id = 99;
    game.lines         = 25;
    game.qpf           = u16(u"QPF_s.gvr");
    game.qvr           = u16(u"86)C&<>'");
    game.score         = -5;
    game.duration      = 123456;
    game.mode          = u16(u"sprint");
    game.time          = u16(u"2009-03-15T12:34:56Z");
    game.username      = u16(u"SOMEONE\u0151");
    game.qpm           = 40;
    game.level         = 3;

    {
        SCOPED_TRACE("failure leaves the record as zeroed");
        auto record = zeroed<IxoOSGameAnswer>();
        IxoServerAnswer_fillGame(false, game, *record);
        EXPECT_EQ(record->status, kIxoOSAnswerFailure);
        EXPECT_TRUE(allZeroButStatus(*record));
    }
    {
        SCOPED_TRACE("no replay: an answer without a game");
        GameStruct none = game;
        // Only the replay is taken away. Score, time and user name are still there, yet none of
        // them may reach the record, and the status is success all the same.
        none.qvr        = std::nullopt;
        auto record     = zeroed<IxoOSGameAnswer>();
        IxoServerAnswer_fillGame(true, none, *record);
        EXPECT_EQ(record->status, kIxoOSAnswerSuccess);
        EXPECT_TRUE(allZeroButStatus(*record));
    }
    {
        SCOPED_TRACE("a game");
        auto record = zeroed<IxoOSGameAnswer>();
        IxoServerAnswer_fillGame(true, game, *record);
        const GameRecord& r = record->game;
        EXPECT_EQ(record->status, kIxoOSAnswerSuccess);
        // The user name goes through the low-byte conversion: U+0151 arrives as 0x51 and not as
        // '?'.
        EXPECT_EQ(std::string(record->userName), "SOMEONE\x51");
        EXPECT_EQ(r.level, 3);
        EXPECT_EQ(r.timeStamp, 1237120496u);
        EXPECT_EQ(r.qpm, 40);
        EXPECT_EQ(r.lpm, 12);
        EXPECT_EQ(r.lines, 25);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.replay)), "86)C&<>'");
        EXPECT_EQ(r.duration, 123456);
        EXPECT_EQ(r.score, -5);
        // Mode, rule set and the game's account id are not copied.
        EXPECT_EQ(r.ruleSetName[0], 0);
        EXPECT_EQ(r.modeName[0], 0);
    }
    {
        SCOPED_TRACE("the longest texts are cut to their fields");
        GameStruct big = game;
        // Ten units more than the field takes, so the cut must fall exactly at
        // kIxoServerReplayTextMax.
        big.qvr        = repeated(u'q', kIxoServerReplayTextMax + 10);
        big.username   = repeated(u'u', 1000);
        // Seven characters are no date, so the stamp becomes 0 while the rest of the game is still
        // copied.
        big.time       = u16(u"garbage");
        auto record    = zeroed<IxoOSGameAnswer>();
        IxoServerAnswer_fillGame(true, big, *record);
        const GameRecord* game   = &record->game;
        const char*       replay = reinterpret_cast<const char*>(game->replay);
        // strnlen stops at the end of the array, so a missing final zero would give a wrong length
        // here instead of a read past the field.
        EXPECT_EQ(strnlen(replay, sizeof game->replay), kIxoServerReplayTextMax);
        EXPECT_EQ(replay[kIxoServerReplayTextMax - 1], 'q');
        EXPECT_EQ(strnlen(record->userName, sizeof record->userName), 255u);
        EXPECT_EQ(game->timeStamp, 0u);
        EXPECT_EQ(game->reserved[0], 0);
        EXPECT_EQ(game->duration, 123456);
    }
}
