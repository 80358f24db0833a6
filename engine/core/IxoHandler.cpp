// IxoHandler: the base of every screen on the application's stack.
#include "engine/core/IxoHandler.h"

#include "engine/core/IxoDebug.h"

IxoWidgetPort*      IxoHandler::cWidgetPort = nullptr;
IxoHandler::ClearFn IxoHandler::cClear = nullptr;

IxoHandler::IxoHandler(bool clearScreen, bool skipWhenInactive, int32_t slotCount)
    : IxoStateMachine(slotCount, 0), mClearScreen(clearScreen), mSkipWhenInactive(skipWhenInactive)
{
}

IxoHandler::~IxoHandler()
{
    for (IxoObjectListNode* node = mViews.first(); node != nullptr; node = node->mNext)
        delete node->mEntry.object;
}

void IxoHandler::onFocusLost() {}
void IxoHandler::keyDown(int32_t /*key*/) {}
void IxoHandler::keyUp(int32_t /*key*/) {}
void IxoHandler::pointerDown(int32_t /*button*/) {}
void IxoHandler::pointerUp(int32_t /*button*/) {}
void IxoHandler::hoverEnter(IxoObject* /*widget*/) {}
void IxoHandler::hoverLeave() {}
void IxoHandler::hook27(int32_t /*value*/) {}

IxoWidgetPort* IxoHandler::setWidgetPort(IxoWidgetPort* port)
{
    IxoWidgetPort* previous = cWidgetPort;
    cWidgetPort = port;
    return previous;
}

IxoHandler::ClearFn IxoHandler::setClearFunction(ClearFn clear)
{
    ClearFn previous = cClear;
    cClear = clear;
    return previous;
}

// Resets the hovered and the pressed widget (each once) and forgets both.
void IxoHandler::forgetPointerWidgets()
{
    if (cWidgetPort != nullptr) {
        if (mHovered != nullptr)
            cWidgetPort->reset(mHovered);
        if (mPressed != nullptr && mPressed != mHovered)
            cWidgetPort->reset(mPressed);
    }
    mHovered = nullptr;
    mPressed = nullptr;
}

void IxoHandler::activate()
{
    mInactive = false;
    buildSceneOnce();
    mTime = 0.0f;
    forgetPointerWidgets();
    onActivate();
}

void IxoHandler::exit()
{
    mInactive = true;
    forgetPointerWidgets();
    onExit();
}

void IxoHandler::cover()
{
    mInactive = true;
    forgetPointerWidgets();
    onCovered();
}

void IxoHandler::reveal()
{
    mInactive = false;
    forgetPointerWidgets();
    onRevealed();
}

void IxoHandler::tick(float dt)
{
    if (!mUpdating)
        return;
    mTime += dt;
    mViews.forEach([](IxoObject* view, float step) { static_cast<IxoViewBase*>(view)->update(step); }, dt);
    IxoStateMachine::update(dt);
    update(dt);
}

void IxoHandler::draw()
{
    if (mSkipWhenInactive && mInactive)
        return;
    if (mClearScreen && cClear != nullptr)
        cClear();
    mViews.forEach([](IxoObject* view, float) { static_cast<IxoViewBase*>(view)->draw(); }, 0.0f);
}

void IxoHandler::routeKeyDown(int32_t key)
{
    if (!mKeyInputEnabled)
        return;
    if (mFocused != nullptr && cWidgetPort != nullptr)
        cWidgetPort->keyDown(mFocused, key);
    keyDown(key);
}

void IxoHandler::routeKeyUp(int32_t key)
{
    if (!mKeyInputEnabled)
        return;
    if (mFocused != nullptr && cWidgetPort != nullptr)
        cWidgetPort->keyUp(mFocused, key);
    keyUp(key);
}

IxoObject* IxoHandler::hitTest(float x, float y) const
{
    if (cWidgetPort == nullptr)
        return nullptr;
    for (IxoObjectListNode* node = mWidgets.first(); node != nullptr; node = node->mNext)
        if (cWidgetPort->hits(node->mEntry.object, x, y))
            return node->mEntry.object;
    return nullptr;
}

void IxoHandler::mouseMove(float x, float y)
{
    if (!mPointerInputEnabled)
        return;
    IxoObject* hit = hitTest(x, y);
    // hitTest found a widget, so the port is there whenever one is touched below.
    if (mHovered != nullptr && hit != mHovered && cWidgetPort != nullptr)
        cWidgetPort->leave(mHovered, x, y);
    if (hit != nullptr && hit != mHovered) {
        cWidgetPort->enter(hit, x, y);
        hoverEnter(hit);
    }
    if (mHovered != nullptr && hit == nullptr)
        hoverLeave();
    mHovered = hit;
}

void IxoHandler::mouseDown(int32_t button, float x, float y)
{
    if (!mPointerInputEnabled)
        return;
    IxoObject* hit = hitTest(x, y);
    if (hit != nullptr) {
        cWidgetPort->press(hit, x, y);
        if (cWidgetPort->isFocusable(hit))
            setFocus(hit);
    }
    mHovered = hit;
    mPressed = hit;
    pointerDown(button);
}

void IxoHandler::mouseUp(int32_t button, float x, float y)
{
    if (!mPointerInputEnabled)
        return;
    IxoObject* hit = hitTest(x, y);
    if (mPressed != nullptr && mPressed != hit) {
        if (cWidgetPort != nullptr)
            cWidgetPort->reset(mPressed);
        mPressed = nullptr;
    }
    if (hit != nullptr)
        cWidgetPort->release(hit, x, y);
    mHovered = hit;
    pointerUp(button);
}

int32_t IxoHandler::addView(const char* name, IxoViewBase* view)
{
    if (!IxoDebug_assert(view != nullptr, "addView( ): view != 0"))
        return 0;
    return mViews.add(name, view);
}

void IxoHandler::addEntity(const char* name, IxoObject* entity) { mEntities.add(name, entity); }

void IxoHandler::addUIEntity(const char* name, IxoObject* widget)
{
    mWidgets.add(name, widget);
    mEntities.add(name, widget);
}

IxoObject* IxoHandler::findEntity(const char* name) const
{
    IxoObjectListNode* node = mEntities.findByName(name);
    return node != nullptr ? node->mEntry.object : nullptr;
}

IxoObject* IxoHandler::findUIEntity(const char* name) const
{
    IxoObjectListNode* node = mWidgets.findByName(name);
    return node != nullptr ? node->mEntry.object : nullptr;
}

void IxoHandler::setFocus(IxoObject* widget)
{
    if (cWidgetPort != nullptr) {
        if (mFocused != nullptr)
            cWidgetPort->setFocused(mFocused, false);
        if (widget != nullptr)
            cWidgetPort->setFocused(widget, true);
    }
    mFocused = widget;
}

void IxoHandler::buildSceneOnce()
{
    if (mBuilt)
        return;
    buildScene();
    mBuilt = true;
}
