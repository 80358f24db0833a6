// IxoApp: the application: start-up sequence, screen registry and stack, message ring, input.
#include "engine/core/IxoApp.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoResourceMgr.h"

#include <vector>

// Keeps the running application: a registry that owns the screens by name, and a stack of plain
// pointers into it that decides which screens live and which one gets input. Start-up is a chain
// of numbered states stepped through onUpdateState; it fills the registry first and then puts the
// bottom screen on the stack. Later changes of screen can be posted as messages, which
// handleMessage turns into the same stack operations. Each frame ticks and draws the whole stack,
// while input goes to its top alone.
IxoApp*          IxoApp::cInstance       = nullptr;
bool             IxoApp::cInputEnabled   = true;
IxoApp::QuitHook IxoApp::cQuitHook       = nullptr;
IxoApp::DrawHook IxoApp::cDrawFinishHook = nullptr;

IxoApp::IxoApp(const char* name, int32_t width, int32_t height)
    : IxoStateMachine(1, kRingCapacity), mWidth(width), mHeight(height), mNameString(name, 0),
      mStack(kStackCapacity)
{
    IxoDebug_assert(cInstance == nullptr, "IxoApp( ): cInstance == 0");
    cInstance     = this;
    cInputEnabled = true;
}

IxoApp::~IxoApp()
{
    // Screens go first, then the factory, and last the manager the factory was created with.
    deleteHandlers();
    mFactory.reset();
    delete mResourceMgr;
    // The constructor's assertion does not stop a second application from taking the pointer over,
    // so the first one must not clear it then.
    if (cInstance == this)
        cInstance = nullptr;
}

void IxoApp::deleteHandlers()
{
    // The stack is emptied before any screen is deleted, so it never holds a dangling pointer. No
    // exit call is made here.
    while (mStack.count() > 0)
        mStack.pop();
    // A screen registered under two names is deleted once.
    std::vector<IxoObject*> deleted;
    for (IxoObjectListNode* node = mHandlers.first(); node != nullptr; node = node->mNext) {
        IxoObject* handler = node->mEntry.object;
        bool       seen    = false;
        for (IxoObject* gone : deleted)
            seen = seen || gone == handler;
        // Only addresses are compared, so an already deleted screen is not touched again.
        if (!seen) {
            deleted.push_back(handler);
            delete handler;
        }
    }
    mHandlers.clear();
}

IxoApp::QuitHook IxoApp::setQuitHook(QuitHook hook)
{
    QuitHook previous = cQuitHook;
    cQuitHook         = hook;
    return previous;
}

IxoApp::DrawHook IxoApp::setDrawFinishHook(DrawHook hook)
{
    DrawHook previous = cDrawFinishHook;
    cDrawFinishHook   = hook;
    return previous;
}

void IxoApp::onFrame(float /*dt*/) {}

void IxoApp::startInitialize()
{
    IxoResourceMgr* manager = static_cast<IxoResourceMgr*>((new IxoResourceMgr())->dropInitialRef());
    IxoRef::assign(manager, &mResourceMgr);
    // The manager must exist by now because createFactory receives it.
    mFactory = createFactory(mResourceMgr);
    if (mFactory != nullptr)
        mFactory->retain(); // the bookkeeping reference a reference slot keeps
    IxoDebug_assert(mFactory != nullptr, "startInitialize( ): mFactory != 0");
    changeState(kStartupSlot, kFirstStartupState);
}

void IxoApp::onUpdateState(int32_t slot, IxoStateRecord* record, float /*dt*/)
{
    if (slot == kStartupSlot)
        runStartup(record);
}

// States 1 to 9 each lead to the next: 5 just moves to 6, 6 registers the screens, 9 shows the
// bottom one and moves to 10, where the sequence rests. Registration has to come before the reset,
// which finds its screen by name.
void IxoApp::runStartup(IxoStateRecord* record)
{
    const int32_t state = record->current;
    if (state < kFirstStartupState || state >= kLastStartupState)
        return;
    if (state == kRegisterState)
        registerHandlers();
    if (state == kResetState) {
        resetHandlers(mBottomName);
        mDrawingOn = true;
    }
    setNextState(kStartupSlot, state + 1);
}

bool IxoApp::adoptHandler(std::unique_ptr<IxoHandler> handler, const char* name)
{
    // On refusal the unique_ptr still owns the screen and deletes it on return.
    if (!IxoDebug_assert(handler != nullptr && name != nullptr,
                         "registerHandler( ): handler != 0 && name != 0"))
        return false;
    // The list holds it from here; deleteHandlers deletes the screens.
    mHandlers.add(name, handler.release());
    return true;
}

IxoHandler* IxoApp::findHandler(const char* name) const
{
    IxoObjectListNode* node = mHandlers.findByName(name);
    // The cast holds because adoptHandler is the one place that adds to this list, and it takes
    // only IxoHandler objects.
    return node != nullptr ? static_cast<IxoHandler*>(node->mEntry.object) : nullptr;
}

bool IxoApp::pushHandler(const char* name)
{
    IxoHandler* handler = findHandler(name);
    if (!IxoDebug_assert(handler != nullptr, "pushHandler( ): handler != 0"))
        return false;
    if (!IxoDebug_assert(!stackFull(), "push( ): mTopIndex < mSize - 1"))
        return false;
    // Both checks come before this, so a refused push never leaves the current screen covered. The
    // covered screen stays on the stack and is still ticked and drawn.
    if (IxoHandler* current = currentHandler())
        current->cover();
    mStack.push(handler);
    handler->activate();
    return true;
}

bool IxoApp::popHandler()
{
    // The bottom screen stays: a pop never leaves the stack without a screen to reveal.
    if (!IxoDebug_assert(mStack.count() > 1, "popHandler( ): mTopIndex > 0"))
        return false;
    currentHandler()->exit();
    mStack.pop();
    currentHandler()->reveal();
    return true;
}

// Needs no check for a full stack, since the old top makes room first. The screen beneath is
// neither revealed nor covered.
bool IxoApp::swapHandler(const char* name)
{
    IxoHandler* handler = findHandler(name);
    if (!IxoDebug_assert(handler != nullptr, "swapHandler( ): handler != 0"))
        return false;
    // As with a pop, the screen is told of its exit while it is still the current one.
    if (IxoHandler* current = currentHandler()) {
        current->exit();
        mStack.pop();
    }
    mStack.push(handler);
    handler->activate();
    return true;
}

bool IxoApp::resetHandlers(const char* name)
{
    IxoHandler* handler = findHandler(name);
    if (!IxoDebug_assert(handler != nullptr, "resetHandlers( ): handler != 0"))
        return false;
    // Runs from the top down until pop answers null. Here each screen is already off the stack
    // when its exit is called, and those beneath are not revealed in between.
    while (IxoHandler* top = mStack.pop())
        top->exit();
    mStack.push(handler);
    handler->activate();
    return true;
}

void IxoApp::postScreenMessage(int32_t type, const char* name)
{
    // Only the pointer travels, not the text, so the name must still be valid when the message is
    // handled.
    postMessage(type, 0, reinterpret_cast<intptr_t>(name));
}

bool IxoApp::handleMessage(IxoMessage* message, int32_t /*param*/)
{
    const char* name = reinterpret_cast<const char*>(message->b);
    switch (message->type) {
    case kIxoMsgPushHandler:
        pushHandler(name);
        break;
    case kIxoMsgPopHandler:
        popHandler();
        break;
    case kIxoMsgSwapHandler:
        swapHandler(name);
        break;
    case kIxoMsgResetHandlers:
        resetHandlers(name);
        break;
    case kIxoMsgDrawingOn:
        mDrawingOn = true;
        break;
    case kIxoMsgDrawingOff:
        mDrawingOn = false;
        break;
    case kIxoMsgQuit:
        if (IxoDebug_assert(cQuitHook != nullptr, "handleMessage( ): cQuitHook != 0"))
            cQuitHook(0);
        break;
    default:
        break;
    }
    return true;
}

void IxoApp::update(float dt)
{
    mTotalTime += dt;
    // Runs before the ticks, so a screen change made in it already counts for this frame.
    IxoStateMachine::update(dt);
    onFrame(dt);
    if (currentHandler() != nullptr)
        mStack.forEach([](IxoHandler* handler, float step) { handler->tick(step); }, dt);
}

void IxoApp::draw()
{
    if (!mDrawingOn || currentHandler() == nullptr)
        return;
    mStack.forEach([](IxoHandler* handler) { handler->draw(); });
    if (cDrawFinishHook != nullptr)
        cDrawFinishHook();
}

void IxoApp::keyDown(int32_t key)
{
    // Tested before the input flag; otherwise the key that hid the window could not bring it back.
    if (mHideKey != 0 && key == mHideKey) {
        // The flag follows what the window really does: a refused change leaves both as they are.
        if (IxoDebug_assert(IxoOS::cInstance != nullptr, "keyDown( ): IxoOS::cInstance != 0"))
            cInputEnabled = IxoOS::cInstance->IxoOSApp_setWindowShown(!cInputEnabled);
        return;
    }
    if (cInputEnabled && currentHandler() != nullptr)
        currentHandler()->routeKeyDown(key);
}

// Ignores the input flag, so a key held down while the window is hidden still gets its release.
void IxoApp::keyUp(int32_t key)
{
    if (currentHandler() != nullptr)
        currentHandler()->routeKeyUp(key);
}

void IxoApp::mouseDown(int32_t button, int32_t x, int32_t y)
{
    if (currentHandler() != nullptr)
        currentHandler()->mouseDown(button, static_cast<float>(x), static_cast<float>(y));
}

void IxoApp::mouseUp(int32_t button, int32_t x, int32_t y)
{
    if (currentHandler() != nullptr)
        currentHandler()->mouseUp(button, static_cast<float>(x), static_cast<float>(y));
}

void IxoApp::mouseMove(int32_t x, int32_t y)
{
    if (currentHandler() != nullptr)
        currentHandler()->mouseMove(static_cast<float>(x), static_cast<float>(y));
}

// Only the top screen hears of it; covered ones are not told.
void IxoApp::focusLost()
{
    if (currentHandler() != nullptr)
        currentHandler()->onFocusLost();
}
