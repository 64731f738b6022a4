// The movie texture renderer's row conversion (3-byte pixels into 32-bit texels)
// beside libswscale's BGR24 -> BGRA and beside a plain copy of the same rows.
#include "bench/SideBySide.h"
#include "game/app/movie/VideoTextureRenderer.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

namespace {

// One picture size with its source rows and two outputs. Ours fills `ours`, while Peer and Copy
// both write `peer`, so a comparison of the two buffers means something only straight after Peer.
struct MovieConvertCase {
    int width, height;
    std::int64_t sourcePitch, destPitch;
    std::vector<std::uint8_t> source, ours, peer;
    SwsContext* sws = nullptr;

    // Source rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes and a pitch of
    // 16. Widths 1920 and 1280 need no padding.
    MovieConvertCase(int w, int h)
        : width(w), height(h), sourcePitch((w * 3 + 3) & ~3), destPitch(std::int64_t{w} * 4) {
        source.resize(static_cast<std::size_t>(sourcePitch * h));
        // The shift keeps the bytes from repeating every 256: byte 512 would equal byte 0, but
        // becomes 1.
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
        ours.assign(static_cast<std::size_t>(destPitch * h), 0);
        peer.assign(ours.size(), 0);
        // Equal sizes on both sides leave only the format change to do. A null context is caught
        // in Peer.
        sws = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    }
    ~MovieConvertCase() { sws_freeContext(sws); }

    bool Ours() {
        ConvertBgrRowsToTexture(source.data(), sourcePitch, ours.data(), destPitch, width, height);
        return true;
    }
    bool Peer() {
        const std::uint8_t* src[4] = {source.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {static_cast<int>(sourcePitch), 0, 0, 0};
        std::uint8_t* dst[4] = {peer.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {static_cast<int>(destPitch), 0, 0, 0};
        // sws_scale returns the rows it wrote, so a short result counts as failure.
        return sws && sws_scale(sws, src, srcStride, 0, height, dst, dstStride) == height;
    }
    bool Copy() {
        // Rows go one at a time because the pitches differ: at width 1920, 5760 bytes are copied
        // into each 7680-byte row.
        for (int r = 0; r < height; ++r)
            std::memcpy(peer.data() + r * destPitch, source.data() + r * sourcePitch, static_cast<std::size_t>(width) * 3);
        return true;
    }
};

void BM_MovieRowsToTexture(benchmark::State& state) {
    MovieConvertCase c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Both sides must give the same texels before either is timed.
    if (!c.Ours() || !c.Peer() || c.ours != c.peer) {
        state.SkipWithError("the conversions disagree");
        return;
    }
    benchside::RunPair(state, "swscale", static_cast<double>(c.width) * c.height, [&] { return c.Ours(); },
                       [&] { return c.Peer(); });
}
BENCHMARK(BM_MovieRowsToTexture)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// No equality check here, as Copy leaves the pixels at 3 bytes.
void BM_MovieRowsToTextureBesideCopy(benchmark::State& state) {
    MovieConvertCase c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    benchside::RunPair(state, "memcpy", static_cast<double>(c.width) * c.height, [&] { return c.Ours(); },
                       [&] { return c.Copy(); });
}
BENCHMARK(BM_MovieRowsToTextureBesideCopy)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);

} // namespace
