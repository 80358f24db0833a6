// IxoHostSpawner: starts a helper program and forgets it.
#pragma once

#include <string>
#include <vector>

class IxoHostSpawner {
public:
    virtual ~IxoHostSpawner() = default;
    // Starts the program found on the search path with exactly these arguments (the first is
    // the program's name), no shell in between; never waits for it and reports nothing.
    virtual void spawn(const std::vector<std::string>& arguments) = 0;
};
