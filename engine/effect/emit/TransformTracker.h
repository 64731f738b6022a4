#pragma once
// The transform tracker: a record embedded in emitters, areas and particles that
// follows a placement (the container, a model joint, the camera, a matrix the game
// handed in) and keeps, besides the current matrix, its inverse and the velocity
// matrix V = (I - P M^-1) / dt, which moves a point of the frame by its change per
// second. Fields are read and written through byte copies: the file fixes no alignment.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CEffectContainer;

namespace tracker {
constexpr std::uint32_t kSourceKind = 4;  // i16: 0 joints of two sources, 1 a matrix
constexpr std::uint32_t kMode = 6;        // u16: S bits 0-3, R bits 4-7, T bits 8-11
constexpr std::uint32_t kResetWord = 8;
constexpr std::uint32_t kDistance = 12;
constexpr std::uint32_t kMatrix = 16;
constexpr std::uint32_t kInverse = 80;
constexpr std::uint32_t kVelocity = 144;
constexpr std::uint32_t kSourceA = 208;
constexpr std::uint32_t kSourceB = 216;
constexpr std::uint32_t kSlotA = 224;
constexpr std::uint32_t kJointA = 228;
constexpr std::uint32_t kSlotB = 232;
constexpr std::uint32_t kJointB = 236;
constexpr std::uint32_t kBytes = 240;
} // namespace tracker

Matrix44 TrackerMatrix(const std::uint8_t* t, std::uint32_t field);
void SetTrackerMatrix(std::uint8_t* t, std::uint32_t field, const Matrix44& m);

bool ResolveTrackerSources(std::uint8_t* t, const CEffectContainer* container);
void UpdateTracker(std::uint8_t* t, float dt);
// Null on the first call (or with dt not above 0); the velocity matrix afterwards.
std::uint8_t* TrackMatrix(std::uint8_t* t, const Matrix44* m, float dt);
void CombineSourceMatrices(std::uint8_t* t, Matrix44* out);
void TakeSourceMatrix(const std::uint8_t* t, Matrix44* out);
std::uint32_t GetTrackerScaleMode(const std::uint8_t* t);
std::uint32_t GetTrackerRotationMode(const std::uint8_t* t);
std::uint32_t GetTrackerTranslationMode(const std::uint8_t* t);
void ClearTrackerHeader(std::uint8_t* record);
// What an owner's reset does: reset word 1, distance 0, no resolved sources.
void ResetTracker(std::uint8_t* t);
// A fresh tracker at identity: matrices identity, velocity zero, sources none.
void InitIdentityTracker(std::uint8_t* t);

// The frame the tracker follows was moved outside its sources since its last update,
// by the move whose undoing is `undo` (a point's place now, times `undo`, is its place
// before): the next update reads the move as the frame's motion over that step, its
// turn as well as its shift, and the matrix is back where its sources put it.
void CarryTrackerBy(std::uint8_t* t, const Matrix44& undo);

// Load check: slot indices name one of the container's user slots or none.
bool VerifyTransformTracker(const std::uint8_t* t);

} // namespace fzgl
