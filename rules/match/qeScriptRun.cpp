// qeScript::run: the interpreter loop, handing every other operation to the match's table.
#include "rules/lang/qeScript.h"

#include "engine/core/IxoDebug.h"

namespace {

// Where a run resumes after skipping forward from the "if" or "else" at `at`: past the matching
// "end", or, when skipping a false "if", just past an "else" of the same depth; `count` ends the run.
size_t skipBranch(const std::vector<qeScriptInstruction>& code, size_t at, bool stopAtElse)
{
    int depth = 1;
    for (size_t i = at + 1; i < code.size(); ++i) {
        switch (code[i].op) {
        case qeScript::kEndOfText:
            return code.size();
        case qeScript::kIf:
            ++depth;
            break;
        case qeScript::kEnd:
            if (--depth == 0)
                return i + 1;
            break;
        case qeScript::kElse:
            if (stopAtElse && depth == 1)
                return i + 1;
            break;
        default:
            break;
        }
    }
    return code.size();
}

} // namespace

namespace {

// Runs nested inside the current one (events firing events, pattern scripts running patterns,
// garbage pushed by a top-out script that pushes garbage). Rule files nest a few levels; a run
// beyond the depth cap does nothing, so a script that fires itself cannot exhaust the stack.
// A script that fires itself twice would still make 2^32 runs within the cap, so the runs
// nested under one outermost run are counted too, and those past the budget do nothing.
thread_local int  tRunDepth      = 0;
thread_local int  tNestedRuns    = 0;
thread_local bool tDepthReported = false;

class RunDepth {
public:
    RunDepth()
    {
        if (++tRunDepth == 1) {
            tNestedRuns    = 0;
            tDepthReported = false;
        } else {
            ++tNestedRuns;
        }
    }
    ~RunDepth() { --tRunDepth; }
    RunDepth(const RunDepth&)            = delete;
    RunDepth& operator=(const RunDepth&) = delete;
    // Each kind of refusal is logged once under one outermost run.
    bool refused() const
    {
        if (tNestedRuns == qeScript::kMaxNestedRuns + 1)
            IxoDebug_print("qeScript::run: more than %d nested runs under one script; the rest are skipped\n",
                           qeScript::kMaxNestedRuns);
        if (tRunDepth > qeScript::kMaxRunDepth && !tDepthReported) {
            IxoDebug_print("qeScript::run: more than %d nested runs; the deeper ones are skipped\n",
                           qeScript::kMaxRunDepth);
            tDepthReported = true;
        }
        return tRunDepth > qeScript::kMaxRunDepth || tNestedRuns > qeScript::kMaxNestedRuns;
    }
};

} // namespace

void qeScript::run(const qeScriptContext& context) const
{
    if (mCode.empty())
        return;
    RunDepth depth;
    if (depth.refused())
        return;
    // A script that ends at once needs no working copy.
    if (mCode.front().op == kEndOfText || mCode.front().op == kExit)
        return;
    qeScriptRun run(context);
    size_t      at = 0;
    while (at < mCode.size()) {
        const qeScriptInstruction& in = mCode[at];
        switch (in.op) {
        case kEndOfText:
        case kExit:
            return;
        case kIf:
            // Not a number counts as true: only an exact 0 skips.
            at = run.value(in.a) != 0.0f ? at + 1 : skipBranch(mCode, at, true);
            break;
        case kElse:
            at = skipBranch(mCode, at, false);
            break;
        case kEnd:
            ++at;
            break;
        default:
            if (in.op < kOperationCount && qeScriptOperations[in.op] != nullptr)
                qeScriptOperations[in.op](in, run);
            ++at;
            break;
        }
    }
}
