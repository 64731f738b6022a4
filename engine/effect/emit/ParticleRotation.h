#pragma once
// Particle rotation and torque objects: typed records a motion "with rotation" runs
// after its position motion, turning the particle's frame (by a field, an expression,
// toward the velocity, or as a rigid body driven by torques) or writing its world matrix
// from the frame (through the spawn matrix, the owner, a pivot or an extra rotation). Dispatch is by kind; binding records in the operation pointer that it ran.
// Records are used in place and must have passed VerifyRotationObject.
#include "engine/effect/emit/MotionTreeCheck.h"

#include <cstdint>

namespace fzgl {

inline constexpr std::int32_t kRotationKindCount = 19;
inline constexpr std::int32_t kTorqueKindCount = 12;

struct RotationPair {
    void (*bind)(std::uint8_t* object);
    void (*apply)(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt);
};
struct TorquePair {
    void (*bind)(std::uint8_t* object);
    void (*apply)(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* accumulator, float dt);
};
extern const RotationPair RotationOps[kRotationKindCount];
extern const TorquePair TorqueOps[kTorqueKindCount];

void BindRotationObject(std::uint8_t* object);
void BindTorqueObject(std::uint8_t* object);
void ApplyRotationObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt);

// Rows 0-2 of `frame` (16 floats) turned by the angle whose tangent is |vector.xyz x
// scale| about that vector; a zero vector leaves the frame as it is.
void RotateFrame(float* frame, const float* vector, float scale);

// Load check of the rotation tree for the element's particles: kinds in their tables,
// records in the block and off the element's fields, every attribute a kind reads or
// writes present, fields, forces and nested objects that verify; the check's visit hears
// of every header binding writes.
bool VerifyRotationObject(const MotionTreeCheck& check, const std::uint8_t* object, std::uint32_t depth);
// What loading leaves as run time: the operation pointers of the tree.
void ClearRotationObjectRuntime(std::uint8_t* object);

} // namespace fzgl
