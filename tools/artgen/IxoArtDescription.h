// IxoArtDescription: one image or font of the game as its description file tells how to make it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A description is a text file of directives, one a line (a line starting with "#" is a comment):
//   id N                 resource id of the image (for the contact sheet and the checks)
//   file NAME            file written into the GFX folder, packed
//   layout L             plain (one picture), strip (frames side by side over a marker row),
//                        grid (frames side by side, no marker row) or font
//   svg PATH             drawing of every frame, relative to the art folder
//   size W H             size of one frame in pixels
//   markers #RGB #RGB    the two marker colours that alternate along a strip's marker row
//   blend additive|alpha how the game draws it (the contact sheet shows additive art on black)
//   set NAME VALUE...    a value the drawing reads as ${NAME}; "@PATH" stands for that file's text
//   frame NAME=V ...     one frame, with values of its own over those of "set"
//   include PATH         the directives of another file, in place
// Fonts: font PATH (a font file), pixels N (em size), codes FIRST LAST, tabular CHARS (these share
// the widest advance), tracking N (pixels added to every advance, half of them before the
// glyph), condense CHARS PERCENT (these are drawn narrower, at that share of their width),
// shadow N (a dark copy of every glyph N pixels right and down, under it), baseline N (rows
// below it).
struct IxoArtDescription {
    enum Layout { kPlain, kStrip, kGrid, kFont };
    using Values = std::map<std::string, std::string>;

    std::string         source; // the description file
    int                 id = 0;
    std::string         file;
    Layout              layout = kPlain;
    std::string         svg;
    int                 width      = 0;
    int                 height     = 0;
    uint32_t            markers[2] = {0xFF0000, 0x0000FF};
    bool                additive   = false;
    Values              values;
    std::vector<Values> frames;

    std::string font;
    int         pixels    = 0;
    int         firstCode = 32;
    int         lastCode  = 126;
    std::string tabular;
    int         tracking = 0;
    std::string condensed;
    int         condensePercent = 100;
    int         shadow          = 0;
    int         baseline        = -1; // rows below the baseline; -1: the font's own descent

    // Reads path (includes are found under artRoot). On failure answers false with
    // "file:line: text" in error.
    static bool read(const std::string& path, const std::string& artRoot, IxoArtDescription& out,
                     std::string& error);
    // Reads the directives of text as if it were the file named path.
    static bool parse(const std::string& text, const std::string& path, const std::string& artRoot,
                      IxoArtDescription& out, std::string& error);
};
