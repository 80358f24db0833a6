// IxoWIN32AsyncClient: one web-service call on a worker thread of its own.
#include "online/IxoWIN32AsyncClient.h"

#include "engine/core/IxoDebug.h"

#include <utility>

namespace {

// Carries out one service call at a time on a worker thread while the owner polls for the end. A
// Request method stores the call and its arguments, and StartCall then marks it pending, so they
// must be used in that order. Run takes the request under mRequestLock, and Perform probes the
// host, makes the call through mLink and stores the answer. Finish publishes the result last. The
// answer fields are written without the lock, so they may be read only once the call is done.
constexpr long kProbeGood = 200;
// Sent whatever the platform asked for: the service knows this client by it.
constexpr const char* kServicePlatform = "win";

// Gives the log text for a call. Run also relies on the null for C_NONE, which tells it there is
// nothing to perform.
const char* caseText(IxoWIN32AsyncClient::Call code)
{
    switch (code) {
    case IxoWIN32AsyncClient::Call::C_CHECKVERSION:
        return "case Call::C_CHECKVERSION:";
    case IxoWIN32AsyncClient::Call::C_AUTHENTICATE:
        return "case Call::C_AUTHENTICATE:";
    case IxoWIN32AsyncClient::Call::C_UPLOADGAME:
        return "case Call::C_UPLOADGAME:";
    case IxoWIN32AsyncClient::Call::C_DOWNLOADMYBEST:
        return "case Call::C_DOWNLOADMYBEST:";
    case IxoWIN32AsyncClient::Call::C_DOWNLOADBEST:
        return "case Call::C_DOWNLOADBEST:";
    case IxoWIN32AsyncClient::Call::C_NONE:
        break;
    }
    return nullptr;
}

const char* bodyName(IxoWIN32AsyncClient::Call code)
{
    switch (code) {
    case IxoWIN32AsyncClient::Call::C_CHECKVERSION:
        return "CheckVersion";
    case IxoWIN32AsyncClient::Call::C_AUTHENTICATE:
        return "Authenticate";
    case IxoWIN32AsyncClient::Call::C_UPLOADGAME:
        return "UploadGame";
    case IxoWIN32AsyncClient::Call::C_DOWNLOADMYBEST:
        return "DownloadMyBestGameRecord";
    case IxoWIN32AsyncClient::Call::C_DOWNLOADBEST:
        return "DownloadBestGameRecord";
    case IxoWIN32AsyncClient::Call::C_NONE:
        break;
    }
    return "";
}

} // namespace

// The link may be null: Abort then does nothing and CheckConnection fails, so Perform returns
// before it uses the link.
IxoWIN32AsyncClient::IxoWIN32AsyncClient(std::unique_ptr<IxoServiceLink> link) : mLink(std::move(link)) {}

IxoWIN32AsyncClient::~IxoWIN32AsyncClient()
{
    // The body uses this object's fields: it must have ended before they go.
    Abort();
    // Abort goes first so that a transfer in flight gives up soon. Otherwise Wait could block
    // until that transfer timed out.
    Stop();
    Wait();
}

// Replaces the whole argument set, so nothing from an earlier request carries over. The worker
// doesn't act on it until StartCall.
void IxoWIN32AsyncClient::SetRequest(Call code, Arguments arguments)
{
    std::lock_guard<std::mutex> guard(mRequestLock);
    mCallCode  = code;
    mArguments = std::move(arguments);
}

void IxoWIN32AsyncClient::RequestCheckVersion(const std::string& key, const std::string& platform,
                                              const std::string& version)
{
    Arguments arguments;
    arguments.key      = key;
    arguments.platform = platform;
    arguments.version  = version;
    SetRequest(Call::C_CHECKVERSION, std::move(arguments));
}

void IxoWIN32AsyncClient::RequestAuthenticate(const std::string& key, const std::string& user,
                                              const std::string& password, const std::string& version)
{
    Arguments arguments;
    arguments.key      = key;
    arguments.user     = user;
    arguments.password = password;
    arguments.version  = version;
    SetRequest(Call::C_AUTHENTICATE, std::move(arguments));
}

// Copies the record before taking the lock, so the caller may change or drop its own afterwards.
// Code, arguments and record are set under one lock, because the worker must never see a new code
// with an old record.
void IxoWIN32AsyncClient::RequestUploadGame(const std::string& key, int32_t accountId,
                                            const GameRecord& record)
{
    Arguments arguments;
    arguments.key                    = key;
    arguments.accountId              = accountId;
    auto                        copy = std::make_unique<GameRecord>(record);
    std::lock_guard<std::mutex> guard(mRequestLock);
    mCallCode  = Call::C_UPLOADGAME;
    mArguments = std::move(arguments);
    mRecord    = std::move(copy);
}

void IxoWIN32AsyncClient::RequestDownloadMyBestGameRecord(const std::string& key, int32_t accountId,
                                                          const std::string& mode, const std::string& period)
{
    Arguments arguments;
    arguments.key       = key;
    arguments.accountId = accountId;
    arguments.mode      = mode;
    arguments.period    = period;
    SetRequest(Call::C_DOWNLOADMYBEST, std::move(arguments));
}

void IxoWIN32AsyncClient::RequestDownloadBestGameRecord(const std::string& key, const std::string& mode,
                                                        const std::string& period)
{
    Arguments arguments;
    arguments.key    = key;
    arguments.mode   = mode;
    arguments.period = period;
    SetRequest(Call::C_DOWNLOADBEST, std::move(arguments));
}

// The done flag is cleared before the lock is released. The worker can't see the request until
// then, so even a call that ends at once can't have its Finish undone by this reset.
void IxoWIN32AsyncClient::StartCall()
{
    std::lock_guard<std::mutex> guard(mRequestLock);
    mDone.store(false, std::memory_order_release);
    mPending = true;
}

IxoWIN32AsyncClient::Call IxoWIN32AsyncClient::GetCallCode() const
{
    std::lock_guard<std::mutex> guard(mRequestLock);
    return mCallCode;
}

// Leaves out untouched until the call is done. A failed call doesn't clear the stored answer, so
// an earlier one may still be there; check for success first.
void IxoWIN32AsyncClient::GetVersionResult(VersionStruct& out) const
{
    if (IsDone())
        out = mVersionAnswer;
}

void IxoWIN32AsyncClient::GetAuthResult(AuthStruct& out) const
{
    if (IsDone())
        out = mAuthAnswer;
}

// Both download calls share this one answer, so read it before starting the next.
void IxoWIN32AsyncClient::GetGameResult(GameStruct& out) const
{
    if (IsDone())
        out = mGameAnswer;
}

void IxoWIN32AsyncClient::Abort()
{
    if (mLink)
        mLink->Abort();
}

// Ends the call as failed from the caller's side. A request the worker hasn't picked up is
// withdrawn; one already taken runs on.
void IxoWIN32AsyncClient::FailNow()
{
    {
        std::lock_guard<std::mutex> guard(mRequestLock);
        mPending = false;
    }
    Finish(false);
}

// Sleeps before each look, so a call begins up to about kRequestPollMs after StartCall. The lock
// covers only the hand-over and is free during the network call.
void IxoWIN32AsyncClient::Run()
{
    while (SleepWhileRunning(kRequestPollMs)) {
        Call                        code = Call::C_NONE;
        Arguments                   arguments;
        std::unique_ptr<GameRecord> record;
        {
            std::lock_guard<std::mutex> guard(mRequestLock);
            if (!mPending)
                continue;
            // Clearing the flag here means one StartCall gives at most one call. The arguments are
            // copied and stay for another start, but the record is moved out, so each upload needs
            // its own RequestUploadGame.
            mPending  = false;
            code      = mCallCode;
            arguments = mArguments;
            // The worker owns the copy from here and frees it when the call is over.
            record = std::move(mRecord);
        }
        const char* text = caseText(code);
        if (text == nullptr)
            continue;
        IxoDebug_print("%s", text);
        Perform(code, arguments, record.get());
    }
}

// Only a final status of exactly 200 passes: a 204 or a 404 fails the call just as a negative
// number does, and the operation is then not tried.
bool IxoWIN32AsyncClient::CheckConnection()
{
    long status = mLink ? mLink->ProbeStatus() : -1;
    if (status < 0) {
        IxoDebug_print("Connection problem: client->Navigate Failed");
        return false;
    }
    if (status != kProbeGood) {
        IxoDebug_print("Connection problem: %ld", status);
        return false;
    }
    IxoDebug_print("Connection Good !!!");
    return true;
}

void IxoWIN32AsyncClient::Perform(Call code, const Arguments& arguments, const GameRecord* record)
{
    IxoDebug_print("IxoWIN32AsyncClient::%s", bodyName(code));
    if (!CheckConnection()) {
        Finish(false);
        return;
    }
    // Stays negative unless an operation sets it, so a path that makes no call ends as a failure.
    int result = -1;
    switch (code) {
    case Call::C_CHECKVERSION: {
        // Each answer is filled in a local first and moved to its field only on success, so a
        // failed call can't leave a half-filled one behind.
        VersionStruct answer;
        IxoDebug_print("========= Start CheckVersion Server Call ========");
        result = mLink->CheckVersion(arguments.key, kServicePlatform, arguments.version, answer);
        IxoDebug_print("========= End CheckVersion Server Call ========");
        if (result >= 0)
            mVersionAnswer = std::move(answer);
        break;
    }
    case Call::C_AUTHENTICATE: {
        AuthStruct answer;
        result =
            mLink->Authenticate(arguments.key, arguments.user, arguments.password, arguments.version, answer);
        if (result >= 0)
            mAuthAnswer = std::move(answer);
        break;
    }
    case Call::C_UPLOADGAME:
        // Without a record nothing is sent and result keeps its -1.
        if (IxoDebug_assert(record != nullptr, "UploadGame( ): record != 0"))
            result = mLink->SaveGame(arguments.key, arguments.accountId, gameStructFromRecord(*record));
        break;
    case Call::C_DOWNLOADMYBEST: {
        GameStruct answer;
        result = mLink->FindBestGameByZivodadoziId(arguments.key, arguments.accountId, arguments.mode,
                                                   arguments.period, answer);
        if (result >= 0)
            mGameAnswer = std::move(answer);
        break;
    }
    case Call::C_DOWNLOADBEST: {
        GameStruct answer;
        result = mLink->FindBestGame(arguments.key, arguments.mode, arguments.period, answer);
        if (result >= 0)
            mGameAnswer = std::move(answer);
        break;
    }
    case Call::C_NONE:
        break;
    }
    // Zero counts as success; only negative codes fail.
    Finish(result >= 0);
}

// The order matters: the release store on mDone comes last, so a thread that reads it as true with
// acquire order also sees mSuccess and the answer written before it. That is why mSuccess itself
// can be relaxed.
void IxoWIN32AsyncClient::Finish(bool success)
{
    mSuccess.store(success, std::memory_order_relaxed);
    mDone.store(true, std::memory_order_release);
}
