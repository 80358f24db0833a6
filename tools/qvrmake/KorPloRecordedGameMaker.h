// KorPloRecordedGameMaker: makes the built-in recorded games from the placement bot's games.
#pragma once

#include "engine/core/GameRecord.h"
#include "rules/harness/qeClearTally.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A built-in recorded game is a game of the bot's champion style on a mode's own rule file,
// recorded the way the game session records a player's game, so the game replays it to the same
// end. The file is the
// byte-order flag (1: integers big-endian), the GameRecord with its replay field decoded, and a
// 16-byte player name; record and name are each scrambled with the profile's scramble.
namespace KorPloRecordedGameMaker {

// The playfield d-entries a mode's session reads its lines and its rate of lines from.
struct ModeIndexes {
    int lines;
    int rate;
};
ModeIndexes indexesOf(int mode);

struct Game {
    std::unique_ptr<GameRecord> record; // zeroed, then filled
    int32_t                     pieces = 0;
    int                         result = 0; // 1 won, 2 lost, 0 the time limit ended it
    qeClearTally                clears;     // the special clears of the game
    int32_t                     gameTimeMs = 0;
};

// Plays the bot's match of the mode from the seed on the rule file (plain or packed) and fills
// the record: level, time stamp, qpm, lpm, lines, rule-set name, replay (decoded), duration,
// mode name and score, as the session's statistics at game over give them. The recording is
// replayed once and must give the same game. False with a message otherwise.
bool playGame(const std::vector<uint8_t>& ruleFile, int mode, uint16_t seed, uint32_t timeStamp, Game& game,
              std::string& error);

// True when a is the better game of the mode: a higher score, in sprint (mode 2) a shorter time.
bool better(int mode, const GameRecord& a, const GameRecord& b);

// Whether the game shows the play a player comes to watch: a sprint won; in the other modes at
// least 40 % of the lines cleared by four-line clears, three T-spins and a combo of three.
// False with the reason otherwise.
bool worthWatching(int mode, const Game& game, std::string& why);

// "score 389023 lines 151 level 15 time 207079 plomires 29 tspins 15 (0:8 1:7 2:0 3:0) b2b 28
// combos 7 longest-combo 3 ppm 110".
std::string summary(const Game& game);

// The file's bytes: the record's integers and replay header in the given byte order, the record
// and the name (at most 16 characters) scrambled.
std::vector<uint8_t> fileBytes(const GameRecord& record, const char* player, bool bigEndian);

} // namespace KorPloRecordedGameMaker
