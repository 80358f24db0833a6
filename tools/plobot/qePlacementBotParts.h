// qePlacementBot's inner records: the listener, placements, search states and plans, shared by
// the files of the bot (the placement style's and the champion's).
#pragma once

#include "tools/plobot/qePlacementBot.h"

#include "rules/match/qePlayfield.h"

#include <string>
#include <vector>

// Counts the pieces and keeps the script events, besides the hash of every call.
class qePlacementBot::Listener : public qeTraceHash {
public:
    qePlayfield*        match  = nullptr;
    std::vector<Event>* events = nullptr;
    qeClearTally*       clears = nullptr;
    int                 spawns = 0;

    void onScriptEvent(const char* text, const qeScriptContext* context) override
    {
        qeTraceHash::onScriptEvent(text, context);
        add(text ? text : "");
        if (clears)
            clears->count(text);
    }
    void onPieceSpawned() override
    {
        qeTraceHash::onPieceSpawned();
        ++spawns;
        add("spawn");
    }
    void onWon() override { qeTraceHash::onWon(); }
    void onLost() override { qeTraceHash::onLost(); }

private:
    void add(const std::string& text)
    {
        if (events)
            events->push_back({match ? match->gameTimeMs() : 0, text});
    }
};

struct qePlacementBot::Placement {
    int  column = 0, row = 0, direction = 0;
    bool operator==(const Placement& o) const = default;
};

// Where the piece lies on the way: column, row in millionths and direction.
struct qePlacementBot::State {
    int     column    = 0;
    int32_t row       = 0;
    int     direction = 0;
    bool    resting   = false; // on the stack or the floor after the tap
    bool    spun      = false; // the last tap turned the piece and it has not fallen a row since
};

// One state the search reached, the tap that reached it from the state before, and the
// placement a hard drop from there locks.
struct qePlacementBot::Node {
    State     at;
    Placement lands;
    int       from   = -1; // the node before, -1 for the start
    uint8_t   action = 0;
    int       taps   = 0;
};

// Every placement reachable from where the piece lies, in the order the search reached them,
// and the best of them.
struct qePlacementBot::Plan {
    std::vector<Node> nodes;
    int               best      = -1;
    double            bestScore = -1e300;
    bool              any() const { return best >= 0; }
};
