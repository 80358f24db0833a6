// IxoPosixSpawner: starts a helper program with posix_spawn and reaps it in the background.
#pragma once

#include "platform/host/IxoHostSpawner.h"

// The child gets the null device for its standard streams and none of our other descriptors;
// a detached thread waits for it so that no zombie is left.
class IxoPosixSpawner : public IxoHostSpawner {
public:
    void spawn(const std::vector<std::string>& arguments) override;
};
