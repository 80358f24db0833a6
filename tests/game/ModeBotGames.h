// Whole games of the modes' own rule files: the placement bot's game, and its keys played
// through a session frame by frame.
#pragma once

#include "game/session/KorPloGame.h"
#include "rules/input/qeInputTimeline.h"
#include "rules/match/qePlayfield.h"
#include "tests/game/GameFixtures.h"
#include "tests/tools/ModeRuleFiles.h"
#include "tools/plobot/qePlacementBot.h"

#include <cstddef>
#include <cstdint>

inline constexpr float    cFrame   = 1.0f / 60.0f; // one 16 ms step per frame, the fraction dropped
inline constexpr uint32_t cLimitMs = 3600000;

// Plays frames until the game is over and answers their count. With a timeline, its held keys
// reach the session between frames: the keys let go are released, the new ones pressed.
inline int play(KorPloGame& game, const qeInputTimeline* keys)
{
    size_t  next  = 0;
    uint8_t held  = 0;
    int     frame = 0;
    for (; frame < int(cLimitMs / KorPloGame::kStepMs) && !game.over(); ++frame) {
        if (keys != nullptr) {
            uint8_t     want    = held;
            const auto& entries = keys->entries();
            while (next < entries.size() && entries[next].timeMs <= uint32_t(game.match()->gameTimeMs()))
                want = entries[next++].input;
            if ((held & ~want) != 0)
                game.keyUp(uint8_t(held & ~want));
            if ((want & ~held) != 0)
                game.keyDown(uint8_t(want & ~held));
            held = want;
        }
        game.step(cFrame);
    }
    return frame;
}

// The bot's game of a mode: its summary and key timeline.
inline qePlacementBot::Result botGame(const ModeSetup& setup, uint16_t seed)
{
    qePlacementBot bot;
    if (!bot.load(modeRuleBytes(setup.ruleFile)))
        return {};
    return bot.play(seed, cLimitMs);
}
