// qePlacementBot: the match loop with the bot's keys, the placement search and the field score.
#include "tools/plobot/qePlacementBot.h"

#include "rules/data/qePlomirino.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/KorPloInputFlags.h"
#include "rules/input/KorPloInputSource.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <map>
#include <tuple>

namespace {

// The actions of a path, each one key tap.
enum Action : uint8_t {
    kLeft      = KorPloInputSource::kMoveLeft,
    kRight     = KorPloInputSource::kMoveRight,
    kTurnRight = KorPloInputSource::kRotateRight,
    kTurnLeft  = KorPloInputSource::kRotateLeft,
    kHardDrop  = KorPloInputSource::kHardDrop,
    kHold      = KorPloInputSource::kHold,
};

// Field score weights: a low, flat stack without holes, and cleared rows.
constexpr double kHeightWeight     = -0.510066;
constexpr double kLinesWeight      = 0.760666;
constexpr double kHoleWeight       = -0.35663;
constexpr double kBumpWeight       = -0.184483;
constexpr double kHiddenRowPenalty = -1000.0; // any cell left in the hidden rows
constexpr double kHoldMargin       = 0.5;     // holding must be this much better to be worth it

} // namespace

// Counts the pieces and keeps the script events, besides the hash of every call.
class qePlacementBot::Listener : public qeTraceHash {
public:
    qePlayfield*        match  = nullptr;
    std::vector<Event>* events = nullptr;
    int                 spawns = 0;

    void onScriptEvent(const char* text, const qeScriptContext* context) override
    {
        qeTraceHash::onScriptEvent(text, context);
        add(text ? text : "");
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
    bool operator<(const Placement& o) const
    {
        return std::tie(column, row, direction) < std::tie(o.column, o.row, o.direction);
    }
    bool operator==(const Placement& o) const = default;
};

// The shortest way found to a placement: its first tap and how many taps it takes (0: the
// piece lies above it already).
namespace {
struct Way {
    uint8_t first = 0;
    int     taps  = 0;
    bool    empty() const { return taps == 0; }
};
} // namespace

// Every placement reachable from where the piece lies, with the way that reaches it.
struct qePlacementBot::Plan {
    std::map<Placement, Way> paths;
    Placement                best;
    double                   bestScore = -1e300;
    bool                     any() const { return !paths.empty(); }
};

qePlacementBot::qePlacementBot()
    : mHeadless(std::make_unique<qeHeadlessMatch>()), mListener(std::make_unique<Listener>())
{
}
qePlacementBot::~qePlacementBot() = default;

bool qePlacementBot::load(const std::vector<uint8_t>& file)
{
    const std::vector<uint8_t> bytes  = qeHeadlessMatch::unpack(file);
    const bool                 loaded = mHeadless->load(bytes.data(), bytes.size());
    mRules                            = loaded ? mHeadless->rules() : nullptr;
    mMatch                            = loaded ? mHeadless->match() : nullptr;
    mPlayer                           = loaded ? mHeadless->player() : nullptr;
    return loaded;
}

qePlacementBot::Result qePlacementBot::play(uint16_t seed, uint32_t limitMs)
{
    Result result;
    if (!mMatch)
        return result;
    // The headless match starts the match and changes the keys between steps, so the timeline
    // the bot writes replays there step for step.
    mListener->match  = mMatch;
    mListener->events = &result.events;
    mListener->spawns = 0;
    mPlannedSpawn     = -1;
    mHeadless->setListener(mListener.get());
    mHeadless->setStateCheck(false); // the bot compares games by their trace only

    uint8_t    held         = 0;
    bool       pressed      = false; // the last change pressed a key: release it next
    int32_t    lastChangeMs = -1;
    int        spawnsBefore = 0;
    const auto keys         = [&](int32_t now, uint8_t& change) {
        spawnsBefore = mListener->spawns;
        // A timeline holds one byte per game time, so keys change only once the clock moved.
        if (now <= lastChangeMs)
            return false;
        const uint8_t want = pressed ? 0 : nextKeys();
        if (want == held)
            return false;
        result.keys.add(static_cast<uint32_t>(now), want);
        held         = want;
        lastChangeMs = now;
        pressed      = want != 0;
        change       = want;
        return true;
    };
    const auto afterStep = [&] {
        if (mListener->spawns > spawnsBefore && mMatch->phaseId() == qePlayfield::kPhaseLock)
            ++result.landedInSpawnStep;
    };
    static_cast<qeHeadlessMatch::Summary&>(result) = mHeadless->drive(seed, 0, limitMs, keys, afterStep);
    mHeadless->setListener(nullptr);
    result.spawnedPieces = mListener->spawns;
    if (result.result != qePlayfield::kRunning)
        result.events.push_back({result.gameTimeMs, result.result == qePlayfield::kWon ? "won" : "lost"});
    mListener->events = nullptr;
    return result;
}

// The keys for the coming step: nothing outside the piece phases, else the first tap of the way
// to the chosen placement, or the hard drop once the piece is above it.
uint8_t qePlacementBot::nextKeys()
{
    const int phase = mMatch->phaseId();
    qePiece*  piece = mPlayer->activePiece();
    if ((phase != qePlayfield::kPhaseFalling && phase != qePlayfield::kPhaseLock) || !piece ||
        !piece->shape())
        return 0;
    if (mPlannedSpawn != mListener->spawns) {
        mPlannedSpawn = mListener->spawns;
        mHoldDecided  = false;
        mTargetSet    = false;
    }
    Plan plan = search(*piece);
    if (!plan.any())
        return kHardDrop;
    if (!mHoldDecided) {
        mHoldDecided = true;
        qeScriptContext context;
        if (mPlayer->mHoldAllowed && mRules->mControls.holdEnabled(context)) {
            const qePlomirino* other = mMatch->heldPiece();
            if (!other)
                other = mMatch->queue().peek(0);
            if (other) {
                context.playfield = mMatch;
                context.player    = mPlayer;
                context.phaseD    = mMatch->phaseD();
                context.host      = mMatch;
                const int column  = mRules->mGeneration.startColumn(&context);
                const int row = qePiece::wholeRow(mRules->mGeneration.startRowMillionths(*mMatch, &context));
                Plan      alternative = searchFrom(*other, column, row, 0);
                if (alternative.any() && alternative.bestScore > plan.bestScore + kHoldMargin)
                    return kHold; // the next decision plans the piece that comes out
            }
        }
    }
    if (!mTargetSet) {
        mTargetSet       = true;
        mTargetColumn    = plan.best.column;
        mTargetRow       = plan.best.row;
        mTargetDirection = plan.best.direction;
    }
    auto path = plan.paths.find({mTargetColumn, mTargetRow, mTargetDirection});
    if (path == plan.paths.end()) {
        // The piece went somewhere the plan did not expect: choose again from here.
        mTargetColumn    = plan.best.column;
        mTargetRow       = plan.best.row;
        mTargetDirection = plan.best.direction;
        path             = plan.paths.find(plan.best);
    }
    return path->second.empty() ? uint8_t(kHardDrop) : path->second.first;
}

qePlacementBot::Plan qePlacementBot::search(const qePiece& piece) const
{
    return searchFrom(*piece.shape(), piece.column(), piece.row(), piece.mDirection);
}

// Breadth first over resting positions: each tap (move or turn, tried as the engine would) is
// followed by the drop to rest, and every resting position is a placement a hard drop locks.
qePlacementBot::Plan qePlacementBot::searchFrom(const qePlomirino& definition, int column, int row,
                                                int direction) const
{
    Plan    plan;
    qePiece probe(mMatch, qePlomirino::copyForLayout(definition, mRules->mMinos), column, row, 0);
    probe.mDirection = direction;
    auto place       = [&](const Placement& p) {
        probe.mColumn = p.column;
        probe.setPosition(p.column, p.row * qePlayfield::kRowUnit);
        probe.mDirection = p.direction;
    };
    auto rest = [&](Placement p) {
        place(p);
        p.row = probe.ghostRow();
        return p;
    };
    Placement start{column, row, direction};
    place(start);
    if (probe.collide(0, 0) != qePiece::kFree)
        return plan; // the piece overlaps already: nothing to search
    start = rest(start);
    std::deque<Placement> open{start};
    plan.paths[start] = {};
    while (!open.empty()) {
        const Placement at = open.front();
        open.pop_front();
        const Way way = plan.paths[at];
        for (uint8_t action : {kLeft, kRight, kTurnRight, kTurnLeft}) {
            place(at);
            Placement next = at;
            if (action == kLeft || action == kRight) {
                const int dx = action == kLeft ? -1 : 1;
                if (probe.collide(dx, 0) != qePiece::kFree)
                    continue;
                next.column += dx;
            } else {
                const int e = (at.direction + (action == kTurnRight ? 1 : 3)) % 4;
                int       m = 0, dx = 0, dy = 0;
                if (!probe.tryRotate(e, m, dx, dy))
                    continue;
                next = {at.column + dx, at.row + dy, e};
            }
            next = rest(next);
            if (plan.paths.count(next))
                continue;
            plan.paths[next] = Way{way.empty() ? action : way.first, way.taps + 1};
            open.push_back(next);
        }
    }
    // The best field, and among equal ones the shortest way.
    const std::vector<uint8_t> field = occupancy();
    std::vector<int>           counts(size_t(mMatch->height()), 0);
    for (size_t k = 0; k < field.size(); ++k)
        counts[k / size_t(mMatch->width())] += field[k];
    std::vector<uint8_t> scratch;
    for (const auto& [p, way] : plan.paths) {
        double score = evaluate(field, counts, scratch, definition, p.column, p.row, p.direction) -
                       1e-6 * double(way.taps);
        if (score > plan.bestScore) {
            plan.bestScore = score;
            plan.best      = p;
        }
    }
    return plan;
}

std::vector<uint8_t> qePlacementBot::occupancy() const
{
    const int            width = mMatch->width(), height = mMatch->height();
    std::vector<uint8_t> filled(size_t(width) * size_t(height));
    const qeCell*        cells = mMatch->grid().cells();
    for (size_t k = 0; k < filled.size(); ++k)
        filled[k] = cells[k].hasMino() ? 1 : 0;
    return filled;
}

// The field after the piece locks there and full rows go: its height, holes and bumps.
double qePlacementBot::evaluate(const std::vector<uint8_t>& field, const std::vector<int>& counts,
                                std::vector<uint8_t>& scratch, const qePlomirino& shape, int column, int row,
                                int direction) const
{
    const int width = mMatch->width(), height = mMatch->height();
    // The field's cells, then per row a full flag and the piece's cells that fill an empty one.
    const size_t cells = size_t(width) * size_t(height);
    scratch.assign(field.begin(), field.end());
    scratch.resize(cells + 2 * size_t(height));
    uint8_t* filled = scratch.data();
    uint8_t* full   = filled + cells;
    uint8_t* added  = full + height; // at most a piece's width a row
    std::fill(added, added + height, uint8_t(0));
    const qePlomirino::Point mark0 = shape.firstMark(direction);
    const uint64_t           covered =
        (direction >= 0 && direction < qePlomirino::kDirections) ? shape.mCellMasks[direction] : 0;
    bool hidden = false;
    for (uint64_t left = covered; left != 0; left &= left - 1) {
        const int bit = std::countr_zero(left);
        const int fx = column - mark0.column + (bit & 7), fy = row - mark0.row + (bit >> 3);
        if (fx >= 0 && fx < width && fy >= 0 && fy < height && !filled[size_t(fy) * width + fx]) {
            filled[size_t(fy) * width + fx] = 1;
            ++added[fy];
        }
        hidden = hidden || fy < height / 2;
    }
    // A row is full when the field's cells of it and the piece's new ones fill it.
    int lines = 0;
    for (int y = 0; y < height; ++y) {
        full[y] = counts[size_t(y)] + added[y] == width ? 1 : 0;
        lines += full[y];
    }
    // The rows that stay, counted as if the full ones were gone.
    const int rows      = height - lines;
    int       aggregate = 0, holes = 0, bumps = 0, previous = -1;
    for (int x = 0; x < width; ++x) {
        int top = rows, kept = 0;
        int y = 0;
        for (; y < height; ++y) {
            if (full[y])
                continue;
            if (filled[size_t(y) * width + x]) {
                top = kept;
                break;
            }
            ++kept;
        }
        const int h = rows - top;
        aggregate += h;
        for (++y; y < height; ++y)
            if (!full[y])
                holes += filled[size_t(y) * width + x] ? 0 : 1;
        if (previous >= 0)
            bumps += std::abs(h - previous);
        previous = h;
    }
    return kHeightWeight * aggregate + kLinesWeight * lines + kHoleWeight * holes + kBumpWeight * bumps +
           (hidden ? kHiddenRowPenalty : 0.0);
}
