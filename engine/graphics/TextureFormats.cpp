/*
 * Answers format lookups by code from a table computed at compile time. BuildFormatTable first
 * fills the whole table with entries that have no formats, then assigns the known codes, many of
 * which share one row. The index lookups check their range and give a neutral result outside it,
 * so callers may pass an unchecked number but must be ready for Unknown formats and zero sizes.
 * IsDepthFormatCode does not consult the table; it keeps its own list of codes. The data is
 * constant, so calls need no order.
 */
#include "engine/graphics/TextureFormats.h"

#include <array>

namespace fzgl {

namespace {

using F = plat::GpuFormat;

// Column 0 of each pair is the linear form and column 1 the sRGB form; callers index the pairs
// with that column. Bits must fit in a byte, and the largest row here uses 128.
constexpr S_TEXTURE_FORMAT FormatRow(F resource, F targetLinear, F targetSrgb, F viewLinear, F viewSrgb,
                                     std::uint8_t bits, bool block = false) {
    return {resource, {targetLinear, targetSrgb}, {viewLinear, viewSrgb}, bits, block};
}
// For formats without an sRGB form. Column 1 becomes Unknown instead of repeating the linear
// format, so a query for the sRGB column can tell that there is none.
constexpr S_TEXTURE_FORMAT FormatPlain(F resource, F target, F view, std::uint8_t bits, bool block = false) {
    return FormatRow(resource, target, F::Unknown, view, F::Unknown, bits, block);
}
// An entry can lack formats and still carry a pixel size or the block flag, so test the formats
// for Unknown, not the bits for zero, to learn whether a code is usable.
constexpr S_TEXTURE_FORMAT FormatNone(std::uint8_t bits = 0, bool block = false) {
    return FormatPlain(F::Unknown, F::Unknown, F::Unknown, bits, block);
}

// Runs during constant evaluation, where an index at or past kTextureFormatCodeCount is a compile
// error, not a stray write.
constexpr std::array<S_TEXTURE_FORMAT, kTextureFormatCodeCount> BuildFormatTable() {
    std::array<S_TEXTURE_FORMAT, kTextureFormatCodeCount> t{};
    // Codes that no line below assigns, such as 14 or 37, keep this entry.
    for (S_TEXTURE_FORMAT& e : t) e = FormatNone();
    const S_TEXTURE_FORMAT rgba = FormatRow(F::R8G8B8A8Typeless, F::R8G8B8A8Unorm, F::R8G8B8A8UnormSrgb,
                                            F::R8G8B8A8Unorm, F::R8G8B8A8UnormSrgb, 32);
    const S_TEXTURE_FORMAT bgra = FormatRow(F::B8G8R8A8Typeless, F::B8G8R8A8Unorm, F::B8G8R8A8UnormSrgb,
                                            F::B8G8R8A8Unorm, F::B8G8R8A8UnormSrgb, 32);
    const S_TEXTURE_FORMAT r32 = FormatPlain(F::R32Typeless, F::R32Float, F::R32Float, 32);
    const S_TEXTURE_FORMAT rgba16f = FormatPlain(F::R16G16B16A16Typeless, F::R16G16B16A16Float, F::R16G16B16A16Float, 64);
    const S_TEXTURE_FORMAT rgba32f = FormatPlain(F::R32G32B32A32Typeless, F::R32G32B32A32Float, F::R32G32B32A32Float, 128);
    // Depth needs three different formats: a typeless resource, a depth format to render through,
    // and a colour-style format through which shaders read the 24 depth bits.
    const S_TEXTURE_FORMAT d24s8 = FormatPlain(F::R24G8Typeless, F::D24UnormS8Uint, F::R24UnormX8Typeless, 32);
    // Block formats also count bits per pixel: 4 bits times 16 pixels gives the 8 bytes of a BC1
    // block, and 8 bits gives the 16 bytes of a BC2 or BC3 block.
    const S_TEXTURE_FORMAT bc1 = FormatRow(F::Bc1Typeless, F::Bc1Unorm, F::Bc1UnormSrgb, F::Bc1Unorm, F::Bc1UnormSrgb, 4, true);
    const S_TEXTURE_FORMAT bc2 = FormatRow(F::Bc2Typeless, F::Bc2Unorm, F::Bc2UnormSrgb, F::Bc2Unorm, F::Bc2UnormSrgb, 8, true);
    const S_TEXTURE_FORMAT bc3 = FormatRow(F::Bc3Typeless, F::Bc3Unorm, F::Bc3UnormSrgb, F::Bc3Unorm, F::Bc3UnormSrgb, 8, true);
    const S_TEXTURE_FORMAT a8 = FormatPlain(F::A8Unorm, F::A8Unorm, F::A8Unorm, 8);
    t[0] = rgba; t[1] = bgra; t[2] = r32; t[3] = rgba16f; t[4] = rgba32f; t[5] = d24s8;
    t[6] = bc1; t[7] = bc2; t[8] = bc3;
    t[9] = rgba; t[10] = bgra; t[11] = r32; t[12] = rgba16f; t[13] = rgba32f;
    t[15] = a8; t[16] = bc1; t[17] = bc2; t[18] = bc3; t[19] = d24s8;
    // Codes 20 to 23 share resource and view formats. Only the target differs: depth for 20 and
    // 21, colour for 22 and 23.
    t[20] = t[21] = FormatPlain(F::R16Typeless, F::D16Unorm, F::R16Unorm, 16);
    t[22] = t[23] = FormatPlain(F::R16Typeless, F::R16Unorm, F::R16Unorm, 16);
    t[24] = a8;
    t[25] = t[28] = FormatPlain(F::B5G6R5Unorm, F::B5G6R5Unorm, F::B5G6R5Unorm, 16);
    t[26] = t[29] = FormatPlain(F::B5G5R5A1Unorm, F::B5G5R5A1Unorm, F::B5G5R5A1Unorm, 16);
    t[27] = t[30] = FormatNone(16);
    t[31] = t[32] = FormatNone(32);
    t[33] = t[34] = FormatRow(F::B8G8R8X8Typeless, F::B8G8R8X8Unorm, F::B8G8R8X8UnormSrgb, F::B8G8R8X8Unorm,
                              F::B8G8R8X8UnormSrgb, 32);
    t[35] = FormatPlain(F::R16G16Typeless, F::R16G16Unorm, F::R16G16Unorm, 32);
    t[36] = FormatPlain(F::R16G16Typeless, F::R16G16Unorm, F::R16G16Unorm, 0);
    t[42] = FormatPlain(F::R8Unorm, F::R8Unorm, F::R8Unorm, 8);
    t[64] = t[66] = FormatPlain(F::R10G10B10A2Unorm, F::R10G10B10A2Unorm, F::R10G10B10A2Unorm, 32);
    t[65] = t[67] = FormatPlain(F::R16G16B16A16Typeless, F::R16G16B16A16Unorm, F::R16G16B16A16Unorm, 64);
    t[70] = FormatPlain(F::R8G8Unorm, F::R8G8Unorm, F::R8G8Unorm, 16);
    t[71] = t[72] = FormatNone(0, true);
    for (std::uint32_t c = 80; c <= 83; ++c) t[c] = FormatNone(0, true);
    for (std::uint32_t c = 86; c <= 88; ++c) t[c] = FormatNone(0, true);
    t[76] = t[77] = FormatPlain(F::R32G32Typeless, F::R32G32Float, F::R32G32Float, 64);
    t[78] = t[79] = FormatPlain(F::R32Typeless, F::D32Float, F::R32Float, 32);
    t[89] = t[96] = bc1;
    t[90] = t[97] = bc2;
    t[91] = t[98] = bc3;
    t[92] = t[99] = FormatPlain(F::Bc4Typeless, F::Bc4Unorm, F::Bc4Unorm, 4, true);
    t[93] = t[100] = FormatPlain(F::Bc5Typeless, F::Bc5Unorm, F::Bc5Unorm, 8, true);
    t[94] = t[101] = FormatPlain(F::Bc6hTypeless, F::Bc6hUf16, F::Bc6hUf16, 8, true);
    t[95] = t[102] = FormatRow(F::Bc7Typeless, F::Bc7Unorm, F::Bc7UnormSrgb, F::Bc7Unorm, F::Bc7UnormSrgb, 8, true);
    // Same typeless resource as code 0, but targeted and viewed as unsigned integers.
    t[103] = FormatPlain(F::R8G8B8A8Typeless, F::R8G8B8A8Uint, F::R8G8B8A8Uint, 32);
    t[104] = FormatPlain(F::R8G8Typeless, F::R8G8Uint, F::R8G8Uint, 16);
    t[105] = FormatPlain(F::R16G16Typeless, F::R16G16Float, F::R16G16Float, 32);
    t[106] = FormatPlain(F::R16Typeless, F::R16Float, F::R16Float, 16);
    t[107] = FormatPlain(F::R11G11B10Float, F::R11G11B10Float, F::R11G11B10Float, 32);
    // The 64 bits are 32 of depth, 8 of stencil and 24 unused.
    t[108] = FormatPlain(F::R32G8X24Typeless, F::D32FloatS8X24Uint, F::R32FloatX8X24Typeless, 64);
    return t;
}

// Static storage is what lets GetTextureFormat return references that stay valid for the whole
// run.
constexpr std::array<S_TEXTURE_FORMAT, kTextureFormatCodeCount> kTextureFormatTable = BuildFormatTable();
constexpr S_TEXTURE_FORMAT kTextureFormatMissing = FormatNone();

struct FormatElement {
    F format;
    std::uint8_t bytes;
};
// The position in this list is the element index, so inserting or reordering rows changes what
// existing indices mean. Index 14, for example, is R8G8B8A8Unorm with 4 bytes.
constexpr FormatElement kBufferElements[kBufferElementFormatCount] = {
    {F::R32G32B32A32Float, 16}, {F::R32G32B32A32Uint, 16}, {F::R32G32B32A32Sint, 16},
    {F::R32G32B32Float, 12},    {F::R32G32B32Uint, 12},    {F::R32G32B32Sint, 12},
    {F::R16G16B16A16Float, 8},  {F::R16G16B16A16Unorm, 8}, {F::R16G16B16A16Uint, 8},
    {F::R16G16B16A16Snorm, 8},  {F::R16G16B16A16Sint, 8},  {F::R32G32Float, 8},
    {F::R32G32Uint, 8},         {F::R32G32Sint, 8},        {F::R8G8B8A8Unorm, 4},
    {F::R8G8B8A8Uint, 4},       {F::R8G8B8A8Snorm, 4},     {F::R8G8B8A8Sint, 4},
    {F::R16G16Float, 4},        {F::R16G16Unorm, 4},       {F::R16G16Uint, 4},
    {F::R16G16Snorm, 4},        {F::R16G16Sint, 4},        {F::R32Float, 4},
    {F::R32Uint, 4},            {F::R32Sint, 4},           {F::R8G8Unorm, 2},
    {F::R8G8Uint, 2},           {F::R8G8Snorm, 2},         {F::R8G8Sint, 2},
    {F::R16Float, 2},           {F::R16Unorm, 2},          {F::R16Uint, 2},
    {F::R16Snorm, 2},           {F::R16Sint, 2},           {F::R8Unorm, 1},
    {F::R8Uint, 1},             {F::R8Snorm, 1},           {F::R8Sint, 1},
};

} // namespace

const S_TEXTURE_FORMAT& GetTextureFormat(std::uint32_t code) {
    return code < kTextureFormatCodeCount ? kTextureFormatTable[code] : kTextureFormatMissing;
}

// Separate from the table, so a new depth code has to be added in both places. Code 2 and code 78
// share the R32Typeless resource, yet only 78 is listed, because its target is D32Float.
bool IsDepthFormatCode(std::uint32_t code) {
    switch (code) {
    case 5: case 19: case 20: case 21: case 31: case 32: case 47: case 48:
    case 74: case 75: case 78: case 79: case 108: case 109: case 110: return true;
    default: return false;
    }
}

plat::GpuFormat BufferElementFormat(std::uint32_t index) {
    return index < kBufferElementFormatCount ? kBufferElements[index].format : F::Unknown;
}
// Zero marks an index out of range, so check it before dividing a buffer size by it.
std::uint32_t BufferElementBytes(std::uint32_t index) {
    return index < kBufferElementFormatCount ? kBufferElements[index].bytes : 0;
}

plat::GpuFormat IndexKindFormat(std::uint32_t kind) {
    return kind == 1 ? F::R16Uint : kind == 2 ? F::R32Uint : F::Unknown;
}
// Index n starts at byte n times this size: index 10 lies at byte 20 for kind 1 and at byte 40 for
// kind 2.
std::uint32_t IndexKindBytes(std::uint32_t kind) { return kind == 1 ? 2u : kind == 2 ? 4u : 0u; }

} // namespace fzgl
