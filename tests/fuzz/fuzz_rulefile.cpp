// Fuzz target: rule files through the container reader, and list chunks whose records carry
// expressions and scripts, which are then evaluated and run.
// Input: a mode byte (even: a whole rule file; odd: one list chunk from its header on), then
// the bytes.
#include "rules/format/KorPloMemoryReader.h"
#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScript.h"
#include "rules/match/qeRuleSet.h"

#include <cstdint>
#include <vector>

namespace {

// A record of the usual shape: the prefix, an expression, a script and a count.
class FuzzRecord : public qeObject {
public:
    qeExpression expression;
    qeScript     script;

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/, void* /*context*/)
    {
        loadPrefix(in);
        expression.load(in);
        script.load(in);
        if (in.readU8() == 0xFF)
            return rules.fail("record %u refused", unsigned(id()));
        return true;
    }
};

struct FuzzHost : qeScriptHost {
    uint32_t state = 1;
    float    readVariable(const qeScriptContext&, qeVariableKind kind, uint8_t index) override
    {
        state = state * 1103515245u + 12345u;
        if (kind == kVarRandom)
            return qeExpression::randomFromDraw((state >> 16) & 0x7FF);
        return float(int32_t(state)) / float(index + 1);
    }
};

const qeListChunk kChunk = {'r', "fuzz", "new FuzzRecord failed"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // An exactly sized copy, so any read past the end is caught.
    std::vector<uint8_t> block(data + 1, data + size);
    KorPloMemoryReader   in(block.data(), uint32_t(block.size()));
    qeRuleSet            rules;
    if ((data[0] & 1) == 0) {
        rules.load(in, nullptr);
        return 0;
    }
    qeObjectList list;
    rules.loadList<FuzzRecord>(in, list, kChunk, nullptr);
    FuzzHost        host;
    float           localD[kDArraySize] = {};
    qeScriptContext context;
    context.localD = localD;
    context.host   = &host;
    for (qeObject* object = list.first(); object != nullptr; object = object->next()) {
        auto* record = static_cast<FuzzRecord*>(object);
        record->expression.evaluate(context, 1);
        record->expression.evaluate(context, 1000);
        record->script.run(context);
    }
    return 0;
}
