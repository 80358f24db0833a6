// IxoSoftFrame: the frame assembled by the processor on a software renderer, with the unchanged
// part of the scene over the background kept from frame to frame.
#include "engine/scene/IxoSoftFrame.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoHandler.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLExtensions.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The GL state a mesh draw depends on, as read back at the draw: two draws with equal states and
// equal vertices put down the same pixels.
struct DrawState {
    float    modelview[16];
    float    projection[16];
    float    textureMatrix[16]; // a rectangle texture's scale to texels
    float    color[4];
    int32_t  viewport[4];
    uint32_t texture;   // bound to the 2-D target
    uint32_t rectangle; // bound to the rectangle target
    uint32_t textureGeneration;
    int32_t  blendSource;
    int32_t  blendDestination;
    int32_t  envMode;
    uint8_t  texturing;          // 2-D
    uint8_t  rectangleTexturing; // rectangle
    uint8_t  blending;
    uint8_t  depthTest;
};

// A draw as it was made: its state, the layout of its vertices and a copy of them (in the
// frame's store of vertex bytes, from `first`), so it can be compared and drawn again even when
// the mesh changed since (a text draws one mesh once for every letter).
struct DrawRecord {
    DrawState       state;
    IxoMesh::Layout layout;
    int32_t         count;
    size_t          first;
    size_t          floats;
    bool            cacheable;
};

bool sameDraw(const DrawRecord& a, const std::vector<float>& aStore, const DrawRecord& b,
              const std::vector<float>& bStore)
{
    return a.count == b.count && a.floats == b.floats &&
           std::memcmp(&a.state, &b.state, sizeof(DrawState)) == 0 &&
           std::memcmp(&a.layout, &b.layout, sizeof(IxoMesh::Layout)) == 0 &&
           std::memcmp(aStore.data() + a.first, bStore.data() + b.first, a.floats * sizeof(float)) == 0;
}

void readState(DrawState& s)
{
    std::memset(&s, 0, sizeof(s)); // no padding bytes left to compare
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_TEXTURE_MATRIX, s.textureMatrix);
    glGetFloatv(GL_CURRENT_COLOR, s.color);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    std::copy(v, v + 4, s.viewport);
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    s.texture = uint32_t(value);
    if (IxoTexture::rectanglesAvailable()) {
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &value);
        s.rectangle          = uint32_t(value);
        s.rectangleTexturing = glIsEnabled(GL_TEXTURE_RECTANGLE_ARB) ? 1 : 0;
    }
    s.textureGeneration = IxoTexture::generation();
    glGetIntegerv(GL_BLEND_SRC, &value);
    s.blendSource = value;
    glGetIntegerv(GL_BLEND_DST, &value);
    s.blendDestination = value;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    s.envMode   = value;
    s.texturing = glIsEnabled(GL_TEXTURE_2D) ? 1 : 0;
    s.blending  = glIsEnabled(GL_BLEND) ? 1 : 0;
    s.depthTest = glIsEnabled(GL_DEPTH_TEST) ? 1 : 0;
}

// Blending that a premultiplied image can stand for: over (alpha) and added (additive).
bool cacheableState(const DrawState& s)
{
    return s.blending != 0 && s.depthTest == 0 && s.blendSource == GL_SRC_ALPHA &&
           (s.blendDestination == GL_ONE_MINUS_SRC_ALPHA || s.blendDestination == GL_ONE);
}

void applyState(const DrawState& s)
{
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(s.textureMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(s.modelview);
    glColor4fv(s.color);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    if (s.texturing != 0)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    if (IxoTexture::rectanglesAvailable()) {
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, s.rectangle);
        if (s.rectangleTexturing != 0)
            glEnable(GL_TEXTURE_RECTANGLE_ARB);
        else
            glDisable(GL_TEXTURE_RECTANGLE_ARB);
    }
    if (s.blending != 0)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(GLenum(s.blendSource), GLenum(s.blendDestination));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.envMode);
    if (s.depthTest != 0)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

// a * b / 255 rounded to the nearest whole number, as the 8-bit blend multiplies.
uint32_t mul8(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// frame = cache + frame * (1 - cache alpha), each channel saturated, over n pixels.
void layOver(uint32_t* frame, const uint32_t* cache, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero  = _mm_setzero_si128();
    const __m128i full  = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    for (; i + 4 <= n; i += 4) {
        const __m128i c     = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cache + i));
        const __m128i f     = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        __m128i       lo    = _mm_unpacklo_epi8(f, zero);
        __m128i       hi    = _mm_unpackhi_epi8(f, zero);
        const __m128i cl    = _mm_unpacklo_epi8(c, zero);
        const __m128i ch    = _mm_unpackhi_epi8(c, zero);
        const __m128i al    = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(cl, 0xff), 0xff));
        const __m128i ah    = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(ch, 0xff), 0xff));
        lo                  = _mm_add_epi16(_mm_mullo_epi16(lo, al), round);
        hi                  = _mm_add_epi16(_mm_mullo_epi16(hi, ah), round);
        lo                  = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi                  = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        const __m128i under = _mm_packus_epi16(lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), _mm_adds_epu8(c, under));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t c   = cache[i];
        const uint32_t f   = frame[i];
        const uint32_t inv = 255 - (c >> 24);
        uint32_t       out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t sum = ((c >> shift) & 0xff) + mul8((f >> shift) & 0xff, inv);
            out |= std::min(sum, 255u) << shift;
        }
        frame[i] = out;
    }
}

struct CacheLayer {
    // Of each row, the columns from the first pixel that holds something to past the last, and
    // where those pixels start in the store (the rows' spans one after the other).
    std::vector<int32_t>  from;
    std::vector<int32_t>  to;
    std::vector<size_t>   start;
    std::vector<uint32_t> pixels;
};

// The draws of a kept image, their pixels over nothing, premultiplied, as layers laid one after
// the other (a new one where a draw goes over an added one), and the frame it was last used.
struct Kept {
    std::vector<DrawRecord> records;
    std::vector<float>      vertices;
    std::vector<CacheLayer> layers;
    int32_t                 width  = 0;
    int32_t                 height = 0;
    int64_t                 used   = -1; // -1: empty
};

// A texture and a framebuffer object that draws into it or reads from it.
struct Target {
    GLuint  framebuffer = 0;
    GLuint  texture     = 0;
    int32_t width       = 0;
    int32_t height      = 0;
};

struct Frame {
    void*                   context = nullptr;
    bool                    capable = false;
    Target                  offscreen; // where kept images and the rows' names are drawn
    Target                  outgoing;  // the frame image on its way to the window
    std::vector<uint32_t>   image;     // the frame image, top row first
    int32_t                 width  = 0;
    int32_t                 height = 0;
    std::vector<DrawRecord> current; // this frame's draws after the background
    std::vector<float>      currentVertices;
    std::vector<DrawRecord> previous; // the last frame's
    std::vector<float>      previousVertices;
    size_t                  next = 0; // the draw to come
    // Two kept images (a caret blinks between two frames), the one this frame matches so far.
    Kept    kept[2];
    int32_t active     = -1;
    int64_t frames     = 0;
    size_t  lastStable = 0;
    bool    recording  = false;
    bool    missed     = false; // this frame left the kept image unused
    bool    replaying  = false;
    int64_t skipped    = 0;
    int64_t made       = 0;
    int64_t misses     = 0;
};

Frame& cFrame()
{
    static Frame frame;
    return frame;
}

bool                cInstalled      = false;
bool                cEnabled        = true;
IxoHandler::ClearFn cPreviousClear  = nullptr;
IxoApp::DrawHook    cPreviousFinish = nullptr;
constexpr size_t    kMaxRecords     = 4096;

bool softwareRenderer()
{
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (text == nullptr)
        return false;
    const std::string renderer(text);
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
           renderer.find("Software Rasterizer") != std::string::npos;
}

// A target's objects, deleted in the context that made them.
void release(const Frame& f, Target& target)
{
    if (f.context != nullptr && ixoCurrentGLContext() == f.context) {
        if (target.framebuffer != 0)
            glDeleteFramebuffersEXT(1, &target.framebuffer);
        if (target.texture != 0)
            glDeleteTextures(1, &target.texture);
    }
    target = Target();
}

void releaseAll(Frame& f)
{
    release(f, f.offscreen);
    release(f, f.outgoing);
}

// The target at width x height, made again when its size changed; false when the driver refuses
// the framebuffer.
bool ensure(const Frame& f, Target& target, int32_t width, int32_t height)
{
    if (target.framebuffer != 0 && target.width == width && target.height == height)
        return true;
    release(f, target);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unsized, so the driver keeps BGRA bytes as they come (a sized format converts each upload).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glGenFramebuffersEXT(1, &target.framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target.texture, 0);
    const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (!complete) {
        release(f, target);
        return false;
    }
    target.width  = width;
    target.height = height;
    return true;
}

// Drops everything made in another context and looks at the current one.
Frame& frameOfContext()
{
    Frame& f       = cFrame();
    void*  context = ixoCurrentGLContext();
    if (context != f.context) {
        releaseAll(f);
        f.context = context;
        f.kept[0] = Kept();
        f.kept[1] = Kept();
        f.active  = -1;
        f.previous.clear();
        f.current.clear();
        f.capable = context != nullptr && softwareRenderer() && GLEW_EXT_framebuffer_object &&
                    (GLEW_VERSION_2_0 || GLEW_ARB_texture_non_power_of_two) && GLEW_EXT_framebuffer_blit &&
                    glBlendFuncSeparate != nullptr;
    }
    return f;
}

} // namespace

IxoSoftFrame::State IxoSoftFrame::cState = IxoSoftFrame::kIdle;

void IxoSoftFrame::install()
{
    if (cInstalled)
        return;
    cPreviousClear  = IxoHandler::setClearFunction(&IxoSoftFrame::clearScreen);
    cPreviousFinish = IxoApp::setDrawFinishHook(&IxoSoftFrame::finishFrame);
    cInstalled      = true;
}

void IxoSoftFrame::uninstall()
{
    if (!cInstalled)
        return;
    IxoHandler::setClearFunction(cPreviousClear);
    IxoApp::setDrawFinishHook(cPreviousFinish);
    cInstalled = false;
    cState     = kIdle;
    Frame& f   = cFrame();
    releaseAll(f);
    f = Frame();
}

bool IxoSoftFrame::installed()
{
    return cInstalled;
}

void IxoSoftFrame::setEnabled(bool enabled)
{
    cEnabled = enabled;
    if (!enabled)
        cState = kIdle;
}

bool IxoSoftFrame::enabled()
{
    return cEnabled;
}

bool IxoSoftFrame::active()
{
    return cInstalled && cEnabled && ixoCurrentGLContext() != nullptr && frameOfContext().capable;
}

void IxoSoftFrame::clearScreen()
{
    if (cPreviousClear != nullptr)
        cPreviousClear();
    cState = active() ? kCleared : kIdle;
}

uint32_t* IxoSoftFrame::baseImage(int32_t width, int32_t height)
{
    if (cState != kCleared || width <= 0 || height <= 0 || !active())
        return nullptr;
    Frame&  f = cFrame();
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    uint32_t value = 0;
    for (int n = 0; n < 4; ++n) {
        // BGRA in memory: blue is the low byte.
        static constexpr int kShift[4] = {16, 8, 0, 24};
        value |= uint32_t(std::lrint(std::clamp(clear[n], 0.0f, 1.0f) * 255.0f)) << kShift[n];
    }
    f.width  = width;
    f.height = height;
    for (Kept& kept : f.kept)
        if (kept.width != width || kept.height != height)
            kept = Kept();
    f.image.assign(size_t(width) * size_t(height), value);
    return f.image.data();
}

namespace {

// The frame image to the window, from its bottom-left corner, with nothing of the GL state
// changed: uploaded into a texture of its size, which a framebuffer of its own reads from, and
// copied into the window's back buffer pixel for pixel. The image is top row first and the copy
// turns it over: a window's rows lie top first in memory, so the renderer copies the rows as they
// are (a copy that kept the texture's rows the right way up would be drawn as a textured quad).
void putFrameImage(Frame& f)
{
    if (!ensure(f, f.outgoing, f.width, f.height))
        return;
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindTexture(GL_TEXTURE_2D, f.outgoing.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, f.width, f.height, GL_BGRA, GL_UNSIGNED_BYTE, f.image.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glPopClientAttrib();
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, f.outgoing.framebuffer);
    glBlitFramebufferEXT(0, f.height, f.width, 0, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
}

// Draws the records again from the state each was drawn with, then leaves the state as `after`.
void replay(Frame& f, const DrawRecord* records, size_t count, const std::vector<float>& store,
            const DrawState& after, bool premultiplied)
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    f.replaying = true;
    for (size_t i = 0; i < count; ++i) {
        applyState(records[i].state);
        if (premultiplied) {
            // Over nothing: what the draw adds to the colour, and how much of what lies under it
            // it leaves in the alpha.
            if (records[i].state.blendDestination == GL_ONE)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        IxoMesh::drawVertices(records[i].layout, store.data() + records[i].first, records[i].count);
    }
    f.replaying = false;
    applyState(after);
    glMatrixMode(GLenum(mode));
}

} // namespace

bool IxoSoftFrame::drawOffscreen(int32_t width, int32_t height, void (*draw)(void*), void* context,
                                 std::vector<uint32_t>& pixels)
{
    Frame& f = frameOfContext();
    if (!f.capable || width <= 0 || height <= 0)
        return false;
    if (!ensure(f, f.offscreen, width, height))
        return false;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, f.offscreen.framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(context);
    pixels.resize(size_t(width) * size_t(height));
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    return true;
}

void IxoSoftFrame::baseComposed()
{
    if (cState != kCleared)
        return;
    Frame& f = cFrame();
    f.current.clear();
    f.currentVertices.clear();
    f.next      = 0;
    f.recording = true;
    f.missed    = false;
    ++f.frames;
    // The kept image used last is the first guess.
    f.active = f.kept[0].used >= f.kept[1].used ? 0 : 1;
    if (f.kept[f.active].used < 0)
        f.active = -1;
    cState = kPending;
}

namespace {

// The frame image goes down: with a kept image over it when every one of its draws came out the
// same.
void putDown(Frame& f, Kept* kept)
{
    if (kept != nullptr) {
        kept->used = f.frames;
        for (const CacheLayer& layer : kept->layers)
            for (int32_t y = 0; y < f.height; ++y) {
                // The layers are read back bottom row first, the frame image is top row first.
                const size_t row = size_t(f.height - 1 - y) * size_t(f.width) + size_t(layer.from[size_t(y)]);
                if (layer.to[size_t(y)] > layer.from[size_t(y)])
                    layOver(f.image.data() + row, layer.pixels.data() + layer.start[size_t(y)],
                            size_t(layer.to[size_t(y)] - layer.from[size_t(y)]));
            }
    }
    putFrameImage(f);
}

// The frame left its kept image, when it had one (the kept images stay for a frame that comes
// back to one of them): the frame image goes down alone, the first `drawn` of this frame's draws,
// skipped so far, are drawn after all, and the state is left as `after`.
void putDownAlone(Frame& f, size_t drawn, const DrawState& after)
{
    if (f.active >= 0) {
        ++f.misses;
        f.missed = true;
        f.active = -1;
    }
    putDown(f, nullptr);
    replay(f, f.current.data(), drawn, f.currentVertices, after, false);
}

// True when the kept image's first n draws are this frame's.
bool keptMatches(const Frame& f, const Kept& kept, size_t n)
{
    if (kept.used < 0 || kept.records.size() < n || f.current.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!sameDraw(f.current[i], f.currentVertices, kept.records[i], kept.vertices))
            return false;
    return true;
}

} // namespace

bool IxoSoftFrame::meshDraw(IxoMesh& mesh)
{
    Frame& f = cFrame();
    if (f.replaying || cState == kIdle)
        return false;
    if (cState == kCleared) {
        // Nothing summed a background into the frame image: it starts as the clear, and the
        // draws over it are kept as over any other.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (viewport[0] != 0 || viewport[1] != 0 || baseImage(viewport[2], viewport[3]) == nullptr) {
            cState = kDirty;
            return false;
        }
        baseComposed();
    }
    const bool waiting = !f.image.empty();
    if (cState == kDirty || (!waiting && !f.recording))
        return false;
    DrawRecord record;
    readState(record.state);
    record.layout = mesh.layout();
    record.count  = mesh.mDrawCount;
    record.first  = f.currentVertices.size();
    record.floats = size_t(mesh.mDrawCount) * size_t(mesh.mStride);
    // The offscreen image is the frame image's size: a draw elsewhere is drawn as it is.
    record.cacheable = cacheableState(record.state) && record.state.viewport[0] == 0 &&
                       record.state.viewport[1] == 0 && record.state.viewport[2] == f.width &&
                       record.state.viewport[3] == f.height;
    // Past the first draw the cache cannot hold, nothing more can join it this frame.
    if (!record.cacheable)
        f.recording = false;
    if (f.current.size() < kMaxRecords) {
        const float* data = mesh.vertexPtr(mesh.mDrawFirst);
        f.currentVertices.insert(f.currentVertices.end(), data, data + record.floats);
        f.current.push_back(record);
    }
    if (!waiting)
        return false;
    const size_t i    = f.next++;
    Kept*        kept = f.active >= 0 ? &f.kept[f.active] : nullptr;
    if (kept != nullptr) {
        if (i < kept->records.size() && i < f.current.size() &&
            sameDraw(f.current[i], f.currentVertices, kept->records[i], kept->vertices)) {
            ++f.skipped;
            return true;
        }
        // The other kept image may hold this frame so far and this draw too: the frame changed
        // here, or the other goes on further.
        Kept& other = f.kept[1 - f.active];
        if (other.records.size() > i && keptMatches(f, other, i + 1)) {
            f.active = 1 - f.active;
            ++f.skipped;
            return true;
        }
    }
    if (kept != nullptr && i < kept->records.size())
        putDownAlone(f, i, record.state); // changed
    else
        putDown(f, kept);
    f.image.clear();
    return false;
}

namespace {

// An added draw saturates against what lies under it, which a draw over it then scales: such a
// draw starts a layer of its own, so the frame takes the sum before the scaling, as OpenGL does.
std::vector<size_t> layerStarts(const std::vector<DrawRecord>& records, size_t count)
{
    std::vector<size_t> starts{0};
    bool                added = false;
    for (size_t i = 0; i < count; ++i) {
        const bool adds = records[i].state.blendDestination == GL_ONE;
        if (added && !adds) {
            starts.push_back(i);
            added = false;
        }
        added = added || adds;
    }
    return starts;
}

void makeCache(Frame& f, size_t count)
{
    DrawState now;
    readState(now);
    const std::vector<size_t> starts = layerStarts(f.current, count);
    std::vector<CacheLayer>   layers(starts.size());
    std::vector<uint32_t>     pixels;
    bool                      made = true;
    for (size_t k = 0; k < starts.size() && made; ++k) {
        struct Build {
            Frame*           frame;
            size_t           first;
            size_t           count;
            const DrawState* after;
        } build{&f, starts[k], (k + 1 < starts.size() ? starts[k + 1] : count) - starts[k], &now};
        made = IxoSoftFrame::drawOffscreen(
            f.width, f.height,
            [](void* p) {
                auto* b = static_cast<Build*>(p);
                replay(*b->frame, b->frame->current.data() + b->first, b->count, b->frame->currentVertices,
                       *b->after, true);
            },
            &build, pixels);
        // Only where the layer's draws reach is kept; the other pixels need no work.
        CacheLayer& layer = layers[k];
        layer.from.assign(size_t(f.height), 0);
        layer.to.assign(size_t(f.height), 0);
        layer.start.assign(size_t(f.height), 0);
        for (int32_t y = 0; y < f.height && made; ++y) {
            const uint32_t* row   = pixels.data() + size_t(y) * size_t(f.width);
            int32_t         first = 0, last = f.width;
            while (first < last && row[first] == 0)
                ++first;
            while (last > first && row[last - 1] == 0)
                --last;
            layer.from[size_t(y)]  = first;
            layer.to[size_t(y)]    = last;
            layer.start[size_t(y)] = layer.pixels.size();
            layer.pixels.insert(layer.pixels.end(), row + first, row + last);
        }
        layer.pixels.shrink_to_fit();
    }
    applyState(now);
    // The offscreen image is needed again only for the next kept image.
    release(f, f.offscreen);
    if (!made)
        return;
    // In the place of the one used longer ago.
    Kept& kept = f.kept[f.kept[0].used <= f.kept[1].used ? 0 : 1];
    kept.layers.swap(layers);
    kept.records.assign(f.current.begin(), f.current.begin() + std::ptrdiff_t(count));
    kept.vertices = f.currentVertices;
    kept.width    = f.width;
    kept.height   = f.height;
    kept.used     = f.frames;
    ++f.made;
}

} // namespace

void IxoSoftFrame::finishFrame()
{
    if (cPreviousFinish != nullptr)
        cPreviousFinish();
    Frame& f = cFrame();
    if (cState != kPending) {
        cState = kIdle;
        return;
    }
    cState = kIdle;
    if (!f.image.empty()) {
        // Every draw of the frame was skipped: the cache stands for them when there were as
        // many as it holds.
        Kept*      kept  = f.active >= 0 ? &f.kept[f.active] : nullptr;
        const bool whole = kept != nullptr && f.next == kept->records.size();
        if (whole) {
            putDown(f, kept);
        } else {
            DrawState now;
            readState(now);
            putDownAlone(f, f.next, now);
        }
        f.image.clear();
    }
    // The draws that came out the same as in the frame before, from the first one on.
    size_t stable = 0;
    while (stable < f.current.size() && stable < f.previous.size() && f.current[stable].cacheable &&
           sameDraw(f.current[stable], f.currentVertices, f.previous[stable], f.previousVertices))
        ++stable;
    const bool covered = f.active >= 0 && !f.missed && f.kept[f.active].records.size() >= stable;
    if (stable > 0 && !covered && stable == f.lastStable)
        makeCache(f, stable);
    f.lastStable = stable;
    f.previous.swap(f.current);
    f.previousVertices.swap(f.currentVertices);
    f.current.clear();
    f.currentVertices.clear();
}

int64_t IxoSoftFrame::skippedDraws()
{
    return cFrame().skipped;
}

int64_t IxoSoftFrame::cachesMade()
{
    return cFrame().made;
}

int64_t IxoSoftFrame::cacheMisses()
{
    return cFrame().misses;
}

int32_t IxoSoftFrame::cachedPrefix()
{
    const Frame& f = cFrame();
    return int32_t(std::max(f.kept[0].records.size(), f.kept[1].records.size()));
}
