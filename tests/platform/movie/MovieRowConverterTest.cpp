/*
 * Compares the conversion of planar 4:2:0 pictures into bottom-up BGR rows with a floating-point
 * reference, and checks how sound levels become gains. ConverterSource builds padded planes
 * holding a repeating pattern, Picture() lends them to the converter, and the main test walks the
 * output row by row against ReferenceBgr. The level table needs no picture and stands apart.
 */
#include "platform/movie/MovieAudioSink.h"
#include "platform/movie/MovieRowConverter.h"
#include "platform/movie/MovieTypes.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Fills the output before each conversion. Bytes past the last row must still hold it afterwards,
// while the padding inside a row must have become 0, so both a write too far and a skipped padding
// byte show up.
constexpr std::uint8_t kGuard = 0xA5;

// Studio-range BT.601, worked from the standard's coefficients.
void ReferenceBgr(int y, int u, int v, std::uint8_t* bgr) {
    // Luma 16 is black and 235 is white: 1.164383 * (235 - 16) is 255. Chroma 128 is neutral and
    // adds nothing to the three channels.
    const double c = 1.164383 * (y - 16);
    const double r = c + 1.596027 * (v - 128);
    const double g = c - 0.391762 * (u - 128) - 0.812968 * (v - 128);
    const double b = c + 2.017232 * (u - 128);
    auto clamp = [](double x) { return static_cast<std::uint8_t>(x < 0 ? 0 : x > 255 ? 255 : std::lround(x)); };
    bgr[0] = clamp(b);
    bgr[1] = clamp(g);
    bgr[2] = clamp(r);
}

// Picture() returns bare pointers into these vectors, so the source must outlive the picture made
// from it.
struct ConverterSource {
    int width, height, stride, chromaStride;
    std::vector<std::uint8_t> y, u, v;
    ConverterSource(int w, int h) : width(w), height(h) {
        // Rows padded as a decoder's are: to 64 bytes.
        stride = (w + 63) / 64 * 64;
        // Chroma width is halved, rounding up, before it is padded: width 130 gives 65 chroma
        // samples in a 128-byte row, beside a 192-byte luma row.
        chromaStride = ((w + 1) / 2 + 63) / 64 * 64;
        y.assign(static_cast<std::size_t>(stride) * h, 0);
        u.assign(static_cast<std::size_t>(chromaStride) * ((h + 1) / 2), 128);
        v.assign(u.size(), 128);
        // Luma stays within 16..235 and shifts from row to row, so rows written in the wrong order
        // do not match.
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) y[static_cast<std::size_t>(r * stride + x)] = static_cast<std::uint8_t>(16 + (x * 7 + r * 31) % 220);
        for (int r = 0; r < (h + 1) / 2; ++r)
            for (int x = 0; x < (w + 1) / 2; ++x) {
                u[static_cast<std::size_t>(r * chromaStride + x)] = static_cast<std::uint8_t>(96 + (x * 5) % 64);
                v[static_cast<std::size_t>(r * chromaStride + x)] = static_cast<std::uint8_t>(160 - (x * 3 + r) % 64);
            }
    }
    plat::MoviePicture Picture() const {
        return {{y.data(), u.data(), v.data(), nullptr}, {stride, chromaStride, chromaStride, 0}, AV_PIX_FMT_YUV420P,
                width, height};
    }
};

// Every even width up to 2048: exact pitch, the bottom row first, nothing written past
// the rows, colours within rounding of the standard conversion.
TEST(MovieRowConverter, EveryEvenWidthMatchesTheReferenceWithinItsRows) {
    plat::MovieRowConverter converter;
    const int height = 4;
    for (int width = 2; width <= 2048; width += 2) {
        const ConverterSource src(width, height);
        const auto pitch = static_cast<std::size_t>(plat::MovieRgb24Pitch(width));
        std::vector<std::uint8_t> out(pitch * height + 256, kGuard);
        ASSERT_TRUE(converter.Convert(src.Picture(), out.data())) << width;
        for (std::size_t i = pitch * height; i < out.size(); ++i) ASSERT_EQ(out[i], kGuard) << "width " << width;
        int worst = 0;
        for (int r = 0; r < height; ++r) {
            const std::uint8_t* row = out.data() + static_cast<std::size_t>(height - 1 - r) * pitch;
            for (int x = 0; x < width; ++x) {
                std::uint8_t expected[3];
                // One chroma sample serves a block of 2 by 2 pixels: row 3, column 5 reads chroma
                // row 1, column 2.
                const std::size_t c = static_cast<std::size_t>((r / 2) * src.chromaStride + x / 2);
                ReferenceBgr(src.y[static_cast<std::size_t>(r * src.stride + x)], src.u[c], src.v[c], expected);
                for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(row[x * 3 + k] - expected[k]));
            }
            for (std::size_t p = static_cast<std::size_t>(width) * 3; p < pitch; ++p) ASSERT_EQ(row[p], 0) << width;
        }
        ASSERT_LE(worst, 3) << "width " << width;
    }
}

TEST(MovieRowConverter, RefusesAnEmptyPicture) {
    plat::MovieRowConverter converter;
    ConverterSource src(16, 2);
    plat::MoviePicture picture = src.Picture();
    // The planes stay valid and only the width is zero, so the refusal has to come from the size.
    picture.width = 0;
    std::uint8_t out[64];
    EXPECT_FALSE(converter.Convert(picture, out));
}

TEST(MovieAudioSink, GainFollowsHundredthsOfADecibel) {
    struct Case {
        std::int32_t level;
        float gain;
    };
    // 10^(level / 2000): -2000 is a tenth, -800 about 0.398.
    const Case cases[] = {{0, 1.0f}, {500, 1.0f}, {-2000, 0.1f}, {-800, 0.398107f}, {-10000, 0.0f}, {-12000, 0.0f}};
    // Levels above 0 are held at gain 1: the formula alone would give about 1.78 for 500.
    for (const Case& c : cases) EXPECT_NEAR(plat::MovieGainOfLevel(c.level), c.gain, 1e-5f) << c.level;
}

} // namespace
