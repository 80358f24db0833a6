// ZorIZHandlerLogin2: the login screen: "CONNECTING..." while the service is asked, then the outcome.
#include "game/screens/ZorIZHandlerLogin2.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoKeys.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerPaused.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

// Runs one login of the player's own profile and shows how it ended. Activation enters the
// connecting state, whose second update starts the login; the answer comes back as a command, is
// turned into a state by outcome, and entering that state shows the matching group of the panel. A
// forced upgrade shows no group and goes straight to the new-version screen, while an optional new
// version is offered only after OK.
constexpr int32_t     kBigFont       = 1044;
constexpr int32_t     kMessageFont   = 1042;
constexpr int32_t     kOKImage       = 1118;
// Names of the three groups, used both to build them and to switch them. The index is not the
// state number: kSuccessNewVersion is 3 but shares group 1, so onEnterState maps the states
// itself.
constexpr const char* kStateFrames[] = {"kZorIZStateConnecting", "kZorIZStateSuccess", "kZorIZStateFailed"};

} // namespace

ZorIZHandlerLogin2::ZorIZHandlerLogin2(const ZorIZScreenContext& context)
    : ZorIZHandlerBase(context, false, true)
{
}

void ZorIZHandlerLogin2::buildScene()
{
    IxoEntity*        frame  = makePanelScene("LOGIN");
    constexpr int32_t centre = IxoEntity::kAnchorCentre, middle = IxoEntity::kAnchorMiddle;
    constexpr int32_t right = IxoEntity::kAnchorRight, bottom = IxoEntity::kAnchorBottom;

    IxoEntity* connecting = attachGroup(kStateFrames[0], frame);
    attachLabel("connecting", connecting, {"CONNECTING...", kBigFont, -1}, {225.0f, 140.0f, centre, middle});

    IxoEntity* success = attachGroup(kStateFrames[1], frame);
    attachLabel("success", success, {"LOGIN SUCCESSFUL", kBigFont, -1}, {225.0f, 140.0f, centre, middle});
    attachLabel("haveFun", success, {"HAVE FUN!", kBigFont, -1}, {225.0f, 100.0f, centre, middle});
    attachButton("uiSuccessOK", success, {kOKImage, kOK}, {433.0f, 15.0f, right, bottom});

    IxoEntity* failed = attachGroup(kStateFrames[2], frame);
    attachLabel("failed", failed, {"LOGIN FAILED", kBigFont, -1}, {225.0f, 140.0f, centre, middle});
    // The box shows the own profile's message object, laid out again at every failure.
    ZorIZProfile* own = ownProfile();
    // Without an own profile the box is made with no text object.
    mFailedMessage =
        attach("failedMessage", failed,
               factory()->makeTextBox(
                   own != nullptr ? &own->serverMessage() : nullptr, kMessageFont, kZorIZPlain,
                   {80.0f, 120.0f, IxoEntity::kAnchorLeft, IxoEntity::kAnchorTop}, {-2, 10, 360}));
    attachButton("uiFailedOK", failed, {kOKImage, kOK}, {430.0f, 15.0f, right, bottom});

    addSceneView();
}

void ZorIZHandlerLogin2::onActivate()
{
    enableInput();
    // Starts a login at every activation; onRevealed leaves the state alone, so uncovering the
    // screen does not log in again.
    changeState(0, kConnecting);
}

void ZorIZHandlerLogin2::onRevealed()
{
    enableInput();
}

void ZorIZHandlerLogin2::onEnterState(int32_t, int32_t newState, int32_t)
{
    // All groups are hidden first, so each case only has to show its own, whatever state came
    // before.
    for (const char* name : kStateFrames)
        setShown(name, false);
    switch (newState) {
    case kConnecting:
        setShown(kStateFrames[0], true);
        break;
    // Both successes look the same; they differ only in where OK leads.
    case kSuccess:
    case kSuccessNewVersion:
        setShown(kStateFrames[1], true);
        break;
    case kFailed:
        setShown(kStateFrames[2], true);
        // The profile's message changes with each answer while the box keeps its old line breaks,
        // hence the new layout.
        if (mFailedMessage != nullptr)
            mFailedMessage->relayout();
        break;
    case kForcedUpgrade:
        // The player has no choice here, so the swap is posted without waiting for a button.
        disableInput();
        postChange(kIxoMsgSwapHandler, kNewVersionScreen);
        break;
    default:
        break;
    }
}

void ZorIZHandlerLogin2::onUpdateState(int32_t, IxoStateRecord* record, float)
{
    // The second update of the state: the first drew "CONNECTING...".
    if (record->current == kConnecting && record->ticks == 1)
        if (ZorIZProfile* profile = ownProfile())
            profile->login(this);
}

ZorIZHandlerLogin2::State ZorIZHandlerLogin2::outcome(const ZorIZProfile& profile)
{
    // A forced upgrade counts only when the login was refused; a profile that is logged in is
    // asked just whether a newer version exists.
    if (!profile.isLoggedIn())
        return profile.isForcedUpgrade() ? kForcedUpgrade : kFailed;
    return profile.hasNewVersion() ? kSuccessNewVersion : kSuccess;
}

void ZorIZHandlerLogin2::keyDown(int32_t key)
{
    // Both keys act as OK in any state, even while connecting. The screen then closes with the
    // login still running, and the late answer is stopped by the onTop test in command.
    if (key == kIxoKeyEnter || key == kIxoKeyEsc)
        command(kOK);
}

bool ZorIZHandlerLogin2::command(int32_t id)
{
    switch (id) {
    // The profile already holds the answer when this arrives, so the state is read from it and the
    // command carries no result.
    case kZorIZCommandLoginAnswer:
        // A screen closed before the answer came leaves the stack to whatever is there now.
        if (onTop())
            if (ZorIZProfile* profile = ownProfile())
                changeState(0, outcome(*profile));
        break;
    case kOK:
        disableInput();
        // The state decides: after a success with a new version, that screen takes the place of
        // this one; otherwise the pop returns to the screen below.
        if (state() == kSuccessNewVersion)
            postChange(kIxoMsgSwapHandler, kNewVersionScreen);
        else
            postChange(kIxoMsgPopHandler);
        break;
    case kRetry:
        // Goes back through the connecting state, whose second update then calls the login again.
        changeState(0, kConnecting);
        break;
    default:
        break;
    }
    return true;
}
