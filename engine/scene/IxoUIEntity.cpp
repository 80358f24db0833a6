// IxoUIEntity: an entity that takes pointer and key input from its screen and tells a listener.
#include "engine/scene/IxoUIEntity.h"

// Turns the screen's pointer and key calls into stored state and calls to the hooks. The pointer
// entry points record the position and flags first and then call the hook, so a subclass reads
// current values there.
IxoUIEntity::IxoUIEntity(bool focusable, IxoObject* listener, int32_t hoverCommandId)
    : mFocusable(focusable), mListener(listener), mHoverCommandId(hoverCommandId)
{
}

void IxoUIEntity::keyDown(int32_t /*key*/) {}
void IxoUIEntity::keyUp(int32_t /*key*/) {}
void IxoUIEntity::onPress() {}
void IxoUIEntity::onClick() {}
void IxoUIEntity::onEnter(bool /*pressed*/) {}
void IxoUIEntity::onLeave() {}
void IxoUIEntity::onStateChanged(int32_t /*state*/) {}

void IxoUIEntity::setState(int32_t state)
{
    // Stored first so the hook sees the new value; setting the same state again still calls the
    // hook.
    mState = state;
    onStateChanged(state);
}

void IxoUIEntity::remember(float x, float y)
{
    mLastX = x;
    mLastY = y;
}

bool IxoUIEntity::hitsPoint(float x, float y)
{
    return isVisibleInTree(true) && hitTest(x, y);
}

void IxoUIEntity::press(float x, float y)
{
    if (!mEnabled)
        return;
    remember(x, y);
    mInside  = true;
    mPressed = true;
    onPress();
}

void IxoUIEntity::release(float x, float y)
{
    if (!mEnabled)
        return;
    remember(x, y);
    // A pointer pressed elsewhere and let go here makes no click. The flag is cleared after
    // onClick, which therefore still sees mPressed as true.
    if (mPressed)
        onClick();
    mPressed = false;
}

void IxoUIEntity::enter(float x, float y)
{
    if (!mEnabled)
        return;
    remember(x, y);
    mInside = true;
    if (mListener != nullptr)
        mListener->command(mHoverCommandId);
    onEnter(mPressed);
}

void IxoUIEntity::leave(float x, float y)
{
    if (!mEnabled)
        return;
    remember(x, y);
    mInside = true;
    onLeave();
}

void IxoUIEntity::reset()
{
    // After a reset mInside is false, so a second reset does not call onLeave again.
    if (mInside)
        onLeave();
    mInside  = false;
    mPressed = false;
}

void IxoUIEntity::routeKeyDown(int32_t key)
{
    if (mEnabled)
        keyDown(key);
}

void IxoUIEntity::routeKeyUp(int32_t key)
{
    if (mEnabled)
        keyUp(key);
}
