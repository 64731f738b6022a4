/*
 * These tests pin down the format table and the arithmetic built on it, without creating a device.
 * Tables of cases check each format's size and kind, the bytes and rows a texture level takes,
 * which view formats a resource accepts, and the exact bytes a colour turns into. The last test
 * checks the float-to-half conversion at its rounding limits. A failing case prints its format
 * number, so a new row needs no message of its own.
 */
#include "platform/gpu/GpuFormat.h"
#include "platform/gpu/GpuNullBackend.h"

#include <gtest/gtest.h>

using plat::GpuFormat;

namespace {

struct FormatCase {
    std::uint32_t code; // the number the engine's format table passes
    // For block formats this is bits per texel, not per block: a 4x4 block of 8 bytes gives 64 /
    // 16 = 4, and one of 16 bytes gives 8.
    std::uint8_t bits;
    bool block, typeless, srgb, depth, stencil;
};

// Every format the engine's texture codes name, with the numbers callers pass.
TEST(GpuFormat, EngineFormatsHaveTheirSizesAndKinds) {
    // The flags in a row run block, typeless, srgb, depth, stencil. Row 45 is thus a 32-bit format
    // with both depth and stencil, and row 40 has depth alone.
    const FormatCase cases[] = {
        {27, 32, false, true, false, false, false},  {28, 32, false, false, false, false, false},
        {29, 32, false, false, true, false, false},  {90, 32, false, true, false, false, false},
        {87, 32, false, false, false, false, false}, {91, 32, false, false, true, false, false},
        {39, 32, false, true, false, false, false},  {41, 32, false, false, false, false, false},
        {9, 64, false, true, false, false, false},   {10, 64, false, false, false, false, false},
        {1, 128, false, true, false, false, false},  {2, 128, false, false, false, false, false},
        {44, 32, false, true, false, false, false},  {45, 32, false, false, false, true, true},
        {46, 32, false, false, false, false, false}, {47, 32, false, false, false, false, false},
        {70, 4, true, true, false, false, false},    {71, 4, true, false, false, false, false},
        {72, 4, true, false, true, false, false},    {74, 8, true, false, false, false, false},
        {77, 8, true, false, false, false, false},   {78, 8, true, false, true, false, false},
        {80, 4, true, false, false, false, false},   {83, 8, true, false, false, false, false},
        {95, 8, true, false, false, false, false},   {98, 8, true, false, false, false, false},
        {99, 8, true, false, true, false, false},    {65, 8, false, false, false, false, false},
        {53, 16, false, true, false, false, false},  {55, 16, false, false, false, true, false},
        {56, 16, false, false, false, false, false}, {85, 16, false, false, false, false, false},
        {86, 16, false, false, false, false, false}, {92, 32, false, true, false, false, false},
        {88, 32, false, false, false, false, false}, {93, 32, false, false, true, false, false},
        {33, 32, false, true, false, false, false},  {35, 32, false, false, false, false, false},
        {61, 8, false, false, false, false, false},  {24, 32, false, false, false, false, false},
        {11, 64, false, false, false, false, false}, {49, 16, false, false, false, false, false},
        {15, 64, false, true, false, false, false},  {16, 64, false, false, false, false, false},
        {40, 32, false, false, false, true, false},  {19, 64, false, true, false, false, false},
        {20, 64, false, false, false, true, true},   {21, 64, false, false, false, false, false},
        {22, 64, false, false, false, false, false}, {30, 32, false, false, false, false, false},
        {50, 16, false, false, false, false, false}, {34, 32, false, false, false, false, false},
        {54, 16, false, false, false, false, false}, {26, 32, false, false, false, false, false},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.code);
        const plat::GpuFormatInfo* info = plat::GetFormatInfo(static_cast<GpuFormat>(c.code));
        // The lines below read through the pointer, so a missing format has to end the test here.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->bitsPerElement, c.bits);
        EXPECT_EQ(info->blockCompressed, c.block);
        EXPECT_EQ(info->typeless, c.typeless);
        EXPECT_EQ(info->srgb, c.srgb);
        EXPECT_EQ(info->depth, c.depth);
        EXPECT_EQ(info->stencil, c.stencil);
    }
    // Codes without a format must give null. 100 is one past the highest code in the table above,
    // and 0xFFFFFFFF would turn into -1 and slip under an upper limit if the lookup compared
    // signed numbers.
    EXPECT_EQ(plat::GetFormatInfo(static_cast<GpuFormat>(0)), nullptr);
    EXPECT_EQ(plat::GetFormatInfo(static_cast<GpuFormat>(100)), nullptr);
    EXPECT_EQ(plat::GetFormatInfo(static_cast<GpuFormat>(0xFFFFFFFFu)), nullptr);
}

TEST(GpuFormat, RowsOfBlockFormatsCountWholeBlocks) {
    struct RowCase {
        GpuFormat format;
        std::uint32_t width, height, rowBytes, rows;
    } const cases[] = {
        {GpuFormat::Bc1Unorm, 8, 8, 16, 2},  // 2 blocks of 8 bytes per block row
        {GpuFormat::Bc1Unorm, 1, 1, 8, 1},   // a level smaller than a block still takes one
        {GpuFormat::Bc3Unorm, 5, 9, 32, 3},  // 2 blocks of 16 bytes; rows 0-3, 4-7, 8
        {GpuFormat::Bc7Unorm, 16, 4, 64, 1},
        {GpuFormat::R8G8B8A8Unorm, 3, 7, 12, 7},
        {GpuFormat::R16G16B16A16Float, 2, 2, 16, 2},
        {GpuFormat::B5G6R5Unorm, 5, 1, 10, 1},
    };
    // Block formats round the size up to whole 4x4 blocks: Bc7 at 16x4 is 4 blocks of 16 bytes, 64
    // in one row. Other formats are packed tightly with one row per texel row, so five 2-byte
    // texels take 10 bytes and are not padded to 12.
    for (const RowCase& c : cases) {
        EXPECT_EQ(plat::FormatRowBytes(c.format, c.width), c.rowBytes) << static_cast<int>(c.format);
        EXPECT_EQ(plat::FormatRowCount(c.format, c.height), c.rows) << static_cast<int>(c.format);
    }
}

TEST(GpuFormat, ViewsReinterpretOnlyTypelessResourcesOfTheirFamily) {
    // A family is set by channel layout, not size: R32Typeless refuses R16G16Float though both
    // have 32 bits. A typed resource accepts its own format, as the D32Float row shows. CanViewAs
    // judges the format pair alone; creating a shader view with a depth format is still refused,
    // as GpuViewTest checks.
    struct ViewCase {
        GpuFormat resource, view;
        bool allowed;
    } const cases[] = {
        {GpuFormat::R8G8B8A8Typeless, GpuFormat::R8G8B8A8UnormSrgb, true},
        {GpuFormat::R8G8B8A8Typeless, GpuFormat::R8G8B8A8Uint, true},
        {GpuFormat::R8G8B8A8Unorm, GpuFormat::R8G8B8A8UnormSrgb, false}, // typed resources keep their format
        {GpuFormat::R8G8B8A8Typeless, GpuFormat::B8G8R8A8Unorm, false},
        {GpuFormat::R24G8Typeless, GpuFormat::D24UnormS8Uint, true},
        {GpuFormat::R24G8Typeless, GpuFormat::R24UnormX8Typeless, true},
        {GpuFormat::R24G8Typeless, GpuFormat::X24TypelessG8Uint, true},
        {GpuFormat::R32G8X24Typeless, GpuFormat::X32TypelessG8X24Uint, true},
        {GpuFormat::R32Typeless, GpuFormat::D32Float, true},
        {GpuFormat::R32Typeless, GpuFormat::R16G16Float, false},
        {GpuFormat::Bc1Typeless, GpuFormat::Bc1UnormSrgb, true},
        {GpuFormat::Bc1Typeless, GpuFormat::Bc2Unorm, false},
        {GpuFormat::Bc7Typeless, GpuFormat::Bc7UnormSrgb, true},
        {GpuFormat::D32Float, GpuFormat::D32Float, true},
    };
    for (const ViewCase& c : cases)
        EXPECT_EQ(plat::CanViewAs(c.resource, c.view), c.allowed)
            << static_cast<int>(c.resource) << " as " << static_cast<int>(c.view);
}

TEST(GpuFormat, ColoursEncodeAsTheFormatStoresThem) {
    // Colours are given as red, green, blue, alpha whatever the format's own order, and the
    // expected bytes are in memory order, low byte first. The length of the byte list is the size
    // of one element.
    struct EncodeCase {
        GpuFormat format;
        float rgba[4];
        std::vector<std::uint8_t> bytes;
    } const cases[] = {
        {GpuFormat::R8G8B8A8Unorm, {1.0f, 0.5f, 0.0f, 0.25f}, {255, 128, 0, 64}},
        {GpuFormat::B8G8R8A8Unorm, {1.0f, 0.5f, 0.0f, 1.0f}, {0, 128, 255, 255}},
        // sRGB stores the encoded value: linear 0.5 is 0.7354 encoded, 188 of 255.
        {GpuFormat::R8G8B8A8UnormSrgb, {0.5f, 0.0f, 1.0f, 0.5f}, {188, 0, 255, 128}},
        {GpuFormat::R16G16B16A16Float, {1.0f, -2.0f, 0.5f, 0.0f}, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0, 0}},
        {GpuFormat::R32Float, {0.75f, 0, 0, 0}, {0x00, 0x00, 0x40, 0x3F}},
        {GpuFormat::R8G8Snorm, {-1.0f, 1.0f, 0, 0}, {0x81, 0x7F}},
        {GpuFormat::R32Uint, {7.0f, 0, 0, 0}, {7, 0, 0, 0}},
        {GpuFormat::A8Unorm, {0, 0, 0, 1.0f}, {255}},
        {GpuFormat::B5G6R5Unorm, {1.0f, 0.0f, 1.0f, 0}, {0x1F, 0xF8}},
        {GpuFormat::R10G10B10A2Unorm, {1.0f, 0.0f, 0.0f, 1.0f}, {0xFF, 0x03, 0x00, 0xC0}},
    };
    // Unorm values round to nearest: 0.5 * 255 = 127.5 gives 128. Alpha stays linear in sRGB
    // formats, so the same 0.5 is 188 in red but 128 in alpha. Snorm -1 is -127, 0x81, not 0x80.
    // For B5G6R5, red 31 << 11 plus blue 31 is 0xF81F, stored as 1F F8. For R10G10B10A2, red 0x3FF
    // plus alpha 3 << 30 is 0xC00003FF, stored as FF 03 00 C0.
    for (const EncodeCase& c : cases) {
        // Sixteen bytes hold the largest element, 128 bits. Only the leading bytes that the format
        // uses are compared.
        std::uint8_t out[16] = {};
        ASSERT_TRUE(plat::GpuEncodeColor(c.format, c.rgba, out)) << static_cast<int>(c.format);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + c.bytes.size()), c.bytes) << static_cast<int>(c.format);
    }
    std::uint8_t out[16];
    const float any[4] = {1, 1, 1, 1};
    // A block format has no place for a single texel's colour, so the encoder answers false.
    EXPECT_FALSE(plat::GpuEncodeColor(GpuFormat::Bc1Unorm, any, out));
}

TEST(GpuFormat, HalfFloatsRoundToNearestEven) {
    // The largest finite half: one step more in the exponent is infinity.
    EXPECT_EQ(plat::GpuFloatToHalf(65504.0f), 0x7BFF);
    // 65520 lies exactly halfway between 65504 and 65536. The tie goes to the even bit pattern,
    // 0x7C00 rather than 0x7BFF.
    EXPECT_EQ(plat::GpuFloatToHalf(65520.0f), 0x7C00); // rounds up into infinity
    EXPECT_EQ(plat::GpuFloatToHalf(1.0f / 16777216.0f), 0x0001);  // 2^-24, the smallest subnormal
    EXPECT_EQ(plat::GpuFloatToHalf(1.0f / 33554432.0f), 0x0000);  // half of it: a tie, to even
    EXPECT_EQ(plat::GpuFloatToHalf(3.0f / 33554432.0f), 0x0002);  // one and a half: a tie, to even
    // The sign has to survive a zero magnitude. Comparing bits shows it, whereas -0.0f == 0.0f as
    // floats.
    EXPECT_EQ(plat::GpuFloatToHalf(-0.0f), 0x8000);
}

} // namespace
