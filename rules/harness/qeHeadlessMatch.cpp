// qeHeadlessMatch: loading, starting, the step loop with scripted keys, recording and replay.
#include "rules/harness/qeHeadlessMatch.h"

#include "rules/format/KorPloMemoryReader.h"
#include "rules/input/KorPloInputFlags.h"
#include "rules/input/qeInputTimeline.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePhase.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>

// Runs a match step by step without a window and condenses it into a Summary. load builds the
// rules, match, player and driver; play, replay and drive then reset the run through start and
// share the step loop in run, differing in where the held keys come from. Without a successful
// load they return a default Summary. The trace and state hashes gathered along the way let two
// runs be compared.
static_assert(qeInputTimeline::kRandomTickMs == qePlayfield::kStepMs,
              "random key changes fall on the match's steps");

namespace {

// Multiplied by the square of the rows cleared in one tick: 1 row gives 100, 2 give 400 and 4 give
// 1600.
constexpr int32_t  kRowScore   = 100;
// Allowance for steps that use no game time, added to the limit divided by the step: 61440 ms at
// 16 ms allows 3840 + 1024 = 4864 steps.
constexpr uint64_t kSpareSteps = 1024;

// The stand-in piece cycle: clears full rows, then back to generation in the same step.
class qeSimpleFieldCycle : public qePhase {
public:
    int tick(qeScriptContext* context, int) override
    {
        qePlayfield& match = *context->playfield;
        int          rows  = 0;
        for (int y = match.height() - 1; y >= 0;) {
            bool full = true;
            for (int x = 0; x < match.width() && full; ++x)
                full = match.cellAt(x, y)->hasMino();
            if (!full) {
                --y;
                continue;
            }
            match.removeRow(y); // counts the line; the rows above come down: look again
            ++rows;
        }
        match.clearRowOffsets();
        // Scored once after the whole scan, so that rows cleared together earn the square of their
        // number instead of counting as singles. A match without a player still loses its rows.
        if (rows > 0 && match.player())
            match.player()->addScore(kRowScore * rows * rows);
        match.setPhase(qePlayfield::kPhaseGeneration);
        return 0;
    }
};

} // namespace

// The phase object is made once and kept across loads; start only lends the match a raw pointer to
// it.
qeHeadlessMatch::qeHeadlessMatch() : mFieldCycle(std::make_unique<qeSimpleFieldCycle>()) {}
// Defined here, where the forward-declared classes are complete, because the unique_ptr members
// need that to delete them.
qeHeadlessMatch::~qeHeadlessMatch() = default;

// recordBytes is left out, so a recorded match and its replay can compare equal. stateChecked
// takes part, so a run without the state check never equals one with it.
bool qeHeadlessMatch::Summary::sameGame(const Summary& o) const
{
    return result == o.result && score == o.score && lines == o.lines && level == o.level &&
           pieces == o.pieces && gameTimeMs == o.gameTimeMs && steps == o.steps && traceHash == o.traceHash &&
           stateChecked == o.stateChecked && stateHash == o.stateHash;
}

std::string qeHeadlessMatch::Summary::line() const
{
    // Indexed by the Result values; a result outside 0 to 2 is printed as "running" instead of
    // reading past the table.
    static const char* const kResults[] = {"running", "won", "lost"};
    char                     text[256];
    std::snprintf(text, sizeof text,
                  "%s score %" PRId32 " lines %" PRId32 " level %" PRId32 " pieces %d time %" PRId32
                  " steps %d trace %016" PRIx64,
                  kResults[result >= 0 && result <= 2 ? result : 0], score, lines, level, pieces, gameTimeMs,
                  steps, traceHash);
    // The longest text, " state " with 16 hex digits, takes 24 bytes including the terminator.
    char state[32] = " state off";
    if (stateChecked)
        std::snprintf(state, sizeof state, " state %016" PRIx64, stateHash);
    return std::string(text) + state;
}

std::vector<uint8_t> qeHeadlessMatch::unpack(const std::vector<uint8_t>& file)
{
    static const uint8_t kMagic[4] = {'q', 'p', 'f', '2'};
    // This only tells the two forms apart and does not validate: anything shorter than four bytes
    // or without the magic is taken as packed and comes back inverted.
    if (file.size() >= 4 && std::memcmp(file.data(), kMagic, 4) == 0)
        return file;
    std::vector<uint8_t> plain(file);
    // Inverting twice restores a byte, so one pass unpacks: 'q' is 0x71 and is stored as 0x8E.
    for (uint8_t& b : plain)
        b = static_cast<uint8_t>(~b);
    return plain;
}

bool qeHeadlessMatch::load(const uint8_t* bytes, size_t size)
{
    // The driver was built on the match and the match from the rules, so they go in that order
    // before the old rules are replaced. After a failed load mMatch stays null, which is what
    // play, replay and drive test.
    mDriver.reset();
    mMatch.reset();
    mRecorder.reset();
    mRules = std::make_unique<qeRuleSet>();
    mReport.clear();
    // The reader counts in 32 bits.
    if (!bytes || size > UINT32_MAX) {
        mReport = "the rule file is missing or too large";
        return false;
    }
    // The reader does not own its block, so it is given this copy and the caller's bytes are not
    // needed after the call.
    mBytes.assign(bytes, bytes + size);
    KorPloMemoryReader reader(mBytes.data(), static_cast<uint32_t>(mBytes.size()));
    if (!mRules->load(reader, nullptr)) {
        mReport = mRules->lastReport().empty() ? "the rule file could not be read" : mRules->lastReport();
        return false;
    }
    mMatch  = mRules->createPlayfield();
    mPlayer = std::make_unique<qePlayer>();
    mPlayer->reset(nullptr, 0);
    mDriver = std::make_unique<qeMatchDriver>(*mMatch, *mPlayer);
    return true;
}

void qeHeadlessMatch::start(uint16_t seed, int startLevel)
{
    // Both hashes restart so that the summary covers this run alone. A listener set from outside
    // is reset here as well.
    trace().reset();
    mState.reset();
    if (mSteps)
        mSteps->clear();
    // Releases every key, so that none held at the end of an earlier run carries over into this
    // one.
    if (KorPloInputFlags* flags = mPlayer->inputFlags())
        flags->keyUp(KorPloInputFlags::kAllKeys);
    mPlayer->reset(nullptr, 0);
    mDriver->start(&trace(), seed, std::clamp(startLevel, 0, kMaxStartLevel));
    if (mSimpleField)
        mMatch->setPhaseObject(qePlayfield::kPhasePattern, mFieldCycle.get());
}

qeHeadlessMatch::Summary qeHeadlessMatch::play(uint16_t seed, int startLevel, const qeInputTimeline& keys,
                                               uint32_t limitMs, uint8_t* recordBuffer, size_t recordCapacity)
{
    if (!mMatch)
        return Summary{};
    start(seed, startLevel);
    // Drops the recorder of an earlier run, so that without a buffer the driver is handed null
    // below.
    mRecorder.reset();
    // As the session does: the match start is not recorded, only the ticks after it.
    if (recordBuffer)
        mRecorder = std::make_unique<qeInputRecord>(recordBuffer, recordCapacity, qeInputRecord::kRate, seed);
    mDriver->record(mRecorder.get());
    // Keys change between steps only, as key presses reach the game between frames.
    qeInputTimeline::Cursor cursor(keys);
    // The cursor keeps its place in the timeline between calls. It is captured by reference, which
    // holds because run returns before this frame ends.
    const KeySource         timeline = [&](int32_t gameTimeMs, uint8_t& held) {
        return cursor.advance(static_cast<uint64_t>(gameTimeMs), held);
    };
    Summary summary = run(limitMs, timeline, {});
    if (mRecorder)
        summary.recordBytes = mRecorder->bytesUsed();
    mDriver->detach();
    return summary;
}

qeHeadlessMatch::Summary qeHeadlessMatch::replay(const qeInputRecord& record, uint16_t seed, int startLevel,
                                                 uint32_t limitMs)
{
    if (!mMatch)
        return Summary{};
    start(seed, startLevel);
    mDriver->replayFrom(record);
    // Both functions are empty: the keys come from the recording, and run skips an empty
    // afterStep.
    Summary summary = run(limitMs, {}, {});
    mDriver->detach();
    return summary;
}

qeHeadlessMatch::Summary qeHeadlessMatch::drive(uint16_t seed, int startLevel, uint32_t limitMs,
                                                const KeySource& keys, const std::function<void()>& afterStep)
{
    if (!mMatch)
        return Summary{};
    start(seed, startLevel);
    return run(limitMs, keys, afterStep);
}

qeHeadlessMatch::Summary qeHeadlessMatch::run(uint32_t limitMs, const KeySource& keys,
                                              const std::function<void()>& afterStep)
{
    Summary summary;
    // Each step gives the match 16 ms; a match that is not stuck reaches the limit within them.
    const uint64_t maxSteps = limitMs / qePlayfield::kStepMs + kSpareSteps;
    qeTraceHash&   hash     = trace();
    // The limit is tested before a step, so the last one may pass it: at 16 ms a step and a limit
    // of 100, the step begun at 96 still runs and ends at 112. A limit of 0 runs none.
    while (mDriver->running() && static_cast<uint32_t>(mMatch->gameTimeMs()) < limitMs) {
        mDriver->step(&keys);
        ++summary.steps;
        if (mStateCheck)
            mState.add(*mMatch);
        // Stored after mState.add, so the hash includes this step, and before afterStep, so the
        // callback already finds the entry.
        if (mSteps)
            mSteps->push_back({mMatch->gameTimeMs(), mStateCheck ? mState.value() : 0, mPlayer->polledInput(),
                               hash.piecesLocked()});
        if (afterStep)
            afterStep();
        // Phases that never use time would hold the clock below the limit for ever.
        if (static_cast<uint64_t>(summary.steps) >= maxSteps)
            break;
    }
    // Read from the match, not from the reason the loop ended, so a run cut off by the time limit
    // or the step cap keeps the match's own state.
    summary.result       = mMatch->endState();
    summary.score        = mPlayer->score();
    summary.lines        = mMatch->lines();
    summary.level        = mMatch->level() + 1;
    // The count comes from the trace hash in use, so with a listener set it is the listener's
    // count.
    summary.pieces       = hash.piecesLocked();
    summary.gameTimeMs   = mMatch->gameTimeMs();
    summary.traceHash    = hash.value();
    summary.stateChecked = mStateCheck;
    summary.stateHash    = mStateCheck ? mState.value() : 0;
    return summary;
}
