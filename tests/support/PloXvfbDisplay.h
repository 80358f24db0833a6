// PloXvfbDisplay: an X display of one test's own, on a virtual frame buffer server.
#pragma once

#include <sys/types.h>

#include <string>

// Starts Xvfb with a 1280 x 1024 x 24 screen on a free display number, listening on no TCP port,
// and waits until it takes clients. A test with its own display shares no keyboard focus, pointer
// or windows with any other test, so such tests can run side by side. The server ends with this
// object, or with the test process if that is killed.
class PloXvfbDisplay {
public:
    PloXvfbDisplay();
    ~PloXvfbDisplay();
    PloXvfbDisplay(const PloXvfbDisplay&)            = delete;
    PloXvfbDisplay& operator=(const PloXvfbDisplay&) = delete;

    bool ok() const { return !mName.empty(); }
    // ":N", for DISPLAY; empty when the server did not start.
    const std::string& name() const { return mName; }

private:
    pid_t       mPid = -1;
    std::string mName;
};
