#pragma once
// The code page 932 table behind the Shift-JIS converters: built once, on first use,
// from the C library's own converter, and searched by code.
#include <cstdint>

// The UTF-16 character of a single- or two-byte code; 0 when the table has none.
char16_t LookupCp932(std::uint16_t code);
