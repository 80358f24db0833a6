/*
 * Makes the frames of a drawing by filling its placeholders as text and rendering the resulting
 * SVG. For each frame, renderFrames merges the values, passes the drawing through fill and then
 * render, and pastes the result into one wide picture. Filling is recursive: fillDepth asks lookUp
 * for a value, reads a file where the value names one, and fills what came back with the same
 * values. Errors travel up through error, and renderFrames puts the description and frame in
 * front.
 */
#include "tools/artgen/IxoSvgFrames.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <librsvg/rsvg.h>
#include <sstream>

#include "tools/common/qeToolFile.h"

namespace {

// The drawings and the texts they take in are well under a megabyte; far longer is no drawing.
constexpr size_t kMaxDrawingBytes = 16u << 20;

// Stops values that refer to themselves, such as a value a that holds ${a}, which would otherwise
// recurse without end.
constexpr int kMaxFillDepth = 8;

// A name in values wins over a literal number. The whole text must be a number, so "12px" and
// empty text fail. The value is taken unfilled, so one that holds ${...} fails too.
bool numberOf(const std::string& word, const IxoArtDescription::Values& values, double& number)
{
    auto               found = values.find(word);
    const std::string& text  = found != values.end() ? found->second : word;
    char*              end   = nullptr;
    number                   = std::strtod(text.c_str(), &end);
    return !text.empty() && end != text.c_str() && *end == '\0';
}

// "NAME", or "A+B", "A-B", "A*B", "A/B" where A and B are numbers or names of numbers: a value
// worked out from others, so one drawing serves several sizes.
bool lookUp(const std::string& name, const IxoArtDescription::Values& values, std::string& value)
{
    // The full name is tried before any arithmetic, so a value whose name contains "-" is still
    // found.
    auto found = values.find(name);
    if (found != values.end()) {
        value = found->second;
        return true;
    }
    // The search starts at the second character, so a leading minus belongs to the first number:
    // "-4+width" splits into -4 and width. Just one operator is split off; what follows it must be
    // a single number or name.
    size_t op   = name.find_first_of("+-*/", 1);
    double left = 0.0, right = 0.0;
    if (op == std::string::npos || !numberOf(name.substr(0, op), values, left) ||
        !numberOf(name.substr(op + 1), values, right))
        return false;
    double result = name[op] == '+'   ? left + right
                    : name[op] == '-' ? left - right
                    : name[op] == '*' ? left * right
                    : right != 0.0    ? left / right
                                      : 0.0;
    char   text[32];
    // %g drops trailing zeros and keeps six significant digits: with width 64, "width/2" becomes
    // "32", and 10/3 becomes "3.33333". Division by zero has already become 0.
    std::snprintf(text, sizeof text, "%g", result);
    value = text;
    return true;
}

bool fillDepth(const std::string& text, const IxoArtDescription::Values& values, const std::string& root,
               int depth, std::string& out, std::string& error)
{
    out.clear();
    size_t at = 0;
    while (true) {
        size_t open = text.find("${", at);
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            return true;
        }
        size_t close = text.find('}', open);
        if (close == std::string::npos) {
            error = "an unclosed ${ in the drawing";
            return false;
        }
        out.append(text, at, open - at);
        std::string name = text.substr(open + 2, close - open - 2);
        std::string value;
        if (!lookUp(name, values, value)) {
            error = "the drawing asks for ${" + name + "}, which has no value";
            return false;
        }
        // The path after "@" is used as written. The file's text replaces value before the next
        // test, so placeholders inside the file are filled as well.
        if (!value.empty() && value[0] == '@') {
            const std::string file = value.substr(1);
            std::string       problem;
            if (!qeToolFile::read(root + "/" + file, kMaxDrawingBytes, value, problem)) {
                error = "cannot read " + file;
                return false;
            }
        }
        if (value.find("${") != std::string::npos) {
            if (depth >= kMaxFillDepth) {
                error = "values nest too deeply at ${" + name + "}";
                return false;
            }
            // A separate string is needed because fillDepth clears its output first, which would
            // destroy value while it is the input.
            std::string inner;
            if (!fillDepth(value, values, root, depth + 1, inner, error))
                return false;
            value = inner;
        }
        out += value;
        // Continues behind the placeholder in text; what was inserted is already filled and is not
        // scanned again.
        at = close + 1;
    }
}

} // namespace

bool IxoSvgFrames::fill(const std::string& text, const IxoArtDescription::Values& values,
                        const std::string& artRoot, std::string& filled, std::string& error)
{
    return fillDepth(text, values, artRoot, 0, filled, error);
}

// The surface outlives the drawing context and the SVG handle, because the pixels are copied out
// of it after both are released. On a failed render picture is left untouched and the surface is
// still destroyed.
bool IxoSvgFrames::render(const std::string& svg, int width, int height, IxoArtImage& picture,
                          std::string& error)
{
    GError*     gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        error = std::string("the drawing is not valid SVG: ") + (gerror ? gerror->message : "");
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    cairo_surface_t* surface  = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t*         cr       = cairo_create(surface);
    RsvgRectangle    viewport = {0, 0, double(width), double(height)};
    bool             ok       = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    if (!ok) {
        error = std::string("the drawing does not render: ") + (gerror ? gerror->message : "");
        if (gerror)
            g_error_free(gerror);
    }
    cairo_destroy(cr);
    g_object_unref(handle);
    if (ok) {
        // Cairo requires a flush before its pixel memory is read directly. Rows are then stepped
        // by stride, which may be larger than width * 4.
        cairo_surface_flush(surface);
        picture                     = IxoArtImage(width, height);
        const unsigned char* data   = cairo_image_surface_get_data(surface);
        int                  stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < width; ++x) {
                // Cairo keeps colour multiplied by alpha; the game blends with straight alpha.
                uint32_t argb = row[x];
                uint32_t a    = argb >> 24;
                uint8_t* p    = picture.pixel(x, y);
                for (int c = 0; c < 3; ++c) {
                    // Each pixel is one native-endian 32-bit word, so shifts of 16, 8 and 0 give
                    // red, green and blue on any byte order.
                    uint32_t v = (argb >> (16 - 8 * c)) & 0xFF;
                    // Divides the alpha back out, with a / 2 added to round: v 64 at alpha 128
                    // gives (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover and would
                    // divide by zero.
                    p[c]       = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
                }
                p[3] = uint8_t(a);
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

// The drawing is read once and filled anew for each frame. Three frames of width 32 make a picture
// 96 wide, with frame 2 pasted at x = 64.
bool IxoSvgFrames::renderFrames(const IxoArtDescription& description, const std::string& artRoot,
                                IxoArtImage& picture, std::string& error)
{
    std::string drawing, problem;
    if (!qeToolFile::read(artRoot + "/" + description.svg, kMaxDrawingBytes, drawing, problem)) {
        error = description.source + ": cannot read " + description.svg;
        return false;
    }

    int count = int(description.frames.size());
    picture   = IxoArtImage(description.width * count, description.height);
    for (int i = 0; i < count; ++i) {
        // Later assignments win: a frame's own values replace those of the description, and width,
        // height and the frame index, counted from 0, replace both. The fresh copy keeps one
        // frame's values out of the next.
        IxoArtDescription::Values values = description.values;
        for (const auto& [name, value] : description.frames[size_t(i)])
            values[name] = value;
        values["width"]  = std::to_string(description.width);
        values["height"] = std::to_string(description.height);
        values["frame"]  = std::to_string(i);
        std::string svg;
        IxoArtImage frame;
        if (!fill(drawing, values, artRoot, svg, error) ||
            !render(svg, description.width, description.height, frame, error)) {
            error = description.source + ": frame " + std::to_string(i) + ": " + error;
            return false;
        }
        picture.paste(frame, description.width * i, 0);
    }
    return true;
}
