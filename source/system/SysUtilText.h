#pragma once
// Text conversions of the system layer. Capacities and counts are in characters of
// the buffer's type; every converter terminates its output whenever it has room for
// a terminator, and none reads past a terminator or past the given input count, even
// inside a truncated multi-byte sequence.
#include <cstdint>

// Status codes of the converters with a status result.
constexpr std::uint32_t kTextOk = 0;
constexpr std::uint32_t kTextBadArgument = 1;
constexpr std::uint32_t kTextNoRoom = 2;

// Shift-JIS (code page 932) to UTF-16, up to the input's terminator. Answers the
// characters written including the terminator, or -1 for a null or empty buffer or
// when the text did not fit (the output then holds the part that did, terminated).
std::int32_t ShiftJisToUtf16(char16_t* out, std::int32_t capacity, const char* in);
// One code: a single byte, or a two-byte code with the lead byte in the high half.
// Codes the table lacks become U+25A1.
char16_t ShiftJisCharToUtf16(std::uint16_t code);

// The status forms read at most inCount input characters (stopping early at a
// terminator). *outCount holds the output capacity on entry and the characters
// written, terminator included, on success.
std::uint32_t ShiftJisToUtf16Checked(const char* in, std::uint32_t inCount, char16_t* out, std::uint32_t* outCount);
std::uint32_t Utf16ToUtf8(const char16_t* in, std::uint32_t inCount, char* out, std::uint32_t* outCount);
std::uint32_t Utf8ToUtf16(const char* in, std::uint32_t inCount, char16_t* out, std::uint32_t* outCount);
// Through a 1,024-character UTF-16 work buffer; longer text does not fit.
std::uint32_t ShiftJisToUtf8(const char* in, std::uint32_t inCount, char* out, std::uint32_t* outCount);

// Keeps ASCII and writes the full-width question mark (0x81 0x48) for every other
// UTF-8 sequence. Answers the bytes written with the terminator, or -1 when the text
// did not fit (the output then holds the part that did, terminated).
std::int32_t Utf8ToSjisAscii(char* out, std::int32_t capacity, const char* in);
