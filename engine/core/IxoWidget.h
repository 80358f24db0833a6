// IxoWidget: what a screen asks of one of its widgets (pointer, keys and focus).
#pragma once

#include <cstdint>

// The screen base stands below the scene, so it sees its widgets through this interface; the
// user-interface entity (IxoUIEntity) implements it, and every widget a screen registers is
// one. The entry points do nothing while the widget is disabled; the screen calls them
// regardless.
class IxoWidget {
public:
    // Visible together with every ancestor, and the point inside its box.
    virtual bool hitsPoint(float x, float y) = 0;
    virtual void press(float x, float y)     = 0;
    virtual void release(float x, float y)   = 0;
    virtual void enter(float x, float y)     = 0;
    virtual void leave(float x, float y)     = 0;
    virtual void reset()                     = 0;
    virtual void routeKeyDown(int32_t key)   = 0;
    virtual void routeKeyUp(int32_t key)     = 0;
    virtual bool isFocusable() const         = 0;
    virtual void setFocused(bool focused)    = 0;

protected:
    ~IxoWidget() = default;
};
