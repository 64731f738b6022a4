#pragma once
// A mesh or hull image placed by an instance record, owning its bytes and (for meshes)
// the computed planes: what the collision world's resources will hold, for the tests,
// fuzz targets and benches.

#include <cstdint>
#include <vector>

#include "engine/collision/CollisionData.h"
#include "engine/collision/HullImage.h"
#include "engine/collision/MeshImage.h"

namespace collisiontest {

struct PlacedMesh {
    std::vector<uint8_t> bytes;
    std::vector<fzgl::S_PLANE> planes;
    fzgl::S_MESH_VIEW view;
    fzgl::S_SHAPE_INSTANCE instance{};
    fzgl::MeshImageError error = fzgl::MeshImageError::TooShort;

    // Validates the bytes; planes computed when asked. The matrix starts as identity.
    bool Load(std::vector<uint8_t> image, bool computePlanes, bool mirrored);
    PlacedMesh() = default;
    PlacedMesh(const PlacedMesh&) = delete;
    PlacedMesh& operator=(const PlacedMesh&) = delete;
};

struct PlacedHull {
    std::vector<uint8_t> bytes;
    fzgl::S_HULL_VIEW view;
    fzgl::S_SHAPE_INSTANCE instance{};
    fzgl::HullImageError error = fzgl::HullImageError::TooShort;

    bool Load(std::vector<uint8_t> image);
    PlacedHull() = default;
    PlacedHull(const PlacedHull&) = delete;
    PlacedHull& operator=(const PlacedHull&) = delete;
};

// Rotation (unit quaternion) times uniform scale, then translation.
void SetInstanceTransform(fzgl::S_SHAPE_INSTANCE* instance, const Quaternion& rotation, float scale,
                          const Vector4& translation);

}  // namespace collisiontest
