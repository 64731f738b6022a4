#pragma once
// The history kinds: the ribbon and line trails keep a ring of samples of where the
// particle has been, the blade keeps a ring of sample pairs (its two edges). Between
// two samples the history follows a cubic that leaves the newest sample with the old
// velocity and ends at the particle's current place, so a trail stays smooth at frame
// rates below its sample rate. Their particles are drawn by the kinds' own callbacks.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IEffectEngine;
class CEffectCamera;
struct EffectPrimitiveRecorder;

namespace trail {
// Element record.
constexpr std::uint32_t kFlags = 560;
constexpr std::uint32_t kCapacity = 562;
constexpr std::uint32_t kInterval = 564;
constexpr std::uint32_t kFadeRate = 568;
constexpr std::uint32_t kSmoothing = 572;
constexpr std::uint32_t kSecondPattern = 576;
constexpr std::uint8_t kFlagHeadSprite = 0x01;
constexpr std::uint8_t kFlagBlockFade = 0x02;
constexpr std::uint8_t kFlagAlongV = 0x04;
constexpr std::uint8_t kFlagReversed = 0x08;
constexpr std::uint8_t kFlagSmooth = 0x10;
// Ribbon and line particle.
constexpr std::uint32_t kPosition = 64;
constexpr std::uint32_t kHead = 80;
constexpr std::uint32_t kColour = 84;
constexpr std::uint32_t kAlpha = 88;
constexpr std::uint32_t kSize = 92;
constexpr std::uint32_t kClock = 96;
constexpr std::uint32_t kVelocity = 112;
constexpr std::uint32_t kCurvature = 128;
constexpr std::uint32_t kSamples = 144;
constexpr std::uint32_t kSampleBytes = 32;
// Blade particle.
constexpr std::uint32_t kBladeMatrix = 64;
constexpr std::uint32_t kBladeHead = 128;
constexpr std::uint32_t kBladeColour = 132;
constexpr std::uint32_t kBladeAlpha = 136;
constexpr std::uint32_t kBladeWidth = 140;
constexpr std::uint32_t kBladeClock = 160;
constexpr std::uint32_t kBladeVelocity = 176;
constexpr std::uint32_t kBladeCurvature = 208;
constexpr std::uint32_t kBladeSamples = 240;
constexpr std::uint32_t kBladeSampleBytes = 48;
// The particle's draw data length in its header.
constexpr std::uint32_t kDrawLength = 36;
} // namespace trail

// False when the data's trail fields cannot run: the interval must be finite and above
// 0 (its quotient counts the samples due) and the ring must hold 1 to 255 samples.
bool TrailFieldsValid(const std::uint8_t* element);

void AdvanceTrailHistory(std::uint8_t* element, std::uint8_t* particle, float step);
void SmoothTrailHistory(std::uint8_t* element, std::uint8_t* particle);
void AdvanceBladeHistory(std::uint8_t* element, std::uint8_t* particle, float step);
void SmoothBladeHistory(std::uint8_t* element, std::uint8_t* particle);

void TrailCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);
void BladeCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);

// The kind's draw callback and, as its context, the element, into the draw record
// (what the kinds' resets add to the shared one) and into every live particle's draw
// header (the rebinding after a record moved).
void BindTrailDrawCallback(std::uint8_t* element);
void RebindTrailDrawCallbacks(std::uint8_t* element);

// The draw callbacks (node = the particle's draw data, transform = the instance's or
// null); true unless a nested primitive was refused.
bool RibbonDraw(std::uint8_t* node, EffectPrimitiveRecorder* recorder, const Matrix44* transform);
bool LineDraw(std::uint8_t* node, EffectPrimitiveRecorder* recorder, const Matrix44* transform);
bool BladeDraw(std::uint8_t* node, EffectPrimitiveRecorder* recorder, const Matrix44* transform);

} // namespace fzgl
