// qeDiagnostics: the errors and warnings of one rule compilation, each naming a source line.
#include "tools/rulec/qeDiagnostics.h"

void qeDiagnostics::error(const qeSourceLocation& where, const std::string& text)
{
    mEntries.push_back({kError, where, text});
    ++mErrors;
}

void qeDiagnostics::warning(const qeSourceLocation& where, const std::string& text)
{
    mEntries.push_back({kWarning, where, text});
}

std::string qeDiagnostics::format(const Entry& entry)
{
    std::string out = entry.where.file;
    if (entry.where.line > 0)
        out += ":" + std::to_string(entry.where.line);
    out += entry.severity == kError ? ": error: " : ": warning: ";
    return out + entry.text;
}

std::string qeDiagnostics::format() const
{
    std::string out;
    for (const Entry& entry : mEntries)
        out += format(entry) + "\n";
    return out;
}
