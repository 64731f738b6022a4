#pragma once
// A GPU sprite element's block as the GPU particle tests and benchmarks upload it: one
// element whose spawn position and moving position are at 80 and velocity at 112, whose
// program restarts the clock and stores the spawn at birth, with a plain-fill template
// over the whole texture and an emitter whose shape sits at its tracker. What differs
// between users (capacity, look, life, the shape's kind and where it stands) is asked
// for; forces, operators and patterns each user adds to the block itself.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/LightElement.h"
#include "engine/effect/emit/EmitterShape.h"

#include <cstdint>
#include <vector>

namespace gpusprites {

constexpr std::uint32_t kBlockBytes = 4096;
constexpr std::uint32_t kElementAt = 64, kTemplateAt = 1024, kEmitterAt = 2048, kShapeAt = 2560, kSourceAt = 3072,
                        kProgramAt = 3584;
// The particle record of the plain fill.
constexpr std::uint32_t kParticleSize = 128;

struct SpriteLook {
    std::uint32_t capacity;
    std::uint32_t colour;
    float width, height;
    float life;
    std::uint32_t shapeKind;
    float trackerX, trackerY, trackerZ;
};

inline std::vector<std::uint8_t> GpuSpriteBlock(const SpriteLook& look) {
    using namespace fzgl;
    std::vector<std::uint8_t> bytes(kBlockBytes, 0);
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = b + kElementAt;
    SetEffectU32(e, 600);
    SetEffectU32(e + element::kFlags, element::kFlagGpu | element::kFlagGpuReinit);
    SetEffectU32(e + element::kBlockCapacity, look.capacity);
    SetEffectU32(e + element::kDrawRecordLink, kTemplateAt - kElementAt - element::kDrawRecordLink);
    SetEffectU32(e + element::kBlockLink, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kElementAt + element::kBlockLink)));
    SetEffectU32(e + element::kProgramLink, kProgramAt - kElementAt - element::kProgramLink);
    for (std::uint32_t a = 0; a < element::kAttributeCount; ++a) SetEffectU32(e + element::kAttributeOffsets + 4 * a, 0xFFFFFFFFu);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 6, 80);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 9, 80);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 10, 112);
    SetEffectU32(e + element::kLifeFlags, 1);
    // Program: restart the clock, store the spawn position.
    SetEffectU32(b + kProgramAt, 2);
    SetEffectU32(b + kProgramAt + 4, 0);
    SetEffectU32(b + kProgramAt + 8, 1);
    // Template: type 0 (the plain fill), colour, size, the whole texture, life.
    std::uint8_t* t = b + kTemplateAt;
    SetEffectU32(t, kParticleSize);
    SetEffectU32(t + 48, look.colour);
    SetEffectF32(t + 52, look.width);
    SetEffectF32(t + 56, look.height);
    SetEffectF32(t + 72, 1.0f);
    SetEffectF32(t + 76, 1.0f);
    SetEffectF32(t + 104, look.life);
    SetEffectU32(b + kEmitterAt + 128, kShapeAt - kEmitterAt - 128);
    SetEffectU32(b + kShapeAt + shape::kKind, look.shapeKind);
    for (std::uint32_t at : {kShapeAt + 16u, kEmitterAt + 176u})
        for (int k = 0; k < 4; ++k) SetEffectF32(b + at + 20 * k, 1.0f);
    SetEffectF32(b + kEmitterAt + 176 + 48, look.trackerX);
    SetEffectF32(b + kEmitterAt + 176 + 52, look.trackerY);
    SetEffectF32(b + kEmitterAt + 176 + 56, look.trackerZ);
    return bytes;
}

// A light element of kind 10 or 11 following the block's sprite element (which hands it
// its emission), placed past the sprite block, the block grown to hold it. Its lights
// have colour (1, 0.5, 0.25), range 10, falloff 0.5 and attenuation type 2 with exponent
// 2, and are born for every main particle; a spot light points along +x with a cone of
// 30 to 60 degrees.
constexpr std::uint32_t kLightAt = 4096, kLightTemplateAt = kLightAt + 640, kLightBlockBytes = 8192;
constexpr std::uint32_t kLightSize = fzgl::light::kSpotTemplateBytes; // room for either kind's fields

inline void AddGpuLight(std::vector<std::uint8_t>& bytes, std::int32_t kind, std::uint32_t capacity) {
    using namespace fzgl;
    namespace li = light;
    bytes.resize(kLightBlockBytes, 0);
    std::uint8_t* e = bytes.data() + kLightAt;
    SetEffectU32(e, li::kLightBytes);
    SetEffectU32(e + element::kKind, static_cast<std::uint32_t>(kind));
    SetEffectU32(e + element::kFlags, element::kFlagGpu | element::kFlagGpuReinit);
    SetEffectU32(e + element::kBlockCapacity, capacity);
    SetEffectU32(e + element::kDrawRecordLink, kLightTemplateAt - kLightAt - element::kDrawRecordLink);
    SetEffectU32(e + element::kBlockLink, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kLightAt + element::kBlockLink)));
    for (std::uint32_t a = 0; a < element::kAttributeCount; ++a) SetEffectU32(e + element::kAttributeOffsets + 4 * a, 0xFFFFFFFFu);
    SetEffectU32(e + li::kMainLink,
                 static_cast<std::uint32_t>(static_cast<std::int32_t>(kElementAt) - static_cast<std::int32_t>(kLightAt + li::kMainLink)));
    SetEffectF32(e + li::kProbability, 1.0f);
    SetEffectU32(bytes.data() + kElementAt + element::kLinkedGpuElement, kLightAt - kElementAt - element::kLinkedGpuElement);
    std::uint8_t* t = bytes.data() + kLightTemplateAt;
    SetEffectU32(t, kLightSize);
    SetEffectU32(t + 40, 2u << 16); // attenuation type 2 in the u16 at 42
    const bool spot = kind == 11;
    const std::uint32_t colour = spot ? 64 : 48, exponent = spot ? 76 : 60, range = spot ? 84 : 68;
    SetEffectF32(t + colour, 1.0f);
    SetEffectF32(t + colour + 4, 0.5f);
    SetEffectF32(t + colour + 8, 0.25f);
    SetEffectF32(t + exponent, 2.0f);
    SetEffectF32(t + range, 10.0f);
    SetEffectF32(t + range + 4, 0.5f);
    if (spot) {
        SetEffectF32(t + 48, 3.0f); // any length
        SetEffectF32(t + 92, 30.0f);
        SetEffectF32(t + 96, 60.0f);
    }
}

} // namespace gpusprites
