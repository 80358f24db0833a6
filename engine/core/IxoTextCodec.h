// IxoTextCodec: six-bit printable text for binary data (no backslash, double quote or blank).
#pragma once

#include <cstddef>

// Every three source bytes become four characters; a last group of one or two bytes is completed
// with zero bytes. The characters are '!'..'_' without '"' and '\\', plus 'a', 'b' and 'c' standing
// for '\\', '"' and ' '.

// Characters that encodeText6 writes for count bytes, the terminating zero not counted.
constexpr size_t encodeText6Length(size_t count)
{
    return (count + 2) / 3 * 4;
}

// Bytes that decodeText6 writes for a text of this many characters (the completing zeros included).
constexpr size_t decodeText6Length(size_t textLength)
{
    return textLength / 4 * 3;
}

// Encodes count bytes. The destination must hold encodeText6Length(count) + 1 characters.
// A count below 1 gives the empty text.
void encodeText6(const void* source, int count, char* destination);

// As above, into a destination of capacity characters. Answers false and leaves the empty text
// (when capacity >= 1) if the text and its terminating zero do not fit.
bool encodeText6(const void* source, int count, char* destination, size_t capacity);

// Decodes a zero-terminated text into at most capacity bytes and answers the bytes written:
// three per group of four characters, the zeros that completed the last group included, no
// terminator. Answers kText6Failure, writing nothing, when the text is null, its length is not a
// multiple of four, a character lies outside the alphabet or the bytes do not fit.
// The text is not changed.
constexpr int kText6Failure = -1;
int           decodeText6(const char* text, void* destination, size_t capacity);
