#pragma once
// Game texts used as formats: a row of the text tables may carry conversions (the
// Korean and Traditional Chinese rows do), so its conversions are checked against the
// kinds of the arguments the caller gives before anything is formatted. A text whose
// conversions do not match (too many, a number where text is wanted, or text where a
// number is) is printed plain, as it stands, and the mismatch logged once.
#include <cstdint>
#include <initializer_list>

struct FormatArg {
    enum class Kind : std::uint8_t { kInt, kUnsigned, kText };
    Kind kind;
    std::int32_t i;
    std::uint32_t u;
    const char* s;

    static FormatArg Int(std::int32_t v) { return {Kind::kInt, v, 0, nullptr}; }
    static FormatArg Unsigned(std::uint32_t v) { return {Kind::kUnsigned, 0, v, nullptr}; }
    static FormatArg Text(const char* v) { return {Kind::kText, 0, 0, v}; }
};

// The formatter's rules and bounds (FormatString); answers the bytes written. Fewer
// conversions than arguments is no mismatch: the rest are not used.
std::uint32_t FormatGameText(char* buffer, std::uint32_t capacity, const char* format,
                             std::initializer_list<FormatArg> args);
// Whether the format's conversions take the arguments' kinds in order.
bool GameTextFormatMatches(const char* format, std::initializer_list<FormatArg> args);
