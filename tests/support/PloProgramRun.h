// PloProgramRun: the game program started as a process of its own, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The program runs in a folder of its own (a copy of the program beside links to the run
// folder's resources and documents), so that every test has its own Profiles/ folder. It gets a
// lock name of its own, so that no copy elsewhere on the machine stops it, and its error output
// is kept. The destructor kills it (and whatever it started) if it still runs and removes the
// folder.
class PloProgramRun {
public:
    struct Options {
        std::string runFolder;  // the build's run folder: the program and its resources
        std::string lockName;   // the single-instance lock's name for this run
        std::string display;    // empty: the test's own DISPLAY
        std::string pathPrefix; // a folder searched for programs before the test's PATH
        bool        ownFolder = true;
        // More environment entries ("NAME=value"), in place of the test's own of those names.
        std::vector<std::string> environment;
    };

    explicit PloProgramRun(const Options& options);
    ~PloProgramRun();
    PloProgramRun(const PloProgramRun&)            = delete;
    PloProgramRun& operator=(const PloProgramRun&) = delete;

    pid_t pid() const { return mPid; }
    // The folder the program runs from (its working directory).
    const std::string& folder() const { return mFolder; }
    // The exit code once the program has ended within the time; -1 when it has not, or when it
    // was ended by a signal.
    int         waitExit(std::chrono::milliseconds limit);
    std::string errors() const;
    // Its visible windows (X ids as xdotool writes them), and the first one to appear in time.
    std::vector<std::string> windows() const;
    std::string              waitForWindow(std::chrono::milliseconds limit) const;

    // The standard output of a shell command.
    static std::string output(const std::string& command);

private:
    pid_t       mPid       = -1;
    bool        mEnded     = false;
    bool        mOwnFolder = false;
    std::string mFolder;
    std::string mErrors;
};
