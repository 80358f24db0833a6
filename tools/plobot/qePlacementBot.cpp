// qePlacementBot: the match loop with the bot's keys, the placement search and the field score.
#include "tools/plobot/qePlacementBot.h"
#include "tools/plobot/qePlacementBotParts.h"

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
#include <limits>

namespace {

// The actions of a path, each one key tap.
enum Action : uint8_t {
    kLeft      = KorPloInputSource::kMoveLeft,
    kRight     = KorPloInputSource::kMoveRight,
    kTurnRight = KorPloInputSource::kRotateRight,
    kTurnLeft  = KorPloInputSource::kRotateLeft,
    kHardDrop  = KorPloInputSource::kHardDrop,
    kHold      = KorPloInputSource::kHold,
    kSoftDrop  = KorPloInputSource::kSoftDrop, // the champion's search only: down to the stack
};

// Field score weights, per feature of the field a placement leaves (after its full rows go): a
// low landing, rows cleared with the piece's own cells, few changes between filled and empty
// along rows and down columns, no covered holes, no deep one-wide wells.
constexpr double kLandingWeight          = -4.500158825;
constexpr double kErodedWeight           = 3.418126810;
constexpr double kRowTransitionWeight    = -3.217888287;
constexpr double kColumnTransitionWeight = -9.348695305;
constexpr double kHoleWeight             = -7.899265427;
constexpr double kWellWeight             = -3.385597225;
constexpr double kHiddenRowPenalty       = -10000.0; // any cell left in the hidden rows
constexpr double kHoldMargin             = 0.5;      // holding must be this much better to be worth it
constexpr double kTapCost                = 1e-6;     // among equal fields, the shortest way

} // namespace

qePlacementBot::qePlacementBot(Style style)
    : mHeadless(std::make_unique<qeHeadlessMatch>()), mListener(std::make_unique<Listener>()), mStyle(style),
      mTapSteps(style == Style::kChampion ? 3 : 2)
{
}
qePlacementBot::~qePlacementBot() = default;

bool qePlacementBot::load(const std::vector<uint8_t>& file)
{
    const std::vector<uint8_t> bytes  = qeHeadlessMatch::unpack(file);
    const bool                 loaded = mHeadless->load(bytes.data(), bytes.size());
    mRules                            = loaded ? mHeadless->rules() : nullptr;
    mMatch                            = loaded ? mHeadless->match() : nullptr;
    // The field score keeps a row in one word.
    mFitsBot = loaded && mMatch && mMatch->width() >= 1 && mMatch->width() <= 63 && mMatch->height() >= 1;
    mPlayer  = loaded ? mHeadless->player() : nullptr;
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
    mListener->clears = &result.clears;
    mListener->spawns = 0;
    mPlannedSpawn     = -1;
    mWay.clear();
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
    // The champion's keys: each held for two steps at least and let go for a step before the
    // next; a soft drop held until the piece stops falling.
    mSeed                        = seed;
    mSoftDropGoing               = false;
    const auto championKeySource = [&](int32_t now, uint8_t& change) {
        spawnsBefore = mListener->spawns;
        if (now <= lastChangeMs)
            return false;
        uint8_t   want  = held;
        const int since = lastChangeMs < 0 ? std::numeric_limits<int>::max() : now - lastChangeMs;
        if (held != 0) {
            bool letGo = since >= 2 * qePlayfield::kStepMs;
            if (letGo && mSoftDropGoing)
                letGo = mMatch->phaseId() != qePlayfield::kPhaseFalling;
            if (letGo) {
                want           = 0;
                mSoftDropGoing = false;
            }
        } else if (since >= qePlayfield::kStepMs) {
            want           = championKeys(now);
            mSoftDropGoing = want == kSoftDrop;
        }
        if (want == held)
            return false;
        result.keys.add(static_cast<uint32_t>(now), want);
        held         = want;
        lastChangeMs = now;
        change       = want;
        return true;
    };
    if (mStyle == Style::kChampion)
        static_cast<qeHeadlessMatch::Summary&>(result) =
            mHeadless->drive(seed, 0, limitMs, championKeySource, afterStep);
    else
        static_cast<qeHeadlessMatch::Summary&>(result) = mHeadless->drive(seed, 0, limitMs, keys, afterStep);
    mHeadless->setListener(nullptr);
    result.spawnedPieces = mListener->spawns;
    if (result.result != qePlayfield::kRunning)
        result.events.push_back({result.gameTimeMs, result.result == qePlayfield::kWon ? "won" : "lost"});
    mListener->events = nullptr;
    mListener->clears = nullptr;
    return result;
}

// The keys for the coming step: nothing outside the piece phases, else the next tap of the way
// to the chosen placement, or the hard drop once the piece is above it. The way is kept while
// its taps still lead there from where the piece lies and the field stays as it was; otherwise
// the bot looks again.
uint8_t qePlacementBot::nextKeys()
{
    const int phase = mMatch->phaseId();
    qePiece*  piece = mPlayer->activePiece();
    if ((phase != qePlayfield::kPhaseFalling && phase != qePlayfield::kPhaseLock) || !piece ||
        !piece->shape() || !mFitsBot)
        return 0;
    if (mPlannedSpawn != mListener->spawns) {
        mPlannedSpawn = mListener->spawns;
        mHoldDecided  = false;
        mWay.clear();
    }
    const State now{piece->column(), piece->rowMillionths(), piece->direction()};
    Field       field = occupancy();
    if (!mWay.empty() && piece->shape() == mWayShape && field == mWayField && mWayStep <= mWay.size()) {
        // The rest of the way, tried from where the piece lies now.
        qePiece probe(mMatch, qePlomirino::copyForLayout(*piece->shape(), mRules->mMinos), 0, 0, 0);
        State   at = now;
        bool    on = true;
        for (size_t k = mWayStep; k < mWay.size() && on; ++k)
            on = tap(probe, at, mWay[k].action, field);
        if (on && landing(probe, at, field) == mWay.back().lands) {
            const uint8_t next = mWayStep < mWay.size() ? mWay[mWayStep].action : uint8_t(kHardDrop);
            ++mWayStep;
            return next;
        }
    }

    Plan plan = searchFrom(*piece->shape(), now, field);
    if (!plan.any())
        return kHardDrop;
    if (!mHoldDecided) {
        mHoldDecided             = true;
        const qePlomirino* other = nullptr;
        State              spawn;
        if (holdAlternative(other, spawn)) {
            Plan alternative = searchFrom(*other, spawn, field);
            if (alternative.any() && alternative.bestScore > plan.bestScore + kHoldMargin) {
                mWay.clear();
                return kHold; // the next decision plans the piece that comes out
            }
        }
    }
    // The taps to the best placement, first one first; none when the piece is above it already.
    mWay.clear();
    if (plan.nodes[size_t(plan.best)].from < 0)
        return kHardDrop;
    for (int k = plan.best; plan.nodes[size_t(k)].from >= 0; k = plan.nodes[size_t(k)].from)
        mWay.push_back(plan.nodes[size_t(k)]);
    std::reverse(mWay.begin(), mWay.end());
    mWayShape = piece->shape();
    mWayField = std::move(field);
    mWayStep  = 1;
    return mWay.front().action;
}

// The piece a hold would bring out (the held one, else the next) and where it would start; false
// when holding is not possible now.
bool qePlacementBot::holdAlternative(const qePlomirino*& other, State& spawn) const
{
    qeScriptContext context;
    if (!mPlayer->mHoldAllowed || !mRules->mControls.holdEnabled(context))
        return false;
    other = mMatch->heldPiece();
    if (!other)
        other = mMatch->queue().peek(0);
    if (!other)
        return false;
    context.playfield = mMatch;
    context.player    = mPlayer;
    context.phaseD    = mMatch->phaseD();
    context.host      = mMatch;
    spawn             = State{mRules->mGeneration.startColumn(&context),
                  mRules->mGeneration.startRowMillionths(*mMatch, &context), 0};
    return true;
}

// The rows the piece falls during one tap (a step pressed and a step released), in millionths;
// a piece that falls the whole field at once comes to rest after every tap.
int32_t qePlacementBot::fallPerTap() const
{
    const int msPerRow = mPlayer->mFallSpeedMs;
    if (msPerRow <= 0)
        return std::numeric_limits<int32_t>::max();
    return int32_t(
        std::min<int64_t>(int64_t(mTapSteps) * qePlayfield::kStepMs * qePlayfield::kRowUnit / msPerRow,
                          std::numeric_limits<int32_t>::max()));
}

// One tap as the engine tries it, at the piece's row, then the fall while it is held and let go.
bool qePlacementBot::tap(qePiece& probe, State& at, uint8_t action, const Field& field) const
{
    probe.setPosition(at.column, qePlayfield::kRowUnit * qePiece::wholeRow(at.row));
    probe.setDirection(at.direction);
    if (action == kSoftDrop) {
        const int rest = restRow(*probe.shape(), at, field);
        at.spun        = at.spun && rest == qePiece::wholeRow(at.row);
        at.row         = rest * qePlayfield::kRowUnit;
        at.resting     = true;
        return true;
    }
    if (action == kLeft || action == kRight) {
        const int dx = action == kLeft ? -1 : 1;
        if (probe.collide(dx, 0) != qePiece::kFree)
            return false;
        at.column += dx;
        at.spun = false;
    } else {
        const int e = (at.direction + (action == kTurnRight ? 1 : 3)) % 4;
        int       m = 0, dx = 0, dy = 0;
        if (!probe.tryRotate(e, m, dx, dy))
            return false;
        at.column += dx;
        at.row += dy * qePlayfield::kRowUnit;
        at.direction = e;
        at.spun      = true;
    }
    // Only the rows the fall crosses are looked at; a resting piece keeps its whole row.
    const int32_t fall = fallPerTap();
    const int     from = qePiece::wholeRow(at.row);
    if (fall == std::numeric_limits<int32_t>::max()) {
        at.row     = restRow(*probe.shape(), at, field) * qePlayfield::kRowUnit;
        at.resting = true;
        at.spun    = at.spun && qePiece::wholeRow(at.row) == from;
        return true;
    }
    const int64_t target = std::min<int64_t>(int64_t(at.row) + fall, std::numeric_limits<int32_t>::max());
    const int     to     = qePiece::wholeRow(int32_t(target));
    const int     rest   = restRow(*probe.shape(), at, field, std::max(1, to - from));
    at.resting           = rest == from || rest < to;
    at.row               = at.resting ? rest * qePlayfield::kRowUnit : int32_t(target);
    at.spun              = at.spun && qePiece::wholeRow(at.row) == from;
    return true;
}

// The placement a hard drop from the state locks.
qePlacementBot::Placement qePlacementBot::landing(qePiece& probe, const State& at, const Field& field) const
{
    return {at.column, restRow(*probe.shape(), at, field), at.direction};
}

// The whole row the piece comes to rest on when it falls from the state (at most `limit` rows),
// read from the field's row words: as the match's own ghost row, the cells
// above the grid free and the walls and the floor holding.
int qePlacementBot::restRow(const qePlomirino& shape, const State& at, const Field& field, int limit) const
{
    const int row = qePiece::wholeRow(at.row);
    if (at.direction < 0 || at.direction >= qePlomirino::kDirections)
        return row;
    const int                width = mMatch->width(), height = mMatch->height();
    const qePlomirino::Point mark0   = shape.firstMark(at.direction);
    const int                baseX   = at.column - mark0.column;
    const uint64_t           cells   = shape.mCellMasks[at.direction];
    uint64_t                 rows[8] = {};
    int                      last    = -1;
    for (int r = 0; r < 8; ++r) {
        const uint64_t bits = (cells >> (8 * r)) & 0xFF;
        if (bits == 0)
            continue;
        if (baseX + std::countr_zero(bits) < 0 || baseX + (63 - std::countl_zero(bits)) >= width)
            return row; // against a wall: no fall
        rows[r] = baseX >= 0 ? bits << baseX : bits >> -baseX;
        last    = r;
    }
    if (last < 0)
        return row;
    auto fits = [&](int top) {
        for (int r = 0; r <= last; ++r) {
            const int y = top + r;
            if (rows[r] == 0 || y < 0)
                continue;
            if (y >= height || (field[size_t(y)] & rows[r]) != 0)
                return false;
        }
        return true;
    };
    const int top = row - mark0.row;
    int       k   = 1;
    while (k <= limit && fits(top + k))
        ++k;
    return row + k - 1;
}

// Breadth first over the states taps reach (each tried as the engine would, the piece falling
// meanwhile); every state's hard drop is a placement, scored once, by the shortest way to it.
qePlacementBot::Plan qePlacementBot::searchFrom(const qePlomirino& definition, State start,
                                                const Field& field) const
{
    Plan plan;
    plan.nodes = explore(definition, start, field);
    if (plan.nodes.empty())
        return plan;
    std::vector<bool> seenPlacement = noMarks();
    // The best field, and among equal ones the shortest way.
    for (size_t k = 0; k < plan.nodes.size(); ++k) {
        const Placement& p = plan.nodes[k].lands;
        if (!firstAt(seenPlacement, p.column, p.row, p.direction))
            continue;
        const double score = evaluate(field, definition, p) - kTapCost * double(plan.nodes[k].taps);
        if (score > plan.bestScore) {
            plan.bestScore = score;
            plan.best      = int(k);
        }
    }
    return plan;
}

// One mark for every column, whole row and direction firstAt can be given, none set.
std::vector<bool> qePlacementBot::noMarks() const
{
    const int margin = qePlomirino::kSize;
    return std::vector<bool>(size_t(mMatch->width() + 2 * margin) * size_t(mMatch->height() + 2 * margin) *
                                 qePlomirino::kDirections,
                             false);
}

// Marks a column, whole row and direction seen (with a margin for shapes that stick out): true
// the first time.
bool qePlacementBot::firstAt(std::vector<bool>& seen, int column, int row, int direction) const
{
    const int margin = qePlomirino::kSize, columns = mMatch->width() + 2 * margin;
    const int rows = mMatch->height() + 2 * margin;
    const int c = column + margin, r = row + margin;
    if (c < 0 || c >= columns || r < 0 || r >= rows || direction < 0 || direction >= qePlomirino::kDirections)
        return false;
    const size_t k = (size_t(r) * size_t(columns) + size_t(c)) * qePlomirino::kDirections + size_t(direction);
    if (seen[k])
        return false;
    seen[k] = true;
    return true;
}

// The states taps reach from the start, in the order the search reached them; none when the
// piece overlaps the field already.
std::vector<qePlacementBot::Node> qePlacementBot::explore(const qePlomirino& definition, State& start,
                                                          const Field& field) const
{
    std::vector<Node> nodes;
    qePiece           probe(mMatch, qePlomirino::copyForLayout(definition, mRules->mMinos), start.column,
                            qePiece::wholeRow(start.row), 0);
    probe.setPosition(start.column, qePlayfield::kRowUnit * qePiece::wholeRow(start.row));
    probe.setDirection(start.direction);
    if (probe.collide(0, 0) != qePiece::kFree)
        return nodes; // the piece overlaps already: nothing to search
    if (fallPerTap() == std::numeric_limits<int32_t>::max())
        start.row = landing(probe, start, field).row * qePlayfield::kRowUnit;
    // States seen, by column, whole row and direction. A piece in the air is followed only the
    // first time it reaches a column and direction (the highest it can be there); one at rest at
    // every row, as it slides and turns.
    std::vector<bool> seenState = noMarks(), seenAir = noMarks();
    auto              firstVisit = [&](const State& at) {
        return at.resting ? firstAt(seenState, at.column, qePiece::wholeRow(at.row), at.direction)
                                       : firstAt(seenAir, at.column, 0, at.direction);
    };
    start.resting = restRow(definition, start, field, 1) == qePiece::wholeRow(start.row);
    firstVisit(start);
    nodes.push_back({start, landing(probe, start, field), -1, 0, 0});
    const bool softly = mStyle == Style::kChampion;
    for (size_t open = 0; open < nodes.size(); ++open) {
        const Node node = nodes[open];
        for (uint8_t action : {kLeft, kRight, kTurnRight, kTurnLeft, kSoftDrop}) {
            if (action == kSoftDrop && (!softly || node.at.resting))
                continue;
            State next = node.at;
            if (!tap(probe, next, action, field) || !firstVisit(next))
                continue;
            nodes.push_back({next, landing(probe, next, field), int(open), action, node.taps + 1});
        }
    }
    return nodes;
}
// One word a row, bit x for column x.
qePlacementBot::Field qePlacementBot::occupancy() const
{
    const int             width = mMatch->width(), height = mMatch->height();
    std::vector<uint64_t> rows(size_t(height), 0);
    const qeCell*         cell = mMatch->grid().cells();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, ++cell)
            if (cell->hasMino())
                rows[size_t(y)] |= uint64_t(1) << x;
    return rows;
}

// The field after the piece locks there and its full rows go, scored by its features.
double qePlacementBot::evaluate(const Field& field, const qePlomirino& shape, const Placement& p) const
{
    const int      width = mMatch->width(), height = mMatch->height();
    const uint64_t full = width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
    // The piece's cells by row, from its top row down (a shape spans at most kSize rows).
    const qePlomirino::Point mark0 = shape.firstMark(p.direction);
    const uint64_t           covered =
        (p.direction >= 0 && p.direction < qePlomirino::kDirections) ? shape.mCellMasks[p.direction] : 0;
    uint64_t pieceRows[8] = {};
    int      top = height, bottom = -1;
    bool     hidden = false;
    for (uint64_t left = covered; left != 0; left &= left - 1) {
        const int bit = std::countr_zero(left);
        const int fx = p.column - mark0.column + (bit & 7), fy = p.row - mark0.row + (bit >> 3);
        hidden = hidden || fy < height / 2;
        if (fx < 0 || fx >= width || fy < 0 || fy >= height)
            continue;
        top    = std::min(top, fy);
        bottom = std::max(bottom, fy);
        pieceRows[fy - (p.row - mark0.row)] |= uint64_t(1) << fx;
    }
    if (bottom < 0)
        return kHiddenRowPenalty;
    const int base  = p.row - mark0.row;
    auto      rowAt = [&](int y) {
        const int k = y - base;
        return field[size_t(y)] | ((k >= 0 && k < 8) ? pieceRows[k] : 0);
    };
    // The landing height of the piece's middle, counted from the floor.
    const double landing = double(height) - double(top + bottom) / 2.0;
    int          lines = 0, eroded = 0;
    for (int y = top; y <= bottom; ++y)
        if (rowAt(y) == full) {
            ++lines;
            eroded += std::popcount(pieceRows[y - base]);
        }
    // The first row that holds a cell; the rows above are empty.
    int first = top;
    for (int y = 0; y < top; ++y)
        if (field[size_t(y)] != 0) {
            first = y;
            break;
        }
    // Rows from the top down with the full ones gone: an empty row has a change at each wall.
    int            rowTransitions = 2 * (first + lines), columnTransitions = 0, holes = 0, wells = 0;
    uint64_t       above = 0, roof = 0, wellAbove = 0;
    int            depth[64] = {};
    const uint64_t rightWall = uint64_t(1) << (width - 1);
    for (int y = first; y < height; ++y) {
        const uint64_t r = rowAt(y);
        if (r == full)
            continue;
        // Walls count as filled on both sides of a row.
        const uint64_t left = (r << 1) | 1, right = (r >> 1) | rightWall;
        rowTransitions += std::popcount((r ^ left) & full) + ((r & rightWall) == 0 ? 1 : 0);
        columnTransitions += std::popcount(r ^ above);
        holes += std::popcount(~r & roof & full);
        const uint64_t well = ~r & full & left & right;
        for (uint64_t ended = wellAbove & ~well; ended != 0; ended &= ended - 1)
            depth[std::countr_zero(ended)] = 0;
        for (uint64_t w = well; w != 0; w &= w - 1)
            wells += ++depth[std::countr_zero(w)];
        wellAbove = well;
        above     = r;
        roof |= r;
    }
    columnTransitions += std::popcount(above ^ full); // the floor counts as filled
    return kLandingWeight * landing + kErodedWeight * double(lines * eroded) +
           kRowTransitionWeight * rowTransitions + kColumnTransitionWeight * columnTransitions +
           kHoleWeight * holes + kWellWeight * wells + (hidden ? kHiddenRowPenalty : 0.0);
}
