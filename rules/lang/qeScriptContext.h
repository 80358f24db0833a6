// qeScriptContext and qeScriptHost: what a running script or expression works on.
#pragma once

#include <cstdint>

class qeCell;
class qePlayer;
class qePlayfield;
struct qeScriptContext;

// Every d-array (local, phase, player, playfield, client, mino) holds this many floats; reads
// beyond give 0 and writes beyond are ignored.
constexpr int kDArraySize = 100;

// Expression variable kinds (the slot kind of a compiled expression).
enum qeVariableKind : uint8_t {
    kVarLocal  = 0, // s#: local d-array
    kVarMino   = 1, // m#: the cell's mino d-array; 100 x, 101 y, 102 mark, 103 mark2, 104 fresh, 105 mino id
    kVarPhase  = 2, // p#: phase d-array
    kVarPlayer = 3, // u#: player d-array; 100 score, 101 goal, 102 gain
    kVarPlayfield = 4, // f#: playfield d-array; 100 level, 101 lines, 102 height, 103 held id, 104 cascades
    kVarTime      = 5, // 0 game, 1 level, 2 phase time, in seconds
    kVarPiece     = 6, // 0 column, 1 row with fraction, 2 ghost row, 3 direction, 4 id, 5 spin
    kVarRandom    = 7, // a draw from 0 to 1
    kVarClient    = 8, // c#: client d-array
};

// The match behind a context: it reads the expression variables that live in match state and
// hears the scripts' events. The match implements it; tests give their own. Local d, phase d and
// the context's x and y are read from the context itself and never reach the host.
class qeScriptHost {
public:
    virtual ~qeScriptHost() = default;

    // Value of one variable of kind 1 (mino d, flags, id), 3, 4, 5, 6, 7 or 8; 0 when its source
    // is missing. Index is the slot index (a d-array index below 100, or a named value above).
    // Times, piece rows and random draws must be converted with the qeExpression helpers
    // secondsFromMs, rowFromMillionths and randomFromDraw, because replays depend on those exact
    // roundings. Each kVarRandom read is one draw.
    virtual float readVariable(const qeScriptContext& context, qeVariableKind kind, uint8_t index) = 0;

    // A "!" line of a script (the text after the '!', lower-case, blanks kept).
    virtual void scriptEvent(const char* /*text*/, const qeScriptContext& /*context*/) {}
};

// The state a script or expression runs on. The match makes one per step (local d and cell null,
// x, y and serial 0); phases and patterns set cell, x, y and serial around the scripts they run.
struct qeScriptContext {
    float*        localD    = nullptr; // 100 floats, or null (reads 0)
    qeCell*       cell      = nullptr; // the cell a per-cell script works on
    float*        phaseD    = nullptr; // the current phase's 100 floats, or null
    qePlayer*     player    = nullptr;
    qePlayfield*  playfield = nullptr;
    int32_t       x         = 0;       // column worked on
    int32_t       y         = 0;       // row worked on (0 at the top)
    uint32_t      serial    = 0;       // value given to cells the script sets
    qeScriptHost* host      = nullptr; // reads match variables; null reads them all as 0
};
