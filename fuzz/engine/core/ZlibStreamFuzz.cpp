// Untrusted bytes as a zlib block stream read through the worker-ring stream: the
// first byte picks the worker count, the read chunk and whether to skip first.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/core/ZlibDecompressInputStream.h"
#include "fuzz/FuzzTarget.h"

#include <zlib.h>

#include <vector>

namespace {

// Reads the input as a zlib block stream through CZlibDecompressInputStream, with 1 to 4 workers.
// The first byte sets the worker count, the read size and an optional skip; the rest is the
// stream. The system object and the opened streams are static and reused across inputs, so each
// run attaches a fresh source and closes the stream at its end.
constexpr std::uint32_t kBlockSize = 4096;

fzgl::CDX11System* System() {
    // Must outlive the system, which is created inside this 8 MiB block.
    static std::vector<unsigned char> block(8 << 20);
    static fzgl::CDX11System* system = [] {
        const fzgl::S_SYSTEM_CREATE_PARAM noFs{{0, 0, 0, 0, 0, 0}, nullptr};
        return fzgl::CreateSystemInBlock(block.data(), block.size(), &noFs);
    }();
    return system;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !System()) return 0;
    const std::uint8_t control = data[0];
    fzgl::CByteArrayInputStream source;
    source.Attach(data, 1, size - 1);
    // Workers are made once per count: starting threads per input would swamp the run.
    static fzgl::CZlibDecompressInputStream streams[4];
    fzgl::CZlibDecompressInputStream& stream = streams[control & 3];
    static bool opened[4] = {};
    // A failed open leaves the flag false, so the next input with this count tries again.
    if (!opened[control & 3]) opened[control & 3] = stream.Open(kBlockSize, 1 + (control & 3), nullptr, nullptr);
    if (!opened[control & 3] || !stream.Attach(&source, kBlockSize)) return 0;
    // Control 0x2F skips 5 * 4096 + 0 = 20480 bytes, past the 17384 plain bytes of a seed; 0xC6
    // skips 3.
    if (control & 4) stream.Skip(kBlockSize * ((control >> 3) & 7) + (control >> 6));
    // Between 977 and 1892 bytes, smaller than a block, so reads straddle block ends.
    std::vector<std::uint8_t> out(977 + (control >> 4) * 61);
    // The guard ends the run even if Read keeps returning data.
    for (int guard = 0; guard < 4096 && stream.Read(out.data(), 0, out.size()) > 0; ++guard) {
    }
    stream.Close();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (std::uint8_t control : {0x00, 0x13, 0x2F, 0xC6}) {
        OvtFuzzInput input{control};
        for (int block = 0; block < 5; ++block) {
            std::vector<std::uint8_t> plain(block == 4 ? 1000 : kBlockSize);
            for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>((i * 31 + block) % 23);
            uLongf n = compressBound(plain.size());
            std::vector<std::uint8_t> packed(n);
            compress2(packed.data(), &n, plain.data(), plain.size(), 6);
            for (int k = 0; k < 4; ++k) input.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
            input.insert(input.end(), packed.begin(), packed.begin() + n);
        }
        input.insert(input.end(), 4, 0);
        seeds.push_back(input);
    }
}
