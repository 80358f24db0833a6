// ZorIZHandlerMenuMusic: the main menu's music tab: the player's choice of the three tracks.
#include "game/screens/ZorIZHandlerMenuMusic.h"

#include "engine/core/IxoOS.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoEntity.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

// A track's place in this table is its number in the profile and its offset from kFirstTrack, so
// the order of the rows matters. The centres are 120 apart.
constexpr struct {
    const char* buttonName;
    int32_t     image;
    const char* labelName;
    const char* label;
    float       x; // the centre of the button and its label
} kTracks[ZorIZHandlerMenuMusic::kTrackCount] = {
    {"music1Btn", 1142, "music1Label", "Lanterns", 115.0f},
    {"music2Btn", 1144, "music2Label", "ZigZag", 235.0f},
    {"music3Btn", 1146, "music3Label", "Lanternlight", 355.0f},
};

} // namespace

ZorIZHandlerMenuMusic::ZorIZHandlerMenuMusic(const ZorIZScreenContext& context)
    : ZorIZHandlerMenu(context, "musicTab")
{
}

void ZorIZHandlerMenuMusic::buildTab(IxoEntity* content)
{
    for (int32_t track = 0; track < kTrackCount; ++track) {
        // Button and label share a centre; the label's foot, at 195, is 25 below the button's.
        mButtons[track] = attachButton(
            kTracks[track].buttonName, content, {kTracks[track].image, kFirstTrack + track, kHover},
            {kTracks[track].x, 220.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorBottom});
        attachText(kTracks[track].labelName, content, kTracks[track].label, -2,
                   {kTracks[track].x, 195.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorBottom});
    }
}

// Stops the music, stores the choice and redraws the marks. No track is started here.
bool ZorIZHandlerMenuMusic::command(int32_t id)
{
    if (id < kFirstTrack || id >= kFirstTrack + kTrackCount)
        return ZorIZHandlerMenu::command(id);
    playSound(kClickSound);
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_audioStopMusic();
    // Over a paused game the game screen must hear that its music was stopped, as it would
    // otherwise still count on it when revealed.
    if (openedFromPause() && gameScreen() != nullptr)
        gameScreen()->musicReleased();
    // The id gives the track: 3001 stores track 1.
    if (ZorIZProfile* own = ownProfile())
        own->setMusic(id - kFirstTrack);
    refresh();
    return true;
}

// Unmarks all the buttons and marks the one for the profile's track, so it can run after any
// change. Without a profile none is marked.
void ZorIZHandlerMenuMusic::refresh()
{
    ZorIZHandlerMenu::refresh();
    for (IxoButtonEntity* button : mButtons) {
        if (button != nullptr)
            button->setSelected(false);
    }
    ZorIZProfile* own = ownProfile();
    if (own == nullptr)
        return;
    const int32_t track = own->block().track;
    // A stored track outside 0..2 marks nothing and is kept from indexing the array.
    if (track >= 0 && track < kTrackCount && mButtons[track] != nullptr)
        mButtons[track]->setSelected(true);
}
