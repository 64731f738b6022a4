/*
 * Turns times, frame counters and flags into offsets, angles, alphas and colours, and answers two
 * yes/no questions from the game's tables and battle state. The functions keep nothing between
 * calls, so callers pass the elapsed time in and may call them in any order. StepFraction is the
 * one that reads the global frame step. DrawLabelText is the one that writes to its caller's
 * objects, the glyph sprites.
 */
#include "game/ui/Curves2D.h"

#include "game/data/CharacterFixData.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/data/BattleFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/TextLanguage.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/prim/UIColor.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"
#include "source/system/GameHooks.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kSlotDegree = 3.14159265358979f / 180.0f;
}

Rgba8 PulseTextColour(float colourKey, std::int32_t colourValue, std::uint32_t frame) {
    // In the unsigned cast below -1 becomes 4294967295, so one comparison stops negative and too
    // large indices before GetUIColor.
    const std::int32_t preset = GetSlotAlertColor(colourKey, colourValue);
    // No colour (-1) and indices past the table are white.
    if (static_cast<std::uint32_t>(preset) >= kUIPaletteSize) return {255, 255, 255, 255};
    // Folds the 60-frame cycle into a triangle: frame 45 gives phase 15, like frame 15, and frame
    // 30 gives the peak.
    std::uint32_t phase = frame % 60;
    if (phase >= 30) phase = 60 - phase;
    const float f = EaseInOutCosine(0.0f, 0.99f, static_cast<float>(phase) / 30.0f);
    const Rgba8 c = GetUIColor(static_cast<std::uint32_t>(preset));
    // Weights the colour by f and white by the rest: at f 0.99 a channel of 0 gives about 2.55,
    // cut to 2.
    const auto mix = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(255.0f, v * f + (1.0f - f) * 255.0f));
    };
    return {mix(c.r), mix(c.g), mix(c.b), 255};
}

float PopupRiseOffset(bool negative, bool animated, float t, bool bounce, float u) {
    if (!animated) {
        if (t >= 0.0f) return 24.0f + 100.0f * t;
        return negative ? -24.0f : 0.0f;
    }
    // Animated popups go by u alone and ignore t; the negated test also sends a NaN u to the
    // resting 24.
    if (!bounce || !(u >= 0.0f)) return 24.0f;
    // Seven steps of 5 units: u 0.035 is step 3, so 15.
    if (u < 0.07f) return 35.0f * std::trunc(u * 7.0f / 0.07f) / 7.0f;
    if (u < 0.11f) {
        // Four steps from 35 towards 24: 35, 32.25, 29.5, 26.75.
        const float j = std::trunc((u - 0.07f) * 4.0f / 0.04f);
        return ((4.0f - j) * 35.0f + j * 24.0f) / 4.0f;
    }
    return 24.0f;
}

float PopupTiltAngle(bool animated, float angle, float t) {
    if (!animated && angle < 0.0f) return -1.0f;
    if (t < 0.0f) return std::clamp(angle, 10.0f * kSlotDegree, 40.0f * kSlotDegree);
    // Maps t 0.7 to 0.95 onto u 0 to 1; outside it the angle rests at 10 degrees. For example u
    // 0.25 gives w 0.5, so 17.5 degrees.
    const float u = (t - 0.7f) * 4.0f;
    if (!(u >= 0.0f && u <= 1.0f)) return 10.0f * kSlotDegree;
    // Three swings over the six sixths.
    float w;
    if (u <= 1.0f / 6.0f) w = 4.0f * u;
    else if (u <= 2.0f / 6.0f) w = 6.0f * (1.0f / 3.0f - u);
    else if (u <= 3.0f / 6.0f) w = 6.0f * (u - 1.0f / 3.0f);
    else if (u <= 4.0f / 6.0f) w = 6.0f * (2.0f / 3.0f - u);
    else if (u <= 5.0f / 6.0f) w = 6.0f * (u - 2.0f / 3.0f);
    else w = 6.0f * (1.0f - u);
    return (10.0f + 15.0f * w) * kSlotDegree;
}

std::uint8_t PopupFadeAlpha(float t) {
    if (!(t > 0.8f)) return 255;
    // The clamp holds the alpha at 0 once t passes 1, where the byte cast would otherwise get a
    // negative value.
    return static_cast<std::uint8_t>((1.0f - std::clamp((t - 0.8f) / 0.2f, 0.0f, 1.0f)) * 255.0f);
}

float PopupSpinAngle(float t) {
    if (!(t >= 0.0f)) return 0.0f;
    if (t <= 0.2f) return -EaseOutSine(0.0f, 45.0f, t / 0.2f);
    // Starts at -45, where the first leg ends, so the two join without a jump at t 0.2.
    return EaseInSine(0.0f, 45.0f, (t - 0.2f) / 0.8f) - 45.0f;
}

float StepFraction(std::int32_t n, float d) {
    if (n < 1) return 1.0f;
    // With a frame step of 2 and d 20 the result is 0.05; it is not capped, so d 0.5 gives 2.
    const float half = static_cast<float>(GetFrameStep()) * 0.5f;
    // A divisor of 0 or below would give infinity or a negative drain.
    return d > 0.0f ? half / d : half;
}

bool IsMonsterWithPersonalRecord(std::int32_t monsterId) {
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CAllPersonalFixData* personals = CAllPersonalFixData::GetInstance();
    if (monsters == nullptr || personals == nullptr || monsterId < 0 || monsterId >= 200) return false;
    const CMonsterData* monster = monsters->GetById(monsterId);
    if (monster == nullptr || monster->id > 199) return false;
    // Word 32 links the monster to its personal record. The ids stored in both records are
    // range-checked too, not just the ids used for the lookup.
    const std::int32_t personalId = monster->Word(32);
    if (personalId < 0 || personalId > 149) return false;
    const CPersonalFixData* personal = personals->GetById(personalId);
    return personal != nullptr && personal->id >= 0 && personal->id <= 149 && personal->familyId >= 0 &&
           personal->familyId <= 99 && personal->byte14 == 1;
}

namespace {

constexpr std::uint32_t kCampPresetBlockFlag = 10;

bool IsMainStoryScenario(const CBattleEnv& env) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    // A missing table or scenario counts as not main story, so it does not block the preset.
    const CBtlSnFixData* scenario = table != nullptr ? table->GetById(env.GetScenarioId()) : nullptr;
    return scenario != nullptr && scenario->type == 0;
}

} // namespace

bool IsCampPresetUsable(bool needsFlag) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || IsMainStoryScenario(*env) || CBackReadScheduler::IsCancelled() || IsGameQuitRequested() ||
        env->IsBattleFlagSet(kCampPresetBlockFlag) || GetBattleServices().IsPopupDialogShown())
        return false;
    const CampMainRecord* camp = GetCampMain();
    const std::int32_t index = GetCampPresetIndex();
    if (camp == nullptr || index < 0 || index >= static_cast<std::int32_t>(kCampPresets)) return false;
    const CampPreset& preset = camp->presets[index];
    return preset.record != nullptr && preset.id < 150 && (!needsFlag || preset.flag != 0);
}

void DrawLabelText(CPrimSprt* glyphs, std::uint32_t count, const char* text, const float origin[2], const float* offset,
                   std::int32_t colourIndex) {
    // Hiding comes before the early return, so a null text also clears a label drawn earlier.
    for (std::uint32_t i = 0; i < count && glyphs != nullptr; ++i) glyphs[i].SetHidden(true);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr || glyphs == nullptr || text == nullptr) return;
    float at[2] = {origin[0] + (offset != nullptr ? offset[0] : 36.0f), origin[1] + (offset != nullptr ? offset[1] : 14.0f)};
    if (IsLatinScriptLanguage()) at[0] -= 48.0f;
    const float cell[2] = {32.0f, 32.0f};
    drawer->Begin(at, cell, colourIndex >= 57 ? 14 : colourIndex, 15);
    drawer->Draw(glyphs, text, count);
}
