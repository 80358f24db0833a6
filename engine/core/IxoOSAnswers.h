// IxoOSAnswers: the answer records that the platform fills when a service call ends.
#pragma once

#include "engine/core/GameRecord.h"

#include <cstddef>
#include <cstdint>

// Owned by the caller, who zeroes a record and sets status 1 before starting the call; the
// platform writes it on the main thread, in its per-frame poll, when the call ends. Texts are
// 8-bit and zero-terminated.
enum IxoOSAnswerStatus : int32_t {
    kIxoOSAnswerPending = 1,
    kIxoOSAnswerSuccess = 2,
    kIxoOSAnswerFailure = 3,
};

constexpr size_t kIxoOSAnswerTextBytes = 256;

// The version check.
struct IxoOSVersionAnswer {
    char    message[kIxoOSAnswerTextBytes];   // the first text of the answer's messages
    char    address[kIxoOSAnswerTextBytes];   // where the new client is downloaded
    int32_t status;
};

// The login.
struct IxoOSAuthAnswer {
    char    message[kIxoOSAnswerTextBytes];   // the first text of the answer's messages: a refusal
    int32_t accountId;                        // the account's id when the login was accepted
    int32_t status;
};

// Either best-game download. Of the record, the rule-set and mode names stay as the caller left
// them; the replay field holds the downloaded replay text.
struct IxoOSGameAnswer {
    char       userName[kIxoOSAnswerTextBytes];   // the player of the game
    GameRecord game;
    int32_t    status;
};

static_assert(sizeof(IxoOSVersionAnswer) == 516);
static_assert(offsetof(IxoOSVersionAnswer, address) == 256);
static_assert(offsetof(IxoOSVersionAnswer, status) == 512);
static_assert(sizeof(IxoOSAuthAnswer) == 264);
static_assert(offsetof(IxoOSAuthAnswer, accountId) == 256);
static_assert(offsetof(IxoOSAuthAnswer, status) == 260);
static_assert(sizeof(IxoOSGameAnswer) == 164344);
static_assert(offsetof(IxoOSGameAnswer, game) == 256);
static_assert(offsetof(IxoOSGameAnswer, status) == 164340);
