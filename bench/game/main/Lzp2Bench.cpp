// LZP2 against zlib (compress2 level 6 / uncompress) on a save-like image of 642,716
// bytes: fixed-size records with small counters, ids and flags, long zeroed tables of
// unused slots, names, and a little noise. Counters report the sizes.
#include "game/main/Lzp2.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kImageSize = 642716;

const std::vector<std::uint8_t>& SaveImage() {
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> img(kImageSize, 0);
        std::mt19937 rng(2026);
        std::size_t at = 4;
        const char* names[] = {"Aldric", "Mireille", "Tobin", "Sera", "Kestrel", "Oswin"};
        while (at + 64 <= kImageSize) {
            switch (rng() % 6) {
            case 0: // item record: id, count, flags, zero padding
            case 1:
                for (int i = 0; i < 24 && at + 8 <= kImageSize; ++i, at += 8) {
                    const std::uint16_t id = static_cast<std::uint16_t>(rng() % 900);
                    img[at] = static_cast<std::uint8_t>(id);
                    img[at + 1] = static_cast<std::uint8_t>(id >> 8);
                    img[at + 2] = static_cast<std::uint8_t>(1 + rng() % 20);
                    img[at + 4] = static_cast<std::uint8_t>(rng() % 4);
                }
                break;
            case 2: // unused slots
                at += 256 + rng() % 4096;
                break;
            case 3: { // character record with a name and small stats
                const char* name = names[rng() % 6];
                std::memcpy(&img[at], name, std::strlen(name));
                at += 32;
                for (int i = 0; i < 16 && at + 4 <= kImageSize; ++i, at += 4) {
                    img[at] = static_cast<std::uint8_t>(rng() % 200);
                    img[at + 1] = static_cast<std::uint8_t>(rng() % 3);
                }
                break;
            }
            case 4: // flag bits
                for (int i = 0; i < 64 && at < kImageSize; ++i, ++at) {
                    img[at] = static_cast<std::uint8_t>(rng() % 8 == 0 ? 1u << (rng() % 8) : 0);
                }
                break;
            default: // noise: timers, positions
                for (int i = 0; i < 48 && at < kImageSize; ++i, ++at) img[at] = static_cast<std::uint8_t>(rng());
                break;
            }
        }
        img[0] = 0x17; // version word
        return img;
    }();
    return image;
}

void BM_Lzp2Encode(benchmark::State& state) {
    const auto& in = SaveImage();
    std::vector<std::uint8_t> out(Lzp2EncodeBound(kImageSize));
    std::uint32_t stored = 0;
    for (auto _ : state) {
        stored = Lzp2Encode(in.data(), kImageSize, out.data(), out.size());
        benchmark::DoNotOptimize(stored);
    }
    state.counters["in_bytes"] = kImageSize;
    state.counters["out_bytes"] = stored;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

void BM_Lzp2Decode(benchmark::State& state) {
    const auto& in = SaveImage();
    std::vector<std::uint8_t> block(Lzp2EncodeBound(kImageSize));
    const std::uint32_t stored = Lzp2Encode(in.data(), kImageSize, block.data(), block.size());
    std::vector<std::uint8_t> out(kImageSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Lzp2DecodeChecked(block.data(), stored, out.data(), out.size()));
    }
    if (out != in) state.SkipWithError("LZP2 round trip differs");
    state.counters["out_bytes"] = stored;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

void BM_ZlibCompress6(benchmark::State& state) {
    const auto& in = SaveImage();
    std::vector<std::uint8_t> out(compressBound(kImageSize));
    uLongf size = 0;
    for (auto _ : state) {
        size = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &size, in.data(), kImageSize, 6));
    }
    state.counters["in_bytes"] = kImageSize;
    state.counters["out_bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

void BM_ZlibUncompress(benchmark::State& state) {
    const auto& in = SaveImage();
    std::vector<std::uint8_t> block(compressBound(kImageSize));
    uLongf stored = static_cast<uLongf>(block.size());
    compress2(block.data(), &stored, in.data(), kImageSize, 6);
    std::vector<std::uint8_t> out(kImageSize);
    for (auto _ : state) {
        uLongf size = kImageSize;
        benchmark::DoNotOptimize(uncompress(out.data(), &size, block.data(), stored));
    }
    if (out != in) state.SkipWithError("zlib round trip differs");
    state.counters["out_bytes"] = static_cast<double>(stored);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

BENCHMARK(BM_Lzp2Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lzp2Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

} // namespace
