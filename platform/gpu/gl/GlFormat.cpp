/*
 * Maps an engine pixel format to what GL needs to create and fill a texture: the internal format,
 * the transfer format and type, and flags for block-compressed and integer data. A single switch
 * picks the entry, and three small helpers build it so that the flags stay consistent. It keeps no
 * state and makes no GL calls. A typeless format shares its entry with a typed one, because GL
 * storage needs a definite type.
 */
#include "platform/gpu/gl/GlFormat.h"

#include "platform/gpu/gl/GlApi.h"

namespace plat {

namespace {

// For data a shader reads as floating point, which covers float, normalized and depth formats;
// both flags stay false.
constexpr GlFormat GlPlain(std::uint32_t internal, std::uint32_t format, std::uint32_t type) {
    return GlFormat{internal, format, type, false, false};
}
// Integer textures need one of GL's _INTEGER transfer formats, as GL rejects a transfer that mixes
// integer and non-integer formats. The last flag lets callers tell these textures apart.
constexpr GlFormat GlInteger(std::uint32_t internal, std::uint32_t format, std::uint32_t type) {
    return GlFormat{internal, format, type, false, true};
}
// Format and type are zero because compressed uploads pass GL the internal format and a byte count
// instead.
constexpr GlFormat GlBlock(std::uint32_t internal) { return GlFormat{internal, 0, 0, true, false}; }

// Block formats by their OpenGL numbers (the S3TC sRGB ones are not in the core header).
constexpr std::uint32_t kGlBc1 = 0x83F1, kGlBc2 = 0x83F2, kGlBc3 = 0x83F3;
constexpr std::uint32_t kGlBc1Srgb = 0x8C4D, kGlBc2Srgb = 0x8C4E, kGlBc3Srgb = 0x8C4F;

} // namespace

// The result depends on the format alone. Where formats share a case, nothing in the result tells
// them apart, so a caller that cares must keep the engine format as well.
GlFormat GlFormatOf(GpuFormat f) {
    switch (f) {
    case GpuFormat::R32G32B32A32Typeless:
    case GpuFormat::R32G32B32A32Float: return GlPlain(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    case GpuFormat::R32G32B32A32Uint: return GlInteger(GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT);
    case GpuFormat::R32G32B32A32Sint: return GlInteger(GL_RGBA32I, GL_RGBA_INTEGER, GL_INT);
    case GpuFormat::R32G32B32Typeless:
    case GpuFormat::R32G32B32Float: return GlPlain(GL_RGB32F, GL_RGB, GL_FLOAT);
    case GpuFormat::R32G32B32Uint: return GlInteger(GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT);
    case GpuFormat::R32G32B32Sint: return GlInteger(GL_RGB32I, GL_RGB_INTEGER, GL_INT);
    case GpuFormat::R16G16B16A16Typeless:
    case GpuFormat::R16G16B16A16Float: return GlPlain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case GpuFormat::R16G16B16A16Unorm: return GlPlain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    case GpuFormat::R16G16B16A16Uint: return GlInteger(GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT);
    case GpuFormat::R16G16B16A16Snorm: return GlPlain(GL_RGBA16_SNORM, GL_RGBA, GL_SHORT);
    case GpuFormat::R16G16B16A16Sint: return GlInteger(GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT);
    case GpuFormat::R32G32Typeless:
    case GpuFormat::R32G32Float: return GlPlain(GL_RG32F, GL_RG, GL_FLOAT);
    case GpuFormat::R32G32Uint: return GlInteger(GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT);
    case GpuFormat::R32G32Sint: return GlInteger(GL_RG32I, GL_RG_INTEGER, GL_INT);
    // The depth and stencil views of this layout all name one combined GL format. Each texel takes
    // 64 bits: a float depth, then a 32-bit word with stencil in its low 8 bits.
    case GpuFormat::R32G8X24Typeless:
    case GpuFormat::D32FloatS8X24Uint:
    case GpuFormat::R32FloatX8X24Typeless:
    case GpuFormat::X32TypelessG8X24Uint:
        return GlPlain(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    case GpuFormat::R10G10B10A2Typeless:
    // In the _REV types the first component sits in the lowest bits: red in bits 0 to 9, alpha in
    // bits 30 and 31. The texel 0xC00003FF is thus full red with full alpha.
    case GpuFormat::R10G10B10A2Unorm: return GlPlain(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    case GpuFormat::R10G10B10A2Uint:
        return GlInteger(GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV);
    // Red takes the low 11 bits, green the next 11 and blue the top 10.
    case GpuFormat::R11G11B10Float: return GlPlain(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    case GpuFormat::R8G8B8A8Typeless:
    case GpuFormat::R8G8B8A8Unorm: return GlPlain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    // The bytes are sent as for the linear format; only the internal format makes GL decode sRGB
    // when sampling.
    case GpuFormat::R8G8B8A8UnormSrgb: return GlPlain(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case GpuFormat::R8G8B8A8Uint: return GlInteger(GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    case GpuFormat::R8G8B8A8Snorm: return GlPlain(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
    case GpuFormat::R8G8B8A8Sint: return GlInteger(GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE);
    case GpuFormat::R16G16Typeless:
    case GpuFormat::R16G16Float: return GlPlain(GL_RG16F, GL_RG, GL_HALF_FLOAT);
    case GpuFormat::R16G16Unorm: return GlPlain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
    case GpuFormat::R16G16Uint: return GlInteger(GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT);
    case GpuFormat::R16G16Snorm: return GlPlain(GL_RG16_SNORM, GL_RG, GL_SHORT);
    case GpuFormat::R16G16Sint: return GlInteger(GL_RG16I, GL_RG_INTEGER, GL_SHORT);
    // Unlike the wider typeless colour formats, this one becomes depth storage, as does
    // R16Typeless below. R32Float stays a colour format, so the two do not share an entry.
    case GpuFormat::R32Typeless:
    case GpuFormat::D32Float: return GlPlain(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
    case GpuFormat::R32Float: return GlPlain(GL_R32F, GL_RED, GL_FLOAT);
    case GpuFormat::R32Uint: return GlInteger(GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT);
    case GpuFormat::R32Sint: return GlInteger(GL_R32I, GL_RED_INTEGER, GL_INT);
    case GpuFormat::R24G8Typeless:
    case GpuFormat::D24UnormS8Uint:
    case GpuFormat::R24UnormX8Typeless:
    // Depth fills the upper 24 bits and stencil the low 8: 0xFFFFFF01 is depth 1.0 with stencil 1.
    case GpuFormat::X24TypelessG8Uint: return GlPlain(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    case GpuFormat::R8G8Typeless:
    case GpuFormat::R8G8Unorm: return GlPlain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
    case GpuFormat::R8G8Uint: return GlInteger(GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE);
    case GpuFormat::R8G8Snorm: return GlPlain(GL_RG8_SNORM, GL_RG, GL_BYTE);
    case GpuFormat::R8G8Sint: return GlInteger(GL_RG8I, GL_RG_INTEGER, GL_BYTE);
    case GpuFormat::R16Typeless:
    case GpuFormat::D16Unorm: return GlPlain(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    case GpuFormat::R16Float: return GlPlain(GL_R16F, GL_RED, GL_HALF_FLOAT);
    case GpuFormat::R16Unorm: return GlPlain(GL_R16, GL_RED, GL_UNSIGNED_SHORT);
    case GpuFormat::R16Uint: return GlInteger(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT);
    case GpuFormat::R16Snorm: return GlPlain(GL_R16_SNORM, GL_RED, GL_SHORT);
    case GpuFormat::R16Sint: return GlInteger(GL_R16I, GL_RED_INTEGER, GL_SHORT);
    case GpuFormat::R8Typeless:
    case GpuFormat::R8Unorm:
    // The single alpha byte is stored in the red channel, so without a swizzle a shader finds it
    // in red and reads alpha as 1.
    case GpuFormat::A8Unorm: return GlPlain(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    case GpuFormat::R8Uint: return GlInteger(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE);
    case GpuFormat::R8Snorm: return GlPlain(GL_R8_SNORM, GL_RED, GL_BYTE);
    case GpuFormat::R8Sint: return GlInteger(GL_R8I, GL_RED_INTEGER, GL_BYTE);
    case GpuFormat::Bc1Typeless:
    case GpuFormat::Bc1Unorm: return GlBlock(kGlBc1);
    case GpuFormat::Bc1UnormSrgb: return GlBlock(kGlBc1Srgb);
    case GpuFormat::Bc2Typeless:
    case GpuFormat::Bc2Unorm: return GlBlock(kGlBc2);
    case GpuFormat::Bc2UnormSrgb: return GlBlock(kGlBc2Srgb);
    case GpuFormat::Bc3Typeless:
    case GpuFormat::Bc3Unorm: return GlBlock(kGlBc3);
    case GpuFormat::Bc3UnormSrgb: return GlBlock(kGlBc3Srgb);
    case GpuFormat::Bc4Typeless:
    // The one and two channel block formats are RGTC in GL, with separate signed and unsigned
    // forms; typeless takes the unsigned one.
    case GpuFormat::Bc4Unorm: return GlBlock(GL_COMPRESSED_RED_RGTC1);
    case GpuFormat::Bc4Snorm: return GlBlock(GL_COMPRESSED_SIGNED_RED_RGTC1);
    case GpuFormat::Bc5Typeless:
    case GpuFormat::Bc5Unorm: return GlBlock(GL_COMPRESSED_RG_RGTC2);
    case GpuFormat::Bc5Snorm: return GlBlock(GL_COMPRESSED_SIGNED_RG_RGTC2);
    case GpuFormat::Bc6hTypeless:
    // Typeless takes the unsigned float form, so signed data has to be asked for as Bc6hSf16.
    case GpuFormat::Bc6hUf16: return GlBlock(GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT);
    case GpuFormat::Bc6hSf16: return GlBlock(GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT);
    case GpuFormat::Bc7Typeless:
    case GpuFormat::Bc7Unorm: return GlBlock(GL_COMPRESSED_RGBA_BPTC_UNORM);
    case GpuFormat::Bc7UnormSrgb: return GlBlock(GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM);
    // Red is in the top five bits and blue in the low five, so 0xF800 is pure red.
    case GpuFormat::B5G6R5Unorm: return GlPlain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    // With GL_BGRA and a _REV type, blue starts at bit 0 and alpha is bit 15: 0xFC00 is opaque red
    // and 0x7C00 the same red with alpha 0.
    case GpuFormat::B5G5R5A1Unorm: return GlPlain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case GpuFormat::B8G8R8A8Typeless:
    case GpuFormat::B8G8R8A8Unorm:
    case GpuFormat::B8G8R8X8Typeless:
    // Storage is the same as for R8G8B8A8; only the transfer order differs, and GL swaps red and
    // blue on the way. The X8 formats use the same entry as the A8 ones.
    case GpuFormat::B8G8R8X8Unorm: return GlPlain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    case GpuFormat::B8G8R8A8UnormSrgb:
    case GpuFormat::B8G8R8X8UnormSrgb: return GlPlain(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE);
    // An internal format of 0 marks a format that has no entry here.
    default: return GlFormat{0, 0, 0, false, false};
    }
}

} // namespace plat
