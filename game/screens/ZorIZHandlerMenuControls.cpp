// ZorIZHandlerMenuControls: the main menu's keys tab: the nine key bindings and their defaults.
#include "game/screens/ZorIZHandlerMenuControls.h"

#include "engine/core/IxoKeys.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoAnimation.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

// The rows in the profile's order of the bindings.
constexpr struct {
    const char* buttonName;
    const char* textName;
    int32_t     image;
    // Offsets from the list group. Columns are 150 apart (46, 196, 346) and rows 62 apart (16,
    // -46, -108).
    float       x, y;
} kRows[ZorIZHandlerMenuControls::kRowCount] = {
    {"frameMoveL", "keyMoveL", 1124, 46.0f, 16.0f},      {"frameMoveR", "keyMoveR", 1126, 196.0f, 16.0f},
    {"frameRotateL", "keyRotateL", 1128, 46.0f, -46.0f}, {"frameRotateR", "keyRotateR", 1130, 196.0f, -46.0f},
    {"frameHard", "keyHard", 1132, 46.0f, -108.0f},      {"frameSoft", "keySoft", 1134, 196.0f, -108.0f},
    {"frameHold", "keyHold", 1140, 346.0f, 16.0f},       {"framePause", "keyPause", 1136, 346.0f, -46.0f},
    {"frameHide", "keyHide", 1138, 346.0f, -108.0f},
};

// Where a newly bound key is looked for among the other bindings; only the first one found is
// taken away.
constexpr int32_t kConflictOrder[ZorIZHandlerMenuControls::kRowCount] = {
    kZorIZKeyHardDrop,   kZorIZKeyHide,        kZorIZKeyHold,     kZorIZKeyMoveLeft, kZorIZKeyMoveRight,
    kZorIZKeyRotateLeft, kZorIZKeyRotateRight, kZorIZKeySoftDrop, kZorIZKeyPause,
};

// The alpha is kept in the font, so a text without one is left as it is, and so is a null text.
void setAlpha(IxoStringEntity* text, float alpha)
{
    if (text != nullptr && text->font() != nullptr)
        text->font()->mA = alpha;
}

} // namespace

ZorIZHandlerMenuControls::ZorIZHandlerMenuControls(const ZorIZScreenContext& context)
    : ZorIZHandlerMenu(context, "keysTab")
{
}

// Builds both states' entities at once, the list and the frame of the wait; onEnterState then only
// switches their visibility. The texts get their key names later, from showKeyNames.
void ZorIZHandlerMenuControls::buildTab(IxoEntity* content)
{
    constexpr int32_t kL = IxoEntity::kAnchorLeft;
    mList                = attachGroup("kZorIZStateControls", content, 40.0f, 310.0f);
    for (int32_t row = 0; row < kRowCount; ++row) {
        // The button sends kFirstRow plus its row, which bind turns back into an index: row 4, the
        // hard drop, sends 5104.
        IxoButtonEntity* button =
            attachButton(kRows[row].buttonName, mList, {kRows[row].image, kFirstRow + row, kHover},
                         {kRows[row].x, kRows[row].y, kL, IxoEntity::kAnchorTop});
        IxoString* name = new IxoString("", 16);
        name->dropInitialRef();
        mKeyTexts[row] = attach(kRows[row].textName, button,
                                factory()->makeTextBox(name, kFont, kZorIZPlain,
                                                       {-50.0f, 25.0f, kL, IxoEntity::kAnchorMiddle},
                                                       {-2, -1, row == kZorIZKeyMoveLeft ? 38 : 42}));
    }
    attachButton("uiControlsDefaults", content, {1090, kDefaults},
                 {30.0f, 125.0f, kL, IxoEntity::kAnchorBottom});

    mWaiting = attach("kZorIZStateSetKey", content,
                      factory()->makeFrame({0.0f, 0.0f, 0.0f, 0.9f, IxoRenderState::kBlendAlpha},
                                           {0.0f, 0.0f, kL, IxoEntity::kAnchorBottom}, 476.0f, 500.0f));
    // 238, 250 is the middle of the 476 by 500 frame; the line for an invalid key sits 40 below
    // it, at 210.
    attachText("setKey", mWaiting, "PLEASE PRESS DESIRED KEY", -2,
               {238.0f, 250.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle});
    mInvalid = attachText("setKeyInvalid", mWaiting, "( SORRY - INVALID KEY )", -2,
                          {238.0f, 210.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle});
    // The fade takes the font's alpha from 1 to 0 over kInvalidFor and is stopped at once, to wait
    // for the first refused key. Without a font there is no fade, so each later use tests
    // mInvalidFade for null.
    if (mInvalid->font() != nullptr) {
        mInvalidFade = mInvalid->addTween(&mInvalid->font()->mA, kInvalidFor, 1.0f, 0.0f);
        mInvalidFade->stop();
    }
}

// The menu's own activation goes first, then the tab goes to its list, so a wait that was under
// way when the tab was left is not taken up again.
void ZorIZHandlerMenuControls::onActivate()
{
    ZorIZHandlerMenu::onActivate();
    changeState(kSlot, kStateList);
}

// Hides everything first and then shows what the new state needs, so neither state has to know
// which one came before. Before buildTab has run there is nothing to switch, and the call returns
// at once.
void ZorIZHandlerMenuControls::onEnterState(int32_t slot, int32_t newState, int32_t /*oldState*/)
{
    if (slot != kSlot || mList == nullptr)
        return;
    // Stopped before the alpha is set to 0: a fade still running would write its own value over
    // it, and the line would show again in the next wait.
    if (mInvalidFade != nullptr)
        mInvalidFade->stop();
    setAlpha(mInvalid, 0.0f);
    mList->setVisible(false, false);
    mWaiting->setVisible(false, false);
    if (newState == kStateList) {
        showKeyNames();
        mList->setVisible(true, false);
        // Undoes holdForKey: the pointer works again, and the name entry gets the keyboard back if
        // the login area is shown.
        mPointerInputEnabled = true;
        focusLogin();
    } else if (newState == kStateWait) {
        // The list stays visible during the wait; the frame that covers it is black at 0.9 alpha,
        // so the rows still show faintly.
        mList->setVisible(true, false);
        mWaiting->setVisible(true, false);
        holdForKey();
    }
}

// Safe to repeat, since it only sets the two values again. It is called on entering the wait and
// again after each menu call that may have given the input back.
void ZorIZHandlerMenuControls::holdForKey()
{
    mPointerInputEnabled = false;
    // The awaited key must not reach the name entry too.
    setFocus(nullptr);
}

// The menu goes first because it may set input and focus for a normal tab; holding afterwards
// makes the wait's settings the last ones.
void ZorIZHandlerMenuControls::onRevealed()
{
    ZorIZHandlerMenu::onRevealed();
    if (state() == kStateWait)
        holdForKey();
}

// Takes the row buttons and the defaults itself and hands other ids to the menu, whose answer is
// dropped: the result is true for every id.
bool ZorIZHandlerMenuControls::command(int32_t id)
{
    if (id >= kFirstRow && id < kFirstRow + kRowCount) {
        playSound(kClickSound);
        // mRow holds the command id, not the index, and tells bind later which row the awaited key
        // belongs to.
        mRow = id;
        changeState(kSlot, kStateWait);
        return true;
    }
    // The texts are copies of the names and don't follow the profile, so they are set again after
    // the bindings change.
    if (id == kDefaults) {
        if (ZorIZProfile* own = ownProfile())
            own->defaultKeys();
        showKeyNames();
        return true;
    }
    ZorIZHandlerMenu::command(id);
    // A version answer switches the input on.
    if (state() == kStateWait)
        holdForKey();
    return true;
}

// Capitals are moved by the distance between the two alphabets, so a capital C is bound as a plain
// c. Keys from the plain a up to kIxoKeyLast pass unchanged; the rest give kIxoKeyNone, which
// keyDown takes as a refusal.
int32_t ZorIZHandlerMenuControls::filterKey(int32_t key)
{
    if (key >= kIxoKeyUpperA && key <= kIxoKeyUpperZ)
        return key + (kIxoKeyLowerA - kIxoKeyUpperA);
    if (key >= kIxoKeyLowerA && key <= kIxoKeyLast)
        return key;
    return kIxoKeyNone;
}

// Acts only during the wait. A refused key shows the invalid line and leaves the state alone, so
// the player can try again; an accepted one is bound and ends the wait. The menu's keyDown is not
// called in either state.
void ZorIZHandlerMenuControls::keyDown(int32_t key)
{
    if (state() != kStateWait)
        return;
    const int32_t k = filterKey(key);
    if (k == kIxoKeyNone) {
        playSound(kClickSound);
        if (mInvalidFade != nullptr)
            mInvalidFade->start();
        return;
    }
    bind(k);
    playSound(kClickSound);
    showKeyNames();
    // Entering the list state also hides the frame and turns the pointer back on.
    changeState(kSlot, kStateList);
}

// Gives the key to the row in mRow, first taking it from another action that has it. Without a
// profile nothing is bound, though keyDown still returns to the list.
void ZorIZHandlerMenuControls::bind(int32_t key)
{
    ZorIZProfile* own = ownProfile();
    if (own == nullptr)
        return;
    // Points into the profile's own block, so the writes below change the bindings directly.
    int32_t*      keys = own->block().keys;
    const int32_t row  = mRow - kFirstRow;
    // The row being set keeps its key until it takes the new one.
    for (int32_t other : kConflictOrder) {
        // If the hard drop has X and X is now set for hold, the hard drop is left with kIxoKeyNone
        // and hold gets X. Skipping the row being set means that choosing its present key again
        // changes nothing.
        if (other != row && keys[other] == key) {
            keys[other] = kIxoKeyNone;
            // The host is told of the hide key separately from the profile's block, so it has to
            // hear of a loss here as well as of a new key below.
            if (other == kZorIZKeyHide)
                own->host().setHideKey(kIxoKeyNone);
            break;
        }
    }
    keys[row] = key;
    if (row == kZorIZKeyHide)
        own->host().setHideKey(key);
}

// Copies the names of all nine bindings from the profile, including rows that just lost their key.
// Does nothing without a profile, and skips texts that are not built yet.
void ZorIZHandlerMenuControls::showKeyNames()
{
    ZorIZProfile* own = ownProfile();
    if (own == nullptr)
        return;
    for (int32_t row = 0; row < kRowCount; ++row) {
        if (mKeyTexts[row] != nullptr)
            mKeyTexts[row]->setText(getKeyName(own->block().keys[row]));
    }
}
