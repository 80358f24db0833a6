// qePlacementBot: plays a rule file by choosing a placement for every piece and pressing the keys.
#pragma once

#include "rules/harness/qeHeadlessMatch.h"
#include "rules/harness/qeTraceHash.h"
#include "rules/input/qeInputTimeline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class qePiece;
class qePlayer;
class qePlayfield;
class qePlomirino;
class qeRuleSet;

// For each new piece the bot searches the placements it can reach (turns, moves and hold),
// scores the field each would leave, and then plays the best one as key taps: a key held for one
// 16 ms step and released for the next, the way a player's keys reach the match. Every change
// of the held keys goes into an input timeline stamped with the game time of its step, so
// replaying the timeline from the same seed plays the same game: the bot's games are honest
// recordings.
//
// The search assumes the piece drops to rest after every action (as it does at the highest
// speeds), so every placement it finds can be reached at any speed; the bot looks again after
// every tap and follows the piece as it actually lies.
class qePlacementBot {
public:
    struct Event {
        int32_t     gameTimeMs = 0;
        std::string text; // a script event ("evt:..."), or "spawn", "won", "lost"
    };

    // The headless match's summary of the game (its state hash too), and what the bot saw.
    struct Result : qeHeadlessMatch::Summary {
        int             spawnedPieces     = 0;
        int             landedInSpawnStep = 0; // pieces resting on the stack at the end of their first step
        qeInputTimeline keys;
        std::vector<Event> events;
    };

    qePlacementBot();
    ~qePlacementBot();
    qePlacementBot(const qePlacementBot&)            = delete;
    qePlacementBot& operator=(const qePlacementBot&) = delete;

    // A rule file, plain or packed. False when the reader refuses it.
    bool load(const std::vector<uint8_t>& file);

    // Plays a match from the seed (start level 0, as the game starts every match) until it ends
    // or its game time reaches the limit.
    Result play(uint16_t seed, uint32_t limitMs);

private:
    struct Placement;
    struct Plan;
    class Listener;

    uint8_t nextKeys();
    Plan    search(const qePiece& piece) const;
    Plan    searchFrom(const qePlomirino& definition, int column, int row, int direction) const;
    // The field's occupancy, row-major, read once per search with each row's count of cells;
    // the score reads it with the piece laid in (scratch: the search's one working copy).
    std::vector<uint8_t> occupancy() const;
    double               evaluate(const std::vector<uint8_t>& field, const std::vector<int>& counts,
                                  std::vector<uint8_t>& scratch, const qePlomirino& shape, int column, int row,
                                  int direction) const;

    // The match loop is the headless match's; the bot gives it the keys of every step.
    std::unique_ptr<qeHeadlessMatch> mHeadless;
    qeRuleSet*                       mRules  = nullptr; // the headless match's, once loaded
    qePlayfield*                     mMatch  = nullptr;
    qePlayer*                        mPlayer = nullptr;
    std::unique_ptr<Listener>        mListener;

    // The piece being placed: which spawn it is, and whether the bot has decided about holding.
    int  mPlannedSpawn = -1;
    bool mHoldDecided  = false;
    bool mTargetSet    = false;
    int  mTargetColumn = 0, mTargetRow = 0, mTargetDirection = 0;
};
