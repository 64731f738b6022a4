/*
 * Decodes packed state words into device descriptions by cutting out bit fields and translating
 * them through lookup tables. Each public function is a pure conversion: it reads its words, fills
 * a zeroed description and keeps no state, so equal words give equal descriptions. Fields that can
 * hold more values than their table go through StateLookup, while fields whose width matches the
 * table exactly index it directly. Widening a field or shortening a table therefore means checking
 * which of the two ways it is read.
 */
#include "engine/graphics/StateWords.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fzgl {

namespace {

// Indices past a table's end give 0, which the device refuses where it matters.
template <std::size_t N>
std::uint32_t StateLookup(const std::uint32_t (&table)[N], std::uint32_t index) {
    return index < N ? table[index] : 0u;
}

constexpr std::uint32_t kStateBlendFactor[12] = {
    plat::kBlendZero,     plat::kBlendOne,         plat::kBlendSrcColor,  plat::kBlendInvSrcColor,
    plat::kBlendSrcAlpha, plat::kBlendInvSrcAlpha, plat::kBlendDestColor, plat::kBlendInvDestColor,
    plat::kBlendDestAlpha, plat::kBlendInvDestAlpha, plat::kBlendSrcAlphaSat, 0};
// Colour factors read as alpha factors where the alpha channel has no colour form.
constexpr std::uint32_t kStateAlphaFactor[12] = {
    plat::kBlendZero,     plat::kBlendOne,         plat::kBlendSrcAlpha,  plat::kBlendInvSrcAlpha,
    plat::kBlendSrcAlpha, plat::kBlendInvSrcAlpha, plat::kBlendDestAlpha, plat::kBlendInvDestAlpha,
    plat::kBlendDestAlpha, plat::kBlendInvDestAlpha, plat::kBlendSrcAlphaSat, 0};
constexpr std::uint32_t kStateBlendOp[6] = {plat::kBlendOpAdd, plat::kBlendOpSubtract, plat::kBlendOpRevSubtract,
                                            plat::kBlendOpMin, plat::kBlendOpMax, 0};
// Eight entries for a 3-bit field, so it is indexed without a bounds check; keep all eight.
constexpr std::uint32_t kStateComparison[8] = {plat::kCmpNever,   plat::kCmpLess,     plat::kCmpEqual,
                                               plat::kCmpLessEqual, plat::kCmpGreater, plat::kCmpNotEqual,
                                               plat::kCmpGreaterEqual, plat::kCmpAlways};
constexpr std::uint32_t kStateStencilOp[6] = {plat::kStencilKeep,    plat::kStencilZero,    plat::kStencilReplace,
                                              plat::kStencilIncrSat, plat::kStencilDecrSat, plat::kStencilInvert};
// Index 0 is no cull mode at all: the device refuses it, as the drivers do.
constexpr std::uint32_t kStateCull[4] = {0, plat::kCullNone, plat::kCullBack, plat::kCullFront};
constexpr std::uint32_t kStateAddress[4] = {plat::kAddressWrap, plat::kAddressClamp, plat::kAddressMirror,
                                            plat::kAddressBorder};
constexpr std::uint32_t kStateAnisotropy[8] = {1, 2, 4, 6, 8, 10, 12, 16};

// Takes `count` bits starting at bit `first`, as in StateBits(0x0F, 2, 3) = 3. `count` must stay
// below 32, since a shift by the full width is undefined.
std::uint32_t StateBits(std::uint32_t word, unsigned first, unsigned count) {
    return (word >> first) & ((1u << count) - 1u);
}

// Where one word keeps a target's factors: {first bit, width} of source, destination,
// operation, alpha source, alpha destination, alpha operation.
struct StateFactorFields {
    unsigned at[6][2];
};
// The two layouts differ in order as well as position: the shared word has no room below bit 8,
// where the enables sit, while a per-target word starts with its two operations.
constexpr StateFactorFields kStateBlendWordFields{{{8, 4}, {12, 4}, {16, 3}, {19, 4}, {23, 4}, {27, 3}}};
constexpr StateFactorFields kStatePerTargetFields{{{8, 4}, {16, 4}, {0, 4}, {12, 4}, {20, 4}, {4, 4}}};

void StateTargetFactors(std::uint32_t w, const StateFactorFields& f, plat::GpuTargetBlendDesc& t) {
    t.srcBlend = StateLookup(kStateBlendFactor, StateBits(w, f.at[0][0], f.at[0][1]));
    t.destBlend = StateLookup(kStateBlendFactor, StateBits(w, f.at[1][0], f.at[1][1]));
    t.blendOp = StateLookup(kStateBlendOp, StateBits(w, f.at[2][0], f.at[2][1]));
    t.srcBlendAlpha = StateLookup(kStateAlphaFactor, StateBits(w, f.at[3][0], f.at[3][1]));
    t.destBlendAlpha = StateLookup(kStateAlphaFactor, StateBits(w, f.at[4][0], f.at[4][1]));
    t.blendOpAlpha = StateLookup(kStateBlendOp, StateBits(w, f.at[5][0], f.at[5][1]));
}

} // namespace

// The three filters are 0 to 2. A 2 in magnification or minification selects the anisotropic
// filter; otherwise the value is packed as minification * 16 + magnification * 4 + 1 for mip 2, so
// (1, 1, 2) gives 21. If one of the three is above 2, the filter stays 0 and the limit stays the
// largest float, even for mip 0. `maxLod` may be null.
std::uint32_t SelectSamplerFilter(std::uint32_t magnification, std::uint32_t minification, std::uint32_t mip,
                                  float* maxLod, bool comparison) {
    float limit = std::numeric_limits<float>::max();
    std::uint32_t filter = 0;
    if (mip <= 2 && magnification <= 2 && minification <= 2) {
        if (mip == 0) limit = 0.0f;
        if ((magnification == 2) || (minification == 2)) {
            filter = plat::kFilterAnisotropic;
        } else {
            filter = minification * 16 + magnification * 4 + (mip == 2 ? 1u : 0u);
        }
    }
    if (maxLod) *maxLod = limit;
    return comparison ? filter + plat::kFilterComparison : filter;
}

// Target 0 is decoded first because the others may copy it. Per-target words are used when bit 30
// is set and the pointer is not null; otherwise targets from 1 up take target 0's factors.
plat::GpuBlendDesc BlendDescFromWords(const S_BLEND_WORDS& words) {
    plat::GpuBlendDesc desc{};
    const std::uint32_t w = words.blend;
    desc.alphaToCoverage = (w >> 31) != 0;
    desc.independentBlend = true;
    plat::GpuTargetBlendDesc& t0 = desc.target[0];
    StateTargetFactors(w, kStateBlendWordFields, t0);
    const bool perTarget = ((w >> 30) & 1u) && words.perTarget;
    for (std::uint32_t i = 0; i < plat::kMaxRenderTargets; ++i) {
        plat::GpuTargetBlendDesc& t = desc.target[i];
        if (i > 0) {
            if (perTarget) {
                // The array starts at target 1, so target 3 reads word 2.
                StateTargetFactors(words.perTarget[i - 1], kStatePerTargetFields, t);
            } else {
                t = t0;
            }
        }
        // Set after the factors, because copying t0 also brings target 0's enable and mask. Target
        // 2 takes its enable from bit 2 and its mask from bits 8 to 11.
        t.blendEnable = ((w >> i) & 1u) != 0;
        t.writeMask = static_cast<std::uint8_t>(StateBits(words.writeMasks, 4 * i, 4));
    }
    return desc;
}

plat::GpuRasterizerDesc RasterizerDescFromWords(const S_RASTERIZER_WORDS& words) {
    const std::uint32_t w = words.word;
    plat::GpuRasterizerDesc desc{};
    desc.fillMode = (w & 1u) ? plat::kFillWireframe : plat::kFillSolid;
    // Two bits reach exactly the four entries, so no bounds check is needed.
    desc.cullMode = kStateCull[StateBits(w, 1, 2)];
    desc.frontCounterClockwise = true;
    // The bias is the signed upper 26 bits. The cast comes before the shift so that the sign is
    // kept: 0xFFFFFFC0 gives -1, not a large positive number.
    desc.depthBias = static_cast<std::int32_t>(w) >> 6;
    desc.depthBiasClamp = 0.0f;
    desc.slopeScaledDepthBias = words.slopeScaledBias;
    desc.depthClipEnable = true;
    desc.scissorEnable = ((w >> 3) & 1u) != 0;
    desc.multisampleEnable = ((w >> 4) & 1u) != 0;
    desc.antialiasedLineEnable = ((w >> 5) & 1u) != 0;
    return desc;
}

// Depth word: bit 0 test, bit 1 write, bits 2-4 comparison, bit 5 stencil, bits 6-13 read mask,
// bits 14-21 write mask. For example 0x0F enables test and write with comparison 3, less-or-equal.
plat::GpuDepthStencilDesc DepthStencilDescFromWords(const S_DEPTH_STENCIL_WORDS& words) {
    const std::uint32_t w = words.depth;
    plat::GpuDepthStencilDesc desc{};
    desc.depthEnable = (w & 1u) != 0;
    desc.depthWriteAll = ((w >> 1) & 1u) != 0;
    desc.depthFunc = kStateComparison[StateBits(w, 2, 3)];
    desc.stencilEnable = ((w >> 5) & 1u) != 0;
    desc.stencilReadMask = static_cast<std::uint8_t>(StateBits(w, 6, 8));
    desc.stencilWriteMask = static_cast<std::uint8_t>(StateBits(w, 14, 8));
    // Both faces use one layout: three 3-bit operations, then a 3-bit comparison at bit 9.
    // Operation values 6 and 7 lie past the table and give 0.
    const auto face = [](std::uint32_t f) {
        return plat::GpuStencilFaceDesc{StateLookup(kStateStencilOp, StateBits(f, 0, 3)),
                                        StateLookup(kStateStencilOp, StateBits(f, 3, 3)),
                                        StateLookup(kStateStencilOp, StateBits(f, 6, 3)),
                                        kStateComparison[StateBits(f, 9, 3)]};
    };
    desc.front = face(words.front);
    desc.back = face(words.back);
    return desc;
}

plat::GpuSamplerDesc SamplerDescFromWords(const S_SAMPLER_WORDS& words) {
    const std::uint32_t a = words.address;
    const std::uint32_t f = words.filter;
    plat::GpuSamplerDesc desc{};
    desc.addressU = StateLookup(kStateAddress, StateBits(a, 0, 4));
    desc.addressV = StateLookup(kStateAddress, StateBits(a, 4, 4));
    desc.addressW = StateLookup(kStateAddress, StateBits(a, 8, 4));
    float limit = 0.0f;
    desc.filter = SelectSamplerFilter(StateBits(f, 0, 4), StateBits(f, 4, 4), StateBits(f, 8, 3), &limit,
                                      ((f >> 15) & 1u) != 0);
    // The field is an index, not a sample count: 4 means 8 samples, and 8 to 15 give 0.
    desc.maxAnisotropy = StateLookup(kStateAnisotropy, StateBits(f, 11, 4));
    desc.mipLodBias = words.lodBias;
    desc.comparison = plat::kCmpLessEqual;
    // Clamped to the limit so that the minimum never exceeds the maximum: with no mip filter the
    // limit is 0, and a stored minimum of 3 becomes 0.
    desc.minLod = std::min(limit, static_cast<float>(StateBits(a, 12, 4)));
    desc.maxLod = limit;
    return desc;
}

// Address is bits 0-15, filter bits 16-31 and bias the upper half.
S_SAMPLER_WORDS SamplerWordsFromPacked(std::uint64_t samplerWord) {
    S_SAMPLER_WORDS words{};
    words.address = static_cast<std::uint16_t>(samplerWord & 0xFFFFu);
    words.filter = static_cast<std::uint16_t>((samplerWord >> 16) & 0xFFFFu);
    const std::uint32_t bias = static_cast<std::uint32_t>(samplerWord >> 32);
    // The upper half holds the float's bit pattern, so it is copied rather than converted:
    // 0x3F800000 becomes 1.0.
    std::memcpy(&words.lodBias, &bias, sizeof(bias));
    return words;
}

} // namespace fzgl
