// qeMatchDriver: the start with input attached after it, and the step with its keys.
#include "rules/match/qeMatchDriver.h"

#include "rules/input/KorPloInputFlags.h"
#include "rules/input/qeInputRecord.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"

// Steps a match at a fixed rate and chooses whether its input is live, recorded or played back.
// Call start first, because it takes off both attachments, then record or replayFrom, and then
// step while running holds.
qeMatchDriver::qeMatchDriver(qePlayfield& match, qePlayer& player) : mMatch(match), mPlayer(player) {}

qeMatchDriver::~qeMatchDriver() = default;

void qeMatchDriver::start(KorPloEngineListener* listener, uint16_t seed, int startLevel)
{
    mMatch.setRecorder(nullptr);
    mMatch.setPlayback(nullptr);
    mMatch.startMatch(&mPlayer, listener, seed, false, startLevel);
}

void qeMatchDriver::record(qeInputRecord* recorder)
{
    mPlayback.reset();
    mMatch.setRecorder(recorder);
}

void qeMatchDriver::replayFrom(const qeInputRecord& record)
{
    mPlayback = std::make_unique<qeInputRecord>(qeInputRecord::fromRecord(record));
    mMatch.setPlayback(mPlayback.get());
    mMatch.selectPlaybackChannels(qeInputRecord::kChannelInput);
}

void qeMatchDriver::detach()
{
    // The match lets go of the cursor before it is destroyed, so it is not left pointing at freed
    // memory.
    mMatch.setPlayback(nullptr);
    mMatch.setRecorder(nullptr);
    mPlayback.reset();
}

void qeMatchDriver::step(const KeySource* keys)
{
    KorPloInputFlags* flags = mPlayer.inputFlags();
    uint8_t           held  = 0;
    if (keys && *keys && (*keys)(mMatch.gameTimeMs(), held) && flags) {
        // The source gives the full set of held keys, so releasing all first drops those no longer
        // in it. When it answers false, the held keys stay as they are.
        flags->keyUp(KorPloInputFlags::kAllKeys);
        flags->keyDown(held);
    }
    mMatch.step(qePlayfield::kStepMs);
}

bool qeMatchDriver::running() const
{
    return mMatch.endState() == qePlayfield::kRunning && !mMatch.isStopped();
}
