// PloQuietGame: a game session whose hooks do nothing, for runs that look only at the match.
#pragma once

#include "game/session/KorPloGame.h"

// Inherits the base's constructors, so a test builds it exactly like a KorPloGame, while the empty
// overrides replace whatever the base does in these hooks. Because each is marked override, a
// signature changed in the base stops the build instead of quietly bringing that base behaviour
// back.
class PloQuietGame : public KorPloGame {
public:
    using KorPloGame::KorPloGame;
    void onStep(float) override {}
    void onNextPiece() override {}
    void onPieceEnterPlay() override {}
    void onPieceStep() override {}
    void onHardDropStart() override {}
    void onHardDropStep() override {}
    void onSoftDropStep() override {}
    // Arguments stay unnamed since nothing reads them.
    void onMoveFeedback(int, bool) override {}
    void onRotateFeedback(int, bool) override {}
    void onLockStart() override {}
    void onLockEnd(bool) override {}
    void onHoldKey(bool) override {}
    void onHold() override {}
    void onLinesCleared(int, bool, bool, bool) override {}
    void onTSpinNoLines() override {}
    void onLevelUp() override {}
    void onScoreChanged(int) override {}
    void onMatchStart() override {}
    void onGameOver() override {}
};
