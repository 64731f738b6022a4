#pragma once
// Cube shadows of point lights (and of spot lights, with the spot's range): six 90-degree
// perspective maps around the light. The focus finds which faces the visible receivers
// reach and how far; the caster tests which faces a caster can shadow and how near it
// comes; the fit makes the six face matrices and the distance normalisation.
//
// Faces and bits: 0 = +X (1), 1 = -X (2), 2 = +Y (4), 3 = -Y (8), 4 = -Z (16), 5 = +Z (32).
#include <cstdint>

#include "engine/shadow/ShadowTypes.h"

namespace fzgl {

inline constexpr Vector4 kCubeFaceDirections[6] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},
                                                   {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 1, 0}};
inline constexpr Vector4 kCubeFaceUps[6] = {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                                            {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}};

struct CubeFaceDepth {
    float near, far;
};

struct CubeShadowFit {
    BoundingBox receiverRegion;  // light-relative after the focus
    CubeFaceDepth faceDepth[6];
    Vector4 lightPosition;
    float minNear;  // set by the owner
    float far;
    uint32_t faceMask;  // faces the receivers reach
    uint32_t hitMask;   // faces that accepted a caster
};

// The owner's per-frame reset, before the focus.
void ResetCubeShadowFit(CubeShadowFit* fit);
// Light kinds 2 and 3 only; other kinds leave the record as the reset left it.
void FocusCubeShadow(CubeShadowFit* fit, const ShadowSetup& setup, const OrientedBox* receivers);
// The region made light-relative and clamped to the range; faceMask and far from it.
void FinishCubeRegion(CubeShadowFit* fit, float range);
uint32_t GetCasterCubeFaces(const CubeShadowFit& fit, const OrientedBox& box);
// Faces tested in the order 0, 1, 2, 3, 5, 4; depths[face] is written for each accepted face.
uint32_t AddCubeCaster(CubeShadowFit* fit, const OrientedBox& box, float depths[6]);
// One face; faces above 5 accept nothing.
bool AddCubeCasterToFace(CubeShadowFit* fit, const OrientedBox& box, float* depth, uint32_t face);
// Faces without hits keep their old matrices.
void FitCubeShadowProjections(CubeShadowFit* fit, Matrix44 faceMatrices[6], Matrix44* distanceMatrix,
                              float distanceParams[5]);

}  // namespace fzgl
