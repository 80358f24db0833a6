// qeHeadlessMatch: loading, starting, the step loop with scripted keys, recording and replay.
#include "rules/qeHeadlessMatch.h"

#include "rules/KorPloInputFlags.h"
#include "rules/KorPloMemoryReader.h"
#include "rules/qeCell.h"
#include "rules/qePhase.h"
#include "rules/qePlayer.h"
#include "rules/qePlayfield.h"
#include "rules/qeRuleSet.h"
#include "rules/qeScriptContext.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Plays whole matches from one rule file, stepping in 16 ms slices until the match ends, stops or
// reaches a time limit. load must succeed first; play and replay then both go through start, which
// puts player, keys and hashes back to a fixed beginning, and run, which steps and fills the
// Summary. They differ in the input source: play presses keys from a timeline and can record,
// while replay lets a record supply the input. Both need the same seed and start level for their
// summaries to agree.
constexpr uint8_t kAllKeys = 0xFF;
constexpr int32_t kRowScore = 100;
// Steps allowed beyond those the limit needs, since some may leave the clock where it was.
constexpr uint64_t kSpareSteps = 1024;

// The stand-in piece cycle: clears full rows, then back to generation in the same step.
class qeSimpleFieldCycle : public qePhase {
public:
    // Scans from the bottom row upward and pays 100 points times the square of the rows cleared:
    // two rows give 400, four give 1600. Answering 0 ms leaves the slice unspent for the
    // generation phase set just before.
    int tick(qeScriptContext* context, int) override {
        qePlayfield& match = *context->playfield;
        int rows = 0;
        for (int y = match.height() - 1; y >= 0;) {
            bool full = true;
            for (int x = 0; x < match.width() && full; ++x)
                full = match.cellAt(x, y)->hasMino();
            if (!full) {
                --y;
                continue;
            }
            match.removeRow(y);   // counts the line; the rows above come down: look again
            ++rows;
        }
        match.clearRowOffsets();
        if (rows > 0 && match.player())
            match.player()->addScore(kRowScore * rows * rows);
        match.setPhase(qePlayfield::cPhaseGeneration);
        return 0;
    }
};

} // namespace

// The field cycle is made once and lent to matches as a raw pointer, so it has to outlive them.
qeHeadlessMatch::qeHeadlessMatch() : mFieldCycle(std::make_unique<qeSimpleFieldCycle>()) {}
qeHeadlessMatch::~qeHeadlessMatch() = default;

// recordBytes is left out: play can fill it and replay does not, so a recorded game and its replay
// can still be equal.
bool qeHeadlessMatch::Summary::sameGame(const Summary& o) const
{
    return result == o.result && score == o.score && lines == o.lines && level == o.level &&
           pieces == o.pieces && gameTimeMs == o.gameTimeMs && steps == o.steps &&
           traceHash == o.traceHash && stateHash == o.stateHash;
}

std::string qeHeadlessMatch::Summary::line() const
{
    // A result outside 0 to 2 prints as running, which keeps the table index in range.
    static const char* const kResults[] = {"running", "won", "lost"};
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s score %" PRId32 " lines %" PRId32 " level %" PRId32 " pieces %d time %" PRId32
                  " steps %d trace %016" PRIx64 " state %016" PRIx64,
                  kResults[result >= 0 && result <= 2 ? result : 0], score, lines, level, pieces,
                  gameTimeMs, steps, traceHash, stateHash);
    return text;
}

// A file without the plain magic is taken as stored with its bits inverted, so 'q' (0x71) would be
// stored as 0x8E. The result is not checked here, and load does not call this.
std::vector<uint8_t> qeHeadlessMatch::unpack(const std::vector<uint8_t>& file)
{
    static const uint8_t kMagic[4] = {'q', 'p', 'f', '2'};
    if (file.size() >= 4 && std::memcmp(file.data(), kMagic, 4) == 0)
        return file;
    std::vector<uint8_t> plain(file);
    for (uint8_t& b : plain)
        b = static_cast<uint8_t>(~b);
    return plain;
}

bool qeHeadlessMatch::load(const uint8_t* bytes, size_t size)
{
    // The match goes first: it may hold pointers to the recorder and playback, and it was made
    // from the old rules. A failure below leaves it null, so play and replay answer an empty
    // Summary.
    mMatch.reset();
    mRecorder.reset();
    mPlayback.reset();
    mRules = std::make_unique<qeRuleSet>();
    mReport.clear();
    // The reader counts in 32 bits.
    if (!bytes || size > UINT32_MAX) {
        mReport = "the rule file is missing or too large";
        return false;
    }
    mBytes.assign(bytes, bytes + size);
    KorPloMemoryReader reader(mBytes.data(), static_cast<uint32_t>(mBytes.size()));
    if (!mRules->load(reader, nullptr)) {
        mReport = mRules->lastReport().empty() ? "the rule file could not be read" : mRules->lastReport();
        return false;
    }
    mMatch = mRules->createPlayfield();
    mPlayer = std::make_unique<qePlayer>();
    mPlayer->reset(nullptr, 0);
    return true;
}

void qeHeadlessMatch::start(uint16_t seed, int startLevel)
{
    mTrace.reset();
    mState.reset();
    if (mSteps)
        mSteps->clear();
    if (KorPloInputFlags* flags = mPlayer->inputFlags())
        flags->keyUp(kAllKeys);
    mPlayer->reset(nullptr, 0);
    // Both are detached before startMatch, so a record from an earlier game neither takes in nor
    // feeds the new start.
    mMatch->setRecorder(nullptr);
    mMatch->setPlayback(nullptr);
    mMatch->startMatch(mPlayer.get(), &mTrace, seed, false, std::clamp(startLevel, 0, cMaxStartLevel));
    if (mSimpleField)
        mMatch->setPhaseObject(qePlayfield::cPhasePattern, mFieldCycle.get());
}

qeHeadlessMatch::Summary qeHeadlessMatch::play(uint16_t seed, int startLevel, const qeInputTimeline& keys,
                                               uint32_t limitMs, uint8_t* recordBuffer, size_t recordCapacity)
{
    if (!mMatch)
        return Summary{};
    start(seed, startLevel);
    // Freed after start has detached it from the match.
    mRecorder.reset();
    // As the session does: the match start is not recorded, only the ticks after it.
    if (recordBuffer) {
        mRecorder = std::make_unique<qeInputRecord>(recordBuffer, recordCapacity, qeInputRecord::cRate, seed);
        mMatch->setRecorder(mRecorder.get());
    }
    Summary summary = run(limitMs, &keys);
    if (mRecorder)
        summary.recordBytes = mRecorder->bytesUsed();
    mMatch->setRecorder(nullptr);
    return summary;
}

qeHeadlessMatch::Summary qeHeadlessMatch::replay(const qeInputRecord& record, uint16_t seed, int startLevel,
                                                 uint32_t limitMs)
{
    if (!mMatch)
        return Summary{};
    start(seed, startLevel);
    // Kept in a member because the match is given a raw pointer to it for the run.
    mPlayback = std::make_unique<qeInputRecord>(qeInputRecord::fromRecord(record));
    mMatch->setPlayback(mPlayback.get());
    mMatch->selectPlaybackChannels(qeInputRecord::cChannelInput);
    Summary summary = run(limitMs, nullptr);
    mMatch->setPlayback(nullptr);
    return summary;
}

qeHeadlessMatch::Summary qeHeadlessMatch::run(uint32_t limitMs, const qeInputTimeline* keys)
{
    // A limit of 60000 ms allows 60000 / 16 + 1024 = 4774 steps; a limit of 0 takes none.
    Summary summary;
    // Each step gives the match 16 ms; a match that is not stuck reaches the limit within them.
    const uint64_t maxSteps = limitMs / qePlayfield::cStepMs + kSpareSteps;
    KorPloInputFlags* flags = mPlayer->inputFlags();
    std::optional<qeInputTimeline::Cursor> cursor;
    if (keys)
        cursor.emplace(*keys);
    while (mMatch->endState() == qePlayfield::cRunning && !mMatch->isStopped() &&
           static_cast<uint32_t>(mMatch->gameTimeMs()) < limitMs) {
        // Keys change between steps only, as key presses reach the game between frames.
        if (cursor && flags) {
            uint8_t held = 0;
            if (cursor->advance(static_cast<uint32_t>(mMatch->gameTimeMs()), held)) {
                // Releasing everything first lets go of keys missing from the new mask.
                flags->keyUp(kAllKeys);
                flags->keyDown(held);
            }
        }
        mMatch->step(qePlayfield::cStepMs);
        ++summary.steps;
        // Added after each step, so the final hash covers the states along the way, not just the
        // last.
        mState.addState(*mMatch);
        if (mSteps)
            mSteps->push_back({mMatch->gameTimeMs(), mState.value(), mPlayer->polledInput(), mTrace.piecesLocked()});
        // Phases that never use time would hold the clock below the limit for ever.
        if (static_cast<uint64_t>(summary.steps) >= maxSteps)
            break;
    }
    summary.result = mMatch->endState();
    summary.score = mPlayer->score();
    summary.lines = mMatch->mLines;
    summary.level = mMatch->level() + 1;
    summary.pieces = mTrace.piecesLocked();
    summary.gameTimeMs = mMatch->gameTimeMs();
    summary.traceHash = mTrace.value();
    summary.stateHash = mState.value();
    return summary;
}
