// Sides, owners, players, the battle context and the actor kinds of units.
#include "game/action/core/UnitQueries.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/data/ModelResourceFixData.h"
#include "game/main/ExhibitionManager.h"
#include "source/system/FrameStep.h"

namespace {

// The three ranges do not overlap, and the -1 that KindOfActor gives for a null actor falls
// outside them all. A range test that passes therefore also proves the actor is not null.
bool IsUnitActorKind(std::int32_t kind) { return kind >= 0 && kind <= 23; }
bool IsObjectActorKind(std::int32_t kind) { return kind >= 47 && kind <= 76; }
bool IsWeaponActorKind(std::int32_t kind) { return kind >= 39 && kind <= 46; }

std::int32_t KindOfActor(const CVeskDataBase* actor) {
    return actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
}

// The owner of an attack or field object, or null.
const CVeskDataBase* ObjectOwner(const CVeskDataBase* actor) {
    // The cast is unchecked: call this only after IsObjectActorKind has accepted the actor's kind.
    return static_cast<const CVeskModuleStatusObject*>(actor->GetStatusModule())->ResolveOwnerActor();
}

// The unit slot of a unit actor, or 316.
std::uint32_t UnitSlotOfActor(const CVeskDataBase* actor) {
    const std::int32_t id = actor->GetStatusModule()->GetId();
    return id >= 0 && id < 316 ? static_cast<std::uint32_t>(id) : kNoUnitId;
}

std::uint32_t HostileMaskOfSide(std::uint32_t side) {
    std::uint32_t id = 0;
    std::uint32_t mask = 0;
    return GetActionWorld().GetSideRecord(side, &id, &mask) ? mask : 0;
}

// Bit 0 of the body-model record's flag byte gives a, bit 1 b; both 0 without the
// record or its table.
void BodyModelFlags(const CUnitKey& key, bool* a, bool* b, bool* bit3) {
    // Flags start from 0 when the table or record is missing, so the outputs are always written.
    // bit3 may be null for callers that need only a and b.
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    const CBodyModelResourceData* record =
        table != nullptr ? table->GetById(GetActionWorld().GetCostumeValue(key)) : nullptr;
    const std::uint8_t flags = record != nullptr ? record->attributes : 0;
    *a = (flags & 1u) != 0;
    *b = (flags & 2u) != 0;
    if (bit3 != nullptr) *bit3 = (flags & 8u) != 0;
}

// On false neither output is written, so callers set both to 0 beforehand.
bool ExhibitionState(std::uint32_t* mode, std::uint8_t* show) {
    if (!CExhibitionManager::IsActive()) return false;
    const CExhibitionManager* manager = CExhibitionManager::GetInstance();
    *mode = manager->GetMode();
    *show = manager->GetShowFlag();
    return true;
}

} // namespace

// The id is read as signed 16-bit: 0xFFFF becomes -1 and is refused, as is everything from 0x8000
// up.
bool IsValidUnitKeyForQuery(const CUnitKey& key) { return key.kind != 0xFF && static_cast<std::int16_t>(key.id) >= 0; }

std::uint32_t GetArmyIndexOfActor(const CVeskDataBase* actor) {
    const std::int32_t kind = KindOfActor(actor);
    const IActionWorld& world = GetActionWorld();
    if (IsUnitActorKind(kind)) return world.GetArmyIndexOfSlot(world.GetArmySlotOfUnit(UnitSlotOfActor(actor)));
    if (IsObjectActorKind(kind)) {
        // The call repeats on the owner, so an object owned by another object is followed until a
        // unit, an ownerless object or another kind ends the chain. Weapon kinds are not followed
        // here.
        const CVeskDataBase* owner = ObjectOwner(actor);
        return owner != nullptr ? GetArmyIndexOfActor(owner) : kNoArmySlot;
    }
    return kNoArmySlot;
}

std::uint32_t GetActorSide(const CVeskDataBase* actor) {
    const std::int32_t kind = KindOfActor(actor);
    if (IsUnitActorKind(kind)) {
        // The stored side is narrowed to 0, 1 or 2, where 2 means no side. Callers test for side <
        // 2 before they use it as an index or a shift.
        const std::int32_t side = static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule())->GetSide();
        return side == 0 || side == 1 ? static_cast<std::uint32_t>(side) : 2u;
    }
    if (IsObjectActorKind(kind)) {
        // An object whose owner is gone stands on no side.
        const CVeskDataBase* owner = ObjectOwner(actor);
        return owner != nullptr ? GetActorSide(owner) : 2u;
    }
    return 2;
}

std::uint32_t GetSideHostileMask(std::int32_t side) {
    return side == 0 || side == 1 ? HostileMaskOfSide(static_cast<std::uint32_t>(side)) : 0u;
}

// The types are resolved from side 0's hostile mask, whichever side the caller is on. If that mask
// is 2, type 2 gives ~2 & 3 = 1 and type 3 gives 2. Type 0 and unknown types match no side.
std::uint32_t GetSideMaskOfTargetType(std::int32_t type) {
    std::uint32_t id = 0;
    std::uint32_t side0 = 0;
    switch (type) {
    case 1: return 3;
    case 2: return GetActionWorld().GetSideRecord(0, &id, &side0) ? (~side0 & 3u) : 0u;
    case 3: return GetActionWorld().GetSideRecord(0, &id, &side0) ? side0 : 0u;
    default: return 0;
    }
}

// A unit uses its own side's mask. An object tries its stored target type first, then its stored
// side, and last its owner's side, so what was stored at spawn outranks the owner.
std::uint32_t GetActorHostileSideMask(const CVeskDataBase* actor) {
    const std::int32_t kind = KindOfActor(actor);
    if (IsUnitActorKind(kind)) {
        const std::uint32_t side = GetActorSide(actor);
        return side < 2 ? HostileMaskOfSide(side) : 0u;
    }
    if (!IsObjectActorKind(kind)) return 0;
    // The object's target type and side word, as its spawn stored them.
    const auto* status = static_cast<const CVeskModuleStatusObject*>(actor->GetStatusModule());
    // Type 0 also ends the search here, with an empty mask; only a value outside 0..3 goes on to
    // the side word.
    if (status->m_statusValueC >= 0 && status->m_statusValueC <= 3) return GetSideMaskOfTargetType(status->m_statusValueC);
    if (status->m_statusValueD == 0 || status->m_statusValueD == 1) return GetSideHostileMask(status->m_statusValueD);
    const CVeskDataBase* owner = ObjectOwner(actor);
    if (owner == nullptr || !owner->IsInitialized()) return 0;
    const std::uint32_t side = GetActorSide(owner);
    return side < 2 ? HostileMaskOfSide(side) : 0u;
}

// The test has a direction: it asks whether the other's side is in the actor's mask, not the
// reverse. With mask 2, an actor on side 1 matches since 1 << 1 is 2, while one on side 2 is never
// a match.
bool IsActorHostileTo(const CVeskDataBase* actor, const CVeskDataBase* other) {
    if (actor == nullptr || other == nullptr) return false;
    const std::uint32_t side = GetActorSide(other);
    return side < 2 && (GetActorHostileSideMask(actor) & (1u << side)) != 0;
}

// Hostility is judged from player 0's actor towards this one. If that player has no actor,
// IsActorHostileTo gets null and the answer is false.
bool IsActorEnemyOfPlayer(const CVeskDataBase* actor) {
    if (actor == nullptr || TestStateFlags(actionflags::kStageWorldInactive)) return false;
    std::uint32_t mode = 0;
    std::uint8_t show = 0;
    if (ExhibitionState(&mode, &show) && mode != 2 && show == 0) return false;
    const std::int32_t kind = KindOfActor(actor);
    // These kinds are never reported as enemies, whatever their side.
    if ((kind >= 5 && kind <= 8) || (kind >= 25 && kind <= 33)) return false;
    return IsActorHostileTo(GetActorById(static_cast<std::int32_t>(GetPlayerUnitId(0))), actor);
}

std::uint32_t GetPlayerUnitId(std::uint32_t player) {
    std::uint32_t slot = kNoUnitId;
    if (GetActionWorld().GetPlayerUnitSlot(player, &slot)) return slot;
    // While views are being prepared, a player without a unit slot gets a fixed one: 1 for player
    // 1 and 0 for any other number.
    if (CExhibitionManager::IsPreparingViews()) return player == 1 ? 1u : 0u;
    return kNoUnitId;
}

std::uint32_t GetPlayerCount() {
    std::uint32_t count = 0;
    return GetActionWorld().GetPlayerCount(&count) ? count : 0u;
}

std::int32_t GetControllingPlayerOfUnit(std::int32_t unitSlot) {
    CUnitKey key;
    if (unitSlot < 0 || unitSlot >= 316 || !GetActionWorld().GetUnitKeyOfUnit(static_cast<std::uint32_t>(unitSlot), &key)) {
        return -1;
    }
    return GetActionWorld().GetControllingPlayerIndex(key);
}

namespace {

// Returns a player index, not a mask. The player-controlled bit is tested first, so an actor with
// both bits belongs to player 0.
std::int32_t PlayerBitOf(const CVeskDataBase* actor) {
    const std::uint64_t state = actor->GetStatusModule()->GetState();
    if ((state & actorstate::kPlayerControlled) != 0) return 0;
    if ((state & actorstate::kSecondPriority) != 0) return 1;
    return -1;
}

// One step along the owner link; null for kinds without one. The rider of kind 10 and
// the link of kind 24 come with the pairs, which hold none yet.
const CVeskDataBase* OwnerLinkOf(const CVeskDataBase* actor) {
    const std::int32_t kind = KindOfActor(actor);
    if (IsWeaponActorKind(kind)) {
        return ResolveActorHandle(static_cast<const CVeskModuleStatusWeaponCommon*>(actor->GetStatusModule())->m_owner);
    }
    if (IsObjectActorKind(kind)) return ObjectOwner(actor);
    return nullptr;
}

} // namespace

// The actor's own state decides first; an owner is asked only if neither player bit is set. On
// false, player holds -1.
bool GetControllingPlayerOfActor(const CVeskDataBase* actor, std::int32_t* player) {
    *player = -1;
    if (actor == nullptr) return false;
    std::int32_t bit = PlayerBitOf(actor);
    if (bit < 0) {
        const CVeskDataBase* link = OwnerLinkOf(actor);
        if (link == nullptr) return false;
        const std::int32_t linkKind = KindOfActor(link);
        // These two kinds stand between the actor and the one in control, so one more step is
        // tried. If it leads nowhere, the link itself is asked.
        if (linkKind == 10 || linkKind == 24) {
            const CVeskDataBase* next = OwnerLinkOf(link);
            if (next != nullptr) link = next;
        }
        bit = PlayerBitOf(link);
    }
    *player = bit;
    return bit >= 0;
}

// 0 and 1 are the two groups of ids within arms keys; -1 covers actors that are no units, other
// key kinds and unlisted ids.
std::int32_t GetMountKind(const CVeskDataBase* actor) {
    if (!IsUnitActorKind(KindOfActor(actor))) return -1;
    const CUnitKey& key = static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule())->m_unitKey;
    if (key.kind != CUnitKey::kArms) return -1;
    if (key.id == 1 || key.id == 4 || key.id == 5) return 1;
    if (key.id == 0 || key.id == 2 || key.id == 3) return 0;
    return -1;
}

namespace {
// field must be 0 or 1, as it indexes the two army slots directly. Both are fetched in one call,
// and the chosen one is checked before its actor is looked up.
CVeskDataBase* PlayerLinkedActor(std::uint32_t field) {
    std::uint32_t armies[2] = {kNoArmySlot, kNoArmySlot};
    const IActionWorld& world = GetActionWorld();
    if (!world.GetPlayerArmyFields(0, &armies[0], &armies[1]) || armies[field] >= kNoArmySlot) return nullptr;
    return GetActorById(world.GetArmyActorId(armies[field]));
}
} // namespace

CVeskDataBase* GetPlayerLinkedActorA() { return PlayerLinkedActor(0); }
CVeskDataBase* GetPlayerLinkedActorB() { return PlayerLinkedActor(1); }

bool IsSpecialScenarioActive() {
    const IActionWorld& world = GetActionWorld();
    // The scenario id is read only once a battle environment is known to exist.
    if (!world.HasBattleEnv()) return false;
    const std::int32_t id = world.GetScenarioId();
    if (id != 5 && id != 50 && id != 51 && id != 457 && id != 491) return false;
    std::uint32_t mode = 0;
    std::uint8_t show = 0;
    const bool active = ExhibitionState(&mode, &show);
    if (active && mode == 2) return false;
    // Without an exhibition the scenario id alone decides; during one, the show flag must be set
    // as well, and mode 2 has already been ruled out.
    return !active || show != 0;
}

bool IsBattleFlag51or52Set() {
    std::uint64_t flags = 0;
    return GetActionWorld().GetBattleEnvFlags(&flags) && (flags & ((std::uint64_t{1} << 51) | (std::uint64_t{1} << 52))) != 0;
}

// The phase runs from 0 to 59 and passes while below the scaled step. With step 1 and scale 1 only
// phase 0 passes; with step 2 phases 0 and 1 do, so a counter moving by two still hits one of them
// each round. At scale 0 it never passes.
bool IsOncePerSecondPulse() {
    const float phase = static_cast<float>(GetTimeStateFrameCount() % 60);
    return phase < static_cast<float>(GetFrameStep()) * GetActionTimeState().currentScale;
}

bool IsExhibitionRunning() {
    std::uint32_t mode = 0;
    std::uint8_t show = 0;
    return ExhibitionState(&mode, &show) && mode != 2 && show == 0;
}

bool HasPartsBodyModel(const CUnitKey& key) {
    if (!IsValidUnitKeyForQuery(key)) return false;
    bool a = false;
    bool b = false;
    BodyModelFlags(key, &a, &b, nullptr);
    return a;
}

// Keys under player control or with a party slot up to 3 get kind 0 or 1. Otherwise class 0 starts
// at 12 and classes 1 and 2 at 16, plus 2 for flag a and 1 for b: class 1 with both gives 16 + 3 =
// 19. Class 4 and the remaining classes ignore the flags.
std::int32_t SelectBattleUnitKind(const CUnitKey& key) {
    if (!IsValidUnitKeyForQuery(key)) return -1;
    const IActionWorld& world = GetActionWorld();
    const std::int32_t typeClass = world.GetUnitTypeClass(key);
    if (typeClass < 0) return -1;
    bool a = false;
    bool b = false;
    BodyModelFlags(key, &a, &b, nullptr);
    if (world.IsPlayerControlledUnitKey(key) || key.partySlot <= 3) return a ? 1 : 0;
    const std::int32_t ab = (a ? 2 : 0) + (b ? 1 : 0);
    switch (typeClass) {
    case 0: return 12 + ab;
    case 1:
    case 2: return 16 + ab;
    case 4: return 10;
    default: return 16;
    }
}

std::int32_t SelectVariantUnitKind(const CUnitKey& key) {
    if (!IsValidUnitKeyForQuery(key)) return -1;
    bool a = false;
    bool b = false;
    BodyModelFlags(key, &a, &b, nullptr);
    // Gives 5 or 6 under player control and 7 or 8 otherwise, the higher of each pair for flag a.
    return (a ? 1 : 0) + (GetActionWorld().IsPlayerControlledUnitKey(key) ? 5 : 7);
}

std::int32_t SelectSimpleUnitKind(const CUnitKey& key) {
    if (!IsValidUnitKeyForQuery(key)) return -1;
    bool a = false;
    bool b = false;
    BodyModelFlags(key, &a, &b, nullptr);
    return 22 + (a ? 1 : 0);
}

std::int32_t SelectCrowdUnitKind(const CUnitKey& key) {
    if (!IsValidUnitKeyForQuery(key)) return -1;
    // Key kinds 1 and 2 give 38, all others 36. The body model is not consulted.
    return key.kind == 0 || key.kind > 2 ? 36 : 38;
}

// Replaces the kind only if bit 3 of the body-model flags is set: 21 for a listed kind, 20 for the
// rest. Since 21 is listed and 20 is not, a second pass changes nothing.
std::int32_t AdjustBattleUnitKind(const CUnitKey& key, std::int32_t kind) {
    if (!IsValidUnitKeyForQuery(key)) return -1;
    bool a = false;
    bool b = false;
    bool bit3 = false;
    BodyModelFlags(key, &a, &b, &bit3);
    if (!bit3) return kind;
    // The kinds the selectors above reach by adding for flag a (1, 6, 8, 14, 15, 18, 19 and 23)
    // are all listed, so that distinction survives as 21 against 20. A new kind of that sort must
    // be added here or it turns into 20.
    static constexpr std::int32_t kKeepKinds[] = {1, 4, 6, 8, 14, 15, 18, 19, 21, 23, 27, 30, 33, 35, 37, 42, 43, 44};
    for (std::int32_t listed : kKeepKinds) {
        if (kind == listed) return 21;
    }
    return 20;
}
