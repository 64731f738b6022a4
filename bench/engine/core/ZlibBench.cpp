// The block decoder side by side with zlib's own one-call uncompress on the same
// 64 KB blocks. One untimed pass first checks that both give back the plain bytes.
#include "bench/SideBySide.h"
#include "engine/core/InputStream.h"
#include "engine/core/ZlibDecompressor.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 65536;
constexpr int kBlocks = 64;

// The same blocks in three forms: plain for checking, packed one by one for uncompress, and one
// continuous stream for the block decoder.
struct Blocks {
    std::vector<std::vector<std::uint8_t>> original;
    std::vector<std::vector<std::uint8_t>> packed;
    std::vector<std::uint8_t> stream; // length word + block, one after another
    Blocks() {
        std::vector<std::uint8_t> plain(kBlock);
        std::uint32_t x = 1;
        for (int b = 0; b < kBlocks; ++b) {
            // Text-like bytes: a small alphabet with runs, about 3:1 with zlib.
            for (std::size_t i = 0; i < kBlock; ++i) {
                // Unsigned wrap-around is intended. x starts fixed and carries on across blocks,
                // so each run gets the same data while the blocks differ.
                x = x * 1103515245u + 12345u;
                // A top byte under 40 of 256 repeats the previous byte, otherwise a letter from a
                // to t is picked. The first x is 1103527590: its top byte is 65, and 16838 % 20 =
                // 18 gives 's'.
                plain[i] = (x >> 24) < 40 && i > 0 ? plain[i - 1] : static_cast<std::uint8_t>('a' + (x >> 16) % 20);
            }
            // Worst-case room going in; compress2 replaces it with the real length, which the
            // resize then trims to.
            uLongf size = compressBound(kBlock);
            std::vector<std::uint8_t> out(size);
            compress2(out.data(), &size, plain.data(), kBlock, 6);
            out.resize(size);
            // Low byte first: a size of 0x5123 is stored as 23 51 00 00.
            for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
            stream.insert(stream.end(), out.begin(), out.end());
            // Moving empties out, so this has to follow the copy into stream.
            packed.push_back(std::move(out));
            original.push_back(plain);
        }
    }
};

const Blocks& Data() {
    static Blocks blocks;
    return blocks;
}

// A view over bytes owned elsewhere, which must outlive it. Reads advance position.
struct MemoryStream : fzgl::IInputStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, position = 0;
    std::uint32_t ReadByte(std::uint8_t* out) override { return Read(out, 0, 1) ? 1 : 0; }
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t count) override {
        // Clamped to what is left, so position never passes size: with size 10 and position 8,
        // asking for 4 gives 2, and the next read gives 0. The offset applies to the destination,
        // not the source.
        const std::uint64_t n = count < size - position ? count : size - position;
        std::memcpy(static_cast<std::uint8_t*>(destination) + offset, data + position, n);
        position += n;
        return n;
    }
};

// Every block decoded into `out` (all of them one after another when `whole`, else
// each over the same 64 KB); false on any failure or short block.
bool UncompressAll(const Blocks& blocks, std::vector<std::uint8_t>& out, bool whole) {
    for (int b = 0; b < kBlocks; ++b) {
        const auto& p = blocks.packed[static_cast<std::size_t>(b)];
        // Capacity on the way in, decoded length on the way out, so it is reset for every block.
        uLongf size = kBlock;
        if (uncompress(out.data() + (whole ? b * kBlock : 0), &size, p.data(), p.size()) != Z_OK || size != kBlock)
            return false;
    }
    benchmark::DoNotOptimize(out.data());
    return true;
}

bool DecodeAll(fzgl::CZlibDecompressor& decoder, std::vector<std::uint8_t>& work, MemoryStream& source,
               std::vector<std::uint8_t>& out, bool whole) {
    // The stream is reused by every pass and has to be rewound. Within a pass it is not
    // repositioned, so each block must leave it at the next length word.
    source.position = 0;
    for (int b = 0; b < kBlocks; ++b) {
        std::uint64_t size = kBlock, consumed = 0;
        if (!decoder.Decompress(out.data() + (whole ? b * kBlock : 0), &size, &source, &consumed, work.data(),
                                work.size()) ||
            size != kBlock) {
            return false;
        }
    }
    benchmark::DoNotOptimize(out.data());
    return true;
}

// Expects all blocks laid end to end, as a pass with whole set leaves them.
bool SameAsPlain(const Blocks& blocks, const std::vector<std::uint8_t>& out) {
    for (int b = 0; b < kBlocks; ++b) {
        if (std::memcmp(out.data() + b * kBlock, blocks.original[static_cast<std::size_t>(b)].data(), kBlock) != 0)
            return false;
    }
    return true;
}

void BM_BlockDecoderVsUncompress(benchmark::State& state) {
    const Blocks& blocks = Data();
    fzgl::CZlibDecompressor decoder(kBlock);
    std::vector<std::uint8_t> work(decoder.GetWorkBufferSize()), out(kBlock), whole(kBlock * kBlocks);
    MemoryStream source;
    source.data = blocks.stream.data();
    source.size = blocks.stream.size();
    if (!DecodeAll(decoder, work, source, whole, true) || !SameAsPlain(blocks, whole)) {
        state.SkipWithError("the block decoder gives other bytes");
        return;
    }
    // Overwrites the buffer the decoder filled, so that result had to be compared first.
    if (!UncompressAll(blocks, whole, true) || !SameAsPlain(blocks, whole)) {
        state.SkipWithError("uncompress gives other bytes");
        return;
    }
    // Timed passes reuse the single-block buffer; each handles 64 x 65536 = 4194304 plain bytes.
    benchside::RunPair(
        state, "uncompress", static_cast<double>(kBlocks) * kBlock,
        [&] { return DecodeAll(decoder, work, source, out, false); }, [&] { return UncompressAll(blocks, out, false); });
}
BENCHMARK(BM_BlockDecoderVsUncompress)->Unit(benchmark::kMillisecond);

} // namespace
