#pragma once
// UTF-8 <-> UTF-16 conversion for path and name text. Linux paths are UTF-8 bytes;
// the layers above count paths in UTF-16 units.
#include <cstddef>
#include <cstdint>

namespace plat {

// Both answer the units written without the terminator, or -1 when the input is not
// well formed or the output (terminator included) does not fit. inCount < 0 means
// "up to the terminator".
int Utf8ToUtf16(const char* in, int inCount, char16_t* out, std::size_t capacity);
int Utf16ToUtf8(const char16_t* in, int inCount, char* out, std::size_t capacity);

// Units up to the terminator.
std::size_t Utf16Length(const char16_t* text);

} // namespace plat
