// ZorIZHandlerMenuViewGames: the watch screen: downloads a best game of the selected mode and plays it.
#include "game/screens/ZorIZHandlerMenuViewGames.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoKeys.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/screens/ZorIZHandlerPaused.h"
#include "game/session/KorPloReplay.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

constexpr int32_t kBigFont   = 1044;
constexpr int32_t kSmallFont = 1042;
// The second line of the "not yet played" text, below the first.
constexpr float kLineStep = 16.0f;

// What a download command asks for: the period, on the personal best or the best games.
struct Request {
    int32_t command;
    int32_t period;
};
constexpr Request kRequests[] = {
    {ZorIZHandlerMenuViewGames::kPersonal, 3}, {ZorIZHandlerMenuViewGames::kToday, 0},
    {ZorIZHandlerMenuViewGames::kLastWeek, 1}, {ZorIZHandlerMenuViewGames::kLastMonth, 2},
    {ZorIZHandlerMenuViewGames::kAllTime, 3},
};

} // namespace

ZorIZHandlerMenuViewGames::ZorIZHandlerMenuViewGames(const ZorIZScreenContext& context)
    : ZorIZHandlerBase(context, false, true)
{
}

void ZorIZHandlerMenuViewGames::buildScene()
{
    IxoEntity*        frame  = makePanelScene("WATCH GAME");
    constexpr int32_t centre = IxoEntity::kAnchorCentre, middle = IxoEntity::kAnchorMiddle;
    constexpr int32_t right  = IxoEntity::kAnchorRight;
    constexpr int32_t bottom = IxoEntity::kAnchorBottom;

    IxoEntity* buttons = attachGroup("buttonsGroup", frame);
    attachLabel("message", buttons, {"DOWNLOAD AND WATCH THE BEST GAME FOR:", kSmallFont, -1},
                {225.0f, 125.0f, centre, middle});
    attachButton("uiPersonalButton", buttons, {1106, kPersonal}, {50.0f, 65.0f});
    attach("uiPersonalButtonGray", buttons, factory()->makeImage(1108, kZorIZPlain, {50.0f, 65.0f}));
    static constexpr ZorIZButtonRow kPeriods[] = {
        {"uiTodayButton", {1110, kToday}, {170.0f, 65.0f}},
        {"uiAllTimeButton", {1116, kAllTime}, {290.0f, 65.0f}},
        {"uiCancelButton", {1092, kClose}, {15.0f, 15.0f}},
    };
    attachRows(buttons, kPeriods);

    static constexpr ZorIZLabelRow kStates[] = {
        {"connecting", {"CONNECTING...", kBigFont, -1}, {225.0f, 140.0f, centre, middle}},
        {"nogame", {"NO GAME AVAILABLE.", kBigFont, -1}, {225.0f, 140.0f, centre, middle}},
    };
    attachRows(frame, kStates);
    // Two lines, each centred on the panel: a label draws a line break as a space.
    IxoEntity* notPlayed = attachGroup("noplayed", frame);
    attachLabel("noplayed1", notPlayed, {"YOU HAVE NOT YET PLAYED", kSmallFont, -1},
                {225.0f, 110.0f + kLineStep / 2, centre, middle});
    attachLabel("noplayed2", notPlayed, {"THIS GAME MODE.", kSmallFont, -1},
                {225.0f, 110.0f - kLineStep / 2, centre, middle});
    attachLabel("error", frame, {"COULD NOT CONNECT.", kBigFont, -1}, {225.0f, 140.0f, centre, middle});
    attachButton("uiOKButton", frame, {1118, kClose}, {433.0f, 15.0f, right, bottom});

    addSceneView();
}

void ZorIZHandlerMenuViewGames::onActivate()
{
    enableInput();
    setShown("buttonsGroup", true);
    for (const char* name : {"connecting", "nogame", "noplayed", "error", "uiOKButton"})
        setShown(name, false);
    const ZorIZProfile* own      = ownProfile();
    const bool          loggedIn = own != nullptr && own->isLoggedIn();
    setShown("uiPersonalButton", loggedIn);
    setShown("uiPersonalButtonGray", !loggedIn);
}

void ZorIZHandlerMenuViewGames::keyDown(int32_t key)
{
    if (key == kIxoKeyEnter || key == kIxoKeyEsc)
        command(kClose);
}

bool ZorIZHandlerMenuViewGames::command(int32_t id)
{
    switch (id) {
    case kPersonal:
    case kToday:
    case kLastWeek:
    case kLastMonth:
    case kAllTime:
        download(id);
        break;
    case kClose:
        // A download still running goes on; its answer reaches the holder and nothing else.
        disableInput();
        postChange(kIxoMsgPopHandler);
        break;
    case kDownloadFinished:
    case kZorIZCommandDownloadAnswer:
        if (onTop())
            onDownloaded();
        break;
    default:
        break;
    }
    return true;
}

void ZorIZHandlerMenuViewGames::download(int32_t id)
{
    ZorIZProfile* holder = replayHolder();
    ZorIZProfile* own    = ownProfile();
    if (holder == nullptr || own == nullptr || host() == nullptr)
        return;
    // Nobody logged in has no personal best to ask for: the button is grey.
    if (id == kPersonal && !own->isLoggedIn())
        return;
    mPersonal          = id == kPersonal;
    const int32_t mode = selectedMode();
    disableInput();
    for (const Request& request : kRequests) {
        if (request.command != id)
            continue;
        if (mPersonal)
            holder->downloadPersonalBest(mode, request.period, this);
        else
            holder->downloadBest(mode, request.period, this);
    }
    for (const char* name : {"buttonsGroup", "nogame", "error", "uiOKButton"})
        setShown(name, false);
    setShown("connecting", true);
}

bool ZorIZHandlerMenuViewGames::watchable(const ZorIZProfile& holder, int32_t mode)
{
    // The same test the holder makes of everything it keeps: a record whose mode word is not the
    // mode asked for would give the game screen nothing to play.
    return holder.watchedRecord() != nullptr &&
           KorPloReplay::playable(holder.watchedRecord(), KorPloReplay::kDataBytes, mode);
}

void ZorIZHandlerMenuViewGames::onDownloaded()
{
    ZorIZProfile* holder = replayHolder();
    if (holder == nullptr)
        return;
    ZorIZHandlerGame* game = gameScreen();
    if (game != nullptr && watchable(*holder, holder->downloadMode())) {
        game->setProfile(holder);
        // The watch screen closes and the game screen replaces the menu below it.
        postChange(kIxoMsgDrawingOff);
        postChange(kIxoMsgPopHandler);
        postChange(kIxoMsgSwapHandler, kGameScreen);
        postChange(kIxoMsgDrawingOn);
        return;
    }
    const bool failed = holder->downloadFailed() != 0;
    setShown("buttonsGroup", false);
    setShown("connecting", false);
    setShown("noplayed", !failed && mPersonal);
    setShown("nogame", !failed && !mPersonal);
    setShown("error", failed);
    setShown("uiOKButton", true);
    enableInput();
}
