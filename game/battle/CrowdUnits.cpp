/*
 * Runs crowds of one monster type through their life: SpawnMob takes the first free slot of the
 * battle world and lets Setup fill it, UpdateEngagement watches for the player, and BreakUp turns
 * the members into battle units. Member places are never stored; GetMemberPosition derives them
 * from one offset table that all crowds share, so FillCrowdOffsetTable has to run before places
 * are asked for. The stat getters read the monster's unit type at each call, while hit points live
 * in the crowd as a single pool. A cleared active flag is what makes a slot free again.
 */
#include "game/battle/CrowdUnits.h"

#include "game/battle/AlgArmy.h"

#include "engine/math/MathVector.h"
#include "game/action/core/ActorSpawning.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/MonsterFixData.h"
#include "source/system/Random.h"

namespace {

Vector4 g_crowdOffsets[CMob::kMaxMembers];

// Without the parameter blocks each word reads as 0, so the distances and heights built on it
// shrink to nothing rather than fail.
std::int32_t CrowdWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(61, word) : 0;
}

// The cast of a null type is null too, so callers need one test for both a missing type and one of
// another class.
const CBattleUnitType* CrowdBattleType(const CMob& mob) { return dynamic_cast<const CBattleUnitType*>(mob.GetUnitType()); }

std::int32_t ClampCrowdStat(std::int32_t v) { return v < 0 ? 0 : (v > 9999 ? 9999 : v); }

} // namespace

// Entry 0 stays at the centre, which makes member 0 stand on the crowd's own position and gives
// GetCrowdOffset a neutral entry for an index out of range.
void FillCrowdOffsetTable() {
    g_crowdOffsets[0] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::int32_t i = 1; i < CMob::kMaxMembers; ++i) {
        // x drawn before z.
        const float x = RandomSigned(1000.0f);
        const float z = RandomSigned(1000.0f);
        g_crowdOffsets[i] = {x, 0.0f, z, 1.0f};
    }
}

const Vector4& GetCrowdOffset(std::uint32_t member) { return g_crowdOffsets[member < CMob::kMaxMembers ? member : 0]; }

// The assignment puts back the member defaults, index -1 among them, so the index must be written
// after it.
void CMob::Reset(std::uint32_t index) {
    *this = CMob{};
    m_index = static_cast<std::int32_t>(index);
}

// Both checks come before the first write, so a refused call leaves the slot as it was and still
// free.
bool CMob::Setup(const Vector4& position, float direction, std::uint32_t monsterId, std::int32_t memberCount) {
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* record = monsters != nullptr && monsterId < 200 ? monsters->GetById(static_cast<std::int32_t>(monsterId)) : nullptr;
    // A crowd without members would divide its pool by zero when it breaks up.
    if (record == nullptr || memberCount < 1 || memberCount > kMaxMembers) return false;
    m_position = position;
    m_direction = direction;
    const CBattle* world = CBattle::GetInstance();
    m_area = world != nullptr ? world->GetAreaIndexAtXZ(position, true) : 160;
    m_monsterId = static_cast<std::int32_t>(monsterId);
    m_memberCount = memberCount;
    // The product is made in 64 bits: 100 members of 300 hit points give 30000, but 256 members of
    // 10000000 would pass the 32-bit limit and are held at 0x7FFFFFFF.
    const std::int64_t hp = static_cast<std::int64_t>(memberCount) * record->maxHp;
    m_hp = m_maxHp = static_cast<std::int32_t>(hp > 0x7FFFFFFF ? 0x7FFFFFFF : hp);
    const std::int32_t base = record->Word(11);
    for (float& offset : m_heightOffsets) offset = 0.0f;
    if (base > 0) {
        const float h = static_cast<float>(CrowdWord(3) + base);
        // With a spread each of the eight entries draws its own height above h; otherwise all
        // eight are h. A base of 0 or less skips this and keeps the crowd on the ground.
        const bool spread = record->bytes72to74[2] == 2;
        for (float& offset : m_heightOffsets) offset = spread ? h + RandomFloat(static_cast<float>(record->Word(12))) : h;
    }
    // Assigned rather than or-ed in, so removal or hold bits of the slot's former crowd do not
    // carry over.
    m_flags = kActiveFlag;
    return true;
}

// Turns the member's table offset by the crowd's direction, adds it to the centre on x and z, then
// takes the terrain height at that new place. Members share eight height offsets in rotation:
// member 10 uses entry 2. The early return gives the centre with its stored y, without a terrain
// lookup.
Vector4 CMob::GetMemberPosition(std::int32_t member) const {
    if (member < 0 || member >= m_memberCount) return m_position;
    Vector4 turned;
    (void)Vector4RotateY(&turned, &g_crowdOffsets[member], m_direction);
    Vector4 at = {m_position.x + turned.x, 0.0f, m_position.z + turned.z, 1.0f};
    at.y = GetBattleServices().GetTerrainHeight(at.x, at.z) + m_heightOffsets[static_cast<std::uint32_t>(member) % 8];
    return at;
}

// The id is cut to 16 bits, so the -1 of an unset crowd would turn into 65535; GetUnitType tests
// the range before it asks for the key.
CUnitKey CMob::GetActorKey() const { return CUnitKey::Make(static_cast<std::uint16_t>(m_monsterId), CUnitKey::kEnemyMonster); }

const CUnitType* CMob::GetUnitType() const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr || m_monsterId < 0 || m_monsterId >= 200) return nullptr;
    return types->FindUnitType(GetActorKey());
}

std::int32_t CMob::GetStatA() const {
    const CBattleUnitType* type = CrowdBattleType(*this);
    return type != nullptr ? ClampCrowdStat(type->GetStatA()) : 0;
}
std::int32_t CMob::GetStatB() const {
    const CBattleUnitType* type = CrowdBattleType(*this);
    return type != nullptr ? ClampCrowdStat(type->GetStatB()) : 0;
}
std::int32_t CMob::GetStatC() const {
    const CBattleUnitType* type = CrowdBattleType(*this);
    return type != nullptr ? ClampCrowdStat(type->GetStatC()) : 0;
}
std::int32_t CMob::GetUnitTypeValueA() const {
    const CBattleUnitType* type = CrowdBattleType(*this);
    return type != nullptr ? type->GetValueA() : 0;
}
std::int32_t CMob::GetResistance(std::uint32_t id) const {
    const CBattleUnitType* type = CrowdBattleType(*this);
    return type != nullptr ? type->GetResistance(id) : 0;
}

// Summed in 64 bits so that neither end can wrap. With 100 of 500 left, +600 gives 500 and -150
// gives -50.
std::int32_t CMob::AddHp(std::int32_t delta) {
    std::int64_t hp = static_cast<std::int64_t>(m_hp) + delta;
    if (hp > m_maxHp) hp = m_maxHp;
    if (hp < INT32_MIN) hp = INT32_MIN;
    m_hp = static_cast<std::int32_t>(hp);
    return m_hp;
}

// Spawns first and shares out afterwards, because the share depends on how many units really got a
// slot.
void CMob::BreakUp() {
    const CBattleUnitType* type = CrowdBattleType(*this);
    CBattle* world = CBattle::GetInstance();
    std::uint32_t collected[kMaxMembers];
    std::int32_t count = 0;
    const IBattleServices& services = GetBattleServices();
    // Without a type or a world no unit is spawned, yet the crowd is still freed at the end.
    for (std::int32_t j = 0; j < m_memberCount && type != nullptr && world != nullptr; ++j) {
        SSpawnRequest request;
        request.side = 1;
        request.key = type->GetKey();
        request.position = GetMemberPosition(j);
        request.position.y -= static_cast<float>(type->GetValueB());
        request.facing = m_direction;
        // The first place is kept so that the tries widen around the member's own spot instead of
        // drifting from one try to the next.
        const Vector4 first = request.position;
        // A cell value of 30000 or more rejects the place. Up to 199 tries follow, the range
        // growing by 15 each time (150 at the tenth); if none fits, the last one is used. The y of
        // the first place is kept throughout.
        for (std::int32_t k = 1; k < 200 && services.GetAreaCellValue(request.position.x, request.position.z) >= 30000.0f; ++k) {
            request.position.x = first.x + RandomSigned(15.0f * static_cast<float>(k));
            request.position.z = first.z + RandomSigned(15.0f * static_cast<float>(k));
        }
        const std::uint32_t slot = SpawnUnit(request);
        if (slot < CBattle::kArmyCount) collected[count++] = slot;
    }
    // The pool is divided by the units made, not by the member count: 900 points over 8 spawned
    // units give 112 each, the remainder being dropped. The body runs only with count above 0, so
    // the division has a divisor. All of them follow the first slot collected.
    for (std::int32_t i = 0; i < count; ++i) {
        CArmy& army = world->GetArmy(collected[i]);
        if (!army.IsActive() || !army.IsOnSide()) continue;
        (void)army.SetHp(m_hp / count);
        army.SetFollowSlot(collected[0]);
    }
    if (m_index >= 0 && m_index < static_cast<std::int32_t>(kCount) && IsActive()) m_flags = 0;
}

// BreakUp clears the flags of a crowd in a valid slot, so the removal branch below does not
// destroy the same actor a second time.
void CMob::UpdateEngagement() {
    if (!IsActive()) return;
    // The crowd's one actor goes with it; its units bring their own.
    const std::uint32_t index = static_cast<std::uint32_t>(m_index);
    if (IsMobNearPlayer(*this)) {
        BreakUp();
        DestroyMobActor(index);
    }
    if ((m_flags & kRemovalFlag) != 0) {
        m_flags = 0;
        DestroyMobActor(index);
    }
}

std::int32_t CMob::GetMoveStat() const {
    const CBattleUnitType* type = CrowdBattleType(*this);
    return type != nullptr ? type->GetMoveStat() : 0;
}

// Distance is taken on x and z only and compared squared, which saves a root: a reach of 1000
// takes in dx 600, dz 800 exactly. Without a world, a player manager or the player's unit the
// answer is false, so crowds stay whole.
bool IsMobNearPlayer(const CMob& mob) {
    const CBattle* world = CBattle::GetInstance();
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CArmy* player = world != nullptr && players != nullptr ? world->GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
    if (player == nullptr) return false;
    const float dx = mob.GetPosition().x - player->GetPosition().x;
    const float dz = mob.GetPosition().z - player->GetPosition().z;
    const float reach = static_cast<float>(CrowdWord(7));
    if (dx * dx + dz * dz <= reach * reach) return true;
    // Near by the field's routes though far in a straight line.
    const std::int32_t limit = CrowdWord(9);
    // A negative limit would become a huge unsigned cost and let every route pass, hence the 0.
    return IsAreaWithinRouteCostA(player->GetAreaIndex(), mob.GetAreaIndex(), 2, static_cast<std::uint32_t>(limit < 0 ? 0 : limit));
}

CMob* GetMobUnit(std::uint32_t index) {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetMob(index) : nullptr;
}

// The caller's height is replaced by the field's cell value. Setup's refusal depends on the
// monster and the member count, not on the slot, so a bad request goes through the free slots and
// ends in -1.
std::int32_t SpawnMob(const Vector4& position, float direction, std::uint32_t monsterId, std::int32_t memberCount) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || monsterId >= 200) return -1;
    Vector4 at = position;
    at.y = GetBattleServices().GetAreaCellValue(at.x, at.z);
    for (std::uint32_t i = 0; i < CMob::kCount; ++i) {
        CMob* mob = world->GetMob(i);
        if (mob->IsActive()) continue;
        if (!mob->Setup(at, direction, monsterId, memberCount)) continue;
        // Its crowd mover takes it on.
        if (CAlgManager* ai = GetAlgManager()) ai->GetMob(i)->Bind(i);
        return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Only the flags are cleared; the crowd's actor is not touched here, unlike in UpdateEngagement.
bool RemoveMob(std::uint32_t index) {
    CMob* mob = GetMobUnit(index);
    if (mob == nullptr || !mob->IsActive()) return false;
    return mob->Deactivate();
}

const CAlgoFixData* CMob::GetAlgoFixData() const {
    const auto* type = dynamic_cast<const CBattleUnitType*>(GetUnitType());
    return type != nullptr ? type->GetAlgoFixData() : nullptr;
}
