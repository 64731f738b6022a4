/*
 * Stores two world positions and, on each draw, projects them to the screen and queues a pair of
 * sprites for each. A position's fourth component doubles as its set flag: 1 when placed, -1 when
 * empty. Update ages the timers by the frame step and the draw methods just read them, so the
 * animation's pace does not depend on how often they run. A missing sheet, projection or draw list
 * leaves the mark undrawn.
 */
#include "game/ui/hud/TargetPointer.h"

#include "game/battle/BattleEnv.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <cmath>

namespace {

constexpr float kBeaconRise = 200.0f;
constexpr float kPromptDepth = 0.0001f;
constexpr std::uint32_t kPointerDef = 16;
// The gauge sheet's button cells: two for the B-decide layout in towns and the camp,
// two for every other.
constexpr std::uint32_t kTownButtonCells[2] = {17, 18}, kButtonCells[2] = {19, 20};
constexpr std::uint32_t kBButton = 0x200000u;
constexpr std::int32_t kBeaconDef = 158;
constexpr std::uint32_t kBeaconColour = 62, kBeaconGlowBlend = 1;

void SetNoPosition(float v[4]) { v[0] = v[1] = v[2] = v[3] = -1.0f; }

bool ProjectView0(const float position[4], float out[4]) {
    float matrix[16], bounds[4];
    return GetUIProjection(matrix, bounds) && ProjectToScreen(out, position, matrix, bounds, false, false);
}

// Half sizes are taken in floating point, so an odd size stays centred: width 25 spans 12.5 to
// each side.
void CentrePointerSprite(CPrimSprt& sprite, const SpriteDef& def, const TextureList* sheet, PrimVec2 centre, float depth) {
    sprite.SetSprite(&def, sheet);
    sprite.rect[0] = centre.x - def.w / 2.0f;
    sprite.rect[1] = centre.y - def.h / 2.0f;
    sprite.rect[2] = centre.x + def.w / 2.0f;
    sprite.rect[3] = centre.y + def.h / 2.0f;
    sprite.depth = depth;
    sprite.SetHidden(false);
}

} // namespace

void CTargetPointer::Reset() {
    promptTimer = 0;
    promptCounter = 0;
    SetNoPosition(promptPosition);
    SetNoPosition(beaconPosition);
    beaconPhase = 0;
}

void CTargetPointer::ShowPromptAt(const float position[3]) {
    promptPosition[0] = position[0];
    promptPosition[1] = position[1];
    promptPosition[2] = position[2];
    promptPosition[3] = 1.0f;
    // Asking again refills the timer; promptCounter is left alone, so the icon keeps alternating
    // instead of restarting.
    promptTimer = kPromptFrames;
}

void CTargetPointer::SetBeacon(float x, float z) {
    const IHudUnits* world = GetHudUnits();
    // The ground is sampled once, here. With no world it counts as 0 and the beacon stands at
    // height 200.
    const float ground = world ? world->GetGroundHeight(x, z) : 0.0f;
    beaconPosition[0] = x;
    beaconPosition[1] = ground + kBeaconRise;
    beaconPosition[2] = z;
    beaconPosition[3] = 1.0f;
    beaconPhase = 0;
}

void CTargetPointer::ClearBeacon() {
    SetNoPosition(beaconPosition);
    beaconPhase = 0;
}

void CTargetPointer::Update() {
    const std::uint32_t step = GetFrameStep();
    if (promptTimer < 1) {
        SetNoPosition(promptPosition);
    } else {
        // Compared before subtracting so that a long step stops at 0. With step 4 the timer goes
        // 10, 6, 2, 0, and the next Update clears the position.
        promptTimer = promptTimer > static_cast<std::int32_t>(step) ? promptTimer - static_cast<std::int32_t>(step) : 0;
        promptCounter += step;
    }
    // The pulse runs on while the beacon is off screen.
    if (beaconPosition[3] >= 0.0f) beaconPhase = (beaconPhase + step) % kBeaconPeriod;
}

void CTargetPointer::DrawPrompt() {
    if (promptTimer <= 0 || promptPosition[3] < 1.0f || !HudGaugeSheet) return;
    float at[4];
    if (!ProjectView0(promptPosition, at) || at[2] >= 0.995f) return;
    const CPadManager* pads = CPadManager::Instance();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const bool town = env && !env->IsCombatScene();
    const std::uint32_t* cells = town && pads && pads->GetDecideMask() == kBButton ? kTownButtonCells : kButtonCells;
    // Counts 0 to 19 pick the first cell, 20 to 39 the second, 40 the first again.
    const std::uint32_t cell = cells[(promptCounter / 20) % 2];
    CentrePointerSprite(prompt[0], HudGaugeSpriteDef(cell), HudGaugeSheet, PrimVec2{at[0], at[1] - 70.0f}, kPromptDepth);
    CentrePointerSprite(prompt[1], HudGaugeSpriteDef(kPointerDef), HudGaugeSheet, PrimVec2{at[0], at[1] - 24.0f}, kPromptDepth);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prompt, CPrimDrawList::kNoLayer);
}

void CTargetPointer::DrawBeacon() {
    if (beaconPosition[3] < 0.0f || !HudSheet) return;
    float at[4];
    if (!ProjectView0(beaconPosition, at)) return;
    CentrePointerSprite(beacon[0], GetHudSheetSprite(kBeaconDef), HudSheet, PrimVec2{at[0], at[1] - 30.0f}, at[2]);
    beacon[0].color = GetUIColor(kBeaconColour);
    // Copied after rectangle, sheet and colour are set, so the glow lies exactly over the marker
    // and differs only in blend mode and alpha.
    beacon[1] = beacon[0];
    beacon[1].SetBlendMode(kBeaconGlowBlend);
    // One cosine turn per period: phase 0 gives alpha 255, phase 25 gives 0, and phase 50 has
    // wrapped to 0 again.
    const float pulse = std::cos(static_cast<float>(beaconPhase) / static_cast<float>(kBeaconPeriod) * 6.2831853f);
    beacon[1].color.a = static_cast<std::uint8_t>((pulse * 0.5f + 0.5f) * 255.0f);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(beacon, CPrimDrawList::kNoLayer);
}
