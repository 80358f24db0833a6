// ZorIZHandlerBase: the base of every screen of the game, which knows the game's factory.
#include "game/screens/ZorIZHandlerBase.h"

#include "engine/core/IxoApp.h"
#include "engine/render/IxoCamera.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoViewport.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoView.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfileHost.h"
#include "game/screens/ZorIZGameArea.h"
#include "game/views/ZorIZTypeNames.h"

// Gives the screens their shared scene building, input switches, screen changes and profile
// lookups. A scene starts with makeSceneRoot, called directly or through makeSceneContent or
// makePanelScene; children are then attached by name, and addSceneView hands the tree to a view.
// Until that call mSceneRoot owns the tree, afterwards the view does. Lookups through the host or
// the application fall back to null, zero or false when it is absent.
ZorIZHandlerBase::ZorIZHandlerBase(const ZorIZScreenContext& context, bool clearScreen, bool skipWhenInactive)
    : IxoHandler(clearScreen, skipWhenInactive, 1), mContext(context)
{
}

void ZorIZHandlerBase::onAppEvent(int32_t) {}
void ZorIZHandlerBase::update(float) {}
void ZorIZHandlerBase::hook15() {}
void ZorIZHandlerBase::onActivate() {}
void ZorIZHandlerBase::onExit() {}
void ZorIZHandlerBase::onCovered() {}
void ZorIZHandlerBase::onRevealed() {}

void ZorIZHandlerBase::enableInput()
{
    // Plain flags, not a count: one call here undoes any number of disableInput calls.
    mPointerInputEnabled = true;
    mKeyInputEnabled     = true;
}

void ZorIZHandlerBase::disableInput()
{
    mPointerInputEnabled = false;
    mKeyInputEnabled     = false;
}

bool ZorIZHandlerBase::isRegistered(const char* screen)
{
    return IxoApp::cInstance != nullptr && IxoApp::cInstance->findHandler(screen) != nullptr;
}

bool ZorIZHandlerBase::postChange(int32_t type, const char* screen)
{
    // A null screen skips the registration check, for changes that name no target. True means the
    // message was posted, not that the change has happened yet.
    if (IxoApp::cInstance == nullptr || (screen != nullptr && !isRegistered(screen)))
        return false;
    IxoApp::cInstance->postScreenMessage(type, screen);
    return true;
}

IxoEntity* ZorIZHandlerBase::makeSceneRoot()
{
    mSceneRoot = std::make_unique<IxoEntity>();
    addEntity("root", mSceneRoot.get());
    return mSceneRoot.get();
}

IxoEntity* ZorIZHandlerBase::makeSceneContent()
{
    // Only this box is shifted, not the root, so its children count from (4, 4): one placed at
    // (62, 50) lands at (66, 54) in the game area.
    auto box                        = std::make_unique<IxoEntity>();
    box->mTransform.mTranslation[0] = 4.0f;
    box->mTransform.mTranslation[1] = 4.0f;
    return attach("content", makeSceneRoot(), std::move(box));
}

void ZorIZHandlerBase::addSceneView()
{
    auto camera = std::make_unique<IxoOrthoCamera>();
    camera->setRect(0, 0, kZorIZAreaWidth, kZorIZAreaHeight);
    // The move leaves mSceneRoot null but the entity stays where it is in memory, so pointers from
    // makeSceneRoot and attach remain good. Another call needs a new root first.
    addView("scene",
            std::make_unique<IxoView>(std::make_unique<IxoViewport>(0, 0, kZorIZAreaWidth, kZorIZAreaHeight),
                                      std::move(camera), std::move(mSceneRoot)));
}

IxoEntity* ZorIZHandlerBase::makePanelScene(const char* title, IxoStringEntity** titleEntity)
{
    IxoEntity*     root = makeSceneRoot();
    // The shade leaves a border of 4 on every side: 4 + 476 + 4 = 484 across and 4 + 500 + 4 = 508
    // up. The panel's x of 238 is half of 476, which centres it.
    IxoQuadEntity* content =
        attach("content", root,
               factory()->makeFrame({0.0f, 0.0f, 0.0f, 0.8f, IxoRenderState::kBlendAlpha}, {4.0f, 4.0f},
                                    476.0f, 500.0f));
    IxoQuadEntity* frame =
        attach("frame", content,
               factory()->makeImage(kPanelImage, kZorIZPlain,
                                    {238.0f, 110.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorBottom}));
    IxoStringEntity* text =
        attach("title", frame,
               factory()->makeLabel(title, kPanelTitleFont, kZorIZPlain,
                                    {430.0f, 240.0f, IxoEntity::kAnchorRight, IxoEntity::kAnchorTop}, 0));
    attach("logo", frame,
           factory()->makeImage(kPanelLogoImage, kZorIZPlain,
                                {20.0f, 250.0f, IxoEntity::kAnchorLeft, IxoEntity::kAnchorTop}));
    if (titleEntity != nullptr)
        *titleEntity = text;
    // Callers place their own parts relative to the panel, and still have to call addSceneView
    // themselves.
    return frame;
}

IxoButtonEntity* ZorIZHandlerBase::attachButton(const char* name, IxoEntity* parent,
                                                const ZorIZButton& button, const ZorIZPlace& place)
{
    IxoButtonEntity* entity = parent->addChild(factory()->makeButton(button, this, place));
    addUIEntity(name, entity);
    return entity;
}

IxoStringEntity* ZorIZHandlerBase::attachLabel(const char* name, IxoEntity* parent, const ZorIZText& text,
                                               const ZorIZPlace& place)
{
    return attach(name, parent,
                  factory()->makeLabel(text.text, text.fontId, kZorIZPlain, place, text.letterSpacing));
}

void ZorIZHandlerBase::attachRows(IxoEntity* parent, std::span<const ZorIZButtonRow> rows)
{
    for (const ZorIZButtonRow& row : rows)
        attachButton(row.name, parent, row.button, row.place);
}

void ZorIZHandlerBase::attachRows(IxoEntity* parent, std::span<const ZorIZLabelRow> rows)
{
    for (const ZorIZLabelRow& row : rows)
        attachLabel(row.name, parent, row.text, row.place);
}

IxoEntity* ZorIZHandlerBase::attachGroup(const char* name, IxoEntity* parent)
{
    return attach(name, parent, std::make_unique<IxoEntity>());
}

void ZorIZHandlerBase::setShown(const char* name, bool visible)
{
    // The cast gives null for no entity or one of another type, and the call then changes nothing.
    if (IxoEntity* entity = dynamic_cast<IxoEntity*>(findEntity(name)))
        entity->setVisible(visible, true);
}

ZorIZProfile* ZorIZHandlerBase::ownProfile() const
{
    return host() != nullptr ? host()->ownProfile() : nullptr;
}

ZorIZProfile* ZorIZHandlerBase::replayHolder() const
{
    return host() != nullptr ? host()->replayHolder() : nullptr;
}

int32_t ZorIZHandlerBase::selectedMode() const
{
    // Zero is also a valid mode, so a caller that must tell it from a missing host checks host()
    // first, as the game screen's startGame does.
    return host() != nullptr ? host()->selectedMode() : 0;
}

bool ZorIZHandlerBase::onTop() const
{
    return IxoApp::cInstance != nullptr && IxoApp::cInstance->currentHandler() == this;
}
