/*
 * Turns a folder of .art descriptions into packed image files, in two steps that share a vector of
 * IxoArtEntry. The build step finds and sorts the descriptions, and makeEntry reads each one and
 * hands it to the FreeType or the SVG renderer by its layout. The write step packs each finished
 * entry in memory through packedFile and compares it with the file on disk. A step that fails
 * returns false with the reason in error.
 */
#include "tools/artgen/IxoArtGenerator.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "tools/artgen/IxoArtBMP.h"
#include "tools/artgen/IxoFontStrip.h"
#include "tools/artgen/IxoSvgFrames.h"
#include "tools/common/qeToolFile.h"

namespace fs = std::filesystem;

namespace {

// A font's renderer measures the frame widths, since glyphs differ; for a strip or grid they are
// worked out here, so four frames of 32 give {32, 32, 32, 32}.
bool makeEntry(const std::string& path, const std::string& artRoot, IxoArtEntry& entry, std::string& error)
{
    if (!IxoArtDescription::read(path, artRoot, entry.description, error))
        return false;
    const IxoArtDescription& d = entry.description;
    if (d.layout == IxoArtDescription::kFont)
        return IxoFontStrip::render(d, entry.picture, entry.frameWidths, error);
    if (!IxoSvgFrames::renderFrames(d, artRoot, entry.picture, error))
        return false;
    entry.frameWidths.clear();
    if (d.layout != IxoArtDescription::kPlain)
        entry.frameWidths.assign(d.frames.size(), d.width);
    return true;
}

} // namespace

bool IxoArtGenerator::build(const std::string& artRoot, std::vector<IxoArtEntry>& entries, std::string& error)
{
    std::error_code          failure;
    std::vector<std::string> paths;
    // The constructor and increment report through failure instead of throwing. An iterator that
    // fails becomes the end iterator, so the check after the loop tells a broken walk from a
    // finished one.
    for (fs::recursive_directory_iterator it(artRoot, failure), end; !failure && it != end;
         it.increment(failure)) {
        if (it->is_regular_file() && it->path().extension() == ".art")
            paths.push_back(it->path().string());
    }
    if (failure) {
        error = artRoot + ": " + failure.message();
        return false;
    }
    if (paths.empty()) {
        // An empty folder would make nothing and say nothing: never what the build asks for.
        error = artRoot + ": no .art descriptions";
        return false;
    }
    // Directory order is unspecified; sorting fixes the order of entries and which of two clashing
    // descriptions is named in the error.
    std::sort(paths.begin(), paths.end());

    entries.clear();
    std::set<std::string> files;
    std::set<int>         ids;
    for (const std::string& path : paths) {
        IxoArtEntry entry;
        if (!makeEntry(path, artRoot, entry, error))
            return false;
        if (!files.insert(entry.description.file).second || !ids.insert(entry.description.id).second) {
            error = path + ": another description makes " + entry.description.file + " or id " +
                    std::to_string(entry.description.id);
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

std::vector<uint8_t> IxoArtGenerator::packedFile(const IxoArtEntry& entry)
{
    // A grid is cut by the game into equal columns, so it carries no marker row.
    static const std::vector<int> kNoMarkers;
    // A grid has frame widths too, so the layout decides here, not whether the list is empty.
    bool                          marked = entry.description.layout == IxoArtDescription::kStrip ||
                  entry.description.layout == IxoArtDescription::kFont;
    return IxoArtBMP::invert(
        IxoArtBMP::encode(entry.picture, marked ? entry.frameWidths : kNoMarkers, entry.description.markers));
}

bool IxoArtGenerator::write(const std::vector<IxoArtEntry>& entries, const std::string& outDir,
                            std::vector<std::string>& written, std::string& error)
{
    std::error_code failure;
    fs::create_directories(outDir, failure);
    written.clear();
    for (const IxoArtEntry& entry : entries) {
        std::vector<uint8_t> bytes = packedFile(entry);
        if (bytes.empty()) {
            error = entry.description.source + ": its frames do not cover the picture";
            return false;
        }
        std::string          path = outDir + "/" + entry.description.file;
        std::vector<uint8_t> old;
        // The message of a failed read is dropped: a file that does not exist yet is simply
        // written.
        std::string          unread;
        // An old file longer than the new bytes differs from them: it is not read at all.
        if (qeToolFile::read(path, bytes.size(), old, unread) && old == bytes)
            continue;
        if (!qeToolFile::write(path, bytes, error))
            return false;
        written.push_back(entry.description.file);
    }
    return true;
}
