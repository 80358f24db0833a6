// qeRuleSet chunk table: which loader reads each top-level tag of a rule file.
#include "rules/format/KorPloInputStream.h"
#include "rules/match/qeRuleSet.h"

namespace {

const qeListChunk kMinoChunk{'m', "mino", "new qeMino failed"};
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

} // namespace

bool qeRuleSet::loadChunk(uint32_t tag, KorPloInputStream& in, void* context, bool& known)
{
    known = true;
    switch (tag) {
    case qeTag("mino"):
        // The pair tables index minos by a signed byte, so the list refuses the mino after the
        // last one that fits, before reading it.
        return loadListChunk(
            in, kMinoChunk.name, [&](uint16_t) { return mMinos.loadExtension(*this, in); },
            [&](uint8_t letter, uint16_t version) {
                if (letter != kMinoChunk.letter)
                    return qeListObject::NotMine;
                if (mMinos.count() >= qeMinoList::kMaxMinos) {
                    fail("the rule set holds more than %d minos", qeMinoList::kMaxMinos);
                    return qeListObject::Failed;
                }
                auto* mino = new (std::nothrow) qeMino();
                if (mino == nullptr) {
                    fail("%s", kMinoChunk.allocationFailure);
                    return qeListObject::Failed;
                }
                if (!mino->load(*this, in, version, context)) {
                    delete mino;
                    return qeListObject::Failed;
                }
                mMinos.append(mino);
                return qeListObject::Loaded;
            },
            [&] { mMinos.complete(); });
    case qeTag("plom"):
        return loadList<qePlomirino>(in, mPieces, kPieceChunk, context);
    case qeTag("seqs"):
        return loadList<qeSequence>(in, mSequences, kSequenceChunk, context);
    case qeTag("shap"):
        return loadList<qeShape>(in, mShapes, kShapeChunk, context);
    case qeTag("trsh"):
        return loadList<qeTrash>(in, mTrash, kTrashChunk, context);
    case qeTag("snds"):
        return loadList<qeSFX>(in, mSounds, kSoundChunk, context);
    case qeTag("song"):
        return loadList<qeSong>(in, mSongs, kSongChunk, context);
    case qeTag("anim"):
        return loadList<qeAnimation>(in, mAnimations, kAnimationChunk, context);
    case qeTag("lvls"):
        return loadList<qeLevel>(in, mLevels, kLevelChunk, context,
                                 [&](uint16_t version) { return mLevels.loadExtension(*this, in, version); });
    case qeTag("evnt"):
        return loadList<qeCustomEvent>(in, mEvents, kEventChunk, context);
    case qeTag("ptrn"):
        return mPatterns.load(*this, in);
    case qeTag("plyt"):
        return loadList<qeLayout>(in, mLayouts, kLayoutChunk, context);
    case qeTag("fldd"):
        return mPlayfieldData.load(*this, in);
    case qeTag("ctrl"):
        return mControls.load(*this, in);
    case qeTag("data"):
        return mGameData.load(*this, in, context);
    case qeTag("pcev"):
        return mPieceEvents.load(*this, in);
    case qeTag("pgen"):
        return mGeneration.load(*this, in);
    case qeTag("pfal"):
        return mFalling.load(*this, in);
    case qeTag("plok"):
        return mLock.load(*this, in);
    case qeTag("ppat"):
        return mPattern.load(*this, in);
    case qeTag("ptr8"):
        return mIterate.load(*this, in);
    case qeTag("panm"):
        return mAnimate.load(*this, in);
    case qeTag("pelm"):
        return mEliminate.load(*this, in);
    case qeTag("psol"):
        return mSolidify.load(*this, in);
    case qeTag("pgvt"):
        return mGravity.load(*this, in);
    case qeTag("pcmp"):
        return mComplete.load(*this, in);
    default:
        known = false;
        return false;
    }
}

qePhase* qeRuleSet::phase(int id)
{
    switch (id) {
    case 1: return &mGeneration;
    case 2: return &mFalling;
    case 3: return &mLock;
    case 4: return &mPattern;
    case 5: return &mIterate;
    case 6: return &mAnimate;
    case 7: return &mEliminate;
    case 8: return &mSolidify;
    case 9: return &mGravity;
    case 10: return &mComplete;
    default: return nullptr;
    }
}
