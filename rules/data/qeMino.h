// qeMino and qeMinoList: the kinds of block and the relations between them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/data/qeMinoImage.h"
#include "rules/format/qeObject.h"
#include "rules/lang/qeScriptContext.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

// One kind of block: its kind bits, the numbers scripts read as "mino.d", and what it may turn into.
class qeMino : public qeObject {
public:
    static constexpr int      kFileDCount   = 10; // d-array elements the file gives
    static constexpr int      kKindBits     = 32;
    static constexpr uint16_t kChunkVersion = 2; // the chunk version written by default

    bool hasKindBit(int bit) const;

    // Reads the record after its object letter; the chunk version decides the deal-mutation fields.
    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out, uint16_t chunkVersion = kChunkVersion) const;

    bool         mAnchored           = false;
    uint8_t      mDealMutationChance = 0; // percent
    int          mIndex          = -1; // position in the mino list once numbered; addresses the pair tables
    uint32_t     mKindBits       = 0;
    float        mD[kDArraySize] = {};
    qeMinoImage* mNormalImage    = nullptr;
    qeMinoImage* mLockedImage    = nullptr; // the normal handle when the file names none
    qeMinoImage* mDyingImage     = nullptr; // the locked handle when the file names none
    uint32_t     mDealMutationTarget = 0;
    uint32_t     mMutateTarget       = 0;

    // The names as the file gave them, so a record can be written back; empty when absent.
    std::string mNormalImageName;
    std::string mLockedImageName;
    std::string mDyingImageName;

private:
    bool prepareImage(qeLoadReport& rules, const char* name, void* context, const char* failText,
                      qeMinoImage*& handle);

    std::vector<std::unique_ptr<qeMinoImage>> mOwnedImages;
};

// The rule set's mino list with its relation table over kind bits and the pair tables over minos
// derived from it.
class qeMinoList : public qeObjectList {
public:
    static constexpr int kMaxMinos = 127; // mino indexes are signed bytes

    enum Relation : uint8_t { kJoinAndStick = 1, kStickOnly = 2, kJoinOnly = 3 };

    // The list extension that precedes the first mino.
    bool loadExtension(qeLoadReport& rules, KorPloInputStream& in);
    void emitExtension(QpfWriter& out) const;
    // Numbers the minos and fills the pair tables (the list reader admits at most kMaxMinos).
    void complete();

    const qeMino* find(uint32_t id) const;

    // Directional: the row's mino against the column's. False when either is missing.
    bool joins(const qeMino* a, const qeMino* b) const;
    bool sticks(const qeMino* a, const qeMino* b) const;
    // The same with the cells' values, for the equal-value rules.
    bool joins(const qeMino* a, uint32_t valueA, const qeMino* b, uint32_t valueB) const;
    bool sticks(const qeMino* a, uint32_t valueA, const qeMino* b, uint32_t valueB) const;

    bool                 mStickNeedsEqual                                 = false;
    bool                 mJoinNeedsEqual                                  = false;
    uint8_t              mRelations[qeMino::kKindBits][qeMino::kKindBits] = {};
    int                  mMinoCount                                       = 0;
    std::vector<uint8_t> mJoinTable; // mMinoCount x mMinoCount, row-major
    std::vector<uint8_t> mStickTable;

private:
    bool tableEntry(const std::vector<uint8_t>& table, const qeMino* a, const qeMino* b) const;
};
