#pragma once
// Stage 0's cloth: a banner hanging from the crossbar of a wooden frame beside the story
// battle's field. The frame is a rigid mesh on the model's one joint; the banner is a
// Verlet sheet (its top row pinned to the crossbar, one vertex a particle) that the
// stage's wind moves.
#include "engine/cloth/VerletClothObject.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <cstdint>

namespace datagen {

struct StageTerrainHeights;

// The sheet: 12 columns 11 apart, 10 rows 13 apart, its top row on the crossbar.
inline constexpr std::uint32_t kBannerColumns = 12, kBannerRows = 10;
inline constexpr float kBannerTop = 285.0f;
// Where the banner stands on stage 0, ahead of the leader and to its side, and its turn
// about y: its face half towards the wind the stage's first sets blow along +x, so that
// the field camera behind the leader sees it swing across the view.
inline constexpr float kBannerX = 30900.0f, kBannerZ = 31250.0f, kBannerYaw = 0.8f;

fixtures::G1mModel StageBannerModel();
// The step settings of the banner's sheet: light cloth that the air pushes hard.
fzgl::S_VERLET_CLOTH_SETTINGS StageBannerSettings();
// The stage's cloth objects (stage 0: the banner) added to its object file on the ground.
void AddStageClothObjects(std::uint32_t stageId, const StageTerrainHeights& heights, fixtures::StageObjectFile& file);

} // namespace datagen
