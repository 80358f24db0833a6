// ZorIZProfile: storage keys, login, logout, the version check and the server answers.
#include "engine/core/IxoDebug.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoRandom.h"
#include "engine/core/IxoSha256.h"
#include "game/profile/ZorIZProfile.h"
#include "game/profile/ZorIZProfileConstants.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t      kKeyTextBytes       = 512;
constexpr const char* kSuggestUpgrade     = "SuggestUpgrade";
constexpr const char* kForceUpgrade       = "ForceUpgrade";
constexpr const char* kInvalidCredentials = "InvalidCredentials";

// A digest byte is kept when, read as a signed byte, it is one of '1'..'z'.
bool keepsDigestByte(uint8_t byte)
{
    const int8_t value = static_cast<int8_t>(byte);
    return value >= '1' && value <= 'z';
}

// The platform writes answer texts; read them as at most their field, terminated or not.
std::string fieldText(const char* field, size_t capacity)
{
    return std::string(field, strnlen(field, capacity));
}

const char* text(const char* value)
{
    return value != nullptr ? value : "";
}

} // namespace

bool ZorIZProfile::answerFinished(int32_t status)
{
    return status == kIxoOSAnswerSuccess || status == kIxoOSAnswerFailure || status == kAnswerOtherFailure;
}

void ZorIZProfile::makeKey(const char* text1, const char* text2, char out[kKeyBytes])
{
    std::memset(out, 0, kKeyBytes);
    // The key text is built in a 512-byte buffer; texts that would not fit are cut there.
    char keyText[kKeyTextBytes] = {};
    std::snprintf(keyText, sizeof keyText, "%s%s%u", text(text1), text(text2), kZorIZKeyNumber);
    uint8_t digest[kSha256DigestSize];
    Sha256Digest(keyText, std::strlen(keyText), digest);
    ixoSrand(0);
    for (int32_t i = 0; i < kIxoOSKeyLength; ++i)
        out[i] = keepsDigestByte(digest[i]) ? static_cast<char>(digest[i])
                                            : static_cast<char>('A' + ixoRand() % 26);
}

void ZorIZProfile::installationFolderName(char out[kKeyBytes])
{
    std::memset(out, 0, kKeyBytes);
    uint8_t digest[kSha256DigestSize];
    Sha256Digest(kZorIZInstallationText, std::strlen(kZorIZInstallationText), digest);
    for (int32_t i = 0; i < kIxoOSKeyLength; ++i)
        out[i] = keepsDigestByte(digest[i]) ? static_cast<char>(digest[i]) : static_cast<char>('A' + i % 26);
}

void ZorIZProfile::login(IxoObject* screen)
{
    if (mUserName.length() == 0 || mPassword.length() == 0)
        return;
    mServerMessage.setText("");
    mLoggedIn = false;
    makeKey(mUserName.getText(), mPassword.getText(), mUserKey);
    load(true);
    if (mLoggedIn) {
        // A profile stored under the key logs in offline, without the service. The password has
        // served its one purpose.
        mPassword.setText("");
        if (screen != nullptr)
            screen->command(kZorIZCommandLoginAnswer);
        return;
    }
    mScreenToNotify = screen;
    std::memset(mLoginAnswer.get(), 0, sizeof(IxoOSAuthAnswer));
    mLoginAnswer->status = kIxoOSAnswerPending;
    mHost->setPendingRequest(this, kZorIZRequestLogin);
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_vektServerAuthenticate(mHost->serviceAccessKey(), mUserName.getText(),
                                                          mPassword.getText(), kZorIZClientVersion,
                                                          mLoginAnswer.get());
}

void ZorIZProfile::clearLogin()
{
    mUserName.setText("");
    mPassword.setText("");
    mDisplayName.setText(kNotLoggedIn);
    mBlock->accountId = -1;
    std::memset(mBlock->version, 0, sizeof mBlock->version);
    std::memcpy(mBlock->version, kZorIZClientVersion, std::strlen(kZorIZClientVersion));
    makeKey("", "", mUserKey);
    mBlock->reserved36 = 0;
}

void ZorIZProfile::becomeGuest()
{
    clearLogin();
    reset(true);
    mHost->setSelectedMode(mBlock->mode);
    mDisplayName.setText(kNotLoggedIn);
    mLoggedIn = false;
    std::memset(mUserKey, 0, sizeof mUserKey);
}

void ZorIZProfile::logout()
{
    if (!IxoDebug_assert(mIsOwn, "ZorIZProfile::logout: the replay holder has no login"))
        return;
    for (int32_t attempt = 0; attempt < kLogoutAttempts; ++attempt) {
        becomeGuest();
        save();
        if (IxoOS::cInstance == nullptr)
            break;
        auto scratch              = scratchBlock();
        char storedKey[kKeyBytes] = {};
        if (!IxoOS::cInstance->IxoOSApp_prefsLoadWithUid(mFolderName, storedKey, scratch.get(),
                                                         kZorIZProfileBlockSize))
            continue;
        storedKey[kIxoOSKeyLength] = '\0';
        std::memcpy(mUserKey, storedKey, sizeof mUserKey);
        if (takeBlock(*scratch, false) != Taken::kNoUserName)
            return;
    }
    // The guest profile could not be read back (the folder may be unwritable): the player goes on
    // as a guest with the defaults in memory.
    IxoDebug_print("ZorIZProfile::logout: the guest profile could not be read back\n");
    becomeGuest();
}

void ZorIZProfile::checkVersion(IxoObject* screen)
{
    mVersionCheckStarted = true;
    mNewVersion          = false;
    mForcedUpgrade       = false;
    mDownloadAddress.setText("");
    mScreenToNotify = screen;
    std::memset(mVersionAnswer.get(), 0, sizeof(IxoOSVersionAnswer));
    mVersionAnswer->status = kIxoOSAnswerPending;
    mHost->setPendingRequest(this, kZorIZRequestVersion);
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_vektServerCheckVersion(mHost->serviceAccessKey(),
                                                          IxoOS::cInstance->IxoOSApp_platformName(),
                                                          kZorIZClientVersion, mVersionAnswer.get());
}

void ZorIZProfile::onServerAnswer(int32_t type)
{
    switch (type) {
    case kZorIZRequestVersion:
        onVersionAnswer();
        break;
    case kZorIZRequestLogin:
        onLoginAnswer();
        break;
    case kZorIZRequestUpload:
        onUploadAnswer();
        break;
    case kZorIZRequestPersonalBest:
    case kZorIZRequestBestGame:
        onDownloadAnswer();
        break;
    default:
        break;
    }
}

void ZorIZProfile::forgetScreen(IxoObject* screen)
{
    if (mScreenToNotify == screen)
        mScreenToNotify = nullptr;
}

void ZorIZProfile::notify(int32_t commandId)
{
    // Forgotten first, so a screen that starts a new request from its command keeps it.
    IxoObject* screen = mScreenToNotify;
    mScreenToNotify   = nullptr;
    if (screen != nullptr)
        screen->command(commandId);
}

void ZorIZProfile::onVersionAnswer()
{
    IxoOSVersionAnswer& answer = *mVersionAnswer;
    if (!answerFinished(answer.status))
        return;
    if (answer.status == kIxoOSAnswerSuccess) {
        const std::string message = fieldText(answer.message, sizeof answer.message);
        mServerMessage.setText(message.c_str());
        mNewVersion    = false;
        mForcedUpgrade = false;
        if (message == kSuggestUpgrade) {
            mNewVersion = true;
            mServerMessage.setText(kNewVersionText);
        } else if (message == kForceUpgrade) {
            mNewVersion    = true;
            mForcedUpgrade = true;
            logout();
            mServerMessage.setText(kForcedUpgradeText);
        }
        mDownloadAddress.setText(fieldText(answer.downloadUrl, sizeof answer.downloadUrl).c_str());
    } else {
        mNewVersion    = false;
        mForcedUpgrade = false;
        mServerMessage.setText("");
    }
    answer.status = 0;
    notify(kZorIZCommandVersionAnswer);
}

void ZorIZProfile::onLoginAnswer()
{
    IxoOSAuthAnswer& answer = *mLoginAnswer;
    if (!answerFinished(answer.status))
        return;
    if (answer.status == kIxoOSAnswerSuccess) {
        const std::string message = fieldText(answer.message, sizeof answer.message);
        if (message.empty()) {
            mLoggedIn         = true;
            mBlock->accountId = answer.accountId;
        } else {
            logout();
            mServerMessage.setText(message == kInvalidCredentials ? kInvalidCredentialsText
                                                                  : message.c_str());
        }
        if (mLoggedIn) {
            makeKey(mUserName.getText(), mPassword.getText(), mUserKey);
            mDisplayName.setText(mUserName.getText());
            load(true);
        }
        save();
    } else {
        mServerMessage.setText(kNoResponseText);
        logout();
    }
    // The service has answered: nothing needs the password any more.
    mPassword.setText("");
    answer.status = 0;
    notify(kZorIZCommandLoginAnswer);
}
