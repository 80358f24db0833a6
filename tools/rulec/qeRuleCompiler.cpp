// qeRuleCompiler: a rule source in, the checked QPF2 bytes and the packed ".gvr" bytes out.
#include "tools/rulec/qeRuleCompiler.h"

#include "engine/core/IxoBuffer.h"
#include "tools/rulec/qeModelBuilder.h"
#include "tools/rulec/qeRuleEmitter.h"
#include "tools/rulec/qeRuleLint.h"
#include "tools/rulec/qeRuleVerifier.h"
#include "tools/rulec/qeSourceTree.h"

namespace {

// Carries a parsed rule source through to finished bytes. The entry points differ in how they
// parse and in the two flags they pass; from there they share this one path of build, lint, emit
// and verify, which stops at the first step that fails. Parse errors arrive through the
// diagnostics, not through a return value. After a false result the output can be partly filled.
bool afterParse(qeSourceTree& tree, qeRuleCompiler::Output& out, qeDiagnostics& diagnostics, bool write,
                bool mode = false)
{
    // Copied before the error check, so the list of files read is filled even when parsing failed.
    out.files = tree.files();
    if (diagnostics.hasErrors())
        return false;
    qeModelBuilder(out.model, diagnostics).build(tree);
    if (diagnostics.hasErrors())
        return false;
    if (!qeRuleLint::check(out.model, diagnostics, qeRuleEmitter::engineCompiler()))
        return false;
    // Problems that belong to no single statement are reported against the first file, with 0 as
    // the line.
    qeSourceLocation file{out.files.empty() ? std::string() : out.files[0], 0};
    if (mode && !qeRuleLint::checkMode(out.model, diagnostics, file))
        return false;
    if (!write)
        return true;
    // The short circuit matters: the verifier reads out.qpf, which is filled only when emit()
    // succeeds.
    return qeRuleEmitter::emit(out.model, out.qpf, diagnostics, file) &&
           qeRuleVerifier::verify(out.model, out.qpf, diagnostics, file);
}

} // namespace

bool qeRuleCompiler::compileFile(const std::string& path, Output& out, qeDiagnostics& diagnostics)
{
    qeSourceTree tree;
    // A failed parse skips this test and goes on to afterParse(), which still records the files.
    if (tree.parseFile(path, diagnostics) && tree.nodes().empty()) {
        diagnostics.error({path, 0}, "the source is empty");
        return false;
    }
    return afterParse(tree, out, diagnostics, true, true);
}

bool qeRuleCompiler::compileText(const std::string& text, const std::string& name, Output& out,
                                 qeDiagnostics& diagnostics, bool allowIncludes)
{
    qeSourceTree tree;
    tree.allowIncludes(allowIncludes);
    tree.parseText(text, name, diagnostics);
    return afterParse(tree, out, diagnostics, true);
}

bool qeRuleCompiler::checkText(const std::string& text, const std::string& name, Output& out,
                               qeDiagnostics& diagnostics)
{
    qeSourceTree tree;
    tree.parseText(text, name, diagnostics);
    // With write false, out.qpf is left as the caller passed it.
    return afterParse(tree, out, diagnostics, false);
}

std::vector<uint8_t> qeRuleCompiler::pack(const std::vector<uint8_t>& bytes)
{
    IxoBuffer buffer(int32_t(bytes.size()), bytes.data());
    // Taking 255 - b twice gives b back: 10 becomes 245, and 245 becomes 10.
    buffer.invert(); // the same packing the resource loader undoes
    return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.size());
}
