#include "tools/datagen/StageCloth.h"

#include "engine/cloth/ClothSheetDraw.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <algorithm>
#include <cstring>

namespace datagen {

namespace {

fixtures::ClothSheet BannerSheet() {
    fixtures::ClothSheet sheet;
    sheet.columns = kBannerColumns;
    sheet.rows = kBannerRows;
    sheet.spacingX = 11.0f;
    sheet.spacingY = 13.0f;
    sheet.origin[0] = -0.5f * sheet.spacingX * static_cast<float>(kBannerColumns - 1);
    sheet.origin[1] = kBannerTop;
    sheet.origin[2] = 0.0f;
    sheet.rootBone = 0;
    sheet.bindingList = 0; // the model's one palette: joint 0, where the frame stands
    sheet.collisionGroups = {0}; // the posts
    return sheet;
}

} // namespace

fzgl::S_VERLET_CLOTH_SETTINGS StageBannerSettings() {
    fzgl::S_VERLET_CLOTH_SETTINGS s = fixtures::VerletSheetSettings();
    // A breeze of 1 m/s against its face lifts the banner's foot half to nearly all of
    // its length off the hanging line, and the gusts' noise along the face keeps it
    // flapping.
    s.normalAirResistance = 2.0f;
    s.tangentialAirResistance = 0.3f;
    s.damping = 0.02f;
    s.turbulence = 1.5f;
    s.turbulenceFrequency = 3.0f;
    // Cloth in the wind swings well past a cape's limits about its hanging line.
    s.polarLower = -1.5f, s.polarUpper = 1.5f, s.polarStrength = 0.3f;
    s.azimuthLower = -1.5f, s.azimuthUpper = 1.5f, s.azimuthStrength = 0.3f;
    return s;
}

fixtures::G1mModel StageBannerModel() {
    using namespace fixtures;
    // The frame: two posts and the crossbar the banner hangs from.
    std::vector<StageVertex> frame;
    std::vector<std::uint32_t> indices;
    AppendStageBox(4, 150, 4, {-72.0f, 0.0f, 0.0f}, frame, indices);
    AppendStageBox(4, 150, 4, {72.0f, 0.0f, 0.0f}, frame, indices);
    AppendStageBox(78, 3, 3, {0.0f, kBannerTop - 3.0f, 0.0f}, frame, indices);
    const float wood[4] = {0.42f, 0.28f, 0.16f, 1.0f};
    G1mModel model = StageRigidModel("bannerframe", frame, indices, wood);
    G1mGeometry& g = model.geometry[0];
    // The banner: one vertex a particle in the sheet's order, both faces drawn from the
    // one grid of triangles.
    const ClothSheet sheet = BannerSheet();
    std::vector<StageVertex> cloth;
    const auto positions = ClothSheetPositions(sheet);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float u = static_cast<float>(i % kBannerColumns) / static_cast<float>(kBannerColumns - 1);
        const float v = static_cast<float>(i / kBannerColumns) / static_cast<float>(kBannerRows - 1);
        cloth.push_back({{positions[i][0], positions[i][1], positions[i][2]}, {0, 0, 1}, {u, v}});
    }
    const auto clothBase = static_cast<std::uint32_t>(frame.size());
    AppendStageVertices(g.vertexBuffers[0].data, cloth);
    const auto clothFirst = static_cast<std::int32_t>(g.indexBuffers[0].indices.size());
    for (std::uint32_t r = 0; r + 1 < kBannerRows; ++r)
        for (std::uint32_t c = 0; c + 1 < kBannerColumns; ++c) {
            const std::uint32_t i0 = clothBase + r * kBannerColumns + c, i1 = i0 + 1;
            for (std::uint32_t i : {i0, i0 + kBannerColumns, i1, i1, i0 + kBannerColumns, i1 + kBannerColumns})
                g.indexBuffers[0].indices.push_back(i);
        }
    for (int k = 0; k < 3; ++k) {
        for (const StageVertex& v : cloth) {
            g.boxMin[k] = std::min(g.boxMin[k], v.position[k]);
            g.boxMax[k] = std::max(g.boxMax[k], v.position[k]);
        }
    }
    // The banner's own material colour: a deep red.
    G1mMaterial material = g.materials[0];
    g.materials.push_back(material);
    std::vector<G1mParam> colour = g.paramSets[0];
    const float red[4] = {0.7f, 0.08f, 0.06f, 1.0f};
    std::memcpy(colour[0].value.data(), red, 16);
    g.paramSets.push_back(colour);
    G1mSubmesh submesh = g.submeshes[0];
    submesh.material = 1;
    submesh.paramSet = 1;
    submesh.ranges = {{3, clothFirst, static_cast<std::int32_t>(g.indexBuffers[0].indices.size()) - clothFirst}};
    g.submeshes.push_back(submesh);
    // Mesh kind 1: the cloth mesh of the Verlet table's section 0.
    g.groups[0].meshesA.push_back(G1mMesh{"banner", 1, 0, 0, static_cast<std::uint16_t>(fzgl::kClothVerletMeshBase), {1}});
    // The posts as capsules on joint 0: a gust wraps the banner round a post, not through it.
    model.collisionPresent = true;
    G1mCollGroup posts;
    posts.kind = 1; // the model's own shapes, which the sheet listing them collides with
    const float post[3] = {150, 6, 6}, upright[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const float x : {-72.0f, 72.0f}) {
        const float centre[3] = {x, 150, 0};
        posts.shapes.push_back(ClothCollisionShapeRecord(1, 0, post, upright, centre));
    }
    model.collision.push_back(posts);
    model.nunv = ClothContainer({VerletSheetObject(sheet, StageBannerSettings())});
    return model;
}

void AddStageClothObjects(std::uint32_t stageId, const StageTerrainHeights& heights, fixtures::StageObjectFile& file) {
    const std::int16_t banner = StageGroupModelIndex(stageId, "bannerframe");
    if (banner < 0) return;
    fixtures::StageObjectModel model;
    model.models[0] = banner;
    model.boxMin = {-80.0f, 0.0f, -120.0f};
    model.boxMax = {80.0f, 300.0f, 120.0f};
    model.distanceClass = 6;
    // The sheet shades the ground through the sun's cascades and the lamps' cubes and
    // bounces its red into the main list.
    model.shadowClass = 7;
    fixtures::StageObjectType type;
    type.firstModel = static_cast<std::int16_t>(file.models.size());
    type.modelCount = 1;
    file.models.push_back(model);
    file.types.push_back(type);
    fixtures::StageObjectPlacement placement;
    placement.type = static_cast<std::uint16_t>(file.types.size() - 1);
    placement.position = {kBannerX, SampleTerrainHeight(heights, kBannerX, kBannerZ) - 5.0f, kBannerZ};
    placement.angles = {0.0f, kBannerYaw, 0.0f};
    file.placements.push_back(placement);
}

} // namespace datagen
