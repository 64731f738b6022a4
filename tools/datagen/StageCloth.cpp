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

// A sheet hanging from a crossbar at `top`, centred on the frame, colliding with its posts.
fixtures::ClothSheet CrossbarSheet(std::uint32_t columns, std::uint32_t rows, float spacingX, float spacingY, float top) {
    fixtures::ClothSheet sheet;
    sheet.columns = columns;
    sheet.rows = rows;
    sheet.spacingX = spacingX;
    sheet.spacingY = spacingY;
    sheet.origin[0] = -0.5f * spacingX * static_cast<float>(columns - 1);
    sheet.origin[1] = top;
    sheet.origin[2] = 0.0f;
    sheet.rootBone = 0;
    sheet.bindingList = 0; // the model's first palette: joint 0, where the frame stands
    sheet.collisionGroups = {0}; // the posts
    return sheet;
}

fixtures::ClothSheet BannerSheet() { return CrossbarSheet(kBannerColumns, kBannerRows, 11.0f, 13.0f, kBannerTop); }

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

namespace {

fixtures::ClothSheet SkinnedBannerSheet() {
    return CrossbarSheet(kSkinnedBannerColumns, kSkinnedBannerRows, 16.0f, 18.0f, kSkinnedBannerTop);
}

void AppendF32(fixtures::Bytes& bytes, float v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
}

// One weighted vertex (36 bytes): position, two weights, four palette slots, normal.
void AppendWeightedVertex(fixtures::Bytes& bytes, const float p[3], const float n[3], std::uint8_t slot) {
    for (int k = 0; k < 3; ++k) AppendF32(bytes, p[k]);
    AppendF32(bytes, 1.0f);
    AppendF32(bytes, 0.0f);
    for (std::uint8_t b : {slot, slot, std::uint8_t{0}, std::uint8_t{0}}) bytes.push_back(b);
    for (int k = 0; k < 3; ++k) AppendF32(bytes, n[k]);
}

} // namespace

fixtures::SkinnedSheet StageSkinnedBannerCloth() {
    fixtures::SkinnedSheet cloth;
    cloth.sheet = SkinnedBannerSheet();
    cloth.settings = StageBannerSettings();
    const std::uint32_t C = kSkinnedBannerColumns, N = C * kSkinnedBannerRows;
    for (std::uint32_t k = 0; k < N; ++k) cloth.bones.push_back(static_cast<std::int32_t>(1 + k));
    for (std::uint32_t k = 0; k < C; ++k) {
        fzgl::S_SKINNED_CLOTH_BINDING b{};
        b.vertex = k;
        b.count = 1;
        b.bones[0] = static_cast<std::int32_t>(1 + k);
        b.weights[0] = 1.0f;
        cloth.bindings.push_back(b);
    }
    cloth.ranges = {{C, N - 1}};
    // The bottom row keeps nine tenths of each step's motion: the hem swings a little
    // softer than the body of the sheet.
    for (std::uint32_t k = 0; k < N; ++k) cloth.blendWeights.push_back(k / C + 1 == kSkinnedBannerRows ? 0.9f : 1.0f);
    return cloth;
}

fixtures::G1mModel StageSkinnedBannerModel() {
    using namespace fixtures;
    const ClothSheet sheet = SkinnedBannerSheet();
    const auto rest = ClothSheetPositions(sheet);
    const auto N = static_cast<std::uint32_t>(rest.size());
    G1mModel model;
    // Joint 0 the frame's; joint 1 + k sits at particle k's rest place, unturned.
    G1mSkeleton skeleton;
    skeleton.segments = {static_cast<std::uint16_t>(N)};
    for (std::uint32_t j = 0; j <= N; ++j) {
        skeleton.idMap.push_back(static_cast<std::uint16_t>(j));
        G1mJoint joint;
        if (j > 0) {
            joint.parent = 0;
            for (int k = 0; k < 3; ++k) joint.translation[k] = rest[j - 1][k];
        }
        skeleton.joints.push_back(joint);
        // Its inverse bind matrix: the translation undone.
        std::array<float, 16> inverse{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int k = 0; k < 3 && j > 0; ++k) inverse[12 + k] = -rest[j - 1][k];
        model.matrices.push_back(inverse);
    }
    model.skeletons.push_back(skeleton);
    G1mGeometry g;
    g.version = G1mVersion("4400");
    // Format 2: skinned, two weights (the draw blends as many as the format says).
    std::array<std::uint8_t, 64> skinned{};
    skinned[28] = 0x13;
    g.formats = {{}, {}, skinned};
    G1mMaterial material;
    material.a = 1;
    material.textures.push_back(G1mTexture{});
    g.materials.push_back(material);
    // One colour for the whole model (its objects draw in their model's first): a
    // green banner on a frame painted to match.
    const float green[4] = {0.12f, 0.45f, 0.2f, 1.0f};
    Bytes colour(16);
    std::memcpy(colour.data(), green, 16);
    g.paramSets.push_back({G1mParam{"vColor", 0, 0xFFFF, 4, 1, colour}});
    // The palette: slot s drives joint s.
    std::vector<G1mPaletteEntry> palette;
    for (std::uint32_t j = 0; j <= N; ++j) palette.push_back({j, 0, j});
    g.palettes = {palette};
    G1mVertexBuffer buffer;
    buffer.stride = 36;
    std::vector<StageVertex> frame;
    std::vector<std::uint32_t> indices;
    const float half = 0.5f * sheet.spacingX * static_cast<float>(kSkinnedBannerColumns - 1) + 10.0f;
    AppendStageBox(4, 0.5f * kSkinnedBannerTop + 2.0f, 4, {-half, 0.0f, 0.0f}, frame, indices);
    AppendStageBox(4, 0.5f * kSkinnedBannerTop + 2.0f, 4, {half, 0.0f, 0.0f}, frame, indices);
    AppendStageBox(half + 4.0f, 3, 3, {0.0f, kSkinnedBannerTop - 3.0f, 0.0f}, frame, indices);
    for (const StageVertex& v : frame) AppendWeightedVertex(buffer.data, v.position, v.normal, 0);
    // The sheet: vertex k at particle k, whole on its bone; both faces drawn.
    const auto first = static_cast<std::uint32_t>(frame.size());
    const float up[3] = {0, 1, 0}; // the cloth's frames turn y onto the sheet's normal
    for (std::uint32_t k = 0; k < N; ++k) {
        const float p[3] = {rest[k][0], rest[k][1], rest[k][2]};
        AppendWeightedVertex(buffer.data, p, up, static_cast<std::uint8_t>(1 + k));
    }
    const std::uint32_t C = kSkinnedBannerColumns;
    for (std::uint32_t r = 0; r + 1 < kSkinnedBannerRows; ++r)
        for (std::uint32_t c = 0; c + 1 < C; ++c) {
            const std::uint32_t i0 = first + r * C + c, i1 = i0 + 1, j0 = i0 + C, j1 = i1 + C;
            for (std::uint32_t i : {i0, j0, i1, i1, j0, j1, i0, i1, j0, i1, j1, j0}) indices.push_back(i);
        }
    g.vertexBuffers.push_back(buffer);
    G1mLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 1, 0}, {0, 20, 5, 0, 2, 0}, {0, 24, 2, 0, 3, 0}};
    g.layouts.push_back(layout);
    for (int k = 0; k < 3; ++k) {
        g.boxMin[k] = g.boxMax[k] = frame[0].position[k];
        for (const StageVertex& v : frame) {
            g.boxMin[k] = std::min(g.boxMin[k], v.position[k]);
            g.boxMax[k] = std::max(g.boxMax[k], v.position[k]);
        }
    }
    G1mIndexBuffer indexBuffer;
    indexBuffer.indices = indices;
    g.indexBuffers.push_back(indexBuffer);
    G1mSubmesh submesh;
    submesh.flags = 1;
    submesh.format = 2;
    submesh.palette = 0;
    submesh.highestBone = N;
    submesh.ranges.push_back({3, 0, static_cast<std::int32_t>(indices.size())}); // a triangle list
    g.submeshes.push_back(submesh);
    G1mMeshGroup group;
    group.meshesA = {G1mMesh{"skinnedbanner", 0, 0, 0, 0, {0}}};
    g.groups.push_back(group);
    model.geometry.push_back(g);
    AddPostCapsules(model, {-half, half}, 0.5f * kSkinnedBannerTop, 6.0f);
    model.nuns = ClothContainer({SkinnedSheetObject(StageSkinnedBannerCloth())});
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
    const std::int16_t skinned = StageGroupModelIndex(stageId, "skinnedbanner");
    if (skinned >= 0)
        PlaceStageModel(skinned, {{-70.0f, 0.0f, -130.0f}, {70.0f, kSkinnedBannerTop + 10.0f, 130.0f}}, kSkinnedBannerX,
                        kSkinnedBannerZ, kSkinnedBannerYaw, heights, file);
}

} // namespace datagen
