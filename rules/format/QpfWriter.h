// QpfWriter: writes rule files in the container format that qeRuleSet::load reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds a rule file in memory, big-endian like the reader. The tests build their fixtures with
// it and the rule compiler writes the game's rule files with it. Each record class has an emit
// beside its load that writes the same fields in the same order.
//
//     QpfWriter out;
//     out.magic();
//     out.beginList("snds", 1);
//     out.letter('s'); sound.emit(out);
//     out.endList();
//     out.finish();                 // end tag and padding
//
// A text too long for its length field is cut to fit and marks the writer not ok().
class QpfWriter {
public:
    // Bytes after the end tag: a string8 read with a fixed capacity needs that many bytes to
    // remain whatever its length, so a file padded so is safe in every chunk order.
    static constexpr size_t kEndPadding = 256;

    void u8(uint8_t value);
    void s8(int8_t value) { u8(uint8_t(value)); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void s32(int32_t value) { u32(uint32_t(value)); }
    void f32(float value);
    void boolean(bool value) { u8(value ? 1 : 0); }
    // 32 flag bytes, byte n for bit n.
    void mask32(uint32_t mask);
    void bytes(const void* data, size_t size);
    // A four-character tag ("mino").
    void tag(const char* fourCharacters);
    // u8 length + bytes / u16 length + bytes, no terminator.
    void str8(const std::string& text);
    void str16(const std::string& text);
    // An expression text (string8) and a script text (string16).
    void expression(const std::string& text) { str8(text); }
    void script(const std::string& text) { str16(text); }

    // The magic "qpf2".
    void magic();
    // A list chunk's tag and header: u8 0, u32 0, u16 chunk version. The list extension, if
    // any, follows; then letter + record per object; then endList.
    void beginList(const char* tag, uint16_t chunkVersion);
    void letter(char objectLetter) { u8(uint8_t(objectLetter)); }
    void endList();
    // The object prefix: u8 version, [u32 0 when version >= 2], string8 name, u32 id.
    void objectPrefix(const char* name, uint32_t id, uint8_t objectVersion = 1);
    // The end tag "xxxx" and kEndPadding zero bytes.
    void finish();

    const std::vector<uint8_t>& data() const { return mData; }
    size_t                      size() const { return mData.size(); }
    bool                        ok() const { return mOk; }

private:
    std::vector<uint8_t> mData;
    bool                 mOk = true;
};
