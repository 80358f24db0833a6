// GameRecord: one finished game as stored in profiles and exchanged with the web service.
#pragma once

#include <cstddef>
#include <cstdint>

// The fixed 164,084-byte layout; integers 32-bit in host order, texts zero-terminated. The replay
// field holds the replay header and input stream, as six-bit text in upload records and on the
// wire, as bytes in caches and built-in records.
struct GameRecord {
    static constexpr size_t kNameBytes   = 64;
    static constexpr size_t kReplayBytes = 163925;

    int32_t  level;     // signed
    uint32_t timeStamp; // seconds since 1970-01-01 00:00 UTC when it was stored
    int32_t  qpm;       // pieces per minute
    int32_t  lpm;       // lines per minute
    int32_t  lines;
    char     ruleSetName[kNameBytes]; // e.g. "QPF_m.gvr"
    uint8_t  replay[kReplayBytes];
    uint8_t  reserved[3];
    int32_t  duration;             // milliseconds
    char     modeName[kNameBytes]; // "marathon", "challenge", "sprint" or "master"
    int32_t  score;                // signed; -1 marks an empty cache record
};

static_assert(sizeof(GameRecord) == 164084);
static_assert(offsetof(GameRecord, timeStamp) == 4);
static_assert(offsetof(GameRecord, qpm) == 8);
static_assert(offsetof(GameRecord, lpm) == 12);
static_assert(offsetof(GameRecord, lines) == 16);
static_assert(offsetof(GameRecord, ruleSetName) == 20);
static_assert(offsetof(GameRecord, replay) == 84);
static_assert(offsetof(GameRecord, reserved) == 164009);
static_assert(offsetof(GameRecord, duration) == 164012);
static_assert(offsetof(GameRecord, modeName) == 164016);
static_assert(offsetof(GameRecord, score) == 164080);
