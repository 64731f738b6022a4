/*
 * Turns the stage's packed tuning words and the graphics settings into values the reflection and
 * occlusion passes can draw with. A record is decoded first, the setting then reduces its sampling
 * or resolution, and for reflection both meet in the call that fills the trace shader. The
 * functions keep no state, so the caller holds the record and the current switch between frames.
 */
#include "game/render/ScreenSpaceSettings.h"

#include "game/render/ReflectionShaders.h"

#include <cmath>
#include <cstring>

namespace screenspace {

namespace {

float ScreenSpaceNumberOr(float value, float fallback) { return std::isnan(value) ? fallback : value; }

// The copy takes the word's bits as a float without an aliasing cast. Infinities fall back here
// too, whereas ScreenSpaceNumberOr replaces NaN alone.
float RecordFloatOr(std::uint32_t word, float fallback) {
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return std::isfinite(value) ? value : fallback;
}

std::uint16_t LowHalf(std::uint32_t word) { return static_cast<std::uint16_t>(word & 0xFFFFu); }
std::uint16_t HighHalf(std::uint32_t word) { return static_cast<std::uint16_t>(word >> 16); }

} // namespace

SReflectionRecord DecodeReflectionRecord(const std::uint32_t words[7]) {
    const SReflectionRecord d;
    SReflectionRecord r;
    // The integer pair has no fallback, since every bit pattern is a number: 0x00010032 gives 50
    // samples and a step of 1.
    r.sampleCount = LowHalf(words[0]);
    r.step = HighHalf(words[0]);
    r.fraction = RecordFloatOr(words[1], d.fraction);
    r.fadeStart = RecordFloatOr(words[2], d.fadeStart);
    r.fadeEnd = RecordFloatOr(words[3], d.fadeEnd);
    r.nearDistance = RecordFloatOr(words[4], d.nearDistance);
    r.farDistance = RecordFloatOr(words[5], d.farDistance);
    r.edgeFade = RecordFloatOr(words[6], d.edgeFade);
    return r;
}

SOcclusionRecord DecodeOcclusionRecord(const std::uint32_t words[7]) {
    const SOcclusionRecord d;
    SOcclusionRecord r;
    r.pixelSize = LowHalf(words[0]);
    r.steps = HighHalf(words[0]);
    r.radius = RecordFloatOr(words[1], d.radius);
    r.unused = RecordFloatOr(words[2], d.unused);
    r.angleDegrees = RecordFloatOr(words[3], d.angleDegrees);
    r.occlusionA = RecordFloatOr(words[4], d.occlusionA);
    r.occlusionB = RecordFloatOr(words[5], d.occlusionB);
    r.sharpness = RecordFloatOr(words[6], d.sharpness);
    return r;
}

SReflectionTracing ReduceReflectionTracing(std::uint32_t count, std::uint32_t step, std::uint32_t setting) {
    SReflectionTracing tracing;
    if (setting >= kSettingOff) return tracing;
    // Dividing the count while multiplying the step keeps the reach nearly the same: 50 samples at
    // step 1 become 12 at step 4 under setting 2, covering 48 instead of 50.
    const std::uint32_t divisor = setting == 0 ? 1u : setting == 1 ? 2u : 4u;
    tracing.count = count / divisor;
    tracing.step = step * divisor;
    tracing.draw = true;
    return tracing;
}

bool ApplyReflectionRecord(CRealtimeLocalReflectionShader& shader, const SReflectionRecord& record,
                           std::uint32_t setting) {
    const SReflectionTracing tracing = ReduceReflectionTracing(record.sampleCount, record.step, setting);
    if (!tracing.draw) return false;
    shader.SetTracing(tracing.count, record.fraction, tracing.step);
    // These literals repeat the defaults of SReflectionRecord, so a change to one belongs in the
    // other.
    shader.SetFade(ScreenSpaceNumberOr(record.fadeStart, -0.5f), ScreenSpaceNumberOr(record.fadeEnd, 1.0f));
    shader.SetDistances(ScreenSpaceNumberOr(record.nearDistance, 0.0f), ScreenSpaceNumberOr(record.farDistance, 100.0f));
    shader.SetEdgeFade(ScreenSpaceNumberOr(record.edgeFade, 0.2f));
    return true;
}

SOcclusionResolution ReduceOcclusionResolution(std::uint32_t pixelSize, std::uint32_t setting) {
    SOcclusionResolution resolution;
    if (setting >= kSettingOff) return resolution;
    // A pixel size of 8 becomes 8, 4 or 2 for settings 0, 1 and 2.
    resolution.pixelSize = pixelSize / (setting + 1);
    resolution.fullResolution = setting != 2;
    resolution.draw = true;
    return resolution;
}

std::uint32_t NextReflectionSwitch(std::uint32_t current, const SReflectionPermit& permit) {
    // Tested first, so it wins over a stage that permits reflection. The default status pair {0,
    // -1} does not match.
    if (permit.exhibitionDrawing && permit.exhibitionStatus[0] == 0 && permit.exhibitionStatus[1] != -1)
        return kSwitchOff;
    if (permit.stageExists && permit.stagePermit != 0) return 1;
    return current;
}

} // namespace screenspace
