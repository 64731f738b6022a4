/*
 * Stops the fighting for an event, and tells whether the player's side still stands and whether a
 * talk's voice is sounding. A stop called off the step thread is only queued on the battle world;
 * CBattle::Update picks it up at the start of a step and calls the same function again on its own
 * thread. The stop requests battle flag 8, and once that is set the side test answers false unless
 * flag 0 is set too.
 */
#include "game/battle/BattleStop.h"

#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/sound/VoicePlay.h"
#include "source/system/PadManager.h"

void StopBattleForEvent(bool keepInput) {
    if (CBattle* world = CBattle::GetInstance(); world != nullptr && world->IsOffStepThread()) {
        world->QueueBattleStop(keepInput);
        return;
    }
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr) {
        if (env->IsBattleFlagSet(8)) return;
        env->RequestSetFlags(1ull << 8);
        // Bit 16 is dropped from the flags at once, while bit 8 above is only requested.
        env->SetFlags(env->GetFlags() & ~(1ull << 16));
    }
    if (CBattle* world = CBattle::GetInstance()) world->StopAllWaves();
    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        for (std::uint32_t p = 0; p < CPlayerManager::kPlayers; ++p) (void)players->GetPlayer(p)->ClearTarget();
    }
    if (env != nullptr) env->RequestClearFlags(1ull << 28);
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->ClearAll();
    if (CPadManager* pads = CPadManager::Instance()) {
        if (!keepInput) pads->SetActionMapEnabled(1);
        pads->SetAllActionsEnabled(0);
        if (!keepInput) pads->SetGameStickEnabled(1);
        // Input is refreshed under the new switches and the triggers are cleared after it, so a
        // trigger raised by the refresh does not outlast the stop.
        UpdateInput();
        pads->ClearPadTriggers();
    }
    if (!keepInput && env != nullptr && env->GetScenarioId() == 53) env->MergeFlags((1ull << 13) | (1ull << 15));
}

bool IsPlayerSideIntact() {
    if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
        // Flag 0 outranks the others: with 0 and 8 both set the side counts as intact.
        if (env->IsBattleFlagSet(0)) return true;
        if (env->IsBattleFlagSet(8) || env->IsBattleFlagSet(10)) return false;
    }
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattlePlayer* player = players != nullptr ? players->GetPlayer(0) : nullptr;
    const CArmy* unit = player != nullptr ? player->GetUnit() : nullptr;
    if (unit == nullptr || !unit->IsActive() || !unit->IsOnSide() || !unit->IsAlive()) return false;
    const CBattle* world = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = world->GetSide(static_cast<std::uint32_t>(unit->GetSide()));
    if (side == nullptr) return true;
    // The side's commanders: the first that is missing or off the field ends the test
    // well, the first that fell ends it badly.
    for (std::int32_t i = 0; i < side->keyUnits.GetCount(); ++i) {
        // Commanders standing, off the field, fallen, in that order, give true, as the third is
        // never looked at; standing, then fallen gives false.
        const CArmy* commander = world->GetArmyOrNull(side->keyUnits.Get(i));
        if (commander == nullptr || !commander->IsActive() || !commander->IsOnSide()) return true;
        if (!commander->IsAlive()) return false;
    }
    return true;
}

bool IsTalkVoicePlaying() {
    const IBattleServices& services = GetBattleServices();
    // While the battle is suspended an event's talk speaks; otherwise a paragraph's.
    if ((GetBattleEnvFlags() & (1ull << 20)) != 0 && services.IsEventTalkVoiced() && IsVoicePlaying(0)) return true;
    return services.IsParagraphTalkVoiced() && IsVoicePlaying(0);
}
