// Fuzz target: stored replay data from outside, loaded into a game session and played.
#include "game/session/KorPloGame.h"
#include "game/session/KorPloReplay.h"

#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResource.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/core/IxoString.h"
#include "engine/resource/IxoFileData.h"
#include "rules/harness/qeDemoRules.h"
#include "tests/support/PloQuietGame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRuleId     = 1003;
constexpr int     kFrameLimit = 300; // five seconds of play: deep enough for clears and levels, and fast

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A rule resource whose bytes are already in memory.
class MemoryRuleResource : public IxoResource {
public:
    MemoryRuleResource(IxoResourceMgr* manager, const std::vector<uint8_t>& bytes)
        : IxoResource(kRuleId, nullptr, kTypeFile, manager), mPath("QPF_m.gvr", 0), mData(&mPath, false)
    {
        mData.buffer().requestBuffer(int32_t(bytes.size()));
        std::memcpy(mData.buffer().data(), bytes.data(), bytes.size());
    }
    IxoObject* build() override { return &mData; }

private:
    IxoString   mPath;
    IxoFileData mData;
};

class Factory : public IxoFactory {
public:
    explicit Factory(IxoResourceMgr* manager) : IxoFactory(manager) {}
    IxoResource* newResource(int32_t id) override
    {
        return id == kRuleId ? new MemoryRuleResource(manager(), qeDemoRules::ruleFile(qeDemoRules::paced()))
                             : nullptr;
    }
};

// One session for the whole run: every load starts it afresh.
PloQuietGame& session()
{
    static IxoResourceMgr* manager = new IxoResourceMgr;
    static Factory*        factory = new Factory(manager);
    static PloQuietGame*   game    = new PloQuietGame(0, manager->loadResourceBlocking(kRuleId), 20, 21);
    (void)factory;
    return *game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PloQuietGame& game = session();
    require(game.usable());

    // Odd first byte: the input is the stored data as it is, header and all. Even: the input is
    // the stream of a header that the session accepts.
    std::vector<uint8_t> stored;
    if (size > 0 && (data[0] & 1) != 0) {
        stored.assign(data + 1, data + size);
    } else {
        const size_t n = std::min(size, KorPloReplay::kStreamBytes);
        stored.assign(KorPloReplay::kHeaderBytes, 0);
        stored.insert(stored.end(), data, data + n);
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordMagic, KorPloReplay::kMagic);
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordLength,
                              uint32_t(KorPloReplay::kHeaderBytes + n));
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordSeed, size > 2 ? data[1] | data[2] << 8 : 0);
        KorPloReplay::setWord(stored.data(), KorPloReplay::kWordStreamLength, uint32_t(n));
    }
    const bool accepted = game.loadRecord(stored.data(), stored.size(), 0);
    require(accepted == KorPloReplay::accepts(stored.data(), stored.size(), 0));
    if (!accepted)
        return 0;
    for (int frame = 0; frame < kFrameLimit && !game.over(); ++frame)
        game.step(1.0f / 60.0f);
    return 0;
}
