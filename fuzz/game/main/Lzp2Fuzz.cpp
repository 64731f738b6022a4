// Input: an LZP2 block for the decoder. The same bytes also go through the encoder and
// must decode back to themselves.
#include "fuzz/FuzzTarget.h"
#include "game/main/Lzp2.h"
#include "tools/fixtures/Lzp2BlockWriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The destination is exactly the size the header claims (bounded to keep runs fast),
    // so a decoder write past it is caught.
    std::uint32_t claimed = size >= 12 ? static_cast<std::uint32_t>(data[8] | data[9] << 8 | data[10] << 16 |
                                                                    static_cast<std::uint32_t>(data[11]) << 24)
                                       : 0;
    if (claimed > (1u << 16)) claimed = 1u << 16;
    std::vector<std::uint8_t> out(claimed);
    (void)Lzp2DecodeChecked(data, size, out.data(), out.size());

    if (size == 0) return 0;
    std::vector<std::uint8_t> block(Lzp2EncodeBound(static_cast<std::uint32_t>(size)));
    const std::uint32_t stored = Lzp2Encode(data, static_cast<std::uint32_t>(size), block.data(), block.size());
    if (stored == 0 || stored > block.size()) std::abort();
    std::vector<std::uint8_t> back(size);
    if (Lzp2DecodeChecked(block.data(), stored, back.data(), back.size()) != size) std::abort();
    if (std::memcmp(back.data(), data, size) != 0) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    using fixtures::Lzp2BlockWriter;
    seeds.push_back(Lzp2BlockWriter().Literals({'a', 'b', 'c'}).Build());
    seeds.push_back(Lzp2BlockWriter().Run(100, 0).Build());
    seeds.push_back(Lzp2BlockWriter().Literals({'z'}).Reference(18, 1).Run(4, 'q').Build());
    seeds.push_back(Lzp2BlockWriter().Literals({1, 2, 3, 4, 5, 6}).Reference(6, 6).Reference(3, 2).Build());
    seeds.push_back(Lzp2BlockWriter().Run(16387, 7).Reference(18, 2048).Literals(fixtures::Bytes(63, 9)).Build());
}
