// ZorIZHandlerMenuGame: the main menu's game-mode tab: marathon, challenge, sprint and master.
#include "game/screens/ZorIZHandlerMenuGame.h"

#include "game/profile/ZorIZProfileHost.h"

#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

// One row per mode, from the top; the label ends 5 left of the button, level with its middle,
// and the description starts right of it, 45 above the button's foot.
constexpr struct {
    const char* labelName;
    const char* label;
    const char* buttonName;
    int32_t     image;
    const char* descriptionName;
    const char* description;
    // The rows are 52 apart, from 277 down to 121.
    float       y; // the button's foot
} kModes[ZorIZHandlerMenuGame::kModeCount] = {
    {"marathonLabel", "MARATHON", "uiMarathon", 1148, "marathonDescrip",
     "See how far you can go and how many points you can get. 15 Levels", 277.0f},
    {"challengeLabel", "CHALLENGE", "uiChallenge", 1150, "challengeDescrip",
     "See how many points you can get in 10 minutes. Clear each level goal within 2 minutes to advance "
     "levels.",
     225.0f},
    {"sprintLabel", "SPRINT", "uiSprint", 1152, "sprintDescrip",
     "Reach the goal of 40 lines as quick as you can.", 173.0f},
    {"masterLabel", "MASTER", "uiMaster", 1154, "masterDescrip",
     "This game has instant-drop Plomirinos, so think fast! 20 Levels", 121.0f},
};

// Tolerates a missing text or font, so refresh can call it for labels and descriptions that
// buildTab has not made yet.
void setAlpha(IxoStringEntity* text, float alpha)
{
    if (text != nullptr && text->font() != nullptr)
        text->font()->mA = alpha;
}

} // namespace

ZorIZHandlerMenuGame::ZorIZHandlerMenuGame(const ZorIZScreenContext& context)
    : ZorIZHandlerMenu(context, "gameTab")
{
}

// Drawn in this order: the labels, the descriptions, the buttons.
void ZorIZHandlerMenuGame::buildTab(IxoEntity* content)
{
    // Anchored at the right, so labels of different lengths end on the same edge: x 103, against
    // the buttons' 108. MARATHON has its foot at 279, 2 above that of its button.
    for (int32_t mode = 0; mode < kModeCount; ++mode)
        mLabels[mode] =
            attachText(kModes[mode].labelName, content, kModes[mode].label, -1,
                       {103.0f, kModes[mode].y + 2.0f, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom});
    // Anchored at the top, so a longer description grows downwards from the same height in its
    // row; for marathon that is 277 + 45 = 322.
    for (int32_t mode = 0; mode < kModeCount; ++mode)
        mDescriptions[mode] =
            attachTextBox(kModes[mode].descriptionName, content, kModes[mode].description, {-1, 0, 285},
                          {162.0f, kModes[mode].y + 45.0f, IxoEntity::kAnchorLeft, IxoEntity::kAnchorTop});
    // The id carries the mode: the sprint button, mode 2, sends 2002, and command subtracts
    // kFirstMode again.
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        mButtons[mode] =
            attachButton(kModes[mode].buttonName, content, {kModes[mode].image, kFirstMode + mode, kHover},
                         {108.0f, kModes[mode].y});
    }
}

// A click doesn't mark its button directly. It hands the mode to the host, and refresh then marks
// whatever selectedMode reports, so the display follows the stored choice.
bool ZorIZHandlerMenuGame::command(int32_t id)
{
    // 2000 to 2003 are taken here; other ids, such as the menu's tabs and play button, go on to
    // the menu.
    if (id < kFirstMode || id >= kFirstMode + kModeCount)
        return ZorIZHandlerMenu::command(id);
    playSound(kClickSound);
    if (host() != nullptr)
        host()->setSelectedMode(id - kFirstMode);
    refresh();
    return true;
}

// Runs the menu's refresh, puts all four rows in the unselected look and then lifts the selected
// one. No record of the previous selection is needed.
void ZorIZHandlerMenuGame::refresh()
{
    ZorIZHandlerMenu::refresh();
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        if (mButtons[mode] != nullptr)
            mButtons[mode]->setSelected(false);
        setAlpha(mLabels[mode], kDimmed);
        setAlpha(mDescriptions[mode], kDimmed);
    }
    const int32_t selected = selectedMode();
    // With a mode outside 0..3, or before the buttons are built, all rows stay dimmed. The test
    // also guards the array accesses below.
    if (selected < 0 || selected >= kModeCount || mButtons[selected] == nullptr)
        return;
    mButtons[selected]->setSelected(true);
    setAlpha(mLabels[selected], 1.0f);
    setAlpha(mDescriptions[selected], 1.0f);
}
