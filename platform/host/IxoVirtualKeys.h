// IxoVirtualKeys: our own copy of the desktop's virtual-key numbers that the key map works in.
#pragma once

#include <cstdint>

// Keys reach the platform application as these numbers, whatever system reported them, so the
// key table, the repeat flags and the system-key rules work the same everywhere. 0 is no key.
constexpr int32_t kVkNone            = 0;
constexpr int32_t kVkBack            = 8;
constexpr int32_t kVkTab             = 9;
constexpr int32_t kVkClear           = 12;
constexpr int32_t kVkReturn          = 13;
constexpr int32_t kVkShift           = 16;
constexpr int32_t kVkControl         = 17;
constexpr int32_t kVkMenu            = 18; // Alt
constexpr int32_t kVkPause           = 19;
constexpr int32_t kVkCapital         = 20;
constexpr int32_t kVkEscape          = 27;
constexpr int32_t kVkSpace           = 32;
constexpr int32_t kVkPrior           = 33; // Page Up
constexpr int32_t kVkNext            = 34; // Page Down
constexpr int32_t kVkEnd             = 35;
constexpr int32_t kVkHome            = 36;
constexpr int32_t kVkLeft            = 37;
constexpr int32_t kVkUp              = 38;
constexpr int32_t kVkRight           = 39;
constexpr int32_t kVkDown            = 40;
constexpr int32_t kVkSnapshot        = 44;
constexpr int32_t kVkInsert          = 45;
constexpr int32_t kVkDelete          = 46;
constexpr int32_t kVk0               = 48; // 48..57: '0'..'9'
constexpr int32_t kVk9               = 57;
constexpr int32_t kVkA               = 65; // 65..90: 'A'..'Z'
constexpr int32_t kVkZ               = 90;
constexpr int32_t kVkLWin            = 91;
constexpr int32_t kVkRWin            = 92;
constexpr int32_t kVkApps            = 93;
constexpr int32_t kVkNumpad0         = 96; // 96..105: keypad '0'..'9'
constexpr int32_t kVkNumpad9         = 105;
constexpr int32_t kVkMultiply        = 106;
constexpr int32_t kVkAdd             = 107;
constexpr int32_t kVkSubtract        = 109;
constexpr int32_t kVkDecimal         = 110;
constexpr int32_t kVkDivide          = 111;
constexpr int32_t kVkF1              = 112; // 112..135: F1..F24
constexpr int32_t kVkF10             = 121;
constexpr int32_t kVkF12             = 123;
constexpr int32_t kVkF24             = 135;
constexpr int32_t kVkNumLock         = 144;
constexpr int32_t kVkScroll          = 145;
constexpr int32_t kVkOemSemicolon    = 186;
constexpr int32_t kVkOemPlus         = 187;
constexpr int32_t kVkOemComma        = 188;
constexpr int32_t kVkOemMinus        = 189;
constexpr int32_t kVkOemPeriod       = 190;
constexpr int32_t kVkOemSlash        = 191;
constexpr int32_t kVkOemTilde        = 192;
constexpr int32_t kVkOemOpenBracket  = 219;
constexpr int32_t kVkOemBackslash    = 220;
constexpr int32_t kVkOemCloseBracket = 221;
constexpr int32_t kVkOemQuote        = 222;
// A key the window system reports without a number of ours (a media key, a vendor's key): it
// still is a key press, which the key map turns into engine code 0. Such keys share one number,
// so while one is held another one's press counts as a repeat.
constexpr int32_t kVkUnassigned = 255;
constexpr int32_t kVkCount      = 256;
