// qeToolNumber: strict decimal numbers with ranges.
#include "tools/common/qeToolNumber.h"

bool qeToolNumber::parse(const char* text, uint64_t min, uint64_t max, uint64_t& value)
{
    // text[1] is read only when text[0] is '0', so the test stays within the string.
    if (text == nullptr || *text == '\0' || (text[0] == '0' && text[1] != '\0'))
        return false;
    uint64_t parsed = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tests before multiplying, since the product would wrap unnoticed: after
        // 1844674407370955161 a digit 5 still fits, and 6 is refused.
        if (parsed > (UINT64_MAX - digit) / 10)
            return false;
        parsed = parsed * 10 + digit;
    }
    if (parsed < min || parsed > max)
        return false;
    // Stored only on success; a refused text leaves the caller's value alone.
    value = parsed;
    return true;
}

std::string qeToolNumber::refusal(const std::string& option, const char* text, uint64_t min, uint64_t max)
{
    std::string shown = text ? text : "";
    // A hostile value is shown cut short and with its control bytes as '?', on one line.
    if (shown.size() > 24)
        shown = shown.substr(0, 24) + "...";
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    std::string out =
        option + " takes a decimal number from " + std::to_string(min) + " to " + std::to_string(max);
    // With no text at all, the message ends after the range.
    return text ? out + ", not '" + shown + "'" : out;
}
