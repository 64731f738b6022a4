// The finish of a notable defeat: game time slows in stages while the screen dims and
// brightens again, then the view's motion and vanish cameras are waited for.
#include "game/render/ViewSceneDirector.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/BattleEnv.h"
#include "game/data/UnitKey.h"
#include "game/render/CameraManager.h"
#include "game/render/PostEffectManager.h"
#include "game/render/ScreenEffects.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "game/ui/prim/ScreenFade.h"

namespace {

// Either bit alone ends a running finish: StepFinish tests the mask for any overlap, not for both.
constexpr std::uint64_t kFinishEndBits = (1ull << 19) | (1ull << 20);
constexpr std::uint64_t kFinishPlaysBit = 1ull << 36;
constexpr std::uint16_t kSpecialKeyId = 140;
constexpr std::uint32_t kDimmedAlpha = 220;
constexpr std::int32_t kFinishFadePreset = 1;
constexpr std::uint64_t kFinishedUnitBit = 1ull << 4;

// By state 0..8: the time factor and the end time in ticks from the sequence's start.
constexpr float kTimeFactor[9] = {1.0f, 0.5f, 0.5f, 0.5f, 0.025f, 0.2f, 1.0f, 1.0f, 1.0f};
// These are marks on one running timer, not lengths: state 3 ends at 6 and state 4 at 10, so state
// 4 covers 4 ticks.
constexpr float kEndTime[9] = {0, 0, 4, 6, 10, 180, 3600, 3600, 3600};
constexpr float kEndTimeSpecial[9] = {0, 0, 4, 6, 12, 180, 3600, 3600, 3600};

// The blur's screen is 1920 x 1080 whatever the resolution; its spot is handed on in
// the screen's own pixels.
constexpr float kBlurScreenWidth = 1920.0f;
constexpr float kBlurScreenHeight = 1080.0f;
constexpr std::uint32_t kFinalSlot = 0;
constexpr std::int32_t kRadialBlurTechnique = 1;

// The army slot of the actor's unit, 536 for none.
std::uint32_t UnitSlotOf(const CVeskModuleStatusBase* actor) {
    constexpr std::uint32_t kUnitIds = CViewSceneDirector::kUnitIds;
    // The sign is tested before the cast, since a negative id would wrap to a huge unsigned
    // number.
    if (actor == nullptr || actor->GetId() < 0 || static_cast<std::uint32_t>(actor->GetId()) >= kUnitIds)
        return CViewSceneDirector::kUnitSlots;
    return GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(actor->GetId()));
}

} // namespace

// With withBit7 the flag mask grows from 0x40 to 0xC0. A unit holding only 0x80 therefore gets the
// special end times in StepFinish, yet leaves state 4 for 0 instead of 5.
bool CViewSceneDirector::IsSpecialFinish(const CVeskModuleStatusBase* actor, bool withBit7) const {
    const std::uint32_t slot = UnitSlotOf(actor);
    // This also turns away a null actor, for which UnitSlotOf gives kUnitSlots, so the actor can
    // be dereferenced below.
    if (slot >= kUnitSlots) return false;
    const IActionWorld& world = GetActionWorld();
    CUnitKey key;
    if (world.GetUnitKeyOfUnit(static_cast<std::uint32_t>(actor->GetId()), &key) &&
        (key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster) && key.id == kSpecialKeyId)
        return true;
    std::uint32_t second = 0;
    const std::uint32_t bits = withBit7 ? 0xC0u : 0x40u;
    return world.GetArmySecondFlags(slot, &second) && (second & bits) != 0;
}

// Moves the view's finish on by one step. The state held on entry picks both the time factor and
// the end time, so a state entered here takes effect from the next step. The view index is not
// checked.
void CViewSceneDirector::StepFinish(std::uint32_t view) {
    ViewState& v = m_views[view];
    CBattleEnv* env = CBattleEnv::GetInstance();
    CScreenFade* fade = GetScreenFade();
    const std::uint64_t flags = env != nullptr ? env->GetFlags() : 0;
    const auto restoreAlpha = [&] {
        if (fade != nullptr) fade->SetMaxAlphaA(v.savedMaxAlpha);
    };
    // An early end has to undo whatever the state reached had left on the screen. In state 2 the
    // fade-out has no matching fade-in yet, and from 2 to 4 the fade's maximum alpha is still the
    // dimmed one.
    if ((flags & kFinishEndBits) != 0) {
        const std::uint32_t was = v.finishState;
        v.finishState = 0;
        if (env != nullptr) env->RequestClearFlags(kFinishPlaysBit);
        if (was == 2 && fade != nullptr) fade->StartFade(CScreenFade::kFadeIn, 1.0f, kFinishFadePreset);
        if (was >= 2 && was <= 4) restoreAlpha();
        return;
    }
    if (v.finishState == 0) {
        if (env != nullptr) env->RequestClearFlags(kFinishPlaysBit);
        return;
    }
    if (env != nullptr) env->RequestSetFlags(kFinishPlaysBit);
    ScaleNextTimeScale(kTimeFactor[v.finishState]);
    const float end = (IsSpecialFinish(v.finishActor, true) ? kEndTimeSpecial : kEndTime)[v.finishState];
    const bool due = v.finishTimer >= end;
    const CCameraManager* cameras = CCameraManager::Get();
    // A requested camera counts like a running one; otherwise the wait would end in the gap before
    // the request is taken up.
    const bool motion = cameras != nullptr && (cameras->IsMotionView(view) || cameras->IsMotionViewRequested(view));
    const bool vanish = cameras != nullptr && (cameras->IsVanishView(view) ||
                                               cameras->IsVanishViewRequested(view));
    switch (v.finishState) {
    case 1:
        if (!due) break;
        if (fade != nullptr) {
            // A maximum already at 220 is not saved, or the dimmed value itself would become the
            // one to go back to.
            if (fade->GetMaxAlphaA() != kDimmedAlpha) v.savedMaxAlpha = fade->GetMaxAlphaA();
            fade->SetMaxAlphaA(kDimmedAlpha);
            fade->StartFade(CScreenFade::kFadeOut, 0.06f, kFinishFadePreset);
        }
        v.finishState = 2;
        break;
    case 2:
        if (!due) break;
        // Only the fade turns round here. The maximum alpha stays at 220 until state 4 ends.
        if (fade != nullptr) fade->StartFade(CScreenFade::kFadeIn, 1.0f, kFinishFadePreset);
        v.finishState = 3;
        break;
    case 3:
        if (due) v.finishState = 4;
        break;
    case 4: {
        if (!due) break;
        // State 5 opens the camera phase; 0 ends the sequence, and the next step then clears the
        // plays bit.
        v.finishState = IsSpecialFinish(v.finishActor, false) ? 5 : 0;
        restoreAlpha();
        const std::uint32_t slot = UnitSlotOf(v.finishActor);
        if (slot < kUnitSlots) GetActionWorld().SetArmyFlags(slot, kFinishedUnitBit);
        ++m_figures.finishes;
        LogPrintf(GetLog(), "Scene Director : finish on view %u through its frozen moment at %.2f ticks, then state %u\n",
                  view, static_cast<double>(v.finishTimer), v.finishState);
        break;
    }
    case 5:
    case 6:
        if (due) v.finishState += 1;
        // This overrides the line above: at timer 180 with the motion camera on, state 5 becomes
        // 6, but without that camera either state goes straight to 7.
        if (!motion) v.finishState = 7;
        break;
    case 7:
        if (due || !vanish) v.finishState = 8;
        break;
    default:
        // State 8 lasts until the timer reaches 3600 or the actor is gone. PlayCameraMotion
        // refuses new scenes in states 7 and 8 while the actor is set.
        if (due || v.finishActor == nullptr) v.finishState = 0;
        break;
    }
    // Added after the checks, so a state is judged by the time gathered before this step.
    v.finishTimer += GetScaledFrameStep();
}

void CViewSceneDirector::RecordSpotBlur(std::uint32_t view) {
    ViewState& v = m_views[view];
    // Until its camera phase the finish holds a full blur on the screen's centre.
    if (v.finishState != 0 && v.finishState < 6 && v.finishActor != nullptr) {
        // Overwrites any blur set for this view earlier in the frame.
        v.blurWeight = 1.0f;
        v.blurSpot[0] = kBlurScreenWidth * 0.5f;
        v.blurSpot[1] = kBlurScreenHeight * 0.5f;
        v.blurSpot[2] = v.blurSpot[3] = 0.0f;
        v.blurScaleA = v.blurScaleB = 1.0f;
    }
    const bool active = v.blurWeight > 0.0f;
    if (active) ++m_figures.blurredFrames;
    // The view's effects are drawn after the blur while it runs, sharp over it.
    ScreenEffects::SetScreenEffectActive(view, active);
    if (CPostEffectManager* post = GetPostEffectManager()) {
        CFZGLPfxManager& pfx = post->Pfx();
        const std::int32_t slot = static_cast<std::int32_t>(kFinalSlot);
        pfx.SetTechnique(kFinalSlot, active ? kRadialBlurTechnique : 0, view);
        pfx.SetBlurWeight(v.blurWeight, slot, view);
        pfx.SetBlurWeightTexture(v.blurMode, slot, view);
        // At 2560 x 1440 both factors are 1.333, so the centre spot 960, 540 is handed on as 1280,
        // 720.
        const float sx = static_cast<float>(GetResolutionWidth()) / kBlurScreenWidth;
        const float sy = static_cast<float>(GetResolutionHeight()) / kBlurScreenHeight;
        pfx.SetBlurSpot(v.blurSpot[0] * sx, v.blurSpot[1] * sy, slot, view);
        pfx.SetVelocityScale(v.blurScaleA, v.blurScaleB, slot, view);
    }
    // The blur must be asked for again before each record: the values are cleared here even when
    // there is no post effect manager.
    v.blurWeight = 0.0f;
    v.blurMode = 0;
    for (float& c : v.blurSpot) c = 0.0f;
    v.blurScaleA = v.blurScaleB = 1.0f;
}
