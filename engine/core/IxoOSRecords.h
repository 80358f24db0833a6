// IxoOSRecords: the records that the platform services fill for their callers.
#pragma once

#include "engine/core/GameRecord.h"

#include <cstdint>

// Status of a service answer record: the caller zeroes the record and sets pending before the
// call; the platform writes success or failure when the call ends, on the main thread.
constexpr int32_t kIxoOSAnswerPending = 1;
constexpr int32_t kIxoOSAnswerSuccess = 2;
constexpr int32_t kIxoOSAnswerFailure = 3;

// Results of the resource-file operations; any other value means "not ready yet, ask again".
constexpr int32_t kIxoOSFileOk     = 1;
constexpr int32_t kIxoOSFileFailed = 2;

// A profile storage key: 32 characters and a terminating zero.
constexpr int32_t kIxoOSKeyLength = 32;
// A stored profile block is always this many bytes, whatever size its caller passes.
constexpr int32_t kIxoOSPrefsBlockSize = 2625584;

// An open resource file, owned by the caller and filled by the platform: the platform keeps
// whatever it needs in file (null while nothing is open).
struct IxoOSFileHandle {
    void* file = nullptr;
};

// Answer of the version check.
struct IxoOSVersionAnswer {
    char    message[256];     // first message of the answer, zero-terminated
    char    downloadUrl[256]; // the address of the new version, zero-terminated
    int32_t status;
};
static_assert(sizeof(IxoOSVersionAnswer) == 516);

// Answer of the login.
struct IxoOSAuthAnswer {
    char    message[256];
    int32_t accountId;
    int32_t status;
};
static_assert(sizeof(IxoOSAuthAnswer) == 264);

// Answer of a best-game download: the player's name and one game record.
struct IxoOSGameAnswer {
    char       userName[256];
    GameRecord game;
    int32_t    status;
};
static_assert(sizeof(IxoOSGameAnswer) == 164344);
