// Game-session fixtures: a session that records its hooks, small rule files, a resource set-up.
#pragma once

#include "game/session/KorPloGame.h"
#include "game/session/KorPloGameEventAdapter.h"

#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/core/IxoString.h"
#include "engine/resource/IxoFileResource.h"
#include "rules/data/qePlomirino.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "tests/rules/PiecePlayFixtures.h"
#include "tests/support/PloFakeOS.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Writes one line per hook, with its arguments; counts locked pieces as the per-mode session does.
class RecordingGame : public KorPloGame {
public:
    using KorPloGame::KorPloGame;

    std::vector<std::string> hooks;

    // The hooks without the lines of these names (the step and row-step lines are many).
    std::vector<std::string> without(std::initializer_list<const char*> names) const
    {
        std::vector<std::string> kept;
        for (const std::string& line : hooks) {
            bool drop = false;
            for (const char* name : names)
                drop = drop || line.rfind(name, 0) == 0;
            if (!drop)
                kept.push_back(line);
        }
        return kept;
    }

    // The statistics, set by hand.
    KorPloGameStats& statsToSet() { return mStats; }

    void onStep(float seconds) override { add("onStep %.3f", seconds); }
    void onNextPiece() override { add("onNextPiece"); }
    void onPieceEnterPlay() override { add("onPieceEnterPlay"); }
    void onPieceStep() override { add("onPieceStep"); }
    void onHardDropStart() override { add("onHardDropStart"); }
    void onHardDropStep() override { add("onHardDropStep"); }
    void onSoftDropStep() override { add("onSoftDropStep"); }
    void onMoveFeedback(int direction, bool moved) override { add("onMoveFeedback %d %d", direction, moved); }
    void onRotateFeedback(int direction, bool rotated) override
    {
        add("onRotateFeedback %d %d", direction, rotated);
    }
    void onLockStart() override { add("onLockStart"); }
    void onLockEnd(bool hardDropped) override
    {
        ++mStats.pieces;
        add("onLockEnd %d", hardDropped);
    }
    void onHoldKey(bool holdWasEmpty) override { add("onHoldKey %d", holdWasEmpty); }
    void onHold() override { add("onHold"); }
    void onLinesCleared(int lines, bool tSpin, bool backToBack, bool combo) override
    {
        add("onLinesCleared %d %d %d %d", lines, tSpin, backToBack, combo);
    }
    void onTSpinNoLines() override { add("onTSpinNoLines"); }
    void onLevelUp() override { add("onLevelUp"); }
    void onScoreChanged(int delta) override { add("onScoreChanged %d", delta); }
    void onMatchStart() override { add("onMatchStart"); }
    void onGameOver() override { add("onGameOver"); }

private:
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...)
    {
        char    line[128];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        hooks.emplace_back(line);
    }
};

// Piece shapes of the tests, each turning about its mark (3, 3).
inline PieceDraft gamePiece(uint32_t id, std::vector<std::pair<int, int>> cells)
{
    PieceDraft draft;
    draft.id        = id;
    draft.cells     = std::move(cells);
    draft.markCount = 1;
    for (int d = 0; d < 4; ++d) {
        draft.marks[d]     = {{3, 3}};
        draft.rotations[d] = {0};
    }
    return draft;
}
inline PieceDraft tPiece(uint32_t id = 1)
{
    return gamePiece(id, {{2, 3}, {3, 3}, {4, 3}, {3, 2}});
}
inline PieceDraft longPiece(uint32_t id = 6)
{
    return gamePiece(id, {{2, 3}, {3, 3}, {4, 3}, {5, 3}});
}
inline PieceDraft squarePiece(uint32_t id = 7)
{
    return gamePiece(id, {{3, 3}, {4, 3}, {3, 4}, {4, 4}});
}

// The piece phases of the test rule files: pieces enter at once at the top visible row and
// fall a row every 32 ms; a hard drop lands at once; rotations do not repeat.
inline void setPiecePhases(qeRuleSet& rules, const char* startX, const char* lockDelay, int moveDelay,
                           int moveRepeat)
{
    rules.mGeneration.mDelay.compileText("0");
    rules.mGeneration.mStartX.compileText(startX);
    rules.mGeneration.mStartY.compileText("0");
    rules.mFalling.mFallSpeed.compileText("32/1000");
    rules.mFalling.mSoftSpeed.compileText("16/1000");
    rules.mFalling.mHardSpeed.compileText("0");
    rules.mFalling.mTolerance.compileText("0");
    rules.mLock.mDelay.compileText(lockDelay);
    rules.mLock.mResetMode = qeLockPhase::kAlwaysReset;
    rules.mLock.mExtendedCount.compileText("0");
    rules.mControls.mMoveDelay    = moveDelay;
    rules.mControls.mMoveRepeat   = moveRepeat;
    rules.mControls.mRotateDelay  = 100;
    rules.mControls.mRotateRepeat = 100;
}

// The piece events raise the client's script events.
inline void raiseClientEvents(qePieceEvents& events)
{
    events.mScripts[qePieceEvents::kGenerated].compileText("!evt:pce:ply\r!evt:nxt");
    events.mScripts[qePieceEvents::kMoveBad].compileText("!evt:pce:mvf");
    events.mScripts[qePieceEvents::kRotateBad].compileText("!evt:pce:rtf");
    events.mScripts[qePieceEvents::kHardDrop].compileText("!evt:pce:hrd:str");
    events.mScripts[qePieceEvents::kTouchdown].compileText("!evt:pce:lck:str");
    events.mScripts[qePieceEvents::kLock].compileText("!evt:pce:lck:end");
}

// A small rule file for whole games: a field 8 wide with 12 visible rows, three pieces, a lock
// delay of 64 ms, moves repeating after 6 ticks every 2, the client's script events, and field
// phases that find nothing to clear. Hold may be switched off.
inline std::vector<uint8_t> smallRuleFile(bool holdEnabled = true)
{
    PiecePlay play(8, 12);
    play.addPiece(tPiece());
    play.addPiece(longPiece());
    play.addPiece(squarePiece());
    qeRuleSet& rules = play.source();
    setPiecePhases(rules, "3", "64/1000", 6, 2);
    rules.mControls.mEnableHold.compileText(holdEnabled ? "1" : "0");
    raiseClientEvents(rules.mPieceEvents);
    rules.mComplete.mBegin.compileText("!evt:cmp:end");
    play.mFieldPhases = true;
    return play.ruleFile();
}

// The resources of a session: a fake platform holding the rule files and a factory that knows
// them by id, as the game's factory does.
class GameResources {
public:
    class Factory : public IxoFactory {
    public:
        explicit Factory(IxoResourceMgr* manager) : IxoFactory(manager) {}
        IxoResource* newResource(int32_t id) override
        {
            auto file = files.find(id);
            if (file == files.end())
                return nullptr;
            return new IxoFileResource(id, nullptr, new IxoString(file->second.c_str(), 0), manager());
        }
        std::map<int32_t, std::string> files;
    };

    // A rule file under a packed name: stored inverted, as the build packs it.
    void addRuleFile(int32_t id, const std::string& name, std::vector<uint8_t> bytes)
    {
        for (uint8_t& b : bytes)
            b = uint8_t(255 - b);
        addPackedFile(id, name, std::move(bytes));
    }
    // A file already packed (such as one the build wrote), stored as it is.
    void addPackedFile(int32_t id, const std::string& name, std::vector<uint8_t> bytes)
    {
        os.addFile(name, std::move(bytes));
        factory.files[id] = name;
    }
    IxoResource* resource(int32_t id) { return manager.loadResourceBlocking(id); }

    PloFakeOS      os;
    IxoResourceMgr manager;
    Factory        factory{&manager};
};

// One mode as the game's factory makes its session: the rule resource's id and file, and the
// playfield d-entries of its lines and of its rate.
struct ModeSetup {
    int         mode;
    int32_t     ruleId;
    const char* ruleFile;
    int         linesIndex;
    int         rateIndex;
};

// Parameterised tests name the mode by its rule file.
inline void PrintTo(const ModeSetup& setup, std::ostream* out)
{
    *out << setup.ruleFile;
}

inline const ModeSetup cModes[] = {
    {0, 1003, "QPF_m.gvr", 20, 21},
    {1, 1000, "QPF_c.gvr", 20, 21},
    {2, 1001, "QPF_s.gvr", 20, 20},
    {3, 1002, "QPF_ms.gvr", 20, 20},
};

// The rule file a mode's session reads. Until the modes' own rule files are built, every mode
// plays the small rule file; pointing the tests at the built files means reading them here.
inline std::vector<uint8_t> ruleFileOf(const ModeSetup&)
{
    return smallRuleFile();
}

// A session of a mode made from its rule resource through the fake platform.
class ModeGame {
public:
    explicit ModeGame(const ModeSetup& setup = cModes[0])
    {
        resources.addRuleFile(setup.ruleId, setup.ruleFile, ruleFileOf(setup));
        game = std::make_unique<RecordingGame>(setup.mode, resources.resource(setup.ruleId), setup.linesIndex,
                                               setup.rateIndex);
    }

    GameResources                  resources;
    std::unique_ptr<RecordingGame> game;
};
