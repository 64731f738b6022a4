#pragma once
// The chain kind: the particles of the element's first pool block, newest first, are
// the points of one strip; every pair of neighbours is a segment drawn as a quad, or a
// finer grid where the segment bends or twists. Each point gets a width direction from
// one of four orientation modes; the chain's parent (an emitter group) is the draw
// context, whose colour, width scale, texture and path the draw uses.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IEffectEngine;
class CEffectCamera;
struct EffectPrimitiveRecorder;

namespace chain {
// Element record: the parent element (run time).
constexpr std::uint32_t kParent = 560;
// Particle.
constexpr std::uint32_t kPointIndex = 40;
constexpr std::uint32_t kPointCount = 42;
constexpr std::uint32_t kAlongCount = 46;
constexpr std::uint32_t kAcrossCount = 47;
constexpr std::uint32_t kColour = 64;
constexpr std::uint32_t kEndColour = 68;
constexpr std::uint32_t kWidth = 72;
constexpr std::uint32_t kEndWidth = 76;
constexpr std::uint32_t kAxis = 80;
constexpr std::uint32_t kPosition = 128;
constexpr std::uint32_t kEndPosition = 144;
constexpr std::uint32_t kStartNormal = 160;
constexpr std::uint32_t kTextureStart = 172;
constexpr std::uint32_t kEndNormal = 176;
constexpr std::uint32_t kTextureEnd = 188;
constexpr std::uint32_t kOrientMode = 192;
constexpr std::uint32_t kParentRecord = 200;
// Parent (emitter group) fields the chain reads.
constexpr std::uint32_t kParentGroupFlags = 576;
constexpr std::uint32_t kParentPathCapacity = 578;
constexpr std::uint32_t kParentPattern = 580;
constexpr std::uint16_t kGroupAlongV = 0x1;
constexpr std::uint16_t kGroupReversed = 0x2;
constexpr std::uint16_t kGroupScaleByCount = 0x4;
constexpr std::uint16_t kGroupByLength = 0x8;
constexpr std::uint16_t kGroupSubdivide = 0x10;
// Parent draw record.
constexpr std::uint32_t kParentColour = 48;
constexpr std::uint32_t kParentWidthScale = 52;
constexpr std::uint32_t kParentPath = 56;
constexpr std::uint32_t kParentFrame = 132;
constexpr std::uint32_t kParentAge = 140;
} // namespace chain

void ChainCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);
// The chain draw and, as its context, the parent into the draw record (what the kind's
// reset adds to the shared one), or into it and every live particle (the rebinding).
void BindChainDrawCallback(std::uint8_t* element);
void ChainRebindDrawCallback(std::uint8_t* element);

// The width direction of a segment's two ends; the parts are the particles' draw parts
// (from byte 32 on). The camera mode's state walks the chain with the segments.
struct SChainWindow {
    Vector4 eye{};
    std::uint8_t* after = nullptr;     // the particle behind the segment's end
    std::uint8_t* lastEnd = nullptr;   // the end of the segment oriented last
    float remembered[3] = {1, 0, 0};   // the last width direction
};
void OrientChainToCamera(std::uint8_t* start, std::uint8_t* end, SChainWindow* state);
void OrientChainByAxes(std::uint8_t* start, std::uint8_t* end);
void OrientChainFixed(std::uint8_t* start, std::uint8_t* end, const float* axis);
void AdvanceChainWindow(SChainWindow* state);

// One segment as the draw writes it: ends, widths (already scaled), width directions,
// colours, the texture along the chain, and the two subdivision counts.
struct SChainSegment {
    float start[3], end[3];
    float startNormal[3], endNormal[3];
    float startWidth, endWidth;
    std::uint32_t startColour, endColour;
    float startTexture, endTexture;
    std::uint8_t along, across;
};
// Side A and B's texture coordinates at chain coordinate 0 and the run per unit of it.
struct SChainTexture {
    float a[2], b[2], run[2];
};
void TessellateChainSegment(EffectPrimitiveRecorder* r, const SChainSegment& segment, const SChainTexture& texture,
                            bool edgeFade, const float* eye, const std::uint8_t* node);
void QuaternionInterpolate(float* out, const float* a, const float* b, float t);

bool ChainDraw(std::uint8_t* node, EffectPrimitiveRecorder* recorder, const Matrix44* transform);

} // namespace fzgl
