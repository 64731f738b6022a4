/*
 * Checks how CVideoTextureRenderer takes a video format, sizes a texture for it and copies 24-bit
 * samples into 32-bit texels. The order matters: SetMediaType creates the texture, and
 * DoRenderSample fails until that has happened. The size rule and the row conversion are free
 * functions, so they are tested without a device. The fixture cases start the null device and read
 * the uploaded bytes back from its backend.
 */
#include "engine/graphics/Texture.h"
#include "game/app/movie/VideoTextureRenderer.h"
#include "tests/game/app/movie/MovieFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using plat::MovieFormatType;
using plat::MovieMajorType;
using plat::MovieMediaType;
using plat::MovieSubtype;

// The sizes are passed on unchecked, so the cases below can also build zero, negative and
// oversized formats.
MovieMediaType VideoType(std::int32_t width, std::int32_t height) {
    return {MovieMajorType::Video, MovieSubtype::Rgb24, MovieFormatType::VideoInfo, {width, height, 24, 333667}};
}

TEST(VideoTextureRenderer, AcceptsOnlyTwentyFourBitVideo) {
    // The null argument is not the missing device: the fixture cases pass null as well and still
    // get a texture once StartDevice has run.
    CVideoTextureRenderer renderer(nullptr);
    struct Case {
        MovieMajorType major;
        MovieSubtype subtype;
        MovieFormatType format;
        plat::MovieResult expected;
    };
    // A wrong major type or subtype is a plain failure, while the right video type with a foreign
    // format block is an invalid argument. None of this needs a device.
    const Case cases[] = {
        {MovieMajorType::Video, MovieSubtype::Rgb24, MovieFormatType::VideoInfo, plat::kMovieOk},
        {MovieMajorType::Video, MovieSubtype::Rgb24, MovieFormatType::WaveFormat, plat::kMovieInvalidArgument},
        {MovieMajorType::Audio, MovieSubtype::Rgb24, MovieFormatType::VideoInfo, plat::kMovieFail},
        {MovieMajorType::Video, MovieSubtype::Rgb32, MovieFormatType::VideoInfo, plat::kMovieFail},
        {MovieMajorType::Video, MovieSubtype::Yuv420, MovieFormatType::VideoInfo, plat::kMovieFail},
    };
    for (const Case& c : cases) {
        MovieMediaType type{c.major, c.subtype, c.format, {64, 36, 24, 0}};
        EXPECT_EQ(renderer.CheckMediaType(&type), c.expected);
    }
    EXPECT_EQ(renderer.CheckMediaType(nullptr), plat::kMovieNullPointer);
    // No device: nothing to put the picture in.
    const MovieMediaType type = VideoType(64, 36);
    EXPECT_EQ(renderer.SetMediaType(&type), plat::kMovieFail);
    // A null pointer is reported as such even though the device is missing too, so callers can
    // tell the two apart.
    EXPECT_EQ(renderer.SetMediaType(nullptr), plat::kMovieNullPointer);
    EXPECT_EQ(renderer.DoRenderSample(nullptr), plat::kMovieNullPointer);
    const std::uint8_t bytes[16] = {};
    const plat::MovieSample sample{bytes, sizeof bytes, 0};
    // A proper sample is refused with a code of its own, because no accepted media type has made a
    // texture yet.
    EXPECT_EQ(renderer.DoRenderSample(&sample), plat::kMovieUnexpected);
}

TEST(VideoTextureRenderer, TextureSizesRiseToPowersOfTwoOnlyWhenRestricted) {
    struct Case {
        std::int64_t w, h;
        bool pow2;
        std::int64_t tw, th;
    };
    // Each side rises on its own to the next power of two, so 1280 x 720 becomes 2048 x 1024. A
    // side that is already one stays, as 64 does, and the smallest result is 2, even for 1.
    const Case cases[] = {{1280, 720, false, 1280, 720}, {1280, 720, true, 2048, 1024}, {1, 1, true, 2, 2},
                          {64, 36, true, 64, 64},        {1278, 2, true, 2048, 2}};
    for (const Case& c : cases) {
        std::int64_t tw = 0, th = 0;
        MovieTextureSize(c.w, c.h, c.pow2, &tw, &th);
        EXPECT_EQ(tw, c.tw) << c.w;
        EXPECT_EQ(th, c.th) << c.h;
    }
}

// 1278 pixels: the last two of each row take the one-by-one path and must match what
// the four-pixel path gives the same bytes.
TEST(VideoTextureRenderer, RowsConvertAlikeInBothPixelPaths) {
    // A row has 3834 bytes of pixels, and rounding up to a multiple of 4 gives a pitch of 3836. As
    // 1278 is 4 x 319 + 2, two pixels are left over after the groups of four.
    const std::int64_t width = 1278, height = 2, pitch = (1278 * 3 + 3) & ~3;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(pitch * height), 0);
    for (std::int64_t r = 0; r < height; ++r)
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint8_t* p = &source[static_cast<std::size_t>(r * pitch + x * 3)];
            // The same colour at 0..1 (four-pixel path) and 1276..1277 (one by one).
            const std::int64_t k = x % 1276;
            // Adding the row number to blue makes the two rows differ, so a conversion that read
            // the wrong row would show.
            p[0] = static_cast<std::uint8_t>(0x10 + k + r);
            p[1] = static_cast<std::uint8_t>(0x80 + k);
            p[2] = static_cast<std::uint8_t>(0xF0 - k);
        }
    // The destination rows are two texels wider than the video. The 0xCD fill marks bytes that
    // were not written, which the check past the width depends on.
    const std::int64_t destPitch = 1280 * 4;
    std::vector<std::uint8_t> dest(static_cast<std::size_t>(destPitch * height + 8), 0xCD);
    ConvertBgrRowsToTexture(source.data(), pitch, dest.data(), destPitch, width, height);
    auto word = [&](std::int64_t r, std::int64_t x) {
        std::uint32_t v = 0;
        std::memcpy(&v, &dest[static_cast<std::size_t>(r * destPitch + x * 4)], 4);
        return v;
    };
    EXPECT_EQ(word(0, 0), 0xFFF08010u);
    // Row 1, pixel 1 has blue 0x10 + 1 + 1 = 0x12, green 0x81 and red 0xEF. The source order is
    // blue, green, red, and the texel gets a full alpha on top.
    EXPECT_EQ(word(1, 1), 0xFFEF8112u);
    for (std::int64_t r = 0; r < height; ++r) {
        EXPECT_EQ(word(r, 1276), word(r, 0));
        EXPECT_EQ(word(r, 1277), word(r, 1));
        // Nothing past the video's width.
        EXPECT_EQ(word(r, 1278), 0xCDCDCDCDu);
    }
}

class VideoTextureRendererDevice : public MovieFixture {
protected:
    void TearDown() override {
        // The restriction outlives the fixture, and the next test expects exact texture sizes
        // unless it asks otherwise.
        SetTexturePow2Restricted(false);
        MovieFixture::TearDown();
    }
};

TEST_F(VideoTextureRendererDevice, SizesTheTextureAndRefusesSizesItCannotHold) {
    StartDevice();
    {
        CVideoTextureRenderer renderer(nullptr);
        // A negative height is accepted and its sign dropped, unlike a negative width, which is
        // refused below. The pitch of 1280 x 3 = 3840 is already a multiple of 4 and needs no
        // padding.
        const MovieMediaType type = VideoType(1280, -720);
        ASSERT_EQ(renderer.SetMediaType(&type), plat::kMovieOk);
        EXPECT_EQ(renderer.GetVideoHeight(), 720);
        EXPECT_EQ(renderer.GetSourcePitch(), 3840);
        EXPECT_EQ(renderer.GetTexture()->m_binding.m_width, 1280u);
        EXPECT_EQ(renderer.GetTexture()->m_binding.m_height, 720u);
    }
    SetTexturePow2Restricted(true);
    {
        CVideoTextureRenderer renderer(nullptr);
        const MovieMediaType type = VideoType(1280, 720);
        ASSERT_EQ(renderer.SetMediaType(&type), plat::kMovieOk);
        EXPECT_EQ(renderer.GetTexture()->m_binding.m_width, 2048u);
        EXPECT_EQ(renderer.GetTexture()->m_binding.m_height, 1024u);
    }
    // Direct3D 11 allows at most 16384 texels a side, so 20000 cannot be held. A new renderer for
    // each format makes sure that a null texture comes from this refusal and not from an earlier
    // state.
    for (const MovieMediaType& bad : {VideoType(0, 36), VideoType(-4, 36), VideoType(64, 0), VideoType(20000, 4)}) {
        CVideoTextureRenderer renderer(nullptr);
        EXPECT_EQ(renderer.SetMediaType(&bad), plat::kMovieFail) << bad.video.width << "x" << bad.video.height;
        EXPECT_EQ(renderer.GetTexture(), nullptr);
    }
}

TEST_F(VideoTextureRendererDevice, WritesFramesIntoTheTextureAndSkipsShortSamples) {
    StartDevice();
    CVideoTextureRenderer renderer(nullptr);
    const MovieMediaType type = VideoType(6, 2);
    ASSERT_EQ(renderer.SetMediaType(&type), plat::kMovieOk);
    // Pitch 20: 18 bytes of pixels and two of padding.
    std::vector<std::uint8_t> rows(40, 0);
    for (int i = 0; i < 6; ++i) {
        // The first row carries only blue and the second only red, so swapped channels or swapped
        // rows would both change the texels read below.
        rows[static_cast<std::size_t>(i * 3)] = static_cast<std::uint8_t>(i);            // blue
        rows[static_cast<std::size_t>(20 + i * 3 + 2)] = static_cast<std::uint8_t>(0x80 + i); // red
    }
    const plat::MovieSample sample{rows.data(), 40, 0};
    ASSERT_EQ(renderer.DoRenderSample(&sample), plat::kMovieOk);
    const std::vector<std::uint8_t> bytes = device.gpu->NullBackend()->Bytes(*renderer.GetTexture()->m_binding.m_resource, 0);
    // Two rows of 6 texels at 4 bytes make 48. The row step of 24 holds because the texture is
    // exactly 6 wide while sizes are not restricted.
    ASSERT_GE(bytes.size(), 48u);
    auto texel = [&](std::size_t row, std::size_t x) {
        std::uint32_t v = 0;
        std::memcpy(&v, &bytes[row * 24 + x * 4], 4);
        return v;
    };
    // The sample's first row lands in the texture's first row: the upload does not turn the
    // picture over, the draw quad's v range does.
    EXPECT_EQ(texel(0, 5), 0xFF000005u);
    // Red is 0x80 + 4 = 0x84. Texels 4 and 5 lie past the first group of four, so both checks read
    // leftover pixels.
    EXPECT_EQ(texel(1, 4), 0xFF840000u);

    // A full sample is pitch x height = 40 bytes. The last pixel ends at byte 38, so 39 lacks
    // nothing but padding and is refused all the same.
    const plat::MovieSample shortSample{rows.data(), 39, 0};
    EXPECT_EQ(renderer.DoRenderSample(&shortSample), plat::kMovieFail);
}

} // namespace
