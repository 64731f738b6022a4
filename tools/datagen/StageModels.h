#pragma once
// The stages' models: per stage the model package (group 0's models, the stage texture,
// the door and lever motions) and the collision file of its objects; and a flat ground
// of 8 x 8 quads for tests (the archive's ground is the stage's terrain). All rigid (one
// joint, no skinning); stage 0's banner hangs a Verlet sheet from its frame.
#include "tools/fixtures/G1mWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

// The ground spans kStageGroundHalf either side of the origin at y = 0.
constexpr float kStageGroundHalf = 4000.0f;
fixtures::G1mModel StageGroundModel();
// A rock 80 wide and 50 high standing on y = 0.
fixtures::G1mModel StageRockModel();
// A round stone of the radius about its centre (the origin): the yard's rolling stone,
// whose place is its centre as its rolling follows it.
inline constexpr float kStageBoulderRadius = 25.0f;
fixtures::G1mModel StageBoulderModel();
// A coin standing upright about its centre, 24 across and 6 thick, gold: the look of a
// felled monster's gold as it falls and spins on the field.
fixtures::G1mModel GoldCoinModel();
// The world map's marker (item model 30, the common model): a gold crystal 70 high
// pointing down at the origin, on four joints (the root, its waist, its apex, its point).
inline constexpr std::uint32_t kMapMarkerJoints = 4;
fixtures::G1mModel MapMarkerModel();
// The stages whose model packages and collision files the archive carries.
inline constexpr std::uint32_t kStageModelStages[] = {0, 52};
std::vector<fixtures::G1mModel> StageGroupModels(std::uint32_t stageId);
fixtures::Bytes BuildStageModelPackage(std::uint32_t stageId);
fixtures::Bytes BuildStageCollisionFile(std::uint32_t stageId);
// A square BC5 image of 2^log2Size texels with every level down to 4 x 4, and the pool
// package of a stage (566 + s): one image per group model.
fixtures::Bytes StagePoolImage(std::uint32_t log2Size, std::uint32_t seed);
fixtures::Bytes BuildStageTexturePool(std::uint32_t stageId);
bool WriteStageModels(EntrySink& sink);
// The stage texture's image the breakable gates' boards name (image 0 is plain white).
inline constexpr std::uint16_t kGateGrainImage = 1;
// The texture kind of a material that draws the stage's shared list in place of its
// image 0; the camp's tents use it for their striped canvas (stage 52's list).
inline constexpr std::uint16_t kSharedTextureKind = 17;
// Group models are found by the name of their first mesh: -1 when the stage has none.
std::int16_t StageGroupModelIndex(std::uint32_t stageId, const char* name);

// The vertex of the stage's rigid models, and one rigid mesh "name" of the given
// vertices and triangles on a one-joint skeleton: position, normal and texture
// coordinate in stream 0, one material and its colour.
struct StageVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
fixtures::G1mModel StageRigidModel(const char* name, const std::vector<StageVertex>& vertices,
                                   const std::vector<std::uint32_t>& indices, const float color[4]);
void AppendStageVertices(fixtures::Bytes& bytes, const std::vector<StageVertex>& vertices);
// A box of the half extents standing on `at` (its bottom face's centre), faces outward.
void AppendStageBox(float hx, float hy, float hz, const std::array<float, 3>& at, std::vector<StageVertex>& vertices,
                    std::vector<std::uint32_t>& indices);

} // namespace datagen
