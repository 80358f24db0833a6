// IxoWIN32ServiceCalls: the platform's service requests and the per-frame poll of their answers.
#include "platform/IxoWIN32ServiceCalls.h"

#include "engine/core/IxoDebug.h"
#include "online/IxoOnlineModule.h"
#include "online/IxoWIN32AsyncClient.h"
#include "platform/IxoServerAnswers.h"
#include "platform/host/IxoModuleEntry.h"

#include <chrono>
#include <memory>
#include <string>

namespace {

// Runs service requests on background call objects and hands their answers back through records
// the callers own. A request method has Begin free the slot and start a client, sets the request
// and passes the client to handOver; a later PollServerCalls sees that it is done and lets Finish
// fill the record, delete the client and clear the slot. A replaced call waits in mOrphans until a
// poll or Shutdown disposes of it. Slots and orphans have no lock, so they belong to one thread,
// and a record must stay valid until its slot is finished, replaced or shut down.
std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

// Finish tests only success before it prints one of the last two texts, so a row needs both of
// them or neither.
struct SlotTexts {
    const char* received;
    const char* success;
    const char* failure;
};

// Indexed like the slots; the upload logs neither its success nor its failure.
const SlotTexts kSlotTexts[] = {
    {"CheckVersion - Response received", "CheckVersion - Success", "CheckVersion - Failure"},
    {"UploadGame - Response received", nullptr, nullptr},
    {"Authenticate - Response received", "Authenticate - Success", "Authenticate - Failure"},
    {"DownloadBestGame - Response received", "DownloadBestGame - Success", "DownloadBestGame - Failure"},
    {"DownloadMyBestGame - Response received", "DownloadMyBestGame - Success",
     "DownloadMyBestGame - Failure"},
};

// Hands the request over once it is set; a call without a worker ends at once as a failure.
void handOver(IxoWIN32AsyncClient* call)
{
    if (call->IsCreated())
        call->StartCall();
    else
        call->FailNow();
}

} // namespace

IxoWIN32ServiceCalls::CallFactory IxoWIN32ServiceCalls::ServiceCallFactory(const OnlineSettings& settings,
                                                                           const std::string&    modulePath)
{
    // Shared by the copies of the factory; used only on the main thread, where calls begin.
    auto module = std::make_shared<IxoModuleEntry>(modulePath, IxoOnlineModule::kFileName,
                                                   IxoOnlineModule::kEntryPoint, "online");
    // Settings and module are captured by value, so the factory does not depend on the caller's
    // settings object, and the module entry lives as long as any copy of the factory.
    return [settings, module]() -> IxoWIN32AsyncClient* {
        // Without a probe address (no online.cfg) a call ends at its probe before any transfer,
        // which a call without a link does as well: the module is not needed and not loaded.
        if (settings.probeUrl.empty())
            return new IxoWIN32AsyncClient(nullptr);
        // The cast is unchecked: the module's entry point must have exactly this signature. A null
        // address gives no link.
        const auto                      create = reinterpret_cast<IxoCreateWebServiceLink>(module->address());
        std::unique_ptr<IxoServiceLink> link(create != nullptr ? create(&settings) : nullptr);
        // Null here means that no call object exists, and the poll answers the busy slot as a
        // failure. That differs from the client with a null link above, which does run and fails
        // by itself.
        return link != nullptr ? new IxoWIN32AsyncClient(std::move(link)) : nullptr;
    };
}

IxoWIN32ServiceCalls::IxoWIN32ServiceCalls(CallFactory newCall) : mNewCall(std::move(newCall)) {}

IxoWIN32ServiceCalls::~IxoWIN32ServiceCalls()
{
    // The slots and the orphan list own their calls through raw pointers, so they are disposed of
    // here; this can block for up to kShutdownWaitMs.
    Shutdown();
}

void IxoWIN32ServiceCalls::Release(SlotIndex index)
{
    Slot& slot = mSlots[index];
    if (slot.call != nullptr) {
        // Its answer is no longer wanted: let it give up, and delete it once its thread ends.
        slot.call->Abort();
        slot.call->Stop();
        // Ownership moves to the orphan list, since waiting for the thread here would hold up the
        // caller.
        mOrphans.push_back(slot.call);
    }
    // Clearing the slot also drops the record pointer, so the replaced call can no longer reach
    // the caller's record.
    slot = Slot{};
}

IxoWIN32AsyncClient* IxoWIN32ServiceCalls::Begin(SlotIndex index, void* answer)
{
    Release(index);
    Slot& slot  = mSlots[index];
    // The slot is marked busy with its record before the call is made, so that a factory that
    // yields null still leaves something for the poll to answer.
    slot.busy   = true;
    slot.answer = answer;
    slot.call   = mNewCall ? mNewCall() : nullptr;
    if (slot.call == nullptr)
        return nullptr;
    // When Create fails the call is still returned; handOver then finds it not created and fails
    // it. When it succeeds, the worker starts before the request is set, so the request must be
    // complete before handOver calls StartCall.
    if (slot.call->Create(0))
        slot.call->Start();
    return slot.call;
}

void IxoWIN32ServiceCalls::vektServerCheckVersion(const char* key, const char* platform, const char* version,
                                                  IxoOSVersionAnswer* answer)
{
    // Null from Begin needs no handling here: the slot stays busy and the next poll reports the
    // failure.
    if (IxoWIN32AsyncClient* call = Begin(kVersion, answer)) {
        call->RequestCheckVersion(text(key), text(platform), text(version));
        handOver(call);
    }
}

void IxoWIN32ServiceCalls::vektServerAuthenticate(const char* key, const char* user, const char* password,
                                                  const char* version, IxoOSAuthAnswer* answer)
{
    if (IxoWIN32AsyncClient* call = Begin(kLogin, answer)) {
        call->RequestAuthenticate(text(key), text(user), text(password), text(version));
        handOver(call);
    }
}

void IxoWIN32ServiceCalls::vektServerUploadGame(const char* key, int32_t accountId, const GameRecord* record,
                                                int32_t* status)
{
    // Begin comes before the check of the record, because only a busy slot gets its status
    // answered.
    IxoWIN32AsyncClient* call = Begin(kUpload, status);
    if (call == nullptr)
        return;
    // Nothing to send: answered as a failure by the next poll.
    if (!IxoDebug_assert(record != nullptr, "IxoOSApp_vektServerUploadGame( ): record != 0")) {
        call->FailNow();
        return;
    }
    call->RequestUploadGame(text(key), accountId, *record);
    handOver(call);
}

void IxoWIN32ServiceCalls::vektServerDownloadMyBestGame(const char* key, int32_t accountId, const char* mode,
                                                        const char* period, IxoOSGameAnswer* answer)
{
    // Begin frees only its own slot. Without this, a best download still running could later write
    // its game over the personal one in the same record.
    Release(kBestDownload);
    if (IxoWIN32AsyncClient* call = Begin(kPersonalDownload, answer)) {
        call->RequestDownloadMyBestGameRecord(text(key), accountId, text(mode), text(period));
        handOver(call);
    }
}

void IxoWIN32ServiceCalls::vektServerDownloadBestGame(const char* key, const char* mode, const char* period,
                                                      IxoOSGameAnswer* answer)
{
    // The same in the other direction: a personal download still running is orphaned first.
    Release(kPersonalDownload);
    if (IxoWIN32AsyncClient* call = Begin(kBestDownload, answer)) {
        call->RequestDownloadBestGameRecord(text(key), text(mode), text(period));
        handOver(call);
    }
}

void IxoWIN32ServiceCalls::vektServerStopCall()
{
    IxoDebug_print("IxoWIN32App::IxoOSApp_vektServerStopCall");
}

void IxoWIN32ServiceCalls::Finish(SlotIndex index)
{
    Slot&                slot  = mSlots[index];
    const SlotTexts&     texts = kSlotTexts[index];
    IxoWIN32AsyncClient* call  = slot.call;
    IxoDebug_print("%s", texts.received);
    slot.busy    = false;
    // A slot without a call object counts as a failed call.
    bool success = call != nullptr && call->IsSuccess();

    // The slot index alone tells what type the untyped record pointer has, so each cast must match
    // the record that the slot's start method passed to Begin.
    switch (index) {
    case kVersion: {
        // On failure this stays as constructed and is passed on together with the false flag.
        VersionStruct answer;
        if (success) {
            IxoDebug_print("========= Start CallSuccess ========");
            IxoDebug_print("========= Start GetCheckVersionResponse ========");
            call->GetVersionResult(answer);
            IxoDebug_print("========= End GetCheckVersionResponse ========");
            IxoDebug_print("========= End CallSuccess ========");
        }
        if (slot.answer)
            IxoServerAnswer_fillVersion(success, answer, *static_cast<IxoOSVersionAnswer*>(slot.answer));
        break;
    }
    case kUpload:
        if (slot.answer)
            IxoServerAnswer_fillUpload(success, *static_cast<int32_t*>(slot.answer));
        break;
    case kLogin: {
        AuthStruct answer;
        if (success)
            call->GetAuthResult(answer);
        if (slot.answer)
            IxoServerAnswer_fillAuth(success, answer, *static_cast<IxoOSAuthAnswer*>(slot.answer));
        break;
    }
    case kBestDownload:
    case kPersonalDownload: {
        GameStruct answer;
        if (success)
            call->GetGameResult(answer);
        if (slot.answer)
            IxoServerAnswer_fillGame(success, answer, *static_cast<IxoOSGameAnswer*>(slot.answer));
        break;
    }
    // Not a real slot: the poll's loop stops below it.
    case kSlotCount:
        break;
    }
    if (texts.success != nullptr)
        IxoDebug_print("%s", success ? texts.success : texts.failure);

    // The result has been copied out by now, and the slot is cleared right after because its
    // pointer no longer refers to a live object.
    EndCall(call);
    slot = Slot{};
}

void IxoWIN32ServiceCalls::EndCall(IxoWIN32AsyncClient* call)
{
    if (call == nullptr)
        return;
    // The object may go only after its thread has ended, hence stop, wait, delete. This wait has
    // no time limit, so callers come here once the call is done or a timed wait has succeeded.
    call->Stop();
    call->Wait();
    delete call;
}

void IxoWIN32ServiceCalls::PollServerCalls()
{
    for (int index = 0; index < kSlotCount; ++index) {
        const Slot& slot = mSlots[index];
        // A slot whose call object could not be made has nothing to wait for.
        if (slot.busy && (slot.call == nullptr || slot.call->IsDone()))
            Finish(static_cast<SlotIndex>(index));
    }
    // The index moves on only when nothing was erased: removing the second of three orphans brings
    // the third to index 1, which is looked at next.
    for (size_t i = 0; i < mOrphans.size();) {
        IxoWIN32AsyncClient* orphan = mOrphans[i];
        // Stopped when orphaned: once the body has returned, the wait below is immediate.
        if (orphan->WaitFor(0)) {
            EndCall(orphan);
            mOrphans.erase(mOrphans.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void IxoWIN32ServiceCalls::Shutdown(uint32_t waitMs)
{
    std::vector<IxoWIN32AsyncClient*> calls;
    // Taking the list and clearing the slots leaves nothing behind, so a second Shutdown, such as
    // the destructor's after an explicit one, finds no calls.
    calls.swap(mOrphans);
    for (Slot& slot : mSlots) {
        if (slot.call != nullptr)
            calls.push_back(slot.call);
        slot = Slot{};
    }
    // All calls are told to give up before any is waited for, so they wind down side by side.
    for (IxoWIN32AsyncClient* call : calls) {
        call->Abort();
        call->Stop();
    }
    // One deadline serves all calls: if the first takes 1000 of 3000 ms, 2000 remain for the rest.
    // Once it has passed, the wait is 0 and only checks whether the thread has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (IxoWIN32AsyncClient* call : calls) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (call->WaitFor(left.count() > 0 ? static_cast<uint32_t>(left.count()) : 0)) {
            EndCall(call);
        } else {
            IxoDebug_print("IxoWIN32App: a service call did not end in time; its thread will delete it");
            // The thread may delete the call at any moment from here on, so the pointer must not
            // be used again.
            call->ReleaseToThread();
        }
    }
}

size_t IxoWIN32ServiceCalls::CallsInFlight() const
{
    // A slot whose call object could not be made counts too, until the poll has answered it.
    size_t count = 0;
    for (const Slot& slot : mSlots)
        if (slot.busy)
            ++count;
    return count;
}
