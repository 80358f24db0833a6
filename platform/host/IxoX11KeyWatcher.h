// IxoX11KeyWatcher: the hidden window's key watch on X11, through XInput2 raw key events.
#pragma once

#include "platform/host/IxoHostKeyWatcher.h"

#include <cstdint>

typedef struct _XDisplay Display;

// A connection of its own selects raw key presses and releases on the root window: the keys
// of every program are seen, none is taken away from it. The key is looked up in the first
// group and level of the layout.
class IxoX11KeyWatcher : public IxoHostKeyWatcher {
public:
    IxoX11KeyWatcher() = default;
    ~IxoX11KeyWatcher() override;
    IxoX11KeyWatcher(const IxoX11KeyWatcher&)            = delete;
    IxoX11KeyWatcher& operator=(const IxoX11KeyWatcher&) = delete;

    bool start() override;
    void stop() override;
    bool poll(int32_t* key, bool* pressed) override;

private:
    Display* mDisplay = nullptr;
    int      mOpcode  = 0;
};

// The virtual-key number of an X key symbol, or 0.
int32_t ixoX11KeysymToVk(unsigned long keysym);
