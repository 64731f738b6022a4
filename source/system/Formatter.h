#pragma once
// The printf-style formatter for text shown to the player. It knows the C family's
// integer, character and string conversions (no floating point) and two of the
// game's own: "%w" prints an unsigned number in full-width digits of the current
// text encoding, and the flag "=" centres a field. Output is bytes in the current
// text encoding (UTF-8, or code page 949 / 950 for Korean / Traditional Chinese).
//
// A capacity of n keeps at most n - 1 bytes and the terminator; 0 means no limit (the
// caller guarantees room). Output beyond the capacity is dropped, but the whole format
// is still walked. All state belongs to the call, so any thread may format.
#include <cstdarg>
#include <cstdint>

// Answers the bytes written, without the terminator.
std::uint32_t FormatString(char* buffer, std::uint32_t capacity, const char* format, ...);
std::uint32_t FormatStringV(char* buffer, std::uint32_t capacity, const char* format, va_list args);
std::uint32_t FormatStringUnboundedV(char* buffer, const char* format, va_list args);
