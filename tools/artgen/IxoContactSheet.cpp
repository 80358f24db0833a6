/*
 * Draws the made images and fonts on one labelled PNG for looking over. Entries are sorted by id,
 * measured and placed on shelves first, because the sheet can be created only when its height is
 * known; a second pass then draws each box at its stored place. The size functions and the drawing
 * code use the same spacing, so a change to one needs the same change in the other, or boxes
 * overlap.
 */
#include "tools/artgen/IxoContactSheet.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <string>

namespace {

constexpr int kSheetWidth  = 1700;
constexpr int kGap         = 14;
constexpr int kLabelHeight = 16;
constexpr int kMarkerBar   = 4;

// Points into the caller's entries, which must stay in place until the sheet is drawn.
struct Placed {
    const IxoArtEntry* entry;
    int                x, y;
};

constexpr const char* kSamples[]   = {"T-SPIN DOUBLE  BACK-TO-BACK  +1500  12:05",
                                      "PRESS  ANY  KEY  TO  RESUME",
                                      "See how far you can go and how many points you can get. 15 Levels",
                                      "Username: player_one  QPM : 42  LPM : 17  ( SORRY - INVALID KEY )"};
// Must equal the number of sample lines, as both the box height and the drawing loop count with
// it.
constexpr int         kSampleCount = 4;
constexpr int         kSampleWidth = 960;

bool isFont(const IxoArtEntry& e)
{
    return e.description.layout == IxoArtDescription::kFont;
}

// For a font 20 high this gives 16 + 20 + 6, then 4 * 23 + 4 for the samples, 138 in all. The last
// sample drawn ends at 135, inside the box.
int boxHeight(const IxoArtEntry& e)
{
    int h = kLabelHeight + e.picture.height + (e.frameWidths.empty() ? 0 : kMarkerBar + 2);
    if (isFont(e))
        h += kSampleCount * (e.picture.height + 3) + 4;
    return h;
}

// Sets a line of text the way the game does: glyph n is code first + n, lower case shows as
// capitals in a font of fewer than 90 glyphs, unknown codes show glyph 0, letter spacing -1.
IxoArtImage sample(const IxoArtEntry& e, const std::string& text)
{
    // Left edge of each glyph in the strip, as a running sum: widths 5, 7, 6 give 0, 5, 12.
    std::vector<int> starts;
    int              x = 0;
    for (int w : e.frameWidths) {
        starts.push_back(x);
        x += w;
    }
    int         count = int(e.frameWidths.size());
    IxoArtImage line(kSampleWidth, e.picture.height);
    int         pen = 0;
    for (char c : text) {
        int code = static_cast<unsigned char>(c);
        // With codes from 32 and 59 glyphs, "a" (97) becomes 65 and shows glyph 33. With 95 glyphs
        // it stays 97 and shows glyph 65.
        if (count < 90 && code >= 'a' && code <= 'z')
            code -= 32;
        int glyph = code - e.description.firstCode;
        if (glyph < 0 || glyph >= count)
            glyph = 0;
        int w = e.frameWidths[size_t(glyph)];
        for (int gy = 0; gy < e.picture.height; ++gy) {
            for (int gx = 0; gx < w && pen + gx < line.width; ++gx) {
                const uint8_t* src = e.picture.pixel(starts[size_t(glyph)] + gx, gy);
                uint8_t*       dst = line.pixel(pen + gx, gy);
                // Neighbouring glyphs share one column because of the -1 spacing. Keeping the
                // pixel with the higher alpha stops the clear edge of a glyph from erasing the end
                // of the one before.
                if (src[3] > dst[3])
                    std::memcpy(dst, src, 4);
            }
        }
        pen += w - 1;
    }
    return line;
}

std::string labelOf(const IxoArtEntry& e)
{
    std::string label = std::to_string(e.description.id) + " " + e.description.file + "  " +
                        std::to_string(e.picture.width) + "x" + std::to_string(e.picture.height);
    if (!e.frameWidths.empty())
        label += "  frames " + std::to_string(e.frameWidths.size());
    return label;
}

// Measures the label with the font now selected on cr, so setLabelFont must run on that context
// first. The widest of picture, sample lines and label decides.
int boxWidth(cairo_t* cr, const IxoArtEntry& e)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, labelOf(e).c_str(), &extents);
    return std::max({e.picture.width, isFont(e) ? kSampleWidth : 0, int(extents.x_advance) + 4});
}

void setLabelFont(cairo_t* cr)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
}

// Converts to cairo's format, one native 32-bit word per pixel with alpha on top and colours
// premultiplied. The caller owns the surface and must destroy it.
cairo_surface_t* surfaceOf(const IxoArtImage& picture)
{
    cairo_surface_t* s      = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    unsigned char*   data   = cairo_image_surface_get_data(s);
    int              stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < picture.height; ++y) {
        // Rows are found through cairo's stride, which may be larger than four times the width.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p  = picture.pixel(x, y);
            uint32_t       a  = p[3];
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255, which is
            // 100. At alpha 255 a colour comes out unchanged.
            auto           pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x]            = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
        }
    }
    // Cairo must be told that the pixels were changed behind its back before it uses the surface.
    cairo_surface_mark_dirty(s);
    return s;
}

void drawBackdrop(cairo_t* cr, const IxoArtEntry& e, int x, int y)
{
    int w = e.picture.width;
    int h = e.picture.height;
    // Adding light to black leaves the colours as they are, so additive art shows its own values
    // here.
    if (e.description.additive) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        return;
    }
    for (int cy = 0; cy < h; cy += 8) {
        for (int cx = 0; cx < w; cx += 8) {
            bool dark = ((cx / 8) + (cy / 8)) % 2 == 0;
            cairo_set_source_rgb(cr, dark ? 0.16 : 0.22, dark ? 0.17 : 0.23, dark ? 0.2 : 0.27);
            // Cells at the right and bottom edges are trimmed to the picture: a width of 20 is
            // covered by cells of 8, 8 and 4.
            cairo_rectangle(cr, x + cx, y + cy, std::min(8, w - cx), std::min(8, h - cy));
            cairo_fill(cr);
        }
    }
}

void drawEntry(cairo_t* cr, const IxoArtEntry& e, int x, int y)
{
    const IxoArtDescription& d     = e.description;
    std::string              label = labelOf(e);
    cairo_set_source_rgb(cr, 0.85, 0.88, 0.95);
    cairo_move_to(cr, x, y + 12);
    cairo_show_text(cr, label.c_str());

    int py = y + kLabelHeight;
    drawBackdrop(cr, e, x, py);
    cairo_surface_t* s = surfaceOf(e.picture);
    cairo_set_source_surface(cr, s, x, py);
    cairo_paint(cr);
    // The context keeps its own reference to the source surface, so only ours is dropped here.
    cairo_surface_destroy(s);

    int mx = x;
    for (size_t i = 0; i < e.frameWidths.size(); ++i) {
        // A grid has no marker row; its bar only shows where the game cuts the columns.
        uint32_t c = d.layout == IxoArtDescription::kGrid ? (i % 2 ? 0x808890 : 0x505860) : d.markers[i % 2];
        cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
        // The bar repeats the frame widths under the picture, two pixels below it, so each segment
        // lines up with its frame.
        cairo_rectangle(cr, mx, py + e.picture.height + 2, e.frameWidths[i], kMarkerBar);
        cairo_fill(cr);
        mx += e.frameWidths[i];
    }
    if (!isFont(e))
        return;
    int sy = py + e.picture.height + kMarkerBar + 6;
    for (int i = 0; i < kSampleCount; ++i, sy += e.picture.height + 3) {
        IxoArtImage line = sample(e, kSamples[i]);
        cairo_set_source_rgb(cr, 0.07, 0.16, 0.29);
        cairo_rectangle(cr, x, sy, kSampleWidth, line.height);
        cairo_fill(cr);
        cairo_surface_t* ls = surfaceOf(line);
        cairo_set_source_surface(cr, ls, x, sy);
        // The rectangle limits the fill to the sample line, whose clear pixels let the blue behind
        // it show.
        cairo_rectangle(cr, x, sy, kSampleWidth, line.height);
        cairo_fill(cr);
        cairo_surface_destroy(ls);
    }
}

} // namespace

bool IxoContactSheet::write(const std::vector<IxoArtEntry>& entries, const std::string& pngPath,
                            std::string& error)
{
    std::vector<const IxoArtEntry*> order;
    for (const IxoArtEntry& e : entries)
        order.push_back(&e);
    // A stable sort keeps entries with equal ids in the order they were given.
    std::stable_sort(order.begin(), order.end(), [](const IxoArtEntry* a, const IxoArtEntry* b) {
        return a->description.id < b->description.id;
    });

    // Shelves left to right, a new shelf when the next image does not fit.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    // A throwaway context for measuring text, needed because the real sheet does not exist yet.
    cairo_t*         measure = cairo_create(scratch);
    setLabelFont(measure);
    std::vector<Placed> placed;
    int                 x = kGap, y = kGap, shelf = 0;
    for (const IxoArtEntry* e : order) {
        // The limit of 1672 is exactly what fits between the margins, so even an oversized box
        // gets a shelf, and a box at the start of an empty shelf does not wrap.
        int w = std::min(boxWidth(measure, *e), kSheetWidth - 2 * kGap);
        // At x 1000 a box 700 wide would end at 1700, past the limit of 1686, so it opens a new
        // shelf below the tallest box of this one.
        if (x + w > kSheetWidth - kGap) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        placed.push_back({e, x, y});
        x += w + kGap;
        shelf = std::max(shelf, boxHeight(*e));
    }
    // The last shelf was never added to y, so it is added here. Without entries the sheet is just
    // two gaps high.
    int height = y + shelf + kGap;
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, height);
    cairo_t*         cr    = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.09, 0.1, 0.12);
    cairo_paint(cr);
    // A new context starts with cairo's default font; this must match the one used for measuring,
    // or labels may outgrow their boxes.
    setLabelFont(cr);
    for (const Placed& p : placed)
        drawEntry(cr, *p.entry, p.x, p.y);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(sheet, pngPath.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + pngPath;
        return false;
    }
    return true;
}
