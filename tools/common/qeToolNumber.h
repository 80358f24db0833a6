// qeToolNumber: the one strict decimal number form of the tools' command lines.
#pragma once

#include <cstdint>
#include <string>

// Digits only: no sign, no blanks, no base prefix and no leading zero ("0" itself is fine), so
// "010" cannot be read as eight by one tool and ten by another.
class qeToolNumber {
public:
    // The number of the text when it is such a decimal within min to max.
    static bool parse(const char* text, uint64_t min, uint64_t max, uint64_t& value);
    // The reason for a refused value: "--seed takes a decimal number from 0 to 65535, not '010'".
    static std::string refusal(const std::string& option, const char* text, uint64_t min, uint64_t max);
};
