#pragma once
// Two-leg foot placement: probes the ground under each toe and ankle through the
// caller's query, smooths a ground height per leg, fades a per-leg IK weight, solves
// each leg onto the ground and reports how far the ground lies from the body's
// reference point.
#include <cstdint>

#include "engine/math/MathTypes.h"
#include "engine/model/ik/LimbIk.h"

namespace fzgl {

class CPose;

constexpr float kFootIkUnsetHeight = 3.4028235e38f;

struct FbIkFootIk {
    Vector4 up;
    Vector4 forward;
    Vector4 side;
    float smoothedHeight[2];
    float lastReferenceHeight;
    float ikWeight[2];
    uint8_t legActive[2];
    FbIkLimb legs[2];
};

struct FbIkFootIkDesc {
    Vector4 up;
    Vector4 forward;
    FbIkLimbDesc legs[2];
};

// World-space start and direction; true with the ground point, its unit normal and the
// distance from the start.
using FbIkGroundQuery = bool (*)(void* context, const Vector4& start, const Vector4& direction, float length,
                                 float* distance, Vector4* point, Vector4* normal);

struct FbIkFootIkSettings {
    uint8_t mode;
    uint8_t reset;
    float referenceOffset;
    float nearWeight;
    float farWeight;
    float nearHeight;
    float farHeight;
    float weightRate;
    float smoothingRising;
    float smoothingFalling;
    float smoothing;
    FbIkGroundQuery groundQuery;
    float probeLength;
    void* queryContext;
};

// The state of a new object: heights unset, last reference height 0.
void FootIkInit(FbIkFootIk* footIk);
// False for an up or forward that is not of unit length, or for the two parallel.
bool FootIkSetup(FbIkFootIk* footIk, CPose* pose, const FbIkFootIkDesc& desc);
// placement: model to world (rows orthogonal, any scale). The offsets are 0 for a leg
// that found no ground.
void FootIkSolve(FbIkFootIk* footIk, const Matrix44& placement, const FbIkFootIkSettings& settings,
                 float* heightOffset0, float* heightOffset1, CPose* pose);

}  // namespace fzgl
