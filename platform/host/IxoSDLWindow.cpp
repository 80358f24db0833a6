// IxoSDLWindow: the window system on SDL2: one window with an OpenGL compatibility context.
#include "platform/host/IxoSDLWindow.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoHandler.h"
#include "engine/render/IxoGLExtensions.h"
#include "engine/render/IxoGLScreen.h"
#include "platform/host/IxoSDLKeyMap.h"
#include "platform/host/IxoVirtualKeys.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <cstdio>
#include <limits>
// Last: it brings in Xlib, whose macros would meet the names above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>

namespace {

constexpr int      kConnectAttempts = 5;
constexpr uint32_t kConnectRetryMs  = 200;

// Alt held, Alt itself and F10 are the desktop's system keys: they belong to the window's menu,
// never to the game.
bool isSystemKey(int32_t vk, uint16_t modifiers)
{
    return vk == kVkMenu || vk == kVkF10 || (modifiers & KMOD_ALT) != 0;
}

constexpr int kLargestIcon = 256;

// An icon's pixels as the window manager takes them: width, height, then ARGB rows from the
// top, one value each. Nothing for a file SDL cannot read or a picture of no sensible icon size.
std::vector<unsigned long> iconPixels(const std::vector<uint8_t>& bmp, SDL_Surface** surface)
{
    std::vector<unsigned long> values;
    *surface = nullptr;
    if (bmp.empty() || bmp.size() > size_t(std::numeric_limits<int>::max()))
        return values;
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), int(bmp.size())), 1);
    if (loaded == nullptr)
        return values;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (argb == nullptr)
        return values;
    if (argb->w <= 0 || argb->h <= 0 || argb->w > kLargestIcon || argb->h > kLargestIcon) {
        SDL_FreeSurface(argb);
        return values;
    }
    values.push_back(static_cast<unsigned long>(argb->w));
    values.push_back(static_cast<unsigned long>(argb->h));
    for (int y = 0; y < argb->h; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        values.insert(values.end(), row, row + argb->w);
    }
    *surface = argb;
    return values;
}

void traceAttribute(const char* name, SDL_GLattr attribute)
{
    int value = 0;
    SDL_GL_GetAttribute(attribute, &value);
    IxoDebug_print("%s %d", name, value);
}

} // namespace

IxoSDLWindow::IxoSDLWindow() = default;

IxoSDLWindow::~IxoSDLWindow()
{
    destroy();
}

IxoHostStep IxoSDLWindow::create(const char* title, int32_t width, int32_t height)
{
    if (!mSystemStarted) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        // Our own loop ends the program on SDL_QUIT; the screen saver stays off while it runs.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        // A busy display server may turn a connection away for a moment: a few more tries.
        for (int attempt = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++attempt) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            if (attempt == kConnectAttempts)
                return IxoHostStep::kSystem;
            SDL_Delay(kConnectRetryMs);
        }
        mSystemStarted = true;
        mQuitEventType = SDL_RegisterEvents(1);
    }
    // Double-buffered RGB with 8 stencil bits; no depth is needed (sizes are minimums, so a
    // visual with more serves). No hardware acceleration is demanded: software GL serves too.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mWindow == nullptr)
        return IxoHostStep::kWindow;
    SDL_DisableScreenSaver();
    // Text entry works on key codes; no input method should sit in between.
    SDL_StopTextInput();
    return IxoHostStep::kOk;
}

void IxoSDLWindow::outerSize(int32_t* width, int32_t* height)
{
    int w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    if (mWindow != nullptr) {
        SDL_GetWindowSize(mWindow, &w, &h);
        if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
    }
    *width  = w + left + right;
    *height = h + top + bottom;
}

void IxoSDLWindow::setIcons(const std::vector<std::vector<uint8_t>>& bmpFiles)
{
    if (mWindow == nullptr)
        return;
    std::vector<unsigned long> property;
    for (const std::vector<uint8_t>& file : bmpFiles) {
        SDL_Surface*                     surface = nullptr;
        const std::vector<unsigned long> pixels  = iconPixels(file, &surface);
        if (surface == nullptr)
            continue;
        if (property.empty())
            SDL_SetWindowIcon(mWindow, surface);
        SDL_FreeSurface(surface);
        property.insert(property.end(), pixels.begin(), pixels.end());
    }
    // SDL hands the window manager one size; the X11 property carries every size, so a taskbar
    // that wants the small one gets the picture drawn for it instead of a shrunk one.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (property.empty() || !SDL_GetWindowWMInfo(mWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(property.data()),
                    static_cast<int>(property.size()));
    XFlush(display);
}

void IxoSDLWindow::screenSize(int32_t* width, int32_t* height)
{
    SDL_Rect  bounds{0, 0, 0, 0};
    const int display = mWindow != nullptr ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds);
    *width  = bounds.w;
    *height = bounds.h;
}

void IxoSDLWindow::moveTo(int32_t x, int32_t y)
{
    if (mWindow == nullptr)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0)
        top = left = 0;
    // SDL places the client area; the frame sits around it.
    SDL_SetWindowPosition(mWindow, x + left, y + top);
}

void IxoSDLWindow::show()
{
    if (mWindow == nullptr)
        return;
    SDL_ShowWindow(mWindow);
    SDL_RestoreWindow(mWindow);
    SDL_RaiseWindow(mWindow);
    SDL_SetWindowInputFocus(mWindow);
}

void IxoSDLWindow::hide()
{
    if (mWindow != nullptr)
        SDL_HideWindow(mWindow);
}

IxoHostStep IxoSDLWindow::createContext()
{
    if (mWindow == nullptr)
        return IxoHostStep::kWindow;
    mContext = SDL_GL_CreateContext(mWindow);
    if (mContext == nullptr)
        return IxoHostStep::kContext;
    if (SDL_GL_MakeCurrent(mWindow, mContext) != 0)
        return IxoHostStep::kActivate;
    // The engine draws into this context from now on, with the entry points beyond 1.1 loaded.
    ixoSetCurrentGLContext(mContext);
    ixoInitGLExtensions();
    int doubleBuffer = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    if (doubleBuffer == 0)
        return IxoHostStep::kPixelFormat;
    // Frames are paced by the main loop's sleep alone.
    SDL_GL_SetSwapInterval(0);
    return IxoHostStep::kOk;
}

std::string IxoSDLWindow::glText(int32_t which)
{
    if (mContext == nullptr)
        return {};
    const GLenum names[] = {GL_VENDOR, GL_RENDERER, GL_VERSION};
    if (which < 0 || which > kVersion)
        return {};
    const GLubyte* text = glGetString(names[which]);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void IxoSDLWindow::prepareGL()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    ixoInstallGLScreenClear();
    checkGLErrors();
    IxoDebug_print("Vendor: %s | Renderer: %s | Version: %s", glText(kVendor).c_str(),
                   glText(kRenderer).c_str(), glText(kVersion).c_str());
    IxoDebug_print("PixelFormat:");
    traceAttribute(" red", SDL_GL_RED_SIZE);
    traceAttribute(" green", SDL_GL_GREEN_SIZE);
    traceAttribute(" blue", SDL_GL_BLUE_SIZE);
    traceAttribute(" alpha", SDL_GL_ALPHA_SIZE);
    traceAttribute(" depth", SDL_GL_DEPTH_SIZE);
    traceAttribute(" stencil", SDL_GL_STENCIL_SIZE);
    traceAttribute(" double buffer", SDL_GL_DOUBLEBUFFER);
}

void IxoSDLWindow::swap()
{
    if (mWindow != nullptr)
        SDL_GL_SwapWindow(mWindow);
}

void IxoSDLWindow::destroy()
{
    if (mContext != nullptr) {
        ixoSetCurrentGLContext(nullptr);
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
        // The screens must not clear through a context that is gone.
        IxoHandler::setClearFunction(nullptr);
    }
    if (mWindow != nullptr) {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
    if (mSystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        mSystemStarted = false;
    }
}

bool IxoSDLWindow::pollEvent(IxoHostEvent* event)
{
    SDL_Event raw;
    if (SDL_PollEvent(&raw) == 0)
        return false;
    *event = IxoHostEvent{};
    switch (raw.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& key = raw.key.keysym;
        event->key            = ixoSDLKeyToVk(key.scancode, key.sym, key.mod);
        // A key without a number of ours still reaches the game, as key code 0.
        if (event->key == kVkNone)
            event->key = kVkUnassigned;
        event->kind   = raw.type == SDL_KEYDOWN ? IxoHostEvent::kKeyDown : IxoHostEvent::kKeyUp;
        event->system = isSystemKey(event->key, key.mod);
        break;
    }
    case SDL_MOUSEMOTION:
        event->kind   = IxoHostEvent::kMouseMove;
        mPointerKnown = true;
        mPointerX     = raw.motion.x;
        mPointerY     = raw.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event->kind   = raw.type == SDL_MOUSEBUTTONDOWN ? IxoHostEvent::kMouseDown : IxoHostEvent::kMouseUp;
        mPointerKnown = true;
        mPointerX     = raw.button.x;
        mPointerY     = raw.button.y;
        event->button = raw.button.button == SDL_BUTTON_LEFT     ? 0
                        : raw.button.button == SDL_BUTTON_MIDDLE ? 1
                        : raw.button.button == SDL_BUTTON_RIGHT  ? 2
                                                                 : 3;
        break;
    case SDL_WINDOWEVENT:
        if (raw.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            event->kind = IxoHostEvent::kFocusGained;
        else if (raw.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            event->kind = IxoHostEvent::kFocusLost;
        else if (raw.window.event == SDL_WINDOWEVENT_CLOSE)
            event->kind = IxoHostEvent::kWindowClosed;
        break;
    case SDL_QUIT:
        event->kind = IxoHostEvent::kWindowClosed;
        break;
    default:
        if (mQuitEventType != 0 && mQuitEventType != static_cast<uint32_t>(-1) && raw.type == mQuitEventType)
            event->kind = IxoHostEvent::kQuitRequested;
        break;
    }
    return true;
}

void IxoSDLWindow::postQuit()
{
    if (!mSystemStarted || mQuitEventType == static_cast<uint32_t>(-1))
        return;
    SDL_Event quit{};
    quit.type = mQuitEventType;
    SDL_PushEvent(&quit);
}

void IxoSDLWindow::cursorInClient(int32_t* x, int32_t* y)
{
    if (mPointerKnown) {
        *x = mPointerX;
        *y = mPointerY;
        return;
    }
    int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    if (mWindow != nullptr)
        SDL_GetWindowPosition(mWindow, &windowX, &windowY);
    *x = globalX - windowX;
    *y = globalY - windowY;
}

bool IxoSDLWindow::capsLockOn()
{
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

uint64_t IxoSDLWindow::nativeId()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (mWindow == nullptr || !SDL_GetWindowWMInfo(mWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<uint64_t>(info.info.x11.window);
}
