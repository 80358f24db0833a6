// qeMino and qeMinoList: the kinds of block and the relations between them.
#include "rules/data/qeMino.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

namespace {

// Loads and writes the kinds of block and answers which ordered pairs of them join or stick. The
// list extension brings a relation code for each pair of kind bits, and each record brings its
// mino's kind bits. Once the records are in, complete() combines the two into one byte per mino
// pair, and the queries merely index those tables. Changing the list, the kind bits or the
// relations therefore needs another complete() before the answers follow.
constexpr uint32_t kNameCapacity        = 256; // fixed-capacity name reads
constexpr uint16_t kDealMutationVersion = 2;   // chunk version that adds the deal-mutation fields

} // namespace

bool qeMino::hasKindBit(int bit) const
{
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    return bit >= 0 && bit < kKindBits && (mKindBits >> bit) & 1u;
}

bool qeMino::prepareImage(qeLoadReport& rules, const char* name, void* context, const char* failText,
                          qeMinoImage*& handle)
{
    auto image = std::make_unique<qeMinoImage>();
    if (!image->prepare(name, context))
        return rules.fail(failText, name);
    // The raw handle stays valid after the move, since the vector takes over ownership while the
    // image keeps its address. On failure the handle is left as it was.
    handle = image.get();
    mOwnedImages.push_back(std::move(image));
    return true;
}

bool qeMino::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context)
{
    if (!loadPrefix(in))
        return false;
    mKindBits = 0;
    // Each kind bit is stored as its own boolean, lowest first: true at positions 0 and 3 alone
    // gives 1 + 8 = 9.
    for (int bit = 0; bit < kKindBits; ++bit)
        if (in.readBool())
            mKindBits |= 1u << bit;
    for (int i = 0; i < kFileDCount; ++i)
        mD[i] = in.readFloat();

    char name[kNameCapacity + 1];
    if (!in.readString8(name, kNameCapacity))
        return rules.fail("failed to read mino image name");
    mNormalImageName = name;
    if (!prepareImage(rules, name, context, "preparing a mino image '%s' failed", mNormalImage))
        return false;

    // The fallbacks chain, so the order matters: locked starts as normal, and dying later starts
    // as whatever locked became. A record naming only a normal and a locked image dies with the
    // locked one. The cleared name makes emit write "absent" again.
    mLockedImage = mNormalImage;
    mLockedImageName.clear();
    if (in.readBool()) {
        if (!in.readString8(name, kNameCapacity))
            return rules.fail("failed to read mino image name");
        mLockedImageName = name;
        if (!prepareImage(rules, name, context, "preparing a mino locked image '%s' failed", mLockedImage))
            return false;
    }
    mDyingImage = mLockedImage;
    mDyingImageName.clear();
    if (in.readBool()) {
        if (!in.readString8(name, kNameCapacity))
            return rules.fail("failed to read mino image name");
        mDyingImageName = name;
        if (!prepareImage(rules, name, context, "preparing a mino dying image '%s' failed", mDyingImage))
            return false;
    }

    mAnchored           = in.readBool();
    mDealMutationTarget = 0;
    mDealMutationChance = 0;
    // Older records lack these two fields. The zeros set above then stand, and dealMutation in
    // qePlomirino treats target 0 as no mutation.
    if (chunkVersion >= kDealMutationVersion) {
        mDealMutationTarget = in.readU32();
        mDealMutationChance = in.readU8();
    }
    mMutateTarget = in.readU32();
    return true;
}

void qeMino::emit(QpfWriter& out, uint16_t chunkVersion) const
{
    emitPrefix(out);
    for (int bit = 0; bit < kKindBits; ++bit)
        out.boolean(hasKindBit(bit));
    for (int i = 0; i < kFileDCount; ++i)
        out.f32(mD[i]);
    out.str8(mNormalImageName);
    // Presence is judged by the name, because the handle is set even when it is only borrowed from
    // the normal image.
    out.boolean(!mLockedImageName.empty());
    if (!mLockedImageName.empty())
        out.str8(mLockedImageName);
    out.boolean(!mDyingImageName.empty());
    if (!mDyingImageName.empty())
        out.str8(mDyingImageName);
    out.boolean(mAnchored);
    if (chunkVersion >= kDealMutationVersion) {
        out.u32(mDealMutationTarget);
        out.u8(mDealMutationChance);
    }
    out.u32(mMutateTarget);
}

bool qeMinoList::loadExtension(qeLoadReport& rules, KorPloInputStream& in)
{
    mStickNeedsEqual = in.readBool();
    mJoinNeedsEqual  = in.readBool();
    // The table is 32 x 32 = 1024 raw bytes, with the first mino's kind bit as row and the
    // second's as column.
    if (!in.readBytes(mRelations, sizeof mRelations))
        return rules.fail("premature end of the mino relation table");
    return true;
}

void qeMinoList::emitExtension(QpfWriter& out) const
{
    out.boolean(mStickNeedsEqual);
    out.boolean(mJoinNeedsEqual);
    out.bytes(mRelations, sizeof mRelations);
}

void qeMinoList::complete()
{
    std::vector<const qeMino*> minos;
    int                        index = 0;
    for (qeObject* object = first(); object; object = object->next()) {
        auto* mino   = static_cast<qeMino*>(object);
        // Numbers follow list order from 0. A mino appended afterwards keeps -1 and relates to
        // nothing until the list is completed again.
        mino->mIndex = index++;
        minos.push_back(mino);
    }
    mMinoCount = index;
    mJoinTable.assign(size_t(index) * index, 0);
    mStickTable.assign(size_t(index) * index, 0);
    for (int a = 0; a < index; ++a) {
        for (int b = 0; b < index; ++b) {
            bool join  = false;
            bool stick = false;
            for (int i = 0; i < qeMino::kKindBits; ++i) {
                if (!minos[a]->hasKindBit(i))
                    continue;
                for (int j = 0; j < qeMino::kKindBits; ++j) {
                    if (!minos[b]->hasKindBit(j))
                        continue;
                    // Results accumulate over all pairs of set bits: if one pair has code 2 and
                    // another code 3, the minos both stick and join. Other codes add nothing, and
                    // a mino without kind bits relates to no mino.
                    uint8_t code = mRelations[i][j];
                    join         = join || code == kJoinAndStick || code == kJoinOnly;
                    stick        = stick || code == kJoinAndStick || code == kStickOnly;
                }
            }
            // With 3 minos, pair (2, 1) lands at 2 * 3 + 1 = 7 and pair (1, 2) at 5. They may
            // differ, as the relation table need not be symmetric.
            mJoinTable[size_t(a) * index + b]  = join;
            mStickTable[size_t(a) * index + b] = stick;
        }
    }
}

const qeMino* qeMinoList::find(uint32_t id) const
{
    // Id 0 means "no mino" in every record that names one.
    return id ? findById<const qeMino>(id) : nullptr;
}

bool qeMinoList::tableEntry(const std::vector<uint8_t>& table, const qeMino* a, const qeMino* b) const
{
    if (!a || !b)
        return false;
    // A mino outside the completed tables (a list not completed yet) relates to nothing.
    if (a->mIndex < 0 || a->mIndex >= mMinoCount || b->mIndex < 0 || b->mIndex >= mMinoCount)
        return false;
    return table[size_t(a->mIndex) * mMinoCount + b->mIndex] != 0;
}

bool qeMinoList::joins(const qeMino* a, const qeMino* b) const
{
    return tableEntry(mJoinTable, a, b);
}

bool qeMinoList::sticks(const qeMino* a, const qeMino* b) const
{
    return tableEntry(mStickTable, a, b);
}

bool qeMinoList::joins(const qeMino* a, uint32_t valueA, const qeMino* b, uint32_t valueB) const
{
    // Equal values are an extra condition only: the pair must still be related in the table.
    if (mJoinNeedsEqual && valueA != valueB)
        return false;
    return joins(a, b);
}

bool qeMinoList::sticks(const qeMino* a, uint32_t valueA, const qeMino* b, uint32_t valueB) const
{
    if (mStickNeedsEqual && valueA != valueB)
        return false;
    return sticks(a, b);
}
