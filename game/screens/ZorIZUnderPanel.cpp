// ZorIZUnderPanel: what a screen hides while a panel lies over it, and how it showed before.
#include "game/screens/ZorIZUnderPanel.h"

#include "engine/scene/IxoEntity.h"

void ZorIZUnderPanel::cover(std::span<IxoEntity* const> entities)
{
    if (mCovered)
        return;
    mCovered = true;
    mHidden.clear();
    for (IxoEntity* entity : entities) {
        if (entity == nullptr)
            continue;
        mHidden.emplace_back(entity, entity->mVisible);
        entity->setVisible(false, false);
    }
}

void ZorIZUnderPanel::reveal()
{
    if (!mCovered)
        return;
    mCovered = false;
    for (const auto& [entity, shown] : mHidden)
        entity->setVisible(shown, false);
    mHidden.clear();
}
