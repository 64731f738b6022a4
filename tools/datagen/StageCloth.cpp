#include "tools/datagen/StageCloth.h"

#include "engine/cloth/ClothSheetDraw.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <algorithm>
#include <array>
#include <initializer_list>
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

namespace {

// A sheet's mesh on the model's geometry: one vertex a particle in the sheet's order, both
// faces drawn from one grid of triangles, in a material of its own colour, named as the
// cloth mesh (kind 1) of the Verlet table's section 0.
void AddSheetMesh(fixtures::G1mModel& model, std::uint32_t frameVertices, const fixtures::ClothSheet& sheet,
                  const float colour[4], const char* name) {
    using namespace fixtures;
    G1mGeometry& g = model.geometry[0];
    const std::uint32_t C = sheet.columns, R = sheet.rows;
    std::vector<StageVertex> cloth;
    const auto positions = ClothSheetPositions(sheet);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float u = static_cast<float>(i % C) / static_cast<float>(C - 1);
        const float v = static_cast<float>(i / C) / static_cast<float>(R - 1);
        cloth.push_back({{positions[i][0], positions[i][1], positions[i][2]}, {0, 0, 1}, {u, v}});
    }
    AppendStageVertices(g.vertexBuffers[0].data, cloth);
    const auto clothFirst = static_cast<std::int32_t>(g.indexBuffers[0].indices.size());
    for (std::uint32_t r = 0; r + 1 < R; ++r)
        for (std::uint32_t c = 0; c + 1 < C; ++c) {
            const std::uint32_t i0 = frameVertices + r * C + c, i1 = i0 + 1;
            for (std::uint32_t i : {i0, i0 + C, i1, i1, i0 + C, i1 + C}) g.indexBuffers[0].indices.push_back(i);
        }
    for (int k = 0; k < 3; ++k) {
        for (const StageVertex& v : cloth) {
            g.boxMin[k] = std::min(g.boxMin[k], v.position[k]);
            g.boxMax[k] = std::max(g.boxMax[k], v.position[k]);
        }
    }
    G1mMaterial material = g.materials[0];
    g.materials.push_back(material);
    std::vector<G1mParam> param = g.paramSets[0];
    std::memcpy(param[0].value.data(), colour, 16);
    g.paramSets.push_back(param);
    G1mSubmesh submesh = g.submeshes[0];
    submesh.material = 1;
    submesh.paramSet = 1;
    submesh.ranges = {{3, clothFirst, static_cast<std::int32_t>(g.indexBuffers[0].indices.size()) - clothFirst}};
    g.submeshes.push_back(submesh);
    g.groups[0].meshesA.push_back(G1mMesh{name, 1, 0, 0, static_cast<std::uint16_t>(fzgl::kClothVerletMeshBase), {1}});
}

// Upright posts as capsules on joint 0 (the model's own shapes, which the sheet listing
// group 0 collides with): a gust wraps the cloth round a post, not through it.
void AddPostCapsules(fixtures::G1mModel& model, std::initializer_list<float> xs, float halfHeight, float radius) {
    model.collisionPresent = true;
    fixtures::G1mCollGroup posts;
    posts.kind = 1;
    const float post[3] = {halfHeight, radius, radius}, upright[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const float x : xs) {
        const float centre[3] = {x, halfHeight, 0};
        posts.shapes.push_back(fixtures::ClothCollisionShapeRecord(1, 0, post, upright, centre));
    }
    model.collision.push_back(posts);
}

fixtures::ClothSheet FlagSheet() {
    fixtures::ClothSheet sheet;
    sheet.columns = kFlagColumns;
    sheet.rows = kFlagRows;
    sheet.upright = true;
    sheet.spacingX = 10.0f; // down the pole
    sheet.spacingY = 12.0f; // out from it
    sheet.origin[0] = kFlagPoleRadius + 1.0f; // its rings' hold, a finger off the pole
    sheet.origin[1] = kFlagTop;
    sheet.rootBone = 0;
    sheet.bindingList = 0;
    sheet.collisionGroups = {0}; // the pole
    return sheet;
}

struct SBox {
    std::array<float, 3> min, max;
};

// The object type of one stage model in the file, and its placement on the ground.
void PlaceStageModel(std::int16_t modelIndex, const SBox& box, float x, float z, float yaw,
                     const StageTerrainHeights& heights, fixtures::StageObjectFile& file) {
    fixtures::StageObjectModel model;
    model.models[0] = modelIndex;
    model.boxMin = box.min;
    model.boxMax = box.max;
    model.distanceClass = 6;
    // The sheet shades the ground through the sun's cascades and the lamps' cubes and
    // bounces its colour into the main list.
    model.shadowClass = 7;
    fixtures::StageObjectType type;
    type.firstModel = static_cast<std::int16_t>(file.models.size());
    type.modelCount = 1;
    file.models.push_back(model);
    file.types.push_back(type);
    fixtures::StageObjectPlacement placement;
    placement.type = static_cast<std::uint16_t>(file.types.size() - 1);
    placement.position = {x, SampleTerrainHeight(heights, x, z) - 5.0f, z};
    placement.angles = {0.0f, yaw, 0.0f};
    file.placements.push_back(placement);
}

} // namespace

fzgl::S_VERLET_CLOTH_SETTINGS StageFlagSettings() {
    fzgl::S_VERLET_CLOTH_SETTINGS s = StageBannerSettings();
    // A flag hangs limp along its pole in still air and streams out downwind: no limits
    // about the line it was made along, its edge on the pole turns freely, and nothing
    // holds its squares square (a sheet made flat and held against shear in its own plane
    // never falls from sticking out of the pole).
    s.polarStrength = s.azimuthStrength = 0.0f;
    s.pinFirstLinks = 0;
    s.shearStiffness = 0.0f;
    // Without shear the sheet folds freely: the air pushes it more gently than the
    // banner, and its links get more passes to hold their lengths.
    s.normalAirResistance = 1.0f;
    s.tangentialAirResistance = 0.3f;
    s.turbulence = 0.4f;
    s.damping = 0.08f;
    s.iterations = 12;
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
    // The banner's own material colour: a deep red.
    const float red[4] = {0.7f, 0.08f, 0.06f, 1.0f};
    AddSheetMesh(model, static_cast<std::uint32_t>(frame.size()), BannerSheet(), red, "banner");
    AddPostCapsules(model, {-72.0f, 72.0f}, 150.0f, 6.0f);
    model.nunv = ClothContainer({VerletSheetObject(BannerSheet(), StageBannerSettings())});
    return model;
}

fixtures::G1mModel StageFlagModel() {
    using namespace fixtures;
    // The pole, a little taller than the flag's top edge.
    std::vector<StageVertex> pole;
    std::vector<std::uint32_t> indices;
    const float half = 0.5f * (kFlagTop + 15.0f);
    AppendStageBox(kFlagPoleRadius, half, kFlagPoleRadius, {0.0f, 0.0f, 0.0f}, pole, indices);
    const float wood[4] = {0.36f, 0.26f, 0.18f, 1.0f};
    G1mModel model = StageRigidModel("flagpole", pole, indices, wood);
    // A pale blue flag, apart from the banner's red.
    const float blue[4] = {0.12f, 0.3f, 0.75f, 1.0f};
    AddSheetMesh(model, static_cast<std::uint32_t>(pole.size()), FlagSheet(), blue, "flag");
    AddPostCapsules(model, {0.0f}, half, kFlagPoleRadius);
    model.nunv = ClothContainer({VerletSheetObject(FlagSheet(), StageFlagSettings())});
    return model;
}

void AddStageClothObjects(std::uint32_t stageId, const StageTerrainHeights& heights, fixtures::StageObjectFile& file) {
    const std::int16_t banner = StageGroupModelIndex(stageId, "bannerframe");
    if (banner >= 0)
        PlaceStageModel(banner, {{-80.0f, 0.0f, -120.0f}, {80.0f, 300.0f, 120.0f}}, kBannerX, kBannerZ, kBannerYaw,
                        heights, file);
    const std::int16_t flag = StageGroupModelIndex(stageId, "flagpole");
    if (flag >= 0) {
        const float reach = kFlagPoleRadius + kFlagRows * 12.0f + 10.0f;
        PlaceStageModel(flag, {{-reach, 0.0f, -reach}, {reach, kFlagTop + 20.0f, reach}}, kFlagX, kFlagZ, kFlagYaw, heights,
                        file);
    }
}

} // namespace datagen
