// The step loop's recording and playback: what is polled, recorded and replayed in which phase,
// at which game time, and the selection of playback channels.
#include "PiecePlayFixtures.h"

#include "rules/input/qeInputRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Change = std::pair<uint32_t, uint8_t>;

// A phase that notes the game time and the polled byte of each of its ticks and then follows
// the test's script: the milliseconds it uses and where it goes next.
class NotingPhase : public qePhase {
public:
    int tick(qeScriptContext* context, int ms) override
    {
        qePlayfield& match = *context->playfield;
        mSeen.push_back({static_cast<uint32_t>(match.gameTimeMs()), context->player->polledInput()});
        return mNext ? mNext(match, ms) : ms;
    }
    std::vector<Change>                   mSeen;
    std::function<int(qePlayfield&, int)> mNext;
};

// A match whose phases 1 and 4 are the test's: phase 1 uses 16 ms for three ticks, then 0 ms
// while it hands over to phase 4, which uses 16 ms for two ticks and goes back to 1.
struct Loop {
    qeRuleSet                    rules;
    qePlayer                     player;
    ScriptedInput*               input = nullptr; // owned by the player
    NotingPhase                  generation, pattern;
    std::unique_ptr<qePlayfield> match;

    Loop()
    {
        rules.mPlayfieldData.mWidth  = 4;
        rules.mPlayfieldData.mHeight = 8;
        rules.mGameData.mQueueLength = 1;
        auto owned                   = std::make_unique<ScriptedInput>();
        input                        = owned.get();
        player.setInputSource(std::move(owned));
        generation.mNext = [](qePlayfield& m, int ms) {
            if (m.phaseTimeMs() < 48)
                return ms;
            m.setPhase(qePlayfield::kPhasePattern);
            return 0;
        };
        pattern.mNext = [](qePlayfield& m, int ms) {
            if (m.phaseTimeMs() >= 16)
                m.setPhase(qePlayfield::kPhaseGeneration);
            return ms;
        };
    }
    void start()
    {
        player.reset(nullptr, 0);
        match = std::make_unique<qePlayfield>(rules);
        match->setPhaseObject(qePlayfield::kPhaseGeneration, &generation);
        match->setPhaseObject(qePlayfield::kPhasePattern, &pattern);
        match->startMatch(&player, nullptr, 1, false, 0);
    }
    // One step per held byte.
    void run(const std::vector<uint8_t>& held)
    {
        for (uint8_t h : held) {
            input->mHeld = h;
            match->step(qePlayfield::kStepMs);
        }
    }
};

std::vector<Change> events(qeInputRecord record)
{
    std::vector<Change>  out;
    qeInputRecord::Event e;
    while (record.readInput(e, UINT32_MAX))
        if (e.kind == qeInputRecord::kKindInput)
            out.push_back({e.timeMs, e.input});
    return out;
}

} // namespace

TEST(qePlayfieldRecording, OnlyThePiecePhasesPollRecordAndReplay)
{
    // One step per byte. Phase 4 ticks at 0 and 16; phase 1 at 32, 48 and 64, where it hands over
    // without using time; phase 4 at 64 and 80; phase 1 at 96, 112, 128; phase 4 at 128, 144; ...
    const std::vector<uint8_t> held = {1, 1, 1, 2, 2, 4, 4, 8, 16, 16, 32, 32};
    std::vector<uint8_t>       stream(64, 0);
    Loop                       played;
    played.start();
    qeInputRecord recorder(stream.data(), stream.size(), qeInputRecord::kRate, 1);
    played.match->setRecorder(&recorder);
    played.run(held);
    // Phase 4 sees the byte the last phase-1 tick left, the keys of its own steps unseen.
    EXPECT_EQ(
        played.generation.mSeen,
        (std::vector<Change>{{32, 1}, {48, 2}, {64, 2}, {96, 4}, {112, 8}, {128, 16}, {160, 32}, {176, 32}}));
    EXPECT_EQ(played.pattern.mSeen,
              (std::vector<Change>{{0, 0}, {16, 0}, {64, 2}, {80, 2}, {128, 16}, {144, 16}}));
    EXPECT_EQ(events(qeInputRecord::fromRecord(recorder)),
              (std::vector<Change>{{32, 1}, {48, 2}, {96, 4}, {112, 8}, {128, 16}, {160, 32}}));

    // The replay asks the live source nothing and gives every tick the same byte.
    Loop replayed;
    replayed.start();
    qeInputRecord playback = qeInputRecord::fromRecord(recorder);
    replayed.match->setPlayback(&playback);
    ASSERT_TRUE(replayed.match->selectPlaybackChannels(qeInputRecord::kChannelInput));
    replayed.input->mQueries.clear();
    replayed.run(std::vector<uint8_t>(held.size(), 0x7F));
    EXPECT_EQ(replayed.generation.mSeen, played.generation.mSeen);
    EXPECT_EQ(replayed.pattern.mSeen, played.pattern.mSeen);
    EXPECT_EQ(replayed.input->mQueries, std::string(held.size(), '|'));
}

TEST(qePlayfieldRecording, PlaybackChannelSelection)
{
    std::vector<uint8_t> stream(16, 0);
    qeInputRecord        recorder(stream.data(), stream.size(), qeInputRecord::kRate, 1);
    qeInputRecord        good = qeInputRecord::fromRecord(recorder);
    std::vector<uint8_t> version6(stream);
    version6[1]           = 6;
    qeInputRecord refused = qeInputRecord::fromBuffer(version6.data(), version6.size());

    Loop loop;
    loop.start();
    qePlayfield& match = *loop.match;
    EXPECT_FALSE(match.selectPlaybackChannels(qeInputRecord::kChannelInput)); // no record
    match.setPlayback(&refused);
    EXPECT_FALSE(match.selectPlaybackChannels(qeInputRecord::kChannelInput)); // no channels
    EXPECT_EQ(match.playbackChannels(), 0u);
    match.setPlayback(&good);
    EXPECT_FALSE(match.selectPlaybackChannels(qeInputRecord::kChannelInput | 1)); // lacks bit 1
    EXPECT_TRUE(match.selectPlaybackChannels(qeInputRecord::kChannelInput));
    EXPECT_TRUE(match.selectPlaybackChannels(qeInputRecord::kChannelInput)); // already selected
    EXPECT_EQ(match.playbackChannels(), uint32_t(qeInputRecord::kChannelInput));
    // Attaching again clears the selection: the keys are live until it is made anew.
    match.setPlayback(&good);
    EXPECT_EQ(match.playbackChannels(), 0u);
    loop.input->mQueries.clear();
    loop.run({0, 0, 5});
    EXPECT_NE(loop.input->mQueries.find('L'), std::string::npos);
    EXPECT_EQ(loop.generation.mSeen.back(), (Change{32, 5}));
}
