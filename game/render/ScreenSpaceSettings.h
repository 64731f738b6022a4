#pragma once
// How the screen-space reflection and ambient-occlusion passes read the graphics
// settings "RLR" and "HBAO" (0 full quality, 1 and 2 cheaper, 3 off), the stage's
// per-view tuning record and the device's render-target formats. Kept apart from the
// passes so the reductions and switches are decided the same way wherever they are
// asked for.
#include <cstdint>

class CRealtimeLocalReflectionShader;

namespace screenspace {

// The renderer's switches: 3 is off, any other value on.
inline constexpr std::uint32_t kSwitchOff = 3;
inline constexpr std::uint32_t kSettingOff = 3;

// The reflection half of the stage's per-view record, in record order. A default record
// holds the trace shader's own set-up values.
struct SReflectionRecord {
    std::uint16_t sampleCount = 50;
    std::uint16_t step = 1;
    float fraction = 0.5f;
    float fadeStart = -0.5f;
    float fadeEnd = 1.0f;
    float nearDistance = 0.0f;
    float farDistance = 100.0f;
    float edgeFade = 0.2f;
};

// The occlusion half, in record order: the directions searched ("pixel size"), the
// steps along each, the radius, a value nobody reads, the angle bias in degrees, the two
// occlusion weights and the blur's sharpness. A default record holds the occlusion
// shader's own values.
struct SOcclusionRecord {
    std::uint16_t pixelSize = 8;
    std::uint16_t steps = 6;
    float radius = 50.0f;
    float unused = 0.0f;
    float angleDegrees = 10.0f;
    float occlusionA = 2.0f;
    float occlusionB = 1.0f;
    float sharpness = 10.0f;
};

// The two halves as the stage's record stores them: each a 16-bit pair in its first word
// (low half first) and six floats, little-endian. A value of a damaged record that is
// not a finite number takes the default record's value, so none reaches the shaders.
SReflectionRecord DecodeReflectionRecord(const std::uint32_t words[7]);
SOcclusionRecord DecodeOcclusionRecord(const std::uint32_t words[7]);

// What the stage tells the renderer about itself: whether there is a stage at all and
// its three switches (reflection permitted, occlusion permitted, the propagation volume
// inhibited). Without a stage the renderer's switches are left as they are.
struct SStagePermits {
    bool exists = false;
    std::uint16_t reflection = 0;
    std::uint16_t occlusion = 0;
    std::uint16_t propagationInhibited = 0;
};

struct SReflectionTracing {
    std::uint32_t count = 0;
    std::uint32_t step = 0;
    bool draw = false;
};

// "RLR" 1 halves the samples and doubles the step, 2 quarters and quadruples them; 3 (or
// any value the menu cannot set) draws nothing.
SReflectionTracing ReduceReflectionTracing(std::uint32_t count, std::uint32_t step, std::uint32_t setting);

// The record's tuning onto the trace shader: (count, fraction, step) as the tracing with
// the "RLR" reduction applied, the fade ramp, the distances and the edge fade, each
// clamped by the shader's setters. A value of a damaged record that is not a number
// takes the shader's set-up value instead, so no NaN reaches the trace's constants.
// False, the shader untouched, when the setting turns reflection off.
bool ApplyReflectionRecord(CRealtimeLocalReflectionShader& shader, const SReflectionRecord& record,
                           std::uint32_t setting);

struct SOcclusionResolution {
    std::uint32_t pixelSize = 0;
    // The occlusion shader's full-resolution switch: off only at "HBAO" 2.
    bool fullResolution = false;
    bool draw = false;
};

// "HBAO" 0 keeps the record's pixel size, 1 divides it by 2, 2 by 3 (integer); 3 or
// above draws nothing.
SOcclusionResolution ReduceOcclusionResolution(std::uint32_t pixelSize, std::uint32_t setting);

// The occlusion surfaces' format: the first of these the device can render into.
inline constexpr std::uint32_t kOcclusionFormats[8] = {44, 84, 46, 85, 9, 0, 10, 1};
// The engine's "own format": no surface can be made in it.
inline constexpr std::uint32_t kOwnFormat = 111;
template <class Supports>
std::uint32_t SelectOcclusionFormat(Supports&& supportsRenderTarget) {
    for (std::uint32_t format : kOcclusionFormats)
        if (supportsRenderTarget(format)) return format;
    return kOwnFormat;
}
// With no renderable format the occlusion cannot be made: the switch goes off rather than
// the pass drawing into surfaces that were never created.
inline std::uint32_t OcclusionSwitchForFormat(std::uint32_t format, std::uint32_t current) {
    return format == kOwnFormat ? kSwitchOff : current;
}

// What the merge looks at to set the reflection switch for the next frame.
struct SReflectionPermit {
    bool exhibitionDrawing = false;
    std::int32_t exhibitionStatus[2] = {0, -1};
    bool stageExists = false;
    std::uint8_t stagePermit = 0;
};
// The exhibition's own pictures have no reflection; a stage that permits it turns it on;
// otherwise the switch stays as it was.
std::uint32_t NextReflectionSwitch(std::uint32_t current, const SReflectionPermit& permit);

// The merge reads the 1 x 1 black target while reflection is off, the traced levels
// otherwise.
inline bool MergeReadsFallback(std::uint32_t reflectionSwitch) { return reflectionSwitch == kSwitchOff; }

} // namespace screenspace
