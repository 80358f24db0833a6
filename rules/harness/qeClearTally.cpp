// qeClearTally: the special-clear event names and the counts made of them.
#include "rules/harness/qeClearTally.h"

#include "rules/lang/qeTruncate.h"
#include "rules/match/qePlayfield.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns special-clear event texts into a kind and a line count through a prefix table, and adds
// them up over a match. The counters change at once with each clear event, while the combo streak
// moves only when the cycle-end event arrives, so a piece's clear events must come before its
// cycle end. The game-over figures take another path: they are read from the playfield and not
// from these counters.
struct Tag {
    const char*               prefix;
    qeClearTally::Event::Kind kind;
    int                       lines;
};

using Kind = qeClearTally::Event::Kind;

// Tried in this order, each as a prefix of the event's text.
constexpr Tag cTags[] = {
    {"evt:spc:lin:1", Kind::kLines, 1},           {"evt:spc:lin:2", Kind::kLines, 2},
    {"evt:spc:lin:3", Kind::kLines, 3},           {"evt:spc:lin:4", Kind::kLines, 4},
    {"evt:spc:tsp:0", Kind::kTSpin, 0},           {"evt:spc:tsp:1", Kind::kTSpin, 1},
    {"evt:spc:tsp:2", Kind::kTSpin, 2},           {"evt:spc:tsp:3", Kind::kTSpin, 3},
    {"evt:spc:tsb:0", Kind::kTSpin, 0}, // no lines: nothing to be back to back with
    {"evt:spc:tsb:1", Kind::kBackToBackTSpin, 1}, {"evt:spc:tsb:2", Kind::kBackToBackTSpin, 2},
    {"evt:spc:tsb:3", Kind::kBackToBackTSpin, 3}, {"evt:spc:cmb", Kind::kCombo, 0},
    {"evt:spc:b2b", Kind::kBackToBackFour, 4},
};

constexpr const char* kCycleEnd = "evt:cmp:end";

} // namespace

qeClearTally::Event qeClearTally::parse(const char* text)
{
    if (text == nullptr)
        return {};
    // Only the prefix is compared, so text after it is ignored. A text that matches no entry gives
    // kNone with 0 lines.
    for (const Tag& tag : cTags)
        if (std::strncmp(text, tag.prefix, std::strlen(tag.prefix)) == 0)
            return {tag.kind, tag.lines};
    return {};
}

qeClearTally::Figures qeClearTally::figures(const qePlayfield& match)
{
    return {qeTruncate(match.getD(kFourLinesIndex)), qeTruncate(match.getD(kTSpinsIndex)),
            qeTruncate(match.getD(kCombosIndex))};
}

void qeClearTally::count(const char* text)
{
    if (text != nullptr && std::strncmp(text, kCycleEnd, std::strlen(kCycleEnd)) == 0) {
        mStreak       = mCleared ? mStreak + 1 : 0;
        // The first clear of a streak is not yet a combo: three clearing pieces in a row make
        // mStreak 3 and a combo of 2. After a piece without a clear this offers -1, which max
        // discards.
        mLongestCombo = std::max(mLongestCombo, mStreak - 1);
        mCleared      = false;
        return;
    }
    const Event event = parse(text);
    switch (event.kind) {
    case Event::kNone:
        return;
    case Event::kLines:
        ++mPlain[event.lines];
        break;
    case Event::kBackToBackTSpin:
        ++mBackToBacks;
        // A back-to-back T-spin is also a T-spin, so it goes on to the per-line count as well.
        [[fallthrough]];
    case Event::kTSpin:
        ++mTSpins[event.lines];
        break;
    case Event::kBackToBackFour: // after the four-line clear's own event
        ++mBackToBacks;
        break;
    case Event::kCombo:
        ++mCombos;
        break;
    }
    // Remembered until the cycle end, since one piece can raise several events. A T-spin without
    // lines or a combo event leaves it as it was.
    mCleared = mCleared || event.lines > 0;
}

int qeClearTally::linesCleared() const
{
    // Back-to-back fours add nothing here, as their lines are already in mPlain[4].
    return mPlain[1] + 2 * mPlain[2] + 3 * mPlain[3] + 4 * mPlain[4] + mTSpins[1] + 2 * mTSpins[2] +
           3 * mTSpins[3];
}

std::string qeClearTally::text(int pieces, int32_t gameTimeMs) const
{
    // The session's own arithmetic: float seconds of whole milliseconds.
    const float seconds = float(gameTimeMs) * 0.001f;
    // Zero time gives 0 instead of a division by zero. For example, 31 pieces in 61440 ms are 31 /
    // 1.024, about 30.27 a minute, before qeTruncate.
    const int   ppm     = seconds > 0.0f ? qeTruncate(float(pieces) / (seconds / 60.0f)) : 0;
    return "plomires " + std::to_string(fourLineClears()) + " tspins " + std::to_string(tSpins()) +
           " (0:" + std::to_string(mTSpins[0]) + " 1:" + std::to_string(mTSpins[1]) +
           " 2:" + std::to_string(mTSpins[2]) + " 3:" + std::to_string(mTSpins[3]) + ") b2b " +
           std::to_string(mBackToBacks) + " combos " + std::to_string(mCombos) + " longest-combo " +
           std::to_string(mLongestCombo) + " ppm " + std::to_string(ppm);
}
