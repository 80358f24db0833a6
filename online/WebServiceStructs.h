// WebServiceStructs: the structures of the web service's operations, in wire order.
#pragma once

#include "engine/core/GameRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A string of the service: UTF-16 units, or missing (sent and read as nil).
using SoapText = std::optional<std::u16string>;

// An array of strings; missing when the answer has none (an empty array counts as none).
using SoapTextArray = std::optional<std::vector<SoapText>>;

// Answer of CheckVersion.
struct VersionStruct {
    SoapText      url; // where the new client is downloaded
    SoapText      version;
    SoapText      platform;
    SoapTextArray messages; // only the first is used
};

struct AccountStruct {
    int32_t  zivodadozi_id = 0; // the account id
    SoapText last_name;
    SoapText updated_at; // dateTime, kept as its text
    SoapText time_zone;
    SoapText email;
    SoapText username;
    SoapText first_name;
    SoapText created_at; // dateTime, kept as its text
};

// Answer of Authenticate; an answer with messages is a refusal.
struct AuthStruct {
    std::optional<AccountStruct> account; // missing when nil or absent
    SoapTextArray                messages;
};

// The game of SaveGame and the answer of both FindBestGame operations.
struct GameStruct {
    int32_t  lpm           = 0;
    int32_t  zivodadozi_id = 0;
    int32_t  lines         = 0;
    SoapText qpf; // rule-set name
    SoapText qvr; // replay in six-bit text form
    int32_t  score    = 0;
    int32_t  duration = 0; // milliseconds
    SoapText mode;
    SoapText time; // dateTime "YYYY-MM-DDTHH:MM:SSZ"
    SoapText username;
    int32_t  qpm   = 0;
    int32_t  level = 0;
};

// 8-bit texts of the game are Latin-1: each byte becomes one UTF-16 unit.
std::u16string soapTextFromLatin1(const char* text, size_t length);
std::u16string soapTextFromLatin1(const std::string& text);

// The game of an upload, from a record whose replay field is in text form: ints from the
// record, texts up to their first zero (never beyond their fields), zivodadozi_id 0, username
// missing, and time the record's stamp as local wall time followed by the letter Z.
GameStruct gameStructFromRecord(const GameRecord& record);

// "%Y-%m-%dT%H:%M:%SZ" of the stamp's local time.
std::u16string soapLocalTimeText(uint32_t timeStamp);
