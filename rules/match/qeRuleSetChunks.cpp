// qeRuleSet chunk table: every top-level tag of a rule file, its loader and its emitter, in file order.
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/match/qePhase.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>

namespace {

// Maps each top-level tag of a rule file to a loader, an emitter and a record count, in one table
// that reading and writing share. On loading, loadChunk finds the row of a tag and hands the
// stream to its loader, so the chunks may come in any order. On writing, emit walks the rows from
// top to bottom and leaves out those the plan and the record counts do not call for. The constants
// that follow give the lists their record letters, names and failure texts, and phase turns the
// phase numbers used by the table into the rule set's own objects.
const qeListChunk kMinoChunk{'m', "mino", "new qeMino failed"};
// Letters repeat between lists: 't' marks a piece here and a garbage block below, 's' a sequence,
// a shape or a sound. A letter therefore tells records apart only inside its own list, once the
// chunk's tag has picked the loader.
const qeListChunk kPieceChunk{'t', "plomirino", "new qePlomirino failed"};
const qeListChunk kSequenceChunk{'s', "sequence", "new qeSequence failed"};
const qeListChunk kShapeChunk{'s', "shape", "new qeShape failed"};
const qeListChunk kTrashChunk{'t', "trash", "new qeTrash failed"};
const qeListChunk kSoundChunk{'s', "sfx", "new qeSFX failed"};
const qeListChunk kSongChunk{'m', "song", "new qeSong failed"};
const qeListChunk kAnimationChunk{'a', "animation", "new qeAnimation failed"};
const qeListChunk kLevelChunk{'l', "level", "new qeLevel failed"};
const qeListChunk kEventChunk{'e', "customevent", "new qeCustomEvent failed"};
const qeListChunk kLayoutChunk{'L', "layout", "new qeLayout failed"};

using Rules = qeRuleSet;
using In    = KorPloInputStream;
using Plan  = qeEmitPlan;

// One top-level chunk. `count` is null for a record chunk, which is written (its tag, then the
// record) only when the plan keeps it; a list chunk, whose emitter writes the list header with
// the tag, is written when it holds records or the plan keeps it.
struct Chunk {
    const char* tag;
    // False means the load failed, and loadChunk passes that answer on unchanged. The context
    // matters only to loaders that hand it on; several rows leave it unnamed.
    bool (*load)(Rules& rules, In& in, void* context);
    void (*emit)(const Rules& rules, QpfWriter& out, const Plan& plan);
    // Null is also what makes emit write the tag itself. A list row left without a count would get
    // its tag twice, once from emit and once from its own beginList.
    int (*count)(const Rules& rules);
};

// Serves the lists whose records emit without a version. The cast is unchecked, so T has to be the
// type that the row's loader puts into the list.
template <class T>
void emitObjects(QpfWriter& out, const char* tag, const qeListChunk& chunk, uint16_t version,
                 const qeObjectList& list)
{
    // A kept list without records still gets its header and its end, with nothing between them.
    out.beginList(tag, version);
    for (qeObject* o = list.first(); o; o = o->next()) {
        out.letter(chunk.letter);
        static_cast<const T*>(o)->emit(out);
    }
    out.endList();
}

// The pair tables index minos by a signed byte, so the list refuses the mino after the last one
// that fits, before reading it.
bool loadMinos(Rules& rules, In& in, void* context)
{
    qeMinoList& minos = rules.mMinos;
    return rules.loadListChunk(
        in, kMinoChunk.name, [&](uint16_t) { return minos.loadExtension(rules, in); },
        [&](uint8_t letter, uint16_t version) {
            // A foreign letter is answered before anything of the record is read or allocated, and
            // as NotMine, which is distinct from a failure.
            if (letter != kMinoChunk.letter)
                return qeListObject::NotMine;
            // Tested before the append, so a list one short of kMaxMinos still takes a mino and a
            // full one refuses the next.
            if (minos.count() >= qeMinoList::kMaxMinos) {
                rules.fail("the rule set holds more than %d minos", qeMinoList::kMaxMinos);
                return qeListObject::Failed;
            }
            // The nothrow form gives null instead of throwing, which lets a lack of memory be
            // reported like any other load failure.
            std::unique_ptr<qeMino> mino(new (std::nothrow) qeMino());
            if (mino == nullptr) {
                rules.fail("%s", kMinoChunk.allocationFailure);
                return qeListObject::Failed;
            }
            if (!mino->load(rules, in, version, context))
                return qeListObject::Failed;
            // Appended only after its load succeeded: a mino that fails is freed by its unique_ptr
            // and never enters or counts in the list.
            minos.append(std::move(mino));
            return qeListObject::Loaded;
        },
        [&] { minos.complete(); });
}

void emitMinos(const Rules& rules, QpfWriter& out, const Plan& plan)
{
    out.beginList("mino", plan.minoVersion);
    // The list's extension stands between the header and the first record, and is written even
    // when there are no minos.
    rules.mMinos.emitExtension(out);
    for (qeObject* o = rules.mMinos.first(); o; o = o->next()) {
        out.letter(kMinoChunk.letter);
        // The header and every record must be given the same version, because the mino loader also
        // reads each record by a version.
        static_cast<const qeMino*>(o)->emit(out, plan.minoVersion);
    }
    out.endList();
}

// Separate from emitObjects because a piece's emitter takes the version, which has to match the
// one in the list header.
void emitPieces(const Rules& rules, QpfWriter& out, const Plan& plan)
{
    out.beginList("plom", plan.pieceVersion);
    for (qeObject* o = rules.mPieces.first(); o; o = o->next()) {
        out.letter(kPieceChunk.letter);
        static_cast<const qePlomirino*>(o)->emit(out, plan.pieceVersion);
    }
    out.endList();
}

void emitLevels(const Rules& rules, QpfWriter& out, const Plan& plan)
{
    out.beginList("lvls", plan.levelVersion);
    // Here the version shapes the list's extension only; the level records are written the same
    // way for every version.
    rules.mLevels.emitExtension(out, plan.levelVersion);
    for (qeObject* o = rules.mLevels.first(); o; o = o->next()) {
        out.letter(kLevelChunk.letter);
        static_cast<const qeLevel*>(o)->emit(out);
    }
    out.endList();
}

// The phase number is a template argument so that each instance is a plain function that fits the
// table's pointers. The result of phase is used unchecked, so an Id must be one that its switch
// knows.
template <int Id> bool loadPhase(Rules& rules, In& in, void*)
{
    return rules.phase(Id)->load(rules, in);
}
template <int Id> void emitPhase(const Rules& rules, QpfWriter& out, const Plan&)
{
    // Writes the record alone; emit has already put the tag in front of it.
    rules.phase(Id)->emit(out);
}

// Ids resolve only against records read before them: minos first, then the pieces and garbage
// blocks made of them, the playfield before anything sized by it, and layouts after the pieces
// they copy. The reader takes the chunks in any order; the writer keeps this one.
const Chunk kChunks[] = {
    {"mino", loadMinos, emitMinos, [](const Rules& r) { return r.mMinos.count(); }},
    {"plom", [](Rules& r, In& in, void* c) { return r.loadList<qePlomirino>(in, r.mPieces, kPieceChunk, c); },
     emitPieces, [](const Rules& r) { return r.mPieces.count(); }},
    {"trsh", [](Rules& r, In& in, void* c) { return r.loadList<qeTrash>(in, r.mTrash, kTrashChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         // The tag text must equal the one that opens the row: the plan is asked about the row's
         // tag, but this one lands in the file and picks the loader when it is read back.
         emitObjects<qeTrash>(out, "trsh", kTrashChunk, p.listVersion, r.mTrash);
     },
     [](const Rules& r) { return r.mTrash.count(); }},
    {"shap", [](Rules& r, In& in, void* c) { return r.loadList<qeShape>(in, r.mShapes, kShapeChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         emitObjects<qeShape>(out, "shap", kShapeChunk, p.listVersion, r.mShapes);
     },
     [](const Rules& r) { return r.mShapes.count(); }},
    {"seqs",
     [](Rules& r, In& in, void* c) { return r.loadList<qeSequence>(in, r.mSequences, kSequenceChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         emitObjects<qeSequence>(out, "seqs", kSequenceChunk, p.listVersion, r.mSequences);
     },
     [](const Rules& r) { return r.mSequences.count(); }},
    {"snds", [](Rules& r, In& in, void* c) { return r.loadList<qeSFX>(in, r.mSounds, kSoundChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         emitObjects<qeSFX>(out, "snds", kSoundChunk, p.listVersion, r.mSounds);
     },
     [](const Rules& r) { return r.mSounds.count(); }},
    {"song", [](Rules& r, In& in, void* c) { return r.loadList<qeSong>(in, r.mSongs, kSongChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         emitObjects<qeSong>(out, "song", kSongChunk, p.listVersion, r.mSongs);
     },
     [](const Rules& r) { return r.mSongs.count(); }},
    {"anim",
     [](Rules& r, In& in, void* c) { return r.loadList<qeAnimation>(in, r.mAnimations, kAnimationChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         emitObjects<qeAnimation>(out, "anim", kAnimationChunk, p.listVersion, r.mAnimations);
     },
     [](const Rules& r) { return r.mAnimations.count(); }},
    {"fldd", [](Rules& r, In& in, void*) { return r.mPlayfieldData.load(r, in); },
     [](const Rules& r, QpfWriter& out, const Plan&) { r.mPlayfieldData.emit(out); }, nullptr},
    // Sized from the playfield written before.
    {"ptrn", [](Rules& r, In& in, void*) { return r.mPatterns.load(r, in); },
     [](const Rules& r, QpfWriter& out, const Plan& p) { r.mPatterns.emit(out, p.listVersion); },
     [](const Rules& r) { return r.mPatterns.count(); }},
    {"plyt", [](Rules& r, In& in, void* c) { return r.loadList<qeLayout>(in, r.mLayouts, kLayoutChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         emitObjects<qeLayout>(out, "plyt", kLayoutChunk, p.listVersion, r.mLayouts);
     },
     [](const Rules& r) { return r.mLayouts.count(); }},
    {"lvls",
     [](Rules& r, In& in, void* c) {
         // The outer lambda captures nothing, as the table's function pointer requires. The inner
         // one may capture the rule set and the stream by reference, and passes on the version
         // because the level list's extension depends on it.
         return r.loadList<qeLevel>(in, r.mLevels, kLevelChunk, c, [&](uint16_t version) {
             return r.mLevels.loadExtension(r, in, version);
         });
     },
     emitLevels, [](const Rules& r) { return r.mLevels.count(); }},
    {"evnt",
     [](Rules& r, In& in, void* c) { return r.loadList<qeCustomEvent>(in, r.mEvents, kEventChunk, c); },
     [](const Rules& r, QpfWriter& out, const Plan& p) {
         emitObjects<qeCustomEvent>(out, "evnt", kEventChunk, p.listVersion, r.mEvents);
     },
     [](const Rules& r) { return r.mEvents.count(); }},
    {"ctrl", [](Rules& r, In& in, void*) { return r.mControls.load(r, in); },
     [](const Rules& r, QpfWriter& out, const Plan&) { r.mControls.emit(out); }, nullptr},
    {"data", [](Rules& r, In& in, void* c) { return r.mGameData.load(r, in, c); },
     [](const Rules& r, QpfWriter& out, const Plan&) { r.mGameData.emit(out); }, nullptr},
    {"pcev", [](Rules& r, In& in, void*) { return r.mPieceEvents.load(r, in); },
     [](const Rules& r, QpfWriter& out, const Plan&) { r.mPieceEvents.emit(out); }, nullptr},
    {"pgen", loadPhase<qePhase::kPhaseGeneration>, emitPhase<qePhase::kPhaseGeneration>, nullptr},
    {"pfal", loadPhase<qePhase::kPhaseFalling>, emitPhase<qePhase::kPhaseFalling>, nullptr},
    {"plok", loadPhase<qePhase::kPhaseLock>, emitPhase<qePhase::kPhaseLock>, nullptr},
    {"ppat", loadPhase<qePhase::kPhasePattern>, emitPhase<qePhase::kPhasePattern>, nullptr},
    {"ptr8", loadPhase<qePhase::kPhaseIterate>, emitPhase<qePhase::kPhaseIterate>, nullptr},
    {"panm", loadPhase<qePhase::kPhaseAnimate>, emitPhase<qePhase::kPhaseAnimate>, nullptr},
    {"pelm", loadPhase<qePhase::kPhaseEliminate>, emitPhase<qePhase::kPhaseEliminate>, nullptr},
    {"psol", loadPhase<qePhase::kPhaseSolidify>, emitPhase<qePhase::kPhaseSolidify>, nullptr},
    {"pgvt", loadPhase<qePhase::kPhaseGravity>, emitPhase<qePhase::kPhaseGravity>, nullptr},
    {"pcmp", loadPhase<qePhase::kPhaseComplete>, emitPhase<qePhase::kPhaseComplete>, nullptr},
};

} // namespace

bool qeEmitPlan::keeps(uint32_t tag) const
{
    // With an empty keep list this is false for every tag, so only lists that hold records get
    // written.
    return std::find(keep.begin(), keep.end(), tag) != keep.end();
}

bool qeRuleSet::loadChunk(uint32_t tag, KorPloInputStream& in, void* context, bool& known)
{
    // The first row with the tag wins, so a second row with the same tag would never be reached.
    for (const Chunk& chunk : kChunks)
        if (qeTagOf(chunk.tag) == tag) {
            // Set before the loader runs: both an unknown tag and a failed load answer false, and
            // only this flag tells the caller which one it was.
            known = true;
            return chunk.load(*this, in, context);
        }
    known = false;
    return false;
}

bool qeRuleSet::emit(QpfWriter& out, const qeEmitPlan& plan) const
{
    out.magic();
    for (const Chunk& chunk : kChunks) {
        if (chunk.count == nullptr) {
            // For example, with three minos and an empty keep list, "mino" is written but "fldd"
            // is not; once "fldd" is in the list, its tag and record follow in table order.
            if (plan.keeps(qeTagOf(chunk.tag))) {
                out.tag(chunk.tag);
                chunk.emit(*this, out, plan);
            }
        } else if (plan.keeps(qeTagOf(chunk.tag)) || chunk.count(*this) > 0) {
            // No tag is written here, since the list emitters begin with their own header.
            chunk.emit(*this, out, plan);
        }
    }
    out.finish();
    // The emitters return nothing and the loop does not stop at a problem, so the writer is asked
    // once at the end. On false, output has already been produced.
    return out.ok();
}

// The pointers lead to members of the rule set and last only as long as it does. The const
// overload comes through here with a const_cast, so this function must not change anything.
qePhase* qeRuleSet::phase(int id)
{
    switch (id) {
    case qePhase::kPhaseGeneration:
        return &mGeneration;
    case qePhase::kPhaseFalling:
        return &mFalling;
    case qePhase::kPhaseLock:
        return &mLock;
    case qePhase::kPhasePattern:
        return &mPattern;
    case qePhase::kPhaseIterate:
        return &mIterate;
    case qePhase::kPhaseAnimate:
        return &mAnimate;
    case qePhase::kPhaseEliminate:
        return &mEliminate;
    // The cases follow the phase numbers, which puts solidify eighth, between eliminate and
    // gravity, although its member is declared right after the lock phase.
    case qePhase::kPhaseSolidify:
        return &mSolidify;
    case qePhase::kPhaseGravity:
        return &mGravity;
    case qePhase::kPhaseComplete:
        return &mComplete;
    default:
        return nullptr;
    }
}
