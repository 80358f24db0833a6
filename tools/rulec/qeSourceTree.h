// qeSourceTree: the generic syntax of rule sources: statements, blocks, verbatim blocks, includes.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/rulec/qeDiagnostics.h"

// One word of a statement: a bare word or a "quoted" text.
struct qeSourceWord {
    std::string text;
    bool        quoted = false;
};

// One verbatim line (a script line or a row of a grid) with the source line it came from.
struct qeSourceLine {
    std::string text;
    int         line = 0;
};

// One statement:  keyword words... [= expression] [<< verbatim >> | { statements }]
struct qeSourceNode {
    std::string               keyword; // lower-case as written; keywords are lower-case
    std::vector<qeSourceWord> words;
    qeSourceLocation          where;

    bool        hasExpression = false;
    std::string expression; // the text after '=', trimmed

    bool                      hasVerbatim = false;
    std::vector<qeSourceLine> verbatim; // dedented; source comment lines dropped

    bool                                       hasBlock = false;
    std::vector<std::unique_ptr<qeSourceNode>> children;
};

class qeSourceTree {
public:
    static constexpr int            kMaxIncludeDepth = 16;
    static constexpr std::uintmax_t kMaxFileBytes    = 16u << 20; // far above any rule source
    static constexpr int            kMaxBlockDepth   = 64;        // real sources nest a few deep
    static constexpr size_t         kMaxLineBytes    = 4096;      // real lines are under 100

    // Without includes an include statement is an error (for texts from anywhere).
    void allowIncludes(bool allowed) { mIncludesAllowed = allowed; }

    // Parses a file and every file it includes (each at most once, paths relative to the file
    // that includes them). Errors go to the diagnostics; what parsed is kept.
    bool parseFile(const std::string& path, qeDiagnostics& diagnostics);
    // Parses a text as if it were the named file; includes are read from disk.
    bool parseText(const std::string& text, const std::string& name, qeDiagnostics& diagnostics);

    const std::vector<std::unique_ptr<qeSourceNode>>& nodes() const { return mNodes; }
    // Every file read, the first one first (for build dependencies).
    const std::vector<std::string>& files() const { return mFiles; }

private:
    bool parseInto(const std::string& text, const std::string& name, int depth, qeDiagnostics& diagnostics);
    bool includeFile(const std::string& path, const qeSourceLocation& where, int depth,
                     qeDiagnostics& diagnostics);

    std::vector<std::unique_ptr<qeSourceNode>> mNodes;
    std::vector<std::string>                   mFiles;
    std::set<std::string>                      mSeen; // canonical paths already read
    std::vector<std::string>                   mOpen; // canonical paths being read, for include cycles
    bool                                       mIncludesAllowed = true;
};
