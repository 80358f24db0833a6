// IxoWIN32ServiceCalls: the platform's service requests and the per-frame poll of their answers.
#pragma once

#include "engine/core/GameRecord.h"
#include "engine/core/IxoOSRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IxoWIN32AsyncClient;
struct OnlineSettings;

// Owned by the platform application, which forwards the six service operations of its IxoOS
// here and calls PollServerCalls once per rendered frame. Every call runs on its own
// IxoWIN32AsyncClient; answer records are written only by the poll, on the main thread.
//
// Each kind of call has a slot: busy flag, call object and the caller's record. A start on a busy
// slot answers only the latest request: the call still running is aborted and kept on the orphan
// list until its thread has ended, then deleted; nothing of it is copied. Both downloads answer
// into the caller's one game record, so a download start orphans a download of either kind.
class IxoWIN32ServiceCalls {
public:
    // Makes the call object of one call; the platform passes one that talks to the service.
    using CallFactory = std::function<IxoWIN32AsyncClient*()>;

    static constexpr uint32_t kShutdownWaitMs = 3000;

    // Calls that reach the web service the settings name, each through a link that the online
    // module makes (IxoOnlineModule; an empty path: the one beside the program). The first call
    // loads the module, which then stays; without it (said once on standard error) no call
    // object is made, and each call is answered as a failure by the next poll. Settings without
    // a probe address load no module: their calls fail at the probe, as they always did.
    static CallFactory ServiceCallFactory(const OnlineSettings& settings, const std::string& modulePath = {});

    explicit IxoWIN32ServiceCalls(CallFactory newCall);
    // Shuts down whatever is still in flight.
    ~IxoWIN32ServiceCalls();
    IxoWIN32ServiceCalls(const IxoWIN32ServiceCalls&)            = delete;
    IxoWIN32ServiceCalls& operator=(const IxoWIN32ServiceCalls&) = delete;

    void vektServerCheckVersion(const char* key, const char* platform, const char* version,
                                IxoOSVersionAnswer* answer);
    void vektServerAuthenticate(const char* key, const char* user, const char* password, const char* version,
                                IxoOSAuthAnswer* answer);
    void vektServerUploadGame(const char* key, int32_t accountId, const GameRecord* record, int32_t* status);
    void vektServerDownloadMyBestGame(const char* key, int32_t accountId, const char* mode,
                                      const char* period, IxoOSGameAnswer* answer);
    void vektServerDownloadBestGame(const char* key, const char* mode, const char* period,
                                    IxoOSGameAnswer* answer);
    // Cancels nothing: a running call still ends and is answered.
    void vektServerStopCall();

    // For each finished call, in the order version check, upload, login, best download, personal
    // download: copies its answer into the caller's record (status 2 or 3) and deletes the call.
    // Orphans that have ended are deleted.
    void PollServerCalls();

    // Aborts and stops every call in flight and waits at most the given time in all for their
    // threads; records are not written. A call that still has not ended (stuck in the system) is
    // handed to its own thread, which deletes it when it returns, if the process lasts that long.
    void Shutdown(uint32_t waitMs = kShutdownWaitMs);

    // Calls whose slot is busy, and orphans not yet deleted.
    size_t CallsInFlight() const;
    size_t OrphanCount() const { return mOrphans.size(); }

private:
    enum SlotIndex { kVersion, kUpload, kLogin, kBestDownload, kPersonalDownload, kSlotCount };

    struct Slot {
        IxoWIN32AsyncClient* call   = nullptr;
        bool                 busy   = false;
        void*                answer = nullptr;
    };

    // Frees the slot for a new call; a call still in it becomes an orphan.
    void Release(SlotIndex index);
    // Makes, starts and hands over a call; answers null when no call object could be made.
    IxoWIN32AsyncClient* Begin(SlotIndex index, void* answer);
    void                 Finish(SlotIndex index);
    static void          EndCall(IxoWIN32AsyncClient* call);

    CallFactory                       mNewCall;
    Slot                              mSlots[kSlotCount];
    std::vector<IxoWIN32AsyncClient*> mOrphans;
};
