// Textures through the resource manager: a packed BMP file becomes a texture in six steps.
#include "engine/resource/IxoBMPTextureResource.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/render/IxoBMPTexture.h"
#include "engine/resource/IxoFileResource.h"
#include "tests/support/PloBMPWriter.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloFakeOS.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Ids as the game numbers them: a texture and, one above, its file.
class TextureFactory : public IxoFactory {
public:
    explicit TextureFactory(IxoResourceMgr* manager) : IxoFactory(manager) {}

    // Files are looked up before textures. A texture gets id + 1 as its file id, so 1000 reads
    // 1001; an id in neither map answers null.
    IxoResource* newResource(int32_t id) override
    {
        if (auto file = files.find(id); file != files.end())
            return new IxoFileResource(id, nullptr, new IxoString(file->second.c_str(), 0), manager());
        if (auto texture = textures.find(id); texture != textures.end())
            return new IxoBMPTextureResource(id, nullptr, texture->second, false, id + 1, manager());
        return nullptr;
    }

    std::map<int32_t, std::string> files;
    std::map<int32_t, bool>        textures; // id -> strip
};

// Row 0 carries the frame marks of a strip: three pixels of one colour, then another colour, so a
// picture 5 wide is cut after column 2. The other rows are picture content, for example 0xFF00281E
// at x = 2, row 1.
uint32_t stripPixel(int x, int row)
{
    if (row == 0)
        return x < 3 ? 0xFFFF0000 : 0xFF0000FF;
    return 0xFF000000u | uint32_t(x * 20) << 8 | uint32_t(row * 30);
}

class TextureResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 1005 names a file that is not added below, and 1007 one that holds only the BMP mark and
        // three more bytes.
        factory.files = {{1001, "strip.gvr"}, {1003, "plain.bmp"}, {1005, "missing.gvr"}, {1007, "junk.gvr"}};
        factory.textures = {{1000, true}, {1002, false}, {1004, false}, {1006, true}};
        os.addFile("strip.gvr", ploPacked(ploWriteBMP(5, 4, stripPixel)));
        os.addFile("plain.bmp", ploWriteBMP(20, 10, stripPixel, {24}));
        os.addFile("junk.gvr", ploPacked({'B', 'M', 1, 2, 3}));
    }

    int stepsToLoad(int32_t id)
    {
        // The successful call is counted too; the limit turns a load that never ends into -1.
        for (int calls = 1; calls <= 50; ++calls)
            if (manager.loadResource(id))
                return calls;
        return -1;
    }

    // The manager must be declared before the factory, which takes its address; destruction runs
    // the other way round.
    PloFakeOS      os;
    IxoResourceMgr manager;
    TextureFactory factory{&manager};
};

} // namespace

TEST_F(TextureResources, APackedStripLoadsInSixStepsAndIsCutIntoFrames)
{
    EXPECT_FALSE(manager.loadResource(1000));
    // The texture, then its file.
    ASSERT_EQ(manager.resources().count(), 2);
    EXPECT_EQ(manager.resources().first()->mEntry.id, 1000);
    // The call above was the first of the six steps, so five remain, the last answering true.
    EXPECT_EQ(stepsToLoad(1000), 5);
    auto* resource = static_cast<IxoBMPTextureResource*>(manager.findResource(1000));
    EXPECT_STREQ(resource->typeName(), "kIxoResTypeBMPTexture");
    auto* texture = dynamic_cast<IxoBMPTexture*>(resource->product());
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->usable());
    EXPECT_EQ(texture->mImageWidth, 5);
    // Four rows were written, but the mark row is not part of the image.
    EXPECT_EQ(texture->mImageHeight, 3);
    ASSERT_EQ(texture->frameCount(), 2);
    // The first frame is three pixels wide, and u is a fraction of the texture width.
    EXPECT_FLOAT_EQ(texture->frame(1).u, 3.0f / 128.0f);
    // Blocking loads and products answer the same texture.
    EXPECT_EQ(factory.getProduct(1000), texture);
}

TEST_F(TextureResources, APlainFileIsOneFrameInPixels)
{
    auto* texture = dynamic_cast<IxoBMPTexture*>(factory.getProduct(1002));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mBytesPerPixel, 3);
    EXPECT_EQ(texture->mTextureWidth, 128);
    // Without a strip the size stays in pixels: 20.0, not 20 / 128.
    EXPECT_EQ(texture->frame(0).du, 20.0f);
    // The texture holds the pixels; the file's own copy of the bytes is gone.
    auto* file = dynamic_cast<IxoFileData*>(factory.getProduct(1003));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->buffer().empty());
    EXPECT_TRUE(texture->usable());
}

TEST_F(TextureResources, MissingAndBrokenFilesLoadAsTheEmptyTexture)
{
    PloDebugCapture capture;
    // 1004 is a plain texture without a file, 1006 a strip with a broken one; both must still
    // answer a texture object, not null.
    for (int32_t id : {1004, 1006}) {
        auto* texture = dynamic_cast<IxoBMPTexture*>(factory.getProduct(id));
        ASSERT_NE(texture, nullptr) << id;
        EXPECT_FALSE(texture->usable()) << id;
        EXPECT_EQ(texture->frameCount(), 0) << id;
    }
    EXPECT_TRUE(capture.asserted("missing.gvr"));
}
