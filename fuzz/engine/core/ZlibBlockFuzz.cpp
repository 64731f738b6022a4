// Untrusted bytes as a zlib block stream: every block is decoded (or skipped, by the
// first byte's choice) until the stream ends or a block is refused.
#include "engine/core/InputStream.h"
#include "engine/core/ZlibDecompressor.h"
#include "fuzz/FuzzTarget.h"

#include <zlib.h>

#include <cstring>

namespace {

// Decodes untrusted bytes block by block through CZlibDecompressor, with SpanStream serving the
// input from memory and counting what is taken. The first byte's low bit asks for one block to be
// skipped before decoding. After each block the decoder's own count is compared with the stream's
// movement, and a mismatch or an oversized output traps. The seeds are built with zlib itself.
constexpr std::uint64_t kBlockSize = 4096;

struct SpanStream : fzgl::IInputStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
    SpanStream(const std::uint8_t* d, std::size_t s) : data(d), size(s) {}
    std::uint32_t ReadByte(std::uint8_t* out) override {
        if (position >= size) return 0;
        *out = data[position++];
        return 1;
    }
    // Short reads are normal: the count is cut to what is left. The offset applies to the
    // destination, while the source goes on from position, which cannot pass size.
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t count) override {
        const std::uint64_t n = count < size - position ? count : size - position;
        if (n) std::memcpy(static_cast<std::uint8_t*>(destination) + offset, data + position, n);
        position += n;
        return n;
    }
};

void AppendBlock(OvtFuzzInput& out, std::size_t plainSize, int level) {
    std::vector<std::uint8_t> plain(plainSize);
    for (std::size_t i = 0; i < plainSize; ++i) plain[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 5));
    // Starts as the worst-case size for the buffer; compress2 then replaces it with the real one,
    // which the prefix records.
    uLongf packedSize = compressBound(plainSize);
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, plain.data(), plainSize, level);
    // Low byte first: a packed size of 0x0123 is written as 23 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(packedSize >> (8 * i)));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool skipFirst = data[0] & 1;
    SpanStream source(data + 1, size - 1);
    fzgl::CZlibDecompressor decoder(kBlockSize);
    static std::uint8_t work[8192 + fzgl::kZlibInflateArenaBytes];
    static std::uint8_t out[kBlockSize];
    std::uint64_t consumed = 0;
    if (skipFirst && decoder.SkipBlocks(1, &source, &consumed) != 1) return 0;
    for (int block = 0; block < 64; ++block) {
        std::uint64_t produced = sizeof(out);
        const std::size_t before = source.position;
        if (!decoder.Decompress(out, &produced, &source, &consumed, work, decoder.GetWorkBufferSize())) break;
        if (produced > sizeof(out) || consumed != source.position - before) __builtin_trap();
        if (consumed == 4 && produced == 0) break; // the end marker
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    OvtFuzzInput stream{0};
    AppendBlock(stream, kBlockSize, 9);
    AppendBlock(stream, 100, 1);
    // A zero size prefix is the end marker: 4 bytes consumed, nothing produced.
    for (int i = 0; i < 4; ++i) stream.push_back(0);
    seeds.push_back(stream);
    stream[0] = 1;
    seeds.push_back(stream);
}
