// The block decoder against zlib's own one-call uncompress on the same 64 KB blocks.
#include "engine/core/InputStream.h"
#include "engine/core/ZlibDecompressor.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 65536;
constexpr int kBlocks = 64;

struct Blocks {
    std::vector<std::vector<std::uint8_t>> packed;
    std::vector<std::uint8_t> stream; // length word + block, one after another
    Blocks() {
        std::vector<std::uint8_t> plain(kBlock);
        std::uint32_t x = 1;
        for (int b = 0; b < kBlocks; ++b) {
            // Text-like bytes: a small alphabet with runs, about 3:1 with zlib.
            for (std::size_t i = 0; i < kBlock; ++i) {
                x = x * 1103515245u + 12345u;
                plain[i] = (x >> 24) < 40 && i > 0 ? plain[i - 1] : static_cast<std::uint8_t>('a' + (x >> 16) % 20);
            }
            uLongf size = compressBound(kBlock);
            std::vector<std::uint8_t> out(size);
            compress2(out.data(), &size, plain.data(), kBlock, 6);
            out.resize(size);
            for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
            stream.insert(stream.end(), out.begin(), out.end());
            packed.push_back(std::move(out));
        }
    }
};

const Blocks& Data() {
    static Blocks blocks;
    return blocks;
}

struct MemoryStream : fzgl::IInputStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, position = 0;
    std::uint32_t ReadByte(std::uint8_t* out) override { return Read(out, 0, 1) ? 1 : 0; }
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t count) override {
        const std::uint64_t n = count < size - position ? count : size - position;
        std::memcpy(static_cast<std::uint8_t*>(destination) + offset, data + position, n);
        position += n;
        return n;
    }
};

void BM_ZlibUncompress(benchmark::State& state) {
    const Blocks& blocks = Data();
    std::vector<std::uint8_t> out(kBlock);
    for (auto _ : state) {
        for (const auto& p : blocks.packed) {
            uLongf size = kBlock;
            uncompress(out.data(), &size, p.data(), p.size());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlocks * kBlock);
}

void BM_BlockDecoder(benchmark::State& state) {
    const Blocks& blocks = Data();
    fzgl::CZlibDecompressor decoder(kBlock);
    std::vector<std::uint8_t> work(decoder.GetWorkBufferSize()), out(kBlock);
    MemoryStream source;
    source.data = blocks.stream.data();
    source.size = blocks.stream.size();
    for (auto _ : state) {
        source.position = 0;
        for (int b = 0; b < kBlocks; ++b) {
            std::uint64_t size = kBlock, consumed = 0;
            decoder.Decompress(out.data(), &size, &source, &consumed, work.data(), work.size());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlocks * kBlock);
}

BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockDecoder)->Unit(benchmark::kMillisecond);

} // namespace
