// ZorIZProfileFixture: a profile on the fake platform and fake application, and block helpers.
#pragma once

#include "game/profile/ZorIZProfile.h"
#include "tests/support/PloFakeOS.h"
#include "tests/support/PloFakeProfileHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The little-endian 32-bit value at a byte offset of the block.
inline int32_t blockWord(const ZorIZProfileBlock& block, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&block) + offset, sizeof value);
    return value;
}

inline std::vector<uint8_t> blockBytes(const ZorIZProfileBlock& block)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&block);
    return std::vector<uint8_t>(bytes, bytes + sizeof block);
}

inline void fillRandom(void* data, size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    uint8_t*     bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(random());
}

class ZorIZProfileTestBase : public ::testing::Test {
protected:
    // Starts a login and completes it as the service would, with an account id.
    void loginOnline(ZorIZProfile& profile, const char* name, const char* password, int32_t accountId)
    {
        profile.userName().setText(name);
        profile.password().setText(password);
        profile.login(nullptr);
        ASSERT_FALSE(os.serviceCalls().empty());
        IxoOSAuthAnswer* answer = os.serviceCalls().back().auth;
        ASSERT_NE(answer, nullptr);
        answer->accountId = accountId;
        answer->status    = kIxoOSAnswerSuccess;
        profile.onServerAnswer(kZorIZRequestLogin);
    }

    // The block stored under a key, unscrambled.
    std::vector<uint8_t> storedBlock(const std::string& key)
    {
        std::vector<uint8_t> bytes = os.prefsBlocks[key];
        ZorIZProfile::scramble(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }

    // Stores a block (given unscrambled) as the installation's last save under a key.
    void storeBlock(const ZorIZProfileBlock& block, const std::string& key)
    {
        std::vector<uint8_t> bytes = blockBytes(block);
        ZorIZProfile::scramble(bytes.data(), static_cast<int32_t>(bytes.size()));
        char folder[ZorIZProfile::kKeyBytes];
        ZorIZProfile::installationFolderName(folder);
        os.prefsKeys[folder] = key;
        os.prefsBlocks[key]  = bytes;
    }

    PloFakeOS          os;
    PloFakeProfileHost host;
};
