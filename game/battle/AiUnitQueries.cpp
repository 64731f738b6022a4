/*
 * Answers the battle AI's questions about a unit slot, mainly from the battle world's army, the AI
 * manager's record for the same slot and the tuning words of parameter block 60. Each of these can
 * be absent, and the answer then falls back to a fixed value. The target score is the largest
 * piece: it starts from a distance, lets a player-side army replace or raise it by what the party
 * does, adds the cost of turning and routing, and ends with per-thousand factors. Nothing is
 * stored here between calls.
 */
#include "game/battle/AiUnitQueries.h"

#include "game/action/core/ActorQueries.h"
#include "game/action/core/CameraViews.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/data/AlgoFixData.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/ai/groups/AlgGroup.h"
#include "game/battle/ai/navigation/AreaRouting.h"

#include <algorithm>
#include <cmath>

namespace {

// Missing blocks read as 0, the same as a zero word, so a caller that divides by a word has to
// test it first.
std::int32_t P60(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(60, word) : 0;
}

const CArmy* AiUnit(std::uint32_t slot) {
    const CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
}

std::int32_t ClampRank(std::int64_t rank) { return static_cast<std::int32_t>(rank < 0 ? 0 : (rank > 15 ? 15 : rank)); }

} // namespace

bool IsUnitAvailableForAI(std::uint32_t slot) {
    const CArmy* army = AiUnit(slot);
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* record = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    return army != nullptr && army->IsActive() && army->IsOnSide() &&
           (army->GetFlags() & (CArmy::kBlockingMask | (1ull << 22))) == 0 && record != nullptr && record->IsRunning();
}

bool IsUnitPlayerControlled(std::uint32_t slot) {
    const CArmy* army = AiUnit(slot);
    return army != nullptr && army->IsPlayerControlled();
}

std::uint32_t GetPlayer0UnitSlot() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? players->GetPlayerArmy(0, 0) : 0;
}

bool IsUnitFarFromPlayer(std::uint32_t slot) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CArmy* player = players != nullptr ? AiUnit(players->GetPlayerArmy(0, 0)) : nullptr;
    const CArmy* unit = AiUnit(slot);
    if (player == nullptr || unit == nullptr) return false;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const auto near = static_cast<float>(blocks != nullptr ? blocks->Get(61, 8) : 0);
    const float dx = unit->GetPosition().x - player->GetPosition().x;
    const float dz = unit->GetPosition().z - player->GetPosition().z;
    if (dx * dx + dz * dz <= near * near) return false;
    const std::uint32_t from = unit->GetAreaIndex();
    const std::uint32_t to = player->GetAreaIndex();
    // An answer of 160 or more is no area to step to, so without a known route the unit is not
    // called far. Two units in one area skip this test, as no step between areas is needed.
    if (from != to && NextAreaToward(from, to, false, 2) >= 160) return false;
    const std::int32_t limit = blocks != nullptr ? blocks->Get(61, 9) : 0;
    // A negative word is raised to 0 first; cast straight to unsigned it would become a huge
    // limit.
    return !IsAreaWithinRouteCostA(to, from, 2, static_cast<std::uint32_t>(limit < 0 ? 0 : limit));
}

bool IsUnitOfFamily49(std::uint32_t slot) {
    const CArmy* army = AiUnit(slot);
    return army != nullptr && army->GetUnitType() != nullptr && army->GetUnitType()->GetPersonalFamilyId() == 49;
}

bool IsLowHpSpecialUnit(std::uint32_t slot) {
    const CArmy* army = AiUnit(slot);
    if (army == nullptr || !army->IsMonster()) return false;
    const std::int16_t id = static_cast<std::int16_t>(army->GetKey().id);
    return (id == 8 || id == 49) && army->GetHpRatio() <= static_cast<float>(P60(195)) / 100.0f;
}

// A monster whose type record is missing ranks 0, while an active unit that fits none of the kinds
// below gets the top rank, 15.
std::int32_t GetUnitAiRank(std::uint32_t slot) {
    const CArmy* army = AiUnit(slot);
    if (army == nullptr || !army->IsActive()) return 0;
    const auto* type = dynamic_cast<const CBattleUnitType*>(army->GetUnitType());
    if (army->IsAllyMonster()) {
        const CAllyMonsterData* ally = type != nullptr ? type->GetAllyMonsterRecord() : nullptr;
        return ClampRank(ally != nullptr ? ally->bytes29to31[0] : 0);
    }
    if (army->IsEnemyMonster()) {
        const CMonsterData* monster = type != nullptr ? type->GetMonsterRecord() : nullptr;
        return ClampRank(monster != nullptr ? monster->bytes75to79[0] : 0);
    }
    if (army->IsPartyMember()) {
        // A zero table word gives no rank rather than a division by zero.
        const std::int32_t divisor = P60(98);
        // With a divisor of 10, level 47 gives rank 4, and levels from 150 up all give 15.
        return ClampRank(divisor != 0 ? army->GetLevel() / divisor : 0);
    }
    if ((army->GetSecondFlags() & (1u << 3)) != 0) {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
        const CBtlSnFixData* record = env != nullptr && scenarios != nullptr ? scenarios->GetById(env->GetScenarioId()) : nullptr;
        return ClampRank(record != nullptr ? static_cast<std::uint8_t>(record->combatLevel) : 0);
    }
    return 15;
}

std::int64_t GetUnitStrength(std::uint32_t slot) {
    const CArmy* army = AiUnit(slot);
    if (army == nullptr || !army->IsActive()) return 0;
    return static_cast<std::int64_t>(army->GetHp()) * army->GetStatB() * army->GetStatA();
}

// Two families use other codes for the pair 70 and 71: family 11 turns them into 72 and 4, family
// 7 into 1 and 73. Other families and other codes pass through unchanged.
std::int32_t RemapFamilyActionCode(std::uint32_t slot, std::int32_t code) {
    const CArmy* army = AiUnit(slot);
    if (army == nullptr || !army->IsFamily() || (code != 70 && code != 71)) return code;
    const std::int16_t family = static_cast<std::int16_t>(army->GetKey().id);
    if (family == 11) return code == 70 ? 72 : 4;
    if (family == 7) return code == 70 ? 1 : 73;
    return code;
}

// The budget is a share of the maximum MP, raised to a floor, capped at the maximum, then scaled
// by a percentage that depends on the manager's update stamp. With a maximum of 200, a share word
// of 30 and a floor of 20, r is 60; a percentage of 50 then leaves 30.
std::int32_t GetUnitMpBudget(std::uint32_t slot, bool againstCurrent) {
    const CArmy* army = AiUnit(slot);
    if (army == nullptr || !army->IsActive()) return 0;
    const std::int64_t m = army->GetMaxMp();
    std::int64_t r = static_cast<std::int64_t>(static_cast<double>(P60(197)) / 100.0 * static_cast<double>(m));
    const std::int64_t low = P60(196);
    r = r < low ? low : r;
    r = r > m ? m : r;
    const CAlgManager* ai = CAlgManager::GetInstance();
    const std::int64_t q = ai != nullptr ? ai->GetUpdateStamp() : 0;
    // A zero table word leaves out the escalation's share rather than divide by zero.
    const std::int64_t steps = P60(200) != 0 ? q / P60(200) : 0;
    // The percentage moves in whole steps: with words 198, 199 and 200 at 40, 10 and 600, a stamp
    // of 1500 gives 2 steps and so 60 percent.
    std::int64_t k = steps * P60(199) + P60(198);
    k = k > 100 ? 100 : k;
    r = k * r / 100;
    // Against the current MP, the part of the maximum outside the budget acts as a reserve. With a
    // maximum of 200 and r at 60 the reserve is 140: MP 180 leaves 40, while MP 120 gives -20 and
    // so 0.
    const std::int64_t budget = againstCurrent ? army->GetMp() + r - m : r;
    return static_cast<std::int32_t>(budget < 0 ? 0 : budget);
}

std::int32_t ClampAiParam77(std::int32_t value) { return value < P60(77) ? value : 0; }

bool IsAiMoveTargetFree(std::uint32_t slot) {
    if (slot >= CArmy::kNoSlot) return true;
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* record = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    const CBattle* world = CBattle::GetInstance();
    if (record == nullptr || world == nullptr) return true;
    const S_BATTLE_AREA* area = world->GetArea(record->m_areaIndex);
    // Flag 39 lifts the area test and also skips the actor test below, so a unit with it gets
    // false on any area.
    const bool free39 = record->HasFlag(39);
    if (!free39 && (area == nullptr || area->kind != 1)) return true;
    if (!record->HasActor() || free39) return false;
    // Only an actor in the state its status bit 8 marks holds the search back: any
    // bound actor would keep every army that has one from ever choosing a target.
    return TestActorStatusBit(static_cast<std::int32_t>(record->m_actorIndex));
}

namespace {

const CArmy* WorldUnit(std::uint32_t slot) {
    const CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
}

// A player-side army weighs a target by what the rest of the party does: a target busy
// with the party's actions, a boss nearly down, a monster never defeated, or one a
// fellow of the group already fights. The manager names no designated target yet, so
// the terms that follow it never apply.
float GroupBehaviourDistance(const CAlgArmy& s, const CAlgArmy& t, const CArmy* unit, std::uint32_t target,
                             std::int32_t role, float c, float scale) {
    // The tests run in order and the first match decides. A player-controlled army keeps the
    // distance it came with; the busy, low-HP and shared-target cases replace it with a word times
    // the scale, so the real distance stops counting.
    const CArmy* own = WorldUnit(s.GetUnitSlot());
    if (own != nullptr && own->IsPlayerControlled()) return c;
    if (t.HasActor() && TestActorActionAttr(static_cast<std::int32_t>(t.GetActorIndex()), 52)) return static_cast<float>(P60(43)) * scale;
    if (IsLowHpSpecialUnit(target)) return static_cast<float>(P60(45)) * scale;
    if (!t.HasFlag(19) && unit != nullptr && unit->IsMonster()) {
        const std::int32_t id = static_cast<std::int16_t>(unit->GetKey().id);
        const CGameSaveData* data = GetCurrentGameData();
        // The id is held to 0 to 199 before the play record is asked. This case adds to the
        // distance instead of replacing it, so among such monsters the nearer one still scores
        // better.
        if (id >= 0 && id < 200 && data != nullptr && data->playRecord.GetDefeatCount(id) == 0) return c + static_cast<float>(P60(40));
    }
    if (role != 2) return c;
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgGroup* group = ai != nullptr ? ai->GetGroup(s.m_groupIndex) : nullptr;
    for (std::uint32_t i = 0; group != nullptr && i < 4; ++i) {
        const std::uint32_t member = group->GetMember(i);
        if (member == s.GetUnitSlot() || !IsUnitAvailableForAI(member)) continue;
        const CAlgArmy* fellow = ai->GetArmy(member);
        if (fellow == nullptr || fellow->CommandsItself()) continue;
        if (fellow->GetGroupLeaderTarget() == target) return static_cast<float>(P60(44)) * scale;
    }
    return c;
}

} // namespace

float ScoreTarget(std::uint32_t self, std::uint32_t target, float scale) {
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* s = ai != nullptr ? ai->GetArmy(self) : nullptr;
    const CAlgArmy* t = ai != nullptr ? ai->GetArmy(target) : nullptr;
    // The largest float keeps a slot without an AI record from winning where the lowest score is
    // chosen.
    if (s == nullptr || t == nullptr) return 3.4028235e38f;
    float a = s->m_algoRecord != nullptr ? static_cast<float>(s->m_algoRecord->GetKeepRangeHundreds()) : 500.0f;
    float c = 0.0f;
    // Both the distance and the turn weight are fixed for such a target, so neither its real
    // distance nor the keep range counts.
    if (t->HasFlag(3) || target == s->m_targetSlot) {
        c = 50.0f * scale;
        a = 50.0f * scale;
    } else {
        const float dx = s->m_position.x - t->m_position.x, dz = s->m_position.z - t->m_position.z;
        c = std::sqrt(dx * dx + dz * dz) * scale;
        a *= scale;
    }
    const CArmy* unit = WorldUnit(target);
    std::int32_t role = 0;
    if (!t->HasFlag(29) && unit != nullptr) role = std::max(unit->GetAlgoValueForRole(), 0);
    if (s->HasFlag(2)) c = GroupBehaviourDistance(*s, *t, unit, target, role, c, scale);
    // A zero turn word leaves the turn unweighed rather than dividing by it.
    const float turnUnit = static_cast<float>(P60(51)) / 10.0f * 0.017453292f;
    const float g = CAlgArmy::WrapAngle(s->GetGoalDirection() - GetYawTo(s->m_position, t->m_position));
    const float o = turnUnit != 0.0f ? std::fabs(g) / turnUnit : 0.0f;
    float r = 0.0f;
    const std::int32_t cls = s->GetMoveClass();
    const CBattle* world = CBattle::GetInstance();
    const S_BATTLE_AREA* from = world != nullptr ? world->GetArea(s->m_areaIndex) : nullptr;
    // Classes 2 and 6 both reach the route query as mode 2, since the mask with 3 turns 6 into 2.
    if ((cls == 2 || cls == 6) && from != nullptr)
        r = static_cast<float>(P60(190)) / 10.0f *
            static_cast<float>(GetAreaRouteCost(*from, static_cast<std::uint32_t>(cls) & 3u, t->m_areaIndex, false));
    float score = o * a + c + r;
    if (unit != nullptr && unit->GetLinkedGimmickId() >= 0) score = score * static_cast<float>(P60(85)) / 1000.0f;
    if (t->HasFlag(37)) score = score * static_cast<float>(P60(88)) / 1000.0f;
    // A player-side army prefers what the player sees. The manager names no point of
    // interest yet, so the view from its camera focus decides; the target's own timer
    // term waits for the field it reads.
    if (s->HasFlag(2) && role != 2 && !IsLowHpSpecialUnit(target) && IsWithinViewCone(ai->GetCameraFocus(), t->m_position))
        return score * static_cast<float>(P60(87)) / 1000.0f;
    return score;
}

bool IsWithinViewCone(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    const float d2 = dx * dx + dz * dz;
    const float nearWord = static_cast<float>(P60(19));
    const float farWord = static_cast<float>(P60(18));
    // The near test comes before the camera is looked up, so a close point is in view even without
    // view 0.
    if (d2 <= nearWord * nearWord) return true;
    if (d2 > farWord * farWord) return false;
    const SCameraViewState* view = GetCameraViewState(0);
    if (view == nullptr) return false;
    const float bearing = std::atan2(b.x - a.x, b.z - a.z);
    // Wrapping the difference compares headings on either side of the seam the short way round;
    // pi/4 to each side makes the cone a right angle wide.
    return std::fabs(CAlgArmy::WrapAngle(bearing - GetCameraViewYaw(*view))) < 0.7853982f;
}

// Compares the group leader's present command with the new one passed in, so it has to be called
// before the change takes effect; once the two agree, nothing is raised.
void NotifySpecialAiCommand(std::uint32_t slot, std::int32_t command) {
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    IBattleServices& services = GetBattleServices();
    if (army == nullptr || !services.HasParagraphManager()) return;
    // Id 243 uses the bits 0x100 and 0x200, id 25 the pair two places higher, 0x400 and 0x800. The
    // value 32 marks other ids, which must leave before the shifts, as a shift by 32 would be
    // undefined.
    const std::uint32_t shift = army->m_algoId == 243 ? 0u : (army->m_algoId == 25 ? 2u : 32u);
    if (shift == 32u) return;
    const std::uint32_t leader = army->GetGroupLeaderCommand();
    if (leader == 0 && command == 1) services.RaiseParagraphTriggers(0x100u << shift);
    if (leader == 1 && command == 0) services.RaiseParagraphTriggers(0x200u << shift);
}
