// PloFakeProfileHost: the game application as a profile sees it, and a screen that records commands.
#pragma once

#include "engine/core/IxoObject.h"
#include "game/profile/ZorIZProfileHost.h"

#include <string>
#include <utility>
#include <vector>

// Keeps what the profile sets and answers what a test chooses.
class PloFakeProfileHost : public ZorIZProfileHost {
public:
    // The newest request overwrites pendingProfile and pendingType, while requests keeps the full
    // sequence. After two calls the pending pair shows the second and requests holds both, so a
    // test can also check for repeats.
    void setPendingRequest(ZorIZProfile* profile, int32_t type) override
    {
        pendingProfile = profile;
        pendingType    = type;
        requests.emplace_back(profile, type);
    }
    int32_t       selectedMode() const override { return mode; }
    void          setSelectedMode(int32_t value) override { mode = value; }
    void          setHideKey(int32_t key) override { hideKey = key; }
    bool          factoryExists() const override { return factory; }
    // The pointer leads into accessKey, so it holds only until a test assigns that string again or
    // the host goes. The same goes for serviceSiteRoot and siteRoot.
    const char*   serviceAccessKey() const override { return accessKey.c_str(); }
    const char*   serviceSiteRoot() const override { return siteRoot.c_str(); }
    ZorIZProfile* ownProfile() override { return own; }
    IxoFactory*   gameFactory() override { return gameFactoryObject; }

    ZorIZProfile*                                  pendingProfile = nullptr;
    int32_t                                        pendingType    = kZorIZRequestNone;
    // The profiles are plain pointers that this host neither owns nor deletes. Resetting
    // pendingProfile leaves this list as it is.
    std::vector<std::pair<ZorIZProfile*, int32_t>> requests;
    int32_t                                        mode              = 0;
    int32_t                                        hideKey           = 0;
    bool                                           factory           = false;
    std::string                                    accessKey         = "TESTACCESSKEY0123456";
    std::string                                    siteRoot          = "https://service.test/";
    // Null until a test sets it, and ownProfile then hands out that null, as gameFactory does for
    // gameFactoryObject.
    ZorIZProfile*                                  own               = nullptr;
    IxoFactory*                                    gameFactoryObject = nullptr;
};

// A screen waiting for answers: each command id it receives, in order.
class PloCommandRecorder : public IxoObject {
public:
    bool command(int32_t id) override
    {
        // Every id gets the same answer, true, so the sender never sees a refusal from this
        // recorder.
        commands.push_back(id);
        return true;
    }
    std::vector<int32_t> commands;
};
