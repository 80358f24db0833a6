// PloFuzzWorkDir: a working directory of its own for a fuzz target that reads files from disk,
// made once and removed when the target ends.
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
        std::string pattern = (std::filesystem::temp_directory_path() / "plo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        mPath = pattern;
        std::filesystem::current_path(mPath);
    }
    ~PloFuzzWorkDir()
    {
        std::error_code error;
        std::filesystem::current_path("/", error);
        std::filesystem::remove_all(mPath, error);
    }

private:
    std::filesystem::path mPath;
};
