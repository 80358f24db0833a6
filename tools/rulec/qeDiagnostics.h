// qeDiagnostics: the errors and warnings of one rule compilation, each naming a source line.
#pragma once

#include <string>
#include <vector>

// A place in a rule source.
struct qeSourceLocation {
    std::string file;
    int line = 0;
};

class qeDiagnostics {
public:
    enum Severity { kWarning, kError };

    struct Entry {
        Severity severity = kError;
        qeSourceLocation where;
        std::string text;
    };

    void error(const qeSourceLocation& where, const std::string& text);
    void warning(const qeSourceLocation& where, const std::string& text);

    int errorCount() const { return mErrors; }
    bool hasErrors() const { return mErrors > 0; }
    const std::vector<Entry>& entries() const { return mEntries; }

    // "file:line: error: text", one entry a line.
    std::string format() const;
    static std::string format(const Entry& entry);

private:
    std::vector<Entry> mEntries;
    int mErrors = 0;
};
