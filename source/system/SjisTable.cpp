#include "source/system/SjisTable.h"

#include "platform/TextConverter.h"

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
        plat::TextConverter converter("UTF-16LE", "CP932");
        if (!converter.IsOpen()) return; // no table: every code is missing
        for (unsigned code = 0xA1; code <= 0xDF; ++code) Add(converter, static_cast<std::uint16_t>(code));
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F) Add(converter, static_cast<std::uint16_t>(lead << 8 | trail));
        }
    }

    // Codes are added in ascending order, so the table stays sorted.
    void Add(plat::TextConverter& converter, std::uint16_t code) {
        char in[2];
        std::size_t inBytes = 0;
        if (code > 0xFF) in[inBytes++] = static_cast<char>(code >> 8);
        in[inBytes++] = static_cast<char>(code & 0xFF);
        unsigned char out[8];
        // Exactly one UTF-16 unit, outside the private-use area (the user-defined
        // rows are not characters of the code page).
        if (converter.Convert(in, inBytes, out, sizeof(out)) != 2) return;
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
