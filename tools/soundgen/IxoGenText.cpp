/*
 * Reads description text into lines of words, lists a folder's files by extension and converts
 * words to numbers or ranges. Each line keeps its file and number, which the error collector puts
 * in front of its messages. Problems in files and folders are added to that collector as well as
 * returned as false, while the number helpers only return false and leave the message to their
 * caller.
 */
#include "tools/soundgen/IxoGenText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sstream>

#include "tools/common/qeToolFile.h"

void IxoGenErrors::add(const IxoGenLine& where, const std::string& text)
{
    mText += where.file + ":" + std::to_string(where.line) + ": error: " + text + "\n";
}

void IxoGenErrors::add(const std::string& text)
{
    mText += "soundgen: " + text + "\n";
}

namespace IxoGenText {

bool readLines(const std::string& path, std::vector<IxoGenLine>& lines, IxoGenErrors& errors)
{
    std::string text, error;
    if (!qeToolFile::read(path, kMaxDescriptionBytes, text, error)) {
        errors.add(error);
        return false;
    }
    return splitLines(text, path, lines, errors);
}

// Appends to `lines` without clearing it. An unclosed quote does not stop the reading, so one pass
// reports every such line before returning false.
bool splitLines(const std::string& all, const std::string& file, std::vector<IxoGenLine>& lines,
                IxoGenErrors& errors)
{
    std::istringstream in(all);
    const std::string& path = file;
    std::string        text;
    int                number = 0;
    bool               ok     = true;
    while (std::getline(in, text)) {
        ++number;
        IxoGenLine  line{path, number, {}};
        std::string word;
        bool        inWord = false, quoted = false;
        for (size_t i = 0; i <= text.size(); ++i) {
            // One step past the end reads as a newline, so the last word is closed by the same
            // branch as the others.
            char c = i < text.size() ? text[i] : '\n';
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                    // Pushed even when empty, so "" counts as a word, whereas plain spacing never
                    // makes one.
                    line.words.push_back(word);
                    word.clear();
                    inWord = false;
                } else if (c == '\n') {
                    errors.add(line, "the quoted text is not closed");
                    ok = false;
                } else {
                    word += c;
                }
                continue;
            }
            // A quote inside a word is an ordinary character: ab"c stays one word.
            if (c == '"' && !inWord) {
                quoted = true;
                inWord = true;
                continue;
            }
            // '#' opens a comment only at the start of a word, so notes such as F#4 stay whole.
            bool comment = c == '#' && !inWord;
            if (comment || c == '\n' || c == ' ' || c == '\t' || c == '\r') {
                if (inWord && !word.empty())
                    line.words.push_back(word);
                word.clear();
                inWord = false;
                if (comment || c == '\n')
                    break;
                continue;
            }
            word += c;
            inWord = true;
        }
        // Blank and comment-only lines are dropped but still counted, so later numbers match the
        // file.
        if (!line.words.empty())
            lines.push_back(std::move(line));
    }
    return ok;
}

bool listFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& files,
               IxoGenErrors& errors)
{
    files.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        errors.add("cannot read the folder " + folder + ": " + std::strerror(errno));
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The strict comparison leaves out a file whose whole name is the extension.
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir promises no order; sorting gives the same list on every run.
    std::sort(files.begin(), files.end());
    return true;
}

bool toNumber(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    // strtod reads the C locale's numbers, which is the only locale a build tool runs in here.
    char* end = nullptr;
    errno     = 0;
    value     = std::strtod(word.c_str(), &end);
    // The whole word has to be used up, so "12x" fails, as does a number out of double's range.
    // `value` is overwritten even then.
    return errno == 0 && end == word.c_str() + word.size();
}

bool toRange(const std::string& word, double& from, double& to)
{
    size_t arrow = word.find('>');
    if (arrow == std::string::npos) {
        if (!toNumber(word, from))
            return false;
        to = from;
        return true;
    }
    // "200>800" gives 200 and 800, and a plain "5" gives 5 for both. A missing side, as in ">5",
    // fails as an empty word, and "1>2>3" fails because "2>3" is no number.
    return toNumber(word.substr(0, arrow), from) && toNumber(word.substr(arrow + 1), to);
}

} // namespace IxoGenText
