// IxoBoundedFile: the one way the program and its tools open a file that comes from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Profiles, resources, rule files, recorded games, sounds and settings can be swapped for
// anything by whoever owns the folder: a named pipe (an open would wait for a writer for ever),
// a directory, a device such as /dev/zero (endless bytes), or a sparse file of gigabytes. So a
// file is looked at before it is opened, opened without blocking, looked at again on its
// descriptor, and taken only when it is a regular file no larger than the limit its kind allows.
// Nothing here waits, and nothing larger than the limit is ever allocated.
//
// POSIX only, with no other part of the engine: the platform and the command-line tools share it.
class IxoBoundedFile {
public:
    enum class Status {
        kOk,
        kMissing,    // no such file (or a folder above it)
        kDirectory,  // a directory
        kNotRegular, // a pipe, a socket or a device
        kTooLarge,   // larger than the limit
        kChanged,    // it grew or shrank while it was read
        kFailed,     // any other failure; the errno says which
    };

    struct Opened {
        Status   status = Status::kFailed;
        int      fd     = -1; // the caller's to close, when the status is kOk
        uint64_t size   = 0;
        int      error  = 0; // errno of a kMissing or kFailed status
    };

    // Opens a regular file of at most maxBytes for reading, positioned at its start.
    static Opened open(const char* path, uint64_t maxBytes);
    // The whole content of such a file. On any failure bytes is empty.
    static Opened read(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes);
    // The reason in one line, naming the path and without a trailing full stop:
    // "rules.qpf is a directory", "huge is larger than 16777216 bytes", "x: No such file or directory".
    static std::string reason(const std::string& path, const Opened& opened, uint64_t maxBytes);
};
