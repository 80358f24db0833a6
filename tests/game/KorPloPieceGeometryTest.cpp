// The geometry of the piece views, trails and line clears, and the display's banner names: plain
// numbers, no drawing.
#include "game/views/KorPloFXLineClear.h"
#include "game/views/KorPloFXTrail.h"
#include "game/views/KorPloPieceEntity.h"
#include "game/views/KorPloPlayfieldEntity.h"
#include "game/views/ZorIZGameHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace KorPloPieceGeometry;

TEST(KorPloPieceGeometry, FramesOfPieceAndMinoIds)
{
    // Piece ids 1..7 map to the strip's colours; ids the strip has no frame for use its last.
    const struct {
        int64_t id;
        int32_t piece;
        int32_t cell;
    } cases[] = {{0, 0, 7}, {1, 6, 1}, {2, 1, 2}, {3, 2, 3},  {4, 3, 4},   {5, 4, 5},
                 {6, 7, 6}, {7, 5, 7}, {8, 7, 7}, {-1, 7, 7}, {255, 7, 7}, {int64_t(1) << 40, 7, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(pieceFrame(c.id), c.piece) << c.id;
        EXPECT_EQ(cellFrame(c.id), c.cell) << c.id;
    }
}

TEST(KorPloPieceGeometry, ImagePlacementByIdAndDirection)
{
    const struct {
        int64_t        id;
        int32_t        direction;
        ImagePlacement place;
    } cases[] = {
        {1, 0, {-1, 0, 0}},
        {1, 1, {0, 2, 1}},
        {3, 2, {2, 1, 2}},
        {5, 3, {1, -1, 3}},
        // The long piece in direction 2: image 5 turned half way, three cells right.
        {6, 0, {-1, 0, 0}},
        {6, 1, {1, 2, 1}},
        {6, 2, {3, 0, 2}},
        {6, 3, {1, -2, 3}},
        {7, 2, {0, 0, 0}},
        {0, 1, {0, 0, 0}},
        {9, 3, {0, 0, 0}},
        {1, -1, {0, 0, 0}},
        {1, 4, {0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imagePlacement(c.id, c.direction), c.place) << c.id << " " << c.direction;
}

TEST(KorPloPieceGeometry, CentringAndClipping)
{
    EXPECT_EQ(centring(3, 2, 22), (Shift{-11.0f, -22.0f}));
    EXPECT_EQ(centring(4, 1, 22), (Shift{-22.0f, -11.0f}));
    EXPECT_EQ(centring(2, 2, 22), (Shift{-22.0f, -22.0f}));
    // A field of 20 visible rows clips at 440: with the reference row drawn at 418 (the top
    // visible row) grid row 0 above the mark (my = 1) lies at 440 and is left out.
    const float clip = 20.0f * 22.0f;
    EXPECT_FALSE(rowShown(418.0f, 1, 0, 22, clip));
    EXPECT_TRUE(rowShown(418.0f, 1, 1, 22, clip));
    EXPECT_TRUE(rowShown(418.0f, 1, 2, 22, clip));
    EXPECT_TRUE(rowShown(0.0f, 3, 0, 22, KorPloPieceEntity::kNoClip));
}

TEST(KorPloPieceGeometry, LockingAlphaGrowsToItsCeiling)
{
    EXPECT_FLOAT_EQ(lockingAlpha(0, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(lockingAlpha(250, 0.5f), 0.2f);
    EXPECT_FLOAT_EQ(lockingAlpha(500, 0.5f), 0.4f);
    // Past the delay (the delay expression changed) and delays that are not positive.
    EXPECT_FLOAT_EQ(lockingAlpha(2000, 0.5f), 0.4f);
    EXPECT_FLOAT_EQ(lockingAlpha(100, 0.0f), 0.4f);
    EXPECT_FLOAT_EQ(lockingAlpha(0, 0.0f), 0.4f);
    EXPECT_FLOAT_EQ(lockingAlpha(100, -1.0f), 0.4f);
    EXPECT_FLOAT_EQ(lockingAlpha(100, std::numeric_limits<float>::quiet_NaN()), 0.4f);
    EXPECT_FLOAT_EQ(lockingAlpha(-100, 0.5f), 0.0f);
}

TEST(KorPloPieceGeometry, RowOffsetShiftsInCells)
{
    EXPECT_FLOAT_EQ(KorPloPlayfieldEntity::rowShift(500000, 22), 11.0f);
    EXPECT_FLOAT_EQ(KorPloPlayfieldEntity::rowShift(1000000, 22), 22.0f);
    EXPECT_FLOAT_EQ(KorPloPlayfieldEntity::rowShift(0, 22), 0.0f);
}

namespace Trail = KorPloTrailGeometry;

TEST(KorPloTrailGeometry, HardDropTrailTrimsTheBottomByTypeAndRotation)
{
    const struct {
        int64_t type;
        int32_t rotation;
        int32_t trim;
    } trims[] = {{1, 0, 1}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 3, 3}, {4, 1, 2}, {5, 2, 1}, {6, 1, 4},
                 {6, 2, 1}, {7, 0, 2}, {7, 3, 2}, {0, 0, 0}, {8, 1, 0}, {6, 4, 0}, {6, -1, 0}};
    for (const auto& t : trims)
        EXPECT_EQ(Trail::dropTrim(t.type, t.rotation), t.trim) << t.type << " " << t.rotation;

    // The long piece standing (rotation 1) in a box of 1 x 4 cells at (4, 10): 4 rows trimmed.
    Trail::Point v[4];
    Trail::dropTrail({4, 10, 1, 4}, 6, 1, 22, v);
    EXPECT_EQ(v[0], (Trail::Point{88, 308}));
    EXPECT_EQ(v[1], (Trail::Point{110, 308}));
    EXPECT_EQ(v[2], (Trail::Point{88, 308}));
    EXPECT_EQ(v[3], (Trail::Point{110, 308}));
    Trail::dropTrail({2, 5, 3, 2}, 1, 0, 22, v);
    EXPECT_EQ(v[0], (Trail::Point{44, 132}));
    EXPECT_EQ(v[3], (Trail::Point{110, 154}));
}

TEST(KorPloTrailGeometry, HoldTrailRunsFromThePieceToTheHeldShape)
{
    EXPECT_FLOAT_EQ(Trail::holdShift(2, 0), 2.0f);
    EXPECT_FLOAT_EQ(Trail::holdShift(2, 1), 1.0f);
    EXPECT_FLOAT_EQ(Trail::holdShift(1, 3), 0.0f);
    EXPECT_FLOAT_EQ(Trail::holdShift(3, 2), 2.0f);
    EXPECT_FLOAT_EQ(Trail::holdShift(5, 3), 1.0f);
    EXPECT_FLOAT_EQ(Trail::holdShift(6, 0), 0.0f);

    // A J (type 2) held at rotation 0, 3 x 2: x moves 1 (odd width: 0.5) + 2 left, y 1 down.
    Trail::Point     v[6];
    const KorPloRect piece{3, 30, 3, 2};
    Trail::holdTrail(piece, {{0, 0, 3, 2}, 2, 0}, 22, {-67, 396}, v);
    const float x0 = 3 * 22 + 67, y0 = 30 * 22 - 396, sx = -2.5f * 22, sy = -22, sw = 66, sh = 44;
    ASSERT_LT(sy, y0);
    EXPECT_EQ(v[0], (Trail::Point{x0, y0 + 44}));
    EXPECT_EQ(v[1], (Trail::Point{x0 + 66, y0 + 44}));
    EXPECT_EQ(v[2], (Trail::Point{x0, sy + sh}));
    EXPECT_EQ(v[3], (Trail::Point{x0 + 66, sy}));
    EXPECT_EQ(v[4], (Trail::Point{sx + sw, sy + sh}));
    EXPECT_EQ(v[5], (Trail::Point{sx + sw, sy}));

    // A piece below the held shape, and one level with it.
    Trail::holdTrail({3, 0, 3, 2}, {{0, 20, 3, 2}, 2, 0}, 22, {0, 0}, v);
    EXPECT_EQ(v[0], (Trail::Point{66, 0}));
    EXPECT_EQ(v[5], (Trail::Point{sx + sw, 19 * 22 + 44}));
    Trail::holdTrail({3, 0, 3, 2}, {{0, 1, 3, 2}, 2, 0}, 22, {0, 0}, v);
    EXPECT_EQ(v[0], (Trail::Point{132, 0}));
    EXPECT_EQ(v[1], (Trail::Point{132, 44}));
}

namespace Clear = KorPloLineClearGeometry;

TEST(KorPloLineClearGeometry, TimelineOfAShowingBlock)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float   phase, show, progress, flash;
        int32_t frame; // of a strip of 8 frames
    } cases[] = {
        {0.0f, 0.5f, 0.0f, 0.0f, 0},  {0.125f, 0.5f, 0.25f, 0.15f, 1}, {0.25f, 0.5f, 0.5f, 0.3f, 3},
        {0.5f, 0.5f, 1.0f, 0.0f, 7},  {0.9f, 0.5f, 1.0f, 0.0f, 7},     {0.2f, 0.0f, 1.0f, 0.0f, 7},
        {0.2f, -1.0f, 1.0f, 0.0f, 7}, {0.2f, nan, 1.0f, 0.0f, 7},      {inf, 0.5f, 1.0f, 0.0f, 7},
        {-0.1f, 0.5f, 0.0f, 0.0f, 0}, {0.0f, 0.0f, 1.0f, 0.0f, 7},
    };
    for (const auto& c : cases) {
        const float p = Clear::showProgress(c.phase, c.show);
        EXPECT_FLOAT_EQ(p, c.progress) << c.phase << " / " << c.show;
        EXPECT_NEAR(Clear::flashAlpha(p), c.flash, 1e-6f) << c.phase << " / " << c.show;
        EXPECT_EQ(Clear::flashFrame(p, 8), c.frame) << c.phase << " / " << c.show;
    }
    // A flash strip without frames has nothing to draw; one frame is always frame 0.
    EXPECT_EQ(Clear::flashFrame(0.5f, 0), -1);
    EXPECT_EQ(Clear::flashFrame(1.0f, 1), 0);
    EXPECT_EQ(Clear::flashFrame(nan, 8), 0);
    // The slide takes the fall duration, at least 0.05 s.
    EXPECT_FLOAT_EQ(Clear::fallVelocity(22, 0.5f), -44.0f);
    EXPECT_FLOAT_EQ(Clear::fallVelocity(22, 0.0f), -440.0f);
    EXPECT_FLOAT_EQ(Clear::fallVelocity(22, -3.0f), -440.0f);
}

TEST(ZorIZGameHud, LineClearNames)
{
    const struct {
        int         lines;
        bool        tSpin;
        const char* name;
    } cases[] = {{1, false, "SINGLE"},       {2, false, "DOUBLE"},       {3, false, "TRIPLE"},
                 {4, false, "PLOMIR"},       {0, true, "T-SPIN"},        {1, true, "T-SPIN SINGLE"},
                 {2, true, "T-SPIN DOUBLE"}, {3, true, "T-SPIN TRIPLE"}, {0, false, nullptr},
                 {5, false, nullptr},        {4, true, nullptr},         {-1, true, nullptr}};
    for (const auto& c : cases) {
        const char* name = ZorIZGameHud::lineClearName(c.lines, c.tSpin);
        EXPECT_EQ(name == nullptr ? std::string("(kept)") : std::string(name),
                  c.name == nullptr ? std::string("(kept)") : std::string(c.name))
            << c.lines << " " << c.tSpin;
    }
}
