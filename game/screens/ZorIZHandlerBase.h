// ZorIZHandlerBase: the base of every screen of the game, which knows the game's factory.
#pragma once

#include "engine/core/IxoHandler.h"
#include "engine/scene/IxoEntity.h"
#include "game/factory/ZorIZLook.h"
#include "game/screens/ZorIZScreenContext.h"

#include <memory>
#include <span>

class IxoButtonEntity;
class IxoStringEntity;
class ZorIZProfile;

// A line of text: the words, the font and the letter spacing.
struct ZorIZText {
    const char* text          = "";
    int32_t     fontId        = 0;
    int32_t     letterSpacing = 0;
};

// A row of a screen's layout: a named button or label and its place.
struct ZorIZButtonRow {
    const char* name;
    ZorIZButton button;
    ZorIZPlace  place;
};
struct ZorIZLabelRow {
    const char* name;
    ZorIZText   text;
    ZorIZPlace  place;
};

// What the screen was given (the factory, the profiles' host, the background and game screens)
// belongs to the application and outlives it. The hooks a screen does not need are empty here.
class ZorIZHandlerBase : public IxoHandler {
public:
    // The panels' image, title font and mark.
    static constexpr int32_t kPanelImage     = 1170;
    static constexpr int32_t kPanelTitleFont = 1040;
    static constexpr int32_t kPanelLogoImage = 1030;

    ZorIZHandlerBase(const ZorIZScreenContext& context, bool clearScreen, bool skipWhenInactive);

    void onAppEvent(int32_t eventId) override;
    void update(float dt) override;
    void hook15() override;
    void onActivate() override;
    void onExit() override;
    void onCovered() override;
    void onRevealed() override;

    // Pointer and key input on, or off.
    void enableInput();
    void disableInput();

    ZorIZFactory*     factory() const { return mContext.factory; }
    ZorIZProfileHost* host() const { return mContext.host; }
    ZorIZHandlerBG*   backgroundScreen() const { return mContext.background; }
    ZorIZHandlerGame* gameScreen() const { return mContext.game; }

    // Posts a screen change to the application. A change to a screen that is not registered is
    // left out (the stack would refuse it); answers whether the change was posted.
    static bool postChange(int32_t type, const char* screen = nullptr);
    static bool isRegistered(const char* screen);

protected:
    // The scene every screen builds: its root, named "root", which addSceneView hands to the one
    // view "scene" over the whole game area; and, when asked, under the root the content box at
    // (4, 4) inside the window's frame, named "content". Each answers what it made.
    IxoEntity* makeSceneRoot();
    IxoEntity* makeSceneContent();
    void       addSceneView();
    // The scene of the five panels over the game (pause, game over, login, watch, update): the
    // shaded area as the content, the panel image on it, named "frame", with the title top right
    // and the game's mark; answers the panel, and the title when asked.
    IxoEntity* makePanelScene(const char* title, IxoStringEntity** titleEntity = nullptr);
    // Adds the entity as the last child of the parent (which owns it from then on) and names it;
    // answers it.
    template <class T> T* attach(const char* name, IxoEntity* parent, std::unique_ptr<T> entity)
    {
        T* child = parent->addChild(std::move(entity));
        addEntity(name, child);
        return child;
    }

    // A button of the image under the parent, telling this screen its click id (and its hover id
    // when the pointer enters, unless 0); also a widget.
    IxoButtonEntity* attachButton(const char* name, IxoEntity* parent, const ZorIZButton& button,
                                  const ZorIZPlace& place);
    // A white, alpha-blended line of text in the font under the parent.
    IxoStringEntity* attachLabel(const char* name, IxoEntity* parent, const ZorIZText& text,
                                 const ZorIZPlace& place);
    // Every row of a layout table under the parent, in order.
    void attachRows(IxoEntity* parent, std::span<const ZorIZButtonRow> rows);
    void attachRows(IxoEntity* parent, std::span<const ZorIZLabelRow> rows);
    // A plain entity at the parent's origin that only groups its children, to show or hide them.
    IxoEntity* attachGroup(const char* name, IxoEntity* parent);
    // Shows or hides a named entity and everything under it.
    void setShown(const char* name, bool visible);

    // The application's two profiles: the player's own and the replay holder (null without it).
    ZorIZProfile* ownProfile() const;
    ZorIZProfile* replayHolder() const;
    // The game mode selected in the menu, 0..3.
    int32_t selectedMode() const;
    // True while this screen is the top of the application's stack.
    bool onTop() const;

private:
    ZorIZScreenContext         mContext;
    std::unique_ptr<IxoEntity> mSceneRoot; // until the scene view takes it
};
