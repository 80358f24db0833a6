// QpfWriter: writes rule files in the container format that qeRuleSet::load reads.
#include "rules/format/QpfWriter.h"

#include "rules/format/qeTag.h"

#include <bit>
#include <cstring>

// Appends values to one growing byte vector: wider integers split into halves down to single
// bytes, high half first, and floats, flags, tags and texts go out through those. A bad tag or an
// overlong text does not stop the writing but clears a flag that stays cleared, so ok() can be
// asked once at the end. Nothing already written is patched, so calls must come in file order.
void QpfWriter::u8(uint8_t value)
{
    mData.push_back(value);
}

void QpfWriter::u16(uint16_t value)
{
    u8(uint8_t(value >> 8));
    u8(uint8_t(value));
}

void QpfWriter::u32(uint32_t value)
{
    u16(uint16_t(value >> 16));
    u16(uint16_t(value));
}

void QpfWriter::f32(float value)
{
    u32(std::bit_cast<uint32_t>(value));
}

void QpfWriter::mask32(uint32_t mask)
{
    for (int bit = 0; bit < 32; ++bit)
        boolean(((mask >> bit) & 1u) != 0);
}

void QpfWriter::bytes(const void* data, size_t size)
{
    const uint8_t* from = static_cast<const uint8_t*>(data);
    mData.insert(mData.end(), from, from + size);
}

void QpfWriter::tag(const char* fourCharacters)
{
    // Four bytes go out even for a bad tag, so what follows keeps its offset: "ab" is padded with
    // two spaces.
    size_t length = fourCharacters != nullptr ? std::strlen(fourCharacters) : 0;
    if (length != 4)
        mOk = false;
    for (size_t i = 0; i < 4; ++i)
        u8(i < length ? uint8_t(fourCharacters[i]) : uint8_t(' '));
}

void QpfWriter::str8(const std::string& text)
{
    size_t length = text.size();
    // The cut length serves both the prefix and the copy: a 300-byte text becomes 0xFF and 255
    // bytes.
    if (length > 0xFF) {
        mOk    = false;
        length = 0xFF;
    }
    u8(uint8_t(length));
    bytes(text.data(), length);
}

void QpfWriter::str16(const std::string& text)
{
    size_t length = text.size();
    if (length > 0xFFFF) {
        mOk    = false;
        length = 0xFFFF;
    }
    u16(uint16_t(length));
    bytes(text.data(), length);
}

void QpfWriter::magic()
{
    u32(kQpfMagic);
}

void QpfWriter::beginList(const char* listTag, uint16_t chunkVersion)
{
    tag(listTag);
    u8(0);
    u32(0);
    u16(chunkVersion);
}

void QpfWriter::endList()
{
    u8(kQpfListEnd);
}

void QpfWriter::objectPrefix(const char* name, uint32_t id, uint8_t objectVersion)
{
    u8(objectVersion);
    // Must agree with the version test in qeObject::loadPrefix, or the name would be read from the
    // wrong offset.
    if (objectVersion >= 2)
        u32(0);
    str8(name != nullptr ? name : "");
    u32(id);
}

void QpfWriter::finish()
{
    u32(kQpfEndTag);
    mData.insert(mData.end(), kEndPadding, 0);
}
