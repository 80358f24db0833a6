// ZorIZHandlerLogin2: the login screen: "CONNECTING..." while the service is asked, then the outcome.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"
#include "game/screens/ZorIZScreenNames.h"

#include <cstdint>

class IxoStringEntity;
class ZorIZProfile;

// Pushed by the main menu over itself with the name and password typed there. The login starts on
// the second update of the connecting state, so "CONNECTING..." is drawn once before a login the
// profile answers at once. An answer is acted on only while this screen is on top: one that
// arrives after the screen was closed has updated the profile and changes no screen.
class ZorIZHandlerLogin2 : public ZorIZHandlerBase {
public:
    enum State : int32_t {
        kConnecting        = 0,
        kSuccess           = 1,
        kFailed            = 2,
        kSuccessNewVersion = 3,
        kForcedUpgrade     = 4,
    };
    enum Command : int32_t {
        kRetry = 1000,
        kOK    = 1001,
    };
    static constexpr const char* kNewVersionScreen = zorizScreenName(kZorIZScreenNewVersion);

    explicit ZorIZHandlerLogin2(const ZorIZScreenContext& context);

    void buildScene() override;
    void onActivate() override;
    void onRevealed() override;
    void onEnterState(int32_t slot, int32_t newState, int32_t oldState) override;
    void onUpdateState(int32_t slot, IxoStateRecord* record, float dt) override;
    void keyDown(int32_t key) override;
    bool command(int32_t id) override;

    // The state a login answer leads to, from the profile it changed.
    static State outcome(const ZorIZProfile& profile);

    State state() { return static_cast<State>(currentState(0)); }

private:
    IxoStringEntity* mFailedMessage = nullptr;
};
