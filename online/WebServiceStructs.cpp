// WebServiceStructs: conversions into the structures of the web service.
#include "online/WebServiceStructs.h"

#include <cstring>
#include <ctime>

std::u16string soapTextFromLatin1(const char* text, size_t length)
{
    std::u16string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    return out;
}

std::u16string soapTextFromLatin1(const std::string& text)
{
    return soapTextFromLatin1(text.data(), text.size());
}

namespace {

// A zero-terminated text inside a fixed field. An unterminated field is read only up to the
// byte its terminator should hold, never past the field.
std::u16string fieldText(const void* field, size_t fieldBytes)
{
    const char* text = static_cast<const char*>(field);
    return soapTextFromLatin1(text, strnlen(text, fieldBytes - 1));
}

} // namespace

std::u16string soapLocalTimeText(uint32_t timeStamp)
{
    const time_t stamp = static_cast<time_t>(timeStamp);
    struct tm    local {};
    char         text[32] = "";
    if (localtime_r(&stamp, &local) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &local) == 0)
        text[0] = 0;
    return soapTextFromLatin1(text, strlen(text));
}

GameStruct gameStructFromRecord(const GameRecord& record)
{
    GameStruct game;
    game.lpm           = record.lpm;
    game.zivodadozi_id = 0;
    game.lines         = record.lines;
    game.qpf           = fieldText(record.ruleSetName, sizeof record.ruleSetName);
    game.qvr           = fieldText(record.replay, sizeof record.replay);
    game.score         = record.score;
    game.duration      = record.duration;
    game.mode          = fieldText(record.modeName, sizeof record.modeName);
    game.time          = soapLocalTimeText(record.timeStamp);
    game.username      = std::nullopt;
    game.qpm           = record.qpm;
    game.level         = record.level;
    return game;
}
