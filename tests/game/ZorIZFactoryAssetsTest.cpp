// Every resource the factory names is in the run folder the build made, in the container its
// reader expects: packed BMP images and fonts, packed rule files, whole recorded games, and an
// Ogg Vorbis file for every sound and music entry.
#include "tests/game/ZorIZFactoryFixtures.h"

#include "engine/render/IxoTexture.h"
#include "game/profile/ZorIZProfile.h"
#include "rules/format/KorPloMemoryReader.h"
#include "rules/match/qeRuleSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> unpacked(std::vector<uint8_t> bytes)
{
    for (uint8_t& b : bytes)
        b = uint8_t(255 - b);
    return bytes;
}

// Empty when the file is a BMP the engine reads: "BM", 24 or 32 bits, rows back to back to the
// end of the file; else what is wrong.
std::string bmpFault(const std::vector<uint8_t>& bmp)
{
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return "not a BMP";
    const uint32_t offset = u32(bmp, 10);
    const int64_t  width  = int32_t(u32(bmp, 18));
    int64_t        height = int32_t(u32(bmp, 22));
    height                = height < 0 ? -height : height;
    const int bits        = bmp[28] | bmp[29] << 8;
    if (bits != 24 && bits != 32)
        return "bits " + std::to_string(bits);
    if (width < 1 || width > IxoTexture::kMaxSide || height < 1 || height > IxoTexture::kMaxSide)
        return "size " + std::to_string(width) + " x " + std::to_string(height);
    if (int64_t(offset) + width * height * bits / 8 != int64_t(bmp.size()))
        return "rows are not packed back to back";
    return "";
}

// The player's rule: the sound folder, the name without its last four characters, ".ogg".
std::string oggName(const char* name)
{
    const std::string n = name;
    return n.substr(0, n.size() - 4) + ".ogg";
}

} // namespace

TEST(ZorIZFactoryAssets, EveryImageIsAPackedBmpTheTextureReaderCuts)
{
    FactorySetup                    setup;
    int32_t                         count  = 0;
    const ZorIZFactory::ImageEntry* images = ZorIZFactory::images(&count);
    ASSERT_EQ(count, 99);
    for (int32_t k = 0; k < count; ++k) {
        const ZorIZFactory::ImageEntry& image = images[k];
        SCOPED_TRACE(image.file);
        const std::vector<uint8_t> file = runFolderBytes(image.file);
        ASSERT_FALSE(file.empty()) << runFolderPath(image.file);
        EXPECT_NE(std::string(image.file).find(".gvr"), std::string::npos) << "stored packed";
        EXPECT_EQ(bmpFault(unpacked(file)), "");

        const IxoTexture* texture = dynamic_cast<IxoTexture*>(setup.factory.getProduct(image.id));
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->usable());
        if (ZorIZFactory::isMinoImage(image.id)) {
            EXPECT_EQ(texture->frameCount(), ZorIZFactory::kMinoColumns);
        } else if (ZorIZFactory::isStrip(image.id)) {
            EXPECT_GE(texture->frameCount(), 1);
            EXPECT_FALSE(texture->framesInPixels());
        } else {
            EXPECT_EQ(texture->frameCount(), 1);
        }
    }
    // The fonts hold the characters from the space on: capitals at least, or lower case too.
    for (auto [id, glyphs] : {std::pair{1040, 59}, {1042, 90}, {1044, 90}})
        EXPECT_GE(dynamic_cast<IxoTexture*>(setup.factory.getProduct(id))->frameCount(), glyphs) << id;
}

TEST(ZorIZFactoryAssets, RuleFilesAndRecordedGamesAreWhole)
{
    for (int32_t id = ZorIZFactory::kRulesChallenge; id <= ZorIZFactory::kRulesMarathon; ++id) {
        const char*                name  = ZorIZFactory::dataFileName(id);
        const std::vector<uint8_t> bytes = unpacked(runFolderBytes(name));
        ASSERT_FALSE(bytes.empty()) << runFolderPath(name);
        KorPloMemoryReader reader(bytes.data(), uint32_t(bytes.size()));
        qeRuleSet          rules;
        EXPECT_TRUE(rules.load(reader, nullptr)) << name << ": " << rules.lastReport();
    }
    for (int32_t id = ZorIZFactory::kFirstRecordedGame; id <= ZorIZFactory::kLastRecordedGame; ++id) {
        const char*                name  = ZorIZFactory::dataFileName(id);
        const std::vector<uint8_t> bytes = runFolderBytes(name);
        EXPECT_EQ(bytes.size(), size_t(ZorIZProfile::kBuiltInRecordBytes)) << name;
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_LE(bytes[0], 1) << name << ": the byte-order flag";
    }
}

TEST(ZorIZFactoryAssets, EverySoundAndTrackIsAnOggVorbisFile)
{
    std::vector<std::string> names;
    for (int32_t id = 0; id < ZorIZFactory::kSoundCount; ++id)
        if (ZorIZFactory::soundFile(id) != nullptr)
            names.push_back(oggName(ZorIZFactory::soundFile(id)));
    for (int32_t id = 0; id < ZorIZFactory::kMusicCount; ++id)
        names.push_back(oggName(ZorIZFactory::musicFile(id)));
    EXPECT_EQ(names.size(), size_t(49 + 4));
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = runFolderBytes(name.c_str());
        ASSERT_GE(bytes.size(), 64u) << runFolderPath(name.c_str());
        EXPECT_EQ(std::memcmp(bytes.data(), "OggS", 4), 0) << name;
        // The first page holds the Vorbis identification header.
        const std::string head(bytes.begin(), bytes.begin() + 64);
        EXPECT_NE(head.find("\x01vorbis"), std::string::npos) << name;
        // And the whole stream reads to its end.
        if (std::system("command -v ogginfo > /dev/null") == 0) {
            const std::string command = "ogginfo '" + runFolderPath(name.c_str()) + "' > /dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << name;
        }
    }
}
