// IxoUIEntity: an entity that takes pointer and key input from its screen and tells a listener.
#pragma once

#include "engine/core/IxoWidget.h"
#include "engine/scene/IxoEntity.h"

#include <cstdint>

// The screen routes input to its widgets through the entry points (press, release, enter,
// leave, reset and the keys), all of which do nothing while the widget is disabled; the
// widget's own reaction comes through the hooks, empty here. A release is a click only after a
// press that was not reset in between. The enter sends the hover command to the listener before
// the widget reacts.
//
// The listener is not retained: it must outlive the widget (a screen, which outlives its
// widgets, is the listener of each). The focus mark is the screen's to set.
class IxoUIEntity : public IxoEntity, public IxoWidget {
public:
    IxoUIEntity(bool focusable, IxoObject* listener, int32_t hoverCommandId);

    virtual void keyDown(int32_t key);
    virtual void keyUp(int32_t key);
    virtual void onPress();
    virtual void onClick();
    virtual void onEnter(bool pressed);
    virtual void onLeave();
    virtual void onStateChanged(int32_t state);

    void setState(int32_t state);

    bool hitsPoint(float x, float y) override;
    void press(float x, float y) override;
    void release(float x, float y) override;
    void enter(float x, float y) override;
    // Marks the pointer inside, as the press and the enter do, so that a later reset tells the
    // widget once more that the pointer has left.
    void leave(float x, float y) override;
    void reset() override;
    void routeKeyDown(int32_t key) override;
    void routeKeyUp(int32_t key) override;
    bool isFocusable() const override { return mFocusable; }
    void setFocused(bool focused) override { mFocused = focused; }

    bool       mEnabled = true;
    bool       mFocusable;
    bool       mFocused = false;
    int32_t    mState   = 0;
    bool       mInside  = false;
    bool       mPressed = false;
    float      mLastX   = 0.0f;
    float      mLastY   = 0.0f;
    IxoObject* mListener;
    int32_t    mHoverCommandId;

private:
    void remember(float x, float y);
};
