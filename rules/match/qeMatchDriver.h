// qeMatchDriver: starts a match and gives it its 16 ms steps, recorded, replayed or with keys from a source.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class KorPloEngineListener;
class qeInputRecord;
class qePlayer;
class qePlayfield;

// The one place that turns held keys and recorded input into steps of a match; the game session
// drives it frame by frame and the headless match to the end. The match and the player belong to
// the caller and must outlive the driver; the driver owns the playback cursor it makes from a record.
class qeMatchDriver {
public:
    // Asked once before a step with the game time: answers true, with the keys now held in
    // `held`, when they change.
    using KeySource = std::function<bool(int32_t gameTimeMs, uint8_t& held)>;

    qeMatchDriver(qePlayfield& match, qePlayer& player);
    ~qeMatchDriver();
    qeMatchDriver(const qeMatchDriver&)            = delete;
    qeMatchDriver& operator=(const qeMatchDriver&) = delete;

    // Starts the match with nothing attached: its start is neither recorded nor replayed. The
    // caller resets the player (and its keys) first; record or replayFrom attaches input after.
    void start(KorPloEngineListener* listener, uint16_t seed, int startLevel);
    // The match records every polled byte into the recorder (not owned; null records nothing).
    void record(qeInputRecord* recorder);
    // The match plays the input channel of a copy of the record from its start.
    void replayFrom(const qeInputRecord& record);
    // Neither recorded nor replayed any longer; the playback cursor is dropped.
    void detach();

    // One step of 16 ms; with a source, the keys it gives replace the held ones first.
    void step(const KeySource* keys = nullptr);
    // Neither ended nor stopped.
    bool running() const;

    qeInputRecord* playback() const { return mPlayback.get(); }

private:
    qePlayfield&                   mMatch;
    qePlayer&                      mPlayer;
    std::unique_ptr<qeInputRecord> mPlayback;
};
