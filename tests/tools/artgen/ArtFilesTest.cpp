// Every image and font the game's factory names, as the build made it: packed, a BMP the texture
// reader takes, and cut into the frames its users count on. The reader here follows the game's
// own rules and nothing of the generator: header fields at fixed places, rows without filler,
// the first stored row of a strip as its marker row.
#include "engine/core/IxoBuffer.h"
#include "engine/render/IxoBMPTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kGfx = fs::path(PLO_RUN_DIR) / "rsrc" / "GFX";

enum Kind {
    kPlain,   // any picture
    kGrid8,   // the block images: 8 equal columns of 22 x 22
    kButton,  // strip of 4 looks
    kSingle,  // strip of one look
    kAnim,    // strip of equal frames, at least 2
    kFont95,  // codes 32 to 126
    kFontCaps // capitals only: at least up to 'Z', fewer than 90 glyphs
};

struct Named {
    int         id;
    const char* file;
    Kind        kind;
};

// The factory's table of images and fonts, with what each user needs of it.
const Named kImages[] = {
    {1014, "3-2-1.gvr", kAnim},
    {1016, "07.02.06_mino-07.gvr", kGrid8},
    {1018, "07.02.14_mino-07_LOCK.gvr", kGrid8},
    {1020, "minos-locking.gvr", kGrid8},
    {1022, "fx-lineFlash.gvr", kAnim},
    {1024, "07.02.06_mino-07_tra#639BF5.gvr", kGrid8},
    {1026, "bkg-01.gvr", kPlain},
    {1028, "matrix-03.gvr", kPlain},
    {1030, "logo.gvr", kPlain},
    {1032, "load_logoFull.gvr", kPlain},
    {1034, "wave-01.gvr", kPlain},
    {1036, "wave-02.gvr", kPlain},
    {1038, "wave-03.gvr", kPlain},
    {1040, "24pt_SpaceageLightAlpha_fixedW#.gvr", kFontCaps},
    {1042, "10pt_MyriadPro_SB_u&lc.gvr", kFont95},
    {1044, "16pt_myriadPro_Black_u&lc.gvr", kFont95},
    {1046, "timeFrame-01.gvr", kPlain},
    {1048, "timeBar-01.gvr", kPlain},
    {1050, "fx-01_200px.gvr", kAnim},
    {1052, "spin-02.gvr", kPlain},
    {1054, "echo-t-150px.gvr", kAnim},
    {1056, "echo-j-150px.gvr", kAnim},
    {1058, "echo-l-150px.gvr", kAnim},
    {1060, "echo-s-150px.gvr", kAnim},
    {1062, "echo-z-150px.gvr", kAnim},
    {1064, "echo-i-150px_rot90.gvr", kAnim},
    {1066, "echo-o-150px.gvr", kAnim},
    {1068, "minus_btn.gvr", kButton},
    {1070, "plus_btn.gvr", kButton},
    {1072, "keySetButton.gvr", kButton},
    {1074, "tabButton.gvr", kButton},
    {1076, "07.03.20_btn_exit.gvr", kButton},
    {1078, "07.03.20_btn_help.gvr", kButton},
    {1080, "07.03.20_btn_logIn.gvr", kButton},
    {1082, "logout_btn.gvr", kButton},
    {1084, "07.04.05_btn_options.gvr", kButton},
    {1086, "07.03.20_btn_leaderBoard.gvr", kButton},
    {1088, "defaultSound_btn.gvr", kButton},
    {1090, "defaultKeys_btn.gvr", kButton},
    {1092, "cancel_btn.gvr", kButton},
    {1096, "07.04.05_btn_endGame.gvr", kButton},
    {1098, "07.04.05_btn_restart.gvr", kButton},
    {1100, "07.04.05_btn_resume.gvr", kButton},
    {1102, "later_btn.gvr", kButton},
    {1104, "download_btn.gvr", kButton},
    {1106, "07.05.21_btn_personal.gvr", kButton},
    {1108, "07.05.21_btn_personalgray.gvr", kSingle},
    {1110, "07.05.21_btn_today.gvr", kButton},
    {1112, "07.05.21_btn_7days.gvr", kButton},
    {1114, "07.05.21_btn_30days.gvr", kButton},
    {1116, "07.05.21_btn_allTime.gvr", kButton},
    {1118, "07.04.05_btn_ok.gvr", kButton},
    {1120, "07.05.21_btn_watch.gvr", kButton},
    {1122, "07.03.20_btn_play.gvr", kButton},
    {1124, "icon_moveLeft_btn.gvr", kButton},
    {1126, "icon_moveRight_btn.gvr", kButton},
    {1128, "icon_rotLeft_btn.gvr", kButton},
    {1130, "icon_rotRight_btn.gvr", kButton},
    {1132, "icon_hardDrop_btn.gvr", kButton},
    {1134, "icon_softDrop_btn.gvr", kButton},
    {1136, "icon_pause_btn.gvr", kButton},
    {1138, "icon_hide_btn.gvr", kButton},
    {1140, "icon_hold_btn.gvr", kButton},
    {1142, "icon_song1_btn.gvr", kButton},
    {1144, "icon_song2_btn.gvr", kButton},
    {1146, "icon_song3_btn.gvr", kButton},
    {1148, "icon_marathon_btn.gvr", kButton},
    {1150, "icon_challenge_btn.gvr", kButton},
    {1152, "icon_sprint_btn.gvr", kButton},
    {1154, "icon_master_btn.gvr", kButton},
    {1156, "icon_challenge_gray_btn.gvr", kButton},
    {1158, "icon_sprint_gray_btn.gvr", kButton},
    {1160, "icon_master_gray_btn.gvr", kButton},
    {1162, "icon_gameMode.gvr", kPlain},
    {1164, "icon_music.gvr", kPlain},
    {1166, "icon_sound.gvr", kPlain},
    {1168, "icon_keys.gvr", kPlain},
    {1170, "07.03.20_vekt_menuPlain.gvr", kPlain},
    {1176, "07.03.20_vekt_menuTab01.gvr", kPlain},
    {1177, "07.03.20_vekt_menuTab02.gvr", kPlain},
    {1178, "07.03.20_vekt_menuTab03.gvr", kPlain},
    {1179, "07.03.20_vekt_menuTab04.gvr", kPlain},
    {1180, "volumeLevel.gvr", kPlain},
    {1182, "volumeSlider.gvr", kPlain},
    {1184, "reward-01-128.gvr", kAnim},
    {1186, "ghost-t-03.gvr", kPlain},
    {1188, "ghost-j-03.gvr", kPlain},
    {1190, "ghost-l-03.gvr", kPlain},
    {1192, "ghost-s-03.gvr", kPlain},
    {1194, "ghost-z-03.gvr", kPlain},
    {1196, "ghost-i-03.gvr", kPlain},
    {1198, "ghost-o-03.gvr", kPlain},
    {1200, "out-t-3px.gvr", kPlain},
    {1202, "out-j-3px.gvr", kPlain},
    {1204, "out-l-3px.gvr", kPlain},
    {1206, "out-s-3px.gvr", kPlain},
    {1208, "out-z-3px.gvr", kPlain},
    {1210, "out-i-3px.gvr", kPlain},
    {1212, "out-o-3px.gvr", kPlain},
};

// A BMP as the game's texture reader sees it.
struct Texture {
    std::string          fault; // empty when the reader accepts the file
    int                  width        = 0;
    int                  height       = 0; // without the marker row in strip mode
    int                  bitsPerPixel = 0;
    std::vector<uint8_t> bmp;
    size_t               pixels = 0; // offset of the first image row
    std::vector<int>     starts;     // frames, in strip mode
    std::vector<int>     widths;

    // Blue, green, red, alpha of image pixel (x, y), y counted from the top of the picture.
    const uint8_t* at(int x, int y) const
    {
        size_t row = size_t(height - 1 - y);
        return bmp.data() + pixels + (row * size_t(width) + size_t(x)) * size_t(bitsPerPixel / 8);
    }
};

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> unpack(std::vector<uint8_t> bytes)
{
    for (uint8_t& b : bytes)
        b = uint8_t(255 - b);
    return bytes;
}

Texture readTexture(const std::vector<uint8_t>& bmp, bool strip)
{
    Texture t;
    t.bmp = bmp;
    if (bmp.size() < 30 || bmp[0] != 'B' || bmp[1] != 'M') {
        t.fault = "not a BMP";
        return t;
    }
    size_t  offset = le32(bmp, 10);
    int32_t width  = int32_t(le32(bmp, 18));
    int32_t height = int32_t(le32(bmp, 22));
    t.bitsPerPixel = bmp[28] | bmp[29] << 8;
    height         = height < 0 ? -height : height;
    if (t.bitsPerPixel != 24 && t.bitsPerPixel != 32) {
        t.fault = "depth " + std::to_string(t.bitsPerPixel);
        return t;
    }
    size_t bytes = size_t(t.bitsPerPixel / 8);
    if (width <= 0 || height <= 0 || offset + size_t(width) * size_t(height) * bytes > bmp.size()) {
        t.fault = "the rows do not fit the file";
        return t;
    }
    t.width  = width;
    t.height = height;
    t.pixels = offset;
    if (!strip)
        return t;
    // Marker row: a run of one RGB is one frame; alpha does not count.
    for (int x = 0; x < width; ++x) {
        const uint8_t* p      = bmp.data() + offset + size_t(x) * bytes;
        const uint8_t* before = p - bytes;
        if (x == 0 || p[0] != before[0] || p[1] != before[1] || p[2] != before[2]) {
            t.starts.push_back(x);
            t.widths.push_back(0);
        }
        ++t.widths.back();
    }
    t.height = height - 1;
    t.pixels = offset + size_t(width) * bytes;
    return t;
}

bool isStrip(Kind kind)
{
    return kind != kPlain && kind != kGrid8;
}

Texture load(const Named& image)
{
    return readTexture(unpack(readBytes(kGfx / image.file)), isStrip(image.kind));
}

const Named& named(int id)
{
    for (const Named& image : kImages)
        if (image.id == id)
            return image;
    ADD_FAILURE() << "no image " << id;
    return kImages[0];
}

bool isPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

TEST(ArtFiles, EveryNamedImageIsAPackedBmpWithTheFramesItsUsersCount)
{
    for (const Named& image : kImages) {
        SCOPED_TRACE(std::to_string(image.id) + " " + image.file);
        ASSERT_TRUE(fs::exists(kGfx / image.file));
        Texture t = load(image);
        ASSERT_EQ(t.fault, "");
        // Alpha everywhere: buttons, fonts and effects blend with it, and rows need no filler.
        EXPECT_EQ(t.bitsPerPixel, 32);
        size_t frames = t.widths.size();
        switch (image.kind) {
        case kButton:
            EXPECT_EQ(frames, 4u);
            break;
        case kSingle:
            EXPECT_EQ(frames, 1u);
            break;
        case kAnim:
            EXPECT_GE(frames, 2u);
            for (int w : t.widths) {
                EXPECT_EQ(w, t.widths[0]) << "animation frames share one size";
            }
            break;
        case kFont95:
            EXPECT_EQ(frames, 95u);
            break;
        case kFontCaps:
            EXPECT_GE(frames, 59u);
            EXPECT_LT(frames, 90u);
            break;
        case kGrid8:
            EXPECT_EQ(t.width, 176);
            EXPECT_EQ(t.height, 22);
            break;
        case kPlain:
            EXPECT_TRUE(t.widths.empty());
            break;
        }
        // A button is as big as its first look; all looks must line up.
        if (image.kind == kButton) {
            for (int w : t.widths)
                EXPECT_EQ(w, t.widths[0]);
        }
    }
}

// The large and bold fonts carry a dark shadow under their white glyphs (grey where the two
// blend); the small font is white alone.
TEST(ArtFiles, FontsAreWhiteGlyphsOnAlphaWithTheCharactersTheGameWrites)
{
    for (int id : {1040, 1042, 1044}) {
        SCOPED_TRACE(id);
        const bool shadowed = id != 1042;
        Texture    t        = load(named(id));
        ASSERT_EQ(t.fault, "");
        ASSERT_FALSE(t.widths.empty());
        EXPECT_GT(t.widths[0], 0) << "the space is the fallback glyph and needs a width";
        int covered = 0, dark = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const uint8_t* p = t.at(x, y);
                if (p[3] == 0)
                    continue;
                ++covered;
                ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "glyph pixel at " << x << "," << y;
                if (!shadowed) {
                    ASSERT_EQ(p[0], 255) << "glyph pixel at " << x << "," << y;
                }
                dark += p[0] < 64 ? 1 : 0;
            }
        EXPECT_GT(covered, 0);
        EXPECT_EQ(dark > 0, shadowed);
        // Clock, score, gains, negative numbers, the caret and the password mask.
        for (char c : std::string("0123456789:.-+*!'ABZ")) {
            size_t glyph = size_t(c - 32);
            ASSERT_LT(glyph, t.widths.size());
            int ink = 0;
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.widths[glyph]; ++x)
                    ink += t.at(t.starts[glyph] + x, y)[3] > 0;
            EXPECT_GT(ink, 0) << "'" << c << "' is blank";
        }
        // Figures of one width keep counting numbers still.
        for (char c = '1'; c <= '9'; ++c)
            EXPECT_EQ(t.widths[size_t(c - 32)], t.widths['0' - 32]);
    }
}

TEST(ArtFiles, SizesThatTheScreensAndEffectsDependOn)
{
    // Ghosts cover the piece's box at 22 pixels a cell; outlines add 3 pixels all round.
    const std::map<int, std::pair<int, int>> boxes = {{0, {3, 2}}, {1, {3, 2}}, {2, {3, 2}}, {3, {3, 2}},
                                                      {4, {3, 2}}, {5, {4, 1}}, {6, {2, 2}}};
    for (const auto& [piece, box] : boxes) {
        Texture ghost   = load(named(1186 + 2 * piece));
        Texture outline = load(named(1200 + 2 * piece));
        EXPECT_EQ(ghost.width, box.first * 22) << piece;
        EXPECT_EQ(ghost.height, box.second * 22) << piece;
        EXPECT_EQ(outline.width, box.first * 22 + 6) << piece;
        EXPECT_EQ(outline.height, box.second * 22 + 6) << piece;
    }
    // The I echo is stored upright, for the quarter turn the effect gives it.
    Texture echoI = load(named(1064));
    EXPECT_GT(echoI.height, echoI.widths[0]);

    // The spinner's three layers are equal thirds.
    EXPECT_EQ(load(named(1052)).width % 3, 0);

    // Waves repeat mirrored: padding would show, so both sides are powers of two.
    for (int id : {1034, 1036, 1038}) {
        Texture wave = load(named(id));
        EXPECT_TRUE(isPowerOfTwo(wave.width) && isPowerOfTwo(wave.height)) << id;
    }

    // The line-clear flash is centred on a cell by its height, so its frames are square.
    Texture flash = load(named(1022));
    for (int w : flash.widths)
        EXPECT_EQ(w, flash.height);

    // The time bar sits one pixel inside its frame.
    Texture frame = load(named(1046));
    Texture bar   = load(named(1048));
    EXPECT_EQ(bar.width, frame.width - 2);
    EXPECT_EQ(bar.height, frame.height - 2);

    // The four menu images are one body with a different tab in front.
    Texture tab = load(named(1176));
    for (int id : {1177, 1178, 1179}) {
        EXPECT_EQ(load(named(id)).width, tab.width);
        EXPECT_EQ(load(named(id)).height, tab.height);
    }
}

TEST(ArtFiles, TintedArtIsGreyAndAdditiveArtStandsOnBlack)
{
    // The time bar, backdrop and waves take their colour from the game.
    for (int id : {1048, 1026, 1034, 1036, 1038}) {
        Texture t = load(named(id));
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const uint8_t* p = t.at(x, y);
                if (p[3] == 0)
                    continue;
                ASSERT_TRUE(std::abs(p[0] - p[1]) <= 1 && std::abs(p[1] - p[2]) <= 1)
                    << id << " has colour at " << x << "," << y;
            }
    }
    // Added on top of the scene, a corner that is not black would light up a square.
    for (int id : {1022, 1028, 1034, 1050, 1054, 1184}) {
        Texture        t      = load(named(id));
        const uint8_t* corner = t.at(0, 0);
        EXPECT_LE(corner[0] + corner[1] + corner[2], 12) << id;
    }
}

TEST(ArtFiles, ImageMagickReadsEveryFileAtTheSameSize)
{
    if (std::system("command -v identify >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    fs::path folder = fs::temp_directory_path() / ("artgen-identify-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string                      command = "identify -format '%w %h\\n'";
    std::vector<std::pair<int, int>> expected;
    for (const Named& image : kImages) {
        std::vector<uint8_t> bmp  = unpack(readBytes(kGfx / image.file));
        fs::path             path = folder / (std::to_string(image.id) + ".bmp");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), long(bmp.size()));
        Texture t = readTexture(bmp, false);
        expected.push_back({t.width, t.height});
        command += " " + path.string();
    }
    command += " > " + (folder / "sizes.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream sizes(folder / "sizes.txt");
    for (size_t i = 0; i < expected.size(); ++i) {
        int w = 0, h = 0;
        ASSERT_TRUE(sizes >> w >> h) << kImages[i].file;
        EXPECT_EQ(w, expected[i].first) << kImages[i].file;
        EXPECT_EQ(h, expected[i].second) << kImages[i].file;
    }
    fs::remove_all(folder);
}

// The engine's own reader takes every file as the game loads it, with the frames counted above.
TEST(ArtFiles, TheEnginesTextureReaderTakesEveryFileWithTheSameFrames)
{
    for (const Named& image : kImages) {
        SCOPED_TRACE(std::to_string(image.id) + " " + image.file);
        std::vector<uint8_t> bmp = unpack(readBytes(kGfx / image.file));
        IxoBuffer            bytes(int32_t(bmp.size()), bmp.data());
        const bool           strip = isStrip(image.kind);
        IxoBMPTexture        texture(&bytes, strip, false);
        Texture              ours = readTexture(bmp, strip);
        ASSERT_TRUE(texture.usable());
        EXPECT_EQ(texture.mImageWidth, ours.width);
        EXPECT_EQ(texture.mImageHeight, ours.height);
        EXPECT_EQ(texture.frameCount(), strip ? int32_t(ours.widths.size()) : 1);
    }
}

} // namespace
