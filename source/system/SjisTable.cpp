#include "source/system/SjisTable.h"

#include <iconv.h>

#include <algorithm>
#include <cstddef>

namespace {

struct CodePair {
    std::uint16_t code;
    char16_t unicode;
};

// Single bytes 0xA1-0xDF and every lead/trail combination: about 11,000 at most.
constexpr std::size_t kMaxPairs = 63 + 60 * 189;

struct Cp932Table {
    CodePair pairs[kMaxPairs];
    std::size_t count = 0;

    Cp932Table() {
        iconv_t cd = iconv_open("UTF-16LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) return; // no table: every code is missing
        for (unsigned code = 0xA1; code <= 0xDF; ++code) Add(cd, static_cast<std::uint16_t>(code));
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F) Add(cd, static_cast<std::uint16_t>(lead << 8 | trail));
        }
        iconv_close(cd);
    }

    // Codes are added in ascending order, so the table stays sorted.
    void Add(iconv_t cd, std::uint16_t code) {
        char in[2];
        std::size_t inLeft = 0;
        if (code > 0xFF) in[inLeft++] = static_cast<char>(code >> 8);
        in[inLeft++] = static_cast<char>(code & 0xFF);
        unsigned char out[8];
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return;
        // Exactly one UTF-16 unit, outside the private-use area (the user-defined
        // rows are not characters of the code page).
        if (sizeof(out) - outLeft != 2) return;
        const char16_t unit = static_cast<char16_t>(out[0] | out[1] << 8);
        if (unit >= 0xE000 && unit <= 0xF8FF) return;
        if (count < kMaxPairs) pairs[count++] = CodePair{code, unit};
    }
};

const Cp932Table& Table() {
    static const Cp932Table table;
    return table;
}

} // namespace

char16_t LookupCp932(std::uint16_t code) {
    const Cp932Table& t = Table();
    const CodePair* end = t.pairs + t.count;
    const CodePair* it = std::lower_bound(t.pairs, end, code, [](const CodePair& p, std::uint16_t c) { return p.code < c; });
    return it != end && it->code == code ? it->unicode : u'\0';
}
