#pragma once
// Stage 0's cloth: a banner hanging from the crossbar of a wooden frame and a flag on its
// pole beside the story battle's field. The frame and the pole are rigid meshes on the
// model's one joint; the banner and the flag are Verlet sheets (the banner's top row
// pinned to the crossbar, the flag's edge to the pole, one vertex a particle) that the
// stage's wind moves. A second banner's sheet is skinned cloth: each particle a bone of
// the model's own, its mesh weighted to them, so the step's bones move the sheet.
#include "engine/cloth/VerletClothObject.h"
#include "tools/fixtures/ClothSheetWriter.h"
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

// The flag: 8 particles down the pole 10 apart from its top, 9 rows 12 apart out from
// it; the pole's half-width.
inline constexpr std::uint32_t kFlagColumns = 8, kFlagRows = 9;
inline constexpr float kFlagTop = 300.0f, kFlagPoleRadius = 3.0f;
// Where the flag's pole stands, beyond the banner on the field camera's side of it, and
// its turn about y: the flag made out along a line half across the stage's first winds.
inline constexpr float kFlagX = 30700.0f, kFlagZ = 31100.0f, kFlagYaw = 0.5f;

// The skinned banner: 6 columns 16 apart, 6 rows 18 apart below the crossbar; particle k
// is joint 1 + k (joint 0 holds the frame). It stands well off the story fight, on the
// far side of the field from the leader's start.
inline constexpr std::uint32_t kSkinnedBannerColumns = 6, kSkinnedBannerRows = 6;
inline constexpr float kSkinnedBannerTop = 250.0f;
inline constexpr float kSkinnedBannerX = 30000.0f, kSkinnedBannerZ = 29000.0f, kSkinnedBannerYaw = 0.3f;

fixtures::G1mModel StageBannerModel();
fixtures::G1mModel StageSkinnedBannerModel();
// Its skinned-cloth record: the top row bound to its own bones, the other rows simulated.
fixtures::SkinnedSheet StageSkinnedBannerCloth();
fixtures::G1mModel StageFlagModel();
// The step settings of the banner's sheet: light cloth that the air pushes hard.
fzgl::S_VERLET_CLOTH_SETTINGS StageBannerSettings();
// The flag's: the banner's cloth without limits about the line it was made along.
fzgl::S_VERLET_CLOTH_SETTINGS StageFlagSettings();
// The stage's cloth objects (stage 0: the banner and the flag) added to its object file
// on the ground.
void AddStageClothObjects(std::uint32_t stageId, const StageTerrainHeights& heights, fixtures::StageObjectFile& file);

} // namespace datagen
