#pragma once
// Pixel and element formats, numbered as the display interface numbers them (the
// engine's format table and the display-mode queries pass these numbers), with what
// the layer needs to know of each: size, block compression, the typeless family a
// view may reinterpret, colour space, depth and stencil parts.
#include <cstdint>

namespace plat {

enum class GpuFormat : std::uint32_t {
    Unknown = 0,
    R32G32B32A32Typeless = 1, R32G32B32A32Float, R32G32B32A32Uint, R32G32B32A32Sint,
    R32G32B32Typeless = 5, R32G32B32Float, R32G32B32Uint, R32G32B32Sint,
    R16G16B16A16Typeless = 9, R16G16B16A16Float, R16G16B16A16Unorm, R16G16B16A16Uint, R16G16B16A16Snorm,
    R16G16B16A16Sint,
    R32G32Typeless = 15, R32G32Float, R32G32Uint, R32G32Sint,
    R32G8X24Typeless = 19, D32FloatS8X24Uint, R32FloatX8X24Typeless, X32TypelessG8X24Uint,
    R10G10B10A2Typeless = 23, R10G10B10A2Unorm, R10G10B10A2Uint,
    R11G11B10Float = 26,
    R8G8B8A8Typeless = 27, R8G8B8A8Unorm, R8G8B8A8UnormSrgb, R8G8B8A8Uint, R8G8B8A8Snorm, R8G8B8A8Sint,
    R16G16Typeless = 33, R16G16Float, R16G16Unorm, R16G16Uint, R16G16Snorm, R16G16Sint,
    R32Typeless = 39, D32Float, R32Float, R32Uint, R32Sint,
    R24G8Typeless = 44, D24UnormS8Uint, R24UnormX8Typeless, X24TypelessG8Uint,
    R8G8Typeless = 48, R8G8Unorm, R8G8Uint, R8G8Snorm, R8G8Sint,
    R16Typeless = 53, R16Float, D16Unorm, R16Unorm, R16Uint, R16Snorm, R16Sint,
    R8Typeless = 60, R8Unorm, R8Uint, R8Snorm, R8Sint, A8Unorm,
    Bc1Typeless = 70, Bc1Unorm, Bc1UnormSrgb,
    Bc2Typeless = 73, Bc2Unorm, Bc2UnormSrgb,
    Bc3Typeless = 76, Bc3Unorm, Bc3UnormSrgb,
    Bc4Typeless = 79, Bc4Unorm, Bc4Snorm,
    Bc5Typeless = 82, Bc5Unorm, Bc5Snorm,
    B5G6R5Unorm = 85, B5G5R5A1Unorm, B8G8R8A8Unorm, B8G8R8X8Unorm,
    B8G8R8A8Typeless = 90, B8G8R8A8UnormSrgb, B8G8R8X8Typeless, B8G8R8X8UnormSrgb,
    Bc6hTypeless = 94, Bc6hUf16, Bc6hSf16,
    Bc7Typeless = 97, Bc7Unorm, Bc7UnormSrgb,
};
constexpr std::uint32_t kGpuFormatCount = 100;

// How the bytes of one element read: the layer encodes clear colours with it.
enum class GpuChannelKind : std::uint8_t { None, Unorm, Snorm, Uint, Sint, Float, Depth, Packed, Block };

struct GpuFormatInfo {
    std::uint8_t bitsPerElement; // per pixel; per pixel of the 4x4 block when block compressed
    bool blockCompressed;
    bool typeless;
    bool srgb;
    bool depth;
    bool stencil;
    GpuFormat family;            // the typeless format whose views may reinterpret this one
    GpuChannelKind kind;
    std::uint8_t channels;       // components carried, for the encoders
    std::uint8_t channelBits;    // bits of each component where all are alike
};

// Null for formats the layer does not know (gaps in the numbering, video formats).
const GpuFormatInfo* GetFormatInfo(GpuFormat format);
bool IsKnownFormat(GpuFormat format);

// Bytes of one row of a w-pixel-wide image (one row of blocks when compressed) and
// the number of such rows in an h-pixel-high image.
std::uint32_t FormatRowBytes(GpuFormat format, std::uint32_t width);
std::uint32_t FormatRowCount(GpuFormat format, std::uint32_t height);

// A view of `view` over a resource created as `resource`: equal, or both in the same
// typeless family with the resource typeless.
bool CanViewAs(GpuFormat resource, GpuFormat view);

} // namespace plat
