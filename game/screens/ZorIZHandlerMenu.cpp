// ZorIZHandlerMenu: the main menu's panel shared by its four tabs: login, tab buttons and the game's buttons.
#include "game/screens/ZorIZHandlerMenu.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoUITextEntry.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerBG.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/session/KorPloPieceColour.h"
#include "game/views/ZorIZTypeNames.h"

// Builds and runs the main menu's panel, which the tabs share and extend through buildTab. The
// scene holds everything for two situations, the plain menu and the menu opened from a paused
// game, and refresh shows the parts that fit the situation and the login state. Buttons and keys
// end in command, which acts on the profile or posts a change of screen; input is mostly switched
// off before such a change and comes back on activation or reveal. The name and password are
// edited directly in the own profile, so the login screen needs nothing handed over. The version
// timer is static: the time spent on all tabs adds up.
float ZorIZHandlerMenu::cVersionCheckTimer = 0.0f;

namespace {

using namespace ZorIZAnchor;

constexpr int32_t kLogoImage   = 1030;
constexpr int32_t kLoginImage  = 1080;
constexpr int32_t kLogoutImage = 1082;
constexpr int32_t kOKImage     = 1118;
constexpr int32_t kTabButton   = 1074;

// Accepts null and objects that are not entities and does nothing for them, so refresh can pass on
// whatever findEntity gives or a frame that was not built.
void show(IxoObject* entity, bool visible)
{
    if (auto* e = dynamic_cast<IxoEntity*>(entity))
        e->setVisible(visible, false);
}

// One tab of the strip: its label, its icon and its button, and the screen the button opens.
struct TabButton {
    const char* label;
    const char* labelName;
    const char* iconName;
    const char* buttonName;
    int32_t     icon;
    float       x; // the label's and the button's left edge; the icon's centre is 80 to the right
};
// The order is fixed: the index is added to kGameTab to form the button's command, and command
// uses the same index to pick from kTabScreens.
constexpr TabButton kTabButtons[4] = {
    {"GAME", "gameLabel", "gameIcon", "gameBtn", 1162, 25.0f},
    {"MUSIC", "musicLabel", "musicIcon", "musicBtn", 1164, 137.0f},
    {"SOUND", "soundLabel", "soundIcon", "soundBtn", 1166, 249.0f},
    {"KEYS", "keysLabel", "keysIcon", "keysBtn", 1168, 361.0f},
};
// The tab images, in front of the strip; the game tab's belongs to the main area.
constexpr struct {
    // In the same order as kTabButtons; buildScene treats index 0, the game tab, apart from the
    // rest.
    const char* name;
    int32_t     image;
} kTabImages[4] = {{"gameTab", 1172}, {"musicTab", 1173}, {"soundTab", 1174}, {"keysTab", 1175}};

} // namespace

// The tab name has to be one of the names in kTabImages, since refresh hides all four images and
// then shows the one found under this name.
ZorIZHandlerMenu::ZorIZHandlerMenu(const ZorIZScreenContext& context, const char* tabName)
    : ZorIZHandlerBase(context, false, false), mTabName(tabName)
{
}

// Returns an empty string for a null or empty root, which command takes as nothing to open. A root
// gives the same result with or without a final slash.
std::string ZorIZHandlerMenu::leaderboardAddress(const char* siteRoot)
{
    if (siteRoot == nullptr || siteRoot[0] == '\0')
        return std::string();
    std::string address(siteRoot);
    if (address.back() != '/')
        address += '/';
    return address + kLeaderboardPath;
}

void ZorIZHandlerMenu::playSound(int32_t id)
{
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_audioPlaySound(id);
}

// ---- scene ----

IxoEntity* ZorIZHandlerMenu::attachGroup(const char* name, IxoEntity* parent, float x, float y)
{
    auto group = std::make_unique<IxoEntity>();
    // The children's places count from this point: with the login frame at (462, 490), the
    // password label at (-205, -68) lands at (257, 422).
    zorizPlace(*group, {x, y});
    return attach(name, parent, std::move(group));
}

IxoEntity* ZorIZHandlerMenu::attachImage(const char* name, IxoEntity* parent, int32_t imageId,
                                         const ZorIZPlace& place)
{
    return attach(name, parent, factory()->makeImage(imageId, kZorIZPlain, place));
}

IxoStringEntity* ZorIZHandlerMenu::attachText(const char* name, IxoEntity* parent, const char* text,
                                              int32_t spacing, const ZorIZPlace& place)
{
    return attach(name, parent, factory()->makeLabel(text, kFont, kZorIZPlain, place, spacing));
}

IxoStringEntity* ZorIZHandlerMenu::attachTextBox(const char* name, IxoEntity* parent, const char* text,
                                                 const ZorIZTextBox& box, const ZorIZPlace& place)
{
    return attach(name, parent, factory()->makeTextBox(text, kFont, kZorIZPlain, place, box));
}

IxoUITextEntry* ZorIZHandlerMenu::attachEntry(const char* name, IxoEntity* parent, IxoString* text,
                                              const ZorIZPlace& place, bool masked)
{
    // The entry works on the caller's string through its pointer, so that string must outlive the
    // scene; login and keyDown read what was typed from the same object in the profile.
    const IxoTextEntryDesc desc{text,  factory()->texture(kFont), 0.1f, 0.2f, 0.3f, 1.0f, 200, 20, 5, -2,
                                masked};
    auto                   entry = std::make_unique<IxoUITextEntry>(desc, true);
    zorizPlace(*entry, place);
    // Ownership moves to the parent here; the pointer returned is what the menu keeps for moving
    // the focus.
    IxoUITextEntry* added = parent->addChild(std::move(entry));
    addUIEntity(name, added);
    return added;
}

void ZorIZHandlerMenu::buildScene()
{
    IxoEntity* content = makeSceneContent();

    attach("black", content,
           factory()->makeFrame({0.0f, 0.0f, 0.0f, 0.8f, IxoRenderState::kBlendAlpha}, {0.0f, 0.0f}, 476.0f,
                                500.0f));
    // Starts at 1 because the game tab's image goes into the main group below, to be hidden
    // together with it.
    for (int32_t tab = 1; tab < 4; ++tab)
        attachImage(kTabImages[tab].name, content, kTabImages[tab].image, {15.0f, 370.0f, kLeft, kTop});

    // Groups what only the plain menu offers, so that refresh can hide the logo, the login and the
    // main buttons in one call.
    mMain = attachGroup("main", content, 0.0f, 0.0f);
    attachImage("logo", mMain, kLogoImage, {30.0f, 478.0f, kLeft, kTop});
    buildLogin(mMain);
    attachImage(kTabImages[0].name, mMain, kTabImages[0].image, {15.0f, 370.0f, kLeft, kTop});
    buildTabButtons(content, mMain);
    attachButton("uiExit", mMain, {1076, kExit, kHover}, {15.0f, 15.0f});
    attachButton("uiLeaderboard", mMain, {1086, kLeaderboard, kHover}, {98.0f, 15.0f});
    attachButton("uiHelp", mMain, {1078, kHelp, kHover}, {215.0f, 15.0f});
    attachButton("uiWatch", mMain, {1120, kWatch, kHover}, {462.0f, 47.0f, kRight, kBottom});
    attachButton("uiPlay", mMain, {1122, kPlay, kHover}, {462.0f, 15.0f, kRight, kBottom});

    // The counterpart of the main group: its OK button leads back to the paused game.
    IxoEntity* paused = attachGroup("paused", content, 0.0f, 0.0f);
    attachButton("uiOK", paused, {kOKImage, kBack, kHover}, {450.0f, 122.0f, kRight, kBottom});

    // The tab's own part comes after the shared groups and before the view is added, so it can
    // rely on them being there.
    buildTab(content);
    addSceneView();
}

void ZorIZHandlerMenu::buildLogin(IxoEntity* main)
{
    ZorIZProfile* own = ownProfile();
    // Both login frames are always built; refresh shows one of them, so a login or logout needs no
    // new scene.
    mUnauthFrame      = attachGroup("unauthFrame", main, 462.0f, 490.0f);
    attachText("nameLabel", mUnauthFrame, "Username:", -1, {-205.0f, -40.0f, kRight, kBottom});
    attachText("passLabel", mUnauthFrame, "Password:", -1, {-205.0f, -68.0f, kRight, kBottom});
    // The entries and the name label point at strings of the own profile and are left out when
    // there is none.
    if (own != nullptr) {
        mNameEntry = attachEntry("nameEntry", mUnauthFrame, &own->userName(), {-200.0f, -43.0f}, false);
        mPassEntry = attachEntry("passEntry", mUnauthFrame, &own->password(), {-200.0f, -71.0f}, true);
    }
    attachButton("loginBtn", mUnauthFrame, {kLoginImage, kLogin, kHover}, {0.0f, -83.0f, kRight, kTop});

    mAuthFrame = attachGroup("authFrame", main, 462.0f, 480.0f);
    if (own != nullptr)
        mName = attach(
            "name", mAuthFrame,
            factory()->makeLabel(&own->displayName(), kFont, kZorIZPlain, {-80.0f, 0.0f, kRight, kTop}, -1));
    attach("loggedIn", mAuthFrame,
           factory()->makeLabel("LOGGED IN", kFont, {0.0f, 0.75f, 1.0f, 1.0f, IxoRenderState::kBlendAlpha},
                                {0.0f, 0.0f, kRight, kTop}, -1));
    attachButton("logoutBtn", mAuthFrame, {kLogoutImage, kLogout, kHover}, {0.0f, -30.0f, kRight, kTop});
}

// The game tab's label, icon and button belong to the main area (they are not reachable from a
// paused game); the other three to "content".
void ZorIZHandlerMenu::buildTabButtons(IxoEntity* content, IxoEntity* main)
{
    for (int32_t tab = 0; tab < 4; ++tab) {
        const TabButton& t      = kTabButtons[tab];
        IxoEntity*       parent = tab == 0 ? main : content;
        attachTextBox(t.labelName, parent, t.label, {-1, 3, 50}, {t.x, 360.0f, kLeft, kTop});
        attachImage(t.iconName, parent, t.icon, {t.x + 80.0f, 352.0f, kCentre, kMiddle});
        // Yields kGameTab + 0 to kGameTab + 3, so the four tab commands must have consecutive
        // values in the order of the table.
        attachButton(t.buttonName, parent, {kTabButton, kGameTab + tab}, {t.x, 370.0f, kLeft, kTop});
    }
}

// ---- refresh and focus ----

bool ZorIZHandlerMenu::loginShown() const
{
    // The pause flag is tested apart from the frame: from a paused game refresh hides the main
    // group around the frame, but the frame's own flag can still say visible.
    return !mOpenedFromPause && mUnauthFrame != nullptr && mUnauthFrame->mVisible;
}

void ZorIZHandlerMenu::focusLogin()
{
    // Null takes the focus away, so a player who is logged in or came from a paused game types
    // into no hidden entry.
    setFocus(loginShown() ? mNameEntry : nullptr);
}

// Brings the panel in line with the profile and the way it was opened. It can be called at any
// time after buildScene, as it first hides whatever depends on the situation and then shows what
// applies.
void ZorIZHandlerMenu::refresh()
{
    ZorIZProfile* own      = ownProfile();
    const bool    loggedIn = own != nullptr && own->isLoggedIn();
    show(mUnauthFrame, !loggedIn);
    show(mAuthFrame, loggedIn);
    // Has to follow the two calls above, because loginShown reads the visibility they set.
    focusLogin();
    // The label points at the profile's display name, which a login or logout may have changed
    // since the last layout.
    if (mName != nullptr)
        mName->relayout();
    for (const auto& tab : kTabImages)
        show(findEntity(tab.name), false);
    show(findEntity(mTabName), true);
    show(findEntity("black"), false);
    show(findEntity("paused"), false);
    show(mMain, false);
    if (!mOpenedFromPause) {
        if (backgroundScreen() != nullptr) {
            const KorPloColour colour = getPieceColour(0);
            backgroundScreen()->setBackgroundColour(colour.r, colour.g, colour.b);
        }
        show(mMain, true);
        show(findEntity("uiPlay"), true);
    } else {
        // The background keeps the colour of the paused game's level.
        show(findEntity("black"), true);
        show(findEntity("paused"), true);
    }
}

// ---- hooks ----

void ZorIZHandlerMenu::onActivate()
{
    // Input stays off until the panel shows the right parts, so no command comes from a
    // half-prepared screen.
    disableInput();
    refresh();
    enableInput();
}

void ZorIZHandlerMenu::onRevealed()
{
    // Needed because login switched input off before pushing its screen; the refresh then shows
    // the result of that login.
    enableInput();
    refresh();
}

void ZorIZHandlerMenu::onExit()
{
    leave();
}

// The entry under the panel keeps no live caret; refresh gives the focus back on reveal.
void ZorIZHandlerMenu::onCovered()
{
    setFocus(nullptr);
    leave();
}

// Stopping only logs: a running service call goes on.
void ZorIZHandlerMenu::leave()
{
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_vektServerStopCall();
}

void ZorIZHandlerMenu::update(float dt)
{
    // After the threshold is reached this returns at once on every tab, so the check below is
    // considered in a single update only.
    if (cVersionCheckTimer >= kVersionCheckTime)
        return;
    cVersionCheckTimer += dt;
    ZorIZProfile* own = ownProfile();
    // The started flag covers a check begun elsewhere. This tab is named as the receiver, though
    // another may be on top when the answer comes; onVersionAnswer deals with that.
    if (cVersionCheckTimer >= kVersionCheckTime && own != nullptr && !own->versionCheckStarted())
        own->checkVersion(this);
}

void ZorIZHandlerMenu::keyDown(int32_t key)
{
    switch (key) {
    case kIxoKeySpace:
        if (!mOpenedFromPause)
            command(kPlay);
        break;
    case kIxoKeyEnter: {
        ZorIZProfile* own = ownProfile();
        // Enter does the most likely thing: back to the paused game, else a login if the player is
        // logged out and both fields are filled, else play. A name without a password therefore
        // starts a game.
        if (mOpenedFromPause)
            command(kBack);
        else if (own != nullptr && !own->isLoggedIn() && own->userName().length() > 0 &&
                 own->password().length() > 0)
            command(kLogin);
        else
            command(kPlay);
        break;
    }
    // From the name the focus goes to the password, and from anywhere else to the name, so the
    // first Tab works even if nothing had the focus.
    case kIxoKeyTab:
        // Only between the entries that are shown.
        if (loginShown())
            setFocus(focused() == mNameEntry ? mPassEntry : mNameEntry);
        break;
    default:
        break;
    }
}

bool ZorIZHandlerMenu::command(int32_t id)
{
    switch (id) {
    case kHover:
        playSound(kHoverSound);
        break;
    case kLogin:
        login();
        break;
    case kLogout:
        // The profile has to change first, since the refresh reads its login state to bring back
        // the entries and the focus.
        if (ZorIZProfile* own = ownProfile())
            own->logout();
        refresh();
        break;
    case kHelp:
        if (IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_openHelp();
        break;
    case kLeaderboard: {
        // The page is ours: built from the configured site, never from a server's answer.
        const std::string address = leaderboardAddress(host() != nullptr ? host()->serviceSiteRoot() : "");
        if (!address.empty() && IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_shellOpen(address.c_str());
        break;
    }
    case kExit:
        disableInput();
        postChange(kIxoMsgQuit);
        break;
    case kPlay:
        play();
        break;
    case kWatch:
        postChange(kIxoMsgPushHandler, kWatchScreen);
        break;
    case kBack:
        disableInput();
        postChange(kIxoMsgPopHandler);
        break;
    case kGameTab:
    case kMusicTab:
    case kSoundTab:
    case kKeysTab:
        // A tab without a registered screen is ignored before input goes off, so the current tab
        // stays usable. The difference of the ids is the index, 2 for the sound tab.
        if (isRegistered(kTabScreens[id - kGameTab])) {
            disableInput();
            postChange(kIxoMsgSwapHandler, kTabScreens[id - kGameTab]);
        }
        break;
    case kZorIZCommandVersionAnswer:
        onVersionAnswer();
        break;
    default:
        break;
    }
    return true;
}

void ZorIZHandlerMenu::login()
{
    ZorIZProfile* own = ownProfile();
    // The login button can be pressed with empty fields, unlike Enter, which tests them first.
    // Each refusal happens before input is switched off, so the player can go on typing.
    if (own == nullptr || own->userName().length() == 0 || own->password().length() == 0 ||
        !isRegistered(kLoginScreen))
        return;
    disableInput();
    postChange(kIxoMsgPushHandler, kLoginScreen);
}

void ZorIZHandlerMenu::play()
{
    if (!isRegistered(kGameScreen))
        return;
    disableInput();
    // Set before the swap is posted, because the game screen starts its session on activation and
    // needs the profile by then.
    if (gameScreen() != nullptr)
        gameScreen()->setProfile(ownProfile());
    postChange(kIxoMsgSwapHandler, kGameScreen);
}

// The answer goes to the tab on top, whichever tab started the check; with no tab on top the
// screens leave it (the profile has taken it).
void ZorIZHandlerMenu::onVersionAnswer()
{
    if (!onTop()) {
        // The tab that asked may have been swapped out or covered since. The cast finds out
        // whether the top screen is a menu tab at all; a game or login screen is left undisturbed.
        auto* top = IxoApp::cInstance != nullptr
                        ? dynamic_cast<ZorIZHandlerMenu*>(IxoApp::cInstance->currentHandler())
                        : nullptr;
        if (top != nullptr)
            top->onVersionAnswer();
        return;
    }
    ZorIZProfile* own = ownProfile();
    // The new-version screen is pushed, not swapped in, so the menu is still there when it closes.
    if (own != nullptr && own->hasNewVersion() && isRegistered(kNewVersionScreen)) {
        disableInput();
        postChange(kIxoMsgPushHandler, kNewVersionScreen);
    } else {
        enableInput();
    }
}
