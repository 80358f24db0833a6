// IxoGenText: the line reader of the sound and music descriptions: words, quoted texts,
// comments, and errors that name the file and line.
#pragma once

#include <string>
#include <vector>

// One line of a description: its place and its words ("quoted text" is one word, quotes removed).
struct IxoGenLine {
    std::string              file;
    int                      line = 0;
    std::vector<std::string> words;
};

// Errors of one run, each "file:line: text".
class IxoGenErrors {
public:
    void               add(const IxoGenLine& where, const std::string& text);
    void               add(const std::string& text);
    bool               any() const { return !mText.empty(); }
    const std::string& text() const { return mText; }

private:
    std::string mText;
};

namespace IxoGenText {

// The largest description file read: real ones are a few kilobytes.
constexpr size_t kMaxDescriptionBytes = 4u << 20;

// Reads a description; '#' at the start of a word begins a comment to the end of the line. Blank lines
// are dropped. False (with an error) when the file cannot be read or a quote is not closed.
bool readLines(const std::string& path, std::vector<IxoGenLine>& lines, IxoGenErrors& errors);
// The same for text already in memory, named `file` in errors.
bool splitLines(const std::string& text, const std::string& file, std::vector<IxoGenLine>& lines,
                IxoGenErrors& errors);
// The files of a folder with the extension, sorted by name. False (with an error) when the folder
// cannot be read: a missing folder is a mistake on the command line, not an empty one.
bool listFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& files,
               IxoGenErrors& errors);
// A decimal number (no trailing text).
bool toNumber(const std::string& word, double& value);
// "a" or "a>b": a glide from a to b (b = a when there is no '>').
bool toRange(const std::string& word, double& from, double& to);

} // namespace IxoGenText
