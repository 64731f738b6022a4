/*
 * Walks an effect image from its header through the container offset table to each container's
 * children, and refuses it at the first thing that does not fit. Sizes and offsets are compared in
 * 64 bits, so damaged 32-bit words can't wrap. The image is only read.
 */
#include "engine/effect/data/EffectImageVerify.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/ParticleBlock.h"

namespace fzgl {

namespace {

// Children of one container record, back to back: each must be a particle effect
// whose block fits what is left of the image.
bool VerifyEffectChildren(const std::uint8_t* image, std::uint64_t size, std::uint64_t at, std::uint32_t count) {
    for (std::uint32_t c = 0; c < count; ++c) {
        // The position never passes the size, so the subtraction can't wrap. The 4 extra bytes
        // cover the block's size word. An absurd child count fails here once the bytes run out.
        if (size - at < kStoredEffectHeadBytes + 4) return false;
        if (EffectU32(image + at) != kParticleEffectType) return false;
        at += kStoredEffectHeadBytes;
        const std::uint64_t blockSize = EffectU32(image + at);
        // The size counts from its own word, so adding it lands on the next child.
        if (blockSize < particleblock::kHeaderBytes || blockSize > size - at) return false;
        if (!VerifyParticleBlock(image + at, blockSize)) return false;
        at += blockSize;
    }
    return true;
}

} // namespace

bool VerifyEffectImage(const std::uint8_t* image, std::uint64_t size) {
    if (size < kEffectDataHeaderBytes || size > kMaxEffectDataBytes) return false;
    const S_EFFECT_DATA_HEADER header = ReadEffectDataHeader(image);
    if (!CEffectData::IsValidHeader(&header) || header.totalSize != size) return false;
    const std::uint64_t tableEnd = kEffectDataHeaderBytes + 4 * std::uint64_t{header.containerCount};
    if (tableEnd > size) return false;
    for (std::uint32_t i = 0; i < header.containerCount; ++i) {
        const std::uint64_t offset = EffectU32(image + kEffectDataHeaderBytes + 4 * i);
        // Testing offset against size first keeps the subtraction from wrapping.
        if (offset < tableEnd || offset > size || size - offset < kEffectContainerRecordBytes) return false;
        const std::uint32_t children = EffectU32(image + offset + 80);
        if (!VerifyEffectChildren(image, size, offset + kEffectContainerRecordBytes, children)) return false;
    }
    return true;
}

} // namespace fzgl
