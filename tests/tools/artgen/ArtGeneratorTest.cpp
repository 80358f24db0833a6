// The art generator: its description files, its drawing values, and the command as the build runs
// it (the same bytes every time, and only what a change touches written again).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/artgen/IxoArtBMP.h"
#include "tools/artgen/IxoArtDescription.h"
#include "tools/artgen/IxoSvgFrames.h"

namespace {

namespace fs = std::filesystem;

const fs::path kArt = fs::path(PLO_SOURCE_DIR) / "assets" / "art";
// The images the build has already made, used as the reference for the bytes of a fresh run.
const fs::path kGfx = fs::path(PLO_RUN_DIR) / "rsrc" / "GFX";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// generator is started on it.
void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ArtDescription, MistakesAreReportedWithTheirLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Mistakes in a single directive are expected with the number of their line. A missing file
    // name belongs to no line, so there the message carries only the name of the description.
    const Case cases[] = {
        {"file a.gvr\nsvg x.svg\nsize 10 10\ncolour red\n", "d.art:4: unknown directive \"colour\""},
        {"file a.gvr\nsize 10\n", "d.art:2: size needs a width and a height"},
        {"file a.gvr\nsize 0 10\n", "d.art:2: size needs"},
        {"file a.gvr\nsize 5000 10\n", "d.art:2: size needs"},
        {"file a.gvr\nmarkers #ff0000 #ff0000\n", "d.art:2: markers needs two different colours"},
        {"file a.gvr\nlayout tiles\n", "d.art:2: layout is"},
        {"file a.gvr\nframe hover\n", "d.art:2: frame values are NAME=VALUE"},
        {"file a.gvr\ninclude missing.inc\n", "d.art:2: cannot read missing.inc"},
        {"svg x.svg\nsize 4 4\n", "d.art: no file name"},
        {"file ../escape.gvr\nsvg x.svg\nsize 4 4\n", "must stay in the GFX folder"},
        {"file a.gvr\nsvg x.svg\nsize 4 4\nframe\nframe\n", "a plain image has one frame"},
        {"file a.gvr\nlayout font\npixels 12\n", "a font needs font and pixels"},
    };
    for (const Case& c : cases) {
        // A fresh description and error for every case, so nothing parsed from one text can hide a
        // mistake in the next.
        IxoArtDescription d;
        std::string       error;
        EXPECT_FALSE(IxoArtDescription::parse(c.text, "d.art", kArt.string(), d, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ArtDescription, FramesTakeTheSharedValuesAndIncludesReadInPlace)
{
    IxoArtDescription d;
    std::string       error;
    ASSERT_TRUE(
        IxoArtDescription::parse("# a button\nid 7\nfile b.gvr\ninclude buttons/wide.inc\nset label GO\n",
                                 "b.art", kArt.string(), d, error))
        << error;
    EXPECT_EQ(d.id, 7);
    // The text above gives neither a size nor a frame, so the width of 110 and the four frames
    // must have come in through buttons/wide.inc, looked up in the art folder.
    EXPECT_EQ(d.layout, IxoArtDescription::kStrip);
    EXPECT_EQ(d.width, 110);
    EXPECT_EQ(d.frames.size(), 4u);
    EXPECT_EQ(d.values["label"], "GO");
}

TEST(SvgFrames, ValuesFillTheDrawing)
{
    // "name" holds a placeholder itself, so ${name} has to be filled twice: first to ${w-3}, then
    // to 107.
    IxoArtDescription::Values values = {{"w", "110"}, {"name", "${w-3}"}, {"c", "#ff0000"}};
    struct Case {
        const char* text;
        const char* filled; // null: an error
    };
    // With w = 110 the sums give 107, 55, 55, 22 - 110 = -88 and 111, and whole results are
    // written without a decimal point. The failing texts are an unknown name, arithmetic on a
    // colour, and a placeholder that is never closed.
    const Case cases[] = {
        {"<rect width=\"${w}\"/>", "<rect width=\"110\"/>"},
        {"${w-3} ${w/2} ${w*0.5} ${22-w} ${w+1}", "107 55 55 -88 111"},
        {"${name}", "107"},
        {"fill=\"${c}\"", "fill=\"#ff0000\""},
        {"${missing}", nullptr},
        {"${c+1}", nullptr},
        {"${w", nullptr},
    };
    for (const Case& c : cases) {
        std::string filled, error;
        bool        ok = IxoSvgFrames::fill(c.text, values, kArt.string(), filled, error);
        if (c.filled) {
            EXPECT_TRUE(ok) << c.text << ": " << error;
            EXPECT_EQ(filled, c.filled);
        } else {
            EXPECT_FALSE(ok) << c.text;
        }
    }
    // A value that names a file brings in that file's text, itself filled.
    std::string filled, error;
    // The '@' marks the value as a file name, resolved against the art folder. Naming a file that
    // does not exist must fail rather than leave a gap in the drawing.
    ASSERT_TRUE(IxoSvgFrames::fill("${icon}", {{"icon", "@icons/minus.svgf"}}, kArt.string(), filled, error));
    EXPECT_NE(filled.find("<rect"), std::string::npos);
    EXPECT_FALSE(IxoSvgFrames::fill("${icon}", {{"icon", "@icons/none.svgf"}}, kArt.string(), filled, error));
}

TEST(ArtBMP, WidthsThatDoNotCoverTheStripGiveNoFile)
{
    IxoArtImage    picture(10, 2);
    const uint32_t markers[2] = {0xFF0000, 0x0000FF};
    // The frame widths have to add up to the picture's width: 4 + 5 = 9 leaves one of the 10
    // columns uncovered and gives empty output, while 4 + 6 fits.
    EXPECT_TRUE(IxoArtBMP::encode(picture, {4, 5}, markers).empty());
    // Two picture rows plus the marker row, 10 pixels each at 4 bytes, make 120 bytes after the
    // header. Without widths there is no marker row, and the last check expects 80.
    EXPECT_EQ(IxoArtBMP::encode(picture, {4, 6}, markers).size(),
              size_t(IxoArtBMP::kHeaderSize + 10 * 3 * 4));
    EXPECT_EQ(IxoArtBMP::encode(picture, {}, markers).size(), size_t(IxoArtBMP::kHeaderSize + 10 * 2 * 4));
}

// Each test gets an empty folder of its own and runs the real program through the shell. The
// printed text and errors are replaced by every run, so check them before calling artgen again.
class ArtgenCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("artgen-test-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an aborted run could carry the same name,
        // and its old files would upset the checks on what gets written.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // Runs the generator; answers its exit code and keeps what it printed.
    int artgen(const fs::path& art, const fs::path& out)
    {
        std::string command = std::string(PLO_ARTGEN) + " '" + art.string() + "' '" + out.string() +
                              "' --list >'" + (mFolder / "out.txt").string() + "' 2>'" +
                              (mFolder / "err.txt").string() + "'";
        // std::system returns a wait status and not the exit code itself, so it has to be
        // unpacked; -1 stands for a shell that did not exit normally.
        int status = std::system(command.c_str());
        mPrinted   = readFile(mFolder / "out.txt");
        mErrors    = readFile(mFolder / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path    mFolder;
    std::string mPrinted;
    std::string mErrors;
};

TEST_F(ArtgenCommand, MakesTheSameBytesAsTheBuildAndRewritesOnlyWhatAChangeTouches)
{
    fs::path art = mFolder / "art";
    fs::path out = mFolder / "gfx";
    // The test edits a description later on, so it works on a copy and leaves the source tree
    // alone.
    fs::copy(kArt, art, fs::copy_options::recursive);
    ASSERT_EQ(artgen(art, out), 0) << mErrors;

    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        ++files;
        EXPECT_EQ(readFile(entry.path()), readFile(kGfx / entry.path().filename()))
            << entry.path().filename() << " differs from the build's";
    }
    // The loop above passes on an empty folder as well, so the count makes sure that there was
    // something to compare.
    EXPECT_GE(files, 99u);

    ASSERT_EQ(artgen(art, out), 0) << mErrors;
    EXPECT_EQ(mPrinted, "") << "nothing changed, so nothing is written";

    std::string play = readFile(art / "buttons" / "play.art");
    // The appended line changes the label of one button only. The exact match below then shows
    // both that this image was written again and that no other was.
    writeFile(art / "buttons" / "play.art", play + "set label START\n");
    ASSERT_EQ(artgen(art, out), 0) << mErrors;
    EXPECT_EQ(mPrinted, "wrote 07.03.20_btn_play.gvr\n");
}

TEST_F(ArtgenCommand, AFaultyDescriptionStopsTheRunWithItsPlace)
{
    fs::path art = mFolder / "art";
    fs::create_directories(art);
    // One drawing serves all three faults, depending on x: not set, it cannot be filled; set to
    // "<rect", it fills but is broken markup.
    writeFile(art / "a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">${x}</svg>");
    writeFile(art / "a.art", "id 1\nfile a.gvr\nsvg a.svg\nsize 4 4\n");
    EXPECT_EQ(artgen(art, mFolder / "gfx"), 1);
    EXPECT_NE(mErrors.find("a.art: frame 0: the drawing asks for ${x}"), std::string::npos) << mErrors;

    writeFile(art / "a.art", "id 1\nfile a.gvr\nsvg a.svg\nsize 4 4\nset x <rect\n");
    EXPECT_EQ(artgen(art, mFolder / "gfx"), 1);
    EXPECT_NE(mErrors.find("not valid SVG"), std::string::npos) << mErrors;

    // "set x" without a value makes x empty, so the drawing is now valid and the only fault left
    // is that both descriptions name a.gvr. The message blames b.art, the second of the two.
    writeFile(art / "a.art", "id 1\nfile a.gvr\nsvg a.svg\nsize 4 4\nset x\n");
    writeFile(art / "b.art", "id 1\nfile a.gvr\nsvg a.svg\nsize 4 4\nset x\n");
    EXPECT_EQ(artgen(art, mFolder / "gfx"), 1);
    EXPECT_NE(mErrors.find("b.art: another description makes a.gvr"), std::string::npos) << mErrors;
}

} // namespace
