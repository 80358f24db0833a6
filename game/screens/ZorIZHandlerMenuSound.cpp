// ZorIZHandlerMenuSound: the main menu's sound tab: the music and effects volumes in steps 0..9.
#include "game/screens/ZorIZHandlerMenuSound.h"

#include "engine/core/IxoOS.h"
#include "engine/scene/IxoEntity.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

constexpr int32_t kMinusImage = 1068;
constexpr int32_t kPlusImage  = 1070;
constexpr int32_t kBarImage   = 1180;
constexpr int32_t kDotImage   = 1182;

// Row 0 is the music and row 1 the effects. buildTab picks the dots by these numbers, and
// placeDots lists its steps and dots in the same order.
constexpr struct {
    const char* name;
    float       y;
    const char* labelName;
    const char* label;
    const char* minusName;
    int32_t     minus;
    const char* barName;
    const char* dotName;
    const char* plusName;
    int32_t     plus;
} kSliders[2] = {
    {"musicVol", 260.0f, "musicVolLabel", "MUSIC VOLUME", "uiMusicMinus", ZorIZHandlerMenuSound::kMusicDown,
     "musicSlider", "musicDot", "uiMusicPlus", ZorIZHandlerMenuSound::kMusicUp},
    {"effectsVol", 200.0f, "effectsLabel", "EFFECTS VOLUME", "uiEffectsMinus",
     ZorIZHandlerMenuSound::kEffectsDown, "effectsSlider", "effectsDot", "uiEffectsPlus",
     ZorIZHandlerMenuSound::kEffectsUp},
};

} // namespace

ZorIZHandlerMenuSound::ZorIZHandlerMenuSound(const ZorIZScreenContext& context)
    : ZorIZHandlerMenu(context, "soundTab")
{
}

// Only the dots are kept as members, because they are the parts that move after building.
void ZorIZHandlerMenuSound::buildTab(IxoEntity* content)
{
    mMusicDot   = buildSlider(content, 0);
    mEffectsDot = buildSlider(content, 1);
    attachButton("uiSoundDefaults", content, {1088, kDefaults}, {30.0f, 125.0f});
}

// Answers the slider's dot.
IxoEntity* ZorIZHandlerMenuSound::buildSlider(IxoEntity* content, int32_t slider)
{
    const auto&       s     = kSliders[slider];
    // The parts below are placed from this group, so a slider's height is set by its y alone. The
    // label's right edge, at 100 in the group, is at 200 in the content.
    IxoEntity*        group = attachGroup(s.name, content, 100.0f, s.y);
    constexpr int32_t kL    = IxoEntity::kAnchorLeft;
    constexpr int32_t kB    = IxoEntity::kAnchorBottom;
    attachText(s.labelName, group, s.label, -2, {100.0f, 2.0f, IxoEntity::kAnchorRight, kB});
    attachButton(s.minusName, group, {kMinusImage, s.minus, kHover}, {120.0f, 0.0f, kL, kB});
    attachImage(s.barName, group, kBarImage, {140.0f, 2.0f, kL, kB});
    // Attached after the bar so that it is drawn over it. It starts at the place of step 0, and
    // placeDots moves it to the stored volume.
    IxoEntity* dot = attachImage(s.dotName, group, kDotImage, {kDotX, 2.0f, kL, kB});
    attachButton(s.plusName, group, {kPlusImage, s.plus, kHover}, {262.0f, 0.0f, kL, kB});
    return dot;
}

// Changes the volume in the profile, then moves the dots to match. Without a profile even this
// tab's own ids go to the menu.
bool ZorIZHandlerMenuSound::command(int32_t id)
{
    ZorIZProfile* own = ownProfile();
    // The test needs kEffectsDown to stay the lowest and kDefaults the highest of this tab's ids;
    // an id added outside them would never reach the switch.
    if (id < kEffectsDown || id > kDefaults || own == nullptr)
        return ZorIZHandlerMenu::command(id);
    switch (id) {
    case kEffectsDown:
    case kEffectsUp:
        if (id == kEffectsDown)
            own->effectsVolumeDown();
        else
            own->effectsVolumeUp();
        // Played after the volume has changed. The music buttons start the preview track in place
        // of this click.
        playSound(kClickSound);
        break;
    case kMusicDown:
    case kMusicUp:
        if (id == kMusicDown)
            own->musicVolumeDown();
        else
            own->musicVolumeUp();
        if (IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_audioPlayMusic(kPreviewMusic);
        // The preview took the paused game's track off the music channel.
        if (openedFromPause() && gameScreen() != nullptr)
            gameScreen()->musicReleased();
        break;
    // Takes kDefaults, and would take any other id inside the range that has no case of its own.
    default:
        own->defaultVolumes();
        break;
    }
    placeDots();
    return true;
}

// Brings the dots in line with the profile whenever the menu is refreshed, not only after a click
// here.
void ZorIZHandlerMenuSound::refresh()
{
    ZorIZHandlerMenu::refresh();
    placeDots();
}

// Reads both volumes afresh, so it doesn't matter which one changed. Without a profile the dots
// stay where they are, and a dot not yet built is skipped.
void ZorIZHandlerMenuSound::placeDots()
{
    ZorIZProfile* own = ownProfile();
    if (own == nullptr)
        return;
    const int32_t steps[2] = {own->block().musicVolume, own->block().effectsVolume};
    IxoEntity*    dots[2]  = {mMusicDot, mEffectsDot};
    for (int32_t k = 0; k < 2; ++k) {
        if (dots[k] == nullptr)
            continue;
        // Step 0 puts the dot at kDotX and step 9 at kDotX + 9 * kDotStep. The place is computed
        // from the start each time, so repeated calls don't add up.
        dots[k]->mTransform.mTranslation[0] = kDotX + kDotStep * float(steps[k]);
        dots[k]->mTransform.mTranslation[1] = 2.0f;
    }
}
