// qeRuleModel: a rule file as the compiler understands it, between the source and the writers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"

// An expression text as written, with the line that wrote it.
struct qeModelExpression {
    bool             present = false;
    std::string      text;
    qeSourceLocation where;
};

// A script as written: its lines (the writer joins them with CR) and their source lines.
struct qeModelScript {
    bool                     present = false;
    std::vector<std::string> lines;
    std::vector<int>         lineNumbers;
    qeSourceLocation         where;

    std::string text() const; // lines joined by CR, no CR after the last
};

// Where a record refers to another one: by "name" or by id, resolved to an id by the builder.
struct qeModelRef {
    bool             present = false;
    bool             byName  = false;
    std::string      name;
    uint32_t         id = 0;
    qeSourceLocation where;
};

struct qeModelObject {
    std::string      name;
    uint32_t         id = 0;
    qeSourceLocation where;
};

struct qeModelMino : qeModelObject {
    static constexpr int           kFileDCount = 10;
    char                           symbol      = 0; // grid letter; 0 when the mino has none
    uint32_t                       kindBits    = 0;
    std::array<float, kFileDCount> d           = {};
    std::string                    image;
    bool                           hasLockedImage = false;
    std::string                    lockedImage;
    bool                           hasDyingImage = false;
    std::string                    dyingImage;
    bool                           anchored = false;
    qeModelRef                     dealTarget;
    uint8_t                        dealChance = 0; // percent
    qeModelRef                     mutateTarget;
};

using qeModelGrid = std::array<std::array<uint32_t, 7>, 7>; // [row][column] mino ids

struct qeModelPiece : qeModelObject {
    static constexpr int kSize                                = 7;
    static constexpr int kDirections                          = 4;
    static constexpr int kMarkSlots                           = 16;
    static constexpr int kMaxMarks                            = 15;
    uint8_t              weight                               = 1;
    qeModelGrid          grid                                 = {};
    int                  markCount                            = 0; // 0..15; negative: no marks
    uint8_t              markColumns[kDirections][kMarkSlots] = {};
    uint8_t              markRows[kDirections][kMarkSlots]    = {};
    uint8_t              rotations[kDirections][kMarkSlots]   = {};
};

struct qeModelShape : qeModelObject {
    static constexpr int kSize               = 16;
    bool                 stamp[kSize][kSize] = {}; // [row][column]
    uint8_t              anchorColumn        = 0;
    uint8_t              anchorRow           = 0;
};

struct qeModelSequence : qeModelObject {
    std::vector<qeModelRef> pieces;
};

struct qeModelGarbage : qeModelObject {
    int                   width  = 0;
    int                   height = 0;
    std::vector<uint32_t> cells; // row 0 first
};

struct qeModelMedia : qeModelObject { // a sound or a song
    std::string file;
};

struct qeModelAnimation : qeModelObject {
    uint8_t       frames = 0; // thirtieths of a second
    qeModelScript script;
};

struct qeModelLevel : qeModelObject {
    qeModelRef    garbage;
    qeModelScript begin;
    qeModelScript end;
};

struct qeModelEvent : qeModelObject {
    uint8_t           mode = 0; // 0 by name, 1 level time, 2 game time, 3 at once
    qeModelExpression time;
    qeModelScript     script;
};

struct qeModelLayoutCell {
    uint32_t mino      = 0;
    uint32_t value     = 0;
    uint8_t  flags     = 0;
    uint8_t  joinMask  = 0;
    uint8_t  stickMask = 0;
};

struct qeModelLayoutPiece {
    qeModelRef  piece;
    qeModelGrid grid = {}; // 0 keeps the definition's cell
};

struct qeModelLayout : qeModelObject {
    uint32_t                        width  = 0;
    uint32_t                        height = 0;
    std::vector<qeModelLayoutCell>  cells; // row-major
    std::vector<qeModelLayoutPiece> pieces;
};

struct qeModelPattern : qeModelObject {
    bool              shapeKind = false; // 's' stamp pattern; otherwise 'r' connected cells
    bool              enabled   = false;
    uint32_t          minoMask  = 0;
    qeModelScript     begin;
    qeModelScript     permino;
    qeModelScript     end;
    uint8_t           distinctValues = 0;
    int8_t            direction      = 0;
    qeModelExpression minCount;
    qeModelRef        shape;
};

struct qeModelMinoRelations {
    bool             present = false;
    qeSourceLocation where;
    bool             stickNeedsEqual = false;
    bool             joinNeedsEqual  = false;
    uint8_t          codes[32][32]   = {};
};

struct qeModelPlayfield {
    bool              present = false;
    qeSourceLocation  where;
    int               width         = 10;
    int               visibleHeight = 20;
    qeModelRef        garbage1;
    qeModelExpression garbage1Count;
    qeModelRef        garbage2;
    qeModelExpression garbage2Count;
};

struct qeModelControls {
    bool              present = false;
    qeSourceLocation  where;
    int32_t           moveDelay    = 0; // 16 ms ticks
    int32_t           moveRepeat   = 0;
    int32_t           rotateDelay  = 0;
    int32_t           rotateRepeat = 0;
    qeModelExpression enableHold;
    qeModelExpression enableHardDrop;
};

struct qeModelGameData {
    bool             present = false;
    qeSourceLocation where;
    int              levelMode = 0; // 0 by number, 1 level list
    bool             bag       = false;
    qeModelScript    gameSecond;
    qeModelScript    levelSecond;
    bool             hasMedia = false;
    std::string      media;
    qeModelScript    start;
    qeModelScript    topOut;
    uint16_t         queueLength = 1;
};

struct qeModelPieceEvents {
    static constexpr int     kCount = 12;
    static const char* const kNames[kCount];
    bool                     present = false;
    qeSourceLocation         where;
    qeModelScript            scripts[kCount];
};

struct qeModelIterator {
    bool              allMinos = false;
    uint32_t          minoMask = 0;
    qeModelScript     script;
    bool              hasRunExpression = false;
    qeModelExpression runExpression;
};

// Every phase record; only the fields of its kind are used.
struct qeModelPhase {
    static constexpr int     kCount = 10;
    static const char* const kNames[kCount]; // source names, phase 1 first
    bool                     present = false;
    qeSourceLocation         where;
    qeModelScript            begin;
    qeModelScript            end;
    qeModelExpression        delay;  // generation, lock
    qeModelExpression        startX; // generation
    qeModelExpression        startY;
    uint8_t                  rotationMode = 0;
    qeModelExpression        fallSpeed; // falling, eliminate, gravity
    qeModelExpression        softSpeed; // falling
    qeModelExpression        tolerance;
    qeModelExpression        hardSpeed;
    uint8_t                  resetMode = 2; // lock
    qeModelExpression        extendedCount;
    qeModelIterator          iterators[2]; // iterate; solidify uses the first
    qeModelRef               animation;    // animate
    qeModelScript            collapse;     // eliminate
    qeModelScript            fall;
    bool                     noCollapse = false;
    qeModelScript            land;            // eliminate, gravity
    bool                     enabled = false; // gravity
};

struct qeRuleModel {
    qeModelMinoRelations          relations;
    std::vector<qeModelMino>      minos;
    std::vector<qeModelPiece>     pieces;
    std::vector<qeModelGarbage>   garbage;
    std::vector<qeModelShape>     shapes;
    std::vector<qeModelSequence>  sequences;
    std::vector<qeModelMedia>     sounds;
    std::vector<qeModelMedia>     songs;
    std::vector<qeModelAnimation> animations;
    qeModelPlayfield              playfield;
    std::vector<qeModelPattern>   patterns;
    std::vector<qeModelLayout>    layouts;
    bool                          hasLevelList = false;
    qeModelScript                 levelListStart;
    qeModelScript                 levelListEnd;
    std::vector<qeModelLevel>     levels;
    std::vector<qeModelEvent>     events;
    qeModelControls               controls;
    qeModelGameData               gameData;
    qeModelPieceEvents            pieceEvents;
    qeModelPhase                  phases[qeModelPhase::kCount]; // phase n is phases[n - 1]
};
