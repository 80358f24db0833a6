// The rule name hash: the CRC-32 core against published values and zlib, and the name rules.
#include "rules/format/qeNameHash.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

TEST(qeNameHash, CrcCoreAndKnownNames)
{
    EXPECT_EQ(qeCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(qeCrc32("", 0), 0u);
    // A running CRC continues where the previous part stopped.
    EXPECT_EQ(qeCrc32("6789", 4, qeCrc32("12345", 5)), 0xCBF43926u);

    EXPECT_EQ(nameHash("abc"), 0xA75D6850u);
    EXPECT_EQ(nameHash("ABC"), 0xA75D6850u);
    EXPECT_EQ(nameHash("aBc"), 0xA75D6850u);
    EXPECT_EQ(nameHash(""), 0xD202EF8Du);
    EXPECT_EQ(nameHash(nullptr), 0xD202EF8Du);
    // A name inside a longer text hashes like the name alone.
    EXPECT_EQ(nameHash("abc\"rest", 3), 0xA75D6850u);
}

TEST(qeNameHash, EqualsZlibOnLowerCasedNamesWithTheirNul)
{
    std::mt19937 random(20261219);
    for (int n = 0; n < 500; ++n) {
        std::string name;
        int         length = int(random() % 80) + (n == 0 ? 0 : 1);
        for (int i = 0; i < length; ++i)
            name += char(1 + random() % 255); // any byte but NUL, high bytes included
        std::string lowered = name;
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        uLong expected = crc32(0L, reinterpret_cast<const Bytef*>(lowered.c_str()), uInt(lowered.size() + 1));
        ASSERT_EQ(nameHash(name.c_str()), uint32_t(expected)) << "name #" << n;
        ASSERT_EQ(nameHash(name.data(), name.size()), uint32_t(expected));
        // The core over the lowered bytes and their NUL gives the same.
        EXPECT_EQ(qeCrc32(lowered.c_str(), lowered.size() + 1), uint32_t(expected));
    }
}
