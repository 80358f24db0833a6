// ZorIZProfileHost: what a player profile needs of the game application.
#pragma once

#include <cstdint>

class IxoFactory;
class ZorIZProfile;

// The game application implements this for its two profiles. Until one is given, a profile uses
// an inert host: mode 0, no factory, no service settings, requests go nowhere.
class ZorIZProfileHost {
public:
    virtual ~ZorIZProfileHost() = default;

    // The one pending service request: the application hands the profile its answer each frame.
    virtual void setPendingRequest(ZorIZProfile* profile, int32_t type) = 0;
    // The game mode selected in the menu, 0..3.
    virtual int32_t selectedMode() const          = 0;
    virtual void    setSelectedMode(int32_t mode) = 0;
    // The key code that hides the window (0: none).
    virtual void setHideKey(int32_t key) = 0;
    // True once the game factory exists: only then are volume steps applied to the audio.
    virtual bool factoryExists() const = 0;
    // Settings of the online services: the API access key passed with every call, and the
    // web-site root, the first download address. Never null; empty when not configured.
    virtual const char* serviceAccessKey() const = 0;
    virtual const char* serviceSiteRoot() const  = 0;
    // The player's own profile, whose caches and account the replay holder uses; null makes a
    // profile its own.
    virtual ZorIZProfile* ownProfile() { return nullptr; }
    // The profile that holds a downloaded or built-in game while it is watched; null for none.
    virtual ZorIZProfile* replayHolder() { return nullptr; }
    // The game factory whose resources hold the built-in recorded games; null until it exists.
    virtual IxoFactory* gameFactory() { return nullptr; }
};

// The pending request types.
enum ZorIZRequestType : int32_t {
    kZorIZRequestNone         = 0,
    kZorIZRequestVersion      = 1,
    kZorIZRequestLogin        = 2,
    kZorIZRequestUpload       = 3,
    kZorIZRequestPersonalBest = 4,
    kZorIZRequestBestGame     = 5,
};

// Commands a profile sends to the screen waiting for an answer.
constexpr int32_t kZorIZCommandVersionAnswer  = 5000;
constexpr int32_t kZorIZCommandLoginAnswer    = 5001;
constexpr int32_t kZorIZCommandDownloadAnswer = 5004;
