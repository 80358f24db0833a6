// qeRuleVerifier: loads written rule bytes with the engine's reader and checks that every field
// reads back as the source gave it.
#include "tools/rulec/qeRuleVerifier.h"

#include <cstdio>
#include <cstring>

#include "rules/format/KorPloMemoryReader.h"
#include "rules/match/qePattern.h"
#include "rules/match/qeRuleSet.h"
#include "tools/rulec/qeScriptLint.h"

namespace {

// Loads a written rule file back through the engine's reader and compares the result with the
// model it was made from. verify gathers the reader's messages in Reports during the load and
// stops there if the load failed or left a message; otherwise it hands the loaded set to compare.
// compare runs one function per group of records, and these share a single Comparison that writes
// into the caller's diagnostics. Records are paired by their position in a list, not by id, so
// loaded lists must keep the model's order. Success means that the error count did not grow.
struct Reports {
    std::vector<std::string> texts;
};

// Error callback that verify registers on the rule set. The user pointer must be the Reports
// object given at registration, because it is cast back without a check.
void collect(const qeRuleSet&, const char* format, va_list args, void* user)
{
    // A longer message is cut to 511 characters and the terminator; vsnprintf keeps it within the
    // buffer.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<Reports*>(user)->texts.push_back(text);
}

// Turns differences into diagnostics. Its checks return no verdict and do not stop the run, so one
// pass can report many differences; compare reads the outcome from the error count instead. The
// diagnostics object is held by reference and must outlive this one.
class Comparison {
public:
    explicit Comparison(qeDiagnostics& diagnostics) : mDiagnostics(diagnostics) {}

    // The text in what ends the sentence "reads back a different ...", so callers pass a noun
    // phrase such as "piece marks".
    void same(bool equal, const qeSourceLocation& where, const std::string& what)
    {
        if (!equal)
            mDiagnostics.error(where, "the rule file reads back a different " + what);
    }

    // Checks the part common to named records: that the record exists, then its id and name. A
    // null pointer stands for a position past the end of the loaded list and is reported as a lost
    // record. Nothing is returned, so callers must test the pointer themselves before they read
    // further fields.
    void object(const qeModelObject& source, const qeObject* loaded, const char* what)
    {
        if (!loaded) {
            mDiagnostics.error(source.where,
                               std::string("the rule file lost ") + what + " \"" + source.name + "\"");
            return;
        }
        same(loaded->id() == source.id, source.where, std::string(what) + " id");
        // The null test has to come first, since comparing a std::string with a null char pointer
        // is undefined. A record without a name counts as different.
        same(loaded->name() && source.name == loaded->name(), source.where, std::string(what) + " name");
    }

    // Compares an expression by its source text and then asks whether the engine made any code of
    // it. An expression the source does not give is skipped, whatever the loaded side holds.
    void expression(const qeModelExpression& source, const qeExpression& loaded, const char* what)
    {
        if (!source.present)
            return;
        same(loaded.source() == source.text, source.where, std::string(what) + " expression");
        // Equal text does not show that the text compiled, so the compiled form is tested
        // separately.
        if (loaded.empty())
            mDiagnostics.error(source.where, std::string("the engine compiles the ") + what +
                                                 " expression '" + source.text + "' to nothing");
    }

    // Compares the script text, then compares the number of compiled instructions with the number
    // of statements that qeScriptLint finds in the source lines. The second check catches a line
    // that the engine drops or splits although the text came back unchanged.
    void script(const qeModelScript& source, const qeScript& loaded, const char* what)
    {
        if (!source.present)
            return;
        same(loaded.source() == source.text(), source.where, std::string(what) + " script");
        // One instruction per statement line, and the closing one.
        size_t statements = 0;
        for (const std::string& line : source.lines) {
            qeScriptLint::Line parsed;
            std::string        problem;
            // Blank lines and comments parse with op -1 and yield no instruction, so they are not
            // counted; nor are lines that fail to parse.
            if (qeScriptLint::parseLine(line, parsed, problem) && parsed.op >= 0)
                ++statements;
        }
        // The closing instruction is taken off. For the lines "if", a blank one, "win" and "end"
        // there are 3 statements, so 4 instructions are expected and compiled becomes 3. Empty
        // code is handled apart because 0 - 1 would wrap round in size_t.
        size_t compiled = loaded.code().empty() ? 0 : loaded.code().size() - 1;
        if (compiled != statements)
            mDiagnostics.error(source.where, std::string("the engine compiles the ") + what + " script to " +
                                                 std::to_string(compiled) + " instructions for " +
                                                 std::to_string(statements) + " lines");
    }

    // Walks the linked list from its head, so a call costs index steps. With two records, index 2
    // steps past the second and gives null, which object() reports as lost. The cast is unchecked:
    // T must be the record type that the list holds.
    template <class T> const T* at(const qeObjectList& list, size_t index)
    {
        qeObject* o = list.first();
        for (size_t i = 0; o && i < index; ++i)
            o = o->next();
        return static_cast<const T*>(o);
    }

    // Finds surplus loaded records too. The loops that follow run over the model's records, so an
    // extra one at the end of the loaded list shows only here.
    void count(size_t expected, const qeObjectList& list, const qeSourceLocation& where, const char* what)
    {
        same(size_t(list.count()) == expected, where, std::string("number of ") + what);
    }

private:
    qeDiagnostics& mDiagnostics;
};

// Maps an empty cell to 0, the value the model's grids hold for a cell without a mino, so pointers
// and model ids compare directly.
uint32_t idOf(const qeMino* mino)
{
    return mino ? mino->id() : 0;
}

// Compares the begin and end scripts of the phases in one loop, then the fields that belong to a
// single phase. A phase absent from the source is skipped in both parts.
void comparePhases(Comparison& c, const qeRuleModel& m, const qeRuleSet& r)
{
    for (int n = 1; n <= qeModelPhase::kCount; ++n) {
        // Phase numbers start at 1 and the model array at 0: phase(1) belongs to phases[0], and
        // s[4] below is phase 5.
        const qeModelPhase& s = m.phases[n - 1];
        if (!s.present)
            continue;
        c.script(s.begin, r.phase(n)->mBegin, "phase begin");
        c.script(s.end, r.phase(n)->mEnd, "phase end");
    }
    const qeModelPhase* s = m.phases;
    if (s[0].present) {
        const qeGenerationPhase& l = r.mGeneration;
        c.expression(s[0].delay, l.mDelay, "delay");
        c.expression(s[0].startX, l.mStartX, "start-x");
        c.expression(s[0].startY, l.mStartY, "start-y");
        c.same(l.mRotationMode == s[0].rotationMode, s[0].where, "rotation mode");
    }
    if (s[1].present) {
        const qeFallingPhase& l = r.mFalling;
        c.expression(s[1].fallSpeed, l.mFallSpeed, "fall-speed");
        c.expression(s[1].softSpeed, l.mSoftSpeed, "soft-speed");
        c.expression(s[1].tolerance, l.mTolerance, "tolerance");
        c.expression(s[1].hardSpeed, l.mHardSpeed, "hard-speed");
    }
    // The extended count is compared only under the limited reset mode; in other modes its loaded
    // value is ignored.
    if (s[2].present) {
        const qeLockPhase& l = r.mLock;
        c.expression(s[2].delay, l.mDelay, "delay");
        c.same(l.mResetMode == s[2].resetMode, s[2].where, "lock reset mode");
        if (s[2].resetMode == qeLockPhase::kLimitedReset)
            c.expression(s[2].extendedCount, l.mExtendedCount, "extended-count");
    }
    if (s[4].present) {
        const qeIteratePhase& l = r.mIterate;
        // The model's iterators and the loaded arrays share the index i. The flag for a run
        // expression is compared for each slot, but the expression itself only where the source
        // has one.
        for (int i = 0; i < qeIteratePhase::kIterators; ++i) {
            const qeModelIterator& it = s[4].iterators[i];
            c.same(l.mAllMinos[i] == it.allMinos && l.mMinoMask[i] == it.minoMask &&
                       l.mHasRunExpression[i] == it.hasRunExpression,
                   s[4].where, "iterator minos");
            c.script(it.script, l.mMinoIterate[i], "iterator");
            if (it.hasRunExpression)
                c.expression(it.runExpression, l.mRunExpression[i], "run-if");
        }
    }
    // An animation reference left out of the source is expected to load as id 0. Garbage, mutation
    // and level references below follow the same convention.
    if (s[5].present)
        c.same(r.mAnimate.mAnimationId == (s[5].animation.present ? s[5].animation.id : 0), s[5].where,
               "animation of killed cells");
    if (s[6].present) {
        const qeEliminatePhase& l = r.mEliminate;
        c.script(s[6].collapse, l.mCollapseScript, "collapse");
        c.expression(s[6].fallSpeed, l.mFallSpeed, "fall-speed");
        c.script(s[6].fall, l.mFallScript, "fall");
        c.same(l.mNoCollapse == s[6].noCollapse, s[6].where, "no-collapse flag");
        c.script(s[6].land, l.mLandScript, "land");
    }
    // The solidify phase has one iterator, which the model keeps in slot 0 of the same iterators
    // array that phase 5 uses.
    if (s[7].present) {
        const qeSolidifyPhase& l = r.mSolidify;
        c.same(l.mAllMinos == s[7].iterators[0].allMinos && l.mMinoMask == s[7].iterators[0].minoMask,
               s[7].where, "solidify minos");
        c.script(s[7].iterators[0].script, l.mMinoIterate, "solidify");
    }
    if (s[8].present) {
        const qeGravityPhase& l = r.mGravity;
        c.same(l.mEnabled == s[8].enabled, s[8].where, "gravity flag");
        c.expression(s[8].fallSpeed, l.mFallSpeed, "fall-speed");
        c.script(s[8].land, l.mLandScript, "land");
    }
}

// The mino relations, the minos and the records made of them.
void compareMinoRecords(Comparison& c, const qeRuleModel& m, const qeRuleSet& r, const qeSourceLocation& file)
{
    // The relation codes are compared as raw bytes, with the length taken from the model's array.
    // Both tables must therefore keep the same element type and order.
    c.same(r.mMinos.mStickNeedsEqual == m.relations.stickNeedsEqual &&
               r.mMinos.mJoinNeedsEqual == m.relations.joinNeedsEqual &&
               std::memcmp(r.mMinos.mRelations, m.relations.codes, sizeof m.relations.codes) == 0,
           m.relations.where, "mino relation table");
    c.count(m.minos.size(), r.mMinos, file, "minos");
    for (size_t i = 0; i < m.minos.size(); ++i) {
        const qeModelMino& s = m.minos[i];
        const qeMino*      l = c.at<qeMino>(r.mMinos, i);
        c.object(s, l, "mino");
        if (!l)
            continue;
        // The floats are compared by their bits, not with ==. This tells 0.0 from -0.0, which ==
        // would treat as equal, and lets a NaN match itself if its bits are unchanged.
        bool d = true;
        for (int k = 0; k < qeModelMino::kFileDCount; ++k)
            d = d && std::memcmp(&l->mD[k], &s.d[k], sizeof(float)) == 0;
        c.same(l->mKindBits == s.kindBits && d, s.where, "mino kinds or d values");
        // Locked and dying images are optional in the source; one that is left out must load as an
        // empty name.
        c.same(l->mNormalImageName == s.image &&
                   l->mLockedImageName == (s.hasLockedImage ? s.lockedImage : "") &&
                   l->mDyingImageName == (s.hasDyingImage ? s.dyingImage : ""),
               s.where, "mino image name");
        c.same(l->mAnchored == s.anchored && l->mDealMutationChance == s.dealChance &&
                   l->mDealMutationTarget == (s.dealTarget.present ? s.dealTarget.id : 0) &&
                   l->mMutateTarget == (s.mutateTarget.present ? s.mutateTarget.id : 0),
               s.where, "mino anchoring or mutation");
    }
    c.count(m.pieces.size(), r.mPieces, file, "pieces");
    for (size_t i = 0; i < m.pieces.size(); ++i) {
        const qeModelPiece& s = m.pieces[i];
        const qePlomirino*  l = c.at<qePlomirino>(r.mPieces, i);
        c.object(s, l, "piece");
        if (!l)
            continue;
        // The loaded grid holds mino pointers and the model holds ids, hence the conversion
        // through idOf. Grid and marks have separate flags so that the message tells which part
        // differs.
        bool grid = true, marks = true;
        for (int y = 0; y < qeModelPiece::kSize; ++y)
            for (int x = 0; x < qeModelPiece::kSize; ++x)
                grid = grid && idOf(l->mGrid[y][x]) == s.grid[y][x];
        // The loops cover the full kMarkSlots of each direction, not just the mark count, so slots
        // beyond the count have to match as well.
        for (int d = 0; d < qeModelPiece::kDirections; ++d)
            for (int k = 0; k < qeModelPiece::kMarkSlots; ++k)
                marks = marks && l->mMarkColumns[d][k] == s.markColumns[d][k] &&
                        l->mMarkRows[d][k] == s.markRows[d][k] && l->mRotations[d][k] == s.rotations[d][k];
        c.same(l->mWeight == s.weight && grid, s.where, "piece weight or grid");
        c.same(l->mMarkCount == s.markCount && marks, s.where, "piece marks");
    }
    c.count(m.garbage.size(), r.mTrash, file, "garbage blocks");
    for (size_t i = 0; i < m.garbage.size(); ++i) {
        const qeModelGarbage& s = m.garbage[i];
        const qeTrash*        l = c.at<qeTrash>(r.mTrash, i);
        c.object(s, l, "garbage block");
        if (!l)
            continue;
        // The sizes are compared first and the flag is part of the loop condition. With 6 loaded
        // cells against 8 in the source the loop does not start, so mCells is not read past its
        // end. Sequences and layouts below use the same pattern.
        bool cells = l->mCells.size() == s.cells.size();
        for (size_t k = 0; cells && k < s.cells.size(); ++k)
            cells = idOf(l->mCells[k]) == s.cells[k];
        c.same(l->mWidth == s.width && l->mHeight == s.height && cells, s.where, "garbage grid");
    }
    c.count(m.shapes.size(), r.mShapes, file, "shapes");
    for (size_t i = 0; i < m.shapes.size(); ++i) {
        const qeModelShape& s = m.shapes[i];
        const qeShape*      l = c.at<qeShape>(r.mShapes, i);
        c.object(s, l, "shape");
        if (l)
            c.same(std::memcmp(l->mStamp, s.stamp, sizeof s.stamp) == 0 &&
                       l->mAnchorColumn == s.anchorColumn && l->mAnchorRow == s.anchorRow,
                   s.where, "shape stamp or anchor");
    }
}

// Sequences, sounds, songs and animations.
void compareNamedLists(Comparison& c, const qeRuleModel& m, const qeRuleSet& r, const qeSourceLocation& file)
{
    c.count(m.sequences.size(), r.mSequences, file, "sequences");
    for (size_t i = 0; i < m.sequences.size(); ++i) {
        const qeModelSequence& s = m.sequences[i];
        const qeSequence*      l = c.at<qeSequence>(r.mSequences, i);
        c.object(s, l, "sequence");
        if (!l)
            continue;
        // The model keeps references to pieces, the engine plain ids; order and repeated pieces
        // count, since the lists are compared position by position.
        bool ids = l->mIds.size() == s.pieces.size();
        for (size_t k = 0; ids && k < s.pieces.size(); ++k)
            ids = l->mIds[k] == s.pieces[k].id;
        c.same(ids, s.where, "sequence");
    }
    c.count(m.sounds.size(), r.mSounds, file, "sounds");
    for (size_t i = 0; i < m.sounds.size(); ++i) {
        const qeSFX* l = c.at<qeSFX>(r.mSounds, i);
        c.object(m.sounds[i], l, "sound");
        if (l)
            c.same(l->mSoundName == m.sounds[i].file, m.sounds[i].where, "sound file");
    }
    c.count(m.songs.size(), r.mSongs, file, "songs");
    for (size_t i = 0; i < m.songs.size(); ++i) {
        const qeSong* l = c.at<qeSong>(r.mSongs, i);
        c.object(m.songs[i], l, "song");
        if (l)
            c.same(l->mMusicName == m.songs[i].file, m.songs[i].where, "song file");
    }
    c.count(m.animations.size(), r.mAnimations, file, "animations");
    for (size_t i = 0; i < m.animations.size(); ++i) {
        const qeModelAnimation& s = m.animations[i];
        const qeAnimation*      l = c.at<qeAnimation>(r.mAnimations, i);
        c.object(s, l, "animation");
        if (!l)
            continue;
        // The source gives only a frame count. The loaded duration must equal what the engine's
        // own durationOf makes of that count, so a change to the formula needs no change here.
        c.same(l->mFrameCount == s.frames && l->mDuration == qeAnimation::durationOf(s.frames), s.where,
               "animation length");
        c.script(s.script, l->mScript, "animation");
    }
}

// The playfield record.
void comparePlayfield(Comparison& c, const qeRuleModel& m, const qeRuleSet& r)
{
    if (m.playfield.present) {
        const qePlayfieldData&  f = r.mPlayfieldData;
        const qeModelPlayfield& s = m.playfield;
        // The source states the visible height and the loaded field is twice as tall: a visible
        // height of 20 must read back as 40.
        c.same(f.mWidth == s.width && f.mHeight == 2 * s.visibleHeight, s.where, "playfield size");
        c.same(f.mGarbage1Mino == (s.garbage1.present ? s.garbage1.id : 0) &&
                   f.mGarbage2Mino == (s.garbage2.present ? s.garbage2.id : 0),
               s.where, "garbage mino");
        // The two counts are expressions, so they are compared as text and tested for having
        // compiled, not evaluated.
        c.expression(s.garbage1Count, f.mGarbage1Count, "garbage1-count");
        c.expression(s.garbage2Count, f.mGarbage2Count, "garbage2-count");
    }
}

// The patterns, connected or shaped.
void comparePatterns(Comparison& c, const qeRuleModel& m, const qeRuleSet& r, const qeSourceLocation& file)
{
    c.count(m.patterns.size(), r.mPatterns, file, "patterns");
    for (size_t i = 0; i < m.patterns.size(); ++i) {
        const qeModelPattern& s = m.patterns[i];
        const qePattern*      l = c.at<qePattern>(r.mPatterns, i);
        c.object(s, l, "pattern");
        if (!l)
            continue;
        // The kind is read from letter(): 's' is expected for a pattern that names a shape, 'r'
        // for a connected one.
        c.same(l->letter() == (s.shapeKind ? 's' : 'r') && l->mEnabled == s.enabled &&
                   l->mMinoMask == s.minoMask && l->mDistinctCount == s.distinctValues,
               s.where, "pattern kind, minos or distinct values");
        c.script(s.begin, l->mBegin, "pattern begin");
        c.script(s.permino, l->mPerMino, "pattern permino");
        c.script(s.end, l->mEnd, "pattern end");
        if (s.shapeKind) {
            c.same(static_cast<const qePatternShape*>(l)->mShapeId == s.shape.id, s.where, "pattern shape");
        } else {
            const auto* connected = static_cast<const qePatternRecursive*>(l);
            c.same(connected->mDirectionCode == s.direction, s.where, "pattern directions");
            c.expression(s.minCount, connected->mMinCount, "min-count");
        }
    }
}

// The layouts with their cells and piece copies.
void compareLayouts(Comparison& c, const qeRuleModel& m, const qeRuleSet& r, const qeSourceLocation& file)
{
    c.count(m.layouts.size(), r.mLayouts, file, "layouts");
    for (size_t i = 0; i < m.layouts.size(); ++i) {
        const qeModelLayout& s = m.layouts[i];
        const qeLayout*      l = c.at<qeLayout>(r.mLayouts, i);
        c.object(s, l, "layout");
        if (!l)
            continue;
        // Width and height are checked besides the cell count because a 4 by 6 and a 6 by 4 layout
        // both have 24 cells.
        bool cells = l->mWidth == s.width && l->mHeight == s.height && l->mCells.size() == s.cells.size();
        for (size_t k = 0; cells && k < s.cells.size(); ++k) {
            const qeLayout::Cell&    a = l->mCells[k];
            const qeModelLayoutCell& b = s.cells[k];
            cells                      = idOf(a.mino) == b.mino && a.value == b.value && a.flags == b.flags &&
                    a.joinMask == b.joinMask && a.stickMask == b.stickMask;
        }
        c.same(cells, s.where, "layout cells");
        bool pieces = l->mPieces.size() == s.pieces.size();
        for (size_t k = 0; pieces && k < s.pieces.size(); ++k) {
            const qePlomirino& p          = *l->mPieces[k];
            // A layout piece is a copy of a defined piece, so its definition is needed to know
            // what the cells should hold. A missing definition makes the flag false, which keeps
            // the loops below from dereferencing it.
            const qePlomirino* definition = r.pieceDefinition(s.pieces[k].piece.id);
            pieces                        = p.id() == s.pieces[k].piece.id && definition;
            for (int y = 0; pieces && y < qeModelPiece::kSize; ++y)
                for (int x = 0; pieces && x < qeModelPiece::kSize; ++x) {
                    // A 0 in the source grid means that the copy keeps the definition's mino. If
                    // the definition has mino 3 in a cell, a source value of 0 expects 3, while a
                    // source value of 7 expects 7.
                    uint32_t expected =
                        s.pieces[k].grid[y][x] ? s.pieces[k].grid[y][x] : idOf(definition->mGrid[y][x]);
                    pieces = idOf(p.mGrid[y][x]) == expected;
                }
        }
        c.same(pieces, s.where, "layout pieces");
    }
}

// The level list with its scripts, and the custom events.
void compareLevels(Comparison& c, const qeRuleModel& m, const qeRuleSet& r, const qeSourceLocation& file)
{
    c.same(r.mLevels.count() == int32_t(m.levels.size()), file, "number of levels");
    // These two scripts belong to the level list itself and not to a level, so they are compared
    // once, outside the loop.
    c.script(m.levelListStart, r.mLevels.mStartScript, "level list start");
    c.script(m.levelListEnd, r.mLevels.mEndScript, "level list end");
    for (size_t i = 0; i < m.levels.size(); ++i) {
        const qeModelLevel& s = m.levels[i];
        const qeLevel*      l = c.at<qeLevel>(r.mLevels, i);
        c.object(s, l, "level");
        if (!l)
            continue;
        // A level without a garbage block must load with block id 0.
        c.same(l->mGarbageBlockId == (s.garbage.present ? s.garbage.id : 0), s.where, "level garbage");
        c.script(s.begin, l->mBeginScript, "level begin");
        c.script(s.end, l->mEndScript, "level end");
    }
    c.count(m.events.size(), r.mEvents, file, "events");
    for (size_t i = 0; i < m.events.size(); ++i) {
        const qeModelEvent&  s = m.events[i];
        const qeCustomEvent* l = c.at<qeCustomEvent>(r.mEvents, i);
        c.object(s, l, "event");
        if (!l)
            continue;
        c.same(l->mMode == s.mode, s.where, "event mode");
        c.expression(s.time, l->mExecTime, "event time");
        c.script(s.script, l->mScript, "event");
    }
}

// The controls, the game data and the piece events.
void compareSettings(Comparison& c, const qeRuleModel& m, const qeRuleSet& r)
{
    // Controls and game data are single records with no id or name, so only their presence in the
    // source decides whether they are compared.
    if (m.controls.present) {
        const qeControlsData&  l = r.mControls;
        const qeModelControls& s = m.controls;
        c.same(l.mMoveDelay == s.moveDelay && l.mMoveRepeat == s.moveRepeat &&
                   l.mRotateDelay == s.rotateDelay && l.mRotateRepeat == s.rotateRepeat,
               s.where, "control tick count");
        c.expression(s.enableHold, l.mEnableHold, "enable-hold");
        c.expression(s.enableHardDrop, l.mEnableHardDrop, "enable-hard-drop");
    }
    if (m.gameData.present) {
        const qeGameData&      l = r.mGameData;
        const qeModelGameData& s = m.gameData;
        c.same(l.mLevelMode == s.levelMode && l.mBagMode == s.bag && l.mQueueLength == s.queueLength &&
                   l.mHasMediaName == s.hasMedia && l.mMediaName == s.media,
               s.where, "game data");
        c.script(s.gameSecond, l.mGameSecondScript, "gamesec");
        c.script(s.levelSecond, l.mLevelSecondScript, "levelsec");
        c.script(s.start, l.mStartScript, "start");
        c.script(s.topOut, l.mTopOutScript, "topout");
    }
    // Scripts, loaded scripts and names share one index, so the three arrays must keep the same
    // order; the name serves as the label in messages.
    if (m.pieceEvents.present)
        for (int i = 0; i < qeModelPieceEvents::kCount; ++i)
            c.script(m.pieceEvents.scripts[i], r.mPieceEvents.mScripts[i], qeModelPieceEvents::kNames[i]);
}

} // namespace

// Returns false if the reader refuses the bytes, if it reports anything while accepting them, or
// if a field differs. The fields are compared only after a load without messages.
bool qeRuleVerifier::verify(const qeRuleModel& model, const std::vector<uint8_t>& bytes,
                            qeDiagnostics& diagnostics, const qeSourceLocation& file)
{
    qeRuleSet loaded;
    Reports   reports;
    // The callback has to be set before load, as the messages it gathers come from the load.
    // reports must stay alive until then.
    loaded.setErrorCallback(collect, &reports);
    // The size is passed as 32 bits, so the rule file must be smaller than 4 GiB.
    KorPloMemoryReader reader(bytes.data(), uint32_t(bytes.size()));
    bool               ok = loaded.load(reader, nullptr);
    for (const std::string& text : reports.texts)
        diagnostics.error(file, "the engine's reader reports: " + text);
    if (!ok || !reports.texts.empty()) {
        // A refusal without a message would otherwise return false with nothing to show for it.
        if (reports.texts.empty())
            diagnostics.error(file, "the engine's reader refuses the rule file");
        return false;
    }
    return compare(model, loaded, diagnostics);
}

bool qeRuleVerifier::compare(const qeRuleModel& m, const qeRuleSet& r, qeDiagnostics& diagnostics)
{
    // The diagnostics may already hold errors from earlier steps. Only growth counts: 3 errors
    // before and 3 after is a success.
    int                    before = diagnostics.errorCount();
    Comparison             c(diagnostics);
    const qeSourceLocation file{};

    // The groups do not depend on one another; their order decides only the order of the messages.
    compareMinoRecords(c, m, r, file);
    compareNamedLists(c, m, r, file);
    comparePlayfield(c, m, r);
    comparePatterns(c, m, r, file);
    compareLayouts(c, m, r, file);
    compareLevels(c, m, r, file);
    compareSettings(c, m, r);
    comparePhases(c, m, r);
    return diagnostics.errorCount() == before;
}
