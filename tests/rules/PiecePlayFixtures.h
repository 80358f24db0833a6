// A small match for the piece tests: a rule set written with the writer and read back, a player
// with a scripted input source, and a trace of every listener call.
#pragma once

#include "tests/support/PloTraceListener.h"

#include "rules/format/KorPloMemoryReader.h"
#include "rules/format/QpfWriter.h"
#include "rules/input/KorPloInputSource.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/match/qePhase.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Answers from a byte of held keys the test sets, and writes one letter per query asked.
class ScriptedInput : public KorPloInputSource {
public:
    bool isMoveLeft() override { return ask('L', kMoveLeft); }
    bool isMoveRight() override { return ask('R', kMoveRight); }
    bool isRotateRight() override { return ask('r', kRotateRight); }
    bool isRotateLeft() override { return ask('l', kRotateLeft); }
    bool isSoftDrop() override { return ask('s', kSoftDrop); }
    bool isHardDrop() override { return ask('h', kHardDrop); }
    bool isHold() override { return ask('H', kHold); }
    void beginStep() override { mQueries += '|'; }
    void beginTick() override { ++mTicks; }

    uint8_t     mHeld = 0;
    std::string mQueries;
    int         mTicks = 0;

private:
    bool ask(char letter, uint8_t bit)
    {
        mQueries += letter;
        return (mHeld & bit) != 0;
    }
};

// Stands in for the field phases: the piece cycle goes straight back to generation.
class NextPiecePhase : public qePhase {
public:
    int tick(qeScriptContext* context, int) override
    {
        context->playfield->setPhase(qePlayfield::kPhaseGeneration);
        return 0;
    }
};

// One piece definition: its minos in the stored grid, and per direction its marks (column,
// row) and rotation list.
struct PieceDraft {
    uint32_t                         id = 1;
    std::vector<std::pair<int, int>> cells;
    int8_t                           markCount = 0;
    std::vector<std::pair<int, int>> marks[4];
    std::vector<uint8_t>             rotations[4];
};

class PiecePlay {
public:
    static constexpr uint32_t cMinoId = 1;

    // A field of width x 2 * visibleHeight cells. Every timing starts at zero; the test sets
    // the source rule set's expressions and records before build().
    PiecePlay(int width, int visibleHeight)
    {
        auto mino = std::make_unique<qeMino>();
        mino->setId(cMinoId);
        mino->mKindBits = 1;
        mMino           = mino.get();
        mSource.mMinos.append(std::move(mino));
        mSource.mMinos.complete();
        mSource.mPlayfieldData.mWidth  = width;
        mSource.mPlayfieldData.mHeight = 2 * visibleHeight;
        mSource.mGameData.mQueueLength = 3;
        mSource.mControls.mEnableHold.compileText("1");
        mSource.mControls.mEnableHardDrop.compileText("1");
        mSource.mLock.mVersion = qeLockPhase::kResetModeVersion;
    }

    qeRuleSet& source() { return mSource; }

    // With the field phases the rule file also holds the animations, the patterns and the
    // chunks of phases 4 to 10, and the match runs them; without, the piece cycle goes straight
    // back to generation.
    bool mFieldPhases = false;
    // What the match start reported, before build() cleared the trace.
    std::vector<std::string> mStartTrace;

    void addPiece(const PieceDraft& draft)
    {
        auto piece = std::make_unique<qePlomirino>();
        piece->setId(draft.id);
        piece->mWeight = 1;
        for (auto [x, y] : draft.cells)
            piece->mGrid[y][x] = mMino;
        piece->mMarkCount = draft.markCount;
        for (int d = 0; d < 4; ++d) {
            for (size_t k = 0; k < draft.marks[d].size(); ++k) {
                piece->mMarkColumns[d][k] = static_cast<uint8_t>(draft.marks[d][k].first);
                piece->mMarkRows[d][k]    = static_cast<uint8_t>(draft.marks[d][k].second);
            }
            for (size_t k = 0; k < draft.rotations[d].size(); ++k)
                piece->mRotations[d][k] = draft.rotations[d][k];
        }
        piece->computeRowMasks();
        mSource.mPieces.append(std::move(piece));
    }

    // The source rule set as a rule file.
    std::vector<uint8_t> ruleFile() const
    {
        qeEmitPlan plan;
        plan.keep = {qeTag("mino"), qeTag("plom"), qeTag("fldd"), qeTag("ctrl"), qeTag("data"),
                     qeTag("pcev"), qeTag("pgen"), qeTag("pfal"), qeTag("plok")};
        if (mFieldPhases)
            plan.keep.insert(plan.keep.end(),
                             {qeTag("anim"), qeTag("ptrn"), qeTag("ppat"), qeTag("ptr8"), qeTag("panm"),
                              qeTag("pelm"), qeTag("psol"), qeTag("pgvt"), qeTag("pcmp")});
        QpfWriter out;
        mSource.emit(out, plan);
        return out.data();
    }

    // Writes and reads the rules, makes the match and starts it; the first step then generates.
    bool build(uint16_t seed = 1)
    {
        const std::vector<uint8_t> bytes = ruleFile();
        KorPloMemoryReader         reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!mRules.load(reader, nullptr))
            return false;
        mMatch     = std::make_unique<qePlayfield>(mRules);
        auto input = std::make_unique<ScriptedInput>();
        mInput     = input.get();
        mPlayer.setInputSource(std::move(input));
        mPlayer.reset(nullptr, 0);
        mMatch->startMatch(&mPlayer, &mTrace, seed, false, 0);
        if (!mFieldPhases)
            mMatch->setPhaseObject(qePlayfield::kPhasePattern, &mNextPiece);
        mStartTrace = mTrace.lines();
        mTrace.clear();
        return true;
    }

    void step(int count = 1)
    {
        for (int k = 0; k < count; ++k)
            mMatch->step(qePlayfield::kStepMs);
    }
    // Steps until the phase is reached, at most limit steps; answers the steps made.
    int stepUntilPhase(int phase, int limit = 1000)
    {
        int k = 0;
        while (mMatch->phaseId() != phase && k < limit) {
            step();
            ++k;
        }
        return k;
    }

    qePlayfield&      match() { return *mMatch; }
    qePlayer&         player() { return mPlayer; }
    qePiece*          piece() { return mPlayer.activePiece(); }
    ScriptedInput&    input() { return *mInput; }
    PloTraceListener& trace() { return mTrace; }
    const qeMino*     mino() const { return mMino; }
    qeRuleSet&        rules() { return mRules; }
    // Puts a mino into the field.
    void block(int x, int y) { mMatch->setCell(x, y, mMino, 0, 0, 0); }

private:
    qeRuleSet                    mSource;
    qeRuleSet                    mRules;
    const qeMino*                mMino = nullptr;
    std::unique_ptr<qePlayfield> mMatch;
    qePlayer                     mPlayer;
    ScriptedInput*               mInput = nullptr; // owned by the player
    PloTraceListener             mTrace;
    NextPiecePhase               mNextPiece;
};

// The domino used by most tests: two minos side by side in direction 0, upright in direction
// 1, with mark 0 on the left (upper) mino. Mark 1 sits one column right of mark 0 in
// direction 1 only, so rotation-list entry 1 turns the piece one column to the left of where
// entry 0 would.
inline PieceDraft domino()
{
    PieceDraft draft;
    draft.id        = 1;
    draft.cells     = {{3, 3}, {4, 3}};
    draft.markCount = 2;
    // Direction d turns the stored grid clockwise d times: the minos sit at
    // d0 (3,3),(4,3)  d1 (3,3),(3,4)  d2 (3,3),(2,3)  d3 (3,3),(3,2).
    draft.marks[0] = {{3, 3}, {3, 3}};
    draft.marks[1] = {{3, 3}, {4, 3}};
    draft.marks[2] = {{3, 3}, {3, 3}};
    draft.marks[3] = {{3, 3}, {3, 3}};
    for (auto& list : draft.rotations)
        list = {0, 1};
    return draft;
}
