// The four mode rule files as the build wrote them into the run folder, for the mode tests.
#pragma once

#include "rules/format/KorPloMemoryReader.h"
#include "rules/match/qeRuleSet.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct ModeRuleFile {
    const char* name;
    const char* file;
};
inline constexpr ModeRuleFile kModeRuleFiles[] = {
    {"marathon", "QPF_m.gvr"}, {"challenge", "QPF_c.gvr"}, {"sprint", "QPF_s.gvr"}, {"master", "QPF_ms.gvr"}};

// The packed bytes of a rule file of the run folder (empty when it is missing).
inline std::vector<uint8_t> modeRuleBytes(const char* file)
{
    std::ifstream in(std::string(PLO_RUN_DIR) + "/rsrc/QPF/" + file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Unpacked (every byte is stored as 255 - b) and loaded.
inline bool loadModeRules(const char* file, qeRuleSet& rules)
{
    std::vector<uint8_t> bytes = modeRuleBytes(file);
    if (bytes.empty())
        return false;
    for (uint8_t& b : bytes)
        b = uint8_t(255 - b);
    KorPloMemoryReader reader(bytes.data(), uint32_t(bytes.size()));
    return rules.load(reader, nullptr);
}
