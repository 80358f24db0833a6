// IxoSDLKeyMap: SDL's key reports turned into our virtual-key numbers.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

// Letters follow the layout (the key's keycode), digits and the keypad the key's position (its
// scancode), as the desktop's own virtual keys do: on a French layout the key left of 2 is still
// digit 1. With Num Lock off the keypad keys are the arrows, Home, End and the rest. Keypad
// Enter is Enter. Answers kVkNone for a key that has no number.
int32_t ixoSDLKeyToVk(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers);
