// PloFakeOS: a scriptable platform for headless tests of the engine and the game.
#pragma once

#include "engine/core/IxoOS.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Becomes IxoOS::cInstance while it lives. Every call is appended to calls() as one line,
// "name" or "name arg,arg" (secrets included: this is a test double), so a test can compare
// whole sequences. Files, prefs and the window are kept in memory; service calls are recorded
// with their answer records, which a test completes when it chooses.
class PloFakeOS : public IxoOS {
public:
    // How one in-memory resource file answers. The defaults answer at once and deliver the
    // whole file in one read.
    struct File {
        std::vector<uint8_t> bytes;
        int32_t              openResult      = kIxoOSFileOk;
        int32_t              notReadyCount   = 0; // status answers "not ready" (0) this many times first
        int32_t              statusResult    = kIxoOSFileOk;
        int32_t              lengthResult    = kIxoOSFileOk;
        int32_t              beginReadResult = kIxoOSFileOk;
        int32_t              readChunk       = 0; // bytes per read; 0: as many as asked
        int32_t              failReadNumber  = 0; // this read (counted from 1) answers failure; 0: none
        int32_t              extraGot = 0;  // added to got on the last read (a platform that overcounts)
        int32_t reportedLength        = -1; // the length answered instead of the real one; -1: the real one
    };

    // A recorded service call and the caller's record, still to be completed.
    struct ServiceCall {
        std::string              operation;
        std::vector<std::string> args;
        IxoOSVersionAnswer*      version      = nullptr;
        IxoOSAuthAnswer*         auth         = nullptr;
        IxoOSGameAnswer*         game         = nullptr;
        int32_t*                 uploadStatus = nullptr;
        const GameRecord*        record       = nullptr;
    };

    PloFakeOS();
    ~PloFakeOS() override;

    // Script set-up.
    File& addFile(const std::string& name, std::vector<uint8_t> bytes);
    File& file(const std::string& name) { return mFiles[name]; }
    // The run operation calls this (with the fake) and answers its result; without one it
    // answers 0 at once.
    std::function<int32_t(PloFakeOS&)> runScript;
    // When set, window changes are refused: the window stays as it is.
    bool        refuseWindowChanges = false;
    std::string platformName        = "fake";

    // What happened.
    const std::vector<std::string>& calls() const { return mCalls; }
    int32_t                         count(const std::string& operation) const;
    void                            clearCalls() { mCalls.clear(); }
    bool                            windowShown() const { return mWindowShown; }
    int32_t                         openFiles() const;
    std::vector<ServiceCall>&       serviceCalls() { return mServiceCalls; }
    // Loaded sounds and music by id, played ids in order, volumes as last set.
    std::map<int32_t, std::string> sounds;
    std::map<int32_t, std::string> music;
    std::vector<int32_t>           playedSounds;
    std::vector<int32_t>           playedMusic;
    float                          soundVolume = -1.0f;
    float                          musicVolume = -1.0f;
    // Profile storage: the key each folder last saved, and the block stored under each key.
    std::map<std::string, std::string>          prefsKeys;
    std::map<std::string, std::vector<uint8_t>> prefsBlocks;

    int32_t     IxoOSApp_run() override;
    const char* IxoOSApp_platformName() override;
    void        IxoOSApp_openDocument(const char* fileName) override;
    void        IxoOSApp_shellOpen(const char* target) override;
    void        IxoOSApp_openHelp() override;
    bool        IxoOSApp_setWindowShown(bool shown) override;
    void        IxoOSApp_audioLoadSound(int32_t id, const char* fileName) override;
    void        IxoOSApp_audioPlaySound(int32_t id) override;
    void        IxoOSApp_audioSetSoundVolume(float volume) override;
    void        IxoOSApp_audioLoadMusic(int32_t id, const char* fileName) override;
    void        IxoOSApp_audioPlayMusic(int32_t id) override;
    void        IxoOSApp_audioSetMusicVolume(float volume) override;
    void        IxoOSApp_audioPauseMusic() override;
    void        IxoOSApp_audioResumeMusic() override;
    void        IxoOSApp_audioStopMusic() override;
    void        IxoOSApp_audioPauseAll() override;
    void        IxoOSApp_audioResumeAll() override;
    void        IxoOSApp_audioStopAll() override;
    int32_t     IxoOSApp_fileOpen(IxoOSFileHandle* handle, const char* name) override;
    int32_t     IxoOSApp_fileStatus(IxoOSFileHandle* handle) override;
    int32_t     IxoOSApp_fileClose(IxoOSFileHandle* handle) override;
    int32_t     IxoOSApp_fileRelease(IxoOSFileHandle* handle) override;
    int32_t     IxoOSApp_fileNoOp(int32_t value) override;
    int32_t     IxoOSApp_fileLength(IxoOSFileHandle* handle, int32_t* length) override;
    int32_t     IxoOSApp_fileBeginRead(IxoOSFileHandle* handle, void* buffer, int32_t length) override;
    int32_t IxoOSApp_fileRead(IxoOSFileHandle* handle, void* buffer, int32_t count, int32_t* got) override;
    bool    IxoOSApp_prefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size) override;
    bool    IxoOSApp_prefsLoad(const char* key, void* block, int32_t size) override;
    void    IxoOSApp_prefsSave(const char* folder, const char* key, const void* block, int32_t size) override;
    void    IxoOSApp_vektServerCheckVersion(const char* apiKey, const char* platformName,
                                            const char* clientVersion, IxoOSVersionAnswer* answer) override;
    void    IxoOSApp_vektServerAuthenticate(const char* apiKey, const char* userName, const char* password,
                                            const char* clientVersion, IxoOSAuthAnswer* answer) override;
    void    IxoOSApp_vektServerUploadGame(const char* apiKey, int32_t accountId, const GameRecord* record,
                                          int32_t* status) override;
    void    IxoOSApp_vektServerDownloadMyBestGame(const char* apiKey, int32_t accountId, const char* modeName,
                                                  const char* periodName, IxoOSGameAnswer* answer) override;
    void IxoOSApp_vektServerDownloadBestGame(const char* apiKey, const char* modeName, const char* periodName,
                                             IxoOSGameAnswer* answer) override;
    void IxoOSApp_vektServerStopCall() override;
    void IxoOSApp_shutdown() override;
    void ResetState() override;

private:
    // One open file: which file, where the next read starts, how many reads and status calls.
    struct Open {
        std::string name;
        size_t      position    = 0;
        int32_t     reads       = 0;
        int32_t     statusCalls = 0;
    };

    void               log(const std::string& operation, const std::vector<std::string>& args = {});
    Open*              openOf(IxoOSFileHandle* handle) const;
    static std::string text(const char* value) { return value != nullptr ? value : "(null)"; }

    std::map<std::string, File>        mFiles;
    std::vector<std::unique_ptr<Open>> mOpen;
    std::vector<std::string>           mCalls;
    std::vector<ServiceCall>           mServiceCalls;
    bool                               mWindowShown = true;
};
