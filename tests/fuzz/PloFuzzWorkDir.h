// PloFuzzWorkDir: a working directory of its own for a fuzz target that reads files from disk,
// made once (in memory where it can be) and removed when the target ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class PloFuzzWorkDir {
public:
    PloFuzzWorkDir()
    {
        // In memory where the system has a folder for it: a disk's file system flushes a file
        // that is truncated and written again at every close, most of a run's time.
        std::error_code             error;
        const std::filesystem::path base    = std::filesystem::is_directory("/dev/shm", error)
                                                  ? std::filesystem::path("/dev/shm")
                                                  : std::filesystem::temp_directory_path();
        std::string                 pattern = (base / "plo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        mPath = pattern;
        mHome = std::filesystem::current_path();
    }
    ~PloFuzzWorkDir()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }

    // The working directory for one run. libFuzzer reads its seeds and writes its corpus and
    // findings by the paths it was given, often relative to where it started, so every run steps
    // back out when it ends.
    class Run {
    public:
        explicit Run(const PloFuzzWorkDir& work) : mWork(work) { std::filesystem::current_path(work.mPath); }
        ~Run() { std::filesystem::current_path(mWork.mHome); }
        Run(const Run&)            = delete;
        Run& operator=(const Run&) = delete;

    private:
        const PloFuzzWorkDir& mWork;
    };

private:
    std::filesystem::path mPath;
    std::filesystem::path mHome;
};
