// qeInputTimeline: the text form and the random timelines.
#include "rules/input/qeInputTimeline.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Parses one unsigned number of the line at p: decimal or 0x hex, at most max. Moves p past it.
bool number(const char*& p, uint64_t max, uint64_t& value)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    // strtoull would itself skip blanks and accept a sign, turning "-1" into a huge value, so the
    // first character must be a digit.
    if (*p < '0' || *p > '9')
        return false;
    // Decimal, or hexadecimal after 0x: a leading zero does not make a number octal.
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (hex && !std::isxdigit(static_cast<unsigned char>(p[2])))
        return false;
    char* end                       = nullptr;
    // strtoull sets errno on overflow but does not reset it, so a value left by an earlier call
    // would reject a good number.
    errno                           = 0;
    const unsigned long long parsed = std::strtoull(hex ? p + 2 : p, &end, hex ? 16 : 10);
    if (errno != 0 || end == p || parsed > max)
        return false;
    p     = end;
    value = parsed;
    return true;
}

// xorshift32: small, integer only, the same everywhere.
uint32_t nextRandom(uint32_t& state)
{
    // A state of 0 would stay 0 for good, so callers must start from a nonzero one.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

bool qeInputTimeline::parse(const std::string& text, std::string& error)
{
    mEntries.clear();
    size_t lineNumber = 0;
    size_t start      = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++lineNumber;
        std::string line  = text.substr(start, end - start);
        // On a last line without a newline, end is the text's size, so this goes one past it and
        // the loop ends.
        start             = end + 1;
        const size_t hash = line.find('#');
        // The comment goes before the length check, so only the part ahead of '#' counts toward
        // kMaxLine.
        if (hash != std::string::npos)
            line.erase(hash);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        auto fail = [&](const char* what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            mEntries.clear();
            return false;
        };
        if (line.size() > kMaxLine)
            return fail("too long");
        const char* p    = line.c_str();
        uint64_t    time = 0, input = 0;
        if (!number(p, UINT32_MAX, time))
            return fail("expected a time in milliseconds (0 to 4294967295)");
        if (!number(p, 0xFF, input))
            return fail("expected an input byte (0 to 255)");
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != '\0')
            return fail("unexpected text after the input byte");
        // Equal times are allowed; advance passes both entries in one call and the later one's
        // byte wins.
        if (!mEntries.empty() && time < mEntries.back().timeMs)
            return fail("time goes backward");
        if (mEntries.size() >= kMaxEntries)
            return fail("too many entries");
        add(static_cast<uint32_t>(time), static_cast<uint8_t>(input));
    }
    return true;
}

namespace {

// Mostly one action at a time, as a player presses them, with drops and hold among them.
const uint8_t kRandomChoices[] = {
    0x00, 0x00, 0x01, 0x01, 0x02, 0x02, 0x04, 0x08, 0x10,
    0x10, 0x20, 0x40, 0x11, 0x12, 0x05, 0x0A, 0x30, 0x21,
};

} // namespace

qeInputTimeline qeInputTimeline::random(uint32_t seed, uint32_t durationMs)
{
    qeInputTimeline timeline;
    timeline.mRandom      = true;
    // The multiplier is odd, so different seeds give different states modulo 2^32. One seed lands
    // on 0, where the generator would stick, and is moved to 1.
    timeline.mRandomState = seed * 2654435761u + 0x9E3779B9u;
    if (timeline.mRandomState == 0)
        timeline.mRandomState = 1;
    timeline.mDurationMs = durationMs;
    return timeline;
}

std::vector<qeInputTimeline::Entry> qeInputTimeline::entriesBefore(uint64_t endMs) const
{
    std::vector<Entry> out;
    Cursor             cursor(*this);
    Entry              entry;
    uint8_t            held = 0;
    while (cursor.peek(entry) && entry.timeMs < endMs) {
        out.push_back(entry);
        cursor.advance(entry.timeMs, held);
    }
    return out;
}

// Each cursor keeps its own position and generator state, so several can walk one timeline and all
// meet the same entries.
qeInputTimeline::Cursor::Cursor(const qeInputTimeline& timeline)
    : mTimeline(timeline), mState(timeline.mRandomState)
{
}

bool qeInputTimeline::Cursor::peek(Entry& entry)
{
    if (!mTimeline.mRandom) {
        if (mNext >= mTimeline.mEntries.size())
            return false;
        entry = mTimeline.mEntries[mNext];
        return true;
    }
    // The first made entry is at time 0, and the duration itself is excluded: a duration of 0
    // makes none.
    if (mTimeMs >= mTimeline.mDurationMs)
        return false;
    // The generator advances only when an entry is passed, so peeking again gives the same one.
    uint32_t state = mState;
    entry.timeMs   = static_cast<uint32_t>(mTimeMs);
    entry.input    = kRandomChoices[nextRandom(state) % sizeof kRandomChoices];
    return true;
}

bool qeInputTimeline::Cursor::advance(uint64_t nowMs, uint8_t& held)
{
    bool  passed = false;
    Entry entry;
    // With no entry due, held is left as the caller passed it, so the keys stay down between
    // entries.
    while (peek(entry) && entry.timeMs <= nowMs) {
        held   = entry.input;
        passed = true;
        if (mTimeline.mRandom) {
            // Repeats the draw that peek made on a copy, so the state really moves past this
            // entry's byte. The next draw sets the gap: 1 to 24 ticks, that is 16 to 384 ms.
            // Dropping either draw would change every seed's timeline.
            nextRandom(mState);
            mTimeMs += kRandomTickMs * (1 + nextRandom(mState) % 24);
        } else {
            ++mNext;
        }
    }
    return passed;
}

std::string qeInputTimeline::text() const
{
    std::string out;
    // The longest line, "4294967295 255" with its newline and NUL, takes 16 bytes.
    char        line[40];
    for (const Entry& e : mEntries) {
        std::snprintf(line, sizeof line, "%u %u\n", e.timeMs, unsigned(e.input));
        out += line;
    }
    return out;
}
