// plowatch: watches a window's pictures for the benchmark: frames presented, the moment a part
// of it holds still, and the time from a key press to the first change.
//
// Usage:
//   plowatch frames WINDOW SECONDS
//       the frames the window was given over SECONDS (one X damage report per presented
//       picture: a swap puts the whole back buffer into the window once); prints the count
//   plowatch still WINDOW X Y WIDTH HEIGHT MS LIMIT-S
//       waits until the rectangle, once it has changed, has not changed for MS milliseconds; prints the
//       wall-clock time (seconds since the epoch) of the first picture of that still run; answers 1 when it
//       has not held still within LIMIT-S seconds
//   plowatch key WINDOW X Y WIDTH HEIGHT KEY THRESHOLD
//       waits until the rectangle holds still, presses the key (XTest, as a keyboard does) and
//       reads the rectangle again and again; prints the milliseconds from the press to the first
//       picture that differs and the frames presented in between. A pixel differs when one of
//       its channels moves by more than THRESHOLD (0: any change; more lets the waves that show
//       through a dim panel pass as still). The key is let go 100 ms after the press, as a
//       finger holds it. Answers 1 when nothing changed within a second.
// Rectangles are in window pixels from the top left.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStillReads = 3;
constexpr int kHoldMs     = 100;
constexpr int kLimitMs    = 1000;

struct Rect {
    int x, y, w, h;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The rectangle's pixels as the server holds them, with only the bits a colour shows: a 24-bit
// window keeps 32-bit pixels whose fourth byte is whatever the program's swap put there (the
// renderer's alpha), which no one sees.
std::vector<char> grab(Display* display, Window window, const Rect& r)
{
    std::vector<char> bytes;
    XImage* image = XGetImage(display, window, r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
    if (image == nullptr)
        return bytes;
    bytes.assign(image->data, image->data + size_t(image->bytes_per_line) * size_t(r.h));
    const unsigned long shown = image->red_mask | image->green_mask | image->blue_mask;
    if (image->bits_per_pixel == 32 && shown != 0 && (shown & 0xffffffffUL) != 0xffffffffUL) {
        uint32_t       mask    = uint32_t(shown);
        const uint32_t one     = 1;
        const bool     hostLsb = *reinterpret_cast<const unsigned char*>(&one) == 1;
        if ((image->byte_order == LSBFirst) != hostLsb)
            mask = __builtin_bswap32(mask);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                char*    at = bytes.data() + size_t(y) * size_t(image->bytes_per_line) + size_t(x) * 4;
                uint32_t pixel;
                std::memcpy(&pixel, at, 4);
                pixel &= mask;
                std::memcpy(at, &pixel, 4);
            }
    }
    XDestroyImage(image);
    return bytes;
}

// Whether a channel of the two pictures differs by more than the threshold.
bool differs(const std::vector<char>& a, const std::vector<char>& b, int threshold)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]))) >
            threshold)
            return true;
    return false;
}

// Counts the damage reports of a window: one for every picture put into it.
class Frames {
public:
    Frames(Display* display, Window window) : mDisplay(display)
    {
        int error = 0;
        if (!XDamageQueryExtension(display, &mEventBase, &error))
            return;
        mDamage = XDamageCreate(display, window, XDamageReportRawRectangles);
        XSync(display, False);
    }
    ~Frames()
    {
        if (mDamage != 0)
            XDamageDestroy(mDisplay, mDamage);
    }
    bool ok() const { return mDamage != 0; }
    // Takes the reports that arrived; answers the count so far.
    long poll()
    {
        while (XPending(mDisplay) > 0) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            if (event.type == mEventBase + XDamageNotify)
                ++mCount;
        }
        return mCount;
    }

private:
    Display* mDisplay;
    Damage   mDamage    = 0;
    int      mEventBase = 0;
    long     mCount     = 0;
};

int countFrames(Display* display, Window window, double seconds)
{
    Frames frames(display, window);
    if (!frames.ok()) {
        std::fprintf(stderr, "plowatch: the display has no damage reports\n");
        return 2;
    }
    const auto start = Clock::now();
    while (msSince(start) < seconds * 1000.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2)), frames.poll();
    std::printf("%ld\n", frames.poll());
    return 0;
}

int waitStill(Display* display, Window window, const Rect& r, double stillMs, double limitS)
{
    const auto        start = Clock::now();
    std::vector<char> last  = grab(display, window, r);
    auto              since = Clock::now();
    double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The rectangle must change once first: a window that has not drawn its first frames yet
    // also holds still.
    bool changed = false;
    while (msSince(start) < limitS * 1000.0) {
        std::vector<char> now = grab(display, window, r);
        if (now.empty())
            return 2;
        if (now != last) {
            last.swap(now);
            changed = true;
            since   = Clock::now();
            wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        } else if (changed && msSince(since) >= stillMs) {
            std::printf("%.3f\n", wall);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}

int pressKey(Display* display, Window window, const Rect& r, const char* key, int threshold)
{
    const KeySym  symbol = XStringToKeysym(key);
    const KeyCode code   = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0) {
        std::fprintf(stderr, "plowatch: no key %s\n", key);
        return 2;
    }
    Frames            frames(display, window);
    std::vector<char> before   = grab(display, window, r);
    const auto        settling = Clock::now();
    for (int still = 0; still < kStillReads;) {
        if (before.empty() || msSince(settling) > kLimitMs) {
            std::fprintf(stderr, "plowatch: the picture cannot be read or does not hold still\n");
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<char> now = grab(display, window, r);
        still                 = differs(now, before, threshold) ? 0 : still + 1;
        if (still == 0)
            before.swap(now);
    }
    const long frames0 = frames.poll();
    const auto pressed = Clock::now();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    double ms      = -1.0;
    long   frames1 = frames0;
    while (msSince(pressed) < kLimitMs) {
        const long seen = frames.poll();
        if (differs(grab(display, window, r), before, threshold)) {
            ms      = msSince(pressed);
            frames1 = seen; // the picture read came with this frame or an earlier one
            break;
        }
    }
    const double held = msSince(pressed);
    if (held < kHoldMs)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kHoldMs - held));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    if (ms < 0) {
        std::printf("none\n");
        return 1;
    }
    std::printf("%.1f %ld\n", ms, frames1 - frames0);
    return 0;
}

void usage()
{
    std::fprintf(stderr, "usage: plowatch frames WINDOW SECONDS\n"
                         "       plowatch still WINDOW X Y WIDTH HEIGHT MS LIMIT-S\n"
                         "       plowatch key WINDOW X Y WIDTH HEIGHT KEY THRESHOLD\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        usage();
        return 2;
    }
    const std::string mode    = argv[1];
    const Window      window  = Window(std::strtoul(argv[2], nullptr, 0));
    Display*          display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "plowatch: no display\n");
        return 2;
    }
    int result = 2;
    if (mode == "frames" && argc == 4) {
        result = countFrames(display, window, std::atof(argv[3]));
    } else if ((mode == "still" || mode == "key") && argc == 9) {
        const Rect r{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
        if (r.w < 1 || r.h < 1)
            usage();
        else if (mode == "still")
            result = waitStill(display, window, r, std::atof(argv[7]), std::atof(argv[8]));
        else
            result = pressKey(display, window, r, argv[7], std::atoi(argv[8]));
    } else {
        usage();
    }
    XCloseDisplay(display);
    return result;
}
