#pragma once
// The stages' models: per stage the model package (group 0's models, the stage texture,
// the door and lever motions) and the collision file of its objects; and a flat ground
// of 8 x 8 quads for tests (the archive's ground is the stage's terrain). All rigid (one
// joint, no skinning).
#include "tools/fixtures/G1mWriter.h"

#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

// The ground spans kStageGroundHalf either side of the origin at y = 0.
constexpr float kStageGroundHalf = 4000.0f;
fixtures::G1mModel StageGroundModel();
// A rock 80 wide and 50 high standing on y = 0.
fixtures::G1mModel StageRockModel();
// A coin standing upright about its centre, 24 across and 6 thick, gold: the look of a
// felled monster's gold as it falls and spins on the field.
fixtures::G1mModel GoldCoinModel();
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
// Stage 0's cloth: a skinned banner and a Verlet flag on a pole belong in the stage's
// object file, which issue 177 brings (with the stage cloth model object the battle's
// step thread steps); until then there is nothing to write and the slot answers true.
bool WriteStageClothObjects(EntrySink& sink);

} // namespace datagen
