// IxoHandler: the base of every screen on the application's stack.
#pragma once

#include "engine/core/IxoObjectList.h"
#include "engine/core/IxoStateMachine.h"
#include "engine/core/IxoViewBase.h"
#include "engine/core/IxoWidget.h"

#include <concepts>
#include <cstdint>
#include <memory>

// A screen owns its views (updated and drawn in insertion order, deleted with the screen),
// knows its entities and widgets by name (they belong to the views' scene trees), and routes
// pointer and key input to its widgets before its own hooks. It builds its scene once, on its
// first activation. Widgets are hit-tested in the order they were added: the first one wins.
//
// The hovered, pressed and focused widgets are plain pointers, and the widget lists do not own
// their widgets (the views' scene trees do): a screen never destroys a widget while it runs, and
// one that takes a widget out of its scene must first clear them (setFocus (null); the others
// clear on exit).
class IxoHandler : public IxoStateMachine {
public:
    IxoHandler(bool clearScreen, bool skipWhenInactive, int32_t slotCount);
    ~IxoHandler() override;

    // Hooks every concrete screen supplies.
    virtual void onAppEvent(int32_t eventId) = 0;
    virtual void update(float dt)            = 0;
    virtual void buildScene()                = 0;
    virtual void hook15()                    = 0;
    virtual void onActivate()                = 0;
    virtual void onExit()                    = 0;
    virtual void onCovered()                 = 0;
    virtual void onRevealed()                = 0;
    // Hooks with empty defaults.
    virtual void onFocusLost();
    virtual void keyDown(int32_t key);
    virtual void keyUp(int32_t key);
    virtual void pointerDown(int32_t button);
    virtual void pointerUp(int32_t button);
    virtual void hoverEnter(IxoWidget* widget);
    virtual void hoverLeave();
    virtual void hook27(int32_t value);

    // Lifecycle, called by the application.
    void activate();
    void exit();
    void cover();
    void reveal();
    void tick(float dt);
    void draw();

    // Input, called by the application; coordinates in game-area pixels.
    void routeKeyDown(int32_t key);
    void routeKeyUp(int32_t key);
    void mouseDown(int32_t button, float x, float y);
    void mouseUp(int32_t button, float x, float y);
    void mouseMove(float x, float y);

    // Scene building. The screen takes ownership of its views; answers the view (null, with an
    // assertion, for none).
    template <class T>
    requires std::derived_from<T, IxoViewBase> T* addView(const char* name, std::unique_ptr<T> view)
    {
        T* added = view.get();
        return adoptView(name, std::move(view)) ? added : nullptr;
    }
    void addEntity(const char* name, IxoObject* entity);
    // Adds to the widgets and to the named entities; a widget that is not an engine object
    // is refused with an assertion.
    void       addUIEntity(const char* name, IxoWidget* widget);
    IxoObject* findEntity(const char* name) const;
    IxoWidget* findUIEntity(const char* name) const;

    void       setFocus(IxoWidget* widget);
    IxoWidget* hitTest(float x, float y) const;
    void       sendAppEvent(int32_t eventId) { onAppEvent(eventId); }
    void       buildSceneOnce();

    const IxoObjectList& views() const { return mViews; }
    IxoWidget*           hovered() const { return mHovered; }
    IxoWidget*           pressed() const { return mPressed; }
    IxoWidget*           focused() const { return mFocused; }

    // Clears the colour buffer to (0, 0, 0, 0); the render layer installs it once there is a
    // GL context. Answers the previous one.
    using ClearFn = void (*)();
    static ClearFn setClearFunction(ClearFn clear);

    bool  mBuilt    = false;
    float mTime     = 0.0f;
    bool  mInactive = true;
    bool  mUpdating = true;
    bool  mClearScreen;
    bool  mSkipWhenInactive;
    bool  mPointerInputEnabled = true;
    bool  mKeyInputEnabled     = true;

private:
    bool              adoptView(const char* name, std::unique_ptr<IxoViewBase> view);
    void              forgetPointerWidgets();
    static IxoWidget* widgetOf(const IxoObjectListNode* node);

    IxoObjectList mViews;
    IxoObjectList mEntities;
    IxoObjectList mWidgets;
    IxoWidget*    mHovered = nullptr;
    IxoWidget*    mPressed = nullptr;
    IxoWidget*    mFocused = nullptr;

    static ClearFn cClear;
};
