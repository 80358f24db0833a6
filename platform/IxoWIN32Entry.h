// IxoWIN32Entry: the program's entry: one copy at a time, then the engine's program body.
#pragma once

#include "platform/host/IxoSingleInstanceLock.h"

#include <cstdint>
#include <functional>

class IxoApp;
struct OnlineSettings;

// Ignores SIGPIPE, moves to the program's own folder (where rsrc/, Profiles/ and the documents
// are, however the program was started) and takes the single-instance lock. When another copy
// holds it, or it cannot be had, answers 0 at once without a word. Otherwise runs appMain with
// the platform application on the desktop and the given game application and answers 0, or 1
// when the window or the OpenGL context could not be made or the game could not go on (its
// fonts or buttons unreadable). The application is made with the
// online settings the platform read.
//
// The lock's name is the game's own for the user who runs it (one copy per player; the profiles
// are the program folder's, whatever the display) unless kLockNameVariable names another: tests
// that start the program while other copies may be running elsewhere on the machine use it.
int32_t IxoWIN32Main(const std::function<IxoApp*(const OnlineSettings&)>& createApplication);

constexpr const char* kLockNameVariable = "PLOMIRVEKT_LOCK";
// Set (not empty), the program writes its sound and music requests to standard error.
constexpr const char* kAudioTraceVariable = "PLOMIRVEKT_AUDIO_TRACE";

// Changes to the folder of the running program; false when it cannot be found.
bool IxoWIN32EnterProgramFolder();
