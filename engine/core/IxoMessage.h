// IxoMessage: one queued message of a state machine.
#pragma once

#include <cstdint>

// Word b is pointer-width: the application carries a pointer to a screen name in it. That text
// is read one frame or more after the post, so it must be static (the screens post their
// constant class names); the ring copies the pointer, never the text.
struct IxoMessage {
    int32_t  type = 0;
    int32_t  a    = 0;
    intptr_t b    = 0;
};
