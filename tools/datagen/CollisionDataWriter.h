#pragma once
// The collision data of the default archive: shape sets of primitives, of a mesh and of
// a hull, and a bare mesh and hull image, so the running program loads each format.
#include <cstdint>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kFirstCollisionDataId = 6443;
// Shape set of primitives, shape set with a mesh, shape set with a hull, mesh, hull.
inline constexpr std::uint32_t kCollisionDataCount = 5;

bool WriteCollisionData(EntrySink& sink);

} // namespace datagen
