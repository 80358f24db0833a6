// qeRuleEmitter: fills a rule set from a rule model and writes it through the records' emitters.
#include "tools/rulec/qeRuleEmitter.h"

#include "rules/format/QpfWriter.h"
#include "rules/lang/qeScript.h"
#include "rules/match/qePattern.h"
#include "rules/match/qeRuleSet.h"

namespace {

// A field the source left out is written as the loader's own default would read.
constexpr const char* kAlwaysEnabled = "1";

// Id 0 marks an empty cell and gives null without a lookup. Other ids are searched in the rule
// set's own mino list, so buildMinos() must have run first. The pointer refers to that list's
// record, not to a copy.
const qeMino* minoOf(const qeRuleSet& rules, uint32_t id)
{
    return id == 0 ? nullptr : rules.mMinos.find(id);
}

// A script the source left out is not compiled at all, so it stays as its constructor made it.
void compile(qeScript& script, const qeModelScript& source)
{
    if (source.present)
        script.compileText(source.text().c_str());
}

// There are three outcomes: a present expression is compiled from its own text, a missing one from
// the absent text if the caller gave one, and otherwise the expression is left untouched. A source
// without an enableHold setting, for example, compiles "1".
void compile(qeExpression& expression, const qeModelExpression& source, const char* absent = nullptr)
{
    if (source.present)
        expression.compileText(source.text.c_str());
    else if (absent)
        expression.compileText(absent);
}

// Phases are numbered from 1 in the rule set but stored from 0 in the model, so s[0] is phase 1
// and s[8] is phase 9. The loop fills the begin and end scripts that the phases have in common,
// and the blocks after it add what is special to one phase. Phase 4, s[3], has no such block and
// gets the two scripts only.
void buildPhases(const qeRuleModel& m, qeRuleSet& rules)
{
    for (int n = 1; n <= qeModelPhase::kCount; ++n) {
        const qeModelPhase& s     = m.phases[n - 1];
        qePhase*            phase = rules.phase(n);
        compile(phase->mBegin, s.begin);
        compile(phase->mEnd, s.end);
    }
    const qeModelPhase* s          = m.phases;
    qeGenerationPhase&  generation = rules.mGeneration;
    compile(generation.mDelay, s[0].delay);
    compile(generation.mStartX, s[0].startX);
    compile(generation.mStartY, s[0].startY);
    generation.mRotationMode = s[0].rotationMode;
    qeFallingPhase& falling  = rules.mFalling;
    compile(falling.mFallSpeed, s[1].fallSpeed);
    compile(falling.mSoftSpeed, s[1].softSpeed);
    compile(falling.mTolerance, s[1].tolerance);
    compile(falling.mHardSpeed, s[1].hardSpeed);
    qeLockPhase& lock = rules.mLock;
    // The version is set whatever the source says, so the lock record has the same format in each
    // emitted rule file.
    lock.mVersion     = qeLockPhase::kResetModeVersion;
    compile(lock.mDelay, s[2].delay);
    lock.mResetMode = s[2].resetMode;
    compile(lock.mExtendedCount, s[2].extendedCount);
    qeIteratePhase& iterate = rules.mIterate;
    // Index i ties the parallel arrays of the phase together: mask, script and run expression at
    // one index describe one iterator, so they must be filled from the same model entry.
    for (int i = 0; i < qeIteratePhase::kIterators; ++i) {
        const qeModelIterator& it = s[4].iterators[i];
        iterate.mAllMinos[i]      = it.allMinos;
        iterate.mMinoMask[i]      = it.minoMask;
        compile(iterate.mMinoIterate[i], it.script);
        // The flag is carried beside the expression because compile() leaves a missing expression
        // untouched, which by itself would not tell a reader whether the source gave one.
        iterate.mHasRunExpression[i] = it.hasRunExpression;
        compile(iterate.mRunExpression[i], it.runExpression);
    }
    // A missing reference is written as id 0, whatever its id field holds. The same rule is used
    // for mutation targets, level garbage, playfield garbage and pattern shapes.
    rules.mAnimate.mAnimationId = s[5].animation.present ? s[5].animation.id : 0;
    qeEliminatePhase& eliminate = rules.mEliminate;
    compile(eliminate.mCollapseScript, s[6].collapse);
    compile(eliminate.mFallSpeed, s[6].fallSpeed);
    compile(eliminate.mFallScript, s[6].fall);
    eliminate.mNoCollapse = s[6].noCollapse;
    compile(eliminate.mLandScript, s[6].land);
    qeSolidifyPhase& solidify = rules.mSolidify;
    solidify.mVersion         = qeSolidifyPhase::kPerCellVersion;
    // This phase has room for one iterator, so only entry 0 of the model's iterators is read, and
    // its run expression is not carried over.
    solidify.mAllMinos        = s[7].iterators[0].allMinos;
    solidify.mMinoMask        = s[7].iterators[0].minoMask;
    compile(solidify.mMinoIterate, s[7].iterators[0].script);
    qeGravityPhase& gravity = rules.mGravity;
    gravity.mEnabled        = s[8].enabled;
    compile(gravity.mFallSpeed, s[8].fallSpeed);
    compile(gravity.mLandScript, s[8].land);
}

// The mino list with its relation table; every later record refers to minos by id.
void buildMinos(const qeRuleModel& m, qeRuleSet& rules)
{
    qeMinoList& minos      = rules.mMinos;
    minos.mStickNeedsEqual = m.relations.stickNeedsEqual;
    minos.mJoinNeedsEqual  = m.relations.joinNeedsEqual;
    // The table is copied cell by cell in the same index order. Nothing here mirrors it, so
    // codes[i][j] and codes[j][i] may differ.
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            minos.mRelations[i][j] = m.relations.codes[i][j];
    for (const qeModelMino& s : m.minos) {
        // The record is filled completely before append() hands it to the list; this function
        // keeps no pointer to it afterwards. The other builders follow the same pattern.
        auto* mino = new qeMino();
        mino->setName(s.name.c_str());
        mino->setId(s.id);
        mino->mKindBits = s.kindBits;
        for (int i = 0; i < qeModelMino::kFileDCount; ++i)
            mino->mD[i] = s.d[i];
        mino->mNormalImageName    = s.image;
        // The flag decides, not the text: without it an empty name is stored even if the model's
        // string holds something.
        mino->mLockedImageName    = s.hasLockedImage ? s.lockedImage : "";
        mino->mDyingImageName     = s.hasDyingImage ? s.dyingImage : "";
        mino->mAnchored           = s.anchored;
        mino->mDealMutationTarget = s.dealTarget.present ? s.dealTarget.id : 0;
        mino->mDealMutationChance = s.dealChance;
        mino->mMutateTarget       = s.mutateTarget.present ? s.mutateTarget.id : 0;
        minos.append(mino);
    }
    // Runs once, after the last append and before other records look up minos. A mino appended
    // later would not be covered by this call.
    minos.complete();
}

// The records made of minos: piece definitions, garbage blocks and shapes.
void buildPieces(const qeRuleModel& m, qeRuleSet& rules)
{
    for (const qeModelPiece& s : m.pieces) {
        auto* piece = new qePlomirino();
        piece->setName(s.name.c_str());
        piece->setId(s.id);
        piece->mWeight = s.weight;
        // The row index comes first in both grids. An id of 0 becomes a null cell.
        for (int y = 0; y < qeModelPiece::kSize; ++y)
            for (int x = 0; x < qeModelPiece::kSize; ++x)
                piece->mGrid[y][x] = minoOf(rules, s.grid[y][x]);
        // The count is narrowed to 8 bits, while the loops below copy the full set of slots for
        // each direction, including those beyond the count.
        piece->mMarkCount = int8_t(s.markCount);
        for (int d = 0; d < qeModelPiece::kDirections; ++d)
            for (int k = 0; k < qeModelPiece::kMarkSlots; ++k) {
                piece->mMarkColumns[d][k] = s.markColumns[d][k];
                piece->mMarkRows[d][k]    = s.markRows[d][k];
                piece->mRotations[d][k]   = s.rotations[d][k];
            }
        // Must follow the grid loop, since masks computed earlier would describe a grid that is
        // not filled yet.
        piece->computeRowMasks();
        rules.mPieces.append(piece);
    }
    for (const qeModelGarbage& s : m.garbage) {
        auto* block = new qeTrash();
        block->setName(s.name.c_str());
        block->setId(s.id);
        block->mWidth  = s.width;
        block->mHeight = s.height;
        // Empty cells are pushed as null instead of being skipped. The list is flat, so leaving
        // one out would shift the cells after it and break the match with the width and height.
        for (uint32_t id : s.cells)
            block->mCells.push_back(minoOf(rules, id));
        rules.mTrash.append(block);
    }
    for (const qeModelShape& s : m.shapes) {
        auto* shape = new qeShape();
        shape->setName(s.name.c_str());
        shape->setId(s.id);
        // Unlike a piece grid, the stamp takes the model's numbers as they are, without turning
        // them into mino pointers.
        for (int y = 0; y < qeModelShape::kSize; ++y)
            for (int x = 0; x < qeModelShape::kSize; ++x)
                shape->mStamp[y][x] = s.stamp[y][x];
        shape->mAnchorColumn = s.anchorColumn;
        shape->mAnchorRow    = s.anchorRow;
        rules.mShapes.append(shape);
    }
}

// The records of names and media: sequences, sounds, songs and animations.
void buildLists(const qeRuleModel& m, qeRuleSet& rules)
{
    for (const qeModelSequence& s : m.sequences) {
        auto* sequence = new qeSequence();
        sequence->setName(s.name.c_str());
        sequence->setId(s.id);
        // A sequence stores ids, not pointers, so no lookup happens here. Source order and repeats
        // are kept: pieces 2, 5, 2 give three entries.
        for (const qeModelRef& r : s.pieces)
            sequence->mIds.push_back(r.id);
        rules.mSequences.append(sequence);
    }
    for (const qeModelMedia& s : m.sounds) {
        auto* sound = new qeSFX();
        sound->setName(s.name.c_str());
        sound->setId(s.id);
        sound->mSoundName = s.file;
        rules.mSounds.append(sound);
    }
    for (const qeModelMedia& s : m.songs) {
        auto* song = new qeSong();
        song->setName(s.name.c_str());
        song->setId(s.id);
        song->mMusicName = s.file;
        rules.mSongs.append(song);
    }
    for (const qeModelAnimation& s : m.animations) {
        auto* animation = new qeAnimation();
        animation->setName(s.name.c_str());
        animation->setId(s.id);
        animation->mFrameCount = s.frames;
        // Derived from the frame count here, so the two fields cannot disagree.
        animation->mDuration   = qeAnimation::durationOf(s.frames);
        compile(animation->mScript, s.script);
        rules.mAnimations.append(animation);
    }
}

// Layouts, whose pieces are copies of the definitions built before.
void buildLayouts(const qeRuleModel& m, qeRuleSet& rules, qeDiagnostics& diagnostics)
{
    for (const qeModelLayout& s : m.layouts) {
        auto* layout = new qeLayout();
        layout->setName(s.name.c_str());
        layout->setId(s.id);
        layout->mWidth  = s.width;
        layout->mHeight = s.height;
        // A cell without a mino still takes its place in the list, with a null pointer beside its
        // value, flags and masks.
        for (const qeModelLayoutCell& c : s.cells)
            layout->mCells.push_back({minoOf(rules, c.mino), c.value, c.flags, c.joinMask, c.stickMask});
        for (const qeModelLayoutPiece& p : s.pieces) {
            // Looks among the definitions that buildPieces() appended, so layouts have to be built
            // after pieces.
            const qePlomirino* definition = rules.pieceDefinition(p.piece.id);
            // An unknown id is reported at the place of the reference and the loop goes on, so one
            // run can report several. The layout is then short of that piece, but build() returns
            // false because of the error.
            if (definition == nullptr) {
                diagnostics.error(p.piece.where, "no piece has id " + std::to_string(p.piece.id));
                continue;
            }
            // The layout gets a piece of its own, so the cell changes below do not reach the
            // shared definition or other layouts that use it.
            std::unique_ptr<qePlomirino> copy = qePlomirino::copyForLayout(*definition, rules.mMinos);
            // The layout's grid is laid over the copy, and 0 means no change. Where the definition
            // has mino 3, a 0 keeps mino 3 and a 5 replaces it with mino 5; a layout therefore
            // cannot empty a cell this way.
            for (int y = 0; y < qeModelPiece::kSize; ++y)
                for (int x = 0; x < qeModelPiece::kSize; ++x)
                    if (p.grid[y][x] != 0)
                        copy->mGrid[y][x] = minoOf(rules, p.grid[y][x]);
            // Done after the overlay, because the replaced minos can change the masks.
            copy->computeMasks(rules.mMinos);
            layout->mPieces.push_back(std::move(copy));
        }
        rules.mLayouts.append(layout);
    }
}

// The level list with its scripts, and the custom events.
void buildLevels(const qeRuleModel& m, qeRuleSet& rules)
{
    // These belong to the list itself, not to one level. emit() chooses the list version that has
    // room for them when the source has a level list.
    compile(rules.mLevels.mStartScript, m.levelListStart);
    compile(rules.mLevels.mEndScript, m.levelListEnd);
    for (const qeModelLevel& s : m.levels) {
        auto* level = new qeLevel();
        level->setName(s.name.c_str());
        level->setId(s.id);
        level->mGarbageBlockId = s.garbage.present ? s.garbage.id : 0;
        compile(level->mBeginScript, s.begin);
        compile(level->mEndScript, s.end);
        rules.mLevels.append(level);
    }
    for (const qeModelEvent& s : m.events) {
        auto* event = new qeCustomEvent();
        event->setName(s.name.c_str());
        event->setId(s.id);
        event->mMode = s.mode;
        compile(event->mExecTime, s.time);
        compile(event->mScript, s.script);
        rules.mEvents.append(event);
    }
}

// The single records: the playfield, the controls and the game data.
void buildSettings(const qeRuleModel& m, qeRuleSet& rules)
{
    qePlayfieldData& field = rules.mPlayfieldData;
    field.mWidth           = m.playfield.width;
    // The source states only the visible rows, and the stored height is twice that: 20 visible
    // rows give a height of 40. Code that reads mHeight must not take it for the visible part.
    field.mHeight          = 2 * m.playfield.visibleHeight;
    field.mGarbage1Mino    = m.playfield.garbage1.present ? m.playfield.garbage1.id : 0;
    compile(field.mGarbage1Count, m.playfield.garbage1Count);
    field.mGarbage2Mino = m.playfield.garbage2.present ? m.playfield.garbage2.id : 0;
    compile(field.mGarbage2Count, m.playfield.garbage2Count);

    qeControlsData& controls = rules.mControls;
    controls.mVersion        = qeRuleEmitter::kControlsVersion;
    controls.mMoveDelay      = m.controls.moveDelay;
    controls.mMoveRepeat     = m.controls.moveRepeat;
    controls.mRotateDelay    = m.controls.rotateDelay;
    controls.mRotateRepeat   = m.controls.rotateRepeat;
    compile(controls.mEnableHold, m.controls.enableHold, kAlwaysEnabled);
    compile(controls.mEnableHardDrop, m.controls.enableHardDrop, kAlwaysEnabled);

    qeGameData& game = rules.mGameData;
    game.mLevelMode  = m.gameData.levelMode;
    game.mBagMode    = m.gameData.bag;
    compile(game.mGameSecondScript, m.gameData.gameSecond);
    compile(game.mLevelSecondScript, m.gameData.levelSecond);
    game.mHasMediaName = m.gameData.hasMedia;
    game.mMediaName    = m.gameData.media;
    compile(game.mStartScript, m.gameData.start);
    compile(game.mTopOutScript, m.gameData.topOut);
    game.mQueueLength = m.gameData.queueLength;
}

// The patterns, connected or shaped.
void buildPatterns(const qeRuleModel& m, qeRuleSet& rules)
{
    for (const qeModelPattern& s : m.patterns) {
        // The two kinds of pattern are separate classes. Each branch sets the fields of its own
        // class while it still has the concrete pointer, and the shared fields are then set once
        // through the base pointer.
        qePattern* pattern = nullptr;
        if (s.shapeKind) {
            auto* stamp     = new qePatternShape();
            stamp->mShapeId = s.shape.present ? s.shape.id : 0;
            pattern         = stamp;
        } else {
            auto* connected           = new qePatternRecursive();
            connected->mDirectionCode = s.direction;
            // The direction set is worked out from the same code that is stored above, which keeps
            // the two in step.
            connected->mDirections    = qePatternRecursive::directionsOf(s.direction);
            compile(connected->mMinCount, s.minCount);
            pattern = connected;
        }
        pattern->setName(s.name.c_str());
        pattern->setId(s.id);
        pattern->mEnabled  = s.enabled;
        pattern->mMinoMask = s.minoMask;
        compile(pattern->mBegin, s.begin);
        compile(pattern->mPerMino, s.permino);
        compile(pattern->mEnd, s.end);
        pattern->mDistinctCount = s.distinctValues;
        rules.mPatterns.append(pattern);
    }
}

} // namespace

// Fills an empty rule set in an order that the lookups depend on: minos first, because pieces,
// garbage blocks and layouts point to them, and pieces before layouts, which copy them. The other
// steps store ids, text and numbers without looking anything up. The result reflects the
// diagnostics as a whole, so an error reported before this call also makes it false.
bool qeRuleEmitter::build(const qeRuleModel& m, qeRuleSet& rules, qeDiagnostics& diagnostics)
{
    buildMinos(m, rules);
    buildPieces(m, rules);
    buildLists(m, rules);
    buildLayouts(m, rules, diagnostics);
    buildLevels(m, rules);
    buildSettings(m, rules);
    buildPatterns(m, rules);
    for (int i = 0; i < qeModelPieceEvents::kCount; ++i)
        compile(rules.mPieceEvents.mScripts[i], m.pieceEvents.scripts[i]);
    buildPhases(m, rules);
    return !diagnostics.hasErrors();
}

bool qeRuleEmitter::emit(const qeRuleModel& m, std::vector<uint8_t>& bytes, qeDiagnostics& diagnostics,
                         const qeSourceLocation& file)
{
    // Cleared first and assigned only at the very end, so a failed call leaves no bytes, not even
    // those of an earlier run.
    bytes.clear();
    qeRuleSet rules;
    if (!build(m, rules, diagnostics))
        return false;

    // Lists that hold records are always written; the source decides the rest.
    qeEmitPlan plan;
    plan.minoVersion  = kMinoChunkVersion;
    plan.pieceVersion = kPieceChunkVersion;
    plan.listVersion  = kListVersion;
    // The level list has its own version because its start and end scripts need the newer format;
    // a source without a level list stays with the common list version.
    plan.levelVersion = m.hasLevelList ? qeLevelList::kListScriptsVersion : kListVersion;
    // Collects the tags of chunks to be written because the source stated them, even if they hold
    // no records. A source with controls but no game data adds "ctrl" and not "data".
    const auto keepIf = [&](bool present, uint32_t tag) {
        if (present)
            plan.keep.push_back(tag);
    };
    keepIf(m.relations.present, qeTag("mino"));
    keepIf(m.playfield.present, qeTag("fldd"));
    keepIf(m.hasLevelList, qeTag("lvls"));
    keepIf(m.controls.present, qeTag("ctrl"));
    keepIf(m.gameData.present, qeTag("data"));
    keepIf(m.pieceEvents.present, qeTag("pcev"));
    // The tag is taken from the phase object itself, so it matches the chunk name that the phase
    // uses. The loop counts from 1 for rules.phase() and subtracts 1 for the model's array.
    for (int n = 1; n <= qeModelPhase::kCount; ++n)
        keepIf(m.phases[n - 1].present, qeTagOf(rules.phase(n)->chunkName()));
    QpfWriter out;
    rules.emit(out, plan);
    // The writer remembers a failure, so one test after the whole rule set is written is enough.
    // It does not tell which record failed, hence the location of the file as a whole.
    if (!out.ok()) {
        diagnostics.error(file, "a text is too long for its field");
        return false;
    }
    bytes = out.data();
    return true;
}

qeScriptLint::EngineCompiler qeRuleEmitter::engineCompiler()
{
    // Gives the lint the engine's own compilation of a line to compare with. Each call uses a
    // fresh script, so nothing carries over between lines, and the function captures nothing, so
    // it can be kept after this call returns.
    return [](const std::string& line) {
        qeScript script;
        script.compileText(line.c_str());
        std::vector<qeScriptLint::EngineInstruction> out;
        // The end marker is dropped, so a line that compiles to nothing else gives an empty list.
        // Operands are passed on by their hashes only.
        for (const qeScriptInstruction& i : script.code())
            if (i.op != qeScript::kEndOfText)
                out.push_back({i.op, i.index, i.a.hash, i.b.hash});
        return out;
    };
}
