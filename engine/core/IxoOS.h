// IxoOS: the platform-services interface, the one door to the operating system.
#pragma once

#include "engine/core/IxoOSRecords.h"
#include "engine/core/IxoObject.h"

#include <cstdint>

struct GameRecord;

// Window and main loop, documents, audio, read-only resource files, profile storage and the
// asynchronous service calls. Everything is called on the main thread; answer records are
// written only during the platform's per-frame poll and must outlive their calls (stopping a
// call cancels nothing). A singleton: the constructor makes the new object current.
//
// Texts handed to the service operations include the access key, the user name and the
// password: an implementation must never trace them.
class IxoOS : public IxoObject {
public:
    static IxoOS* cInstance;

    IxoOS();
    ~IxoOS() override;

    // Clears the implementation's transient state; called once, right after creation.
    virtual void ResetState();

    // Window and documents.
    virtual int32_t     IxoOSApp_run()                              = 0;
    virtual const char* IxoOSApp_platformName()                     = 0;
    virtual void        IxoOSApp_openDocument(const char* fileName) = 0;
    virtual void        IxoOSApp_shellOpen(const char* target)      = 0;
    virtual void        IxoOSApp_openHelp()                         = 0;
    // Answers whether the window is now shown, so the caller can follow what really happened
    // (a call within 300 ms of the last effective one is ignored).
    virtual bool IxoOSApp_setWindowShown(bool shown) = 0;

    // Audio: sound ids 0..49, music ids 0..3 (3 previews the music volume); volumes 0..1.
    virtual void IxoOSApp_audioLoadSound(int32_t id, const char* fileName) = 0;
    virtual void IxoOSApp_audioPlaySound(int32_t id)                       = 0;
    virtual void IxoOSApp_audioSetSoundVolume(float volume)                = 0;
    virtual void IxoOSApp_audioLoadMusic(int32_t id, const char* fileName) = 0;
    virtual void IxoOSApp_audioPlayMusic(int32_t id)                       = 0;
    virtual void IxoOSApp_audioSetMusicVolume(float volume)                = 0;
    virtual void IxoOSApp_audioPauseMusic()                                = 0;
    virtual void IxoOSApp_audioResumeMusic()                               = 0;
    virtual void IxoOSApp_audioStopMusic()                                 = 0;
    virtual void IxoOSApp_audioPauseAll()                                  = 0;
    virtual void IxoOSApp_audioResumeAll()                                 = 0;
    virtual void IxoOSApp_audioStopAll()                                   = 0;

    // Resource files by bare name: kIxoOSFileOk, kIxoOSFileFailed, or (status) not ready.
    virtual int32_t IxoOSApp_fileOpen(IxoOSFileHandle* handle, const char* name) = 0;
    virtual int32_t IxoOSApp_fileStatus(IxoOSFileHandle* handle)                 = 0;
    virtual int32_t IxoOSApp_fileClose(IxoOSFileHandle* handle)                  = 0;
    virtual int32_t IxoOSApp_fileRelease(IxoOSFileHandle* handle)                = 0;
    virtual int32_t IxoOSApp_fileNoOp(int32_t value)                             = 0;
    // Stores the length and rewinds the file.
    virtual int32_t IxoOSApp_fileLength(IxoOSFileHandle* handle, int32_t* length)                 = 0;
    virtual int32_t IxoOSApp_fileBeginRead(IxoOSFileHandle* handle, void* buffer, int32_t length) = 0;
    // Reads up to count bytes and stores how many came in got.
    virtual int32_t IxoOSApp_fileRead(IxoOSFileHandle* handle, void* buffer, int32_t count, int32_t* got) = 0;

    // Profile storage. keyOut receives kIxoOSKeyLength characters and a zero.
    virtual bool IxoOSApp_prefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size) = 0;
    virtual bool IxoOSApp_prefsLoad(const char* key, void* block, int32_t size)                         = 0;
    // An empty key removes the folder's stored files instead.
    virtual void IxoOSApp_prefsSave(const char* folder, const char* key, const void* block, int32_t size) = 0;

    // Service calls: each starts and returns at once; the record is filled when the call ends.
    virtual void IxoOSApp_vektServerCheckVersion(const char* apiKey, const char* platformName,
                                                 const char* clientVersion, IxoOSVersionAnswer* answer) = 0;
    virtual void IxoOSApp_vektServerAuthenticate(const char* apiKey, const char* userName,
                                                 const char* password, const char* clientVersion,
                                                 IxoOSAuthAnswer* answer)                               = 0;
    virtual void IxoOSApp_vektServerUploadGame(const char* apiKey, int32_t accountId,
                                               const GameRecord* record, int32_t* status)               = 0;
    virtual void IxoOSApp_vektServerDownloadMyBestGame(const char* apiKey, int32_t accountId,
                                                       const char* modeName, const char* periodName,
                                                       IxoOSGameAnswer* answer)                         = 0;
    virtual void IxoOSApp_vektServerDownloadBestGame(const char* apiKey, const char* modeName,
                                                     const char* periodName, IxoOSGameAnswer* answer)   = 0;
    virtual void IxoOSApp_vektServerStopCall()                                                          = 0;

    // Stops the audio and releases the window and the OpenGL context.
    virtual void IxoOSApp_shutdown() = 0;

    // Tells the player of a problem the game cannot mend (its files are missing or unreadable):
    // the text goes to standard error and, on a desktop, into a message box. Fatal: the game
    // cannot go on, and the program ends after the box with a non-zero exit code. By default
    // only the standard-error line.
    virtual void IxoOSApp_reportProblem(const char* text, bool fatal);
};
