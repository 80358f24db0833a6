// A started match on a small rule set built in code, for the tests of patterns, gravity, the
// field phases and the script operations: fields written as text, a context to run scripts in,
// and the listener's calls with send names spelled out.
#pragma once

#include "tests/support/PloTraceListener.h"

#include "rules/format/qeNameHash.h"
#include "rules/lang/qeScript.h"
#include "rules/match/qePattern.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Minos 'A'..'E' with ids 1..5. A, B and C are kind 1; D and E are kind 2. Field text: '.' empty,
// a letter that mino; values: a digit per cell, or none (value 0).
struct FieldRules {
    static constexpr int cMinos = 5;

    qeRuleSet                    rules;
    qePlayer                     player;
    PloTraceListener             trace;
    std::unique_ptr<qePlayfield> match;
    qeScriptContext              context;
    std::vector<std::string>     sendNames = {"b", "p", "e", "v", "l"};

    FieldRules(int width, int height)
    {
        for (int k = 0; k < cMinos; ++k) {
            auto* mino = new qeMino;
            mino->setId(static_cast<uint32_t>(k + 1));
            const char name[2] = {static_cast<char>('a' + k), '\0'};
            mino->setName(name);
            mino->mKindBits = k < 3 ? 1u : 2u;
            rules.mMinos.append(mino);
        }
        rules.mMinos.complete();
        rules.mPlayfieldData.mWidth  = width;
        rules.mPlayfieldData.mHeight = height;
        rules.mGameData.mQueueLength = 3;
    }

    // Creates and starts the match once the rules are complete; the trace starts empty.
    qePlayfield& start(bool startFlag = false)
    {
        match = rules.createPlayfield();
        match->startMatch(&player, &trace, 1, startFlag, 0);
        trace.clear();
        context           = qeScriptContext{};
        context.phaseD    = match->phaseD();
        context.player    = &player;
        context.playfield = match.get();
        context.host      = match.get();
        return *match;
    }

    const qeMino* mino(char letter) const
    {
        return rules.mMinos.find(static_cast<uint32_t>(letter - 'A' + 1));
    }

    void fill(const std::vector<std::string>& rows, const std::vector<std::string>& values = {})
    {
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) {
                qeCell* cell = match->cellAt(static_cast<int>(x), static_cast<int>(y));
                if (!cell)
                    continue;
                cell->reset();
                const int value = y < values.size() && x < values[y].size() ? values[y][x] - '0' : 0;
                if (rows[y][x] != '.')
                    cell->set(mino(rows[y][x]), value);
            }
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int y = 0; y < match->height(); ++y) {
            std::string row;
            for (int x = 0; x < match->width(); ++x) {
                const qeCell* cell = match->cellAt(x, y);
                row += cell->hasMino() ? static_cast<char>('A' + cell->minoId() - 1) : '.';
            }
            out.push_back(row);
        }
        return out;
    }

    std::vector<std::string> flags(uint8_t flag) const
    {
        std::vector<std::string> out;
        for (int y = 0; y < match->height(); ++y) {
            std::string row;
            for (int x = 0; x < match->width(); ++x)
                row += match->cellAt(x, y)->hasFlag(flag) ? '#' : '.';
            out.push_back(row);
        }
        return out;
    }

    // Runs a script text in the context.
    void run(const std::string& text)
    {
        qeScript script;
        script.compileText(text.c_str());
        script.run(context);
    }

    // The trace with the hashes of the send names written as the names.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> out;
        for (std::string line : trace.lines()) {
            for (const std::string& name : sendNames) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%08x", nameHash(name.c_str()));
                const std::string from = std::string("onScriptSend ") + hex;
                if (line.rfind(from, 0) == 0)
                    line = "send " + name + line.substr(from.size());
            }
            out.push_back(line);
        }
        return out;
    }

    // The groups the patterns reported through "b" (begin) and "p" (per mino with its x and y),
    // as "x,y x,y|x,y ..." in report order.
    std::string groups() const
    {
        std::string out;
        for (const std::string& line : calls()) {
            int x = 0, y = 0;
            if (line.rfind("send b", 0) == 0) {
                out += out.empty() ? "" : "|";
                out += "[";
            } else if (std::sscanf(line.c_str(), "send p 2 %d.000 %d.000", &x, &y) == 2) {
                if (!out.empty() && out.back() != '[')
                    out += " ";
                out += std::to_string(x) + "," + std::to_string(y);
            } else if (line.rfind("send e", 0) == 0) {
                out += "]";
            }
        }
        return out;
    }
};

// A recursive pattern that reports its groups for FieldRules::groups.
inline qePatternRecursive* addRowsPattern(qeRuleSet& rules, const char* name, int8_t code,
                                          const char* minCount, uint32_t mask = 1,
                                          uint8_t distinct = qePattern::kNoDistinctTest, bool enabled = true)
{
    auto* pattern = new qePatternRecursive;
    pattern->setName(name);
    pattern->setId(static_cast<uint32_t>(rules.mPatterns.count() + 1));
    pattern->mEnabled       = enabled;
    pattern->mMinoMask      = mask;
    pattern->mDistinctCount = distinct;
    pattern->mDirectionCode = code;
    pattern->mDirections    = qePatternRecursive::directionsOf(code);
    pattern->mMinCount.compileText(minCount);
    pattern->mBegin.compileText("send \"b\"");
    pattern->mPerMino.compileText("send \"p\",mino.x,mino.y");
    pattern->mEnd.compileText("send \"e\"");
    rules.mPatterns.append(pattern);
    return pattern;
}
