// PloTraceListener: an engine listener that writes one text line per call, for pinning behaviour.
#pragma once

#include "rules/data/qeAnimation.h"
#include "rules/match/KorPloEngineListener.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Every call becomes a line: the operation's name and its arguments, seconds with three decimals
// (game times are whole milliseconds), an animation by its id (0 for none). Tests compare the lines, or the
// whole text, with what the rules should report. Header only, so any test executable can use it.
class PloTraceListener : public KorPloEngineListener {
public:
    const std::vector<std::string>& lines() const { return mLines; }
    std::string                     text() const
    {
        std::string all;
        for (const std::string& line : mLines) {
            all += line;
            all += '\n';
        }
        return all;
    }
    void clear() { mLines.clear(); }
    // Lines from position first on (to look at what one step reported).
    std::vector<std::string> since(size_t first) const
    {
        return first < mLines.size() ? std::vector<std::string>(mLines.begin() + first, mLines.end())
                                     : std::vector<std::string>();
    }

    void onScriptEvent(const char* text, const qeScriptContext*) override
    {
        add("onScriptEvent %s", text ? text : "");
    }
    void onScriptSend(uint32_t nameHash, int count, const float* values) override
    {
        std::string v;
        for (int k = 0; k < count && k < 2 && values; ++k) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " %.3f", values[k]);
            v += buf;
        }
        add("onScriptSend %08x %d%s", nameHash, count, v.c_str());
    }
    void onWon() override { add("onWon"); }
    void onLost() override { add("onLost"); }
    void onPieceLocked(int column, int row, int direction, float seconds) override
    {
        add("onPieceLocked %d %d %d %.3f", column, row, direction, seconds);
    }
    void onHoldDone() override { add("onHoldDone"); }
    void onHold(int heldDirection, float seconds) override { add("onHold %d %.3f", heldDirection, seconds); }
    void onFieldReset() override { add("onFieldReset"); }
    void onLevelAdvance() override { add("onLevelAdvance"); }
    void onCellClearStart(int x, int y, float seconds) override
    {
        add("onCellClearStart %d %d %.3f", x, y, seconds);
    }
    void onCellAnimationStart(int x, int y, qeAnimation* animation, float seconds) override
    {
        add("onCellAnimationStart %d %d %u %.3f", x, y, animation ? animation->id() : 0u, seconds);
    }
    void onIterateLimit() override { add("onIterateLimit"); }
    void onMatchStart() override { add("onMatchStart"); }
    void onGameEnd(int won, float seconds) override { add("onGameEnd %d %.3f", won, seconds); }
    void onLevelStart(int level) override { add("onLevelStart %d", level); }
    void onLevelEnd(int level, float seconds) override { add("onLevelEnd %d %.3f", level, seconds); }
    void onPieceSpawned() override { add("onPieceSpawned"); }
    void onMoveLeft() override { add("onMoveLeft"); }
    void onMoveRight() override { add("onMoveRight"); }
    void onRotateRight() override { add("onRotateRight"); }
    void onRotateLeft() override { add("onRotateLeft"); }
    void onPieceStep() override { add("onPieceStep"); }
    void onSoftDropStep() override { add("onSoftDropStep"); }
    void onHardDropStep() override { add("onHardDropStep"); }

    // Lets a test put its own marks between the engine's lines.
    void note(const std::string& text) { mLines.push_back("# " + text); }

private:
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...)
    {
        char    buf[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        mLines.emplace_back(buf);
    }

    std::vector<std::string> mLines;
};
