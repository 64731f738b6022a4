/*
 * Turns a battle object's state change into its visible results. SetState stores the new state
 * first, then drives the installed gimmick switch, the effect, the sound and the battle's count of
 * active objects.
 */
#include "game/battle/BattleObjects.h"

#include "game/action/effect/ActionEffects.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/sound/SoundPlay.h"

namespace {

IBattleObjectGimmicks* g_objectGimmicks = nullptr;

// An object not yet placed holds gimmick -1, so its state changes without reaching the stage.
void SwitchGimmick(std::int32_t gimmick, bool on) {
    if (g_objectGimmicks != nullptr && gimmick >= 0) g_objectGimmicks->SetGimmickSwitch(gimmick, on);
}

} // namespace

void SetBattleObjectGimmicks(IBattleObjectGimmicks* gimmicks) { g_objectGimmicks = gimmicks; }

bool CBattleObject::SetState(std::int32_t state) {
    // Refusing the held state keeps the effect, sound and count to one per entry into state 2.
    if (state < 0 || state > 2 || state == m_state) return false;
    m_state = state;
    switch (state) {
    case 0: SwitchGimmick(m_gimmick, false); break;
    case 1: m_announced = 1; break;
    default: {
        SwitchGimmick(m_gimmick, true);
        if (IActionEffects* effects = GetActionEffects()) {
            Effect::SActionEffectParam request;
            request.placement.m[3][0] = m_position.x;
            request.placement.m[3][1] = m_position.y;
            request.placement.m[3][2] = m_position.z;
            (void)effects->Play(kOnEffect, request, -1);
        }
        const CBattleEnv* env = CBattleEnv::GetInstance();
        // Battle flag 0 silences the sound; without an environment it still plays.
        if (env == nullptr || !env->IsBattleFlagSet(0)) (void)PlaySystemSE2();
        if (CBattle* world = CBattle::GetInstance()) world->CountActiveObject();
        break;
    }
    }
    return true;
}
