// PloTempWorkDir: a new, empty working directory for one scope, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Moves the process into a new directory under the system's temporary folder, and on destruction
// goes back and deletes it. If the directory can't be made, the process stays where it was and
// ok() is false.
class PloTempWorkDir {
public:
    PloTempWorkDir()
    {
        mPrevious           = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "plo-work-XXXXXX").string();
        // mkdtemp writes the real name over the Xs in place.
        if (mkdtemp(pattern.data()) != nullptr) {
            mPath = pattern;
            std::filesystem::current_path(mPath);
        }
    }
    ~PloTempWorkDir()
    {
        // With an error code these calls report failure without throwing out of the destructor.
        std::error_code error;
        std::filesystem::current_path(mPrevious, error);
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, error);
    }
    PloTempWorkDir(const PloTempWorkDir&)            = delete;
    PloTempWorkDir& operator=(const PloTempWorkDir&) = delete;

    bool                         ok() const { return !mPath.empty(); }
    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPrevious;
    std::filesystem::path mPath;
};
