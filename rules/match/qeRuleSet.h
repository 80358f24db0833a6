// qeRuleSet: everything one rule file defines, and the reader of the rule-file container.
#pragma once

#include "rules/data/qeAnimation.h"
#include "rules/data/qeControlsData.h"
#include "rules/data/qeCustomEvent.h"
#include "rules/data/qeGameData.h"
#include "rules/data/qeLayout.h"
#include "rules/data/qeLevel.h"
#include "rules/data/qeLoadReport.h"
#include "rules/data/qeMino.h"
#include "rules/data/qePieceEvents.h"
#include "rules/data/qePlayfieldData.h"
#include "rules/data/qePlomirino.h"
#include "rules/data/qeSFX.h"
#include "rules/data/qeSequence.h"
#include "rules/data/qeShape.h"
#include "rules/data/qeSong.h"
#include "rules/data/qeTrash.h"
#include "rules/format/qeObject.h"
#include "rules/format/qeTag.h"
#include "rules/match/qeFallingPhase.h"
#include "rules/match/qeFieldPhases.h"
#include "rules/match/qeGenerationPhase.h"
#include "rules/match/qeLockPhase.h"
#include "rules/match/qePattern.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KorPloInputStream;
class QpfWriter;
class qePlayfield;

// The rule set reads a rule file chunk by chunk; how a record loader takes part is told in
// rules/data/qeLoadReport.h, the interface the rule set gives every loader.

// What qeRuleSet::emit writes besides the list chunks that hold records: the chunks named in
// `keep` (a list chunk even when empty; a record chunk, such as "fldd" or a phase, only then),
// and the chunk versions of the lists.
struct qeEmitPlan {
    std::vector<uint32_t> keep; // chunk tags (qeTag)
    uint16_t              minoVersion  = qeMino::kChunkVersion;
    uint16_t              pieceVersion = qePlomirino::kChunkVersion;
    uint16_t              levelVersion = 1; // qeLevelList::kListScriptsVersion adds the list's scripts
    uint16_t              listVersion  = 1; // every other list, whose version changes nothing

    bool keeps(uint32_t tag) const;
};

class qeRuleSet : public qeLoadReport {
public:
    // The largest rule file anyone reads: the game's are a few kilobytes, so a file this long is
    // no rule file of ours and is refused before it is read.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Receives every load report: the format text and its arguments, and the user value given
    // with the callback.
    using ErrorCallback = void (*)(const qeRuleSet& rules, const char* format, va_list args, void* user);

    qeRuleSet();
    ~qeRuleSet();
    qeRuleSet(const qeRuleSet&)            = delete;
    qeRuleSet& operator=(const qeRuleSet&) = delete;

    // Rewinds the stream, checks the magic and reads chunks up to the end tag. Answers false on
    // the first failure, after reporting it; what was read before it stays. The context is
    // handed to the loaders that prepare media handles (null in the game).
    bool load(KorPloInputStream& in, void* context);

    // Writes the whole rule file through its records' emitters: the magic, the chunks the plan
    // asks for in the order of the rule set's chunk table (qeRuleSetChunks.cpp, the one the
    // reader dispatches from), the end tag and padding. Answers false when a text was too long
    // for its field.
    bool emit(QpfWriter& out, const qeEmitPlan& plan) const;

    void setErrorCallback(ErrorCallback callback, void* user);
    // A ready callback that writes each report into the debug log.
    static void logToDebug(const qeRuleSet& rules, const char* format, va_list args, void* user);

    // The last report, formatted; empty when nothing was reported. The session shows it when it
    // refuses broken rules.
    const std::string& lastReport() const { return mLastReport; }

    // A new match for these rules: the field's size and the queue length from the rule data.
    // The session makes one and restarts it for every game and replay.
    std::unique_ptr<qePlayfield> createPlayfield();

    // ---- Records and lists of the rule set ----
    // In the order of the rule set's table, so they are destroyed in reverse: layouts (which
    // hold piece copies) go before the pieces and minos they point at. Patterns, the ten phases
    // and the piece events join them with their own classes.

    qeMinoList        mMinos;         // "mino"
    qeObjectList      mPieces;        // "plom": qePlomirino definitions
    qeObjectList      mSequences;     // "seqs": qeSequence
    qeSFXList         mSounds;        // "snds"
    qeSongList        mSongs;         // "song"
    qeObjectList      mShapes;        // "shap": qeShape
    qeObjectList      mTrash;         // "trsh": qeTrash garbage blocks
    qeLevelList       mLevels;        // "lvls"
    qeObjectList      mAnimations;    // "anim": qeAnimation
    qePatternList     mPatterns;      // "ptrn": qePatternRecursive, qePatternShape
    qeGenerationPhase mGeneration;    // "pgen", phase 1
    qeFallingPhase    mFalling;       // "pfal", phase 2
    qeLockPhase       mLock;          // "plok", phase 3
    qeSolidifyPhase   mSolidify;      // "psol", phase 8
    qePatternPhase    mPattern;       // "ppat", phase 4
    qeIteratePhase    mIterate;       // "ptr8", phase 5
    qeAnimatePhase    mAnimate;       // "panm", phase 6
    qeEliminatePhase  mEliminate;     // "pelm", phase 7
    qeGravityPhase    mGravity;       // "pgvt", phase 9
    qeCompletePhase   mComplete;      // "pcmp", phase 10
    qePlayfieldData   mPlayfieldData; // "fldd"
    qePieceEvents     mPieceEvents;   // "pcev"
    qeControlsData    mControls;      // "ctrl"
    qeGameData        mGameData;      // "data"
    qeCustomEventList mEvents;        // "evnt"
    qeObjectList      mLayouts;       // "plyt": qeLayout

    // The phase object of a phase number 1..10; null for any other number.
    qePhase*       phase(int id);
    const qePhase* phase(int id) const { return const_cast<qeRuleSet*>(this)->phase(id); }

    const qePlomirino* pieceDefinition(uint32_t id) const { return mPieces.findById<const qePlomirino>(id); }
    const qeAnimation* animation(uint32_t id) const { return mAnimations.findById<const qeAnimation>(id); }
    const qeTrash*     garbageBlock(uint32_t id) const { return mTrash.findById<const qeTrash>(id); }
    const qeLayout*    layout(uint32_t id) const { return mLayouts.findById<const qeLayout>(id); }

    // The pattern phase's work: every enabled pattern runs, the others run their requests.
    bool applyPatterns(qeScriptContext& context) const { return mPatterns.applyPatterns(context); }
    // The first pattern with the name hash is requested at (x, y), inside the field only.
    void requestPattern(uint32_t nameHash, int x, int y) const { mPatterns.requestPattern(nameHash, x, y); }

    const qeMinoList&   minos() const override { return mMinos; }
    const qeObjectList& pieces() const override { return mPieces; }

protected:
    // Keeps the formatted text as the last report and hands the report to the error callback.
    void report(const char* format, va_list args) override;

private:
    // Dispatches one top-level tag to its loader. Sets `known` false for a tag that no loader
    // takes (the caller reports it).
    bool loadChunk(uint32_t tag, KorPloInputStream& in, void* context, bool& known);

    ErrorCallback mErrorCallback = nullptr;
    void*         mErrorUser     = nullptr;
    std::string   mLastReport;
};
