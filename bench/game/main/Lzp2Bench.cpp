// LZP2 side by side with zlib (compress2 level 6 / uncompress) on a save-like image
// of 642,716 bytes: fixed-size records with small counters, ids and flags, long zeroed
// tables of unused slots, names, and a little noise. Counters report the sizes.
#include "bench/SideBySide.h"
#include "game/main/Lzp2.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Times LZP2 against zlib on one in-memory image, with encoding and decoding as separate
// benchmarks. Both take the image from SaveImage, which builds it on first use, and each wraps its
// two codecs in callables that return whether they succeeded and hands the pair to
// benchside::RunPair. Results are compared with the image outside the timed pair: before it for
// encoding, after it for decoding.
constexpr std::size_t kImageSize = 642716;

const std::vector<std::uint8_t>& SaveImage() {
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> img(kImageSize, 0);
        // A fixed seed and plain remainders instead of library distributions give the same bytes
        // in every run, so sizes and times can be compared between runs.
        std::mt19937 rng(2026);
        std::size_t at = 4;
        const char* names[] = {"Aldric", "Mireille", "Tobin", "Sera", "Kestrel", "Oswin"};
        // 64 free bytes cover the fixed 32-byte name field below. Longer records, such as 24 x 8 =
        // 192 bytes of items, check the end at each step.
        while (at + 64 <= kImageSize) {
            switch (rng() % 6) {
            case 0: // item record: id, count, flags, zero padding
            case 1:
                for (int i = 0; i < 24 && at + 8 <= kImageSize; ++i, at += 8) {
                    const std::uint16_t id = static_cast<std::uint16_t>(rng() % 900);
                    // Low byte first: id 899 is 0x0383, stored as 0x83, 0x03. Bytes 3 and 5 to 7
                    // of each slot stay zero.
                    img[at] = static_cast<std::uint8_t>(id);
                    img[at + 1] = static_cast<std::uint8_t>(id >> 8);
                    img[at + 2] = static_cast<std::uint8_t>(1 + rng() % 20);
                    img[at + 4] = static_cast<std::uint8_t>(rng() % 4);
                }
                break;
            case 2: // unused slots
                // Skips 256 to 4351 bytes that are already zero. This may pass the end of the
                // image, which just ends the outer loop.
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
                    // About one byte in eight gets a single set bit.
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

// Both encodings are decoded once and compared with the image before anything is
// timed; the counters give both sizes.
void BM_Lzp2VsZlib6_Encode(benchmark::State& state) {
    const auto& in = SaveImage();
    std::vector<std::uint8_t> lzp2(Lzp2EncodeBound(kImageSize)), zlib(compressBound(kImageSize));
    std::vector<std::uint8_t> check(kImageSize);
    std::uint32_t stored = 0;
    uLongf zlibSize = 0;
    auto ours = [&] {
        stored = Lzp2Encode(in.data(), kImageSize, lzp2.data(), lzp2.size());
        return stored != 0;
    };
    auto peer = [&] {
        // compress2 reads this as the room in the buffer and overwrites it with the compressed
        // size, so each call starts again from the full capacity.
        zlibSize = static_cast<uLongf>(zlib.size());
        return compress2(zlib.data(), &zlibSize, in.data(), kImageSize, 6) == Z_OK;
    };
    uLongf checkSize = kImageSize;
    // ours() has to come first, as it fills the buffer and sets `stored`, which the decoder reads.
    if (!ours() || Lzp2DecodeChecked(lzp2.data(), stored, check.data(), check.size()) != kImageSize ||
        check != in) {
        state.SkipWithError("LZP2 round trip differs");
        return;
    }
    if (!peer() || uncompress(check.data(), &checkSize, zlib.data(), zlibSize) != Z_OK || check != in) {
        state.SkipWithError("zlib round trip differs");
        return;
    }
    benchside::RunPair(state, "zlib6", kImageSize, ours, peer);
    state.counters["lzp2_bytes"] = stored;
    state.counters["zlib6_bytes"] = static_cast<double>(zlibSize);
}

void BM_Lzp2VsZlib_Decode(benchmark::State& state) {
    const auto& in = SaveImage();
    std::vector<std::uint8_t> lzp2(Lzp2EncodeBound(kImageSize)), zlib(compressBound(kImageSize));
    // Encoded once, outside the timed pair; the callables below only read these streams.
    const std::uint32_t stored = Lzp2Encode(in.data(), kImageSize, lzp2.data(), lzp2.size());
    uLongf zlibSize = static_cast<uLongf>(zlib.size());
    if (stored == 0 || compress2(zlib.data(), &zlibSize, in.data(), kImageSize, 6) != Z_OK) {
        state.SkipWithError("encode failed");
        return;
    }
    std::vector<std::uint8_t> out(kImageSize);
    auto ours = [&] { return Lzp2DecodeChecked(lzp2.data(), stored, out.data(), out.size()) == kImageSize; };
    auto peer = [&] {
        uLongf size = kImageSize;
        return uncompress(out.data(), &size, zlib.data(), zlibSize) == Z_OK && size == kImageSize;
    };
    benchside::RunPair(state, "zlib", kImageSize, ours, peer);
    // Both decoders write to `out`, so this checks what the last one left there. The callables
    // test only status and length, which keeps the full comparison out of the timing.
    if (out != in) state.SkipWithError("round trip differs");
}

BENCHMARK(BM_Lzp2VsZlib6_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lzp2VsZlib_Decode)->Unit(benchmark::kMillisecond);

} // namespace
