// IxoWIN32Entry: the program's entry: one copy at a time, then the engine's program body.
#include "platform/IxoWIN32Entry.h"

#include "engine/core/IxoAppGlue.h"
#include "online/OnlineSettings.h"
#include "platform/IxoWIN32App.h"
#include "platform/IxoWIN32AudioPlayer.h"

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>

// Prepares the process and then runs the engine's program body. The working folder is changed
// first, because relative paths such as the profile store's root depend on it, and the lock is
// taken before any settings, audio or window exist. The engine receives two factories that read
// local variables of IxoWIN32Main by reference, which works because appMain is called while they
// are still in scope.
bool IxoWIN32EnterProgramFolder()
{
    char          path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink adds no terminating zero, so the text is built from the returned length.
    if (length <= 0)
        return false;
    std::string  folder(path, static_cast<size_t>(length));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return false;
    // "/opt/game/run" has its last slash at 9 and becomes "/opt/game"; "/run" has it at 0 and
    // keeps one character, "/".
    folder.resize(slash == 0 ? 1 : slash);
    return chdir(folder.c_str()) == 0;
}

int32_t IxoWIN32Main(const std::function<IxoApp*(const OnlineSettings&)>& createApplication)
{
    // A peer that hangs up must end a transfer, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread starts: the driver reads it when it loads.
    setenv(kRendererThreadsVariable, kRendererThreads, 0);
    // Loading passes every image file and sound through large buffers that are let go once the
    // driver and the audio library hold their own copies. A fixed threshold keeps such buffers
    // in mappings of their own, which go back to the system when freed; the default threshold
    // grows with the first ones freed and leaves the later ones as holes in the heap.
    mallopt(M_MMAP_THRESHOLD, kLargeAllocation);
    // The renderer takes about a megabyte of small blocks for a menu frame and frees them at its
    // end; with the default trim threshold the heap's top went back to the system after every
    // frame and came back as some 300 page faults in the next.
    mallopt(M_TRIM_THRESHOLD, kHeapTopKept);
    IxoWIN32EnterProgramFolder();

    const char*           lockName = std::getenv(kLockNameVariable);
    IxoSingleInstanceLock lock(lockName != nullptr && *lockName != 0
                                   ? std::string(lockName)
                                   : IxoSingleInstanceLock::nameForUser(getuid()));
    if (lock.acquire() != IxoSingleInstanceLock::kAcquired)
        return 0;

    const OnlineSettings settings    = OnlineSettings::load(OnlineSettings::kFileName);
    bool                 setupFailed = false;
    IxoAppParts          parts;
    parts.createPlatform = [&]() -> IxoOS* {
        IxoWIN32Config config;
        config.newCall     = IxoWIN32ServiceCalls::ServiceCallFactory(settings);
        config.siteRoot    = settings.siteRoot;
        config.setupFailed = &setupFailed;
        config.audio       = std::make_unique<IxoWIN32AudioPlayer>();
        const char* trace  = std::getenv(kAudioTraceVariable);
        config.traceAudio  = trace != nullptr && *trace != 0;
        return CreateIxoWIN32App(IxoWIN32Host::System(), std::move(config));
    };
    parts.createApplication = [&] { return createApplication(settings); };
    appMain(parts);
    lock.release();
    return setupFailed ? 1 : 0;
}
