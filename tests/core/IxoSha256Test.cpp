// The SHA-256 digest: published examples, the coreutils tool, and incremental updates.
#include "engine/core/IxoSha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string hex(const uint8_t digest[kSha256DigestSize])
{
    static const char digits[] = "0123456789abcdef";
    std::string       text;
    for (size_t i = 0; i < kSha256DigestSize; ++i) {
        // The high half of the byte comes first, so 0x0f becomes "0f" and the text has 64
        // lower-case characters, the same form that sha256sum prints.
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

std::string digestOf(const std::string& message)
{
    uint8_t digest[kSha256DigestSize];
    Sha256Digest(message.data(), message.size(), digest);
    return hex(digest);
}

} // namespace

TEST(IxoSha256, MatchesThePublishedExamplesAndThePaddingBoundaries)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 bytes end in one final block, 56 need two.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digestOf(c.message), c.digest) << "length " << c.message.size();
}

TEST(IxoSha256, AgreesWithSha256sumForRandomInputsOfEveryLengthUpTo300)
{
    constexpr size_t kLongest  = 300;
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char             pattern[] = "/tmp/plo-sha256-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder(pattern);

    // With a fixed seed mt19937 gives the same bytes on every run, so a failing length can be
    // reproduced.
    std::mt19937             random(20261219);
    std::vector<std::string> expected;
    // Changing into the folder first lets the files be named by length alone, and the tool repeats
    // those names in its output.
    std::string              command = "cd '" + folder.string() + "' && sha256sum";
    for (size_t length = 0; length <= kLongest; ++length) {
        std::string bytes(length, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 255);
        std::string name = std::to_string(length);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), bytes.size());
        // Built in the layout of a sha256sum line: digest, two spaces, name.
        expected.push_back(digestOf(bytes) + "  " + name);
        command += " " + name;
    }

    FILE* tool = popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    std::vector<std::string> answers;
    char                     line[256];
    while (std::fgets(line, sizeof line, tool) != nullptr) {
        // fgets keeps the newline, which the expected lines do not have. The buffer is ample for
        // 64 digits, two spaces and a name of up to three digits.
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        answers.push_back(text);
    }
    // pclose waits for the tool to end, so the folder is removed only after all files were read. A
    // status other than 0 would mean that the tool failed.
    EXPECT_EQ(pclose(tool), 0);
    std::filesystem::remove_all(folder);

    // The sizes must agree before the loop, which indexes both vectors with one counter.
    ASSERT_EQ(answers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], answers[i]);
}

TEST(IxoSha256, UpdatesInTwoPiecesGiveTheDigestOfTheWhole)
{
    std::string message;
    // 130 bytes are two full 64-byte blocks and 2 more, so the splits fall before, on and after
    // both block edges. The step of 7 gives 130 different byte values, so a lost or swapped byte
    // changes the message.
    for (int i = 0; i < 130; ++i)
        message += static_cast<char>(i * 7 + 3);
    const std::string whole = digestOf(message);

    // The end is included: splits 0 and 130 make one of the two updates empty, which must change
    // nothing.
    for (size_t split = 0; split <= message.size(); ++split) {
        IxoSha256Context context;
        Sha256Init(&context);
        Sha256Update(&context, message.data(), split);
        Sha256Update(&context, message.data() + split, message.size() - split);
        uint8_t digest[kSha256DigestSize];
        Sha256Final(&context, digest);
        EXPECT_EQ(hex(digest), whole) << "split at " << split;
    }
}
