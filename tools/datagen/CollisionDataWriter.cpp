/*
 * Builds five collision images in memory and puts them raw into the sink under consecutive ids.
 * The mesh and hull images are made first, since both are embedded in shape sets and also stored
 * bare.
 */
#include "tools/datagen/CollisionDataWriter.h"

#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/ShapeSetWriter.h"
#include "tools/datagen/EntrySink.h"

namespace datagen {

namespace {

// A gate of two posts and a beam, a barrel, and a round stone.
std::vector<std::uint8_t> PrimitiveShapeSet() {
    collisiontest::ShapeSetLayout layout;
    // The codes follow the order of the Pack calls below: three boxes (0), a cylinder (2), a
    // sphere (1), a capsule (3). Adding or moving a shape means changing both.
    layout.types = {0, 0, 0, 2, 1, 3};
    layout.count = static_cast<std::int8_t>(layout.types.size());
    const Vector4 x{1, 0, 0, 0}, y{0, 1, 0, 0}, z{0, 0, 1, 0};
    // The sizes are half extents: a post centred at y 1.5 spans 0 to 3, and the beam at 3.2 spans
    // 3 to 3.4, resting on both posts.
    collisiontest::PackShapeSetBox(layout.body, fzgl::S_ORIENTED_BOX{{-2, 1.5f, 0, 0}, {x, y, z}, {0.3f, 1.5f, 0.3f, 0}});
    collisiontest::PackShapeSetBox(layout.body, fzgl::S_ORIENTED_BOX{{2, 1.5f, 0, 0}, {x, y, z}, {0.3f, 1.5f, 0.3f, 0}});
    collisiontest::PackShapeSetBox(layout.body, fzgl::S_ORIENTED_BOX{{0, 3.2f, 0, 0}, {x, y, z}, {2.5f, 0.2f, 0.4f, 0}});
    collisiontest::PackShapeSetCylinder(layout.body, fzgl::S_CYLINDER{{4, 0.6f, 1, 0}, y, 0.6f, 0.45f});
    collisiontest::PackShapeSetSphere(layout.body, fzgl::S_SPHERE{{-4, 0.8f, -1, 0}, 0.8f});
    collisiontest::PackShapeSetCapsule(layout.body, fzgl::S_CAPSULE{{0, 0.4f, 3, 0}, x, 1.2f, 0.4f});
    return collisiontest::WriteShapeSetImage(layout);
}

std::vector<std::uint8_t> GroundMesh() {
    std::vector<Vector4> vertices;
    std::vector<collisiontest::MeshTriangleIndices> triangles;
    collisiontest::MakeTerrainGrid(12, 2.0f, 1.5f, 11, &vertices, &triangles);
    return collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(vertices, triangles, 4, 4));
}

std::vector<std::uint8_t> RockHull() {
    std::vector<Vector4> vertices;
    std::vector<collisiontest::HullFace> faces;
    collisiontest::MakeHullGeodesicSphere(1, 1.5f, &vertices, &faces);
    return collisiontest::WriteHullImage(vertices, faces, true);
}

} // namespace

bool WriteCollisionData(EntrySink& sink) {
    const std::vector<std::uint8_t> mesh = GroundMesh(), hull = RockHull();
    // An entry's place here fixes its id, so the order must match the header's list: the bare
    // hull, at index 4, gets 6443 + 4 = 6447.
    const std::vector<std::uint8_t> entries[kCollisionDataCount] = {
        PrimitiveShapeSet(),
        collisiontest::WriteShapeSetImage(collisiontest::EmbeddedShapeSet(1, mesh, 1)),
        collisiontest::WriteShapeSetImage(collisiontest::EmbeddedShapeSet(2, hull, 1)),
        mesh,
        hull,
    };
    for (std::uint32_t i = 0; i < kCollisionDataCount; ++i) {
        // The first failure ends the run; entries already put are not taken back here.
        if (!sink.PutRaw(Writer::CollisionData, kFirstCollisionDataId + i, entries[i])) return false;
    }
    return true;
}

} // namespace datagen
