// qeInputTimeline: held-key bytes at game times, the scripted input of a headless match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// From each entry's game time on, the held keys are exactly its byte (the polled input bits:
// 1 left, 2 right, 4 rotate right, 8 rotate left, 16 soft drop, 32 hard drop, 64 hold), until
// the next entry. Times never decrease.
//
// Text form, one entry a line: "<time ms> <byte>", numbers decimal or 0x hexadecimal; '#'
// starts a comment; blank lines are skipped.
class qeInputTimeline {
public:
    struct Entry {
        uint32_t timeMs = 0;
        uint8_t  input  = 0;
    };

    // Longest line and most entries a text may have.
    static constexpr size_t kMaxLine    = 200;
    static constexpr size_t kMaxEntries = 1000000;
    // The tick a random timeline's changes fall on: the match's step, which this layer cannot
    // see (the headless match checks that the two agree).
    static constexpr uint32_t kRandomTickMs = 16;

    // Parses the text; false with a message naming the line on the first fault (the timeline is
    // then empty).
    bool parse(const std::string& text, std::string& error);
    // A timeline of a player pressing keys at random, for determinism runs: a change every few
    // ticks until the duration, from our own generator (the same for every build and machine).
    // Its entries are made by a cursor as a game reaches them, so a long duration costs nothing
    // for a game that ends early.
    static qeInputTimeline random(uint32_t seed, uint32_t durationMs);

    void add(uint32_t timeMs, uint8_t input) { mEntries.push_back({timeMs, input}); }
    // The listed entries; a random timeline lists none (its cursor makes them).
    const std::vector<Entry>& entries() const { return mEntries; }
    // Every entry before endMs, listed or made.
    std::vector<Entry> entriesBefore(uint64_t endMs) const;
    std::string        text() const;

    // Walks a timeline in time order. The timeline must outlive the cursor.
    class Cursor {
    public:
        explicit Cursor(const qeInputTimeline& timeline);
        // Passes every entry at or before nowMs; true when there was one, held then being the
        // last one's byte.
        bool advance(uint64_t nowMs, uint8_t& held);
        // The next entry, not passed; false after the last.
        bool peek(Entry& entry);

    private:
        const qeInputTimeline& mTimeline;
        size_t                 mNext   = 0;
        uint32_t               mState  = 0;
        uint64_t               mTimeMs = 0; // of the next made entry; 64 bits, so it cannot wrap at the end
    };

private:
    std::vector<Entry> mEntries;
    bool               mRandom      = false;
    uint32_t           mRandomState = 0;
    uint32_t           mDurationMs  = 0;
};
