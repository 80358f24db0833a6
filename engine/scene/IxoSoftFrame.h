// IxoSoftFrame: the frame assembled by the processor on a software renderer, with the unchanged
// part of the scene over the background kept from frame to frame.
#pragma once

#include <cstdint>
#include <vector>

class IxoMesh;

// On a software renderer every textured full-window layer costs a pass over every pixel, and the
// background, its waves and the translucent panels over them repaint the whole window each frame
// even when only the waves moved. There, the background's additive layers are summed by the
// processor into a frame image (IxoAdditiveLayers::composeSoftly), and the draws that follow are
// watched: each one's mesh and the GL state it draws with. The draws that came out the same as in
// the frames before, from the first one on, are drawn once into an offscreen image of their own
// (premultiplied: what they add and how much of what lies under them they leave), and from then
// on that image is laid over the frame image by the processor and the draws are skipped. The
// frame image goes to the window in one framebuffer copy before the first draw that is drawn; a
// skipped draw that turns out changed has the frame image put down alone and the skipped draws
// drawn again from their recorded state, so a frame never shows the cache of another.
//
// Only while installed (the application's draw-finish hook and the screens' clear) and enabled,
// on a context whose renderer draws in software and has framebuffer objects and copies between
// them, separate blend factors and textures of any size; everything else draws as before.
class IxoSoftFrame {
public:
    // The hooks: the screens' clear goes through clearScreen, the application calls finishFrame
    // after it drew the stack.
    static void install();
    static void uninstall();
    static bool installed();
    // Off: every frame draws through OpenGL alone (a test draws a frame both ways). On by default.
    static void setEnabled(bool enabled);
    static bool enabled();
    // True when the current context takes the processor's path: installed, enabled, a software
    // renderer with the features above.
    static bool active();

    // The frame image the background's layers are summed into: width x height pixels, BGRA,
    // top row first, cleared to the screens' clear colour; nullptr when the frame cannot take
    // it (inactive, or something was drawn since the clear). The caller fills it and then calls
    // baseComposed, or leaves it and draws through OpenGL.
    static uint32_t* baseImage(int32_t width, int32_t height);
    static void      baseComposed();
    // Draws into an offscreen image of width x height cleared to nothing, then reads it back
    // (BGRA, bottom row first); false when the context has no such target.
    static bool drawOffscreen(int32_t width, int32_t height, void (*draw)(void*), void* context,
                              std::vector<uint32_t>& pixels);

    // Called by every mesh draw while a frame image waits: true when the draw is taken care of.
    static bool meshDraw(IxoMesh& mesh);
    static bool watching() { return cState != kIdle; }

    // Figures for tests: draws skipped because a kept image held them, kept images made, frames
    // that found a skipped draw changed, and the draws the larger kept image holds.
    static int64_t skippedDraws();
    static int64_t cachesMade();
    static int64_t cacheMisses();
    static int32_t cachedPrefix();

private:
    enum State : int32_t { kIdle, kCleared, kDirty, kPending };
    static void clearScreen();
    static void finishFrame();

    static State cState;
};
