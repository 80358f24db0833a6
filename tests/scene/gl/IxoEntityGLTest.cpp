// Entities drawn on real Mesa: matrix calls, pivots, draw order and a balanced matrix stack.
#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLMatrix.h"
#include "engine/scene/IxoEntity.h"
#include "tests/support/gl/PloGLTest.h"
#include "tests/support/gl/recorder/PloGLRecorder.h"

#include <gtest/gtest.h>
#include <memory>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Draws a filled box over its own width and height, and keeps the model-view matrix and stack
// depth it was drawn with.
struct Box : IxoEntity {
    // The size is set in the body and not in the initialiser list because mWidth and mHeight are
    // inherited from IxoEntity, and a constructor can only initialise its own class's members
    // there.
    Box(float w, float h, float r, float g, float b) : mR(r), mG(g), mB(b)
    {
        mWidth  = w;
        mHeight = h;
    }
    // The matrix, depth and name are noted before the size is looked at, so a 0 x 0 box still
    // reports how it was reached while drawing nothing. Tests that expect no GL calls at all rely
    // on this.
    void draw() override
    {
        mMatrix = PloGLContext::modelView();
        mDepth  = PloGLContext::modelViewDepth();
        if (mOrder != nullptr)
            mOrder->push_back(mName);
        if (mWidth <= 0 || mHeight <= 0)
            return;
        glColor4f(mR, mG, mB, 1);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(mWidth, 0);
        glVertex2f(mWidth, mHeight);
        glVertex2f(0, mHeight);
        glEnd();
        // The current colour outlives glEnd, so it goes back to white here; otherwise this box's
        // colour would carry over into whatever is drawn next.
        glColor4f(1, 1, 1, 1);
    }
    float                     mR, mG, mB;
    // Matrix and depth hold the latest draw only, since each draw overwrites them.
    PloGLMatrix               mMatrix{};
    int                       mDepth = 0;
    std::string               mName;
    // Borrowed, not owned: the vector must outlive every draw of the box. Null means the box keeps
    // no log.
    std::vector<std::string>* mOrder = nullptr;
};

PloGLMatrix identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Returns a * b for column-major arrays, where element (row, column) sits at column * 4 + row. A
// vertex meets b first, as with a GL call that multiplies b onto a current matrix a. The result
// must start at zero because the inner loop adds into it.
PloGLMatrix multiply(const PloGLMatrix& a, const PloGLMatrix& b)
{
    PloGLMatrix m{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return m;
}

// The axis is 0 for x, 1 for y and 2 for z. For z, i is 0 and j is 1, so c lands in m[0] and m[5],
// s in m[1] and -s in m[4]: 90 degrees takes x to y, the same sense as glRotatef.
PloGLMatrix rotation(float degrees, int axis)
{
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const float  c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    PloGLMatrix  m = identity();
    const int    i = (axis + 1) % 3, j = (axis + 2) % 3; // the plane the axis turns
    m[i * 4 + i] = c;
    m[i * 4 + j] = s;
    m[j * 4 + i] = -s;
    m[j * 4 + j] = c;
    return m;
}

class IxoEntityGL : public PloGLTest {};

} // namespace

TEST_F(IxoEntityGL, AnIdentityEntityMakesNoMatrixCallAtAll)
{
    Box entity(0, 0, 1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    // A matrix other than identity is needed here, so that leaving it alone can be told from
    // resetting it.
    glTranslatef(3, 4, 0);
    const PloGLMatrix before = PloGLContext::modelView();
    const int         depth  = PloGLContext::modelViewDepth();
    // A projection-mode current matrix must stay so: not even glMatrixMode is sent.
    glMatrixMode(GL_PROJECTION);
    {
        // The inner block ends the recording before the test makes its own GL query. The failure
        // message may call front() because it is evaluated only when the list is not empty.
        PloGLRecording recording;
        entity.drawRecursive();
        EXPECT_TRUE(recording.calls().empty()) << recording.calls().front();
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_TRUE(ploMatrixNear(entity.mMatrix, before)) << ploMatrixText(entity.mMatrix);
    EXPECT_EQ(entity.mDepth, depth);
}

TEST_F(IxoEntityGL, MatrixHelpersRotateAboutXThenYThenZAndSkipZeroAngles)
{
    // Pairs of non-zero angles show the order, since turns about different axes do not commute;
    // the zeros show which calls are left out.
    const float angles[][3] = {{90, 90, 0}, {0, 90, 90}, {30, 0, 60}, {0, 0, 0}};
    for (const auto& a : angles) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        PloGLRecording recording;
        glRotateVec3(a);
        // Multiplying on the right in the order x, y, z gives Rx * Ry * Rz, which is what
        // successive glRotatef calls build.
        PloGLMatrix expected = identity();
        for (int axis = 0; axis < 3; ++axis)
            if (a[axis] != 0)
                expected = multiply(expected, rotation(a[axis], axis));
        EXPECT_TRUE(ploMatrixNear(PloGLContext::modelView(), expected))
            << a[0] << " " << a[1] << " " << a[2] << "\n"
            << ploMatrixText(PloGLContext::modelView());
        // One call for each non-zero angle: {30, 0, 60} gives two and {0, 0, 0} gives none.
        EXPECT_EQ(recording.count("glRotatef"), int(a[0] != 0) + int(a[1] != 0) + int(a[2] != 0));
    }
    glLoadIdentity();
    const float move[3] = {1, 2, 3}, grow[3] = {2, 3, 4};
    glTranslateVec3(move);
    glScaleVec3(grow);
    // The last column stays 1, 2, 3 because the move comes before the scale. The other order would
    // give 2, 6, 12.
    const PloGLMatrix expected = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    EXPECT_TRUE(ploMatrixNear(PloGLContext::modelView(), expected))
        << ploMatrixText(PloGLContext::modelView());
}

TEST_F(IxoEntityGL, TheExtraZAngleTurnsTheDrawingButNotTheStoredRotation)
{
    Box entity(0, 0, 1, 1, 1);
    entity.mTransform.mTranslation[0] = 10;
    entity.mTransform.mExtraZAngle    = 90;
    entity.drawRecursive();
    EXPECT_TRUE(ploMatrixNear(entity.mMatrix, PloGLContext::expectTranslateRotateZ(10, 0, 0, 90)))
        << ploMatrixText(entity.mMatrix);
    EXPECT_EQ(entity.mTransform.mRotation[2], 0.0f);
    // One matrix is pushed above the base depth of 1 while the box draws, and it is popped again
    // afterwards.
    EXPECT_EQ(entity.mDepth, 2);
    EXPECT_EQ(PloGLContext::modelViewDepth(), 1);
}

TEST_F(IxoEntityGL, ARotatedCentredEntitySpinsAboutItsCentre)
{
    // A red 20 x 20 box centred on (32, 32), turned 45 degrees: a diamond reaching 14.1 px
    // along the axes from the centre.
    Box entity(20, 20, 1, 0, 0);
    entity.mHAnchor                   = IxoEntity::kAnchorCentre;
    entity.mVAnchor                   = IxoEntity::kAnchorMiddle;
    entity.mTransform.mTranslation[0] = 32;
    entity.mTransform.mTranslation[1] = 32;
    entity.mTransform.mRotation[2]    = 45;
    entity.drawRecursive();
    glFinish();
    struct Probe {
        int      x, y;
        unsigned rgb;
    };
    // The first five probes lie inside the diamond. (44, 32) is about 12 px from the centre,
    // beyond the unturned box's edge at 42, so it is red only if the box turned. (41, 41) is the
    // reverse case: its offsets of 9 and 9 add up to more than 14.1.
    const Probe probes[] = {
        {32, 32, 0xFF0000},
        {44, 32, 0xFF0000},
        {20, 32, 0xFF0000},
        {32, 44, 0xFF0000},
        {32, 20, 0xFF0000},
        // The corners of the unturned box are outside the diamond.
        {41, 41, 0x000000},
        {23, 23, 0x000000},
        {41, 23, 0x000000},
        {23, 41, 0x000000},
        {48, 32, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(mGL.readRGB(p.x, p.y), p.rgb) << p.x << ", " << p.y;
}

TEST_F(IxoEntityGL, ATreeDrawsParentBeforeChildrenInOrderInsideTheAnchoredCorner)
{
    std::vector<std::string> order;
    // Every box made here logs into the one order vector, which gives a single sequence for the
    // whole tree.
    auto                     make = [&order](const char* name, float w, float h, float r, float g, float b) {
        Box* box    = new Box(w, h, r, g, b);
        box->mName  = name;
        box->mOrder = &order;
        return box;
    };
    Box* root                        = make("root", 40, 40, 0, 0, 1);
    root->mTransform.mTranslation[0] = 12;
    root->mTransform.mTranslation[1] = 12;
    Box* a                           = make("a", 16, 16, 0, 1, 0);
    a->mHAnchor                      = IxoEntity::kAnchorRight;
    a->mVAnchor                      = IxoEntity::kAnchorTop;
    // With its right top corner at (40, 40) in root, a starts at 40 - 16 = 24, and root's own 12
    // puts it at 36 in the window.
    a->mTransform.mTranslation[0]    = 40;
    a->mTransform.mTranslation[1]    = 40;
    Box* a1                          = make("a1", 4, 4, 1, 1, 0);
    Box* b                           = make("b", 8, 8, 1, 0, 0); // drawn after a, over it
    b->mTransform.mTranslation[0]    = 30;
    b->mTransform.mTranslation[1]    = 30;
    // Ownership of a passes to root, but the raw pointer stays valid and is used next to hang a1
    // beneath it.
    root->addChild(std::unique_ptr<IxoEntity>(a));
    a->addChild(std::unique_ptr<IxoEntity>(a1));
    root->addChild(std::unique_ptr<IxoEntity>(b));
    root->drawRecursive();
    glFinish();
    EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "a1", "b"}));
    // a covers 36..52 in window pixels; a1 sits at a's lower left corner; b over a at 42..50.
    EXPECT_EQ(mGL.readRGB(14, 14), 0x0000FFu);
    // a1 has no translation, so yellow here shows that children start from a's lower left corner
    // and not from its anchor point at 52.
    EXPECT_EQ(mGL.readRGB(38, 38), 0xFFFF00u);
    EXPECT_EQ(mGL.readRGB(41, 38), 0x00FF00u);
    EXPECT_EQ(mGL.readRGB(45, 45), 0xFF0000u);
    EXPECT_EQ(mGL.readRGB(51, 51), 0x00FF00u);
    EXPECT_EQ(mGL.readRGB(55, 55), 0x000000u);
    delete root;
}

TEST_F(IxoEntityGL, TheMatrixStackIsBalancedAfterAnyTree)
{
    // Every mix of transform parts, offsets and hidden subtrees.
    Box*       root   = new Box(10, 10, 1, 1, 1);
    IxoEntity* parent = root;
    for (int i = 0; i < 24; ++i) {
        Box* child      = new Box(float(i % 5), float(i % 3), 0.2f, 0.2f, 0.2f);
        child->mHAnchor = 1 << (i % 3);
        child->mVAnchor = 8 << (i % 3);
        // The low four bits of i each switch one part on, so 0 to 15 cover all sixteen
        // combinations. For example, i = 5 has bits 1 and 4 and gets a translation and a rotation,
        // both on axis 5 % 3 = 2.
        if (i & 1)
            child->mTransform.mTranslation[i % 3] = 1.5f;
        if (i & 2)
            child->mTransform.mScale[i % 3] = 0.9f;
        if (i & 4)
            child->mTransform.mRotation[i % 3] = 5.0f;
        if (i & 8)
            child->mTransform.mExtraZAngle = 3.0f;
        if (i % 7 == 6)
            child->mVisible = false;
        parent->addChild(std::unique_ptr<IxoEntity>(child));
        // Children 3, 7, 11 and so on become the next parent, so the tree goes one level deeper
        // after every four.
        if (i % 4 == 3)
            parent = child;
    }
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 0);
    const PloGLMatrix before = PloGLContext::modelView();
    // Drawing three times lets a small imbalance or drift add up. The tolerance leaves room for
    // rounding only.
    for (int pass = 0; pass < 3; ++pass) {
        root->drawRecursive();
        EXPECT_EQ(PloGLContext::modelViewDepth(), 1);
        EXPECT_TRUE(ploMatrixNear(PloGLContext::modelView(), before, 1e-4f))
            << ploMatrixText(PloGLContext::modelView());
    }
    // Pushing too deep or popping too far leaves a GL error behind, even if the final depth looks
    // right.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    delete root;
}
