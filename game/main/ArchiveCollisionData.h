#pragma once
// The collision data of the data archive, loaded once so that a damaged entry is found
// before anything asks for it: the shape sets, the bare mesh and hull, and the terrain
// heightfields, each through its own reader, held in the collision context until
// released. An entry the archive does not have is skipped; one its reader refuses is
// logged ("Collision Data Refused : <id>") and skipped.
#include <cstdint>

namespace fzgl {
class CConvexHullResource;
class CHeightField;
class CMeshBvhResource;
class CShapeSetResource;
}  // namespace fzgl

inline constexpr std::int32_t kArchiveHeightFieldFirstId = 6440;
inline constexpr std::int32_t kArchiveHeightFieldLastId = 6442;
inline constexpr std::int32_t kArchiveShapeSetFirstId = 6443;
inline constexpr std::int32_t kArchiveShapeSetLastId = 6445;
inline constexpr std::int32_t kArchiveCollisionMeshId = 6446;
inline constexpr std::int32_t kArchiveCollisionHullId = 6447;

struct S_ARCHIVE_COLLISION_COUNTS {
    std::uint32_t shapeSets;
    std::uint32_t shapes;
    std::uint32_t meshes;
    std::uint32_t hulls;
    std::uint32_t heightFields;
    std::uint32_t refused;
};

// Creates the collision context (the engine system's allocator, one world, 512 shapes
// a block, parallel queries allowed) when none exists; false only when it cannot be
// had. Logs "Collision Data : ..." with the counts.
bool LoadArchiveCollisionData();
// Drops everything loaded and the context reference taken by the load.
void ReleaseArchiveCollisionData();
S_ARCHIVE_COLLISION_COUNTS GetArchiveCollisionCounts();
// What the load holds, null where an entry is absent or refused; the references stay
// the load's.
fzgl::CShapeSetResource* GetArchiveShapeSet(std::uint32_t index);
fzgl::CMeshBvhResource* GetArchiveCollisionMesh();
fzgl::CConvexHullResource* GetArchiveCollisionHull();
fzgl::CHeightField* GetArchiveHeightField(std::uint32_t index);
