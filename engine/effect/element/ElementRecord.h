#pragma once
// Fields of a particle element record: a plain record of the effect data, used in
// place, whose run-time fields the engine fills. Pointers kept in run-time fields are
// stored as 64-bit words through byte copies (the file fixes no alignment).
#include "engine/effect/data/EffectBytes.h"

#include <cstdint>
#include <cstring>

namespace fzgl {

namespace element {
constexpr std::uint32_t kKind = 4;
constexpr std::uint32_t kFlags = 8;
constexpr std::uint32_t kBlockCapacity = 12;
constexpr std::uint32_t kBlockCount = 16;
constexpr std::uint32_t kDrawRecordLink = 20;
constexpr std::uint32_t kBlockLink = 24;
constexpr std::uint32_t kProgramLink = 28;
constexpr std::uint32_t kAttributeOffsets = 32; // i32 per attribute id
constexpr std::uint32_t kAttributeCount = 76;
constexpr std::uint32_t kAttributeSplit = 336;
constexpr std::uint32_t kAttributeShift = 340;
constexpr std::uint32_t kManagerIndex = 344;
constexpr std::uint32_t kLinkedGpuElement = 348;
constexpr std::uint32_t kMemorySource = 352;
constexpr std::uint32_t kFirstBlock = 360;
constexpr std::uint32_t kBlockCursor = 368;
constexpr std::uint32_t kResetWord = 376;
constexpr std::uint32_t kCallback = 384;
constexpr std::uint32_t kParticleManager = 416;
constexpr std::uint32_t kGpuShaderManager = 440;
constexpr std::uint32_t kGpuParticleBuffer = 448;
constexpr std::uint32_t kGpuWorkBuffer = 456;
constexpr std::uint32_t kGpuRuntime = 480; // 16 bytes
constexpr std::uint32_t kHeaderBytes = 512;
// Standard tail (kinds 0, 1, 2, 4, 5, 6, 7, 9).
constexpr std::uint32_t kMotionLink = 516;
constexpr std::uint32_t kOperatorCount = 520;
constexpr std::uint32_t kOperatorLinks = 524;
constexpr std::uint32_t kLifeFlags = 528;
constexpr std::uint32_t kHookLink = 540;
constexpr std::uint32_t kProxyLink = 544;

constexpr std::uint32_t kFlagArmed = 0x10;
constexpr std::uint32_t kFlagPlaying = 0x20;
constexpr std::uint32_t kFlagNoPool = 0x40;
constexpr std::uint32_t kFlagGrowFromOwner = 0x80;
constexpr std::uint32_t kFlagGrowFromSource = 0x100;
constexpr std::uint32_t kFlagGpu = 0x200;
constexpr std::uint32_t kFlagGpuReinit = 0x800;

constexpr std::uint32_t kLifeFreeOutsideView = 0x8;
constexpr std::uint32_t kLifeParentLinks = 0x10;
} // namespace element

inline std::uint32_t ElementFlags(const std::uint8_t* e) { return EffectU32(e + element::kFlags); }
inline void SetElementFlags(std::uint8_t* e, std::uint32_t flags) { SetEffectU32(e + element::kFlags, flags); }
inline std::int32_t ElementKind(const std::uint8_t* e) { return EffectI32(e + element::kKind); }

template <typename T>
T* ElementPointer(const std::uint8_t* e, std::uint32_t field) {
    T* p;
    std::memcpy(&p, e + field, sizeof(p));
    return p;
}
template <typename T>
void SetElementPointer(std::uint8_t* e, std::uint32_t field, T* p) {
    std::memcpy(e + field, &p, sizeof(p));
}

// The draw record doubles as the template particle: its first u32 is the particle size.
inline std::uint8_t* ElementTemplate(std::uint8_t* e) { return EffectLinkTarget(e + element::kDrawRecordLink); }
inline std::uint32_t ElementParticleSize(std::uint8_t* e) { return EffectU32(ElementTemplate(e)); }
// Negative: the element's particles do not carry the attribute.
inline std::int32_t ElementAttributeOffset(const std::uint8_t* e, std::uint32_t id) {
    return EffectI32(e + element::kAttributeOffsets + 4 * id);
}

} // namespace fzgl
