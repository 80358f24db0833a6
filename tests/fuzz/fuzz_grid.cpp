// Fuzz target: the grid operations of the match in an order and with arguments the input
// chooses, on a field whose size the input chooses too.
// Input: width byte, height byte, seed byte, then operations of three bytes (op, a, b).
#include "rules/data/qeMino.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePlayfield.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Arguments reach a little beyond the field on every side.
int coordinate(uint8_t byte, int size)
{
    return static_cast<int>(byte % static_cast<unsigned>(size + 4)) - 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int     width  = data[0] % 24;
    const int     height = data[1] % 48;
    static qeMino minos[3];
    qePlayfield   field(nullptr, width, height, 0);
    field.seedRandom(data[2]);
    for (size_t i = 3; i + 2 < size; i += 3) {
        const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
        const int     x = coordinate(a, width), y = coordinate(b, height);
        const qeMino* mino = (b % 4 == 3) ? nullptr : &minos[b % 4];
        switch (op % 20) {
        case 0:
            field.setCell(x, y, mino, a, b, a);
            break;
        case 1:
            field.killCell(x, y);
            break;
        case 2:
            field.walkKill(x, y);
            break;
        case 3:
            field.walkMark(x, y);
            break;
        case 4:
            field.walkSetMino(x, y, mino, a, b, b);
            break;
        case 5:
            field.removeRow(coordinate(a, height));
            break;
        case 6:
            require(field.pushUp() == height - 1);
            break;
        case 7:
            field.shiftField(a % 6 - 1);
            break;
        case 8:
            field.rotateField(a % 6 - 1);
            break;
        case 9:
            field.fillGarbageTemplate(coordinate(a, width), mino);
            break;
        case 10:
            field.insertGarbageRow();
            break;
        case 11:
            field.clearMarks(a & 1, a & 2);
            break;
        case 12:
            field.clearMatched();
            field.clearFresh();
            break;
        case 13:
            field.updateJoins();
            break;
        case 14:
            field.mutateCell(x, y, a);
            break;
        case 15:
            field.rowsSettled();
            break;
        case 16:
            field.clearRowOffsets();
            break;
        case 17: {
            const int index = static_cast<int8_t>(a);
            field.setD(index, b);
            require(field.getD(index) == ((index >= 0 && index < 100) ? float(b) : 0.0f));
            break;
        }
        case 18: // stick links in the directions the byte names, for the walks
            if (qeCell* cell = field.cellAt(x, y))
                cell->mStickMask = a;
            break;
        case 19:
            require(field.stackHeight() >= 0 && field.stackHeight() <= height);
            break;
        }
    }
    for (int y = 0; y < height; ++y)
        require(field.rowOffset(y) >= 0);
    return 0;
}
