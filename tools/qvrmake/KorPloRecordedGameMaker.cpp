// KorPloRecordedGameMaker: the bot's game recorded as the session records it, and the file it becomes.
#include "tools/qvrmake/KorPloRecordedGameMaker.h"

#include "engine/core/IxoByteOrder.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/qeInputRecord.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qePlayfield.h"
#include "tools/plobot/qePlacementBot.h"

#include <cstring>

namespace KorPloRecordedGameMaker {

namespace {

constexpr uint32_t kLimitMs   = 3600000; // an hour of game time ends any run
constexpr int      kSprint    = 2;
constexpr size_t   kNameBytes = 16;

std::string summaryText(const char* what, int32_t score, int32_t lines, int32_t level, int32_t timeMs)
{
    return std::string(what) + " score " + std::to_string(score) + " lines " + std::to_string(lines) +
           " level " + std::to_string(level) + " time " + std::to_string(timeMs);
}

} // namespace

// The mode isn't range-checked here: values other than 0 and 1 read both counts from entry 20.
// playGame rejects bad modes before it calls this.
ModeIndexes indexesOf(int mode)
{
    // Marathon and challenge count their rate of lines apart from the lines shown.
    return mode == 0 || mode == 1 ? ModeIndexes{20, 21} : ModeIndexes{20, 20};
}

// Three runs must agree before anything is stored: the bot's own game, its keys played into a
// recording, and that recording replayed alone. The game argument is written only after the last
// check, so a false return leaves it as it was.
bool playGame(const std::vector<uint8_t>& ruleFile, int mode, uint16_t seed, uint32_t timeStamp, Game& game,
              std::string& error)
{
    if (mode < 0 || mode >= KorPloReplay::kModeCount) {
        error = "no such mode";
        return false;
    }
    qePlacementBot bot(qePlacementBot::Style::kChampion);
    if (!bot.load(ruleFile)) {
        error = "the rule file does not load";
        return false;
    }
    const qePlacementBot::Result played = bot.play(seed, kLimitMs);

    // The bot's keys once more, recorded as the session records them: after the match start.
    const std::vector<uint8_t> plain = qeHeadlessMatch::unpack(ruleFile);
    qeHeadlessMatch            match;
    if (!match.load(plain.data(), plain.size())) {
        error = "the rule file does not load: " + match.report();
        return false;
    }
    // The buffer has its full size from the start because stream points into it; resizing it would
    // leave that pointer dangling. Bytes past the recorded ones stay zero.
    std::vector<uint8_t>           data(KorPloReplay::kDataBytes, 0);
    uint8_t*                       stream = data.data() + KorPloReplay::kHeaderBytes;
    const qeHeadlessMatch::Summary recorded =
        match.play(seed, 0, played.keys, kLimitMs, stream, KorPloReplay::kStreamBytes);
    if (recorded.result != played.result || recorded.score != played.score ||
        recorded.lines != played.lines || recorded.level != played.level ||
        recorded.gameTimeMs != played.gameTimeMs) {
        error = summaryText("the bot played", played.score, played.lines, played.level, played.gameTimeMs) +
                summaryText(", its keys played", recorded.score, recorded.lines, recorded.level,
                            recorded.gameTimeMs);
        return false;
    }
    // The entries are read from the match that has just run, so they hold its final counts. The
    // check replay below uses a match of its own.
    const ModeIndexes indexes   = indexesOf(mode);
    const int32_t     lines     = qeTruncate(match.match()->getD(indexes.lines));
    const int32_t     rateLines = qeTruncate(match.match()->getD(indexes.rate));

    // The header can be filled only now, since the stream length is known only after the run. The
    // length word counts the header too: with its 20 bytes, a 100-byte stream gives 120.
    const uint32_t n = uint32_t(recorded.recordBytes);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordMagic, KorPloReplay::kMagic);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordLength, uint32_t(KorPloReplay::kHeaderBytes) + n);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordMode, uint32_t(mode));
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordSeed, seed);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordStreamLength, n);

    // The recording alone must play the same game.
    qeHeadlessMatch check;
    check.load(plain.data(), plain.size());
    // The replay gets the whole stream area with its zero tail, not just the n recorded bytes, as
    // the session plays it.
    const qeHeadlessMatch::Summary replayed =
        check.replay(qeInputRecord::fromBuffer(stream, KorPloReplay::kStreamBytes), seed, 0, kLimitMs);
    if (!replayed.sameGame(recorded)) {
        error = summaryText("the recording replays to", replayed.score, replayed.lines, replayed.level,
                            replayed.gameTimeMs);
        return false;
    }

    // The statistics as the session keeps them (whole milliseconds through float seconds).
    const float seconds = float(recorded.gameTimeMs) * 0.001f;
    const float minutes = seconds / 60.0f;
    game.record         = std::make_unique<GameRecord>();
    GameRecord& r       = *game.record;
    // fileBytes copies the record byte for byte, so unset bytes must be zero for repeatable files.
    // The strncpy calls below also rely on it: they copy at most size - 1 bytes, and the zero left
    // at the end terminates the name.
    std::memset(&r, 0, sizeof r);
    r.level     = recorded.level;
    r.timeStamp = timeStamp;
    // A game of no duration gets rates of 0 instead of a division by zero. For example, 100 pieces
    // in 90000 ms are 1.5 minutes, about 66.7 a minute before qeTruncate.
    r.qpm       = seconds > 0.0f ? qeTruncate(float(played.pieces) / minutes) : 0;
    r.lpm       = seconds > 0.0f ? qeTruncate(float(rateLines) / minutes) : 0;
    r.lines     = lines;
    std::strncpy(r.ruleSetName, zorizRuleSetName(mode), sizeof r.ruleSetName - 1);
    KorPloReplay::storeBytes(r, data.data(), data.size());
    r.duration = qeTruncate(seconds * 1000.0f);
    std::strncpy(r.modeName, zorizModeName(mode), sizeof r.modeName - 1);
    r.score         = recorded.score;
    game.pieces     = played.pieces;
    game.result     = recorded.result;
    game.clears     = played.clears;
    game.gameTimeMs = recorded.gameTimeMs;
    return true;
}

// The tests run in order and the first that fails supplies the reason, so why is empty exactly
// when the result is true. A sprint is judged by its result alone.
bool worthWatching(int mode, const Game& game, std::string& why)
{
    if (!game.record) {
        why = "no game";
        return false;
    }
    if (mode == kSprint) {
        why = game.result == 1 ? "" : "a sprint not won";
        return game.result == 1;
    }
    const qeClearTally& c = game.clears;
    // Integer form of "four-line clears give at least 40 % of the lines". With 150 lines the right
    // side is 600: 15 such clears give 600 and pass, 14 give 560 and fail. Zero lines pass here
    // and are left to the T-spin test.
    if (10 * 4 * c.fourLineClears() < 4 * c.linesCleared())
        why = "fewer than 40 % of the lines by four-line clears";
    else if (c.tSpins() < 3)
        why = "fewer than three T-spins";
    else if (c.longestCombo() < 3)
        why = "no combo of three";
    else
        why.clear();
    return why.empty();
}

std::string summary(const Game& game)
{
    if (!game.record)
        return "no game";
    const GameRecord& r = *game.record;
    return "score " + std::to_string(r.score) + " lines " + std::to_string(r.lines) + " level " +
           std::to_string(r.level) + " time " + std::to_string(r.duration) + " " +
           game.clears.text(game.pieces, game.gameTimeMs);
}

// The comparison is strict, so equal games are not better either way round; qvrmake uses it to
// sort and to detect a tie. It ignores whether a sprint was won, so callers must rank won games
// first.
bool better(int mode, const GameRecord& a, const GameRecord& b)
{
    return mode == kSprint ? a.duration < b.duration : a.score > b.score;
}

std::vector<uint8_t> fileBytes(const GameRecord& record, const char* player, bool bigEndian)
{
    std::vector<uint8_t> file(size_t(ZorIZProfile::kBuiltInRecordBytes), 0);
    file[0]         = bigEndian ? 1 : 0;
    uint8_t* stored = file.data() + 1;
    std::memcpy(stored, &record, sizeof record);
    // Swapping happens only when the wanted order differs from the host's, and must come before
    // the scramble, while the integers are still readable in place.
    if (bigEndian != isBigEndian())
        ZorIZProfile::swapRecordByteOrder(stored);
    uint8_t* name = stored + sizeof record;
    // A 16-character name fills the field with no terminator; a shorter one keeps zeros behind it,
    // and a null player leaves the field all zero until it is scrambled.
    if (player != nullptr)
        std::memcpy(name, player, strnlen(player, kNameBytes));
    // Record and name are scrambled in separate calls, so each must be unscrambled on its own. The
    // flag byte stays plain, so a reader can tell the byte order first.
    ZorIZProfile::scramble(stored, int32_t(sizeof record));
    ZorIZProfile::scramble(name, int32_t(kNameBytes));
    return file;
}

} // namespace KorPloRecordedGameMaker
