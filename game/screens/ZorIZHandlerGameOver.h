// ZorIZHandlerGameOver: the end of a game: its statistics, a title and a spoken praise, watch or menu.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"
#include "game/screens/ZorIZScreenNames.h"

#include <cstdint>

class IxoClockEntity;
class IxoNumberEntity;
class IxoStringEntity;
class ZorIZGameSession;

// Pushed over the game screen when its session ends; the game screen hands it the finished
// session (and has stored a game the player played), which it only shows.
class ZorIZHandlerGameOver : public ZorIZHandlerBase {
public:
    enum Command : int32_t {
        kMainMenu = 1000,
        kWatch    = 1001,
    };
    static constexpr float       kVoiceDelay = 2.0f;
    static constexpr int32_t     kNoVoice    = -1;
    static constexpr const char* kMenuScreen = zorizScreenName(kZorIZScreenMenuGame);
    // The nine rows, top to bottom.
    static constexpr int32_t kRows = 9;
    enum Row { kScore, kTime, kLevel, kLines, kPlomires, kTSpins, kCombos, kLpm, kQpm };

    // The title and voice of a result: mode 0..3, whether the game was won, and the whole seconds
    // of its time value (the time left in challenge, the time played otherwise).
    struct Verdict {
        const char* title;
        int32_t     voice;
    };
    static Verdict verdict(int32_t mode, bool won, int32_t seconds);

    explicit ZorIZHandlerGameOver(const ZorIZScreenContext& context);

    // The finished game to show from the next activation on; it stays with the game screen,
    // which keeps it until its next game starts. Null shows nothing.
    void setResult(const ZorIZGameSession* session) { mResult = session; }

    void buildScene() override;
    void onActivate() override;
    void onRevealed() override;
    void update(float dt) override;
    void keyDown(int32_t key) override;
    bool command(int32_t id) override;

    int32_t          voice() const { return mVoice; }
    float            voiceDelay() const { return mVoiceDelay; }
    IxoStringEntity* label(int32_t row) const { return mLabels[row]; }
    IxoStringEntity* value(int32_t row) const { return mValues[row]; }
    IxoStringEntity* title() const { return mTitle; }

private:
    void bind(const ZorIZGameSession& session);
    void layOut(int32_t mode);

    const ZorIZGameSession* mResult     = nullptr;
    int32_t                 mVoice      = kNoVoice;
    float                   mVoiceDelay = 0.0f;
    // Parts of the scene, which the view owns.
    IxoStringEntity* mTitle         = nullptr;
    IxoStringEntity* mLabels[kRows] = {};
    IxoStringEntity* mValues[kRows] = {}; // numbers, and the clock in the time row
};
