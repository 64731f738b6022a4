// The hit evaluation every attackable kind shares, and the stage services it reaches:
// the damage of the battle units linked to a gimmick's id and the hit's sound.
#include "game/stage/GimmickBasic.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleDropRecord.h"
#include "game/data/GameParameterBlocks.h"
#include "game/main/Main.h"
#include "game/render/CameraManager.h"
#include "game/sound/SoundPlay.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>

namespace {

constexpr std::uint32_t kModelMaterialKind = 494;
constexpr std::uint32_t kArmies = 536;
constexpr std::uint32_t kPushBlock = 63;

float PushParameter(std::uint32_t element) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr && element < GameParameterBlocks::GetBlockSize(kPushBlock)
               ? static_cast<float>(blocks->Get(kPushBlock, element))
               : 0.0f;
}

// The power as whole damage, held to what an i32 carries; NaN deals none.
std::int32_t WholeDamage(float power) {
    if (!(power == power) || power <= 0.0f) return 0;
    return power >= 2147483520.0f ? 2147483520 : static_cast<std::int32_t>(power);
}

} // namespace

// Every army attached to the gimmick id loses the damage as dealt by the attacker and is
// defeated when nothing is left; whether any was hit.
bool MatchesGimmickSide(std::int32_t actorIndex, const CGimmickBasic& gimmick) {
    constexpr std::int32_t kActors = 316;
    constexpr std::uint32_t kAffectedSide = 60;
    if (actorIndex < 0 || actorIndex >= kActors || gimmick.group == nullptr || gimmick.group->definition == nullptr)
        return false;
    const std::uint8_t admits = gimmick.group->definition[kAffectedSide];
    // An actor without an active army stands on neither side: only "every actor" takes it.
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* army = battle != nullptr ? battle->GetActorArmy(static_cast<std::uint32_t>(actorIndex)) : nullptr;
    const std::int32_t side = army != nullptr && army->IsActive() ? army->GetSide() : 2;
    return admits == 1 || (admits == 2 && side == 0) || (admits == 3 && side == 1);
}

bool DamageGroupArmies(std::int32_t groupId, std::uint32_t attackerArmy, std::int32_t damage) {
    const CGimmickManager* gimmicks = CGimmickManager::Instance();
    if (gimmicks == nullptr || groupId < 0 || groupId >= static_cast<std::int32_t>(CGimmickManager::kIds) ||
        attackerArmy >= kArmies)
        return false;
    CArmy* attacker = GetArmyByIndex(attackerArmy);
    bool any = false;
    for (std::uint32_t k = 0; k < CGimmickManager::kUnitSlots; ++k) {
        const std::uint32_t unit = gimmicks->GetAttachedUnit(groupId, k);
        CArmy* member = unit < kArmies ? GetArmyByIndex(unit) : nullptr;
        if (member == nullptr || !member->IsActive()) continue;
        any = true;
        // A blow between two armies of one side deals nothing: a guard that strikes the
        // gate it stands behind (or an ally that does) neither wounds nor fells the guard,
        // and the gate, whose blows go to its guard, takes none either.
        if (attacker != nullptr && attacker->GetSide() == member->GetSide()) continue;
        const std::int64_t left = std::int64_t{member->GetHp()} - damage;
        (void)member->SetHp(left < 0 ? 0 : static_cast<std::int32_t>(left));
        if (member->GetHp() < 1) member->OnDefeated(attacker);
    }
    return any;
}

// The hit's sound for the struck object's material (kinds 5 and 11 have one), never from
// the AI's thread.
void PlayGimmickHitFeedback(const Vector4& position, std::uint32_t kind, std::uint32_t /*armyIndex*/) {
    constexpr std::uint32_t kKinds = 16, kSoundLimit = 78592;
    if (kind >= kKinds || IsAlgoUpdateThread()) return;
    const std::uint32_t sound = kind == 5 ? 1336u : kind == 11 ? 1337u : 0xFFFFFFFFu;
    if (sound < kSoundLimit) (void)PlaySEAt(sound, position, 60, nullptr, nullptr, 1.0f, 0, 1.0f);
    // The kinds' effects are all none; the effect seam plays them once it stands (issue 191).
}

std::int32_t CGimmickBasic::HitConditionBit(std::int32_t condition) {
    switch (condition) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    case 5: return 16;
    case 6: return 32;
    default: return -1;
    }
}

bool CGimmickBasic::TryHit(Vector4* out, std::int32_t actor, const SGimmickAttack* attack, const SStageObject* struck) {
    if (group == nullptr || group->definition == nullptr) return false;
    const std::int32_t needed = HitConditionBit(group->definition[CGimmickBasic::kDefinitionHitCondition]);
    if (needed < 0) return false;
    SGimmickAttack own{};
    const bool actorsOwn = attack == nullptr;
    if (actorsOwn) {
        if (!GetActorAttackInfo(actor, &own)) return false;
        attack = &own;
    }
    if (needed != 0 && (attack->attributes & needed) == 0) return false;
    if ((type == 10 || type == 40) && (attack->flags & 1u) == 0) return false;
    if (actorsOwn) {
        if (IsSingleHitAttackSpent(actor)) return false;
        MarkSingleHitAttackSpent(actor);
    }
    const std::int32_t damage = WholeDamage(attack->power);
    const bool toUnits = DamageGroupArmies(id, attack->team, damage);

    Vector4 d = attack->direction;
    const bool finite = std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
    if (!finite || (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)) d = Vector4{0.0f, 1.0f, 0.0f, d.w};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float lo = PushParameter(1), hi = PushParameter(2);
    float strength = static_cast<float>(damage) * PushParameter(3);
    strength = strength < lo ? lo : strength > hi ? hi : strength;
    const float scale = length > 0.0f ? strength / length : 0.0f;
    hitVector = Vector4{d.x * scale, d.y * scale, d.z * scale, std::isfinite(d.w) ? d.w : 0.0f};
    if (out != nullptr) *out = hitVector;

    if (!toUnits) {
        previousHp = hp;
        const float left = hp - static_cast<float>(damage);
        hp = left > 0.0f ? left : 0.0f;
    }
    if (CCameraManager* camera = CCameraManager::Get()) camera->Shake(0, 5, group->centre, 0.0f, 1);
    if (attack->player == 0 || attack->player == 1) SetPlayerLastTarget(static_cast<std::uint32_t>(attack->player), group->index);
    if (struck != nullptr && struck->definition != nullptr)
        PlayGimmickHitFeedback(attack->position, struck->definition[kModelMaterialKind],
                               CGimmickManager::Instance() != nullptr ? CGimmickManager::Instance()->GetAttachedUnit(id, 0)
                                                                      : CGimmickManager::kNoUnit);
    return true;
}
