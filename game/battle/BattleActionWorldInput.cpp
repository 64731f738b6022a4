// What the pad input, the command assist and the human effects ask of the battle world.
#include "game/battle/BattleActionWorld.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/data/SkillFixData.h"

namespace {
// While the battle holds this flag no actor takes the pad's actions.
constexpr std::uint32_t kInputWithheldFlag = 48;
} // namespace

// The camp screen's and the message panel's shares of the filter sit with the scene.
std::uint64_t CBattleActionWorld::FilterSceneInput(std::uint64_t word, std::uint32_t /*actorIndex*/) const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsBattleFlagSet(kInputWithheldFlag) ? 0 : word;
}

// Only active skills cost MP; an unknown skill costs nothing, so the assist never
// refuses it on MP alone.
std::int32_t CBattleActionWorld::GetSkillMpCost(std::int32_t skill) const {
    const CAllSkillFixData* skills = CAllSkillFixData::GetInstance();
    const CSkillFixData* record = skills != nullptr && skill >= 0 && skill < 250 ? skills->GetById(skill) : nullptr;
    return record != nullptr ? record->GetMpCost() : 0;
}

bool CBattleActionWorld::IsPlayerWarpingOut(std::uint32_t player) const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattlePlayer* record = players != nullptr ? players->GetPlayer(player) : nullptr;
    return record != nullptr && record->IsWarpingOut();
}
