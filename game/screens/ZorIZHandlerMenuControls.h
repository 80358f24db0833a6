// ZorIZHandlerMenuControls: the main menu's keys tab: the nine key bindings and their defaults.
#pragma once

#include "game/screens/ZorIZHandlerMenu.h"

class IxoAnimation;
class IxoStringEntity;

// State 1 lists the bindings; a click on a row starts state 2, which waits for the key to bind
// (only the keyboard ends it). A key bound to another action is taken from it first. In both
// states the keys go to this tab alone: the menu's SPACE, ENTER and TAB do nothing here, and no
// entry has the focus while a key is awaited.
//
// The rows tell the screen ids of their own (5100..5108), apart from the service's answers
// (5000..5004), which go on to the menu.
class ZorIZHandlerMenuControls : public ZorIZHandlerMenu {
public:
    static constexpr int32_t kFirstRow   = 5100; // 5100..5108: the bindings in the profile's order
    static constexpr int32_t kRowCount   = 9;
    static constexpr int32_t kDefaults   = 5018;
    static constexpr int32_t kSlot       = 0;
    static constexpr int32_t kStateList  = 1;
    static constexpr int32_t kStateWait  = 2;
    static constexpr float   kInvalidFor = 3.0f;

    explicit ZorIZHandlerMenuControls(const ZorIZScreenContext& context);

    bool command(int32_t id) override;
    void keyDown(int32_t key) override;
    void onActivate() override;
    // A screen above may close while a key is awaited: the wait keeps its input.
    void onRevealed() override;
    void onEnterState(int32_t slot, int32_t newState, int32_t oldState) override;

    // A key as a binding: Shift and Caps Lock letters as the plain letter, 0 for a key that
    // cannot be bound.
    static int32_t filterKey(int32_t key);
    void           showKeyNames();

    int32_t          rowBeingSet() const { return mRow; }
    int32_t          state() { return currentState(kSlot); }
    IxoStringEntity* keyText(int32_t row) const { return mKeyTexts[row]; }
    IxoStringEntity* invalidText() const { return mInvalid; }

protected:
    void buildTab(IxoEntity* content) override;

private:
    void bind(int32_t key);
    // While a key is awaited: no pointer input, and no entry takes the keys.
    void holdForKey();

    int32_t          mRow                 = kFirstRow;
    IxoEntity*       mList                = nullptr;
    IxoEntity*       mWaiting             = nullptr;
    IxoStringEntity* mKeyTexts[kRowCount] = {};
    IxoStringEntity* mInvalid             = nullptr;
    IxoAnimation*    mInvalidFade         = nullptr;
};
