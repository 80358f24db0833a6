// IxoHostWindow: the window system as the platform application sees it: window, GL, events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One event of the window system, already in our own terms: keys as virtual-key numbers,
// pointer positions read when the event is taken.
struct IxoHostEvent {
    enum Kind : int32_t {
        kNone,
        kKeyDown,
        kKeyUp,
        kMouseMove,
        kMouseDown,
        kMouseUp,
        kFocusGained,
        kFocusLost,
        kWindowClosed,  // the window is going away (close box, Alt+F4, SIGINT/SIGTERM)
        kQuitRequested, // the application asked the loop to end (postQuit)
    };
    Kind    kind   = kNone;
    int32_t key    = 0;     // virtual-key number of a key event
    bool    system = false; // a key pressed with Alt held, Alt itself or F10
    int32_t button = 0;     // 0 left, 1 middle, 2 right, for the button events
};

// Where a window or GL set-up step failed.
enum class IxoHostStep : int32_t {
    kOk,
    kSystem,      // the window system could not be started
    kWindow,      // the window could not be made
    kPixelFormat, // no drawing surface with the asked-for format
    kContext,     // no OpenGL context
    kActivate,    // the context could not be made current
};

// The window system behind the platform application. One window; its OpenGL context is current
// on the calling thread for the window's life. Every call comes from the main thread.
class IxoHostWindow {
public:
    virtual ~IxoHostWindow() = default;

    // Starts the window system and makes the window (not shown yet) with a client area of the
    // given size.
    virtual IxoHostStep create(const char* title, int32_t width, int32_t height) = 0;
    // Size of the window with its frame, and of the screen it is on.
    virtual void outerSize(int32_t* width, int32_t* height)  = 0;
    virtual void screenSize(int32_t* width, int32_t* height) = 0;
    // Puts the frame's top-left corner at (x, y).
    virtual void moveTo(int32_t x, int32_t y) = 0;
    // Gives the window its icon, from the BMP files of its sizes, the largest first. A file the
    // window system cannot read is left out; without one the window keeps the desktop's default.
    virtual void setIcons(const std::vector<std::vector<uint8_t>>& bmpFiles) { (void)bmpFiles; }
    // Shows the window, raises it and gives it the keyboard focus.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Makes the OpenGL context and makes it current.
    virtual IxoHostStep createContext() = 0;
    // GL_VENDOR, GL_RENDERER and GL_VERSION of the current context.
    virtual std::string glText(int32_t which) = 0;
    // The drawing state the engine starts from, then the error log and a trace of the context.
    virtual void prepareGL() = 0;
    virtual void swap()      = 0;
    // Releases the context, the window and the window system; safe to call more than once.
    virtual void destroy() = 0;

    // Takes at most one event; false when none is waiting.
    virtual bool pollEvent(IxoHostEvent* event) = 0;
    // Queues a kQuitRequested event.
    virtual void postQuit() = 0;
    // The pointer position of the last pointer event (before any, the pointer's position now),
    // relative to the client area's top-left corner.
    virtual void cursorInClient(int32_t* x, int32_t* y) = 0;
    // Whether Caps Lock is on.
    virtual bool capsLockOn() = 0;
    // The window's id in the window system (an X window id), for placing the window menu over
    // it; 0 when there is none.
    virtual uint64_t nativeId() { return 0; }

    enum GLText : int32_t { kVendor, kRenderer, kVersion };
};
