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

} // namespace datagen
