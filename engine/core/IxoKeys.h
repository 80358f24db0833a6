// IxoKeys: the engine's key codes and their display names.
#pragma once

#include <cstdint>

// The platform turns every key it reports into one of these codes; the engine and the game see
// nothing else. Letters have an upper- and a lower-case code with the same display name.
constexpr int32_t kIxoKeyNone     = 0;
constexpr int32_t kIxoKeyUpperA   = 1; // 1..26: 'A'..'Z'
constexpr int32_t kIxoKeyUpperZ   = 26;
constexpr int32_t kIxoKeyLowerA   = 27; // 27..52: 'a'..'z'
constexpr int32_t kIxoKeyLowerZ   = 52;
constexpr int32_t kIxoKeyDigit0   = 53; // 53..62: '0'..'9'
constexpr int32_t kIxoKeyDigit9   = 62;
constexpr int32_t kIxoKeyPad0     = 63; // 63..72: keypad 0..9
constexpr int32_t kIxoKeyPad9     = 72;
constexpr int32_t kIxoKeyLeft     = 73;
constexpr int32_t kIxoKeyRight    = 74;
constexpr int32_t kIxoKeyUp       = 75;
constexpr int32_t kIxoKeyDown     = 76;
constexpr int32_t kIxoKeySpace    = 77;
constexpr int32_t kIxoKeyShift    = 78;
constexpr int32_t kIxoKeyCtrl     = 79;
constexpr int32_t kIxoKeyEnter    = 80;
constexpr int32_t kIxoKeyPadEnter = 81;
constexpr int32_t kIxoKeyPageUp   = 82;
constexpr int32_t kIxoKeyPageDown = 83;
constexpr int32_t kIxoKeyHome     = 84;
constexpr int32_t kIxoKeyEnd      = 85;
constexpr int32_t kIxoKeyDelete   = 86;
constexpr int32_t kIxoKeyEsc      = 87;
constexpr int32_t kIxoKeyTab      = 88;
constexpr int32_t kIxoKeyCapsLock = 89;
constexpr int32_t kIxoKeyF1       = 90; // 90..104: F1..F15
constexpr int32_t kIxoKeyF15      = 104;
constexpr int32_t kIxoKeyFirst    = 1;
constexpr int32_t kIxoKeyLast     = 104;

// Codes of one key within the ranges above ('A'..'Z' or 'a'..'z', 0..9, 1..15).
constexpr int32_t ixoKeyUpper(char letter)
{
    return kIxoKeyUpperA + (letter - 'A');
}
constexpr int32_t ixoKeyLower(char letter)
{
    return kIxoKeyLowerA + (letter - 'a');
}
constexpr int32_t ixoKeyDigit(int32_t digit)
{
    return kIxoKeyDigit0 + digit;
}
constexpr int32_t ixoKeyPad(int32_t digit)
{
    return kIxoKeyPad0 + digit;
}
constexpr int32_t ixoKeyF(int32_t number)
{
    return kIxoKeyF1 + number - 1;
}

// The display name of a code, a constant text; "- - -" for any code outside 1..104.
const char* getKeyName(int32_t code);
