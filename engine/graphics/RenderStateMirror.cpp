/*
 * Keeps a context's render states both as plain values and as packed key words, and changes the
 * two in one step so that they stay in agreement. Reset must run first, since it fills in the
 * defaults with their matching keys and marks three key groups dirty. After that a setter compares
 * the new value with the stored one and answers false, touching nothing, when they match.
 * Otherwise it stores the value, patches the key bits it feeds and raises the group's dirty bit.
 * States that feed no key are only stored, and the return value is the caller's sole notice of the
 * change.
 */
#include "engine/graphics/RenderStateMirror.h"

#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint32_t kMirrorDirtyRasterizer = 1;
constexpr std::uint32_t kMirrorDirtyBlend = 2;
constexpr std::uint32_t kMirrorDirtyDepthStencil = 4;
// Shares blendWord[0] with the blend word itself, so a comparison of target 0 alone has to strip
// it first.
constexpr std::uint32_t kMirrorDifferMark = 0x80000000u;
constexpr std::uint32_t kMirrorHeadTargetsDiffer = 0x40000000u;

// Target 0's factors and operations as blend key word 1 holds them.
std::uint32_t MirrorHeadFields(std::uint32_t word) {
    // The fields land in bits 8-29, which leaves 0-7 for the blend enables, 30 for the differ flag
    // and 31 for alpha to coverage. Word 0x1100 has ones at bits 8 and 12; they move to bits 8 and
    // 19 and give 0x00080100, the head Reset stores.
    return (((word >> 8) & 15u) << 8) | (((word >> 16) & 15u) << 12) | ((word & 7u) << 16) |
           (((word >> 12) & 15u) << 19) | (((word >> 20) & 15u) << 23) | (((word >> 4) & 7u) << 27);
}

// The answer lets a state without a field of its own, such as line antialiasing, use its key bit
// as the record.
bool MirrorSetBit(std::uint32_t& word, std::uint32_t bit, bool on) {
    const std::uint32_t next = on ? (word | bit) : (word & ~bit);
    const bool changed = next != word;
    word = next;
    return changed;
}

// Bits of value above the mask are dropped, so neighbouring fields cannot be overwritten.
void MirrorSetField(std::uint32_t& word, std::uint32_t shift, std::uint32_t mask, std::uint32_t value) {
    word = (word & ~(mask << shift)) | ((value & mask) << shift);
}

} // namespace

void S_RENDER_STATE_MIRROR::Reset() {
    std::memset(this, 0, sizeof(*this));
    cullMode = 2;
    fillMode = 3;
    for (int t = 0; t < 8; ++t) {
        blendWord[t] = 0x1100u;
        colorWrite[t] = 7;
        alphaWrite[t] = 1;
    }
    depthTest = 1;
    depthWrite = 1;
    depthFunc = 1;
    stencilFunc = 7;
    stencilReadMask = 255;
    stencilWriteMask = 255;
    alphaFunc = 7;
    depthMax = 1.0f;
    pointSize = 1.0f;
    // The key literals must equal what the setters would build from the values above: cull mode 2
    // shifted by 1 is 4, and fill mode 3 leaves bit 0 clear.
    rasterizerKey[0] = 4;
    blendMask = 0xFFFFFFFFu;
    blendHead = 0x00080100u;
    for (std::uint32_t& word : blendTargets) word = 0x1100u;
    // Depth test 1, depth write 2, function 1 at bit 2, read mask 255 at bit 6 (0x3FC0) and write
    // mask 255 at bit 14 (0x3FC000) add up to this.
    depthStencilKey = 0x003FFFC7u;
    stencilFaces[0] = stencilFaces[1] = 0x0E00;
    dirty = kMirrorDirtyRasterizer | kMirrorDirtyBlend | kMirrorDirtyDepthStencil;
}

bool S_RENDER_STATE_MIRROR::SetCullMode(std::uint32_t mode) {
    if (mode == cullMode) return false;
    cullMode = mode;
    MirrorSetField(rasterizerKey[0], 1, 3, mode);
    dirty |= kMirrorDirtyRasterizer;
    return true;
}

// Mode 1 is refused with the same answer as an unchanged value. Key bit 0 only tells mode 3 from
// the others.
bool S_RENDER_STATE_MIRROR::SetFillMode(std::uint32_t mode) {
    if (mode == fillMode || mode == 1) return false;
    fillMode = mode;
    MirrorSetBit(rasterizerKey[0], 1, mode != 3);
    dirty |= kMirrorDirtyRasterizer;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetScissorEnable(bool on) {
    if (scissorEnable == on) return false;
    scissorEnable = on;
    MirrorSetBit(rasterizerKey[0], 8, on);
    dirty |= kMirrorDirtyRasterizer;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetMultisample(bool on) {
    if (multisample == on) return false;
    multisample = on;
    MirrorSetBit(rasterizerKey[0], 16, on);
    dirty |= kMirrorDirtyRasterizer;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetLineAntialias(bool on) {
    if (!MirrorSetBit(rasterizerKey[0], 32, on)) return false;
    dirty |= kMirrorDirtyRasterizer;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetAlphaToCoverage(bool on) {
    if (!MirrorSetBit(blendHead, 0x80000000u, on)) return false;
    dirty |= kMirrorDirtyBlend;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetDepthBiasEnable(bool on) {
    if (depthBiasEnable == on) return false;
    depthBiasEnable = on;
    dirty |= kMirrorDirtyRasterizer;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetDepthBias(float slope, float bias) {
    // Bits are compared, not numbers: a NaN matches itself and is not set again, while 0.0 and
    // -0.0 count as different.
    if (std::memcmp(&slope, &slopeBias, 4) == 0 && std::memcmp(&bias, &depthBias, 4) == 0) return false;
    slopeBias = slope;
    depthBias = bias;
    // With the bias disabled the new values wait unmarked; SetDepthBiasEnable raises the dirty bit
    // once they count.
    if (depthBiasEnable) dirty |= kMirrorDirtyRasterizer;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetBlendFunc(std::uint32_t target, std::uint32_t word) {
    if (target == 0xFF) {
        // Bit 31 takes part in this comparison. After the defaults and SetBlendFunc(2, 0x1200),
        // blendWord[0] is 0x80001100, so 0x1100 for all targets is still a change and target 2
        // gets rewritten.
        if (blendWord[0] == word) return false;
        for (std::uint32_t& w : blendWord) w = word;
        // Enables and alpha to coverage survive; bit 30 falls away because the targets now match.
        blendHead = (blendHead & (0xFFu | 0x80000000u)) | MirrorHeadFields(word);
        for (std::uint32_t& w : blendTargets) w = word;
        dirty |= kMirrorDirtyBlend;
        return true;
    }
    if (target >= 8) return false;
    const std::uint32_t current = target == 0 ? (blendWord[0] & ~kMirrorDifferMark) : blendWord[target];
    if (current == word) return false;
    if (target == 0) {
        blendHead = (blendHead & (0xFFu | kMirrorHeadTargetsDiffer | 0x80000000u)) | MirrorHeadFields(word);
    } else {
        blendTargets[target - 1] = word;
    }
    blendWord[target] = word;
    // The new word is one of the eight, so the targets agree exactly when all of them equal it.
    bool differ = false;
    for (int t = 0; t < 8; ++t) {
        const std::uint32_t w = t == 0 ? (blendWord[0] & ~kMirrorDifferMark) : blendWord[t];
        if (w != word) differ = true;
    }
    MirrorSetBit(blendHead, kMirrorHeadTargetsDiffer, differ);
    MirrorSetBit(blendWord[0], kMirrorDifferMark, differ);
    dirty |= kMirrorDirtyBlend;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetBlendEnable(std::uint32_t target, bool on) {
    if (target >= 8 || blendEnable[target] == on) return false;
    blendEnable[target] = on;
    MirrorSetBit(blendHead, 1u << target, on);
    dirty |= kMirrorDirtyBlend;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetColorWriteMask(std::uint32_t target, std::uint32_t rgbBits, bool alpha) {
    if (target >= 8) return false;
    rgbBits &= 7u;
    if (colorWrite[target] == rgbBits && alphaWrite[target] == alpha) return false;
    colorWrite[target] = static_cast<std::uint8_t>(rgbBits);
    alphaWrite[target] = alpha;
    // Four bits a target with alpha highest: target 2 with rgb 7 and no alpha turns 0xFFFFFFFF
    // into 0xFFFFF7FF.
    MirrorSetField(blendMask, 4 * target, 15, rgbBits | (alpha ? 8u : 0u));
    dirty |= kMirrorDirtyBlend;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetDepthTest(bool on) {
    if (depthTest == on) return false;
    depthTest = on;
    MirrorSetBit(depthStencilKey, 1, on);
    dirty |= kMirrorDirtyDepthStencil;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetDepthWrite(bool on) {
    if (depthWrite == on) return false;
    depthWrite = on;
    MirrorSetBit(depthStencilKey, 2, on);
    dirty |= kMirrorDirtyDepthStencil;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetDepthFunc(std::uint32_t func) {
    if (depthFunc == func) return false;
    depthFunc = func;
    MirrorSetField(depthStencilKey, 2, 7, func);
    dirty |= kMirrorDirtyDepthStencil;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetStencilTest(bool on) {
    if (stencilTest == on) return false;
    stencilTest = on;
    MirrorSetBit(depthStencilKey, 32, on);
    dirty |= kMirrorDirtyDepthStencil;
    return true;
}

// The reference value is in no key, yet changing it alone still marks depth-stencil dirty.
bool S_RENDER_STATE_MIRROR::SetStencilFunc(std::uint32_t func, std::uint32_t ref, std::uint32_t readMask) {
    if (stencilFunc == func && stencilRef == ref && stencilReadMask == readMask) return false;
    stencilFunc = func;
    stencilRef = ref;
    stencilReadMask = readMask;
    for (std::uint16_t& face : stencilFaces) {
        face = static_cast<std::uint16_t>((face & ~(7u << 9)) | ((func & 7u) << 9));
    }
    MirrorSetField(depthStencilKey, 6, 255, readMask);
    dirty |= kMirrorDirtyDepthStencil;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetStencilOps(std::uint32_t fail, std::uint32_t depthFail, std::uint32_t pass) {
    if (stencilFail == fail && stencilDepthFail == depthFail && stencilPass == pass) return false;
    stencilFail = fail;
    stencilDepthFail = depthFail;
    stencilPass = pass;
    // Fail sits in bits 0-2, depth fail in 3-5 and pass in 6-8; clearing 0x1FF keeps the function
    // in bits 9-11.
    for (std::uint16_t& face : stencilFaces) {
        face = static_cast<std::uint16_t>((face & ~0x1FFu) | (fail & 7u) | ((depthFail & 7u) << 3) |
                                          ((pass & 7u) << 6));
    }
    dirty |= kMirrorDirtyDepthStencil;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetStencilWriteMask(std::uint32_t mask) {
    if (stencilWriteMask == mask) return false;
    stencilWriteMask = mask;
    MirrorSetField(depthStencilKey, 14, 255, mask);
    dirty |= kMirrorDirtyDepthStencil;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetAlphaTest(bool on) {
    if (alphaTest == on) return false;
    alphaTest = on;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetAlphaFunc(std::uint32_t func, std::uint32_t ref) {
    if (alphaFunc == func && alphaRef == ref) return false;
    alphaFunc = func;
    alphaRef = ref;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetClipPlaneMask(std::uint32_t mask) {
    if (clipPlaneMask == mask) return false;
    clipPlaneMask = mask;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetClipPlane(std::uint32_t index, const float plane[4]) {
    if (index >= 8 || std::memcmp(clipPlanes[index], plane, 16) == 0) return false;
    std::memcpy(clipPlanes[index], plane, 16);
    return true;
}

bool S_RENDER_STATE_MIRROR::SetPointSprite(std::uint32_t value) {
    if (pointSprite == value) return false;
    pointSprite = value;
    return true;
}

bool S_RENDER_STATE_MIRROR::SetPointSize(float size) {
    if (std::memcmp(&pointSize, &size, 4) == 0) return false;
    pointSize = size;
    return true;
}

// Target 2 with rgb 7 and alpha gives 0x17020007.
std::uint32_t S_RENDER_STATE_MIRROR::ColorWriteWord(std::uint32_t target, std::uint32_t rgbBits, bool alpha) {
    return 0x07u | ((target & 0xFFu) << 16) | ((rgbBits & 7u) << 24) | (alpha ? (1u << 28) : 0u);
}

} // namespace fzgl
