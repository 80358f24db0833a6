// IxoServerAnswers: copying a finished service call's answer into the caller's answer record.
#include "platform/IxoServerAnswers.h"

#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr size_t kServerDateLength = 20;

// Both copies end at the first zero unit, like the zero-terminated texts they stand for.
template <typename Convert> void copyText(const SoapText& text, char* out, size_t capacity, Convert convert)
{
    if (out == nullptr || capacity == 0)
        return;
    size_t length = 0;
    if (text) {
        for (char16_t unit : *text) {
            if (unit == 0 || length + 1 >= capacity)
                break;
            out[length++] = convert(unit);
        }
    }
    out[length] = 0;
}

// The first text of an array, or none when the array is missing or empty.
const SoapText* firstMessage(const SoapTextArray& messages)
{
    if (!messages || messages->empty())
        return nullptr;
    return &messages->front();
}

int fieldNumber(const char* text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

void IxoServerText_toLatin1(const SoapText& text, char* out, size_t capacity)
{
    copyText(text, out, capacity, [](char16_t unit) { return unit <= 0xFF ? static_cast<char>(unit) : '?'; });
}

void IxoServerText_lowBytes(const SoapText& text, char* out, size_t capacity)
{
    copyText(text, out, capacity, [](char16_t unit) { return static_cast<char>(unit & 0xFF); });
}

uint32_t ParseServerDate(const SoapText& text)
{
    // The length is that of the 8-bit text, which ends at the first zero unit.
    char date[kServerDateLength + 2];
    IxoServerText_toLatin1(text, date, sizeof date);
    if (strlen(date) != kServerDateLength)
        return 0;
    struct tm fields {};
    fields.tm_year  = fieldNumber(date, 0, 4) - 1900;
    fields.tm_mon   = fieldNumber(date, 5, 2) - 1;
    fields.tm_mday  = fieldNumber(date, 8, 2);
    fields.tm_hour  = fieldNumber(date, 11, 2);
    fields.tm_min   = fieldNumber(date, 14, 2);
    fields.tm_sec   = fieldNumber(date, 17, 2);
    fields.tm_isdst = -1;
    time_t stamp    = mktime(&fields);
    if (stamp < 0 || static_cast<unsigned long long>(stamp) > UINT32_MAX)
        return 0;
    return static_cast<uint32_t>(stamp);
}

void IxoServerAnswer_fillVersion(bool success, const VersionStruct& answer, IxoOSVersionAnswer& record)
{
    if (!success) {
        record.status = kIxoOSAnswerFailure;
        return;
    }
    if (const SoapText* message = firstMessage(answer.messages)) {
        IxoServerText_toLatin1(answer.url, record.downloadUrl, sizeof record.downloadUrl);
        IxoServerText_toLatin1(*message, record.message, sizeof record.message);
    }
    record.status = kIxoOSAnswerSuccess;
}

void IxoServerAnswer_fillAuth(bool success, const AuthStruct& answer, IxoOSAuthAnswer& record)
{
    if (!success) {
        record.status = kIxoOSAnswerFailure;
        return;
    }
    if (const SoapText* message = firstMessage(answer.messages)) {
        IxoServerText_toLatin1(*message, record.message, sizeof record.message);
    } else if (answer.account) {
        record.accountId = answer.account->zivodadozi_id;
    } else {
        // Neither a refusal nor an account: logging in on it would log in with no account.
        record.status = kIxoOSAnswerFailure;
        return;
    }
    record.status = kIxoOSAnswerSuccess;
}

void IxoServerAnswer_fillUpload(bool success, int32_t& status)
{
    status = success ? kIxoOSAnswerSuccess : kIxoOSAnswerFailure;
}

void IxoServerAnswer_fillGame(bool success, const GameStruct& answer, IxoOSGameAnswer& record)
{
    if (!success) {
        record.status = kIxoOSAnswerFailure;
        return;
    }
    // No replay: an answer without a game; the record stays as zeroed.
    if (answer.qvr) {
        GameRecord& game = record.game;
        game.level       = answer.level;
        game.qpm         = answer.qpm;
        game.lpm         = answer.lpm;
        game.lines       = answer.lines;
        game.duration    = answer.duration;
        game.score       = answer.score;
        game.timeStamp   = ParseServerDate(answer.time);
        IxoServerText_lowBytes(answer.username, record.userName, sizeof record.userName);
        IxoServerText_lowBytes(answer.qvr, reinterpret_cast<char*>(game.replay), sizeof game.replay);
    }
    record.status = kIxoOSAnswerSuccess;
}
