// qeCellWalk: the depth-first walk over grid positions that the stick, support and pattern walks share.
#pragma once

#include <utility>
#include <vector>

// An explicit stack, so that a large connected region cannot run the call stack deep. The walk
// starts at (x, y) and hands every position it pops to visit(x, y, push); the visitor decides
// whether the position counts, and pushes the positions to go on with through push(x, y), in
// reverse of the order they are to be visited (the last pushed comes next). The visit order
// decides results (marks, match tables, the first support found), so every walk keeps its own
// push order. A visitor that answers true ends the walk at once; the walk then answers true.
template <typename Visit>
bool qeCellWalk(std::vector<std::pair<int, int>>& stack, int x, int y, Visit&& visit)
{
    stack.clear();
    stack.emplace_back(x, y);
    const auto push = [&stack](int nx, int ny) { stack.emplace_back(nx, ny); };
    while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        if (visit(cx, cy, push))
            return true;
    }
    return false;
}
