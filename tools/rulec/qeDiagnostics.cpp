// qeDiagnostics: the errors and warnings of one rule compilation, each naming a source line.
#include "tools/rulec/qeDiagnostics.h"

// Collects messages in the order they are reported and turns them into text. Errors and warnings
// share the same kMaxEntries places, and later ones only raise mDropped. An error is counted
// before the room is checked, so hasErrors stays right when the list is full.
void qeDiagnostics::error(const qeSourceLocation& where, const std::string& text)
{
    ++mErrors;
    if (mEntries.size() < kMaxEntries)
        mEntries.push_back({kError, where, text});
    else
        ++mDropped;
}

void qeDiagnostics::warning(const qeSourceLocation& where, const std::string& text)
{
    if (mEntries.size() < kMaxEntries)
        mEntries.push_back({kWarning, where, text});
    else
        ++mDropped;
}

std::string qeDiagnostics::format(const Entry& entry)
{
    std::string out = entry.where.file;
    // Without a positive line number the text names the file alone, as in "file: error: text".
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
    if (mDropped > 0)
        out += "rulec: " + std::to_string(mDropped) + " more errors and warnings not shown\n";
    return out;
}
