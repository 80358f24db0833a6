// qeBag: the weighted bag the piece queue draws piece ids from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class qeRuleSet;

// One entry per piece definition, in the order of the rule set's piece list, each with the
// weight it has now. Without bag mode the weights are relative chances (with the small bias of
// r modulo the total, r < 2048); in bag mode a drawn entry loses one unit of weight, so with
// every weight 1 each piece comes once before any repeats, and an empty bag refills itself.
class qeBag {
public:
    struct Entry {
        uint32_t mId     = 0;
        int32_t  mWeight = 0;
    };

    // One entry per piece definition of the rule set; bag mode from its game data; refilled.
    explicit qeBag(const qeRuleSet& rules);
    // An empty bag; entries are added with addDefinition.
    qeBag() = default;

    // Appends an entry for a definition with its weight from the rule file.
    void addDefinition(uint32_t id, int32_t definitionWeight);
    void setBagMode(bool bagMode) { mBagMode = bagMode; }
    bool bagMode() const { return mBagMode; }

    // Every entry takes its definition's weight again; answers the sum.
    int64_t refill();
    // The id drawn by the random number r (non-negative), or 0 when the bag stays empty.
    uint32_t pick(int r);
    // The first entry with the id takes the weight, negative values becoming 0; an unknown id
    // changes nothing.
    void setWeight(uint32_t id, int32_t weight);
    // The first entry with the id takes its definition's weight again.
    void resetWeight(uint32_t id);

    int          count() const { return static_cast<int>(mEntries.size()); }
    const Entry& entry(int index) const { return mEntries[static_cast<size_t>(index)]; }
    // Sum of the current weights, in 64 bits: scripts may set any weight.
    int64_t total() const;

private:
    std::vector<Entry>   mEntries;
    std::vector<int32_t> mDefinitionWeights; // the rule file's weights, which never change
    bool                 mBagMode = false;
};
