// Game-factory fixtures: the run folder's files on the fake platform, a factory over them, a
// display and a game screen that record what the session tells them.
#pragma once

#include "engine/core/IxoHandler.h"
#include "engine/core/IxoResourceMgr.h"
#include "game/factory/ZorIZFactory.h"
#include "game/session/ZorIZGameHudHooks.h"
#include "game/session/ZorIZGameSession.h"
#include "rules/match/qePlayfield.h"
#include "tests/support/PloFakeOS.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The run folder's sub-folder of a resource file, as the platform picks it from the name.
inline std::string runFolderPath(const char* name)
{
    const std::string file   = name;
    const char*       folder = file.find(".ogg") != std::string::npos   ? "SFX"
                               : file.rfind("QPF_", 0) == 0             ? "QPF"
                               : file.find(".qvr") != std::string::npos ? "QVR"
                                                                        : "GFX";
    return std::string(PLO_RUN_DIR) + "/rsrc/" + folder + "/" + file;
}

// The bytes of a run-folder file; empty when it is missing.
inline std::vector<uint8_t> runFolderBytes(const char* name)
{
    std::ifstream in(runFolderPath(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file name the factory's resources read: the rule files, the recorded games and the
// images' files.
inline std::vector<std::string> factoryFileNames()
{
    std::vector<std::string> names;
    for (int32_t id = ZorIZFactory::kFirstId; id <= ZorIZFactory::kLastRecordedGame; ++id)
        names.emplace_back(ZorIZFactory::dataFileName(id));
    int32_t                         count  = 0;
    const ZorIZFactory::ImageEntry* images = ZorIZFactory::images(&count);
    for (int32_t k = 0; k < count; ++k)
        names.emplace_back(images[k].file);
    return names;
}

// A factory whose platform holds the run folder's files: all of them, only the rule files, or
// none.
class FactorySetup {
public:
    enum Files { kAllFiles, kRuleFiles, kNoFiles };

    explicit FactorySetup(Files files = kAllFiles)
    {
        for (const std::string& name : factoryFileNames())
            if (files == kAllFiles || (files == kRuleFiles && name.rfind("QPF_", 0) == 0))
                os.addFile(name, runFolderBytes(name.c_str()));
    }

    PloFakeOS      os;
    IxoResourceMgr manager;
    ZorIZFactory   factory{&manager};
};

// Writes one line per display hook.
class RecordingHud : public ZorIZGameHudHooks {
public:
    std::vector<std::string> calls;

    void onNextPiece() override { calls.emplace_back("onNextPiece"); }
    void onPieceEnterPlay() override { calls.emplace_back("onPieceEnterPlay"); }
    void onLock() override { calls.emplace_back("onLock"); }
    void onHardDrop() override { calls.emplace_back("onHardDrop"); }
    void onHardDropStep() override { calls.emplace_back("onHardDropStep"); }
    void onHold() override { calls.emplace_back("onHold"); }
    void onLevelUp() override { calls.emplace_back("onLevelUp"); }
    void showLineClear(int lines, bool tSpin, bool backToBack, bool combo, int comboCount) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "showLineClear %d %d %d %d %d", lines, tSpin, backToBack, combo,
                      comboCount);
        calls.emplace_back(line);
    }
    void showScoreGain(int delta) override { calls.emplace_back("showScoreGain " + std::to_string(delta)); }
};

// A game screen that keeps the application events it receives, with the session's level
// colour at the moment each arrives.
class RecordingScreen : public IxoHandler {
public:
    RecordingScreen() : IxoHandler(false, false, 1) {}

    struct Event {
        int32_t      id;
        KorPloColour colour;
        int32_t      matchLevel;
    };
    std::vector<Event> events;
    ZorIZGameSession*  session = nullptr;

    void onAppEvent(int32_t eventId) override;
    void update(float) override {}
    void buildScene() override {}
    void hook15() override {}
    void onActivate() override {}
    void onExit() override {}
    void onCovered() override {}
    void onRevealed() override {}
};

inline void RecordingScreen::onAppEvent(int32_t eventId)
{
    KorPloColour colour;
    int32_t      level = -1;
    if (session != nullptr) {
        colour = session->levelColour();
        level  = session->match() != nullptr ? session->match()->level() : -1;
    }
    events.push_back({eventId, colour, level});
}
