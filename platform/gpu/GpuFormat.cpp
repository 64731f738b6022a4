/*
 * Answers what a pixel format is made of from a table built at compile time, so a lookup is one
 * range check and one array read. Small constexpr helpers write the rows, each filling in the
 * flags that one sort of format shares, and an index then leads from a format's number to its row.
 * The size and view functions all go through that one lookup, and the size functions turn a format
 * without a row into 0. Nothing here changes at run time, so no lock is needed.
 */
#include "platform/gpu/GpuFormat.h"

namespace plat {

namespace {

using F = GpuFormat;
using K = GpuChannelKind;

// Each row carries its own format, so the order of the rows is free: B8G8R8A8Unorm (87) stands
// before B8G8R8A8Typeless (90) only by choice of layout, and FormatIndex sorts it out.
struct FormatRow {
    F format;
    GpuFormatInfo info;
};

// For elements whose channels share one kind and one width. The bits are passed apart from the
// channels because they need not agree: R32FloatX8X24Typeless takes 64 bits but carries one 32-bit
// channel, so never derive the size as channels times width.
constexpr GpuFormatInfo Plain(std::uint8_t bits, F family, K kind, std::uint8_t channels, std::uint8_t each,
                              bool srgb = false) {
    // The initialiser goes by position, with the five flags in the order block compressed,
    // typeless, srgb, depth, stencil. Two swapped flags would still compile.
    return GpuFormatInfo{bits, false, false, srgb, false, false, family, kind, channels, each};
}
// A typeless format names itself as its family, which is the value CanViewAs compares a view's
// family with. It has no channels, as only a view decides how the bits are read.
constexpr GpuFormatInfo Typeless(std::uint8_t bits, F self, bool block = false) {
    return GpuFormatInfo{bits, block, true, false, false, false, self, block ? K::Block : K::None, 0, 0};
}
// The family is the typeless colour format of the same size, so D32Float and R32Float both belong
// to R32Typeless and one R32Typeless resource can be viewed as either.
constexpr GpuFormatInfo Depth(std::uint8_t bits, F family, bool stencil) {
    return GpuFormatInfo{bits, false, false, false, true, stencil, family, K::Depth, 0, 0};
}
// The bits are per pixel, not per block: 4 means blocks of 4 * 16 / 8 = 8 bytes, and 8 means
// blocks of 16 bytes.
constexpr GpuFormatInfo Block(std::uint8_t bits, F family, bool srgb = false) {
    return GpuFormatInfo{bits, true, false, srgb, false, false, family, K::Block, 0, 0};
}
// Channel bits stay 0 because the channels differ in width or leave part of the element unused, so
// an encoder cannot loop over equal channels and has to treat each packed format by itself.
constexpr GpuFormatInfo Packed(std::uint8_t bits, F family, std::uint8_t channels) {
    return GpuFormatInfo{bits, false, false, false, false, false, family, K::Packed, channels, 0};
}

// A few formats that are not typeless name themselves as family, such as R11G11B10Float and
// A8Unorm; no typeless resource matches them, so they can be viewed only as themselves. Numbers 0,
// 66 to 69 and 89 have no row.
constexpr FormatRow kFormatRows[] = {
    {F::R32G32B32A32Typeless, Typeless(128, F::R32G32B32A32Typeless)},
    {F::R32G32B32A32Float, Plain(128, F::R32G32B32A32Typeless, K::Float, 4, 32)},
    {F::R32G32B32A32Uint, Plain(128, F::R32G32B32A32Typeless, K::Uint, 4, 32)},
    {F::R32G32B32A32Sint, Plain(128, F::R32G32B32A32Typeless, K::Sint, 4, 32)},
    {F::R32G32B32Typeless, Typeless(96, F::R32G32B32Typeless)},
    {F::R32G32B32Float, Plain(96, F::R32G32B32Typeless, K::Float, 3, 32)},
    {F::R32G32B32Uint, Plain(96, F::R32G32B32Typeless, K::Uint, 3, 32)},
    {F::R32G32B32Sint, Plain(96, F::R32G32B32Typeless, K::Sint, 3, 32)},
    {F::R16G16B16A16Typeless, Typeless(64, F::R16G16B16A16Typeless)},
    {F::R16G16B16A16Float, Plain(64, F::R16G16B16A16Typeless, K::Float, 4, 16)},
    {F::R16G16B16A16Unorm, Plain(64, F::R16G16B16A16Typeless, K::Unorm, 4, 16)},
    {F::R16G16B16A16Uint, Plain(64, F::R16G16B16A16Typeless, K::Uint, 4, 16)},
    {F::R16G16B16A16Snorm, Plain(64, F::R16G16B16A16Typeless, K::Snorm, 4, 16)},
    {F::R16G16B16A16Sint, Plain(64, F::R16G16B16A16Typeless, K::Sint, 4, 16)},
    {F::R32G32Typeless, Typeless(64, F::R32G32Typeless)},
    {F::R32G32Float, Plain(64, F::R32G32Typeless, K::Float, 2, 32)},
    {F::R32G32Uint, Plain(64, F::R32G32Typeless, K::Uint, 2, 32)},
    {F::R32G32Sint, Plain(64, F::R32G32Typeless, K::Sint, 2, 32)},
    {F::R32G8X24Typeless, Typeless(64, F::R32G8X24Typeless)},
    {F::D32FloatS8X24Uint, Depth(64, F::R32G8X24Typeless, true)},
    {F::R32FloatX8X24Typeless, Plain(64, F::R32G8X24Typeless, K::Float, 1, 32)},
    {F::X32TypelessG8X24Uint, Plain(64, F::R32G8X24Typeless, K::Uint, 1, 8)},
    {F::R10G10B10A2Typeless, Typeless(32, F::R10G10B10A2Typeless)},
    {F::R10G10B10A2Unorm, Packed(32, F::R10G10B10A2Typeless, 4)},
    {F::R10G10B10A2Uint, Packed(32, F::R10G10B10A2Typeless, 4)},
    {F::R11G11B10Float, Packed(32, F::R11G11B10Float, 3)},
    {F::R8G8B8A8Typeless, Typeless(32, F::R8G8B8A8Typeless)},
    {F::R8G8B8A8Unorm, Plain(32, F::R8G8B8A8Typeless, K::Unorm, 4, 8)},
    {F::R8G8B8A8UnormSrgb, Plain(32, F::R8G8B8A8Typeless, K::Unorm, 4, 8, true)},
    {F::R8G8B8A8Uint, Plain(32, F::R8G8B8A8Typeless, K::Uint, 4, 8)},
    {F::R8G8B8A8Snorm, Plain(32, F::R8G8B8A8Typeless, K::Snorm, 4, 8)},
    {F::R8G8B8A8Sint, Plain(32, F::R8G8B8A8Typeless, K::Sint, 4, 8)},
    {F::R16G16Typeless, Typeless(32, F::R16G16Typeless)},
    {F::R16G16Float, Plain(32, F::R16G16Typeless, K::Float, 2, 16)},
    {F::R16G16Unorm, Plain(32, F::R16G16Typeless, K::Unorm, 2, 16)},
    {F::R16G16Uint, Plain(32, F::R16G16Typeless, K::Uint, 2, 16)},
    {F::R16G16Snorm, Plain(32, F::R16G16Typeless, K::Snorm, 2, 16)},
    {F::R16G16Sint, Plain(32, F::R16G16Typeless, K::Sint, 2, 16)},
    {F::R32Typeless, Typeless(32, F::R32Typeless)},
    {F::D32Float, Depth(32, F::R32Typeless, false)},
    {F::R32Float, Plain(32, F::R32Typeless, K::Float, 1, 32)},
    {F::R32Uint, Plain(32, F::R32Typeless, K::Uint, 1, 32)},
    {F::R32Sint, Plain(32, F::R32Typeless, K::Sint, 1, 32)},
    {F::R24G8Typeless, Typeless(32, F::R24G8Typeless)},
    {F::D24UnormS8Uint, Depth(32, F::R24G8Typeless, true)},
    {F::R24UnormX8Typeless, Packed(32, F::R24G8Typeless, 1)},
    {F::X24TypelessG8Uint, Packed(32, F::R24G8Typeless, 1)},
    {F::R8G8Typeless, Typeless(16, F::R8G8Typeless)},
    {F::R8G8Unorm, Plain(16, F::R8G8Typeless, K::Unorm, 2, 8)},
    {F::R8G8Uint, Plain(16, F::R8G8Typeless, K::Uint, 2, 8)},
    {F::R8G8Snorm, Plain(16, F::R8G8Typeless, K::Snorm, 2, 8)},
    {F::R8G8Sint, Plain(16, F::R8G8Typeless, K::Sint, 2, 8)},
    {F::R16Typeless, Typeless(16, F::R16Typeless)},
    {F::R16Float, Plain(16, F::R16Typeless, K::Float, 1, 16)},
    {F::D16Unorm, Depth(16, F::R16Typeless, false)},
    {F::R16Unorm, Plain(16, F::R16Typeless, K::Unorm, 1, 16)},
    {F::R16Uint, Plain(16, F::R16Typeless, K::Uint, 1, 16)},
    {F::R16Snorm, Plain(16, F::R16Typeless, K::Snorm, 1, 16)},
    {F::R16Sint, Plain(16, F::R16Typeless, K::Sint, 1, 16)},
    {F::R8Typeless, Typeless(8, F::R8Typeless)},
    {F::R8Unorm, Plain(8, F::R8Typeless, K::Unorm, 1, 8)},
    {F::R8Uint, Plain(8, F::R8Typeless, K::Uint, 1, 8)},
    {F::R8Snorm, Plain(8, F::R8Typeless, K::Snorm, 1, 8)},
    {F::R8Sint, Plain(8, F::R8Typeless, K::Sint, 1, 8)},
    {F::A8Unorm, Plain(8, F::A8Unorm, K::Unorm, 1, 8)},
    {F::Bc1Typeless, Typeless(4, F::Bc1Typeless, true)},
    {F::Bc1Unorm, Block(4, F::Bc1Typeless)},
    {F::Bc1UnormSrgb, Block(4, F::Bc1Typeless, true)},
    {F::Bc2Typeless, Typeless(8, F::Bc2Typeless, true)},
    {F::Bc2Unorm, Block(8, F::Bc2Typeless)},
    {F::Bc2UnormSrgb, Block(8, F::Bc2Typeless, true)},
    {F::Bc3Typeless, Typeless(8, F::Bc3Typeless, true)},
    {F::Bc3Unorm, Block(8, F::Bc3Typeless)},
    {F::Bc3UnormSrgb, Block(8, F::Bc3Typeless, true)},
    {F::Bc4Typeless, Typeless(4, F::Bc4Typeless, true)},
    {F::Bc4Unorm, Block(4, F::Bc4Typeless)},
    {F::Bc4Snorm, Block(4, F::Bc4Typeless)},
    {F::Bc5Typeless, Typeless(8, F::Bc5Typeless, true)},
    {F::Bc5Unorm, Block(8, F::Bc5Typeless)},
    {F::Bc5Snorm, Block(8, F::Bc5Typeless)},
    {F::B5G6R5Unorm, Packed(16, F::B5G6R5Unorm, 3)},
    {F::B5G5R5A1Unorm, Packed(16, F::B5G5R5A1Unorm, 4)},
    {F::B8G8R8A8Unorm, Plain(32, F::B8G8R8A8Typeless, K::Unorm, 4, 8)},
    {F::B8G8R8X8Unorm, Plain(32, F::B8G8R8X8Typeless, K::Unorm, 4, 8)},
    {F::B8G8R8A8Typeless, Typeless(32, F::B8G8R8A8Typeless)},
    {F::B8G8R8A8UnormSrgb, Plain(32, F::B8G8R8A8Typeless, K::Unorm, 4, 8, true)},
    {F::B8G8R8X8Typeless, Typeless(32, F::B8G8R8X8Typeless)},
    {F::B8G8R8X8UnormSrgb, Plain(32, F::B8G8R8X8Typeless, K::Unorm, 4, 8, true)},
    {F::Bc6hTypeless, Typeless(8, F::Bc6hTypeless, true)},
    {F::Bc6hUf16, Block(8, F::Bc6hTypeless)},
    {F::Bc6hSf16, Block(8, F::Bc6hTypeless)},
    {F::Bc7Typeless, Typeless(8, F::Bc7Typeless, true)},
    {F::Bc7Unorm, Block(8, F::Bc7Typeless)},
    {F::Bc7UnormSrgb, Block(8, F::Bc7Typeless, true)},
};

// Holds pointers into kFormatRows, which has static storage, so they stay valid for the whole run.
// Slots start null, and a format without a row keeps that null.
struct FormatIndex {
    const GpuFormatInfo* byCode[kGpuFormatCount] = {};
    constexpr FormatIndex() {
        // A row whose number reached kGpuFormatCount would write out of range, which constant
        // evaluation rejects, so the build stops. A second row for one format would silently
        // replace the first.
        for (const FormatRow& row : kFormatRows) byCode[static_cast<std::uint32_t>(row.format)] = &row.info;
    }
};
constexpr FormatIndex g_formatIndex;

} // namespace

// Takes any number cast to GpuFormat: 500 fails the range check, 89 passes it but finds an empty
// slot, and both give null. The result points to static data and is not the caller's to free.
const GpuFormatInfo* GetFormatInfo(GpuFormat format) {
    const auto code = static_cast<std::uint32_t>(format);
    return code < kGpuFormatCount ? g_formatIndex.byCode[code] : nullptr;
}

bool IsKnownFormat(GpuFormat format) { return GetFormatInfo(format) != nullptr; }

std::uint32_t FormatRowBytes(GpuFormat format, std::uint32_t width) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    if (!info) return 0;
    // Rounds up to whole blocks, then counts 16 * bits / 8 = 2 * bits bytes for each. Ten pixels
    // of Bc1Unorm make (10 + 3) / 4 = 3 blocks, or 3 * 4 * 2 = 24 bytes.
    if (info->blockCompressed) return ((width + 3) / 4) * info->bitsPerElement * 2; // 16 pixels per block
    // The product is formed in 32 bits before the division, so width times bits has to fit there.
    // Ten pixels of R8G8B8A8Unorm give 10 * 32 / 8 = 40 bytes.
    return width * info->bitsPerElement / 8;
}

std::uint32_t FormatRowCount(GpuFormat format, std::uint32_t height) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    if (!info) return 0;
    // Rounding up keeps the smallest mips of a compressed image at one row of blocks: a height of
    // 1 gives (1 + 3) / 4 = 1.
    return info->blockCompressed ? (height + 3) / 4 : height;
}

bool CanViewAs(GpuFormat resource, GpuFormat view) {
    // Equal formats pass before any lookup, so this holds even for a format without a row.
    if (resource == view) return true;
    const GpuFormatInfo* r = GetFormatInfo(resource);
    const GpuFormatInfo* v = GetFormatInfo(view);
    // Sharing a family is not enough: an R32Float resource cannot be viewed as R32Uint, while an
    // R32Typeless one can.
    return r && v && r->typeless && v->family == r->family;
}

} // namespace plat
