// Fuzz target: a built-in recorded game file or a downloaded replay text from outside, taken by the
// replay holder (unscrambled, put in host order, checked, decoded) and played when it is watched.
#include "game/profile/ZorIZProfile.h"
#include "game/session/KorPloGame.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"

#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResource.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/core/IxoString.h"
#include "engine/resource/IxoFileData.h"
#include "rules/harness/qeDemoRules.h"
#include "tests/fuzz/PloFuzzEdits.h"
#include "tests/support/PloQuietGame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRuleId     = 1003;
constexpr int32_t kTodayId    = ZorIZProfile::kBuiltInRecordFirstId; // marathon, best of today
constexpr int     kFrameLimit = 120;                                 // two seconds of a game watched
constexpr size_t  kFileBytes  = size_t(ZorIZProfile::kBuiltInRecordBytes);
constexpr size_t  kNameOffset = 1 + sizeof(GameRecord);

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A file resource whose bytes are already in memory.
class MemoryResource : public IxoResource {
public:
    MemoryResource(int32_t id, IxoResourceMgr* manager, const std::vector<uint8_t>& bytes)
        : IxoResource(id, nullptr, kTypeFile, manager), mPath("memory", 0), mData(&mPath, false)
    {
        mData.buffer().requestBuffer(int32_t(bytes.size()));
        if (!bytes.empty())
            std::memcpy(mData.buffer().data(), bytes.data(), bytes.size());
    }
    IxoObject* build() override { return &mData; }

private:
    IxoString   mPath;
    IxoFileData mData;
};

class Factory : public IxoFactory {
public:
    Factory(IxoResourceMgr* manager, const std::vector<uint8_t>& rules, const std::vector<uint8_t>& record)
        : IxoFactory(manager), mRules(rules), mRecord(record)
    {
    }
    IxoResource* newResource(int32_t id) override
    {
        if (id == kRuleId)
            return new MemoryResource(id, manager(), mRules);
        return id == kTodayId ? new MemoryResource(id, manager(), mRecord) : nullptr;
    }

private:
    const std::vector<uint8_t>& mRules;
    const std::vector<uint8_t>& mRecord;
};

class Host : public ZorIZProfileHost {
public:
    void          setPendingRequest(ZorIZProfile*, int32_t) override {}
    int32_t       selectedMode() const override { return 0; }
    void          setSelectedMode(int32_t) override {}
    void          setHideKey(int32_t) override {}
    bool          factoryExists() const override { return true; }
    const char*   serviceAccessKey() const override { return ""; }
    const char*   serviceSiteRoot() const override { return ""; }
    ZorIZProfile* ownProfile() override { return own; }
    IxoFactory*   gameFactory() override { return factory; }
    ZorIZProfile* own     = nullptr;
    IxoFactory*   factory = nullptr;
};

// A whole built-in file of marathon, as the maker writes it but before its scramble: the byte-order
// flag, a record of a demo game and a player's name.
std::vector<uint8_t> plainFile()
{
    std::vector<uint8_t> file(kFileBytes, 0);
    auto                 record = std::make_unique<GameRecord>();
    std::memset(record.get(), 0, sizeof(GameRecord));
    const std::vector<uint8_t> replay = ploDemoReplay(0, 321);
    KorPloReplay::storeBytes(*record, replay.data(), replay.size());
    std::strncpy(record->ruleSetName, zorizRuleSetName(0), sizeof record->ruleSetName - 1);
    std::strncpy(record->modeName, zorizModeName(0), sizeof record->modeName - 1);
    record->score     = 5000;
    record->timeStamp = 1793620800u;
    std::memcpy(file.data() + 1, record.get(), sizeof(GameRecord));
    std::memcpy(file.data() + kNameOffset, "Vesna Korlid", 12);
    return file;
}

std::vector<PloFuzzField> fileFields()
{
    std::vector<PloFuzzField> fields = {{0, 1}, {kNameOffset, 1, 16}};
    ploRecordFields(1, fields);
    return fields;
}

// What the maker's scramble lays over each byte of a file: nothing over the byte-order flag, the
// record's and the name's own masks after it. An edited byte is stored as its value under the
// mask, so a run scrambles nothing.
std::vector<uint8_t> fileMask()
{
    std::vector<uint8_t> mask(kFileBytes, 0);
    ZorIZProfile::scramble(mask.data() + 1, int32_t(sizeof(GameRecord)));
    ZorIZProfile::scramble(mask.data() + kNameOffset, 16);
    return mask;
}

std::vector<uint8_t> masked(std::vector<uint8_t> file, const std::vector<uint8_t>& mask)
{
    for (size_t i = 0; i < file.size(); ++i)
        file[i] ^= mask[i];
    return file;
}

// The holder's host, its own profile and the holder live across runs, as in the game they live
// across downloads; a run hands the host its factory and takes back what it left behind.
struct Session {
    Host                          host;
    std::unique_ptr<ZorIZProfile> own    = std::make_unique<ZorIZProfile>(1, &host);
    std::unique_ptr<ZorIZProfile> holder = std::make_unique<ZorIZProfile>(0, &host);
    Session() { host.own = own.get(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: 0 the file as it is (mostly short); 1 a whole, valid file with the rest of the
    // input as field edits (PloFuzzEdits.h) to its plain bytes, stored scrambled as the maker
    // stores them; 2 a downloaded text.
    static const std::vector<PloFuzzField> kFields    = fileFields();
    static const std::vector<uint8_t>      kMask      = fileMask();
    static const std::vector<uint8_t>      kScrambled = masked(plainFile(), kMask);
    static const std::vector<uint8_t>      kRules     = qeDemoRules::ruleFile(qeDemoRules::paced());
    static Session                         session;
    static std::vector<uint8_t>            file;
    const int                              form = data[0] % 3;
    if (form == 0) {
        file.assign(data + 1, data + size);
    } else if (form == 1) {
        file = kScrambled;
        ploForEachEdit(data + 1, size - 1, kFields.data(), kFields.size(),
                       [](size_t offset, const uint8_t* value, size_t n) {
                           for (size_t k = 0; k < n; ++k)
                               file[offset + k] = value[k] ^ kMask[offset + k];
                       });
    } else {
        file.clear();
    }

    // A new run each time: a new resource manager and fresh first-use flags.
    ZorIZProfile::resetBuiltInRecords();
    IxoResourceMgr manager;
    Factory        factory(&manager, kRules, file);
    session.host.factory = &factory;
    ZorIZProfile& holder = *session.holder;

    holder.downloadBest(0, 0, nullptr);
    IxoOSGameAnswer& answer = holder.downloadAnswer();
    if (form == 2) {
        // The text fills the field, and the rest of it is filler the second byte picks, so texts
        // without a terminating zero are tried too.
        std::memset(answer.game.replay, size > 1 ? data[1] : 0, sizeof answer.game.replay);
        std::memcpy(answer.game.replay, data + 1, std::min(size - 1, sizeof answer.game.replay));
        answer.status = kIxoOSAnswerSuccess;
    } else {
        answer.status = kIxoOSAnswerFailure; // falls back to the built-in game
    }
    holder.onServerAnswer(kZorIZRequestBestGame);

    const uint8_t* watched = holder.watchedRecord();
    if (watched != nullptr) {
        require(KorPloReplay::playable(watched, GameRecord::kReplayBytes, 0));
        PloQuietGame game(0, manager.loadResourceBlocking(kRuleId), 20, 21);
        require(game.usable());
        require(game.loadRecord(watched, GameRecord::kReplayBytes, 0));
        for (int frame = 0; frame < kFrameLimit && !game.over(); ++frame)
            game.step(1.0f / 60.0f);
    }
    // A downloaded game went into the own profile's cache, and the watched record may lie in this
    // run's resources: neither is left for the next run.
    holder.setWatchedRecord(nullptr);
    session.own->reset(true);
    session.host.factory = nullptr;
    return 0;
}
