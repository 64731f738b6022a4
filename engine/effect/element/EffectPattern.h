#pragma once
// Texture pattern frames: which atlas rectangle a particle shows and how it changes
// over its life. A pattern record of the effect data names its mode; element code
// always calls the mode's row of EffectPatternOps and never switches on the mode.
#include <cstdint>

namespace fzgl {

// Offsets of the pattern record, S_EFFECT_PATTERN, and of the per-particle pattern state,
// S_EFFECT_PATTERN_STATE; both are read byte by byte from the effect data.
namespace pattern {
constexpr std::uint32_t kMode = 0;
constexpr std::uint32_t kRate = 8; // mode 4: i16 scroll speeds at 8 and 10
constexpr std::uint32_t kFrameCount = 12;
constexpr std::uint32_t kFrames = 16; // 16 bytes a rectangle
constexpr std::uint32_t kModeCount = 5;
// Per-particle state, 16 bytes: u32 start frame, f32 position, f32 lifetime, f32 time.
constexpr std::uint32_t kStateStart = 0;
constexpr std::uint32_t kStatePosition = 4;
constexpr std::uint32_t kStateLifetime = 8;
constexpr std::uint32_t kStateTime = 12;
} // namespace pattern

struct S_EFFECT_PATTERN_OPS {
    void (*advancePattern)(const std::uint8_t* pattern, std::uint8_t* state);
    float (*nextPatternPosition)(const std::uint8_t* pattern, float position, std::uint32_t startFrame, float time,
                          float lifetime);
    void (*setPatternFrame)(const std::uint8_t* pattern, std::uint8_t* state, std::uint32_t frame);
    void (*getPatternRect)(const std::uint8_t* pattern, std::uint8_t* rect, std::uint32_t frameIndex, float time);
    std::uint32_t (*wrapPatternFrame)(const std::uint8_t* pattern, std::uint32_t index);
};

extern const S_EFFECT_PATTERN_OPS EffectPatternOps[pattern::kModeCount];

// The row of the record's mode (checked at load).
const S_EFFECT_PATTERN_OPS& PatternOps(const std::uint8_t* pattern);
// A record of `available` bytes a mode can run: mode 0..4, at least one frame, the
// frames inside, and a stepped rate that is finite and above 0.
bool VerifyEffectPattern(const std::uint8_t* pattern, std::uint64_t available);

} // namespace fzgl
