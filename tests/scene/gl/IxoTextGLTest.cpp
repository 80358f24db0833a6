// Text and widgets on real Mesa: glyph columns and lines, tints, masking, an empty font, and the
// game's own fonts, login entries and a button strip.
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoGL.h"
#include "engine/resource/IxoBMPTextureResource.h"
#include "engine/resource/IxoFileResource.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoUITextEntry.h"
#include "tests/scene/PloStripFont.h"
#include "tests/support/PloFakeOS.h"
#include "tests/support/gl/PloGLTest.h"
#include "tests/support/gl/recorder/PloGLRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// The font is made while the fixture is constructed, after its PloGLTest base and before SetUp
// runs. Its 95 glyphs cover the codes 32 to 126.
class IxoTextGL : public PloGLTest {
protected:
    // 'A' 10 wide, 'B' 12, '*' 7 (yellow), the rest 10; 16 high.
    std::unique_ptr<IxoBMPTexture> font =
        uploaded(ploStripFont(ploGlyphWidths(95, 10, {{'B', 12}, {'*', 7}})));

    // Takes the texture and hands the same one back, so that the upload fits inside a member
    // initialiser. It is static because it needs nothing from the fixture, which is still being
    // built at that point.
    static std::unique_ptr<IxoBMPTexture> uploaded(std::unique_ptr<IxoBMPTexture> texture)
    {
        texture->upload();
        return texture;
    }
    std::unique_ptr<IxoStringEntity> text(const char* chars, float x, float y, IxoTextureState* state,
                                          bool masked = false, float boxWidth = -1, float lineSpacing = 0)
    {
        IxoString* string = new IxoString(chars, 0);
        // The initial reference is dropped once the string is made, which leaves the entity
        // created next as its holder.
        string->dropInitialRef();
        // Spacing is fixed at 2 pixels between glyphs, and the expected columns in the tests below
        // are worked out from it.
        auto entity = std::make_unique<IxoStringEntity>(string, 2.0f, lineSpacing, boxWidth, state, masked);
        entity->mTransform.mTranslation[0] = x;
        entity->mTransform.mTranslation[1] = y;
        return entity;
    }
};

} // namespace

TEST_F(IxoTextGL, WhiteGlyphsTakeTheStateColourInTheirColumns)
{
    auto red   = text("AB", 2, 2, ploFontState(font.get(), 1, 0, 0));
    auto green = text("BA", 2, 30, ploFontState(font.get(), 0, 1, 0));
    red->drawRecursive();
    green->drawRecursive();
    glFinish();
    // "AB": A in columns 2-10 (its last column clear), two of spacing, B from 14 to 24.
    struct Probe {
        int      x, y;
        unsigned rgb;
    };
    // In "BA" the B covers 2 to 13 with column 13 clear, two columns of spacing follow, and A runs
    // from 16 with its clear column at 25. The rows reach from 2 to 17, so 18 is already empty.
    for (const Probe& p : {Probe{2, 2, 0xFF0000}, Probe{10, 17, 0xFF0000}, Probe{11, 8, 0}, Probe{13, 8, 0},
                           Probe{14, 8, 0xFF0000}, Probe{24, 8, 0xFF0000}, Probe{25, 8, 0}, Probe{5, 18, 0},
                           Probe{12, 35, 0x00FF00}, Probe{13, 35, 0}, Probe{15, 35, 0},
                           Probe{16, 35, 0x00FF00}, Probe{24, 35, 0x00FF00}, Probe{25, 35, 0}})
        EXPECT_EQ(mGL.readRGB(p.x, p.y), p.rgb) << p.x << ", " << p.y;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(PloGLContext::modelViewDepth(), 1);
}

TEST_F(IxoTextGL, WrappedLinesStackFromTheTop)
{
    // Two lines with line spacing 2: the first at 10 + 16, the second at 10 - 2.
    auto lines = text("AB\nAB", 2, 10, ploFontState(font.get()), false, 100, 2);
    ASSERT_EQ(lines->lineCount(), 2);
    // Two lines of 16 and one spacing of 2 make 34.
    EXPECT_FLOAT_EQ(lines->mHeight, 34);
    lines->drawRecursive();
    glFinish();
    // The lower line fills rows 8 to 23 and the upper one 26 to 41. The probes take the first and
    // last row of each, the two empty rows between them and one row beyond either end.
    EXPECT_EQ(mGL.readRGB(5, 8), 0xFFFFFFu);
    EXPECT_EQ(mGL.readRGB(5, 23), 0xFFFFFFu);
    EXPECT_EQ(mGL.readRGB(5, 24), 0u);
    EXPECT_EQ(mGL.readRGB(5, 25), 0u);
    EXPECT_EQ(mGL.readRGB(5, 26), 0xFFFFFFu);
    EXPECT_EQ(mGL.readRGB(5, 41), 0xFFFFFFu);
    EXPECT_EQ(mGL.readRGB(5, 42), 0u);
    EXPECT_EQ(mGL.readRGB(5, 7), 0u);
    EXPECT_EQ(PloGLContext::modelViewDepth(), 1);
}

TEST_F(IxoTextGL, AMaskedTextShowsOnlyStars)
{
    auto masked = text("AB8", 0, 0, ploFontState(font.get()), true);
    // The width is that of three stars, 21 + 4 = 25. The letters themselves would measure 10 + 12
    // + 10 + 4 = 36, so the mask must already count when the text is measured.
    EXPECT_FLOAT_EQ(masked->mWidth, 7 * 3 + 2 * 2);
    masked->drawRecursive();
    glFinish();
    const std::vector<unsigned char> frame  = mGL.readFrame();
    int                              yellow = 0, other = 0;
    // The frame has four bytes to a pixel, and the fourth is left out of the comparison.
    for (size_t i = 0; i < frame.size(); i += 4) {
        const unsigned rgb = unsigned(frame[i]) << 16 | unsigned(frame[i + 1]) << 8 | frame[i + 2];
        yellow += rgb == 0xFFFF00u;
        other += rgb != 0xFFFF00u && rgb != 0u;
    }
    EXPECT_EQ(yellow, 3 * 6 * 16); // three stars of six lit columns
    // Letters would be white in this font, so a single one drawn would be counted here.
    EXPECT_EQ(other, 0);
    EXPECT_EQ(mGL.readRGB(9, 4), 0xFFFF00u); // the second star starts at 7 + 2
}

TEST_F(IxoTextGL, AnEmptyFontMakesNoGLCall)
{
    const std::vector<uint8_t> junk = {'B', 'M', 0, 0};
    const IxoBuffer            file(int32_t(junk.size()), junk.data());
    IxoBMPTexture              empty(&file, true, false);
    auto                       nothing = text("ABC", 0, 0, ploFontState(&empty));
    // Recording starts after the text is built, so only what draw() itself does is counted.
    PloGLRecording             recording;
    nothing->draw();
    EXPECT_TRUE(recording.calls().empty());
}

namespace {

// The game's fonts, as the factory names them: each texture id with its file one above.
class FontFactory : public IxoFactory {
public:
    explicit FontFactory(IxoResourceMgr* manager) : IxoFactory(manager) {}

    // An id listed in files becomes a file resource. Otherwise, if the next id is listed, it
    // becomes a texture read from that file: 1040 is not in the map but 1041 is. Any other id
    // gives null.
    IxoResource* newResource(int32_t id) override
    {
        if (auto file = files.find(id); file != files.end())
            return new IxoFileResource(id, nullptr, new IxoString(file->second.c_str(), 0), manager());
        if (files.count(id + 1) != 0)
            return new IxoBMPTextureResource(id, nullptr, true, false, id + 1, manager());
        return nullptr;
    }

    // Keyed by the file's id, which is the font's id plus one. SetUp fills it before anything is
    // loaded.
    std::map<int32_t, std::string> files;
};

struct GameFont {
    int32_t     id;
    const char* file;
    // The frame count the strip must yield. Glyphs start at code 32, so 64 frames end at code 95,
    // before the lower case letters, while 95 frames reach 126.
    int         frames;
};
const GameFont kGameFonts[] = {
    {1040, "24pt_SpaceageLightAlpha_fixedW#.gvr", 64},
    {1042, "10pt_MyriadPro_SB_u&lc.gvr", 95},
    {1044, "16pt_myriadPro_Black_u&lc.gvr", 95},
    {1122, "07.03.20_btn_play.gvr", 4}, // a button strip: normal, hover, pressed, selected
};

// The fonts the build's art step made, loaded through the resource manager as the game does.
class GameFontsGL : public PloGLTest {
protected:
    explicit GameFontsGL(int width = 360, int height = 120) : PloGLTest(width, height) {}

    void SetUp() override
    {
        // The base is set up first. A missing font then ends SetUp with a fatal failure, and the
        // test body does not run.
        PloGLTest::SetUp();
        for (const GameFont& f : kGameFonts) {
            const std::string path = std::string(PLO_RUN_DIR) + "/rsrc/GFX/" + f.file;
            ASSERT_TRUE(std::filesystem::exists(path)) << path << " (made by the build's art step)";
            // The file is stored under its bare name, which must match the name given to the
            // factory on the next line, because the loader looks it up by that.
            os.addFile(f.file, ploReadFile(path));
            factory.files[f.id + 1] = f.file;
        }
    }
    IxoBMPTexture* fontTexture(int32_t id)
    {
        // The cast holds only for texture ids. An id one higher gives a file resource, so pass
        // 1042 and not 1043. The returned pointer is borrowed from the resource and must not be
        // deleted.
        auto* resource = static_cast<IxoBMPTextureResource*>(manager.loadResourceBlocking(id));
        if (resource == nullptr || resource->texture() == nullptr)
            return nullptr;
        resource->texture()->upload();
        return resource->texture();
    }

    PloFakeOS      os;
    // The manager is declared before the factory, which receives its address, so it is built first
    // and destroyed last.
    IxoResourceMgr manager;
    FontFactory    factory{&manager};
};

} // namespace

TEST_F(GameFontsGL, TheGeneratedFontsDrawTheirTexts)
{
    const char* samples[] = {"PAUSED 1:05.432", "Reach the goal of 40 lines, quickly!",
                             "PRESS ANY KEY  Level Up!"};
    mGL.beginPixelFrame(0.1f, 0.2f, 0.3f);
    // The pen starts at the top of the 120 pixel window and moves down by each line's height and a
    // gap of 8, which keeps the rows scanned for one line clear of the others.
    float                                         y = 120;
    std::vector<std::unique_ptr<IxoStringEntity>> lines;
    // Only the first three entries are text fonts; the fourth is the button strip.
    for (int i = 0; i < 3; ++i) {
        const GameFont& f = kGameFonts[i];
        SCOPED_TRACE(f.file);
        IxoBMPTexture* texture = fontTexture(f.id);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->frameCount(), f.frames);
        IxoString* string = new IxoString(samples[i], 0);
        string->dropInitialRef();
        auto line = std::make_unique<IxoStringEntity>(string, -1.0f, ploFontState(texture), false);
        EXPECT_EQ(line->mHasLowerCase, f.frames >= 90);
        y -= line->mHeight + 8;
        line->mTransform.mTranslation[0] = 6;
        line->mTransform.mTranslation[1] = y;
        line->drawRecursive();
        glFinish();
        // Lit pixels inside the measured box, none past its right end.
        const int right = 6 + int(line->mWidth);
        // The line has to end inside the window, or there would be no columns left in which to
        // find stray pixels.
        ASSERT_LT(right, 360);
        int inside = 0, beyond = 0;
        for (int py = int(y); py < int(y + line->mHeight); ++py) {
            for (int px = 0; px < 360; ++px) {
                const unsigned rgb = mGL.readRGB(px, py);
                // The background is about (26, 51, 77), far below 200, so only strongly lit text
                // pixels count and faint glyph edges do not.
                const bool     lit = (rgb >> 16 & 255) > 200 && (rgb & 255) > 200;
                (px <= right ? inside : beyond) += lit;
            }
        }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(beyond, 0);
        lines.push_back(std::move(line));
    }
    dumpFrame(".fonts");
}

TEST_F(GameFontsGL, LoginEntriesShowTheNameThePasswordStarsAndTheCaret)
{
    IxoBMPTexture* font = fontTexture(1042);
    ASSERT_NE(font, nullptr);
    // Both strings are declared before root, so they outlive the entries that hold pointers to
    // them.
    IxoString       name("Player7", 16);
    IxoString       password("secret", 16);
    IxoEntity       root;
    IxoUITextEntry* entries[2] = {};
    for (int i = 0; i < 2; ++i) {
        entries[i] = new IxoUITextEntry(
            {i == 0 ? &name : &password, font, 0.1f, 0.2f, 0.3f, 1, 200, 20, 5, -2, i == 1}, true);
        entries[i]->mTransform.mTranslation[0] = 20;
        // The name entry sits at y = 70 and the password entry at y = 30.
        entries[i]->mTransform.mTranslation[1] = float(70 - 40 * i);
        root.addChild(std::unique_ptr<IxoEntity>(entries[i]));
    }
    // Focus is given before the update and the draw, so that the caret is already showing in the
    // frame examined below.
    entries[0]->setFocused(true);
    root.updateRecursive(0.1f);
    mGL.beginPixelFrame();
    root.drawRecursive();
    glFinish();
    dumpFrame(".entries");
    // (21, 71) is one pixel in from the entry's lower left corner, clear of the text. Blue is 0.3
    // * 255 = 76.5 and red 0.1 * 255 = 25.5, hence the tolerance of 1.
    EXPECT_NEAR(int(mGL.readRGB(21, 71) & 255), 77, 1); // the background (0.1, 0.2, 0.3)
    EXPECT_NEAR(int(mGL.readRGB(21, 71) >> 16), 26, 1);
    EXPECT_EQ(mGL.readRGB(19, 71), 0u);
    EXPECT_TRUE(entries[0]->caret()->mVisible);
    EXPECT_FALSE(entries[1]->caret()->mVisible);
    // Something lit between the caret's left edge and its right: the caret itself.
    const int caretX   = 20 + int(entries[0]->caret()->mTransform.mTranslation[0]);
    int       caretLit = 0;
    // The columns span the caret's width and the rows 70 to 89 the entry's height of 20. The
    // background's red is about 26, so it cannot reach the limit of 200.
    for (int x = caretX; x < caretX + int(entries[0]->caret()->mWidth); ++x)
        for (int y = 70; y < 90; ++y)
            caretLit += (mGL.readRGB(x, y) >> 16 & 255) > 200;
    EXPECT_GT(caretLit, 0);
    EXPECT_GT(entries[1]->textEntity()->mWidth, 0);
}

namespace {

class GameButtonGL : public GameFontsGL {
protected:
    // Three buttons side by side need a wider window than the fonts do.
    GameButtonGL() : GameFontsGL(480, 80) {}
};

} // namespace

TEST_F(GameButtonGL, AGeneratedButtonShowsItsLooksAsThePointerMoves)
{
    IxoBMPTexture* strip = fontTexture(1122);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->frameCount(), 4);
    IxoEntity        root;
    IxoButtonEntity* buttons[3] = {};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new IxoButtonEntity({strip, nullptr, 1003, 0, nullptr, nullptr, 0, 1000, false}, false);
        buttons[i]->mTransform.mTranslation[0] = float(4 + i * (int(buttons[i]->mWidth) + 8));
        buttons[i]->mTransform.mTranslation[1] = 4;
        root.addChild(std::unique_ptr<IxoEntity>(buttons[i]));
    }
    // The third button ends at 3 * width + 20, so this bound keeps all three inside the 480 pixel
    // window before any pixel is compared.
    ASSERT_LT(3 * (buttons[0]->mWidth + 8), 480);
    // The first button is left untouched as the reference, the second is only entered, and the
    // third is entered and then pressed, in the order a pointer would do it.
    buttons[1]->enter(0, 0);
    buttons[2]->enter(0, 0);
    buttons[2]->press(0, 0);
    mGL.beginPixelFrame(0.05f, 0.05f, 0.1f);
    root.drawRecursive();
    glFinish();
    dumpFrame(".looks");
    // Normal, hover and pressed look different: compare each button's pixels with the first's.
    const int w = int(buttons[0]->mWidth), h = int(buttons[0]->mHeight);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        int differing = 0;
        // Pixels are compared at the same offset within each button. More than one in twenty must
        // differ, so a few stray pixels are not enough.
        for (int y = 4; y < 4 + h; ++y)
            for (int x = 0; x < w; ++x)
                differing +=
                    mGL.readRGB(4 + x, y) != mGL.readRGB(int(buttons[i]->mTransform.mTranslation[0]) + x, y);
        EXPECT_GT(differing, w * h / 20);
    }
    // The pixel comparison shows only that the looks differ, so the frame index confirms that the
    // third button really shows the pressed one.
    EXPECT_EQ(buttons[2]->frames()->frameIndex(), IxoButtonEntity::kFramePressed);
}
