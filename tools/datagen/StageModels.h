#pragma once
// The stand-in stage's models: a flat ground of 8 x 8 quads (for tests; the archive's
// ground is the stage's terrain) and a low rock (entry 6450), both rigid (one joint, no
// skinning). The stage draws the rock many times over instance streams.
#include "tools/fixtures/G1mWriter.h"

namespace datagen {

class EntrySink;

// The ground spans kStageGroundHalf either side of the origin at y = 0.
constexpr float kStageGroundHalf = 4000.0f;
fixtures::G1mModel StageGroundModel();
// A rock 80 wide and 50 high standing on y = 0.
fixtures::G1mModel StageRockModel();
bool WriteStageModels(EntrySink& sink);
// Stage 0's cloth: a skinned banner and a Verlet flag on a pole belong in the stage's
// object file, which issue 177 brings (with the stage cloth model object the battle's
// step thread steps); until then there is nothing to write and the slot answers true.
bool WriteStageClothObjects(EntrySink& sink);

} // namespace datagen
