// IxoWIN32AsyncClient: one web-service call on a worker thread of its own.
#pragma once

#include "engine/core/GameRecord.h"
#include "engine/core/IxoWIN32Thread.h"
#include "online/IxoServiceLink.h"
#include "online/WebServiceStructs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Made for exactly one call: the platform creates it, starts its thread, hands it the request
// and then StartCall; the worker, polling every 100 ms, takes the request, probes the service
// host, makes the call and publishes the answer through the done and success flags. The
// platform reads success and the answer only once IsDone is true, then stops, waits for and
// deletes the object.
class IxoWIN32AsyncClient : public IxoWIN32Thread {
public:
    enum class Call : int32_t {
        C_NONE           = 0,
        C_CHECKVERSION   = 1,
        C_AUTHENTICATE   = 2,
        C_UPLOADGAME     = 3,
        C_DOWNLOADMYBEST = 4,
        C_DOWNLOADBEST   = 5,
    };

    static constexpr uint32_t kRequestPollMs = 100;

    explicit IxoWIN32AsyncClient(std::unique_ptr<IxoServiceLink> link);
    // Stops the thread and waits for it, in case the owner has not.
    ~IxoWIN32AsyncClient() override;

    // Main thread. Each hands over one request with copies of its arguments.
    void RequestCheckVersion(const std::string& key, const std::string& platform, const std::string& version);
    void RequestAuthenticate(const std::string& key, const std::string& user, const std::string& password,
                             const std::string& version);
    // The record is copied now: later changes by the game do not reach the upload.
    void RequestUploadGame(const std::string& key, int32_t accountId, const GameRecord& record);
    void RequestDownloadMyBestGameRecord(const std::string& key, int32_t accountId, const std::string& mode,
                                         const std::string& period);
    void RequestDownloadBestGameRecord(const std::string& key, const std::string& mode,
                                       const std::string& period);
    void StartCall();

    bool IsDone() const { return mDone.load(std::memory_order_acquire); }
    // Valid once IsDone is true.
    bool IsSuccess() const { return IsDone() && mSuccess.load(std::memory_order_relaxed); }
    Call GetCallCode() const;

    // Valid once IsDone and IsSuccess are true.
    // Before that they give nothing: the worker may still be writing.
    void GetVersionResult(VersionStruct& out) const;
    void GetAuthResult(AuthStruct& out) const;
    void GetGameResult(GameStruct& out) const;

    // Asks a call in flight to give up: the transport ends its transfer soon after, and the
    // call ends as a failure. Any thread.
    void Abort();
    // Ends the call as a failure without making it: its thread could not be made, or there is
    // nothing to send.
    void FailNow();

protected:
    void Run() override;

private:
    struct Arguments {
        std::string key;
        std::string platform;
        std::string version;
        std::string user;
        std::string password;
        std::string mode;
        std::string period;
        int32_t     accountId = 0;
    };

    void SetRequest(Call code, Arguments arguments);
    bool CheckConnection();
    void Perform(Call code, const Arguments& arguments, const GameRecord* record);
    void Finish(bool success);

    std::unique_ptr<IxoServiceLink> mLink;

    // Guards the hand-over: pending, the call code, the arguments and the record copy.
    mutable std::mutex          mRequestLock;
    bool                        mPending  = false;
    Call                        mCallCode = Call::C_NONE;
    Arguments                   mArguments;
    std::unique_ptr<GameRecord> mRecord;

    // Written by the worker before done is published (release); read after done (acquire).
    std::atomic<bool> mDone{false};
    std::atomic<bool> mSuccess{false};
    VersionStruct     mVersionAnswer;
    AuthStruct        mAuthAnswer;
    GameStruct        mGameAnswer;
};
