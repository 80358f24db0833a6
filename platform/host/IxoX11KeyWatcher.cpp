// IxoX11KeyWatcher: the hidden window's key watch on X11, through XInput2 raw key events.
#include "platform/host/IxoX11KeyWatcher.h"

#include "platform/host/IxoVirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

struct KeysymVk {
    unsigned long keysym;
    int32_t       vk;
};

constexpr KeysymVk kNamedKeys[] = {
    {XK_BackSpace, kVkBack},
    {XK_Tab, kVkTab},
    {XK_Return, kVkReturn},
    {XK_KP_Enter, kVkReturn},
    {XK_Shift_L, kVkShift},
    {XK_Shift_R, kVkShift},
    {XK_Control_L, kVkControl},
    {XK_Control_R, kVkControl},
    {XK_Alt_L, kVkMenu},
    {XK_Alt_R, kVkMenu},
    {XK_Pause, kVkPause},
    {XK_Caps_Lock, kVkCapital},
    {XK_Escape, kVkEscape},
    {XK_space, kVkSpace},
    {XK_Prior, kVkPrior},
    {XK_Next, kVkNext},
    {XK_End, kVkEnd},
    {XK_Home, kVkHome},
    {XK_Left, kVkLeft},
    {XK_Up, kVkUp},
    {XK_Right, kVkRight},
    {XK_Down, kVkDown},
    {XK_Print, kVkSnapshot},
    {XK_Insert, kVkInsert},
    {XK_Delete, kVkDelete},
    {XK_Super_L, kVkLWin},
    {XK_Super_R, kVkRWin},
    {XK_Menu, kVkApps},
    {XK_KP_Multiply, kVkMultiply},
    {XK_KP_Add, kVkAdd},
    {XK_KP_Subtract, kVkSubtract},
    {XK_KP_Decimal, kVkDecimal},
    {XK_KP_Divide, kVkDivide},
    {XK_Num_Lock, kVkNumLock},
    {XK_Scroll_Lock, kVkScroll},
};

} // namespace

int32_t ixoX11KeysymToVk(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return kVkA + static_cast<int32_t>(keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z)
        return kVkA + static_cast<int32_t>(keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9)
        return kVk0 + static_cast<int32_t>(keysym - XK_0);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return kVkNumpad0 + static_cast<int32_t>(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return kVkF1 + static_cast<int32_t>(keysym - XK_F1);
    for (const KeysymVk& key : kNamedKeys)
        if (key.keysym == keysym)
            return key.vk;
    return kVkNone;
}

IxoX11KeyWatcher::~IxoX11KeyWatcher()
{
    stop();
}

bool IxoX11KeyWatcher::start()
{
    if (mDisplay != nullptr)
        return true;
    mDisplay = XOpenDisplay(nullptr);
    if (mDisplay == nullptr)
        return false;
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(mDisplay, "XInputExtension", &mOpcode, &event, &error) ||
        XIQueryVersion(mDisplay, &major, &minor) != Success) {
        stop();
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
    XISelectEvents(mDisplay, DefaultRootWindow(mDisplay), &mask, 1);
    XSync(mDisplay, False);
    return true;
}

void IxoX11KeyWatcher::stop()
{
    if (mDisplay != nullptr) {
        XCloseDisplay(mDisplay);
        mDisplay = nullptr;
    }
}

bool IxoX11KeyWatcher::poll(int32_t* key, bool* pressed)
{
    while (mDisplay != nullptr && XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != mOpcode || !XGetEventData(mDisplay, cookie))
            continue;
        const bool isPress = cookie->evtype == XI_RawKeyPress;
        const bool isKey   = isPress || cookie->evtype == XI_RawKeyRelease;
        int32_t    vk      = kVkNone;
        if (isKey) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            vk = ixoX11KeysymToVk(XkbKeycodeToKeysym(mDisplay, static_cast<KeyCode>(raw->detail), 0, 0));
        }
        XFreeEventData(mDisplay, cookie);
        if (vk != kVkNone) {
            *key     = vk;
            *pressed = isPress;
            return true;
        }
    }
    return false;
}
