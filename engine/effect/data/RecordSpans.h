#pragma once
// The byte ranges an item's load check collects: what its code writes at run time must
// not overlap anything else it reaches, or a write would change a link or a count the
// check already passed. The same record reached twice is one span.
#include <cstdint>

namespace fzgl {

template <std::uint32_t Max>
struct SRecordSpans {
    static constexpr std::uint32_t kMax = Max;
    const std::uint8_t* begin[Max];
    std::uint64_t bytes[Max];
    std::uint32_t count = 0;
    bool ok = true;
    void Add(const std::uint8_t* at, std::uint64_t n) {
        if (!ok) return;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (begin[k] == at && bytes[k] == n) return;
            if (at < begin[k] + bytes[k] && begin[k] < at + n) {
                ok = false;
                return;
            }
        }
        if (count == Max) {
            ok = false;
            return;
        }
        begin[count] = at, bytes[count] = n, ++count;
    }
};

} // namespace fzgl
