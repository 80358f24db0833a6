// qePlacementBot: plays a rule file by choosing a placement for every piece and pressing the keys.
#pragma once

#include "rules/harness/qeClearTally.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/harness/qeTraceHash.h"
#include "rules/input/qeInputTimeline.h"

#include <cstdint>
#include <limits>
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
// The search follows the piece as the match would move it: each tap tried at the row the piece
// is in, then the fall of the two steps at the current fall speed (to rest at once where pieces
// fall the whole field in a step), a piece at rest sliding and turning on the stack. The field
// score is a weighted sum of the landing height, the rows cleared with the piece's own cells,
// the changes between filled and empty along rows and down columns, the covered holes and the
// depths of one-wide wells. The bot plays the chosen way tap by tap and looks again only when
// the rest of the way no longer leads to its placement from where the piece lies (a kick or a
// fall it did not foresee) or the field changed.
//
// The champion style (qeChampionPlay.cpp) plays for the score the way a strong player does: it
// keeps the right-hand column as a well for four-line clears, takes T-spins where a turned T
// fills three corners, keeps back-to-back chains and combos going, and holds the I and the T
// for the clears they make. Its search also drops the piece softly to the stack and goes on
// from there, so it finds the turns under an overhang. Its keys go as a person's do: each held
// for two steps and let go for one, a soft drop held until the piece lands, and a piece never
// locked sooner than a person would decide on it (outside 20G play, at most 150 pieces a
// minute), with soft and hard drops mixed. The placement style stays as it was; its games are
// the pictures and pinned games of the tests.
class qePlacementBot {
public:
    enum class Style { kPlacement, kChampion };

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
        qeClearTally       clears; // the special clears the rule file's events told
    };

    explicit qePlacementBot(Style style = Style::kPlacement);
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
    struct State;
    // The field's occupancy, one word a row (bit x for column x).
    using Field = std::vector<uint64_t>;
    struct Node;
    struct Plan;
    class Listener;

    uint8_t nextKeys();
    // The champion style's keys for the coming step, its plan and its field score.
    uint8_t championKeys(int32_t now);
    Plan    championSearch(const qePlomirino& definition, State start, const Field& field) const;
    double  championScore(const Field& field, const qePlomirino& shape, const Placement& p, bool spun) const;
    double  holdValue(const qePlomirino* held) const;
    std::vector<Node> explore(const qePlomirino& definition, State& start, const Field& field) const;
    Plan              searchFrom(const qePlomirino& definition, State start, const Field& field) const;
    int32_t           fallPerTap() const;
    bool              holdAlternative(const qePlomirino*& other, State& spawn) const;
    std::vector<bool> noMarks() const;
    bool              firstAt(std::vector<bool>& seen, int column, int row, int direction) const;
    bool              tap(qePiece& probe, State& at, uint8_t action, const Field& field) const;
    Placement         landing(qePiece& probe, const State& at, const Field& field) const;
    int               restRow(const qePlomirino& shape, const State& at, const Field& field,
                              int limit = std::numeric_limits<int>::max()) const;
    // Read once per look.
    Field  occupancy() const;
    double evaluate(const Field& field, const qePlomirino& shape, const Placement& p) const;

    // The match loop is the headless match's; the bot gives it the keys of every step.
    std::unique_ptr<qeHeadlessMatch> mHeadless;
    qeRuleSet*                       mRules  = nullptr; // the headless match's, once loaded
    qePlayfield*                     mMatch  = nullptr;
    qePlayer*                        mPlayer = nullptr;
    std::unique_ptr<Listener>        mListener;
    Style                            mStyle;
    int                              mTapSteps = 2; // a key's press and release, in steps

    // The piece being placed: which spawn it is, and whether the bot has decided about holding.
    int  mPlannedSpawn = -1;
    bool mHoldDecided  = false;
    bool mFitsBot      = false; // a field of 1 to 63 columns
    // The way being played: its placements from where the piece came to rest, each with the tap
    // that reached it, the next one expected, and the piece and field it was planned on.
    std::vector<Node>  mWay;
    size_t             mWayStep  = 0;
    const qePlomirino* mWayShape = nullptr;
    Field              mWayField;

    // The champion's pace: the seed its choices of pace are drawn from, when the piece came, the
    // time it is given before it locks, and whether it is let down softly.
    uint16_t mSeed          = 0;
    int32_t  mPieceStartMs  = 0;
    int32_t  mPieceMinMs    = 0;
    bool     mSoftFinish    = false;
    bool     mSoftDropGoing = false;
};
