// IxoWIN32App: keys, pointer and focus into the engine's input, and hiding the window.
#include "platform/IxoWIN32App.h"

#include "engine/core/IxoAppGlue.h"
#include "engine/core/IxoDebug.h"
#include "engine/core/IxoKeys.h"
#include "game/screens/ZorIZGameArea.h"
#include "platform/host/IxoVirtualKeys.h"

namespace {

// Turns the host's events into engine calls for keys, pointer and focus, and hides or shows the
// window. HandleEvent sends each event to its handler; the key handlers keep the held keys and the
// Shift and Caps Lock flags, which TranslateKey then reads to choose a key code. While the window
// is hidden, PollKeyWatcher takes keys from the watcher instead and shows the window again when
// the hide key turns up. The hidden flag links the two ways and is changed in
// IxoOSApp_setWindowShown.
struct KeyCode {
    int32_t vk;
    int32_t code;
};

constexpr KeyCode kSingleKeys[] = {
    {kVkBack, kIxoKeyDelete},  {kVkTab, kIxoKeyTab},     {kVkReturn, kIxoKeyEnter}, {kVkShift, kIxoKeyShift},
    {kVkControl, kIxoKeyCtrl}, {kVkEscape, kIxoKeyEsc},  {kVkSpace, kIxoKeySpace},  {kVkLeft, kIxoKeyLeft},
    {kVkUp, kIxoKeyUp},        {kVkRight, kIxoKeyRight}, {kVkDown, kIxoKeyDown},
};

} // namespace

int32_t IxoWIN32App::TranslateKey(int32_t vk, bool shift, bool caps)
{
    for (const KeyCode& key : kSingleKeys)
        if (key.vk == vk)
            return key.code;
    if (vk >= kVk0 && vk <= kVk9)
        return kIxoKeyDigit0 + (vk - kVk0);
    // Shift and Caps Lock together still give the upper case letter; they do not cancel out. With
    // neither, the C key gives kIxoKeyLowerA + 2.
    if (vk >= kVkA && vk <= kVkZ)
        return (shift || caps ? kIxoKeyUpperA : kIxoKeyLowerA) + (vk - kVkA);
    if (vk >= kVkNumpad0 && vk <= kVkNumpad9)
        return kIxoKeyPad0 + (vk - kVkNumpad0);
    if (vk >= kVkF1 && vk <= kVkF12)
        return kIxoKeyF1 + (vk - kVkF1);
    return kIxoKeyNone;
}

void IxoWIN32App::ClientToGame(int32_t clientX, int32_t clientY, int32_t* x, int32_t* y)
{
    *x = clientX;
    *y = kZorIZAreaHeight - clientY;
}

int32_t IxoWIN32App::HideKey() const
{
    // Read at every use, so a changed hide key counts at once.
    const IxoApp* app = appApplication();
    return app != nullptr ? app->mHideKey : kIxoKeyNone;
}

void IxoWIN32App::HandleEvent(const IxoHostEvent& event)
{
    switch (event.kind) {
    case IxoHostEvent::kKeyDown:
        OnKeyDown(event.key, event.system);
        break;
    case IxoHostEvent::kKeyUp:
        OnKeyUp(event.key, event.system);
        break;
    case IxoHostEvent::kMouseMove:
    case IxoHostEvent::kMouseDown:
    case IxoHostEvent::kMouseUp:
        OnPointer(event);
        break;
    case IxoHostEvent::kFocusGained:
        OnFocusGained();
        break;
    case IxoHostEvent::kFocusLost:
        OnFocusLost();
        break;
    case IxoHostEvent::kWindowClosed:
        mQuit = true;
        break;
    default:
        break;
    }
}

void IxoWIN32App::OnKeyDown(int32_t vk, bool system)
{
    // Keeps the index into mKeyDown within its 256 entries.
    if (vk <= kVkNone || vk >= kVkFlagCount)
        return;
    // System keys belong to the window's menu: F10 opens it, the rest go nowhere.
    if (system) {
        if (vk == kVkF10)
            RunMenu();
        return;
    }
    if (mKeyDown[vk])
        return; // an auto-repeat
    // OnKeyUp clears it. Holding F1 thus opens the help once, not at every repeat.
    mKeyDown[vk] = true;
    if (vk == kVkShift) {
        mShift = true;
        appKeyDown(kIxoKeyShift);
    } else if (vk == kVkF1) {
        IxoOSApp_openHelp();
    } else {
        appKeyDown(TranslateKey(vk));
    }
}

void IxoWIN32App::OnKeyUp(int32_t vk, bool system)
{
    if (vk <= kVkNone || vk >= kVkFlagCount || system)
        return;
    mKeyDown[vk] = false;
    if (vk == kVkShift) {
        mShift = false;
        appKeyUp(kIxoKeyShift);
    } else if (vk == kVkCapital) {
        // The lock state is asked for after the release rather than toggled here, so a missed key
        // event cannot leave the flag reversed.
        mCaps = mHost.window->capsLockOn();
    } else {
        appKeyUp(TranslateKey(vk));
    }
}

void IxoWIN32App::OnPointer(const IxoHostEvent& event)
{
    if (event.kind != IxoHostEvent::kMouseMove && event.button != 0)
        return; // only the left button
    int32_t clientX = 0, clientY = 0, x = 0, y = 0;
    // The position is the cursor's at the time of handling, not one taken from the event.
    mHost.window->cursorInClient(&clientX, &clientY);
    ClientToGame(clientX, clientY, &x, &y);
    if (event.kind == IxoHostEvent::kMouseMove)
        appMouseMove(x, y);
    else if (event.kind == IxoHostEvent::kMouseDown)
        appMouseDown(0, x, y);
    else
        appMouseUp(0, x, y);
}

void IxoWIN32App::OnFocusGained()
{
    IxoDebug_print("MESSAGE: Activating Window...");
    if (!mCapsKnown) {
        // The window system knows the keyboard's lock state once a window of ours has the focus.
        mCapsKnown = true;
        mCaps      = mHost.window->capsLockOn();
    }
    mActive = true;
}

void IxoWIN32App::OnFocusLost()
{
    // RunMenu also calls this, so a real loss of focus while the menu is open is not reported to
    // the engine twice.
    if (!mActive)
        return;
    IxoDebug_print("MESSAGE: Deactivating Window...");
    appFocusLost();
    mActive = false;
}

bool IxoWIN32App::IxoOSApp_setWindowShown(bool shown)
{
    const uint32_t now = mHost.clock->nowMs();
    // Within 300 ms of the last accepted call the request is ignored and the present state
    // returned. The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms. The first call is never held back.
    if (mShowTimeSet && now - mShowTime < kShowDebounceMs)
        return !mHidden;
    mShowTimeSet = true;
    mShowTime    = now;
    if (shown) {
        // Showing a window that is shown changes nothing; injecting the hide key then would
        // turn the game's input off while the window stays up.
        if (!mHidden)
            return true;
        mHost.keyWatcher->stop();
        IxoDebug_print("UNHOOKED");
        // Cleared before returning, as it ends the loop in PollKeyWatcher that may have called
        // here; the stopped watcher is not polled again.
        mHidden = false;
        mHost.window->show();
        const int32_t hideKey = HideKey();
        // The watcher took the real key press, so the engine is given a press and release of its
        // hide key to turn its input back on.
        appKeyDown(hideKey);
        appKeyUp(hideKey);
        return true;
    }
    if (mHidden)
        return false;
    appFocusLost();
    // Blocks the main thread for 200 ms. The debounce time was taken before this, so about 100 ms
    // of it remain afterwards.
    mHost.clock->sleepMs(kHideSleepMs);
    // Without the watch nothing could bring the window back (it has no other way to be found
    // again), so it stays up.
    if (!mHost.keyWatcher->start())
        return true;
    IxoDebug_print("HOOKED");
    mHidden = true;
    mHost.window->hide();
    return false;
}

void IxoWIN32App::PollKeyWatcher()
{
    int32_t vk      = 0;
    bool    pressed = false;
    // Takes all waiting events until the window is shown. A show refused by the debounce leaves
    // mHidden set, and the loop goes on.
    while (mHidden && mHost.keyWatcher->poll(&vk, &pressed)) {
        const int32_t hideKey = HideKey();
        // Without the first test, an engine with no hide key would have its window shown by any
        // key that has no engine code, since both are kIxoKeyNone.
        if (hideKey != kIxoKeyNone && TranslateKey(vk) == hideKey)
            IxoOSApp_setWindowShown(true);
    }
}
