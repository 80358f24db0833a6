// IxoKeys: the engine's key codes and their display names.
#include "engine/core/IxoKeys.h"

namespace {

constexpr const char* kNoKeyName = "- - -";

// Indexed by code - kIxoKeyFirst. The lower-case letters repeat the upper-case names.
constexpr const char* kKeyNames[kIxoKeyLast - kIxoKeyFirst + 1] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "PAD 0", "PAD 1", "PAD 2", "PAD 3", "PAD 4", "PAD 5", "PAD 6", "PAD 7", "PAD 8", "PAD 9",
    "LEFT ARROW", "RIGHT ARROW", "UP ARROW", "DOWN ARROW",
    "SPACE", "SHIFT", "CTRL", "ENTER", "PAD ENTER", "PAGE UP", "PAGE DOWN",
    "HOME", "END", "DELETE", "ESC", "TAB", "CAPS LOCK",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15",
};

// This ties the code range to 104 entries. It does not count the names: too many fail to compile,
// but too few would leave null pointers at the end of the table.
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 104);

} // namespace

const char* getKeyName(int32_t code)
{
    // Code 0, kIxoKeyNone, would index position -1, so the range is tested first.
    if (code < kIxoKeyFirst || code > kIxoKeyLast)
        return kNoKeyName;
    // Code 27 (lower-case a) reads index 26, the second "A"; code 73 reads index 72, "LEFT ARROW".
    return kKeyNames[code - kIxoKeyFirst];
}
