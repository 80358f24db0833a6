// qeDiagnostics: the errors and warnings of one rule compilation, each naming a source line.
#pragma once

#include <string>
#include <vector>

// A place in a rule source.
struct qeSourceLocation {
    std::string file;
    int         line = 0;
};

class qeDiagnostics {
public:
    enum Severity { kWarning, kError };

    struct Entry {
        Severity         severity = kError;
        qeSourceLocation where;
        std::string      text;
    };

    void error(const qeSourceLocation& where, const std::string& text);
    void warning(const qeSourceLocation& where, const std::string& text);

    int                       errorCount() const { return mErrors; }
    bool                      hasErrors() const { return mErrors > 0; }
    const std::vector<Entry>& entries() const { return mEntries; }

    // At most this many entries are kept (all are counted): a hostile source cannot fill the
    // output with millions of lines.
    static constexpr size_t kMaxEntries = 100;

    // "file:line: error: text", one entry a line, then how many more were not kept.
    std::string        format() const;
    static std::string format(const Entry& entry);

private:
    std::vector<Entry> mEntries;
    int                mErrors  = 0;
    size_t             mDropped = 0;
};
