// PlomirVekt: program entry.
#include <cstdio>

int main()
{
    std::puts("PlomirVekt: the engine and its libraries are built; the game is not yet playable.");
    return 0;
}
