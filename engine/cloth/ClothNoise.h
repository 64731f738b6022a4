#pragma once
// Gusty wind and air drag shared by the cloth kinds: a gradient noise over one fixed
// 256-entry permutation, per-particle normals from neighbour positions, and the
// per-particle force of the spring cloth (moving-frame acceleration plus normal and
// tangential drag against the noise-modulated wind). None of them keeps state.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

struct S_CLOTH_ROOT_MOTION;
class CClothObject;

// About -1 to 1, 0 at every integer lattice point.
float ClothNoise3(float x, float y, float z);
float ClothNoise4(float x, float y, float z, float w);

// Records of `stride` bytes whose first four i32 are the neighbours j, k, l, m
// (negative: the particle itself); normal = normalise((P[m] - P[l]) x (P[k] - P[j])),
// or zero when that cross product is shorter than 1e-3.
void ComputeParticleNormals(std::uint32_t first, std::uint32_t end, Vector4* normals, const Vector4* positions,
                            const void* neighbours, std::uint32_t stride);

// `object` gives each particle's depth factor; null means 1 (the plain spring cloth
// forces).
void ComputeAirForces(std::uint32_t first, std::uint32_t end, Vector4* forces, const Vector4* positions,
                      const Vector4* velocities, const Vector4* normals, const S_CLOTH_ROOT_MOTION& motion,
                      float normalDrag, float tangentialDrag, float turbulence, float frequency,
                      const Matrix44& noiseMatrix, float time, const CClothObject* object);

} // namespace fzgl
