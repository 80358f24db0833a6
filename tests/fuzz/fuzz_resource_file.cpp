// Fuzz target: the resource layer on disk. The input is written as a resource file of the run
// folder (a packed image, a packed rule file or a recorded game, by its first byte), read through
// the platform's file operations by the engine's file reader step by step, unpacked, and handed
// to the image reader or the rules engine as the game does.
#include "engine/core/IxoOS.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoBMPTexture.h"
#include "engine/resource/IxoFileData.h"
#include "platform/IxoWIN32App.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "tests/fuzz/PloFuzzWorkDir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kMaxSteps = 64;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PloFuzzWorkDir work;
    PloFuzzWorkDir::Run   inside(work);
    static IxoWIN32App    platform{IxoWIN32Host{}, IxoWIN32Config{}};
    IxoOS::cInstance = &platform;
    if (size < 1)
        return 0;
    static const char* const kNames[]   = {"logo.gvr", "QPF_m.gvr", "pv00.qvr"};
    static const char* const kFolders[] = {"GFX", "QPF", "QVR"};
    const int                kind       = data[0] % 3;
    std::filesystem::create_directories(std::string("rsrc/") + kFolders[kind]);
    const std::string path = std::string("rsrc/") + kFolders[kind] + "/" + kNames[kind];
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), long(size - 1));

    IxoString   name(kNames[kind], 0);
    IxoFileData file(&name, kind != 2);
    file.startRead(IxoFileData::kWholeFile);
    int32_t status = IxoFileData::kReading;
    for (int step = 0; step < kMaxSteps && status == IxoFileData::kReading; ++step)
        status = file.status();
    if (status != IxoFileData::kDone) {
        require(file.buffer().size() == 0);
        return 0;
    }
    require(size_t(file.buffer().size()) == size - 1);
    if (kind == 0) {
        for (bool strip : {false, true}) {
            IxoBMPTexture texture(&file.buffer(), strip, false);
            require(texture.usable() || texture.frameCount() == 0);
        }
    } else if (kind == 1) {
        qeHeadlessMatch match;
        match.load(file.buffer().data(), size_t(file.buffer().size()));
    }
    return 0;
}
