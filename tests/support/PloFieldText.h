// PloFieldText: small playfields written and read as rows of text, for rules tests.
#pragma once

#include "rules/data/qeMino.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePlayfield.h"

#include <string>
#include <vector>

// Twenty-six test minos 'A'..'Z' with ids 1..26. In field text '.' is an empty cell and a
// letter a cell holding that mino; rows are given from row 0 (the top) down.
struct PloTestMinos {
    qeMino mMinos[26];

    PloTestMinos()
    {
        for (int k = 0; k < 26; ++k) {
            mMinos[k].setId(static_cast<uint32_t>(k + 1));
            mMinos[k].mIndex = k;
        }
    }
    const qeMino* operator[](char letter) const { return &mMinos[letter - 'A']; }
    char          letterOf(const qeMino* mino) const
    {
        for (int k = 0; k < 26; ++k)
            if (mino == &mMinos[k])
                return static_cast<char>('A' + k);
        return mino ? '?' : '.';
    }

    // Sets the cells of the rows (value 0, both masks 0) starting at firstRow.
    void fill(qePlayfield& field, const std::vector<std::string>& rows, int firstRow = 0) const
    {
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) {
                qeCell* cell = field.cellAt(static_cast<int>(x), firstRow + static_cast<int>(y));
                if (!cell)
                    continue;
                cell->reset();
                if (rows[y][x] != '.')
                    cell->set((*this)[rows[y][x]], 0);
            }
    }
    // The field's rows as text.
    std::vector<std::string> rows(const qePlayfield& field) const
    {
        std::vector<std::string> out;
        for (int y = 0; y < field.height(); ++y) {
            std::string row;
            for (int x = 0; x < field.width(); ++x)
                row += letterOf(field.cellAt(x, y)->mMino);
            out.push_back(row);
        }
        return out;
    }
    // One character per cell for the flag: '#' set, '.' clear.
    static std::vector<std::string> flagRows(const qePlayfield& field, uint8_t flag)
    {
        std::vector<std::string> out;
        for (int y = 0; y < field.height(); ++y) {
            std::string row;
            for (int x = 0; x < field.width(); ++x)
                row += field.cellAt(x, y)->hasFlag(flag) ? '#' : '.';
            out.push_back(row);
        }
        return out;
    }
};
