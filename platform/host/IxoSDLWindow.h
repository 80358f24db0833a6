// IxoSDLWindow: the window system on SDL2: one window with an OpenGL compatibility context.
#pragma once

#include "platform/host/IxoHostWindow.h"

#include <cstdint>

struct SDL_Window;

// The window is fixed in size and not high-DPI aware, so its client area is exactly the size
// asked for; the frame around it is the window manager's. X11 is used even under Wayland (through
// XWayland), because hiding the window relies on watching keys on the X root window.
class IxoSDLWindow : public IxoHostWindow {
public:
    IxoSDLWindow();
    ~IxoSDLWindow() override;
    IxoSDLWindow(const IxoSDLWindow&)            = delete;
    IxoSDLWindow& operator=(const IxoSDLWindow&) = delete;

    IxoHostStep create(const char* title, int32_t width, int32_t height) override;
    void        outerSize(int32_t* width, int32_t* height) override;
    void        screenSize(int32_t* width, int32_t* height) override;
    void        moveTo(int32_t x, int32_t y) override;
    void        setIcons(const std::vector<std::vector<uint8_t>>& bmpFiles) override;
    void        show() override;
    void        hide() override;
    IxoHostStep createContext() override;
    std::string glText(int32_t which) override;
    void        prepareGL() override;
    void        swap() override;
    void        destroy() override;

    bool     pollEvent(IxoHostEvent* event) override;
    void     postQuit() override;
    void     cursorInClient(int32_t* x, int32_t* y) override;
    bool     capsLockOn() override;
    uint64_t nativeId() override;

    // The SDL window, for tests that look at it; null before create.
    SDL_Window* sdlWindow() const { return mWindow; }

private:
    bool        mSystemStarted = false;
    SDL_Window* mWindow        = nullptr;
    void*       mContext       = nullptr;
    uint32_t    mQuitEventType = 0;
    // Where the last pointer event of the window put the pointer. The window system's global
    // pointer state is a cache that only raw device motion refreshes, so a pointer moved by
    // other means (a warp, a test's fake motion) would read as where it last was.
    bool    mPointerKnown = false;
    int32_t mPointerX     = 0;
    int32_t mPointerY     = 0;
};
