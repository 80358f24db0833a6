// IxoStringEntity: text drawn from a bitmap font, on one line or wrapped in a box.
#include "engine/scene/IxoStringEntity.h"

#include "engine/core/IxoShared.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoTexturedMesh.h"

#include <cstring>

namespace {

// Lays out text and draws it one glyph quad at a time. setString and setText end in relayout,
// which finds the line starts before it measures, since the height depends on the line count.
// Layout, measuring and drawing share glyphOf, so lines break by the same widths that are drawn.
// draw then walks the line starts and moves the modelview matrix along. After the text object is
// edited in place, the line starts and size are stale until relayout runs.
constexpr int32_t kFirstCode = 32;
constexpr char    kNewline   = '\n';
constexpr char    kMaskChar  = '*';

} // namespace

IxoStringEntity::IxoStringEntity(IxoString* text, float letterSpacing, float lineSpacing, float boxWidth,
                                 IxoTextureState* font, bool masked, int32_t lineCapacity)
    : mMasked(masked), mLetterSpacing(letterSpacing), mLineSpacing(lineSpacing), mBoxWidth(boxWidth),
      mLineStarts(lineCapacity)
{
    IxoShared::hold(font, &mFont);
    const IxoTexture* texture = font != nullptr ? font->currentTexture() : nullptr;
    // The glyph mesh and the lower-case flag must exist before setString, whose relayout already
    // measures glyphs through them.
    IxoShared::adopt(new IxoTexturedMesh(texture), &mGlyphs);
    mHasLowerCase = mGlyphs->mQuadCount >= kLowerCaseGlyphs;
    setString(text);
}

IxoStringEntity::IxoStringEntity(IxoString* text, float letterSpacing, IxoTextureState* font, bool masked)
    : IxoStringEntity(text, letterSpacing, 0.0f, -1.0f, font, masked, 1)
{
}

IxoStringEntity::IxoStringEntity(IxoString* text, float letterSpacing, float lineSpacing, float boxWidth,
                                 IxoTextureState* font, bool masked)
    : IxoStringEntity(text, letterSpacing, lineSpacing, boxWidth, font, masked, kMaxLines)
{
}

IxoStringEntity::~IxoStringEntity()
{
    IxoShared::letGo(&mGlyphs);
    IxoShared::letGo(&mFont);
    IxoShared::letGo(&mText);
}

void IxoStringEntity::setString(IxoString* text)
{
    IxoShared::hold(text, &mText);
    relayout();
}

void IxoStringEntity::setText(const char* text)
{
    if (mText == nullptr) {
        // At least one character of room: a string of capacity 0 has no block and would stay
        // empty whatever is written into it later.
        const int32_t length = text != nullptr ? int32_t(std::strlen(text)) : 0;
        IxoShared::adopt(new IxoString(text, length > 0 ? length : 1), &mText);
    } else {
        // Writes into the held object, so other holders of it see the new text, but their own
        // layout does not follow by itself.
        mText->setText(text);
    }
    relayout();
}

void IxoStringEntity::relayout()
{
    layout();
    mWidth  = measureWidth();
    mHeight = measureHeight();
}

int32_t IxoStringEntity::glyphCount() const
{
    return mGlyphs->mQuadCount;
}

int32_t IxoStringEntity::glyphOf(char c) const
{
    // Masking comes first, so '*' replaces a letter whatever case the font has.
    if (mMasked)
        c = kMaskChar;
    else if (!mHasLowerCase && c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    // The signed cast makes bytes above 127 negative even where char is unsigned. 'A' (65) gives
    // glyph 33; a newline (10) gives -22 and so falls back to glyph 0.
    const int32_t index = int32_t(static_cast<signed char>(c)) - kFirstCode;
    return index >= 0 && index < glyphCount() ? index : 0;
}

float IxoStringEntity::glyphWidth(int32_t glyph) const
{
    return mGlyphs->quadWidth(glyph);
}

float IxoStringEntity::glyphHeight(int32_t glyph) const
{
    return mGlyphs->quadHeight(glyph);
}

int32_t IxoStringEntity::lineStart(int32_t i) const
{
    return i >= 0 && i < mLineCount ? mLineStarts.get(i) : 0;
}

float IxoStringEntity::measureWidth() const
{
    if (mText == nullptr || glyphCount() == 0)
        return 0.0f;
    // Boxed text reports the box width, however short its lines are.
    if (mBoxWidth > 0.0f)
        return mBoxWidth;
    const char* chars = mText->getText();
    float       width = 0.0f;
    for (int32_t i = 0; chars[i] != '\0'; ++i)
        width += glyphWidth(glyphOf(chars[i])) + mLetterSpacing;
    // The loop adds spacing after each character, so the last one is taken off: three glyphs of
    // width 10 with spacing 2 give 36 - 2 = 34.
    return width - mLetterSpacing;
}

float IxoStringEntity::measureHeight() const
{
    if (mText == nullptr || glyphCount() == 0)
        return 0.0f;
    // Spacing counts only between lines: three lines of height 20 with spacing 4 give 24 * 3 - 4 =
    // 68.
    return (glyphHeight(0) + mLineSpacing) * float(mLineCount) - mLineSpacing;
}

void IxoStringEntity::layout()
{
    mLineCount = 0;
    if (mText == nullptr)
        return;
    // Even an empty text has one line, starting at 0.
    mLineCount = 1;
    mLineStarts.set(0, 0);
    if (mBoxWidth <= 0.0f || mLineStarts.size() < kMaxLines)
        return;
    const char*   chars  = mText->getText();
    const int32_t length = mText->length();
    int32_t       start  = 0;
    float         x      = 0.0f;
    int32_t       i      = 0;
    while (i < length && mLineCount < kMaxLines) {
        // With glyphs 10 wide, no letter spacing and a box of 50, "aaa bbb" reaches 60 at index 5.
        // The search goes back to the space at 3, so the next line starts at 4.
        x += glyphWidth(glyphOf(chars[i])) + mLetterSpacing;
        int32_t next = -1;
        if (x > mBoxWidth) {
            // Back from the overflowing character itself to the last space of the line.
            int32_t j = i;
            // Glyph 0 also stands for characters the font lacks, so a line may break after one of
            // those too.
            while (j > start && glyphOf(chars[j]) != 0)
                --j;
            // A word wider than the box breaks right before the overflowing character.
            next = j > start ? j + 1 : i;
        } else if (chars[i] == kNewline) {
            next = i + 1;
        }
        // Never an empty line: not at the line's own start, not past the last character.
        if (next > start && next < length) {
            mLineStarts.set(mLineCount, next);
            ++mLineCount;
            start = next;
            x     = 0.0f;
            // This may step back over characters already measured, but start has grown, so the
            // loop still ends. Going on one past the new start also guarantees that a break in
            // front of character i leaves something on the line.
            i     = next + 1;
        } else {
            // A newline at the very end lands here too and opens no further line.
            ++i;
        }
    }
}

void IxoStringEntity::drawLine(const char* chars, int32_t first, int32_t end)
{
    // The saved matrix brings the pen back to the start of the line, so draw can step down without
    // undoing the glyph widths.
    glPushMatrix();
    for (int32_t i = first; i < end; ++i) {
        const int32_t glyph = glyphOf(chars[i]);
        // Selecting narrows the shared glyph mesh to one quad, so it has to come right before each
        // draw.
        mGlyphs->selectFrame(glyph);
        mGlyphs->draw();
        glTranslatef(glyphWidth(glyph) + mLetterSpacing, 0.0f, 0.0f);
    }
    glPopMatrix();
}

void IxoStringEntity::draw()
{
    if (mText == nullptr || mFont == nullptr || glyphCount() == 0 || !mFont->isVisible())
        return;
    mFont->apply();
    const float   lineStep = glyphHeight(0) + mLineSpacing;
    const char*   chars    = mText->getText();
    const int32_t length   = mText->length();
    // The push, the moves and the pop must act on the same stack. The mode is still modelview on
    // return.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The first line at the top, each next one a line step lower.
    if (mLineCount > 1)
        glTranslatef(0.0f, lineStep * float(mLineCount - 1) - mLineSpacing, 0.0f);
    for (int32_t line = 0; line < mLineCount; ++line) {
        // A line ends where the next one starts, and the last runs to the end of the text, so the
        // break characters are drawn as well.
        const int32_t end = line + 1 < mLineCount ? mLineStarts.get(line + 1) : length;
        drawLine(chars, mLineStarts.get(line), end);
        if (mLineCount > 1)
            glTranslatef(0.0f, -lineStep, 0.0f);
    }
    glPopMatrix();
    mFont->unapply();
}
