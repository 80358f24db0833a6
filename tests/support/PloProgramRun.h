// PloProgramRun: the game program started as a process of its own, for end-to-end tests.
#pragma once

#include "game/screens/ZorIZGameArea.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A picture of the program's window: 8-bit RGB, the top row first, as ImageMagick's import
// takes it from the X server.
struct PloPicture {
    int                        width  = 0;
    int                        height = 0;
    std::vector<unsigned char> rgb;
    std::string                label; // what the test took it for

    // A PNG file read back through ImageMagick; empty when it cannot be read.
    static PloPicture load(const std::string& path);

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y) of the game area: (0, 0) bottom-left, as the game places things.
    const unsigned char* atGame(int x, int y) const;
    // How many pixels of the rectangle (game coordinates, x and y its lower left corner) differ
    // from the other picture by more than tolerance in some channel; -1 when the sizes differ.
    long differing(const PloPicture& other, int x, int y, int w, int h, int tolerance = 8) const;
    long differing(const PloPicture& other, int tolerance = 8) const
    {
        return differing(other, 0, 0, width, height, tolerance);
    }
};

// A folder to run the program in: a copy of the program beside links to the run folder's
// resources and documents, so that every test has its own Profiles/ folder and online.cfg. It
// outlives the runs made in it (a test starts the program again in the same folder) and is
// removed with everything in it.
class PloRunFolder {
public:
    explicit PloRunFolder(const std::string& runFolder);
    ~PloRunFolder();
    PloRunFolder(const PloRunFolder&)            = delete;
    PloRunFolder& operator=(const PloRunFolder&) = delete;

    bool               ok() const { return !mPath.empty(); }
    const std::string& path() const { return mPath; }
    // The folders under Profiles/ that hold a stored profile (UPREFS).
    std::vector<std::string> storedProfiles() const;

private:
    std::string mPath;
};

// The program runs in a folder of its own (a PloRunFolder, made for the run unless the test gives
// one), on the test's display or one given. It gets a lock name of its own, so that no copy
// elsewhere on the machine stops it, and its error output is kept. It is ended with SIGKILL
// when the test process dies, so a test killed on its time limit leaves nothing running. The
// destructor kills it (and whatever it started) if it still runs; when the test has failed, the
// pictures taken of it are written to e2e-frames/<suite>.<test>-<run>-<n>-<label>.png in the
// test's working directory (the build's test output folder).
//
// Every limit given to a wait below is the figure for an idle reference machine: the wait
// stretches it by the pace (PloPace), and one that runs out says in the test's output which
// wait it was, after how long, and its limit.
class PloProgramRun {
public:
    // The game area's size: the window's client area.
    static constexpr int kWidth  = kZorIZAreaWidth;
    static constexpr int kHeight = kZorIZAreaHeight;

    struct Options {
        std::string   runFolder;           // the build's run folder: the program and its resources
        std::string   lockName;            // the single-instance lock's name for this run
        std::string   display;             // empty: the test's own DISPLAY
        std::string   pathPrefix;          // a folder searched for programs before the test's PATH
        bool          ownFolder = true;    // false: run in runFolder itself
        PloRunFolder* folder    = nullptr; // a folder made by the test, kept after the run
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
    // Its visible windows (X ids as xdotool writes them), and the first one to appear in time;
    // the window found is the one the input and pictures below go to.
    std::vector<std::string> windows() const;
    std::string              waitForWindow(std::chrono::milliseconds limit);

    // Real input through the X server's test extension (xdotool): key names as xdotool takes them
    // ("Left", "Escape", "space", "F2"), each held for 100 ms with delayMs between them; a key held
    // down until released; the left button at a point of the game area (0, 0 bottom-left). The
    // pointer stays where it was put.
    void key(const std::string& keys, int delayMs = 40) const;
    void keyDown(const std::string& key) const;
    void keyUp(const std::string& key) const;
    void click(int x, int y) const;
    void movePointer(int x, int y) const;
    // Closes the window as the desktop's close button does.
    void closeWindow() const;

    // A picture of the window, kept for the failure report under the label.
    PloPicture picture(const std::string& label);
    // Takes pictures until one passes the check or the time is up; answers the last one taken
    // (check it again, or use the answer of passes()).
    PloPicture waitForPicture(const std::string& label, std::chrono::milliseconds limit,
                              const std::function<bool(const PloPicture&)>& passes);
    // Asks done() every poll until it answers true (then answers true) or the time is up; what
    // names the wait in its report.
    static bool waitUntil(const std::string& what, std::chrono::milliseconds limit,
                          const std::function<bool()>& done,
                          std::chrono::milliseconds    poll = std::chrono::milliseconds(50));
    static bool writePicture(const PloPicture& picture, const std::string& path);

    // A shell command on the run's display, and its standard output.
    std::string onDisplay(const std::string& command) const;
    // The standard output of a shell command.
    static std::string output(const std::string& command);

private:
    void keepPicture(const PloPicture& picture);
    void writeFailurePictures() const;

    pid_t                         mPid   = -1;
    bool                          mEnded = false;
    std::unique_ptr<PloRunFolder> mOwnFolder;
    std::string                   mFolder;
    std::string                   mErrors;
    std::string                   mDisplay;
    std::string                   mWindow;
    std::vector<PloPicture>       mPictures;
    int                           mRunNumber = 0;
};
