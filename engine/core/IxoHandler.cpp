// IxoHandler: the base of every screen on the application's stack.
#include "engine/core/IxoHandler.h"

#include "engine/core/IxoDebug.h"

// One function serves all screens; while it is null, draw shows the views without clearing first.
IxoHandler::ClearFn IxoHandler::cClear = nullptr;

IxoHandler::IxoHandler(bool clearScreen, bool skipWhenInactive, int32_t slotCount)
    : IxoStateMachine(slotCount, 0), mClearScreen(clearScreen), mSkipWhenInactive(skipWhenInactive)
{
}

// Only the views are deleted here. Entities and widgets are merely listed, so deleting them too
// would free the views' scene objects twice.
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
void IxoHandler::hoverEnter(IxoWidget* /*widget*/) {}
void IxoHandler::hoverLeave() {}
void IxoHandler::hook27(int32_t /*value*/) {}

IxoHandler::ClearFn IxoHandler::setClearFunction(ClearFn clear)
{
    ClearFn previous = cClear;
    cClear           = clear;
    return previous;
}

// Resets the hovered and the pressed widget (each once) and forgets both.
void IxoHandler::forgetPointerWidgets()
{
    if (mHovered != nullptr)
        mHovered->reset();
    // One widget is often both hovered and pressed; the comparison keeps it from being reset a
    // second time.
    if (mPressed != nullptr && mPressed != mHovered)
        mPressed->reset();
    mHovered = nullptr;
    mPressed = nullptr;
}

// The scene is built before onActivate, so that hook can already look up entities by name. The
// time restarts at each activation, not just the first.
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

// Neither cover nor reveal touches mTime or the focus, so a screen that comes back goes on where
// it stopped.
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

// The order is fixed: views first, then the state machine, then the screen's own update, which
// therefore sees this frame's results of both. With mUpdating off all three stand still and mTime
// does not advance.
void IxoHandler::tick(float dt)
{
    if (!mUpdating)
        return;
    mTime += dt;
    // The static cast holds because addView, the one way into mViews, takes nothing but an
    // IxoViewBase.
    mViews.forEach([](IxoObject* view, float step) { static_cast<IxoViewBase*>(view)->update(step); }, dt);
    IxoStateMachine::update(dt);
    update(dt);
}

void IxoHandler::draw()
{
    // This test comes before the clear, so a skipped screen leaves the picture already in the
    // buffer untouched.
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
    // The focused widget does not consume the key: the screen's own hook runs afterwards in either
    // case.
    if (mFocused != nullptr)
        mFocused->routeKeyDown(key);
    keyDown(key);
}

void IxoHandler::routeKeyUp(int32_t key)
{
    if (!mKeyInputEnabled)
        return;
    if (mFocused != nullptr)
        mFocused->routeKeyUp(key);
    keyUp(key);
}

IxoWidget* IxoHandler::hitTest(float x, float y) const
{
    for (IxoObjectListNode* node = mWidgets.first(); node != nullptr; node = node->mNext) {
        IxoWidget* widget = widgetOf(node);
        if (widget != nullptr && widget->hitsPoint(x, y))
            return widget;
    }
    return nullptr;
}

// Moving from widget A to B calls A's leave, B's enter and then hoverEnter (B); hoverLeave runs
// only when the pointer goes from a widget to none. mHovered changes last, because the tests
// compare with the old widget, so these hooks still see the old one through hovered().
void IxoHandler::mouseMove(float x, float y)
{
    if (!mPointerInputEnabled)
        return;
    IxoWidget* hit = hitTest(x, y);
    if (mHovered != nullptr && hit != mHovered)
        mHovered->leave(x, y);
    if (hit != nullptr && hit != mHovered) {
        hit->enter(x, y);
        hoverEnter(hit);
    }
    if (mHovered != nullptr && hit == nullptr)
        hoverLeave();
    mHovered = hit;
}

// A press on an empty spot clears mPressed but leaves the focus where it was. The hovered widget
// is replaced here without leave or enter calls.
void IxoHandler::mouseDown(int32_t button, float x, float y)
{
    if (!mPointerInputEnabled)
        return;
    IxoWidget* hit = hitTest(x, y);
    if (hit != nullptr) {
        hit->press(x, y);
        // A disabled focusable widget takes the focus too; only its own reactions are off.
        if (hit->isFocusable())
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
    IxoWidget* hit = hitTest(x, y);
    // Letting go away from the pressed widget resets that widget instead of releasing it. Whatever
    // lies under the pointer still gets release, even when the press began elsewhere.
    if (mPressed != nullptr && mPressed != hit) {
        mPressed->reset();
        mPressed = nullptr;
    }
    if (hit != nullptr)
        hit->release(x, y);
    mHovered = hit;
    pointerUp(button);
}

bool IxoHandler::adoptView(const char* name, std::unique_ptr<IxoViewBase> view)
{
    if (!IxoDebug_assert(view != nullptr, "addView( ): view != 0"))
        return false;
    // The list holds it from here; the destructor deletes the views.
    mViews.add(name, view.release());
    return true;
}

void IxoHandler::addEntity(const char* name, IxoObject* entity)
{
    mEntities.add(name, entity);
}

void IxoHandler::addUIEntity(const char* name, IxoWidget* widget)
{
    // The lists store IxoObject pointers, so the widget is converted first. A null widget converts
    // to null and is refused like one that is no engine object.
    IxoObject* object = dynamic_cast<IxoObject*>(widget);
    if (!IxoDebug_assert(object != nullptr, "addUIEntity( ): widget is an object"))
        return;
    mWidgets.add(name, object);
    mEntities.add(name, object);
}

IxoObject* IxoHandler::findEntity(const char* name) const
{
    IxoObjectListNode* node = mEntities.findByName(name);
    return node != nullptr ? node->mEntry.object : nullptr;
}

IxoWidget* IxoHandler::findUIEntity(const char* name) const
{
    IxoObjectListNode* node = mWidgets.findByName(name);
    return node != nullptr ? widgetOf(node) : nullptr;
}

// The old widget loses the focus before the new one gains it, so focusing the same widget again
// sends it false and then true. Null just clears the focus.
void IxoHandler::setFocus(IxoWidget* widget)
{
    if (mFocused != nullptr)
        mFocused->setFocused(false);
    if (widget != nullptr)
        widget->setFocused(true);
    mFocused = widget;
}

// Every entry of the widget list came in through addUIEntity as a widget.
IxoWidget* IxoHandler::widgetOf(const IxoObjectListNode* node)
{
    return dynamic_cast<IxoWidget*>(node->mEntry.object);
}

void IxoHandler::buildSceneOnce()
{
    if (mBuilt)
        return;
    buildScene();
    // The flag is set once buildScene has returned, so mBuilt reads false while the scene is being
    // built.
    mBuilt = true;
}
