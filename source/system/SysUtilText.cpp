/*
 * Converts text between Shift-JIS, UTF-16 and UTF-8 into caller-sized buffers. The decoders read
 * bytes into code units or code points, and a Sink collects the output and remembers whether
 * anything was refused. The public functions check their arguments, run a decoder or encoder over
 * a Sink, then terminate and report through Finish or a plain count. ShiftJisToUtf8 chains two
 * such passes through a work buffer on the stack.
 */
#include "source/system/SysUtilText.h"

#include "source/system/SjisTable.h"

#include <cstddef>

namespace {

constexpr char16_t kMissing = u'\u25A1';
constexpr char16_t kReplacement = u'\uFFFD';

// An output buffer that always keeps room for its terminator.
template <typename Char>
struct Sink {
    Char* out;
    std::size_t capacity;
    std::size_t count = 0;
    bool overflow = false;

    // The >= holds back one place for the terminator: capacity 4 takes 3 characters. Overflow is
    // sticky, so after one refusal a shorter character cannot slip in and the output stays an
    // unbroken prefix of the text.
    bool Has(std::size_t n) {
        if (count + n >= capacity) overflow = true;
        return !overflow;
    }
    bool Put(Char c) {
        if (!Has(1)) return false;
        out[count++] = c;
        return true;
    }
    // With capacity 0 there is no place to write; otherwise Has has kept count below capacity.
    void Terminate() {
        if (capacity) out[count] = 0;
    }
};

bool IsSjisLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Reads at most inCount bytes, stopping at a terminator. A lead byte whose trail is
// missing becomes the missing-code box and ends the text.
void DecodeSjis(const char* text, std::size_t inCount, Sink<char16_t>& sink) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(text);
    std::size_t i = 0;
    while (i < inCount && in[i] != 0) {
        std::uint16_t code = in[i];
        if (IsSjisLead(in[i])) {
            // The bound is tested before the byte is read, so a lead byte at the very end never
            // causes a read past inCount.
            if (i + 1 >= inCount || in[i + 1] == 0) {
                sink.Put(kMissing);
                return;
            }
            // The trail byte is not range-checked: an impossible pair uses up both bytes and
            // becomes one box through the lookup.
            code = static_cast<std::uint16_t>(in[i] << 8 | in[i + 1]);
            ++i;
        }
        ++i;
        if (!sink.Put(ShiftJisCharToUtf16(code))) return;
    }
}

// One code point from at most avail bytes; invalid, overlong, surrogate or cut
// sequences give U+FFFD for their first byte. A terminator is never a continuation
// byte, so a cut sequence stops in front of it.
std::size_t DecodeUtf8(const std::uint8_t* s, std::size_t avail, char32_t* cp) {
    const std::uint8_t b = s[0];
    *cp = kReplacement;
    std::size_t len;
    char32_t value;
    if (b < 0x80) {
        *cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        value = b & 0x07;
    } else {
        // Stray continuation bytes, 0xC0, 0xC1 and 0xF5 upwards cannot start a sequence.
        return 1;
    }
    if (len > avail) return 1;
    for (std::size_t k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 1;
        // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        value = value << 6 | (s[k] & 0x3F);
    }
    static const char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below the three-byte minimum 0x800, so it is refused. Since just one
    // byte is consumed, the two bytes after it are judged again and the sequence yields three
    // U+FFFD.
    if (value < kMinimum[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
    *cp = value;
    return len;
}

std::size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

void EncodeUtf16AsUtf8(const char16_t* in, std::size_t inCount, Sink<char>& sink) {
    for (std::size_t i = 0; i < inCount && in[i] != 0; ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < inCount && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            cp = kReplacement;
        }
        const std::size_t len = Utf8Length(cp);
        // Room is asked for the whole sequence, so a character is never cut in the middle.
        if (!sink.Has(len)) return;
        if (len == 1) {
            sink.out[sink.count++] = static_cast<char>(cp);
            continue;
        }
        static const std::uint8_t kLeadMark[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        // Fills from the last byte back, leaving the lead's bits in cp: U+3042 writes 82, then 81,
        // and the remaining 3 makes the lead E3.
        for (std::size_t k = len; k-- > 1;) {
            sink.out[sink.count + k] = static_cast<char>(0x80 | (cp & 0x3F));
            cp >>= 6;
        }
        sink.out[sink.count] = static_cast<char>(kLeadMark[len] | cp);
        sink.count += len;
    }
}

template <typename Char>
std::uint32_t Finish(Sink<Char>& sink, std::uint32_t* outCount) {
    sink.Terminate();
    // On overflow *outCount keeps the capacity it came in with.
    if (sink.overflow) return kTextNoRoom;
    *outCount = static_cast<std::uint32_t>(sink.count + 1);
    return kTextOk;
}

} // namespace

// The exceptions are tested before the ASCII shortcut, so 0x5C gives the yen sign and 0x7E the
// overline instead of themselves.
char16_t ShiftJisCharToUtf16(std::uint16_t code) {
    // Where the game's text wants other characters than the code page table gives.
    switch (code) {
    case 0x5C: return u'\u00A5';
    case 0x7E: return u'\u203E';
    case 0x815F: return u'\u005C';
    case 0x8160: return u'\u301C';
    case 0x8161: return u'\u2016';
    case 0x817C: return u'\u2212';
    case 0x8191: return u'\u00A2';
    case 0x8192: return u'\u00A3';
    case 0x81CA: return u'\u00AC';
    default: break;
    }
    if (code < 0x80) return static_cast<char16_t>(code);
    const char16_t unit = LookupCp932(code);
    return unit ? unit : kMissing;
}

std::int32_t ShiftJisToUtf16(char16_t* out, std::int32_t capacity, const char* in) {
    if (!out || capacity <= 0 || !in) return -1;
    Sink<char16_t> sink{out, static_cast<std::size_t>(capacity)};
    // SIZE_MAX means no count limit; the input must be terminated.
    DecodeSjis(in, SIZE_MAX, sink);
    sink.Terminate();
    return sink.overflow ? -1 : static_cast<std::int32_t>(sink.count + 1);
}

std::uint32_t ShiftJisToUtf16Checked(const char* in, std::uint32_t inCount, char16_t* out, std::uint32_t* outCount) {
    if (!in || !out || !outCount || inCount == 0) return kTextBadArgument;
    Sink<char16_t> sink{out, *outCount};
    DecodeSjis(in, inCount, sink);
    return Finish(sink, outCount);
}

std::uint32_t Utf16ToUtf8(const char16_t* in, std::uint32_t inCount, char* out, std::uint32_t* outCount) {
    if (!in || !out || !outCount || inCount == 0) return kTextBadArgument;
    Sink<char> sink{out, *outCount};
    EncodeUtf16AsUtf8(in, inCount, sink);
    return Finish(sink, outCount);
}

std::uint32_t Utf8ToUtf16(const char* in, std::uint32_t inCount, char16_t* out, std::uint32_t* outCount) {
    // An empty input is accepted here and gives just a terminator, but a capacity of 0 is a bad
    // argument.
    if (!in || !out || !outCount || *outCount == 0) return kTextBadArgument;
    Sink<char16_t> sink{out, *outCount};
    const auto* s = reinterpret_cast<const std::uint8_t*>(in);
    std::size_t i = 0;
    while (i < inCount && s[i] != 0) {
        char32_t cp;
        i += DecodeUtf8(s + i, inCount - i, &cp);
        if (cp >= 0x10000) {
            // Both halves of a surrogate pair go in or neither. U+1F600 leaves 0xF600, which
            // splits into D83D and DE00.
            if (!sink.Has(2)) break;
            sink.out[sink.count++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            sink.out[sink.count++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else if (!sink.Put(static_cast<char16_t>(cp))) {
            break;
        }
    }
    return Finish(sink, outCount);
}

std::uint32_t ShiftJisToUtf8(const char* in, std::uint32_t inCount, char* out, std::uint32_t* outCount) {
    if (!in || !out || !outCount || inCount == 0) return kTextBadArgument;
    char16_t work[1024];
    Sink<char16_t> wide{work, 1024};
    DecodeSjis(in, inCount, wide);
    Sink<char> sink{out, *outCount};
    // Text beyond 1,023 UTF-16 units is not partly converted: the caller gets an empty string,
    // however large its buffer.
    if (wide.overflow) {
        sink.Terminate();
        return kTextNoRoom;
    }
    // The work buffer is not terminated, so the count marks its end.
    EncodeUtf16AsUtf8(work, wide.count, sink);
    return Finish(sink, outCount);
}

std::int32_t Utf8ToSjisAscii(char* out, std::int32_t capacity, const char* in) {
    if (!out || capacity <= 0 || !in) return -1;
    Sink<char> sink{out, static_cast<std::size_t>(capacity)};
    const auto* s = reinterpret_cast<const std::uint8_t*>(in);
    std::size_t i = 0;
    while (s[i] != 0) {
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            if (!sink.Put(static_cast<char>(b))) break;
            ++i;
            continue;
        }
        // Both bytes of the question mark must fit, or a lone lead byte would end the output.
        if (!sink.Has(2)) break;
        sink.out[sink.count++] = static_cast<char>(0x81);
        sink.out[sink.count++] = static_cast<char>(0x48);
        const std::size_t len = b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : b < 0xFC ? 5 : b < 0xFE ? 6 : 1;
        // Skip the sequence by its lead byte, but never over the terminator.
        ++i;
        for (std::size_t k = 1; k < len && s[i] != 0; ++k) ++i;
    }
    sink.Terminate();
    return sink.overflow ? -1 : static_cast<std::int32_t>(sink.count + 1);
}
