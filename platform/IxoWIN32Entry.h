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
// Mesa's software renderer (llvmpipe) starts one drawing thread per core and wakes them all for
// every frame; a frame of this game is small enough that waking them costs more than they save,
// so the drawing stays on the main thread (it measured the least processor time a frame). Only
// that renderer reads the variable, and a value the user set stays.
constexpr const char* kRendererThreadsVariable = "LP_NUM_THREADS";
constexpr const char* kRendererThreads         = "0";
// Allocations of this size and above get mappings of their own (glibc's first threshold).
constexpr int kLargeAllocation = 128 * 1024;
// Free bytes at the top of the heap that malloc keeps for the next frame.
constexpr int kHeapTopKept = 4 * 1024 * 1024;

// Changes to the folder of the running program; false when it cannot be found.
bool IxoWIN32EnterProgramFolder();
