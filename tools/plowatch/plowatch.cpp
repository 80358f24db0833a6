// plowatch: presses a key in a window and times the first change of a part of its picture.
//
// Usage: plowatch WINDOW X Y WIDTH HEIGHT KEY THRESHOLD [FRAME-COUNTER-FILE]
// A pixel changes when one of its channels moves by more than THRESHOLD (0: any change; more
// lets the waves that show through a dim panel pass as still).
// Reads the rectangle (window pixels, from the top left) until it holds still, presses the key
// (XTest, as a keyboard does), reads the rectangle again and again, and prints the milliseconds
// from the press to the first picture that differs, and, with the program's frame counter
// (PLOMIRVEKT_FRAME_COUNTER), the frames it presented in between. The key is let go 100 ms
// after the press, as a finger holds it. Answers 1 when nothing changed within a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStillReads = 3;
constexpr int kHoldMs     = 100;
constexpr int kLimitMs    = 1000;

std::vector<char> grab(Display* display, Window window, int x, int y, int w, int h)
{
    std::vector<char> bytes;
    XImage*           image = XGetImage(display, window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (image == nullptr)
        return bytes;
    bytes.assign(image->data, image->data + size_t(image->bytes_per_line) * size_t(h));
    XDestroyImage(image);
    return bytes;
}

// The program's count of presented frames, or 0 without one.
struct Counter {
    const volatile uint64_t* value = nullptr;
    explicit Counter(const char* path)
    {
        if (path == nullptr)
            return;
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        void* shared = mmap(nullptr, sizeof(uint64_t), PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (shared != MAP_FAILED)
            value = static_cast<const volatile uint64_t*>(shared);
    }
    uint64_t read() const { return value != nullptr ? *value : 0; }
};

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

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 8 || argc > 9) {
        std::fprintf(stderr, "usage: plowatch WINDOW X Y WIDTH HEIGHT KEY THRESHOLD [FRAME-COUNTER-FILE]\n");
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    Display*  display = XOpenDisplay(nullptr);
    if (display == nullptr || w < 1 || h < 1) {
        std::fprintf(stderr, "plowatch: no display, or an empty rectangle\n");
        return 2;
    }
    const KeySym  symbol = XStringToKeysym(argv[6]);
    const KeyCode code   = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0) {
        std::fprintf(stderr, "plowatch: no key %s\n", argv[6]);
        return 2;
    }
    const int     threshold = std::atoi(argv[7]);
    const Counter counter(argc == 9 ? argv[8] : nullptr);

    std::vector<char> before   = grab(display, window, x, y, w, h);
    const auto        settling = Clock::now();
    for (int still = 0; still < kStillReads;) {
        if (msSince(settling) > kLimitMs) {
            std::fprintf(stderr, "plowatch: the picture does not hold still\n");
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<char> now = grab(display, window, x, y, w, h);
        still                 = differs(now, before, threshold) ? 0 : still + 1;
        if (still == 0)
            before.swap(now);
    }
    if (before.empty()) {
        std::fprintf(stderr, "plowatch: the window cannot be read\n");
        return 2;
    }
    const uint64_t frames0 = counter.read();
    const auto     pressed = Clock::now();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    double   ms      = -1.0;
    uint64_t frames1 = frames0;
    while (msSince(pressed) < kLimitMs) {
        const uint64_t seen = counter.read();
        if (differs(grab(display, window, x, y, w, h), before, threshold)) {
            ms      = msSince(pressed);
            frames1 = seen;
            break;
        }
    }
    const double held = msSince(pressed);
    if (held < kHoldMs)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kHoldMs - held));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
    if (ms < 0) {
        std::printf("none\n");
        return 1;
    }
    // The picture read was presented by the frame counted before the read began, or earlier.
    std::printf("%.1f %llu\n", ms, static_cast<unsigned long long>(frames1 - frames0));
    return 0;
}
