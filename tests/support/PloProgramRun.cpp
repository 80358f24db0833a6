// PloProgramRun: the game program started as a process of its own, for end-to-end tests.
#include "tests/support/PloProgramRun.h"

#include "tests/support/PloPNGWriter.h"
#include "tests/support/PloPace.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The test process's own variables, as "NAME=value" strings ended by a null pointer.
// environmentFor copies from it and never changes it.
extern char** environ;

namespace {

namespace fs                       = std::filesystem;
// PloRunFolder copies the file of this name and PloProgramRun executes it, so both have to use the
// same constant.
constexpr const char* kProgramName = "PlomirVekt";
// Pictures kept per run for the failure report: the last ones tell what went wrong.
constexpr size_t kKeptPictures = 16;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The test's environment with the run's own lock name and display. Under the leak checker the
// program's leak report is left out: the system's GL driver is unloaded before it runs, which
// leaves its allocations without a name to suppress; the same code is leak-checked in-process
// by the desktop tests.
std::vector<std::string> environmentFor(const PloProgramRun::Options& options)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item = *entry;
        // Variables that are set again below are dropped here, since with a name listed twice it
        // would depend on the reader which value counts. DISPLAY and PATH pass through unchanged
        // when the options leave them empty.
        const bool replaced    = startsWith(item, "PLOMIRVEKT_LOCK=") || startsWith(item, "ASAN_OPTIONS=") ||
                              (!options.display.empty() && startsWith(item, "DISPLAY=")) ||
                              (!options.pathPrefix.empty() && startsWith(item, "PATH="));
        bool given = false;
        // The comparison includes the equals sign: an extra "MODE=1" is cut to "MODE=", which
        // removes an inherited "MODE=2" but leaves "MODEL=x" alone.
        for (const std::string& extra : options.environment)
            given = given || startsWith(item, extra.substr(0, extra.find('=') + 1).c_str());
        if (replaced || given)
            continue;
        environment.push_back(item);
    }
    environment.push_back("PLOMIRVEKT_LOCK=" + options.lockName);
    if (!options.pathPrefix.empty()) {
        const char* path = std::getenv("PATH");
        environment.push_back("PATH=" + options.pathPrefix + ":" +
                              (path != nullptr ? path : "/usr/bin:/bin"));
    }
    if (!options.display.empty())
        environment.push_back("DISPLAY=" + options.display);
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    // The inherited sanitizer options are kept and the leak setting goes last, because a later
    // setting overrides an earlier one.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0");
    return environment;
}

// A file name made of the label's letters and digits.
std::string fileWord(const std::string& text)
{
    // Each other character becomes one dash, so "main menu/2" gives "main-menu-2" and a slash in a
    // label can't point into another folder.
    std::string word;
    for (char c : text)
        word += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return word;
}

// The numbers of a binary PPM (P6, maximum 255) as ImageMagick writes it.
bool parsePPM(const std::string& bytes, PloPicture& picture)
{
    size_t at    = 0;
    // Skips white space and '#' comment lines, then returns the characters up to the next white
    // space without consuming it. At the end of the data it returns an empty string, which atoi
    // turns into 0 and the size check refuses.
    auto   token = [&]() -> std::string {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
                ++at;
            } else {
                break;
            }
        }
        const size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(start, at - start);
    };
    if (token() != "P6")
        return false;
    const int width  = std::atoi(token().c_str());
    const int height = std::atoi(token().c_str());
    const int max    = std::atoi(token().c_str());
    // Exactly one byte is skipped, as the first pixel bytes may themselves have the value of a
    // space or a line feed.
    ++at; // the one white-space byte before the pixels
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || max != 255)
        return false;
    const size_t size = static_cast<size_t>(width) * height * 3;
    // The first test guards the second: the step past the white space can put at one beyond the
    // end, and the unsigned subtraction would then wrap to a huge number.
    if (at > bytes.size() || bytes.size() - at < size)
        return false;
    // The picture is written only after every check, so a refused file leaves the caller's picture
    // as it was.
    picture.width  = width;
    picture.height = height;
    picture.rgb.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A wait that ran out says so in the test's output, whether or not the test then fails: which
// wait, after how long, and the limit with the pace it was stretched by.
void reportRanOut(const std::string& what, std::chrono::steady_clock::time_point start,
                  std::chrono::milliseconds figure)
{
    // The limit is passed on unstretched, because describe applies the pace itself; a scaled value
    // would be stretched twice.
    std::fprintf(stderr, "wait ran out: %s, after %.1f s; limit %s\n", what.c_str(), secondsSince(start),
                 PloPace::describe(figure).c_str());
}

std::string shellWord(const std::string& text)
{
    // Inside single quotes the shell takes everything literally except the quote itself, which has
    // to close the string, appear escaped and open it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

// ImageMagick is run twice because the raw pixel stream carries no dimensions: identify gives the
// size, stream the bytes. Any failure returns a picture that has its label but no pixels.
PloPicture PloPicture::load(const std::string& path)
{
    PloPicture picture;
    picture.label = path;
    std::istringstream size(
        PloProgramRun::output("identify -format '%w %h' " + shellWord(path) + " 2>/dev/null"));
    int width = 0, height = 0;
    if (!(size >> width >> height) || width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return picture;
    const std::string rgb =
        PloProgramRun::output("stream -map rgb -storage-type char " + shellWord(path) + " - 2>/dev/null");
    // The byte count is the only check on the stream: a 640 by 480 picture must give exactly
    // 921600 bytes.
    if (rgb.size() != static_cast<size_t>(width) * height * 3)
        return picture;
    picture.width  = width;
    picture.height = height;
    picture.rgb.assign(rgb.begin(), rgb.end());
    return picture;
}

// Game coordinates count y from the bottom, while rgb starts with the top row. In a picture 480
// high, y 0 reads stored row 479 and y 479 reads row 0. The result points at three bytes inside
// rgb, or is null outside the picture.
const unsigned char* PloPicture::atGame(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    return &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
}

// Counts the pixels of the rectangle in which some channel differs by more than the tolerance:
// with tolerance 8, 100 against 108 still matches and 109 does not. Pictures of different sizes
// give -1, so a caller testing for 0 can't take them as equal.
long PloPicture::differing(const PloPicture& other, int x, int y, int w, int h, int tolerance) const
{
    if (other.width != width || other.height != height)
        return -1;
    long count = 0;
    // The rectangle is clipped to the picture, so atGame never returns null in the loop. With x -5
    // and w 10, columns 0 to 4 are compared.
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row) {
        for (int column = std::max(0, x); column < std::min(width, x + w); ++column) {
            const unsigned char* a = atGame(column, row);
            const unsigned char* b = other.atGame(column, row);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(a[c]) - int(b[c])) > tolerance) {
                    ++count;
                    // One differing channel is enough; going on would count the same pixel up to
                    // three times.
                    break;
                }
            }
        }
    }
    return count;
}

// Builds a private folder under /tmp that stands in for runFolder. The program is copied because a
// link to it would resolve back to the source folder; the other entries are linked, and stored
// profiles and online.cfg are left out, so the run starts without them. Link targets are stored as
// given, so runFolder has to be absolute.
PloRunFolder::PloRunFolder(const std::string& runFolder)
{
    // mkdtemp writes the chosen name over the X characters, which is why this is a writable array.
    // When it fails, mPath stays empty and the destructor removes nothing.
    char pattern[] = "/tmp/plo_program_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    mPath = pattern;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(runFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name == kProgramName)
            fs::copy_file(entry.path(), fs::path(mPath) / name, error);
        else if (name != "Profiles" && name != "online.cfg")
            fs::create_symlink(entry.path(), fs::path(mPath) / name, error);
    }
}

PloRunFolder::~PloRunFolder()
{
    std::error_code error;
    // remove_all deletes symbolic links without following them, so the files in the source folder
    // stay.
    if (!mPath.empty())
        fs::remove_all(mPath, error);
}

std::vector<std::string> PloRunFolder::storedProfiles() const
{
    std::vector<std::string> found;
    std::error_code          error;
    // With the error code given, a missing Profiles folder yields no entries instead of an
    // exception, and the list comes back empty. The order of the entries is unspecified.
    for (const fs::directory_entry& folder : fs::directory_iterator(fs::path(mPath) / "Profiles", error))
        if (fs::exists(folder.path() / "UPREFS"))
            found.push_back(folder.path().string());
    return found;
}

// Picks the folder, prepares the arguments and environment, then forks and executes the program. A
// folder passed in the options takes precedence over ownFolder and is not owned here, so it has to
// outlive the run.
PloProgramRun::PloProgramRun(const Options& options) : mDisplay(options.display)
{
    static int cRuns = 0;
    mRunNumber       = ++cRuns;
    mFolder          = options.runFolder;
    if (options.folder != nullptr) {
        mFolder = options.folder->path();
    } else if (options.ownFolder) {
        mOwnFolder = std::make_unique<PloRunFolder>(options.runFolder);
        if (!mOwnFolder->ok())
            return;
        mFolder = mOwnFolder->path();
    }
    // The process id keeps test processes running side by side apart, and the run number separates
    // several runs within one of them.
    mErrors = fs::temp_directory_path().string() + "/plo_program_" + std::to_string(getpid()) + "_" +
              std::to_string(mRunNumber) + ".errors";

    // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
    std::vector<std::string> environment = environmentFor(options);
    // These pointers lead into the strings of environment, which must not be changed or destroyed
    // before execve has used them.
    std::vector<char*>       envp;
    for (std::string& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    const std::string program = mFolder + "/" + kProgramName;
    char*             argv[]  = {const_cast<char*>(program.c_str()), nullptr};
    // Close-on-exec applies to this descriptor only. The copy that dup2 makes as descriptor 2 does
    // not inherit the flag, so the program keeps its error output.
    const int         errors  = open(mErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t       parent  = getpid();
    mPid                      = fork();
    if (mPid == 0) {
        // If the test process dies, the kernel kills the program too. The parent may already have
        // died before this call took effect, and the comparison that follows catches that case.
        // The signal is tied to the thread that forked, so that thread has to live as long as the
        // run.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(errors >= 0 ? errors : quiet, 2);
        // A group of its own, so that what it starts (a message box runs in a child) goes with it.
        setpgid(0, 0);
        // Started from elsewhere: the program must find its own folder.
        if (chdir("/") != 0)
            _exit(127);
        // Returns only on failure. _exit then ends the child without running the exit handlers or
        // flushing the stdio buffers it copied from the test process, and waitExit reports 127.
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    if (errors >= 0)
        close(errors);
}

PloProgramRun::~PloProgramRun()
{
    if (mPid > 0) {
        // Once waitExit has collected the program, its process id may be reused, so it is
        // signalled and waited for only while mEnded is false.
        if (!mEnded) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        // The negative id addresses the whole process group, which reaches children that outlived
        // the program.
        kill(-mPid, SIGKILL);
    }
    if (::testing::Test::HasFailure())
        writeFailurePictures();
    std::error_code error;
    fs::remove(mErrors, error);
}

// Returns the exit code once. The result is -1 if the program never started, was already
// collected, ran past the limit or was ended by a signal.
int PloProgramRun::waitExit(std::chrono::milliseconds limit)
{
    if (mPid <= 0 || mEnded)
        return -1;
    int        code  = -1;
    const bool ended = waitUntil(
        "the program's exit", limit,
        [&] {
            int status = 0;
            // With WNOHANG the call returns 0 while the program still runs, so the poll never
            // blocks.
            if (waitpid(mPid, &status, WNOHANG) != mPid)
                return false;
            mEnded = true;
            code   = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        std::chrono::milliseconds(10));
    return ended ? code : -1;
}

// Reads the file afresh on each call, so it also works while the program is running; a file that
// can't be opened gives an empty string.
std::string PloProgramRun::errors() const
{
    std::ifstream     in(mErrors);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> PloProgramRun::windows() const
{
    std::stringstream list(
        onDisplay("xdotool search --onlyvisible --pid " + std::to_string(mPid) + " 2>/dev/null"));
    std::vector<std::string> found;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            found.push_back(line);
    return found;
}

// Remembers the first window listed in mWindow, which movePointer, click, closeWindow and picture
// depend on, so this has to succeed before them. A later call that times out returns an empty
// string but leaves the earlier id in place.
std::string PloProgramRun::waitForWindow(std::chrono::milliseconds limit)
{
    const bool shown = waitUntil("a window", limit, [&] {
        const std::vector<std::string> found = windows();
        if (!found.empty())
            mWindow = found.front();
        return !found.empty();
    });
    return shown ? mWindow : std::string();
}

void PloProgramRun::key(const std::string& keys, int delayMs) const
{
    // Each key is held for a few frames, as a finger holds it: a press and release handled in
    // one go, with no frame between them (a busy machine draws slowly), leave the game nothing
    // to see.
    std::istringstream names(keys);
    std::string        chain;
    const std::string  pause = " sleep " + std::to_string(delayMs / 1000.0);
    // All keys go into one xdotool command. "Left Return" with a delay of 200 begins "keydown Left
    // sleep 0.1 keyup Left sleep 0.200000" and goes on with Return. These sleeps are not stretched
    // by the pace.
    for (std::string name; names >> name;)
        chain += " keydown " + name + " sleep 0.1 keyup " + name + pause;
    if (!chain.empty())
        onDisplay("xdotool" + chain);
}

void PloProgramRun::keyDown(const std::string& key) const
{
    onDisplay("xdotool keydown " + key);
}

void PloProgramRun::keyUp(const std::string& key) const
{
    onDisplay("xdotool keyup " + key);
}

void PloProgramRun::movePointer(int x, int y) const
{
    // xdotool counts y from the top of the window, so game row 0 becomes kHeight - 1.
    onDisplay("xdotool mousemove --window " + mWindow + " " + std::to_string(x) + " " +
              std::to_string(kHeight - 1 - y));
}

void PloProgramRun::click(int x, int y) const
{
    // The press is taken where the pointer is when it is handled: put it there first, and let
    // the move arrive before the press, as a hand would.
    movePointer(x, y);
    PloPace::pause(std::chrono::milliseconds(60));
    onDisplay("xdotool mousedown 1 sleep 0.05 mouseup 1");
}

void PloProgramRun::closeWindow() const
{
    // What a window manager sends when its close button is pressed.
    const std::string name    = mDisplay.empty() ? std::string() : mDisplay;
    // A null name makes Xlib use the DISPLAY variable of the test process.
    Display*          display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (display == nullptr)
        return;
    XEvent event{};
    event.xclient.type         = ClientMessage;
    event.xclient.window       = static_cast<Window>(std::strtoul(mWindow.c_str(), nullptr, 10));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format       = 32;
    event.xclient.data.l[0]    = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1]    = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window. XCloseDisplay then sends out whatever is still queued, so no separate flush is
    // needed.
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

PloPicture PloProgramRun::picture(const std::string& label)
{
    PloPicture taken;
    taken.label = label;
    if (!mWindow.empty())
        parsePPM(onDisplay("import -window " + mWindow + " -depth 8 ppm:- 2>/dev/null"), taken);
    // A failed capture is kept as well, with its label and no pixels; writePicture later refuses
    // it.
    keepPicture(taken);
    return taken;
}

PloPicture PloProgramRun::waitForPicture(const std::string& label, std::chrono::milliseconds limit,
                                         const std::function<bool(const PloPicture&)>& passes)
{
    PloPicture taken;
    waitUntil("the picture \"" + label + "\"", limit, [&] {
        taken = picture(label);
        return !taken.empty() && passes(taken);
    });
    // The last picture is returned even when the wait ran out, so a caller has to check it again
    // to know whether it passed.
    return taken;
}

// Calls done at least once, even with a limit of zero. The limit is stretched by the pace, so 5 s
// at pace 2.4 allows 12 s, while the poll interval is not. A slow check can make the whole wait
// longer than the limit.
bool PloProgramRun::waitUntil(const std::string& what, std::chrono::milliseconds limit,
                              const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    const auto start = std::chrono::steady_clock::now();
    const auto end   = start + PloPace::scaled(limit);
    for (;;) {
        // The check made once more when the time is up: a slow check may have taken the rest.
        const bool late = std::chrono::steady_clock::now() >= end;
        if (done())
            return true;
        if (late) {
            reportRanOut(what, start, limit);
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
}

bool PloProgramRun::writePicture(const PloPicture& picture, const std::string& path)
{
    return !picture.empty() && ploWritePNG(path, picture.width, picture.height, picture.rgb);
}

void PloProgramRun::keepPicture(const PloPicture& picture)
{
    // Of the pictures a wait takes one after another, the last tells what the wait saw.
    if (!mPictures.empty() && mPictures.back().label == picture.label) {
        // Only neighbours with equal labels merge: the labels a, a, b, a leave three pictures.
        mPictures.back() = picture;
        return;
    }
    if (mPictures.size() == kKeptPictures)
        mPictures.erase(mPictures.begin());
    mPictures.push_back(picture);
}

void PloProgramRun::writeFailurePictures() const
{
    // There is a current test only while one is running, so a run destroyed later writes no
    // pictures.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr || mPictures.empty())
        return;
    std::error_code error;
    fs::create_directories("e2e-frames", error);
    // Names look like "e2e-frames/Suite.Test-2-3-menu.png" for the third kept picture of run 2.
    // The folder is relative to the test process's working directory.
    const std::string prefix = std::string("e2e-frames/") + test->test_suite_name() + "." + test->name() +
                               "-" + std::to_string(mRunNumber) + "-";
    int n = 0;
    for (const PloPicture& kept : mPictures) {
        const std::string path = prefix + std::to_string(++n) + "-" + fileWord(kept.label) + ".png";
        if (writePicture(kept, path))
            std::fprintf(stderr, "picture: %s\n", fs::absolute(path).c_str());
    }
}

std::string PloProgramRun::onDisplay(const std::string& command) const
{
    if (mDisplay.empty())
        return output(command);
    // The shell applies this assignment only to the first simple command, so a pipeline passed in
    // would have just its first part on the chosen display.
    return output("DISPLAY=" + mDisplay + " " + command);
}

// Blocks until the command closes its output. The exit status is dropped, so callers notice a
// failure only by empty or unusable text.
std::string PloProgramRun::output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char   buffer[65536];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, count);
        pclose(pipe);
    }
    return text;
}
