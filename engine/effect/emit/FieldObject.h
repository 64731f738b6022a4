#pragma once
// Field objects: the vector a force or an advecting motion samples at the particle. A
// field object reads a force field (ForceField.h) at the particle's position or its world
// spawn position, sums composites of them, or reads one of the global vectors, and turns
// the value by the particle's owner, its field frame or both. Dispatch is by kind;
// binding records in the operation pointer that it ran. Records are used in place and
// must have passed VerifyFieldObject.
#include "engine/effect/emit/MotionTreeCheck.h"

#include <cstdint>

namespace fzgl {

enum FieldObjectKind : std::int32_t {
    FieldAtPosition, FieldAtSpawnByOwner, FieldAtSpawnByFrame, FieldAtSpawnByOwnerFrame, FieldCompositeByOwner,
    FieldCompositeByFrame, FieldCompositeByOwnerFrame, FieldOwnedAtPosition, FieldOwnedAtSpawnByFrame,
    FieldOwnerSpaceByFrame, FieldOwnedList, FieldCompositeBByFrame, FieldCompositeBByOwnerFrame, FieldGlobal,
    FieldGlobalByOwner, FieldGlobalByFrame, FieldGlobalByOwnerFrame, FieldNestedPlusGlobal, FieldNestedPlusGlobalByOwner,
    FieldNestedPlusGlobalByFrame, FieldNestedPlusGlobalByOwnerFrame,
};
inline constexpr std::int32_t kFieldObjectKindCount = 21;
inline constexpr std::uint32_t kGlobalVectorCount = 3;
inline constexpr std::uint32_t kFieldObjectMaxShapes = 16;
inline constexpr std::uint32_t kFieldObjectMaxDepth = 16;

struct FieldObjectPair {
    void (*bind)(std::uint8_t* object);
    void (*apply)(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* out);
};
extern const FieldObjectPair FieldObjectOps[kFieldObjectKindCount];

// The three global vectors field kinds 13-20 read. Nothing in this system writes them:
// they stay zero.
extern const float GlobalVectorSlots[kGlobalVectorCount][4];

void BindFieldObject(std::uint8_t* object);
// Writes the field's value at the particle into out (4 floats).
void ApplyFieldObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* out);

// Load check of a field object and what it links to: kind in the table, records in the
// block, force fields that verify, at most kFieldObjectMaxShapes shapes, a global index
// below kGlobalVectorCount, every attribute the kind reads present.
bool VerifyFieldObject(const MotionTreeCheck& check, const std::uint8_t* object, std::uint32_t depth);
void ClearFieldObjectRuntime(std::uint8_t* object);

} // namespace fzgl
