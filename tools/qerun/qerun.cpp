// qerun: runs one match of a rule file headless and prints one summary line.
//
//   qerun RULES [--seed N] [--level N] [--limit MS] [--keys FILE | --random-keys N | --replay FILE]
//               [--record FILE] [--mode N] [--simple-field] [--check-replay] [--state-check] [--time]
//   qerun --demo-rules FILE [--timing paced|instant]
//
// RULES is a rule file, plain or packed (".gvr", every byte inverted). The keys come from a
// timeline text ("<time ms> <byte>" per line), from a random timeline, or from a recording,
// which is either a bare input stream, replay data as the game session keeps it (a 20-byte
// header of five little-endian words {9, 20 + n, mode, seed, n}, then the n stream bytes) or a
// built-in recorded game file (".qvr", unscrambled here as the game reads it); a replay takes its
// seed from the replay data's header, else from the stream's. The summary line goes on with the
// clears the rule file's special-clear events tell: four-line clears, T-spins by lines,
// back-to-back clears, combo clears, the longest combo and the pieces a minute. --record writes
// the replay data of the run. --check-replay replays the run's own recording and fails unless it
// is the same game. The state of the match is hashed after every step only with --state-check or
// --check-replay (the summary says "state off" otherwise). --time writes the compute time of the
// match and the peak memory of the process to standard error. Exit status: 0 done, 1 bad arguments or files,
// 2 a replay that differs.
#include "engine/core/IxoByteOrder.h"
#include "engine/core/IxoRecordScramble.h"
#include "rules/harness/qeClearTally.h"
#include "rules/harness/qeDemoRules.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/harness/qeReplayData.h"
#include "rules/input/qeInputRecord.h"
#include "rules/input/qeInputTimeline.h"
#include "rules/match/qeRandomState.h"
#include "rules/match/qeRuleSet.h"
#include "tools/common/qeToolFile.h"
#include "tools/common/qeToolNumber.h"
#include "tools/common/qeToolTimer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t   kMaxTimeline    = 64u << 20;
constexpr uint32_t kDefaultLimitMs = 600000;

int usage(const char* message)
{
    std::fprintf(stderr, "qerun: %s\n", message);
    std::fprintf(stderr,
                 "usage: qerun RULES [--seed N] [--level N] [--limit MS] [--keys FILE | --random-keys N |"
                 " --replay FILE] [--record FILE] [--mode N] [--simple-field] [--check-replay] "
                 "[--state-check] [--time]\n"
                 "       qerun --demo-rules FILE [--timing paced|instant]\n");
    return 1;
}

bool readFile(const char* path, size_t max, std::vector<uint8_t>& bytes)
{
    std::string error;
    if (qeToolFile::read(path, max, bytes, error))
        return true;
    std::fprintf(stderr, "qerun: %s\n", error.c_str());
    return false;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    std::string error;
    if (qeToolFile::write(path, bytes, error))
        return true;
    std::fprintf(stderr, "qerun: %s\n", error.c_str());
    return false;
}

// The stream and the seed of a recording file; false when it is neither form, or a bare stream
// whose header is refused.
bool openRecording(const std::vector<uint8_t>& file, std::vector<uint8_t>& stream, uint16_t& seed)
{
    if (file.size() == IxoRecordFile::kBytes && file[0] <= 1) {
        // A built-in recorded game: its record's replay field is the replay data, in host order
        // once the file is opened.
        std::vector<uint8_t> opened = file;
        if (!IxoRecordFile::open(opened.data(), opened.size()))
            return false;
        uint8_t* replay = opened.data() + IxoRecordFile::kRecord + offsetof(GameRecord, replay);
        if (isBigEndian())
            for (size_t k = 0; k < qeReplayData::kHeaderBytes; k += 4)
                swapByteOrder(replay + k, 4);
        qeReplayData data;
        if (!data.parse(replay, GameRecord::kReplayBytes))
            return false;
        stream = std::move(data.stream);
        seed   = data.seed;
        return true;
    }
    if (!file.empty() && file[0] == qeInputRecord::kMagic) {
        if (file.size() > qeInputRecord::kSessionCapacity)
            return false;
        stream                     = file;
        const qeInputRecord record = qeInputRecord::fromBuffer(stream.data(), stream.size());
        seed                       = record.seed();
        // A refused header leaves the seed unknown.
        return record.channels() != 0;
    }
    qeReplayData data;
    if (!data.parse(file.data(), file.size()))
        return false;
    stream = std::move(data.stream);
    seed   = data.seed;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const char* rulesPath  = nullptr;
    const char* keysPath   = nullptr;
    const char* replayPath = nullptr;
    const char* recordPath = nullptr;
    const char* demoPath   = nullptr;
    const char* timingName = "paced";
    uint64_t    seed = 1, level = 0, limit = kDefaultLimitMs, mode = 0, randomKeys = 0;
    bool        random = false, simpleField = false, checkReplay = false, stateCheck = false, timed = false;

    for (int k = 1; k < argc; ++k) {
        const std::string a    = argv[k];
        const char*       next = k + 1 < argc ? argv[k + 1] : nullptr;
        std::string       refused;
        auto              number = [&](uint64_t max, uint64_t& value) {
            if (!qeToolNumber::parse(next, 0, max, value)) {
                refused = qeToolNumber::refusal(a, next, 0, max);
                return false;
            }
            ++k;
            return true;
        };
        auto text = [&](const char*& value) {
            if (!next)
                return false;
            value = next;
            ++k;
            return true;
        };
        bool ok = true;
        if (a == "--seed")
            ok = number(qeRandomState::kSeedMask, seed);
        else if (a == "--level")
            ok = number(qeHeadlessMatch::kMaxStartLevel, level);
        else if (a == "--limit")
            ok = number(UINT32_MAX, limit);
        else if (a == "--mode")
            ok = number(3, mode);
        else if (a == "--random-keys")
            ok = (random = number(UINT32_MAX, randomKeys));
        else if (a == "--keys")
            ok = text(keysPath);
        else if (a == "--replay")
            ok = text(replayPath);
        else if (a == "--record")
            ok = text(recordPath);
        else if (a == "--demo-rules")
            ok = text(demoPath);
        else if (a == "--timing")
            ok = text(timingName);
        else if (a == "--simple-field")
            simpleField = true;
        else if (a == "--check-replay")
            checkReplay = true;
        else if (a == "--state-check")
            stateCheck = true;
        else if (a == "--time")
            timed = true;
        else if (!a.empty() && a[0] != '-' && !rulesPath)
            rulesPath = argv[k];
        else
            return usage(("unknown argument " + a).c_str());
        if (!refused.empty()) {
            std::fprintf(stderr, "qerun: %s\n", refused.c_str());
            return 1;
        }
        if (!ok)
            return usage(("missing or bad value after " + a).c_str());
    }

    if (demoPath) {
        const qeDemoRules::Timings* timings = qeDemoRules::find(timingName);
        if (!timings)
            return usage("the timing is paced or instant");
        return writeFile(demoPath, qeDemoRules::ruleFile(*timings)) ? 0 : 1;
    }
    if (!rulesPath)
        return usage("no rule file");
    if ((keysPath != nullptr) + (replayPath != nullptr) + random > 1)
        return usage("keys, random keys and replay exclude each other");

    std::vector<uint8_t> file;
    if (!readFile(rulesPath, qeRuleSet::kMaxFileBytes, file))
        return 1;
    if (file.empty()) {
        std::fprintf(stderr, "qerun: %s is empty\n", rulesPath);
        return 1;
    }
    qeHeadlessMatch            match;
    const std::vector<uint8_t> plain = qeHeadlessMatch::unpack(file);
    if (!match.load(plain.data(), plain.size())) {
        std::fprintf(stderr, "qerun: %s: %s\n", rulesPath, match.report().c_str());
        return 1;
    }
    qeClearTally::Listener listener;
    match.setListener(&listener);
    match.setSimpleFieldCycle(simpleField);
    match.setStateCheck(stateCheck || checkReplay);
    const int      startLevel = static_cast<int>(level);
    const uint32_t limitMs    = static_cast<uint32_t>(limit);

    qeHeadlessMatch::Summary summary;
    qeToolTimer              timer;
    std::vector<uint8_t>     stream(qeInputRecord::kSessionCapacity, 0);
    uint16_t                 gameSeed = static_cast<uint16_t>(seed);
    if (replayPath) {
        std::vector<uint8_t> recording;
        if (!readFile(
                replayPath,
                std::max(qeReplayData::kHeaderBytes + qeInputRecord::kSessionCapacity, IxoRecordFile::kBytes),
                recording))
            return 1;
        std::vector<uint8_t> stored;
        if (!openRecording(recording, stored, gameSeed)) {
            std::fprintf(stderr, "qerun: %s is not a recording\n", replayPath);
            return 1;
        }
        // The session plays from its whole stream area, the stored bytes at its start.
        std::copy(stored.begin(), stored.end(), stream.begin());
        timer.start();
        summary = match.replay(qeInputRecord::fromBuffer(stream.data(), stream.size()), gameSeed, startLevel,
                               limitMs);
    } else {
        qeInputTimeline keys;
        if (keysPath) {
            std::vector<uint8_t> text;
            if (!readFile(keysPath, kMaxTimeline, text))
                return 1;
            std::string error;
            if (!keys.parse(std::string(text.begin(), text.end()), error)) {
                std::fprintf(stderr, "qerun: %s: %s\n", keysPath, error.c_str());
                return 1;
            }
        } else if (random) {
            keys = qeInputTimeline::random(static_cast<uint32_t>(randomKeys), limitMs);
        }
        timer.start();
        summary = match.play(gameSeed, startLevel, keys, limitMs, stream.data(), stream.size());
    }
    timer.stop();
    std::printf("%s %s\n", summary.line().c_str(),
                listener.tally.text(summary.pieces, summary.gameTimeMs).c_str());
    // The standard error itself may be a full disk: there is nowhere to say so, only the status.
    if (timed && !timer.report("qerun"))
        return 1;
    std::string error;
    if (!qeToolFile::flushStandardOutput(error)) {
        std::fprintf(stderr, "qerun: %s\n", error.c_str());
        return 1;
    }

    const size_t n = replayPath ? 0 : summary.recordBytes;
    if (recordPath && !replayPath) {
        qeReplayData data;
        data.mode = static_cast<uint32_t>(mode);
        data.seed = gameSeed;
        data.stream.assign(stream.begin(), stream.begin() + n);
        if (!writeFile(recordPath, data.bytes()))
            return 1;
    }
    if (checkReplay && !replayPath) {
        std::vector<uint8_t> copy(stream.begin(), stream.begin() + n);
        listener.tally.reset();
        const qeHeadlessMatch::Summary again =
            match.replay(qeInputRecord::fromBuffer(copy.data(), copy.size()), gameSeed, startLevel, limitMs);
        if (!again.sameGame(summary)) {
            std::fprintf(stderr, "qerun: the replay differs: %s\n", again.line().c_str());
            return 2;
        }
    }
    return 0;
}
