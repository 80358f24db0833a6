// PloScriptedServiceLink: a service link that answers from a script, for tests of service calls.
#pragma once

#include "online/IxoServiceLink.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What one call's link does: the probe status, the result code, the answers, and whether the
// operation hangs (until the test lets it go, or until aborted when it honours aborts).
struct PloCallScript {
    long          probeStatus = 200;
    // Zero or more fills in the answer; a negative result leaves the caller's struct as it was.
    int           result      = 0;
    bool          hang        = false;
    // With this set, Abort() is still counted but neither ends a hang nor changes the result.
    bool          ignoreAbort = false;
    VersionStruct version;
    AuthStruct    auth;
    GameStruct    game;
};

// Shared by the test and every link it makes: links take the next script in order (the default
// one once the queue is empty) and record what they were asked.
class PloServiceScript {
public:
    void push(PloCallScript script)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mQueue.push_back(std::move(script));
    }
    // Called once by each link's constructor, so scripts go out in the order links are made, not
    // the order of their calls. With two scripts pushed and three links made, the third gets the
    // default.
    PloCallScript next()
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mQueue.empty())
            return mDefault;
        PloCallScript script = std::move(mQueue.front());
        mQueue.pop_front();
        return script;
    }
    // Reaches only links made afterwards, since each link keeps its own copy of its script.
    void setDefault(PloCallScript script)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mDefault = std::move(script);
    }
    void record(std::string call)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCalls.push_back(std::move(call));
    }
    // Returns a copy made under the lock, so a test can look at it while other threads go on
    // recording.
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mCalls;
    }
    void recordSavedGame(const GameStruct& game)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mSavedGames.push_back(game);
    }
    std::vector<GameStruct> savedGames() const
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mSavedGames;
    }

    // Hanging operations end once this is set.
    std::atomic<bool> letGo{false};
    // Back at 0 once every link made from this script has been destroyed.
    std::atomic<int>  linksAlive{0};
    std::atomic<int>  aborts{0};
    // Probes are not counted here, as they don't pass through operation().
    std::atomic<int>  operationsEnded{0};

private:
    mutable std::mutex        mLock;
    std::deque<PloCallScript> mQueue;
    PloCallScript             mDefault;
    std::vector<std::string>  mCalls;
    std::vector<GameStruct>   mSavedGames;
};

class PloScriptedServiceLink : public IxoServiceLink {
public:
    explicit PloScriptedServiceLink(std::shared_ptr<PloServiceScript> script)
        : mScript(std::move(script)), mCall(mScript->next())
    {
        ++mScript->linksAlive;
    }
    ~PloScriptedServiceLink() override { --mScript->linksAlive; }

    void Abort() override
    {
        // The exchange lets only the first abort of a link count, however often it is called.
        if (!mAborted.exchange(true))
            ++mScript->aborts;
    }
    // Answers at once: neither a hang nor an abort affects the probe.
    long ProbeStatus() override
    {
        mScript->record("probe");
        return mCall.probeStatus;
    }
    int CheckVersion(const std::string& key, const std::string& platform, const std::string& version,
                     VersionStruct& answer) override
    {
        return operation("CheckVersion " + key + " " + platform + " " + version,
                         [&] { answer = mCall.version; });
    }
    int Authenticate(const std::string& key, const std::string& user, const std::string& password,
                     const std::string& version, AuthStruct& answer) override
    {
        return operation("Authenticate " + key + " " + user + " " + password + " " + version,
                         [&] { answer = mCall.auth; });
    }
    int SaveGame(const std::string& key, int32_t accountId, const GameStruct& game) override
    {
        // Kept before the operation runs, so the game is on record even when the save hangs, fails
        // or is aborted.
        mScript->recordSavedGame(game);
        return operation("SaveGame " + key + " " + std::to_string(accountId), [] {});
    }
    int FindBestGame(const std::string& key, const std::string& mode, const std::string& period,
                     GameStruct& answer) override
    {
        return operation("FindBestGame " + key + " " + mode + " " + period, [&] { answer = mCall.game; });
    }
    int FindBestGameByZivodadoziId(const std::string& key, int32_t accountId, const std::string& mode,
                                   const std::string& period, GameStruct& answer) override
    {
        return operation("FindBestGameByZivodadoziId " + key + " " + std::to_string(accountId) + " " + mode +
                             " " + period,
                         [&] { answer = mCall.game; });
    }

private:
    // Shared path of the service calls: records the call, waits out a scripted hang, picks the
    // result and runs fill only on success.
    template <typename Fill> int operation(std::string call, Fill fill)
    {
        mScript->record(std::move(call));
        // Polls each millisecond until the test sets letGo or an abort that the script honours
        // arrives. The call is already recorded, so a test can wait for it to appear before
        // aborting.
        while (mCall.hang && !mScript->letGo && !(mAborted && !mCall.ignoreAbort))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // An honoured abort wins over the scripted result, even without a hang. With result 0, an
        // aborted link returns -3 and skips fill; with ignoreAbort it returns 0 and fills the
        // answer.
        int result = (mAborted && !mCall.ignoreAbort) ? -3 : mCall.result;
        if (result >= 0)
            fill();
        // Raised after fill, so a test that sees the count knows the answer has been written.
        ++mScript->operationsEnded;
        return result;
    }

    // Must stay declared before mCall: members are initialised in this order, and mCall is drawn
    // through mScript.
    std::shared_ptr<PloServiceScript> mScript;
    PloCallScript                     mCall;
    std::atomic<bool>                 mAborted{false};
};
