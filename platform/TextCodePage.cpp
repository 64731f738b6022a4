/*
 * Maps the accepted code page numbers to iconv charset names and runs each conversion to or from
 * UTF-16LE through one shared helper. The process code page is a single atomic that the
 * conversions never consult: the caller passes the code page to use.
 */
#include "platform/TextCodePage.h"

#include "platform/TextConverter.h"

#include <atomic>
#include <cstring>

namespace plat {

namespace {

std::atomic<std::uint32_t> g_codePage{kCodePageUtf8};

const char* CharsetOf(std::uint32_t codePage) {
    switch (codePage) {
    case kCodePageUtf8: return "UTF-8";
    case kCodePageKorean: return "CP949";
    case kCodePageTraditionalChinese: return "CP950";
    default: return nullptr;
    }
}

// One conversion with a fresh converter: converters keep shift state and must not be
// shared between threads, and conversions are rare.
int Convert(const char* to, const char* from, const char* in, std::size_t inBytes, char* out,
            std::size_t outBytes, std::size_t unit) {
    if (!to || !from || !in || !out || outBytes < unit) return -1;
    TextConverter converter(to, from);
    // Room is kept for the terminator.
    const long written = converter.Convert(in, inBytes, out, outBytes - unit);
    if (written < 0) {
        // A conversion that fails midway may have written part of its output, so the first unit is
        // cleared to make it read as empty.
        std::memset(out, 0, unit);
        return -1;
    }
    std::memset(out + written, 0, unit);
    // Bytes become code units: 6 bytes written answer 3 for UTF-16 and 6 for a multibyte text.
    return static_cast<int>(static_cast<std::size_t>(written) / unit);
}

} // namespace

bool SetProcessCodePage(std::uint32_t codePage) {
    if (!CharsetOf(codePage)) return false;
    g_codePage.store(codePage);
    return true;
}

std::uint32_t GetProcessCodePage() { return g_codePage.load(); }

int MultiByteToUtf16(std::uint32_t codePage, const char* text, char16_t* out, std::uint32_t capacity) {
    if (!text) return -1;
    // Capacity counts char16_t but Convert counts bytes: 8 gives 16 bytes, 14 of them for text.
    return Convert("UTF-16LE", CharsetOf(codePage), text, std::strlen(text), reinterpret_cast<char*>(out),
                   static_cast<std::size_t>(capacity) * 2, 2);
}

int Utf16ToMultiByte(std::uint32_t codePage, const char16_t* text, char* out, std::uint32_t capacity) {
    if (!text) return -1;
    std::size_t units = 0;
    while (text[units]) ++units;
    return Convert(CharsetOf(codePage), "UTF-16LE", reinterpret_cast<const char*>(text), units * 2, out, capacity, 1);
}

} // namespace plat
