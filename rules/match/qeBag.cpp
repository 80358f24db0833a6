// qeBag: the weighted bag the piece queue draws piece ids from.
#include "rules/match/qeBag.h"

#include <algorithm>

// Draws ids with odds proportional to their current weights, lowering the drawn one in bag mode,
// and restores the defined weights from a parallel list, matched by position, once the total falls
// below 1.
void qeBag::addDefinition(uint32_t id, int32_t definitionWeight)
{
    mEntries.push_back({id, definitionWeight});
    mDefinitionWeights.push_back(definitionWeight);
}

int64_t qeBag::total() const
{
    int64_t sum = 0;
    for (const Entry& e : mEntries)
        sum += e.mWeight;
    return sum;
}

int64_t qeBag::refill()
{
    for (size_t k = 0; k < mEntries.size(); ++k)
        mEntries[k].mWeight = mDefinitionWeights[k];
    return total();
}

uint32_t qeBag::pick(int r)
{
    int64_t sum = total();
    if (sum < 1)
        sum = refill();
    if (sum < 1)
        return 0;
    // With weights 2, 1, 3 and r = 8, x is 8 % 6 = 2; the first entry leaves 0, the second -1, so
    // the second is drawn. An entry of weight 0 cannot be drawn.
    int64_t x = static_cast<int64_t>(std::max(r, 0)) % sum;
    for (Entry& e : mEntries) {
        x -= e.mWeight;
        if (x < 0) {
            if (mBagMode)
                e.mWeight = std::max<int32_t>(e.mWeight - 1, 0);
            return e.mId;
        }
    }
    return 0;
}

void qeBag::setWeight(uint32_t id, int32_t weight)
{
    for (Entry& e : mEntries) {
        if (e.mId == id) {
            e.mWeight = std::max<int32_t>(weight, 0);
            return;
        }
    }
}

void qeBag::resetWeight(uint32_t id)
{
    for (size_t k = 0; k < mEntries.size(); ++k) {
        if (mEntries[k].mId == id) {
            mEntries[k].mWeight = mDefinitionWeights[k];
            return;
        }
    }
}
