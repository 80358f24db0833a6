// IxoSDLKeyMap: SDL's key reports turned into our virtual-key numbers.
#include "platform/host/IxoSDLKeyMap.h"

#include "platform/host/IxoVirtualKeys.h"

namespace {

// Translates one SDL key report by trying a series of rules until one gives a number. Tables and
// ranges keyed by scancode settle the keypad, the fixed keys, the function keys and the digits
// first; then the keycode decides letters and punctuation. A letter's position is the last resort.
// The modifiers matter only to the keypad, and no state is kept between calls.
struct ScancodeVk {
    SDL_Scancode scancode;
    int32_t      vk;
};

// The keypad with Num Lock on, and what the same keys are with it off.
struct KeypadVk {
    SDL_Scancode scancode;
    int32_t      withNumLock;
    int32_t      withoutNumLock;
};

// The digit entries count up from kVkNumpad0, so they rely on the ten keypad numbers being
// consecutive. Keypad Enter and the operators are in kFixed because Num Lock doesn't change them.
constexpr KeypadVk kKeypad[] = {
    {SDL_SCANCODE_KP_0, kVkNumpad0 + 0, kVkInsert},  {SDL_SCANCODE_KP_1, kVkNumpad0 + 1, kVkEnd},
    {SDL_SCANCODE_KP_2, kVkNumpad0 + 2, kVkDown},    {SDL_SCANCODE_KP_3, kVkNumpad0 + 3, kVkNext},
    {SDL_SCANCODE_KP_4, kVkNumpad0 + 4, kVkLeft},    {SDL_SCANCODE_KP_5, kVkNumpad0 + 5, kVkClear},
    {SDL_SCANCODE_KP_6, kVkNumpad0 + 6, kVkRight},   {SDL_SCANCODE_KP_7, kVkNumpad0 + 7, kVkHome},
    {SDL_SCANCODE_KP_8, kVkNumpad0 + 8, kVkUp},      {SDL_SCANCODE_KP_9, kVkNumpad0 + 9, kVkPrior},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal, kVkDelete},
};

// Keys whose number depends on neither the layout nor Num Lock.
constexpr ScancodeVk kFixed[] = {
    {SDL_SCANCODE_BACKSPACE, kVkBack},
    {SDL_SCANCODE_TAB, kVkTab},
    {SDL_SCANCODE_RETURN, kVkReturn},
    {SDL_SCANCODE_KP_ENTER, kVkReturn},
    {SDL_SCANCODE_RETURN2, kVkReturn},
    {SDL_SCANCODE_LSHIFT, kVkShift},
    {SDL_SCANCODE_RSHIFT, kVkShift},
    {SDL_SCANCODE_LCTRL, kVkControl},
    {SDL_SCANCODE_RCTRL, kVkControl},
    {SDL_SCANCODE_LALT, kVkMenu},
    {SDL_SCANCODE_RALT, kVkMenu},
    {SDL_SCANCODE_PAUSE, kVkPause},
    {SDL_SCANCODE_CAPSLOCK, kVkCapital},
    {SDL_SCANCODE_ESCAPE, kVkEscape},
    {SDL_SCANCODE_SPACE, kVkSpace},
    {SDL_SCANCODE_PAGEUP, kVkPrior},
    {SDL_SCANCODE_PAGEDOWN, kVkNext},
    {SDL_SCANCODE_END, kVkEnd},
    {SDL_SCANCODE_HOME, kVkHome},
    {SDL_SCANCODE_LEFT, kVkLeft},
    {SDL_SCANCODE_UP, kVkUp},
    {SDL_SCANCODE_RIGHT, kVkRight},
    {SDL_SCANCODE_DOWN, kVkDown},
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot},
    {SDL_SCANCODE_INSERT, kVkInsert},
    {SDL_SCANCODE_DELETE, kVkDelete},
    {SDL_SCANCODE_LGUI, kVkLWin},
    {SDL_SCANCODE_RGUI, kVkRWin},
    {SDL_SCANCODE_APPLICATION, kVkApps},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply},
    {SDL_SCANCODE_KP_PLUS, kVkAdd},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock},
    {SDL_SCANCODE_SCROLLLOCK, kVkScroll},
};

// Punctuation follows the layout, like the letters.
struct KeycodeVk {
    SDL_Keycode keycode;
    int32_t     vk;
};
// Matched by keycode, so a character the layout puts on another key keeps its number. Keycodes not
// listed here, such as accented letters, fall through to the position rule.
constexpr KeycodeVk kPunctuation[] = {
    {SDLK_SEMICOLON, kVkOemSemicolon}, {SDLK_EQUALS, kVkOemPlus},
    {SDLK_COMMA, kVkOemComma},         {SDLK_MINUS, kVkOemMinus},
    {SDLK_PERIOD, kVkOemPeriod},       {SDLK_SLASH, kVkOemSlash},
    {SDLK_BACKQUOTE, kVkOemTilde},     {SDLK_LEFTBRACKET, kVkOemOpenBracket},
    {SDLK_BACKSLASH, kVkOemBackslash}, {SDLK_RIGHTBRACKET, kVkOemCloseBracket},
    {SDLK_QUOTE, kVkOemQuote},
};

int32_t functionKey(SDL_Scancode scancode)
{
    // SDL's scancodes for F1 to F12 and F13 to F24 are two separate runs, so each needs its own
    // base. F14 is one past F13 and gives kVkF1 + 12 + 1, that is kVkF1 + 13.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return kVkF1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return kVkF1 + 12 + (scancode - SDL_SCANCODE_F13);
    return kVkNone;
}

} // namespace

int32_t ixoSDLKeyToVk(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers)
{
    for (const KeypadVk& key : kKeypad)
        if (key.scancode == scancode)
            return (modifiers & KMOD_NUM) != 0 ? key.withNumLock : key.withoutNumLock;
    for (const ScancodeVk& key : kFixed)
        if (key.scancode == scancode)
            return key.vk;
    if (const int32_t vk = functionKey(scancode); vk != kVkNone)
        return vk;
    // SDL orders the digit row 1 to 9 and then 0, so 0 is handled apart; the 3 key gives kVk0 + 1
    // + 2. This must come before the keycode rules: on a layout whose 6 key reports a minus, the
    // punctuation table would otherwise answer kVkOemMinus.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return kVk0 + 1 + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return kVk0;
    // SDL keycodes for letters are the lowercase characters, with or without Shift, so this one
    // range is enough.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return kVkA + (keycode - SDLK_a);
    for (const KeycodeVk& key : kPunctuation)
        if (key.keycode == keycode)
            return key.vk;
    // A letter key of a layout without Latin letters still is that letter.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z && keycode > 0x7f)
        return kVkA + (scancode - SDL_SCANCODE_A);
    // Also reached from a letter position whose keycode is plain ASCII but neither a letter nor in
    // the punctuation table, since the position rule asks for a keycode above 0x7f.
    return kVkNone;
}
