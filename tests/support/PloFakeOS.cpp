// PloFakeOS: a scriptable platform for headless tests of the engine and the game.
#include "tests/support/PloFakeOS.h"

#include <algorithm>
#include <cstring>
#include <sstream>

// Answers the platform interface from memory: an operation logs its call, then reads or changes
// containers that a test can set up and inspect. Files use two tables: mFiles holds the scripted
// contents by name, and mOpen holds one record for each successful open, whose address is what the
// caller's handle carries. Profile storage goes from folder to key and from key to block. Service
// calls fill in no answer; they queue the caller's pointers until the test completes them.
PloFakeOS::PloFakeOS() = default;

PloFakeOS::~PloFakeOS() = default;

void PloFakeOS::log(const std::string& operation, const std::vector<std::string>& args)
{
    std::string line = operation;
    // A space goes before the first argument and a comma before later ones, so "op" with "1" and
    // "a" gives "op 1,a".
    for (size_t i = 0; i < args.size(); ++i)
        line += (i == 0 ? " " : ",") + args[i];
    mCalls.push_back(line);
}

int32_t PloFakeOS::count(const std::string& operation) const
{
    return static_cast<int32_t>(std::count_if(mCalls.begin(), mCalls.end(), [&](const std::string& line) {
        // The added space keeps longer names out: counting IxoOSApp_prefsLoad does not count lines
        // of IxoOSApp_prefsLoadWithUid.
        return line == operation || line.rfind(operation + " ", 0) == 0;
    }));
}

PloFakeOS::File& PloFakeOS::addFile(const std::string& name, std::vector<uint8_t> bytes)
{
    File& entry = mFiles[name];
    // Starts from the defaults again, so settings scripted for an earlier file of this name do not
    // survive. The returned reference stays valid while other files are added, because a std::map
    // does not move its entries.
    entry       = File{};
    entry.bytes = std::move(bytes);
    return entry;
}

// Counts opens not yet closed; a file opened twice counts twice.
int32_t PloFakeOS::openFiles() const
{
    return static_cast<int32_t>(mOpen.size());
}

// Compares the handle's pointer with the live records and does not dereference it, so a handle
// that matches no open record gives null.
PloFakeOS::Open* PloFakeOS::openOf(IxoOSFileHandle* handle) const
{
    if (handle == nullptr || handle->file == nullptr)
        return nullptr;
    for (const auto& open : mOpen)
        if (open.get() == handle->file)
            return open.get();
    return nullptr;
}

void PloFakeOS::ResetState()
{
    // Only the call is recorded; files, prefs and earlier calls stay as they are.
    log("ResetState");
}

int32_t PloFakeOS::IxoOSApp_run()
{
    log("IxoOSApp_run");
    return runScript ? runScript(*this) : 0;
}

const char* PloFakeOS::IxoOSApp_platformName()
{
    log("IxoOSApp_platformName");
    // The pointer is into platformName and holds only until that string is changed or the fake is
    // destroyed.
    return platformName.c_str();
}

void PloFakeOS::IxoOSApp_openDocument(const char* fileName)
{
    log("IxoOSApp_openDocument", {text(fileName)});
}

void PloFakeOS::IxoOSApp_shellOpen(const char* target)
{
    log("IxoOSApp_shellOpen", {text(target)});
}

void PloFakeOS::IxoOSApp_openHelp()
{
    log("IxoOSApp_openHelp");
}

bool PloFakeOS::IxoOSApp_setWindowShown(bool shown)
{
    log("IxoOSApp_setWindowShown", {shown ? "1" : "0"});
    if (!refuseWindowChanges)
        mWindowShown = shown;
    // Answers the resulting state, not success: a refused request to hide a shown window answers
    // true.
    return mWindowShown;
}

void PloFakeOS::IxoOSApp_audioLoadSound(int32_t id, const char* fileName)
{
    log("IxoOSApp_audioLoadSound", {std::to_string(id), text(fileName)});
    sounds[id] = text(fileName);
}

void PloFakeOS::IxoOSApp_audioPlaySound(int32_t id)
{
    log("IxoOSApp_audioPlaySound", {std::to_string(id)});
    // The id is noted whether or not a sound was loaded under it.
    playedSounds.push_back(id);
}

void PloFakeOS::IxoOSApp_audioSetSoundVolume(float volume)
{
    std::ostringstream value;
    // Stream formatting keeps the log line short: 0.5 is logged as "0.5", where std::to_string
    // would give "0.500000".
    value << volume;
    log("IxoOSApp_audioSetSoundVolume", {value.str()});
    soundVolume = volume;
}

void PloFakeOS::IxoOSApp_audioLoadMusic(int32_t id, const char* fileName)
{
    log("IxoOSApp_audioLoadMusic", {std::to_string(id), text(fileName)});
    music[id] = text(fileName);
}

void PloFakeOS::IxoOSApp_audioPlayMusic(int32_t id)
{
    log("IxoOSApp_audioPlayMusic", {std::to_string(id)});
    playedMusic.push_back(id);
}

void PloFakeOS::IxoOSApp_audioSetMusicVolume(float volume)
{
    std::ostringstream value;
    value << volume;
    log("IxoOSApp_audioSetMusicVolume", {value.str()});
    musicVolume = volume;
}

void PloFakeOS::IxoOSApp_audioPauseMusic()
{
    log("IxoOSApp_audioPauseMusic");
}
void PloFakeOS::IxoOSApp_audioResumeMusic()
{
    log("IxoOSApp_audioResumeMusic");
}
void PloFakeOS::IxoOSApp_audioStopMusic()
{
    log("IxoOSApp_audioStopMusic");
}
void PloFakeOS::IxoOSApp_audioPauseAll()
{
    log("IxoOSApp_audioPauseAll");
}
void PloFakeOS::IxoOSApp_audioResumeAll()
{
    log("IxoOSApp_audioResumeAll");
}
void PloFakeOS::IxoOSApp_audioStopAll()
{
    log("IxoOSApp_audioStopAll");
}

int32_t PloFakeOS::IxoOSApp_fileOpen(IxoOSFileHandle* handle, const char* name)
{
    log("IxoOSApp_fileOpen", {text(name)});
    if (handle == nullptr || name == nullptr)
        return kIxoOSFileFailed;
    auto found = mFiles.find(name);
    // An unknown name fails just like a file scripted to fail. Other results that are not OK are
    // passed on as they are, and none of these paths leaves an open record.
    if (found == mFiles.end() || found->second.openResult == kIxoOSFileFailed)
        return kIxoOSFileFailed;
    if (found->second.openResult != kIxoOSFileOk)
        return found->second.openResult;
    auto open    = std::make_unique<Open>();
    open->name   = name;
    // The address is taken before the move empties the local pointer. The record lives on the
    // heap, so the address stays good when mOpen grows.
    handle->file = open.get();
    mOpen.push_back(std::move(open));
    return kIxoOSFileOk;
}

int32_t PloFakeOS::IxoOSApp_fileStatus(IxoOSFileHandle* handle)
{
    log("IxoOSApp_fileStatus");
    Open* open = openOf(handle);
    if (open == nullptr)
        return kIxoOSFileFailed;
    const File& entry = mFiles[open->name];
    // With notReadyCount 2 the first two calls answer 0 and the third answers statusResult. The
    // counter belongs to the open record, so opening the file again starts the wait anew.
    if (open->statusCalls++ < entry.notReadyCount)
        return 0;
    return entry.statusResult;
}

int32_t PloFakeOS::IxoOSApp_fileClose(IxoOSFileHandle* handle)
{
    log("IxoOSApp_fileClose");
    Open* open = openOf(handle);
    if (open != nullptr)
        mOpen.erase(std::find_if(mOpen.begin(), mOpen.end(), [&](const auto& o) { return o.get() == open; }));
    // Clearing the pointer makes later calls with this handle fail in openOf. Closing a handle
    // that is not open still answers OK.
    if (handle != nullptr)
        handle->file = nullptr;
    return kIxoOSFileOk;
}

int32_t PloFakeOS::IxoOSApp_fileRelease(IxoOSFileHandle* /*handle*/)
{
    // The open record stays; only fileClose removes it.
    log("IxoOSApp_fileRelease");
    return kIxoOSFileOk;
}

int32_t PloFakeOS::IxoOSApp_fileNoOp(int32_t value)
{
    log("IxoOSApp_fileNoOp", {std::to_string(value)});
    return kIxoOSFileOk;
}

int32_t PloFakeOS::IxoOSApp_fileLength(IxoOSFileHandle* handle, int32_t* length)
{
    log("IxoOSApp_fileLength");
    Open* open = openOf(handle);
    if (open == nullptr || length == nullptr)
        return kIxoOSFileFailed;
    const File& entry = mFiles[open->name];
    if (entry.lengthResult != kIxoOSFileOk)
        return entry.lengthResult;
    *length = entry.reportedLength >= 0 ? entry.reportedLength : static_cast<int32_t>(entry.bytes.size());
    // A successful length query also rewinds, so the next read starts at byte 0. A scripted
    // reportedLength changes the answer only, not the bytes that reads deliver.
    open->position = 0;
    return kIxoOSFileOk;
}

int32_t PloFakeOS::IxoOSApp_fileBeginRead(IxoOSFileHandle* handle, void* /*buffer*/, int32_t length)
{
    log("IxoOSApp_fileBeginRead", {std::to_string(length)});
    Open* open = openOf(handle);
    if (open == nullptr)
        return kIxoOSFileFailed;
    // Nothing is written to the buffer here; the bytes come from fileRead.
    return mFiles[open->name].beginReadResult;
}

int32_t PloFakeOS::IxoOSApp_fileRead(IxoOSFileHandle* handle, void* buffer, int32_t count, int32_t* got)
{
    log("IxoOSApp_fileRead", {std::to_string(count)});
    Open* open = openOf(handle);
    if (open == nullptr || got == nullptr || count < 0)
        return kIxoOSFileFailed;
    const File& entry = mFiles[open->name];
    // The failing read is counted too, so with failReadNumber 2 a retry is read 3 and goes
    // through. The failure leaves the position and got unchanged.
    open->reads += 1;
    if (entry.failReadNumber != 0 && open->reads == entry.failReadNumber)
        return kIxoOSFileFailed;
    // With 10 bytes, position 8 and count 4 this gives 2. The inner min keeps the unsigned
    // subtraction from wrapping if a test has put shorter contents in place while the file is
    // open.
    size_t n = std::min(static_cast<size_t>(count),
                        entry.bytes.size() - std::min(open->position, entry.bytes.size()));
    if (entry.readChunk > 0)
        n = std::min(n, static_cast<size_t>(entry.readChunk));
    // At the end of the file, or for an empty one, there is nothing to copy, and memcpy needs
    // valid pointers even for zero bytes.
    if (n > 0)
        std::memcpy(buffer, entry.bytes.data() + open->position, n);
    open->position += n;
    *got = static_cast<int32_t>(n);
    // With 10 bytes, readChunk 6 and extraGot 2, the reads report 6 and then 4 + 2 = 6. A further
    // read copies nothing but still reports 2.
    if (open->position >= entry.bytes.size())
        *got += entry.extraGot;
    return kIxoOSFileOk;
}

bool PloFakeOS::IxoOSApp_prefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size)
{
    log("IxoOSApp_prefsLoadWithUid", {text(folder), std::to_string(size)});
    auto key = prefsKeys.find(text(folder));
    if (key == prefsKeys.end() || keyOut == nullptr)
        return false;
    // keyOut must have room for kIxoOSKeyLength + 1 bytes. Zeroing it all first terminates the key
    // even when it is cut to the full length.
    std::memset(keyOut, 0, kIxoOSKeyLength + 1);
    std::memcpy(keyOut, key->second.data(), std::min<size_t>(key->second.size(), kIxoOSKeyLength));
    // This logs a second line, for prefsLoad. If the block cannot be loaded the answer is false,
    // but keyOut keeps the key.
    return IxoOSApp_prefsLoad(keyOut, block, size);
}

bool PloFakeOS::IxoOSApp_prefsLoad(const char* key, void* block, int32_t size)
{
    log("IxoOSApp_prefsLoad", {text(key), std::to_string(size)});
    auto stored = prefsBlocks.find(text(key));
    // The size must match exactly; a block saved with another size is refused and the caller's
    // memory is left untouched.
    if (stored == prefsBlocks.end() || block == nullptr || size < 0 ||
        stored->second.size() != static_cast<size_t>(size))
        return false;
    std::memcpy(block, stored->second.data(), stored->second.size());
    return true;
}

void PloFakeOS::IxoOSApp_prefsSave(const char* folder, const char* key, const void* block, int32_t size)
{
    log("IxoOSApp_prefsSave", {text(folder), text(key), std::to_string(size)});
    // An empty key makes the folder forget its key, while blocks already stored stay in
    // prefsBlocks.
    if (key == nullptr || key[0] == '\0') {
        prefsKeys.erase(text(folder));
        return;
    }
    prefsKeys[text(folder)] = key;
    // Without a block only the folder's key changes, and a block stored earlier under that key
    // remains.
    if (block != nullptr && size >= 0) {
        const uint8_t* bytes = static_cast<const uint8_t*>(block);
        prefsBlocks[key]     = std::vector<uint8_t>(bytes, bytes + size);
    }
}

void PloFakeOS::IxoOSApp_vektServerCheckVersion(const char* apiKey, const char* platform,
                                                const char* clientVersion, IxoOSVersionAnswer* answer)
{
    log("IxoOSApp_vektServerCheckVersion", {text(apiKey), text(platform), text(clientVersion)});
    ServiceCall call{"CheckVersion", {text(apiKey), text(platform), text(clientVersion)}};
    // Only the pointer is kept. The answer record belongs to the caller and must still exist when
    // the test fills it in.
    call.version = answer;
    mServiceCalls.push_back(call);
}

void PloFakeOS::IxoOSApp_vektServerAuthenticate(const char* apiKey, const char* userName,
                                                const char* password, const char* clientVersion,
                                                IxoOSAuthAnswer* answer)
{
    log("IxoOSApp_vektServerAuthenticate",
        {text(apiKey), text(userName), text(password), text(clientVersion)});
    ServiceCall call{"Authenticate", {text(apiKey), text(userName), text(password), text(clientVersion)}};
    call.auth = answer;
    mServiceCalls.push_back(call);
}

void PloFakeOS::IxoOSApp_vektServerUploadGame(const char* apiKey, int32_t accountId, const GameRecord* record,
                                              int32_t* status)
{
    log("IxoOSApp_vektServerUploadGame", {text(apiKey), std::to_string(accountId)});
    ServiceCall call{"UploadGame", {text(apiKey), std::to_string(accountId)}};
    call.uploadStatus = status;
    // The game record is not copied, so a test sees its contents at the time it looks, not at the
    // time of the call.
    call.record       = record;
    mServiceCalls.push_back(call);
}

void PloFakeOS::IxoOSApp_vektServerDownloadMyBestGame(const char* apiKey, int32_t accountId,
                                                      const char* modeName, const char* periodName,
                                                      IxoOSGameAnswer* answer)
{
    log("IxoOSApp_vektServerDownloadMyBestGame",
        {text(apiKey), std::to_string(accountId), text(modeName), text(periodName)});
    ServiceCall call{"DownloadMyBestGame",
                     {text(apiKey), std::to_string(accountId), text(modeName), text(periodName)}};
    call.game = answer;
    mServiceCalls.push_back(call);
}

void PloFakeOS::IxoOSApp_vektServerDownloadBestGame(const char* apiKey, const char* modeName,
                                                    const char* periodName, IxoOSGameAnswer* answer)
{
    log("IxoOSApp_vektServerDownloadBestGame", {text(apiKey), text(modeName), text(periodName)});
    ServiceCall call{"DownloadBestGame", {text(apiKey), text(modeName), text(periodName)}};
    call.game = answer;
    mServiceCalls.push_back(call);
}

void PloFakeOS::IxoOSApp_vektServerStopCall()
{
    // Queued service calls stay in place, so a test can still complete one after the stop.
    log("IxoOSApp_vektServerStopCall");
}

void PloFakeOS::IxoOSApp_shutdown()
{
    log("IxoOSApp_shutdown");
}
