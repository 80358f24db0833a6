// qeToolFile: whole-file reads and writes for the command-line tools, every failure with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The tools read their inputs whole and write their outputs whole. A read checks the size before
// it reads a byte and refuses what is not a regular file (a directory, a device, a pipe), so no
// input can make a tool wait or grow without bound; a write checks every call up to the close,
// since a full disk often shows only there. Failures leave a one-line reason without a trailing
// full stop, naming the path: "rules.qpf is a directory".
class qeToolFile {
public:
    // The bytes of a regular file of at most maxBytes bytes.
    static bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string& error);
    // Creates or replaces the file with the bytes. A regular file that could not be written whole
    // is removed, so no cut output is left behind.
    static bool write(const std::string& path, const void* data, size_t size, std::string& error);
    // Everything printed so far reached the standard output (which may be a full disk too).
    static bool flushStandardOutput(std::string& error);
    static bool write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
    {
        return write(path, bytes.data(), bytes.size(), error);
    }
    static bool write(const std::string& path, const std::string& text, std::string& error)
    {
        return write(path, text.data(), text.size(), error);
    }
};
