// The scene's answers to the ruler trip (the camera manager's ruler cameras, the stage's
// alternate lighting and focus) and to the actors' pulses and columns from the view
// scene director's tables.
#include "engine/math/MathScalar.h"
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/stage/StageAccessors.h"

#include <algorithm>
#include <cmath>

namespace {

// The director's unit tables: items (eight words and a period) and the rows by
// personal byte 13, whose cells 9..11 are the three columns.
constexpr std::uint32_t kItemWords = 8;
constexpr std::uint32_t kRowColumnsCell = 9;

const CViewSceneTables* DirectorTables() {
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    return director != nullptr && director->IsInitialized() ? &director->GetTables() : nullptr;
}

// The item's record words are signed 16-bit tenths.
float ItemWord(const std::uint32_t* record, std::uint32_t word) {
    return static_cast<float>(static_cast<std::int16_t>(record[word] & 0xFFFFu)) * 0.1f;
}

const std::uint32_t* DirectorItem(std::uint32_t item) {
    const CViewSceneTables* tables = DirectorTables();
    return tables != nullptr ? tables->GetTableRecord18(static_cast<std::int32_t>(item)) : nullptr;
}

} // namespace

bool CBattleSceneActionWorld::IsRulerView(std::uint32_t view) const {
    const CCameraManager* camera = CCameraManager::Get();
    return camera != nullptr && camera->IsRullerView(view);
}

bool CBattleSceneActionWorld::IsRulerViewFlagged(std::uint32_t view) const {
    const CCameraManager* camera = CCameraManager::Get();
    return camera != nullptr && camera->IsViewModuleFlagged(view);
}

bool CBattleSceneActionWorld::IsRulerMissView(std::uint32_t view) const {
    const CCameraManager* camera = CCameraManager::Get();
    return camera != nullptr && camera->IsRullerMissView(view);
}

void CBattleSceneActionWorld::RequestRulerView(std::uint32_t view) {
    if (CCameraManager* camera = CCameraManager::Get()) camera->RequestRullerView(view);
}

void CBattleSceneActionWorld::RequestRulerMissView(std::uint32_t view) {
    if (CCameraManager* camera = CCameraManager::Get()) camera->RequestRullerMissView(view);
}

// Each ruler camera ends by its own return to the field camera.
void CBattleSceneActionWorld::EndRulerView(std::uint32_t view) {
    if (CCameraManager* camera = CCameraManager::Get()) camera->FinishEventView(view);
}

void CBattleSceneActionWorld::SetStageRulerDisplay(bool on) { SetStageAlternateLighting(on); }

// The stage answers its own defaults (1000 and (0, 1000, 0, 1)) without a focus.
bool CBattleSceneActionWorld::GetStageRulerData(float* height, Vector4* stone) const {
    *height = static_cast<float>(GetStageFocusValue());
    GetStageFocusPoint(stone);
    return true;
}

bool CBattleSceneActionWorld::GetDirectorItem7Period(float* period) const {
    const std::uint32_t* record = DirectorItem(7);
    if (record == nullptr) return false;
    *period = ItemWord(record, kItemWords);
    return true;
}

std::int32_t CBattleSceneActionWorld::GetDirectorRowValue(std::int32_t row, std::int32_t column) const {
    const CViewSceneTables* tables = DirectorTables();
    const std::uint32_t* record = tables != nullptr ? tables->GetTableRecord13(row) : nullptr;
    if (record == nullptr || column < 0 || column > 2) return -1;
    return static_cast<std::int32_t>(record[kRowColumnsCell + static_cast<std::uint32_t>(column)]);
}

bool CBattleSceneActionWorld::GetDirectorCyclePulse(std::uint32_t item, float time, Vector4* vector, float* a,
                                                    float* b) const {
    const std::uint32_t* record = DirectorItem(item);
    if (record == nullptr) return false;
    float w[kItemWords];
    for (std::uint32_t i = 0; i < kItemWords; ++i) w[i] = ItemWord(record, i);
    // A time from outside (a clone's life left) that is no number pulses from 0.
    const float t = std::isfinite(time) ? time : 0.0f;
    if (item == 6) {
        // The trace clone's fade-in over its first 20 of life: colour, scale and blend grow.
        const float u = std::clamp(t / 20.0f, 0.0f, 1.0f);
        *vector = {w[0] * u * u, w[1] * u * u, w[2] * u * u, w[6]};
        *a = 1.0f - u + 2.0f * u;
        *b = u * 0.5f;
        return true;
    }
    // A period below one frame pulses over one.
    const float n = static_cast<float>(std::max(1, static_cast<int>(ItemWord(record, kItemWords))));
    const float phase = std::fmod(std::trunc(t), n);
    const float s = SinApprox(phase / n * mathconst::kTwoPi - mathconst::kHalfPi) * 0.5f + 0.5f;
    *vector = {w[0] + std::max(w[3] - w[0], 0.0f) * s, w[1] + std::max(w[4] - w[1], 0.0f) * s,
               w[2] + std::max(w[5] - w[2], 0.0f) * s, w[6] + (w[7] - w[6]) * s};
    return true;
}
