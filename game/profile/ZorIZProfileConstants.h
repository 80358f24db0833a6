// ZorIZProfileConstants: the fixed texts and numbers that the stored profiles and recorded games are made
// with.
#pragma once

#include <cstdint>

// Chosen once: every stored profile folder name, storage key and scrambled file depends on these
// values, so changing one orphans every profile and built-in recorded game made before. The
// profile, the recorded-game maker and the tests share them from here.

// The byte scramble of the profile block and of the built-in recorded games, with its seed,
// period and step, is engine/core/IxoRecordScramble.h, where the tools reach it too.

// The text whose digest names this installation's profile folder.
constexpr const char* kZorIZInstallationText = "PlomirVekt installation profile folder";

// The storage key of the player who is not logged in is made from these two texts like any
// other key. It is only a folder name: it is never sent anywhere.
constexpr const char* kZorIZGuestName     = "PlomirVektGuestProfile"; // 22 characters
constexpr const char* kZorIZGuestPassword = "4817265093";             // 10 digits

// Its decimal digits end the text of every storage key.
constexpr uint32_t kZorIZKeyNumber = 1979031u;

// The client version sent with the version check and the login, and written into the block.
constexpr const char* kZorIZClientVersion = "1.2.1.0075";
