#pragma once
// The process's text code page and conversions between it and UTF-16.
// Game text is UTF-8 for the Latin-script languages, code page 949 for Korean and 950
// for Traditional Chinese; the language setting chooses it at start-up.
#include <cstdint>

namespace plat {

constexpr std::uint32_t kCodePageUtf8 = 65001;
constexpr std::uint32_t kCodePageKorean = 949;
constexpr std::uint32_t kCodePageTraditionalChinese = 950;

// UTF-8 until set. A code page other than the three is refused.
bool SetProcessCodePage(std::uint32_t codePage);
std::uint32_t GetProcessCodePage();

// Convert NUL-terminated text, terminator included. Answer the code units written
// without the terminator, or -1 when the text cannot be converted (unknown code page,
// an invalid sequence) or does not fit; out is then an empty string when capacity > 0.
int MultiByteToUtf16(std::uint32_t codePage, const char* text, char16_t* out, std::uint32_t capacity);
int Utf16ToMultiByte(std::uint32_t codePage, const char16_t* text, char* out, std::uint32_t capacity);

} // namespace plat
