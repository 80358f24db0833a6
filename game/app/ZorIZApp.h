// ZorIZApp: the game's application: its screens, the two profiles, the selected mode and requests.
#pragma once

#include "engine/core/IxoApp.h"
#include "game/profile/ZorIZProfileHost.h"
#include "game/screens/ZorIZScreenContext.h"

#include <cstdint>
#include <memory>
#include <string>

class ZorIZFactory;
class ZorIZProfile;

// The singleton application of the game, the one place that knows every screen. It owns the
// player's own profile and the replay holder, and stands for the game towards both
// (ZorIZProfileHost). It keeps one pending request per answer record (version check, login,
// upload, download: the two downloads share the holder's one game answer), so a request never
// hides another's answer, and every frame it hands each pending answer to its profile; the
// profile acts once, when the call has ended. The platform stops polling and drops its calls in
// shutdown, before the profiles go.
class ZorIZApp : public IxoApp, public ZorIZProfileHost {
public:
    ZorIZApp();
    ~ZorIZApp() override;

    static ZorIZApp* create() { return new ZorIZApp(); }

    // The online settings the platform read: the access key of every call and the web site.
    void setServiceSettings(const std::string& accessKey, const std::string& siteRoot);

    // IxoApp.
    std::unique_ptr<IxoFactory> createFactory(IxoResourceMgr* manager) override;
    void                        onFrame(float dt) override;
    void                        registerHandlers() override;
    void                        shutdown() override;

    // ZorIZProfileHost.
    void          setPendingRequest(ZorIZProfile* profile, int32_t type) override;
    int32_t       selectedMode() const override { return mSelectedMode; }
    void          setSelectedMode(int32_t mode) override { mSelectedMode = mode; }
    void          setHideKey(int32_t key) override { mHideKey = key; }
    bool          factoryExists() const override { return factory() != nullptr; }
    const char*   serviceAccessKey() const override { return mAccessKey.c_str(); }
    const char*   serviceSiteRoot() const override { return mSiteRoot.c_str(); }
    ZorIZProfile* ownProfile() override { return mOwnProfile.get(); }
    ZorIZProfile* replayHolder() override { return mReplayHolder.get(); }
    IxoFactory*   gameFactory() override { return factory(); }

    // The latest request made, and the profile waiting for it (none: kZorIZRequestNone, null).
    ZorIZProfile* pendingProfile() const { return pendingProfile(mLatestType); }
    int32_t       pendingType() const { return mLatestType; }
    // The profile waiting for an answer of that type, or null.
    ZorIZProfile* pendingProfile(int32_t type) const;
    // The two screens the others speak to, once registered; null before.
    ZorIZHandlerBG*   backgroundScreen() const;
    ZorIZHandlerGame* gameScreen() const;

protected:
    // What a screen is given when it is made: the factory and this application as the profiles'
    // host; the background and game screens are filled in as they are made.
    ZorIZScreenContext screenContext();

private:
    // One slot per answer record.
    enum Slot { kSlotVersion, kSlotLogin, kSlotUpload, kSlotDownload, kSlotCount };
    struct Pending {
        ZorIZProfile* profile = nullptr;
        int32_t       type    = kZorIZRequestNone;
    };
    // The slot of a request type; -1 for none.
    static int32_t slotOf(int32_t type);

    std::unique_ptr<ZorIZProfile> mOwnProfile;
    std::unique_ptr<ZorIZProfile> mReplayHolder;
    int32_t                       mSelectedMode = 0;
    Pending                       mPending[kSlotCount];
    int32_t                       mLatestType = kZorIZRequestNone;
    std::string                   mAccessKey;
    std::string                   mSiteRoot;
};
