// qePlacementBot, champion style: its pace, its plan with hold, and the field score of play for points.
#include "tools/plobot/qePlacementBot.h"
#include "tools/plobot/qePlacementBotParts.h"

#include "rules/data/qePlomirino.h"
#include "rules/input/KorPloInputSource.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr uint8_t kSoftDropKey = KorPloInputSource::kSoftDrop;
constexpr uint8_t kHardDropKey = KorPloInputSource::kHardDrop;
constexpr uint8_t kHoldKey     = KorPloInputSource::kHold;

// The pieces the rules single out: the T of the T-spin test and the I of the four-line clear.
constexpr uint32_t kPieceT = 1;
constexpr uint32_t kPieceI = 6;
// The shared field rules' own counters: the back-to-back chain is armed, and the pieces in a row
// that cleared lines.
constexpr int kBackToBackIndex = 33;
constexpr int kStreakIndex     = 34;

// How long a piece is looked at before it locks, in milliseconds: a base and a spread drawn per
// piece. A piece that falls the whole field in a step (20G) is placed quicker, as there.
constexpr int32_t kPieceMs       = 360;
constexpr int32_t kPieceSpreadMs = 100;
// A piece is let down softly only over the last rows above its place.
constexpr int     kSoftRows         = 6;
constexpr int32_t kPiece20GMs       = 200;
constexpr int32_t kPieceSpread20GMs = 100;

// The field a placement leaves: covered holes, the unevenness of the stack left of the well, its
// height and how close it is to the top, and the well (the rightmost column) kept open and deep.
constexpr double kHole          = -60.0;
constexpr double kBump          = -5.0;
constexpr double kBumpSquared   = -1.5;
constexpr double kAverageHeight = -2.0;
constexpr int    kSafeHeight    = 10;
constexpr double kDanger        = -12.0; // per square row above the safe height
constexpr double kWellCovered   = -25.0; // per row the well stands above the lowest other column
constexpr double kWellReady     = 8.0;   // per row that waits only for the well's cell, up to four
constexpr double kLandingRow    = -1.0;
constexpr double kHiddenRow     = -10000.0;
constexpr double kTap           = 0.5;
// What the clear itself is worth: four lines and T-spins with lines, more when back to back;
// one to three lines are a waste unless the stack is high or they carry a combo on.
constexpr double kFourLines       = 320.0;
constexpr double kBackToBack      = 120.0;
constexpr double kTSpinByLines[4] = {25.0, 150.0, 420.0, 560.0};
constexpr double kPlainByLines[4] = {0.0, -90.0, -70.0, -45.0};
constexpr double kChainBroken     = -60.0;
constexpr double kComboStep       = 40.0; // per piece of the combo so far, up to five
constexpr int    kComboMost       = 5;
// Keeping an I or a T in hold for the clears they make.
constexpr double kHoldI      = 30.0;
constexpr double kHoldT      = 15.0;
constexpr double kHoldMargin = 2.0;

// A number drawn from the seed and the piece, for the pace of that piece.
uint32_t paceDraw(uint16_t seed, int piece)
{
    uint32_t x = uint32_t(seed) * 0x9E3779B1u ^ uint32_t(piece) * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x;
}

} // namespace

// Like the placement style's keys, but each tap is followed by the next only after the key was
// let go, the way ends in a soft or a hard drop, and the piece is given its time first.
uint8_t qePlacementBot::championKeys(int32_t now)
{
    const int phase = mMatch->phaseId();
    qePiece*  piece = mPlayer->activePiece();
    if ((phase != qePlayfield::kPhaseFalling && phase != qePlayfield::kPhaseLock) || !piece ||
        !piece->shape() || !mFitsBot)
        return 0;
    const bool twentyG = fallPerTap() == std::numeric_limits<int32_t>::max();
    if (mPlannedSpawn != mListener->spawns) {
        mPlannedSpawn = mListener->spawns;
        mHoldDecided  = false;
        mWay.clear();
        mWayStep            = 0;
        const uint32_t draw = paceDraw(mSeed, mPlannedSpawn);
        mPieceStartMs       = now;
        mPieceMinMs         = twentyG ? kPiece20GMs + int32_t(draw % kPieceSpread20GMs)
                                      : kPieceMs + int32_t(draw % kPieceSpreadMs);
        mSoftFinish         = !twentyG && (draw >> 16) % 3 == 0;
    }
    const State now_{piece->column(), piece->rowMillionths(), piece->direction()};
    const auto  finish = [&]() -> uint8_t {
        if (now - mPieceStartMs >= mPieceMinMs)
            return kHardDropKey;
        const bool near = !mWay.empty() && mWay.back().lands.row - piece->row() <= kSoftRows;
        return mSoftFinish && near && phase == qePlayfield::kPhaseFalling ? kSoftDropKey : 0;
    };
    Field field = occupancy();
    if (!mWay.empty() && piece->shape() == mWayShape && field == mWayField && mWayStep <= mWay.size()) {
        qePiece probe(mMatch, qePlomirino::copyForLayout(*piece->shape(), mRules->mMinos), 0, 0, 0);
        State   at = now_;
        bool    on = true;
        for (size_t k = mWayStep; k < mWay.size() && on; ++k)
            on = tap(probe, at, mWay[k].action, field);
        if (on && landing(probe, at, field) == mWay.back().lands) {
            if (mWayStep < mWay.size())
                return mWay[mWayStep++].action;
            return finish();
        }
    }

    Plan plan = championSearch(*piece->shape(), now_, field);
    if (!plan.any())
        return kHardDropKey;
    if (!mHoldDecided) {
        mHoldDecided             = true;
        const qePlomirino* other = nullptr;
        State              spawn;
        if (holdAlternative(other, spawn)) {
            Plan alternative = championSearch(*other, spawn, field);
            if (alternative.any() && alternative.bestScore + holdValue(piece->shape()) >
                                         plan.bestScore + holdValue(mMatch->heldPiece()) + kHoldMargin) {
                mWay.clear();
                return kHoldKey;
            }
        }
    }
    // The way from where the piece lies (its first node) to the best placement.
    mWay.clear();
    for (int k = plan.best; k >= 0; k = plan.nodes[size_t(k)].from)
        mWay.push_back(plan.nodes[size_t(k)]);
    std::reverse(mWay.begin(), mWay.end());
    mWayShape = piece->shape();
    mWayField = std::move(field);
    mWayStep  = 1;
    if (mWayStep < mWay.size())
        return mWay[mWayStep++].action;
    return finish();
}

// Every placement the search reaches, a T that a turn put in place apart from the same placement
// reached otherwise, scored by the champion's field score.
qePlacementBot::Plan qePlacementBot::championSearch(const qePlomirino& definition, State start,
                                                    const Field& field) const
{
    Plan plan;
    plan.nodes = explore(definition, start, field);
    if (plan.nodes.empty())
        return plan;
    std::vector<bool> seenPlain = noMarks(), seenSpun = noMarks();
    for (size_t k = 0; k < plan.nodes.size(); ++k) {
        const Node&      node = plan.nodes[k];
        const Placement& p    = node.lands;
        const bool       spun =
            definition.id() == kPieceT && node.at.spun && p.row == qePiece::wholeRow(node.at.row);
        if (!firstAt(spun ? seenSpun : seenPlain, p.column, p.row, p.direction))
            continue;
        const double score = championScore(field, definition, p, spun) - kTap * double(node.taps);
        if (score > plan.bestScore) {
            plan.bestScore = score;
            plan.best      = int(k);
        }
    }
    return plan;
}

double qePlacementBot::holdValue(const qePlomirino* held) const
{
    if (!held)
        return 0.0;
    return held->id() == kPieceI ? kHoldI : held->id() == kPieceT ? kHoldT : 0.0;
}

// The field after the piece locks there and its full rows go, and the clear it made.
double qePlacementBot::championScore(const Field& field, const qePlomirino& shape, const Placement& p,
                                     bool spun) const
{
    const int      width = mMatch->width(), height = mMatch->height();
    const uint64_t full = width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
    if (p.direction < 0 || p.direction >= qePlomirino::kDirections || width < 3)
        return kHiddenRow;
    const qePlomirino::Point mark0 = shape.firstMark(p.direction);
    Field                    after = field;
    int                      top = height, bottom = -1;
    bool                     hidden = false;
    for (uint64_t left = shape.mCellMasks[p.direction]; left != 0; left &= left - 1) {
        const int bit = std::countr_zero(left);
        const int fx = p.column - mark0.column + (bit & 7), fy = p.row - mark0.row + (bit >> 3);
        hidden = hidden || fy < height / 2;
        if (fx < 0 || fx >= width || fy < 0 || fy >= height)
            continue;
        top    = std::min(top, fy);
        bottom = std::max(bottom, fy);
        after[size_t(fy)] |= uint64_t(1) << fx;
    }
    if (bottom < 0 || hidden)
        return kHiddenRow;

    // A T turned into place with three of the four cells diagonal to its centre taken (or
    // outside the field) is a T-spin.
    bool tSpin = false;
    if (spun) {
        int corners = 0;
        for (int dy : {-1, 1})
            for (int dx : {-1, 1}) {
                const int x = p.column + dx, y = p.row + dy;
                corners +=
                    (x < 0 || x >= width || y < 0 || y >= height || (field[size_t(y)] >> x & 1) != 0) ? 1 : 0;
            }
        tSpin = corners >= 3;
    }

    // The stack before, for how welcome a plain clear is.
    int highestBefore = height;
    for (int y = 0; y < height; ++y)
        if (field[size_t(y)] != 0) {
            highestBefore = y;
            break;
        }
    const int stackBefore = height - highestBefore;

    // The full rows go; the rows above come down.
    int lines = 0, to = height - 1;
    for (int y = height - 1; y >= 0; --y) {
        if (after[size_t(y)] == full) {
            ++lines;
            continue;
        }
        after[size_t(to--)] = after[size_t(y)];
    }
    for (; to >= 0; --to)
        after[size_t(to)] = 0;

    // Column heights, holes, and the rows that wait only for the well's cell.
    const int      well        = width - 1;
    const uint64_t stackMask   = full & ~(uint64_t(1) << well);
    int            heights[64] = {};
    int            holes       = 0;
    uint64_t       roof        = 0;
    for (int y = 0; y < height; ++y) {
        const uint64_t r = after[size_t(y)];
        holes += std::popcount(~r & roof & full);
        for (uint64_t fresh = r & ~roof; fresh != 0; fresh &= fresh - 1)
            heights[std::countr_zero(fresh)] = height - y;
        roof |= r;
    }
    int ready = 0;
    for (int y = height - 1; y >= 0 && ready < 4; --y) {
        if (after[size_t(y)] != stackMask)
            break;
        ++ready;
    }
    int highest = 0, lowest = height, bump = 0, bumpSquared = 0, sum = 0;
    for (int c = 0; c < well; ++c) {
        highest = std::max(highest, heights[c]);
        lowest  = std::min(lowest, heights[c]);
        sum += heights[c];
        if (c + 1 < well) {
            const int d = std::abs(heights[c] - heights[c + 1]);
            bump += d;
            bumpSquared += d * d;
        }
    }
    double score = kHole * holes + kBump * bump + kBumpSquared * bumpSquared +
                   kAverageHeight * double(sum) / double(well) + kWellReady * ready +
                   kLandingRow * (double(height) - double(top + bottom) / 2.0);
    if (highest > kSafeHeight)
        score += kDanger * double((highest - kSafeHeight) * (highest - kSafeHeight));
    if (heights[well] > lowest)
        score += kWellCovered * double(heights[well] - lowest);

    // The clear.
    const bool armed  = mMatch->getD(kBackToBackIndex) != 0.0f;
    const int  streak = int(mMatch->getD(kStreakIndex));
    if (tSpin) {
        score += kTSpinByLines[std::min(lines, 3)];
        if (lines > 0 && armed)
            score += kBackToBack;
    } else if (lines >= 4) {
        score += kFourLines + (armed ? kBackToBack : 0.0);
    } else if (lines > 0) {
        // A high stack welcomes any clear.
        const double waste = std::clamp(1.0 - double(stackBefore - 8) / 6.0, 0.0, 1.0);
        score += waste * (kPlainByLines[lines] + (armed ? kChainBroken : 0.0));
    }
    if (lines > 0 && streak > 0)
        score += kComboStep * std::min(streak, kComboMost);
    return score;
}
