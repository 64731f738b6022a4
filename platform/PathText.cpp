/*
 * Converts text strictly between UTF-8 and UTF-16: each loop decodes one code point, validates it,
 * and writes it only if room for the terminator remains. After a -1 the output may hold a partial
 * result without a terminator.
 */
#include "platform/PathText.h"

namespace plat {

std::size_t Utf16Length(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

int Utf8ToUtf16(const char* in, int inCount, char16_t* out, std::size_t capacity) {
    if (!in || !out || capacity == 0) return -1;
    const auto* s = reinterpret_cast<const unsigned char*>(in);
    // A negative count removes the limit, and the loop then ends at the terminator. With an
    // explicit count, zeros are converted like other characters.
    std::size_t end = inCount < 0 ? SIZE_MAX : static_cast<std::size_t>(inCount);
    std::size_t i = 0, o = 0;
    while (i < end && (inCount >= 0 || s[i] != 0)) {
        std::uint32_t c = s[i];
        int extra = 0;
        if (c < 0x80) extra = 0;
        else if ((c & 0xE0) == 0xC0) { extra = 1; c &= 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; c &= 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; c &= 0x07; }
        else return -1;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= end) return -1;
            const std::uint32_t b = s[i + k];
            // Also stops a sequence cut short by the terminator, since 0 is not a continuation
            // byte; nothing past it is read.
            if ((b & 0xC0) != 0x80) return -1;
            c = (c << 6) | (b & 0x3F);
        }
        // Overlong forms and surrogate code points are not text.
        static const std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is the smallest value that needs each length. C0 80 decodes to 0, below 0x80, and
        // is refused.
        if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
        i += 1 + extra;
        if (c >= 0x10000) {
            // Two units and the terminator must fit: at o = 0 a capacity of 3 is just enough.
            if (o + 2 >= capacity) return -1;
            c -= 0x10000;
            // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
            out[o++] = static_cast<char16_t>(0xD800 + (c >> 10));
            out[o++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            if (o + 1 >= capacity) return -1;
            out[o++] = static_cast<char16_t>(c);
        }
    }
    out[o] = 0;
    return static_cast<int>(o);
}

int Utf16ToUtf8(const char16_t* in, int inCount, char* out, std::size_t capacity) {
    if (!in || !out || capacity == 0) return -1;
    std::size_t end = inCount < 0 ? SIZE_MAX : static_cast<std::size_t>(inCount);
    std::size_t i = 0, o = 0;
    while (i < end && (inCount >= 0 || in[i] != 0)) {
        std::uint32_t c = in[i++];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one right after it. The terminator fails this test too,
            // so reading stops there.
            if (i >= end || in[i] < 0xDC00 || in[i] > 0xDFFF) return -1;
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i++] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return -1;
        }
        char buf[4];
        int n;
        if (c < 0x80) { buf[0] = static_cast<char>(c); n = 1; }
        else if (c < 0x800) { buf[0] = static_cast<char>(0xC0 | (c >> 6)); buf[1] = static_cast<char>(0x80 | (c & 0x3F)); n = 2; }
        else if (c < 0x10000) {
            buf[0] = static_cast<char>(0xE0 | (c >> 12)); buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buf[2] = static_cast<char>(0x80 | (c & 0x3F)); n = 3;
        } else {
            buf[0] = static_cast<char>(0xF0 | (c >> 18)); buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F)); buf[3] = static_cast<char>(0x80 | (c & 0x3F)); n = 4;
        }
        // Checked for the whole sequence before any byte is copied, so a character is never split.
        if (o + n >= capacity) return -1;
        for (int k = 0; k < n; ++k) out[o++] = buf[k];
    }
    out[o] = 0;
    return static_cast<int>(o);
}

} // namespace plat
