// qeRuleModel: a rule file as the compiler understands it, between the source and the writers.
#include "tools/rulec/qeRuleModel.h"

const char* const qeModelPieceEvents::kNames[kCount] = {"generated",  "move-ok",   "move-bad",  "rotate-ok",
                                                        "rotate-bad", "step",      "soft-drop", "soft-step",
                                                        "hard-drop",  "hard-step", "touchdown", "lock"};

const char* const qeModelPhase::kNames[kCount] = {"generation", "falling", "lock",      "pattern",
                                                  "iterate",    "animate", "eliminate", "solidify",
                                                  "gravity",    "complete"};

std::string qeModelScript::text() const
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\r'; // the engine separates script lines by CR alone
        out += lines[i];
    }
    return out;
}
