// Fuzz target: arbitrary bytes loaded as a rule file, then the rule data's own operations run
// over whatever loaded.
#include <cstddef>
#include <cstdint>

#include "rules/data/qeRandomSource.h"
#include "rules/format/KorPloMemoryReader.h"
#include "rules/match/qeRuleSet.h"

namespace {

// Draws from the input's own bytes, so mutation paths are explored too.
class ByteRandom : public qeRandomSource {
public:
    ByteRandom(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    int nextRandom() override
    {
        // With no input bytes the modulo below would divide by zero, so each draw is 0.
        if (mSize == 0)
            return 0;
        // A draw has 11 bits, 0 to 2047: all eight of one byte, then the top three of the next.
        // Bytes 0x12 and 0xE0 give 144 | 7 = 151. The indexes wrap, so a short input repeats its
        // draws instead of running out.
        int draw = (mData[mNext % mSize] << 3 | mData[(mNext + 1) % mSize] >> 5) & 2047;
        mNext += 2;
        return draw;
    }

private:
    const uint8_t* mData;
    size_t         mSize;
    size_t         mNext = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Up to 1 MiB is taken, which also keeps the cast of the size to 32 bits lossless.
    if (size > (1u << 20))
        return 0;
    KorPloMemoryReader reader(data, uint32_t(size));
    qeRuleSet          rules;
    // The result is not looked at: the loops below walk whatever the lists hold, also after a
    // refused file.
    rules.load(reader, nullptr);

    ByteRandom random(data, size);
    for (qeObject* o = rules.mPieces.first(); o; o = o->next()) {
        auto* piece = static_cast<qePlomirino*>(o);
        auto  copy  = qePlomirino::copyForPlay(*piece, rules.mMinos, random);
        for (int d = 0; d < qePlomirino::kDirections; ++d) {
            copy->extent(d);
            for (int k = 0; k < qePlomirino::kMarkSlots; ++k)
                copy->rotationShift(d, (d + 1) % qePlomirino::kDirections, k);
        }
    }
    for (qeObject* o = rules.mShapes.first(); o; o = o->next()) {
        auto* shape   = static_cast<qeShape*>(o);
        int   covered = 0;
        shape->forEachCovered(3, 5, 10, 40, [&](int, int) { ++covered; });
        // The test pattern is a checkerboard: (1, 1) counts as filled, (1, 2) does not.
        shape->filled(-2, 39, 10, 40, [](int x, int y) { return (x + y) % 2 == 0; });
    }
    for (qeObject* o = rules.mTrash.first(); o; o = o->next()) {
        auto* block = static_cast<qeTrash*>(o);
        // Both loops go one cell past each edge, so a 2 by 3 block is asked for 4 * 5 = 20 cells.
        for (int y = -1; y <= block->mHeight; ++y)
            for (int x = -1; x <= block->mWidth; ++x)
                block->minoAt(x, y);
    }
    for (qeObject* o = rules.mSequences.first(); o; o = o->next()) {
        auto* sequence = static_cast<qeSequence*>(o);
        // Nothing else bounds this loop; it ends when the sequence returns 0.
        while (sequence->next() != 0) {
        }
    }
    qeScriptContext context;
    for (qeObject* o = rules.mEvents.first(); o; o = o->next())
        static_cast<qeCustomEvent*>(o)->check(context, 10.0f, 2.0f);
    rules.mControls.holdEnabled(context);
    rules.mControls.hardDropEnabled(context);
    return 0;
}
