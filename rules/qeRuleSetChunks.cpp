// qeRuleSet chunk table: which loader reads each top-level chunk of a rule file.
#include "rules/qeRuleSet.h"

#include "rules/KorPloInputStream.h"

// Every record issue adds its chunk here: case qeTag("mino"): return loadMinos(in, context);
bool qeRuleSet::loadChunk(uint32_t tag, KorPloInputStream& /*in*/, void* /*context*/, bool& known)
{
    switch (tag) {
    default:
        known = false;
        return false;
    }
}
