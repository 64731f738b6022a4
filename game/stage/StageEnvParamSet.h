#pragma once
// The unit of a stage's look: one 1,120-byte record of lights, colours, fog, sky,
// cloud, ocean, wind and renderer values, the same in files and in memory. It is held
// as 280 little-endian words; the few 16-bit fields share a word with their neighbour.
// Sets combine in three ways (an overlay laid on a base, a stored set turned into an
// overlay, a move between two sets), each field by the rule of the range it lies in.
#include <cstddef>
#include <cstdint>

struct SStageEnvParam {
    static constexpr std::uint32_t kBytes = 1120;
    static constexpr std::uint32_t kWords = kBytes / 4;
    // Offsets of the fields the system and the renderers read by name.
    static constexpr std::uint32_t kLights = 32;        // four records of 32 bytes
    static constexpr std::uint32_t kLightRecord = 32;
    static constexpr std::uint32_t kGlobalLight = 160;  // 8 values, then the value at 192
    static constexpr std::uint32_t kAmbient = 176;
    static constexpr std::uint32_t kFog = 208;
    static constexpr std::uint32_t kHeightFog = 272;
    static constexpr std::uint32_t kSky = 304;          // 13 values
    static constexpr std::uint32_t kPostEffect = 608;   // 64 bytes
    // The light shafts' colour (three values), its fourth value 20 bytes on.
    static constexpr std::uint32_t kShaftColour = 672;
    // The multipliers of directional lights 0..3 for the first and the second group of
    // models that take the frame's directional lights, and the word each of those lights
    // carries into a model's light set.
    static constexpr std::uint32_t kLightFactorsFirst = 720;
    static constexpr std::uint32_t kLightFactorsSecond = 736;
    static constexpr std::uint32_t kLightWords = 1056;
    // The screen-space passes' tuning: the reflection's sample count and step (16 bits
    // each), then six floats; the occlusion's pixel size and steps, then six floats.
    static constexpr std::uint32_t kReflection = 896;   // 28 bytes
    static constexpr std::uint32_t kOcclusion = 928;    // 28 bytes
    static constexpr std::uint32_t kDeferred = 960;     // 64 bytes
    // The light propagation's injection: its flux scale, then two values whose being
    // positive weights the injection and has the propagation read the occluders.
    static constexpr std::uint32_t kInjection = 1024;   // 3 values
    static constexpr std::uint32_t kWindStrength = 1104;
    static constexpr std::uint32_t kWindDirection = 1108;
    static constexpr std::uint32_t kTransitionTime = 1112;

    alignas(16) std::uint32_t words[kWords] = {};

    float F(std::uint32_t offset) const;
    void SetF(std::uint32_t offset, float value);
    std::int32_t I(std::uint32_t offset) const { return static_cast<std::int32_t>(words[(offset / 4) % kWords]); }
    void SetI(std::uint32_t offset, std::int32_t value) { words[(offset / 4) % kWords] = static_cast<std::uint32_t>(value); }
    std::uint32_t U(std::uint32_t offset) const { return words[(offset / 4) % kWords]; }

    // A record read byte by byte from 1,120 bytes of outside data.
    void ReadFrom(const std::uint8_t* bytes);
    void WriteTo(std::uint8_t* bytes) const;
    // The transition out of this set: its stored time, 1.0 when 0.
    float TransitionTime() const;
};

// All zero but 1.0 at 1052..1068 and no wind classes (-1): what a controller, the
// system's table and the per-view records start from.
const SStageEnvParam& GetDefaultParamSet();
void MakeDefaultParamSet(SStageEnvParam* set);

void CopyParamSet(SStageEnvParam* dst, const SStageEnvParam& src);
// out := base with the overlay laid on it, then its post-effect block normalised.
void AddParamSet(SStageEnvParam* out, const SStageEnvParam& base, const SStageEnvParam& overlay);
// out := the overlay that gives set when added to base.
void DeriveParamSet(SStageEnvParam* out, const SStageEnvParam& set, const SStageEnvParam& base);
// out := from moved towards to by w (clamped to 0..1). Forward: light 0's azimuth turns
// towards decreasing angles only. Partial: only fog, height fog and post effects move.
void BlendParamSets(SStageEnvParam* out, const SStageEnvParam& from, const SStageEnvParam& to, float w, bool forward,
                    bool partial);
// Clamps the post-effect block at its offset in the set.
void NormalisePostEffectBlock(SStageEnvParam* set);
// An angle in degrees into (-180, 180]; a non-finite angle stays as it is.
float WrapAzimuth(float degrees);
