// libFuzzer target: the SOAP answer reader, for every operation's answer.
#include "online/link/SoapReader.h"

#include <cstddef>
#include <cstdint>

// Parses the same input as four operations' answers in turn, all with one reader, so whatever it
// keeps from one parse meets the next; fields are read only after their parse succeeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char*   text = reinterpret_cast<const char*>(data);
    SoapReader    reader;
    VersionStruct version;
    AuthStruct    auth;
    GameStruct    game;
    bool          saved = false;
    if (reader.parse(text, size, "CheckVersion"))
        reader.readVersion(version);
    if (reader.parse(text, size, "Authenticate"))
        reader.readAuth(auth);
    if (reader.parse(text, size, "FindBestGame")) {
        reader.readGame(game);
        // Runs whatever readGame made of the same answer, so the flag is also looked for when the
        // game is malformed.
        reader.readBoolean(saved);
    }
    if (reader.parse(text, size, "SaveGame"))
        reader.readBoolean(saved);
    return 0;
}
