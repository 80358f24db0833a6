// IxoApp: the application: start-up sequence, screen registry and stack, message ring, input.
#pragma once

#include "engine/core/IxoHandlerStack.h"
#include "engine/core/IxoObjectList.h"
#include "engine/core/IxoStateMachine.h"
#include "engine/core/IxoString.h"

#include <concepts>
#include <cstdint>
#include <memory>

class IxoFactory;
class IxoHandler;
class IxoResourceMgr;

// Screen messages, posted to the application's ring by the screens; one is handled per frame.
// Word b carries a screen name, which must be a static text (a screen's class name).
enum IxoAppMessage : int32_t {
    kIxoMsgPushHandler   = 0,
    kIxoMsgPopHandler    = 1,
    kIxoMsgSwapHandler   = 2,
    kIxoMsgResetHandlers = 3,
    kIxoMsgDrawingOn     = 4,
    kIxoMsgDrawingOff    = 5,
    kIxoMsgQuit          = 6,
};

// The singleton application. It owns the resource manager, the factory that createFactory
// hands it and every screen registered with it, and deletes them when it is destroyed.
// The current screen is always the top of the stack; only it receives input.
class IxoApp : public IxoStateMachine {
public:
    static constexpr int32_t     kStackCapacity     = 32;
    static constexpr int32_t     kRingCapacity      = 256;
    static constexpr int32_t     kStartupSlot       = 0;
    static constexpr int32_t     kFirstStartupState = 1;
    static constexpr int32_t     kRegisterState     = 6;
    static constexpr int32_t     kResetState        = 9;
    static constexpr int32_t     kLastStartupState  = 10;
    static constexpr const char* kBottomHandlerName = "ZorIZHandlerBG";

    static IxoApp* cInstance;

    IxoApp(const char* name, int32_t width, int32_t height);
    ~IxoApp() override;

    bool handleMessage(IxoMessage* message, int32_t param) override;
    // The start-up sequence, one state per update.
    void onUpdateState(int32_t slot, IxoStateRecord* record, float dt) override;

    // Supplied by the game.
    virtual std::unique_ptr<IxoFactory> createFactory(IxoResourceMgr* manager) = 0;
    virtual void                        onFrame(float dt);
    virtual void                        registerHandlers() = 0;
    virtual void                        shutdown()         = 0;

    void startInitialize();
    // The application takes ownership of the screen; answers it (null, with an assertion, for no
    // screen or no name).
    template <class T>
    requires std::derived_from<T, IxoHandler> T* registerHandler(std::unique_ptr<T> handler, const char* name)
    {
        T* added = handler.get();
        return adoptHandler(std::move(handler), name) ? added : nullptr;
    }
    IxoHandler* findHandler(const char* name) const;

    // Stack operations. An unknown name, a full stack or a pop of the last screen reports its
    // assertion and changes nothing; each answers whether it acted.
    bool pushHandler(const char* name);
    bool popHandler();
    bool swapHandler(const char* name);
    bool resetHandlers(const char* name);

    void postScreenMessage(int32_t type, const char* name = nullptr);

    void update(float dt);
    void draw();

    // Input from the platform's bridge.
    void keyDown(int32_t key);
    void keyUp(int32_t key);
    void mouseDown(int32_t button, int32_t x, int32_t y);
    void mouseUp(int32_t button, int32_t x, int32_t y);
    void mouseMove(int32_t x, int32_t y);
    void focusLost();

    IxoHandler*            currentHandler() const { return mStack.top(); }
    const IxoHandlerStack& stack() const { return mStack; }
    IxoResourceMgr*        resourceMgr() const { return mResourceMgr; }
    IxoFactory*            factory() const { return mFactory.get(); }
    const char*            name() const { return mNameString.getText(); }

    // The process-wide input flag: cleared while the window is hidden by the hide key.
    static bool inputEnabled() { return cInputEnabled; }

    // How message 6 reaches the platform's main loop: the platform installs a function that
    // ends the loop with the given code. Answers the previous one.
    using QuitHook = void (*)(int32_t code);
    static QuitHook setQuitHook(QuitHook hook);
    // Called after every drawn frame's last screen, before the platform presents it (the renderer
    // side finishes a frame it assembles itself). Answers the previous one.
    using DrawHook = void (*)();
    static DrawHook setDrawFinishHook(DrawHook hook);
    static DrawHook drawFinishHook() { return cDrawFinishHook; }

    float   mTotalTime = 0.0f;
    bool    mDrawingOn = false;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mHideKey = 0; // 0: no hide key

protected:
    // Deletes every registered screen (once, also one registered under two names) and empties the
    // registry and the stack. The destructor does it; an application whose screens show objects
    // it owns does it first, before those objects go.
    void deleteHandlers();

private:
    bool adoptHandler(std::unique_ptr<IxoHandler> handler, const char* name);
    void runStartup(IxoStateRecord* record);
    bool stackFull() const { return mStack.count() >= mStack.capacity(); }

    IxoResourceMgr*             mResourceMgr = nullptr;
    std::unique_ptr<IxoFactory> mFactory;
    IxoString                   mNameString;
    IxoObjectList               mHandlers;
    IxoHandlerStack             mStack;
    const char*                 mBottomName = kBottomHandlerName;

    static bool     cInputEnabled;
    static QuitHook cQuitHook;
    static DrawHook cDrawFinishHook;
};
