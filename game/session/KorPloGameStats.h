// KorPloGameStats: the statistics of a game session after its last step.
#pragma once

#include <cstdint>

// One value the session keeps and its readers take whole: the display and the game-over screen
// read its fields by address, the profile stores them with a played game.
struct KorPloGameStats {
    int32_t score           = 0;
    int32_t lastGain        = 0;
    int32_t level           = 0; // the match's level + 1
    int32_t goal            = 0;
    int32_t timeMs          = 0;
    float   timeSeconds     = 0.0f;
    int32_t levelSeconds    = 0; // the per-mode session may rewrite it
    int32_t pieces          = 0; // counted by the per-mode session
    int32_t lines           = 0;
    int32_t rateLines       = 0;
    int32_t fourLineClears  = 0;
    int32_t tSpins          = 0;
    int32_t combos          = 0;
    int32_t piecesPerMinute = 0;
    int32_t linesPerMinute  = 0;
    // What the display shows of level and goal: 0 until the first step, and the goal as lines
    // still to clear, never below none.
    int32_t levelShown = 0;
    int32_t goalShown  = 0;
};
