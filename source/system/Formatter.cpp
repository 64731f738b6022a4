/*
 * Expands printf-style formats into a caller's buffer with its own parser, adding centring (=) and
 * full-width numbers (%w) to the usual conversions. The public functions end in FormatStringV,
 * which wraps the buffer in an Output and lets PrintfCore walk the format. PrintfCore reads flags,
 * width and precision, takes the argument and passes it to the formatter for its kind. Output does
 * the bounds checks and counting, so the formatters may ask for more than fits; Finish must come
 * last, as it writes the terminator.
 */
#include "source/system/Formatter.h"

#include "source/system/Settings.h"

#include <cstring>

namespace {

enum Flag : std::uint32_t {
    kLeft = 0x01,
    kPlus = 0x02,
    kZero = 0x04,
    kSpace = 0x08,
    kAlternate = 0x10,
    kHexMark = 0x20, // write the x / X of the hexadecimal prefix
    // Set by PrintfCore for a value below zero; no flag character produces it.
    kNegative = 0x40,
    kCentre = 0x80,
};

// Full-width characters of one text encoding, each written big-endian.
struct WideGlyphs {
    // The digits 1 to 9 must follow this code consecutively without a carry out of the last byte,
    // since a digit is written as digitZero plus its value.
    std::uint32_t digitZero;
    std::uint32_t space;
    std::uint32_t plus;
    std::uint32_t bytes;
};
constexpr WideGlyphs kUtf8Glyphs{0xEFBC90, 0xE38080, 0xEFBC8B, 3};
constexpr WideGlyphs kCodePage949Glyphs{0xA3B0, 0xA1A1, 0xA3AB, 2};
constexpr WideGlyphs kCodePage950Glyphs{0xA2AF, 0xA140, 0xA1DE, 2};

// Looked up for each wide number, so a change of text language takes effect with the next one.
const WideGlyphs& CurrentGlyphs() {
    switch (GetTextLanguage()) {
    case kLanguageKorean: return kCodePage949Glyphs;
    case kLanguageTraditionalChinese: return kCodePage950Glyphs;
    default: return kUtf8Glyphs;
    }
}

class Output {
public:
    Output(char* buffer, std::uint32_t capacity) : m_position(buffer), m_capacity(capacity) {}

    // A capacity of 0 means no limit. Otherwise one byte stays reserved for the terminator:
    // capacity 4 takes three characters, and capacity 1 takes none but still gets its terminator.
    bool HasRoom() const { return m_capacity == 0 || m_count < m_capacity - 1; }
    void Put(char c) {
        if (!HasRoom()) return;
        *m_position++ = c;
        ++m_count;
    }
    void Put(const char* text, std::uint32_t n) {
        n = Fit(n);
        std::memcpy(m_position, text, n);
        m_position += n;
        m_count += n;
    }
    // Padding stops once the buffer is full: a huge width must not spin.
    void Repeat(char c, std::int32_t times) {
        if (times <= 0) return;
        const std::uint32_t n = Fit(static_cast<std::uint32_t>(times));
        std::memset(m_position, c, n);
        m_position += n;
        m_count += n;
    }
    // Sends the low bytes of code, highest first: 0xEFBC90 with 3 bytes goes out as EF, BC, 90.
    // The code is an integer, so shifting keeps this order whatever the byte order of the machine.
    void PutWide(std::uint32_t code, std::uint32_t bytes) {
        for (std::uint32_t shift = bytes * 8; shift > 0 && HasRoom();) {
            shift -= 8;
            Put(static_cast<char>((code >> shift) & 0xFF));
        }
    }
    void RepeatWide(std::uint32_t code, std::uint32_t bytes, std::int32_t times) {
        for (std::int32_t i = 0; i < times && HasRoom(); ++i) PutWide(code, bytes);
    }
    std::uint32_t Finish() {
        *m_position = '\0';
        return m_count;
    }

private:
    // The part of n bytes that still fits before the terminator.
    std::uint32_t Fit(std::uint32_t n) const {
        // The subtraction below would wrap for a capacity of 0, so the unlimited case leaves
        // first.
        if (m_capacity == 0) return n;
        const std::uint32_t room = m_count < m_capacity - 1 ? m_capacity - 1 - m_count : 0;
        return n < room ? n : room;
    }

    char* m_position;
    std::uint32_t m_capacity;
    std::uint32_t m_count = 0;
};

// Digits of value in base, most significant first; answers their count.
std::int32_t MakeDigits(std::uint32_t value, std::uint32_t base, bool upper, char (&digits)[12]) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[12];
    std::int32_t n = 0;
    // The body runs before the test so that a value of 0 still gives one digit.
    do {
        reversed[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    for (std::int32_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    return n;
}

std::int32_t Max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

void PrintfFormatNumber(Output& out, std::uint32_t value, std::uint32_t flags, std::int32_t width, std::int32_t precision,
                  std::uint32_t base, bool upper) {
    char digits[12];
    const std::int32_t count = MakeDigits(value, base, upper, digits);
    char prefix = 0;
    // One sign character at most, chosen in this order. For hexadecimal with '#', this supplies
    // the 0 and the mark adds the x, so "%#x" of 255 gives 0xff.
    if (flags & kNegative) prefix = '-';
    else if (flags & kAlternate) prefix = '0';
    else if (flags & kSpace) prefix = ' ';
    else if (flags & kPlus) prefix = '+';
    const bool mark = (flags & kHexMark) != 0;
    const std::int32_t zeros = precision - count;
    // Width covers prefix, mark and precision zeros. For "%6.4d" of 42, zeros is 2 and padding is
    // 6 - 4 = 2, giving two spaces and 0042. Either count may go negative, which Repeat treats as
    // nothing to write.
    const std::int32_t padding = width - (Max(precision, count) + (mark ? 1 : 0) + (prefix ? 1 : 0));
    auto body = [&] {
        if (prefix) out.Put(prefix);
        if (mark) out.Put(upper ? 'X' : 'x');
        out.Repeat('0', zeros);
        out.Put(digits, static_cast<std::uint32_t>(count));
    };
    if (flags & kLeft) {
        body();
        out.Repeat(' ', padding);
    } else if (flags & kZero) {
        // The sign and mark must come before the padding zeros: "%+06d" of 42 has a padding of 3
        // and gives +00042, not 000+42.
        if (prefix) out.Put(prefix);
        if (mark) out.Put(upper ? 'X' : 'x');
        out.Repeat('0', padding);
        out.Repeat('0', zeros);
        out.Put(digits, static_cast<std::uint32_t>(count));
    } else if (flags & kCentre) {
        out.Repeat(' ', padding / 2);
        body();
        // The odd space goes to the right: 42 centred in 7 has 2 spaces before it and 3 after.
        out.Repeat(' ', padding - padding / 2);
    } else {
        out.Repeat(' ', padding);
        body();
    }
}

void PrintfFormatString(Output& out, const char* text, std::uint32_t flags, std::int32_t width, std::int32_t precision) {
    if (!text) return; // a null string prints nothing, not even its padding
    // The whole length is measured before the precision cuts it, so the text needs a terminator
    // even when a precision is given.
    const std::size_t length = std::strlen(text);
    std::uint32_t n = length > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<std::uint32_t>(length);
    // Precision only shortens. A value of 0, which is also what a missing precision leaves, keeps
    // the whole text.
    if (precision > 0 && static_cast<std::uint32_t>(precision) <= n) n = static_cast<std::uint32_t>(precision);
    // Clamped first, as a length above the signed range would turn negative in the cast and
    // enlarge the padding.
    std::int32_t padding = width - static_cast<std::int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
    if (padding < 0) padding = 0;
    if (flags & kLeft) {
        out.Put(text, n);
        out.Repeat(' ', padding);
        return;
    }
    const std::int32_t lead = (flags & kCentre) ? padding / 2 : padding;
    out.Repeat((flags & kZero) ? '0' : ' ', lead);
    out.Put(text, n);
    if (flags & kCentre) out.Repeat(' ', padding - lead);
}

// Width and precision count full-width characters, not bytes: 25 in a width of 4 with the UTF-8
// set is two spaces and two digits, 12 bytes in all. The value is unsigned, so there is no minus
// sign.
void PrintfFormatWideNumber(Output& out, std::uint32_t value, std::uint32_t flags, std::int32_t width,
                      std::int32_t precision) {
    const WideGlyphs& glyphs = CurrentGlyphs();
    char digits[12];
    const std::int32_t count = MakeDigits(value, 10, false, digits);
    std::uint32_t prefix = 0;
    if (flags & kPlus) prefix = glyphs.plus;
    else if (flags & kSpace) prefix = glyphs.space;
    const std::int32_t zeros = precision - count;
    const std::int32_t padding = width - (Max(precision, count) + (prefix ? 1 : 0));
    auto number = [&] {
        out.RepeatWide(glyphs.digitZero, glyphs.bytes, zeros);
        for (std::int32_t i = 0; i < count; ++i)
            out.PutWide(glyphs.digitZero + static_cast<std::uint32_t>(digits[i] - '0'), glyphs.bytes);
    };
    if (flags & kLeft) {
        if (prefix) out.PutWide(prefix, glyphs.bytes);
        number();
        out.RepeatWide(glyphs.space, glyphs.bytes, padding);
        return;
    }
    const bool zeroPad = (flags & kZero) != 0;
    // The prefix goes ahead of zero padding but after space padding, so it is written on one side
    // of the lead or the other, never both.
    if (zeroPad && prefix) out.PutWide(prefix, glyphs.bytes);
    const std::int32_t lead = (flags & kCentre) ? padding / 2 : padding;
    out.RepeatWide(zeroPad ? glyphs.digitZero : glyphs.space, glyphs.bytes, lead);
    if (!zeroPad && prefix) out.PutWide(prefix, glyphs.bytes);
    number();
    if (flags & kCentre) out.RepeatWide(glyphs.space, glyphs.bytes, padding - lead);
}

// Takes flags in any order and leaves p on the first character that is not one. A leading 0 is
// consumed here as a flag, so in "%05d" the width parsed afterwards is 5.
std::uint32_t PrintfParseFlags(const char*& p) {
    std::uint32_t flags = 0;
    for (;; ++p) {
        // Here continue moves the for loop to the next character, while the default's break leaves
        // just the switch and reaches the break that ends the loop.
        switch (*p) {
        case '-': flags |= kLeft; continue;
        case '+': flags |= kPlus; continue;
        case '0': flags |= kZero; continue;
        case ' ': flags |= kSpace; continue;
        case '#': flags |= kAlternate; continue;
        case '=': flags |= kCentre; continue;
        default: break;
        }
        break;
    }
    // Zeros after a number would change how it reads, so left and centred fields drop zero
    // padding; a plus likewise wins over a space.
    if (flags & (kLeft | kCentre)) flags &= ~kZero;
    if (flags & kPlus) flags &= ~kSpace;
    return flags;
}

// Decimal digits, saturating so that an absurd width cannot overflow.
std::int32_t ParseNumber(const char*& p) {
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping after each digit also keeps the next multiplication by ten well inside 64 bits.
        // With no digits at all the answer is 0.
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return static_cast<std::int32_t>(value);
}

// The walk over the format. va_list is passed by pointer so that every consumer
// advances the same list.
std::uint32_t PrintfCore(Output& out, const char* format, va_list* args) {
    const char* p = format;
    if (!p) return out.Finish();
    while (*p) {
        if (*p != '%') {
            // Plain text is copied as one run up to the next percent sign instead of byte by byte.
            const char* run = p;
            while (*p && *p != '%') ++p;
            out.Put(run, static_cast<std::uint32_t>(p - run));
            continue;
        }
        ++p;
        if (*p == '%') {
            out.Put('%');
            ++p;
            continue;
        }
        std::uint32_t flags = PrintfParseFlags(p);
        std::int32_t width = 0;
        if (*p == '*') {
            width = va_arg(*args, int);
            ++p;
        } else {
            width = ParseNumber(p);
        }
        std::int32_t precision = 0;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = va_arg(*args, int);
                ++p;
            } else {
                precision = ParseNumber(p);
            }
        }
        // Steps over one size letter without changing how the argument is read: "%lu" still takes
        // an unsigned. In "%lld" the second l would count as an unknown conversion, and the d
        // would print as text.
        if (*p == 'F' || *p == 'N' || *p == 'l') ++p;
        const char conversion = *p;
        // A format that ends inside a specification stops here, before the increment would carry p
        // past the terminator.
        if (conversion == '\0') break;
        ++p;
        switch (conversion) {
        case 'd':
        case 'i': {
            const std::int32_t value = va_arg(*args, int);
            // Without this, '#' on a decimal would put a 0 in front of it, as the number formatter
            // does not look at the base.
            flags &= ~kAlternate;
            std::uint32_t magnitude = static_cast<std::uint32_t>(value);
            if (value < 0) {
                // Negated as unsigned because the lowest int has no positive counterpart:
                // -2147483648 becomes 2147483648 without overflow.
                magnitude = 0u - magnitude;
                flags = (flags | kNegative) & ~kPlus;
            }
            PrintfFormatNumber(out, magnitude, flags, width, precision, 10, false);
            break;
        }
        case 'u':
            PrintfFormatNumber(out, va_arg(*args, unsigned), flags & ~kAlternate, width, precision, 10, false);
            break;
        case 'o':
            PrintfFormatNumber(out, va_arg(*args, unsigned), flags & ~(kPlus | kSpace), width, precision, 8, false);
            break;
        case 'x':
        case 'X': {
            flags &= ~(kPlus | kSpace);
            if (flags & kAlternate) flags |= kHexMark;
            PrintfFormatNumber(out, va_arg(*args, unsigned), flags, width, precision, 16, conversion == 'X');
            break;
        }
        case 'c':
            // Flags, width and precision have no effect on a character. A zero character is
            // written and counted too, so the returned count can exceed what strlen finds.
            out.Put(static_cast<char>(va_arg(*args, unsigned) & 0xFF));
            break;
        case 's':
            PrintfFormatString(out, va_arg(*args, const char*), flags, width, precision);
            break;
        case 'w':
            PrintfFormatWideNumber(out, va_arg(*args, unsigned), flags & ~kAlternate, width, precision);
            break;
        default:
            break; // unknown conversions print nothing and take no argument
        }
    }
    return out.Finish();
}

} // namespace

// Answers the characters written without the terminator, not the length the full text would need:
// "hello" with capacity 4 leaves "hel" and returns 3. A null buffer gives 0.
std::uint32_t FormatStringV(char* buffer, std::uint32_t capacity, const char* format, va_list args) {
    if (!buffer) return 0;
    Output out(buffer, capacity);
    va_list copy;
    // A va_list parameter may have decayed to a pointer, so its address need not be a va_list*.
    // The local copy gives PrintfCore a proper object to advance and leaves the caller's list
    // alone.
    va_copy(copy, args);
    const std::uint32_t count = PrintfCore(out, format, &copy);
    va_end(copy);
    return count;
}

// Passes 0 as the capacity, which turns off the bounds checks; the caller must supply room for the
// whole text and its terminator.
std::uint32_t FormatStringUnboundedV(char* buffer, const char* format, va_list args) {
    return FormatStringV(buffer, 0, format, args);
}

std::uint32_t FormatString(char* buffer, std::uint32_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::uint32_t count = FormatStringV(buffer, capacity, format, args);
    va_end(args);
    return count;
}
