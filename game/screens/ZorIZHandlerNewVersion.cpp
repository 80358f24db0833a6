// ZorIZHandlerNewVersion: tells the player that a newer client exists and offers to download it.
#include "game/screens/ZorIZHandlerNewVersion.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoOS.h"
#include "engine/scene/IxoEntity.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerPaused.h"
#include "game/views/ZorIZTypeNames.h"

namespace {

constexpr int32_t kBigFont       = 1044;
constexpr int32_t kLaterImage    = 1102;
constexpr int32_t kDownloadImage = 1104;

} // namespace

// Without a profile the upgrade counts as not forced, so "later" then closes the screen instead of
// ending the program.
bool ZorIZHandlerNewVersion::forcedUpgrade() const
{
    const ZorIZProfile* profile = ownProfile();
    return profile != nullptr && profile->isForcedUpgrade();
}

ZorIZHandlerNewVersion::ZorIZHandlerNewVersion(const ZorIZScreenContext& context)
    : ZorIZHandlerBase(context, false, true)
{
}

void ZorIZHandlerNewVersion::buildScene()
{
    IxoEntity*                     frame  = makePanelScene("UPDATE");
    constexpr int32_t              centre = IxoEntity::kAnchorCentre, middle = IxoEntity::kAnchorMiddle;
    static constexpr ZorIZLabelRow kLabels[] = {
        {"newVersion", {"A NEW VERSION IS AVAILABLE.", kBigFont, -1}, {225.0f, 140.0f, centre, middle}},
        {"download", {"PLEASE DOWNLOAD.", kBigFont, -1}, {225.0f, 100.0f, centre, middle}},
    };
    static constexpr ZorIZButtonRow kButtons[] = {
        {"uiLater", {kLaterImage, kLater}, {15.0f, 15.0f}},
        {"uiDownload",
         {kDownloadImage, kDownload},
         {433.0f, 15.0f, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom}},
    };
    attachRows(frame, kLabels);
    attachRows(frame, kButtons);
    addSceneView();
}

// The second label is set here and not in buildScene, so that it follows what the profile says at
// each activation. When the upgrade is not forced, the first label stands alone.
void ZorIZHandlerNewVersion::onActivate()
{
    enableInput();
    setShown("download", forcedUpgrade());
}

void ZorIZHandlerNewVersion::onRevealed()
{
    enableInput();
}

void ZorIZHandlerNewVersion::keyDown(int32_t key)
{
    // Esc acts like Enter: both choose the download, which ends the program. Going back to the
    // screen below needs the "later" button.
    if (key == kIxoKeyEnter || key == kIxoKeyEsc)
        command(kDownload);
}

bool ZorIZHandlerNewVersion::command(int32_t id)
{
    switch (id) {
    case kLater:
        // Input goes off before the change is posted, so a second click or key cannot ask for
        // another pop or quit while the first one waits.
        disableInput();
        // A client that must be upgraded goes no further.
        postChange(forcedUpgrade() ? kIxoMsgQuit : kIxoMsgPopHandler);
        break;
    case kDownload:
        disableInput();
        // The address is the service's: the platform opens it only when it is a plain web address.
        if (ZorIZProfile* profile = ownProfile(); profile != nullptr && IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_shellOpen(profile->downloadAddress().getText());
        // Posted outside the test above: the choice ends the program even when there is no profile
        // or platform to open the address with.
        postChange(kIxoMsgQuit);
        break;
    default:
        break;
    }
    return true;
}
