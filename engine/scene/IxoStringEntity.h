// IxoStringEntity: text drawn from a bitmap font, on one line or wrapped in a box.
#pragma once

#include "engine/core/IxoArray.h"
#include "engine/scene/IxoEntity.h"

#include <cstdint>

class IxoString;
class IxoTextureState;
class IxoTexturedMesh;

// A font is a strip texture whose frame n is the glyph of character code 32 + n. Measuring,
// layout and drawing map every character alike: a masked text shows '*' for each; a font
// without lower case (fewer than 90 glyphs) shows 'a'..'z' as capitals; a code without a glyph
// of its own (a newline, a byte above 127) shows glyph 0, the space. A font without any glyph
// (a texture that failed to load) measures 0 and draws nothing.
//
// Wrapping: a line breaks when its running width passes the box width, after the last space
// (glyph 0) before the overflowing character, or, in a word wider than the box, right before
// the overflowing character; a newline breaks after itself. Break characters stay at the end of
// their line. The first character of each new line is not counted in its width, so later lines
// may pass the box by one glyph. No line is ever empty, and there are at most kMaxLines: the
// last one takes whatever text is left.
//
// The entity's width and height are the measured size of the text, so anchors place it.
// Ownership: the text object and the font state are shared and reference counted (IxoShared):
// the entity holds each with a reference and lets go when destroyed, so a creator hands a new
// one over with dropInitialRef, and an owner that keeps its own (a profile's name field) keeps
// its own reference and keeps the object alive as long as the entity. The glyph mesh is the
// entity's own.
class IxoStringEntity : public IxoEntity {
public:
    static constexpr int32_t kMaxLines        = 64;
    static constexpr int32_t kLowerCaseGlyphs = 90;

    // One line; newlines draw as spaces.
    IxoStringEntity(IxoString* text, float letterSpacing, IxoTextureState* font, bool masked);
    // Wrapped in a box; a box width not above 0 keeps one line.
    IxoStringEntity(IxoString* text, float letterSpacing, float lineSpacing, float boxWidth,
                    IxoTextureState* font, bool masked);
    ~IxoStringEntity() override;

    void draw() override;

    // Holds the text object, then relayout.
    void setString(IxoString* text);
    // Copies the text into the text object (one of the text's length is made when there is
    // none), then relayout.
    void setText(const char* text);
    // Layout, then width and height; owners that edit the text object in place call it.
    void relayout();
    void layout();

    // The glyph the character shows, after the mapping above.
    int32_t glyphOf(char c) const;
    float   glyphWidth(int32_t glyph) const;
    float   glyphHeight(int32_t glyph) const;
    int32_t glyphCount() const;
    float   measureWidth() const;
    float   measureHeight() const;

    IxoString*       text() const { return mText; }
    IxoTextureState* font() const { return mFont; }
    int32_t          lineCount() const { return mLineCount; }
    // The position of the first character of line i (0 outside the lines).
    int32_t lineStart(int32_t i) const;

    bool  mHasLowerCase = false;
    bool  mMasked;
    float mLetterSpacing;
    float mLineSpacing = 0.0f;
    float mBoxWidth    = -1.0f;

private:
    IxoStringEntity(IxoString* text, float letterSpacing, float lineSpacing, float boxWidth,
                    IxoTextureState* font, bool masked, int32_t lineCapacity);
    void drawLine(const char* chars, int32_t first, int32_t end);

    IxoString*        mText = nullptr;
    IxoArray<int32_t> mLineStarts;
    IxoTextureState*  mFont      = nullptr;
    IxoTexturedMesh*  mGlyphs    = nullptr;
    int32_t           mLineCount = 0;
};
