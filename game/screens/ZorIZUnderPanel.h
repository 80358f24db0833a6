// ZorIZUnderPanel: what a screen hides while a panel lies over it, and how it showed before.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class IxoEntity;

// A panel (pause, game over, login, watch) carries the game's mark and a title at its top: a
// screen drawn under it hides its own mark, and whatever would show through the panel's mark and
// title, while covered, and shows each again as it was. The entities belong to the screen's scene.
class ZorIZUnderPanel {
public:
    // Hides the entities (null ones are left out), remembering whether each was shown; nothing
    // while already covered.
    void cover(std::span<IxoEntity* const> entities);
    // Shows again what cover hid, as each was; nothing while not covered.
    void reveal();
    bool covered() const { return mCovered; }

private:
    bool                                     mCovered = false;
    std::vector<std::pair<IxoEntity*, bool>> mHidden;
};
