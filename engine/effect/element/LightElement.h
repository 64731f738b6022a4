#pragma once
// The GPU light kinds: kind 10 (point lights) and kind 11 (spot lights) have no CPU
// particles and draw nothing. Each of their particles is a light in a GPU buffer that
// follows one particle of a main GPU element; the light-output pass writes one light a
// particle slot into the scene's light buffers. Here: their element operations, the
// parameter records of commands 16 and 17, and what the CPU hands their passes.
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;

namespace light {
constexpr std::uint32_t kMainLink = 512;
constexpr std::uint32_t kOperatorCount = 516;
constexpr std::uint32_t kOperatorLinks = 520;
constexpr std::uint32_t kLightFlags = 528;
constexpr std::uint32_t kSelectors = 532;
constexpr std::uint32_t kProbability = 536;
constexpr std::uint32_t kOcclusionRate = 540;
constexpr std::uint32_t kScatter = 544;
constexpr std::uint32_t kLightBytes = 552;
// Run-time fields of the header the passes use.
constexpr std::uint32_t kEmitterLink = 480;
constexpr std::uint32_t kSourceLink = 484;
constexpr std::uint32_t kPending = 488;
constexpr std::uint32_t kRingPosition = 492;
// The draw record (the template light) reaches this far: kind 10's own copy of the
// main particle's age, kind 11's.
constexpr std::uint32_t kPointTemplateBytes = 96;
constexpr std::uint32_t kSpotTemplateBytes = 128;
} // namespace light

// Commands 16 (set) and 17 (get): the record of kind 10 (32 bytes) or kind 11 (60 bytes)
// to and from the draw record; other commands go to the base handler.
void LightHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void LightReset(std::uint8_t* element);
std::uint8_t LightCreateResources(std::uint8_t* element, IMemoryAllocator* allocator);
// Stage 6 initialises the light storage, 7 emits lights from the main element's
// particles, 8 follows them (GpuParticlePasses.cpp, beside the other kinds' passes).
std::uint8_t LightGpuRecordPass(std::uint8_t* element, float dt, std::uint32_t stage);
// The light-output pass: the element's lights into the light buffers bound at
// unordered slots 0 to 3, from light `startIndex` on; `request` as below.
void LightRecordOutput(std::uint8_t* element, std::uint32_t startIndex, const std::uint32_t* request);

// What the light-output pass of one element is given: its slot range starts at
// `startIndex`; the request (null: none) is {u32 attribute flags, u32 attenuation type}.
struct S_LIGHT_OUTPUT_CONSTANTS {
    std::uint32_t maxParticles;
    std::uint32_t startIndex;
    std::uint32_t extraAttributeFlags;
    std::uint32_t extraAttributeCount;
    std::uint32_t attenuationType;
    float occlusionRate;
    float scatter[2];
};
S_LIGHT_OUTPUT_CONSTANTS LightOutputConstants(const std::uint8_t* element, std::uint32_t startIndex,
                                              const std::uint32_t* request);
// After an emission pass of `pending` lights: the next emission starts that many main
// particles on, modulo the main element's capacity; nothing is pending then.
void AdvanceLightEmission(std::uint8_t* element, std::uint32_t mainCapacity);

} // namespace fzgl
