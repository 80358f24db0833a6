// qeToolFile: whole-file reads and writes for the command-line tools, every failure with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The tools read their inputs whole and write their outputs whole. A read goes through the
// program's own bounded reader (IxoBoundedFile): the size is checked before a byte is read and
// what is not a regular file (a directory, a device, a pipe) is refused, so no input can make a
// tool wait or grow without bound. An output goes to a temporary file in its own folder, is
// flushed and closed with every call checked (a full disk often shows only at the close), and is
// renamed over the old file only then, so a failure leaves no output at all and an old one
// untouched. An output that is not a regular file (a device, a pipe: /dev/stdout, /dev/full) is
// written as it is. Failures leave a one-line reason without a trailing full stop, naming the
// path: "rules.qpf is a directory".
class qeToolFile {
public:
    struct Output {
        std::string path;
        const void* data = nullptr;
        size_t      size = 0;
    };

    // The bytes of a regular file of at most maxBytes bytes.
    static bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string& error);
    static bool read(const std::string& path, size_t maxBytes, std::string& text, std::string& error);
    // Creates or replaces the files with their bytes, all of them or, on any failure, none.
    static bool write(const std::vector<Output>& outputs, std::string& error);
    static bool write(const std::string& path, const void* data, size_t size, std::string& error)
    {
        return write({Output{path, data, size}}, error);
    }
    static bool write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
    {
        return write(path, bytes.data(), bytes.size(), error);
    }
    static bool write(const std::string& path, const std::string& text, std::string& error)
    {
        return write(path, text.data(), text.size(), error);
    }
    // Everything printed so far reached the standard output (which may be a full disk too).
    static bool flushStandardOutput(std::string& error);
    // Everything written to the standard error reached it: a tool whose diagnostics were lost
    // has not done what it says.
    static bool flushStandardError(std::string& error);
};
