// ZorIZHandlerPaused: the pause screen over the game: resume, restart, options, end game and exit.
#include "game/screens/ZorIZHandlerPaused.h"

#include "engine/core/IxoApp.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/screens/ZorIZHandlerMenu.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

constexpr int32_t kAnyKeyFont = 1044;

} // namespace

ZorIZHandlerPaused::ZorIZHandlerPaused(const ZorIZScreenContext& context)
    : ZorIZHandlerBase(context, false, true)
{
}

void ZorIZHandlerPaused::buildScene()
{
    IxoEntity* frame = makePanelScene("PAUSED");
    attach("anykey", frame,
           factory()->makeLabel("PRESS  ANY  KEY  TO  RESUME", kAnyKeyFont, kZorIZPlain,
                                {225.0f, 140.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle}, -1));
    static constexpr ZorIZButtonRow kButtons[] = {
        {"uiOptionsButton", {1084, kOptions}, {170.0f, 65.0f}},
        {"uiRestartButton", {1098, kRestart}, {290.0f, 65.0f}},
        {"uiMainMenuButton", {1096, kEndGame}, {50.0f, 65.0f}},
        {"uiExitButton", {1076, kExit}, {15.0f, 15.0f}},
        {"uiResumeButton",
         {1100, kResume},
         {433.0f, 15.0f, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom}},
    };
    attachRows(frame, kButtons);
    addSceneView();
}

void ZorIZHandlerPaused::onActivate()
{
    enableInput();
}

// The options command turned input off before it pushed the sound tab. Once that tab is gone,
// input has to come back here, or no button or key would resume the game.
void ZorIZHandlerPaused::onRevealed()
{
    enableInput();
}

void ZorIZHandlerPaused::onExit()
{
    // The flag is kept by the tabs themselves and would outlast this screen, so it is taken back
    // here whichever way the pause ends.
    setOptionsFromPause(false);
}

// The options are the music, sound and keys tabs of the menu, in their pause form.
void ZorIZHandlerPaused::setOptionsFromPause(bool fromPause)
{
    if (IxoApp::cInstance == nullptr)
        return;
    for (const char* name : kOptionScreens) {
        if (auto* tab = dynamic_cast<ZorIZHandlerMenu*>(IxoApp::cInstance->findHandler(name)))
            tab->setOpenedFromPause(fromPause);
    }
}

void ZorIZHandlerPaused::keyDown(int32_t)
{
    command(kResume);
}

bool ZorIZHandlerPaused::command(int32_t id)
{
    // May be null, so the commands that use it test it first; a restart then comes down to closing
    // the pause screen.
    ZorIZHandlerGame* game = gameScreen();
    switch (id) {
    case kRestart:
        disableInput();
        // Done before the pop is posted, so the game screen is already on its new game when it is
        // revealed.
        if (game != nullptr)
            game->restart();
        postChange(kIxoMsgPopHandler);
        break;
    case kEndGame:
        disableInput();
        // The game is not stored; the game screen revealed by the pop stays paused.
        if (game != nullptr)
            game->setLeaving(true);
        // The order matters. With the game below the pause screen, the pop leaves the game on top
        // and the swap then puts the menu in its place. Swapping first would replace the pause
        // screen and pop the menu again. Drawing stays off in between.
        postChange(kIxoMsgDrawingOff);
        postChange(kIxoMsgPopHandler);
        postChange(kIxoMsgSwapHandler, kMenuScreen);
        postChange(kIxoMsgDrawingOn);
        break;
    case kExit:
        disableInput();
        postChange(kIxoMsgQuit);
        break;
    case kOptions:
        // Tested before input goes off: if the tab is not registered nothing is pushed, so no
        // later reveal would turn input on again.
        if (isRegistered(kOptionsScreen)) {
            disableInput();
            setOptionsFromPause(true);
            postChange(kIxoMsgPushHandler, kOptionsScreen);
        }
        break;
    case kResume:
        disableInput();
        postChange(kIxoMsgPopHandler);
        break;
    default:
        break;
    }
    return true;
}
