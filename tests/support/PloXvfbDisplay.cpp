// PloXvfbDisplay: an X display of one test's own, on a virtual frame buffer server.
#include "tests/support/PloXvfbDisplay.h"

#include "tests/support/PloPace.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// On an idle reference machine; stretched by the pace, which is measured here first when the
// display is the first thing a test makes, before the server loads the machine.
constexpr std::chrono::milliseconds kStartLimit(10000);

// The server's full path, looked up before the fork (the child may not search the PATH safely).
std::string serverPath()
{
    const char* path    = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t colon = folders.find(':', start);
        if (colon == std::string::npos)
            colon = folders.size();
        const std::string candidate = folders.substr(start, colon - start) + "/Xvfb";
        if (colon > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return "/usr/bin/Xvfb";
}

} // namespace

PloXvfbDisplay::PloXvfbDisplay()
{
    const std::chrono::milliseconds limit  = PloPace::scaled(kStartLimit);
    const std::string               server = serverPath();
    int                             pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    const int   writeEnd = pipeEnds[1];
    const pid_t parent   = getpid();
    mPid                 = fork();
    if (mPid == 0) {
        // Only async-signal-safe calls between fork and exec. The server dies with the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        dup2(writeEnd, 3); // dup2 clears close-on-exec on the copy
        setpgid(0, 0);
        execl(server.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(writeEnd);
    if (mPid < 0) {
        close(pipeEnds[0]);
        return;
    }
    // Xvfb writes the display number once it takes clients.
    std::string number;
    const auto  end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        pollfd    wait{pipeEnds[0], POLLIN, 0};
        const int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count());
        if (poll(&wait, 1, left > 0 ? left : 0) <= 0)
            break;
        char          c    = 0;
        const ssize_t read = ::read(pipeEnds[0], &c, 1);
        if (read <= 0 || c == '\n')
            break;
        if (c >= '0' && c <= '9')
            number += c;
    }
    close(pipeEnds[0]);
    if (!number.empty())
        mName = ":" + number;
}

PloXvfbDisplay::~PloXvfbDisplay()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    for (int waited = 0; waited < 2000; waited += 10) {
        if (waitpid(mPid, nullptr, WNOHANG) == mPid)
            return;
        usleep(10000);
    }
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
}
