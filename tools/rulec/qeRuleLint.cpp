// qeRuleLint: the checks a rule model must pass before it is written.
#include "tools/rulec/qeRuleLint.h"

#include "rules/lang/qeScript.h"

#include <map>
#include <set>

#include "tools/rulec/qeExpressionLint.h"

namespace {

// Checks a filled rule model and reports what it finds through the diagnostics, without changing
// the model. The check method runs the list checks first, then references and deal cycles, then
// rules that span several records, and last the texts, which are gathered into one flat set of
// pointers. Problems do not stop the run, so one pass can report many of them, and the answer
// comes from comparing error counts before and after. A separate mode check asks only whether the
// records of a playable mode are there. References are compared by id, so names must have been
// resolved to ids beforehand.
constexpr size_t kMaxNameLength = 63;
constexpr size_t kMaxMinos      = 127; // the mino index is a signed byte
// The script operations that count as killing cells. An operation left out here would not make
// check ask for an animation in the animate phase.
constexpr int    kOpKillSticky = qeScript::kKillSticky, kOpKillShape = qeScript::kKillShape,
              kOpKill = qeScript::kKillMino;

// Folds only the ASCII letters A to Z; other bytes stay as they are. Duplicate detection and the
// name sets both use it, so they agree on which names are equal.
std::string lowerName(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Tests ids and names independently, so one item can get an error for each. The first holder of an
// id or name is kept and the later one is reported, at its own source line.
template <typename T> void checkList(const std::vector<T>& list, const char* what, qeDiagnostics& diagnostics)
{
    std::map<uint32_t, const T*>    ids;
    std::map<std::string, const T*> names;
    for (const T& item : list) {
        // An id of 0 is never put in the map, so several items with id 0 each get the zero error
        // and not the duplicate one.
        if (item.id == 0)
            diagnostics.error(item.where,
                              std::string(what) + " \"" + item.name + "\" has id 0, which means none");
        else if (!ids.emplace(item.id, &item).second)
            diagnostics.error(item.where,
                              std::string(what) + " id " + std::to_string(item.id) + " is used twice");
        // Empty and overlong names are not recorded either. A name of 63 characters passes, one of
        // 64 is reported, and two equal overlong names are reported for length only.
        if (item.name.empty())
            diagnostics.error(item.where, std::string(what) + " has no name");
        else if (item.name.size() > kMaxNameLength)
            diagnostics.error(item.where, std::string(what) + " name is longer than 63 characters");
        else if (!names.emplace(lowerName(item.name), &item).second)
            diagnostics.error(item.where, std::string(what) + " name \"" + item.name +
                                              "\" is used twice (names ignore case)");
    }
}

template <typename T> bool hasId(const std::vector<T>& list, uint32_t id)
{
    for (const T& item : list)
        if (item.id == id)
            return true;
    return false;
}

// Covers references written as a number. Absent ones and those written by name are skipped here.
template <typename T>
void checkRef(const qeModelRef& ref, const std::vector<T>& list, const char* what, qeDiagnostics& diagnostics)
{
    if (ref.present && !ref.byName && !hasId(list, ref.id))
        diagnostics.error(ref.where, std::string("no ") + what + " has id " + std::to_string(ref.id));
}

template <typename T> void addNames(std::set<std::string>& out, const std::vector<T>& list)
{
    for (const T& item : list)
        out.insert(lowerName(item.name));
}

// Every script and expression of the model, with what it belongs to.
struct Texts {
    std::vector<const qeModelScript*>     scripts;
    std::vector<const qeModelExpression*> expressions;
    void                                  add(const qeModelScript& s) { scripts.push_back(&s); }
    void                                  add(const qeModelExpression& e) { expressions.push_back(&e); }
};

// Collects addresses inside the model, so the result is valid only while the model lives and its
// vectors are not changed. Absent texts are included, and the caller decides what to do with them.
// A text field that is not added here gets no check at all.
Texts allTexts(const qeRuleModel& m)
{
    Texts t;
    for (const auto& a : m.animations)
        t.add(a.script);
    for (const auto& l : m.levels) {
        t.add(l.begin);
        t.add(l.end);
    }
    t.add(m.levelListStart);
    t.add(m.levelListEnd);
    for (const auto& e : m.events) {
        t.add(e.script);
        t.add(e.time);
    }
    for (const auto& p : m.patterns) {
        t.add(p.begin);
        t.add(p.permino);
        t.add(p.end);
        t.add(p.minCount);
    }
    t.add(m.playfield.garbage1Count);
    t.add(m.playfield.garbage2Count);
    t.add(m.controls.enableHold);
    t.add(m.controls.enableHardDrop);
    t.add(m.gameData.gameSecond);
    t.add(m.gameData.levelSecond);
    t.add(m.gameData.start);
    t.add(m.gameData.topOut);
    for (const auto& s : m.pieceEvents.scripts)
        t.add(s);
    for (const auto& p : m.phases) {
        t.add(p.begin);
        t.add(p.end);
        // The list holds pointers so that the eight expressions are not copied; copies would leave
        // dangling addresses in the result.
        for (const qeModelExpression* e : {&p.delay, &p.startX, &p.startY, &p.fallSpeed, &p.softSpeed,
                                           &p.tolerance, &p.hardSpeed, &p.extendedCount})
            t.add(*e);
        for (const auto& it : p.iterators) {
            t.add(it.script);
            t.add(it.runExpression);
        }
        t.add(p.collapse);
        t.add(p.fall);
        t.add(p.land);
    }
    return t;
}

// Follows the deal targets from each mino in turn and reports the minos that lead back to
// themselves. With A to B, B to C and C to B, the walk from A stops at the second B without a
// report, while B and C each get one. The deal chance plays no part.
void checkDealCycles(const qeRuleModel& model, qeDiagnostics& diagnostics)
{
    // With duplicate ids the first mino wins, since emplace does not overwrite.
    std::map<uint32_t, const qeModelMino*> byId;
    for (const auto& m : model.minos)
        byId.emplace(m.id, &m);
    for (const auto& start : model.minos) {
        std::set<uint32_t> seen{start.id};
        const qeModelMino* m = &start;
        while (m->dealTarget.present && m->dealTarget.id != 0) {
            auto next = byId.find(m->dealTarget.id);
            // An unknown target ends the walk quietly, because checkRef has the task of reporting
            // bad ids.
            if (next == byId.end())
                break;
            // Tested before the seen set, which already holds the start id; the other order would
            // end the walk without reporting the cycle. A mino that targets itself is caught on
            // the first step.
            if (next->second == &start) {
                diagnostics.error(start.where,
                                  "mino \"" + start.name + "\" can turn back into itself when dealt");
                break;
            }
            if (!seen.insert(next->first).second)
                break; // a cycle that does not pass through this mino is reported by its own
            m = next->second;
        }
    }
}

} // namespace

// Names are stored in lower case, so a lookup must fold its key the same way. Levels get no list
// here.
qeScriptLint::Names qeRuleLint::names(const qeRuleModel& m)
{
    qeScriptLint::Names n;
    addNames(n.lists[qeScriptLint::kMinos], m.minos);
    addNames(n.lists[qeScriptLint::kShapes], m.shapes);
    addNames(n.lists[qeScriptLint::kSounds], m.sounds);
    addNames(n.lists[qeScriptLint::kSongs], m.songs);
    addNames(n.lists[qeScriptLint::kSequences], m.sequences);
    addNames(n.lists[qeScriptLint::kPieces], m.pieces);
    addNames(n.lists[qeScriptLint::kPatterns], m.patterns);
    addNames(n.lists[qeScriptLint::kGarbage], m.garbage);
    addNames(n.lists[qeScriptLint::kLayouts], m.layouts);
    addNames(n.lists[qeScriptLint::kEvents], m.events);
    addNames(n.lists[qeScriptLint::kAnimations], m.animations);
    return n;
}

bool qeRuleLint::check(const qeRuleModel& m, qeDiagnostics& diagnostics, qeScriptLint::EngineCompiler engine)
{
    // The diagnostics may already hold errors from earlier steps, so only the growth of this count
    // decides the result.
    int before = diagnostics.errorCount();
    checkList(m.minos, "mino", diagnostics);
    checkList(m.pieces, "piece", diagnostics);
    checkList(m.garbage, "garbage block", diagnostics);
    checkList(m.shapes, "shape", diagnostics);
    checkList(m.sequences, "sequence", diagnostics);
    checkList(m.sounds, "sound", diagnostics);
    checkList(m.songs, "song", diagnostics);
    checkList(m.animations, "animation", diagnostics);
    checkList(m.levels, "level", diagnostics);
    checkList(m.events, "event", diagnostics);
    checkList(m.layouts, "layout", diagnostics);
    checkList(m.patterns, "pattern", diagnostics);
    // Index 127 is the 128th mino, the first one over the limit, so the error points at the line
    // where the excess begins.
    if (m.minos.size() > kMaxMinos)
        diagnostics.error(m.minos[kMaxMinos].where, "a rule file holds at most 127 minos");

    for (const auto& mino : m.minos) {
        checkRef(mino.dealTarget, m.minos, "mino", diagnostics);
        checkRef(mino.mutateTarget, m.minos, "mino", diagnostics);
    }
    checkDealCycles(m, diagnostics);
    for (const auto& s : m.sequences)
        for (const auto& r : s.pieces)
            checkRef(r, m.pieces, "piece", diagnostics);
    for (const auto& l : m.levels)
        checkRef(l.garbage, m.garbage, "garbage block", diagnostics);
    for (const auto& l : m.layouts)
        for (const auto& p : l.pieces)
            checkRef(p.piece, m.pieces, "piece", diagnostics);
    for (const auto& p : m.patterns)
        checkRef(p.shape, m.shapes, "shape", diagnostics);
    checkRef(m.playfield.garbage1, m.minos, "mino", diagnostics);
    checkRef(m.playfield.garbage2, m.minos, "mino", diagnostics);
    // Phase n is stored at n - 1, so index 5 is the sixth phase, animate.
    const qeModelPhase& animate = m.phases[5];
    checkRef(animate.animation, m.animations, "animation", diagnostics);

    // Pattern request stores are sized from the playfield record, written before them.
    if (!m.patterns.empty() && !m.playfield.present)
        diagnostics.error(m.patterns[0].where, "patterns need a playfield record (their request "
                                               "store is sized from it)");
    // The level list is read only in list mode, and list mode needs levels.
    if (m.gameData.present && m.gameData.levelMode != 0 && m.levels.empty())
        diagnostics.warning(m.gameData.where, "level-mode list, but no level is defined");
    if (m.gameData.present && m.gameData.levelMode == 0 && !m.levels.empty())
        diagnostics.warning(m.levels[0].where, "levels are defined, but level-mode is number");

    Texts texts = allTexts(m);
    for (const qeModelExpression* e : texts.expressions)
        if (e->present)
            qeExpressionLint::check(e->text, false, e->where, diagnostics);
    qeScriptLint::Names  listNames = names(m);
    // The engine compiler is moved because this is its last use in the method.
    qeScriptLint         scripts(listNames, diagnostics, std::move(engine));
    // Remembers the first script that kills cells, in the order allTexts collected them, so the
    // missing animation is reported once however many scripts kill.
    const qeModelScript* killer = nullptr;
    for (const qeModelScript* s : texts.scripts) {
        scripts.check(*s);
        // The search ends once a killer is found, but the outer loop goes on, so the remaining
        // scripts still get their check.
        for (size_t i = 0; i < s->lines.size() && !killer; ++i) {
            qeScriptLint::Line line;
            std::string        problem;
            // A line that does not parse cannot mark a killer, and its problem text is dropped at
            // this point.
            if (qeScriptLint::parseLine(s->lines[i], line, problem) &&
                (line.op == kOpKillSticky || line.op == kOpKillShape || line.op == kOpKill))
                killer = s;
        }
    }
    // Killed cells take the animate phase's animation; its length must exist.
    if (killer && !animate.animation.present)
        diagnostics.error(killer->where, "scripts kill cells, but the animate phase names no "
                                         "animation for them");
    // Warnings, such as those about the level mode, leave the result true.
    return diagnostics.errorCount() == before;
}

// Gathers everything that is missing before reporting, so the user sees one error with the whole
// list. It looks only at presence, not at whether the records are valid, which is left to check.
bool qeRuleLint::checkMode(const qeRuleModel& model, qeDiagnostics& diagnostics, const qeSourceLocation& file)
{
    std::vector<std::string> missing;
    if (!model.playfield.present)
        missing.push_back("playfield");
    if (!model.controls.present)
        missing.push_back("controls");
    if (!model.gameData.present)
        missing.push_back("game");
    if (model.pieces.empty())
        missing.push_back("piece");
    for (int k = 0; k < qeModelPhase::kCount; ++k)
        if (!model.phases[k].present)
            missing.push_back(std::string("phase ") + qeModelPhase::kNames[k]);
    if (missing.empty())
        return true;
    std::string list;
    // The separator goes before each entry but the first: a missing playfield and lock phase give
    // "playfield, phase lock".
    for (const std::string& m : missing)
        list += (list.empty() ? "" : ", ") + m;
    diagnostics.error(file, "not a game mode: it has no " + list);
    return false;
}
