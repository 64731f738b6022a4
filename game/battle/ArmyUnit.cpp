/*
 * Carries one CArmy record through its life: clearing it, binding it to a unit type, placing it,
 * changing its HP and gauge, moving it and taking it off the field. Reset has to come before
 * Place, which adds bits to flags it expects to be empty and then enters the unit in its type, the
 * battle's unit list, its side and the unit grid. ApplyMove keeps the grid in step with the
 * position, and RemoveFromField undoes those entries. HP changes made through AddHp and SetHp also
 * reach the units on the battle's shared HP list.
 */
#include "game/battle/ArmyHpRegained.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/RegularCall.h"
#include "game/battle/UnitCodes.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BattleFixData.h"
#include "game/data/BonusValues.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/MonsterFixData.h"
#include "source/system/Random.h"

#include <atomic>
#include <cmath>

namespace {

// Words of parameter block 2. The rate and others words are percentages, and the ramp word is the
// number of activations over which AddGaugePoints slides to the full rate.
constexpr std::uint32_t kGaugeBlock = 2;
constexpr std::uint32_t kGaugeSizeWord = 112;
constexpr std::uint32_t kGaugeRateWord = 123;
constexpr std::uint32_t kGaugeRampWord = 124;
constexpr std::uint32_t kGaugeOthersWord = 135;
// While this is set AddGaugePoints returns the gauge unchanged, which also stops SetGaugeLevel.
constexpr std::uint64_t kGaugeLockedFlag = 1ull << 37;
constexpr std::uint32_t kSharesHpFlag2 = 1u << 11;
constexpr std::uint32_t kCommanderFlag2 = 1u << 0;
// Keeps a unit out of the grid's bookkeeping. RemoveFromField sets it, CBattle::ActivateUnit
// clears it, and Place and ApplyMove test it.
constexpr std::uint64_t kDetachedFlag = 1ull << 1;
constexpr std::uint64_t kRemovedFlag = 1ull << 6;

// Per army slot; added to from the AI thread's heals as from the step's.
std::atomic<std::int32_t> g_hpRegained[CBattle::kArmyCount];

std::int32_t ArmyParameter(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Without parameter blocks a word reads as 0. The gauge size is then 0 too, and ResetGauge
    // sets a maximum of 0.
    return blocks != nullptr ? blocks->Get(kGaugeBlock, word) : 0;
}

// Completes a unit's removal once it is marked removed from the records.
void CompleteUnitRemoval(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    CArmy* army = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    // The call carries just a slot number, so the unit is looked up again when it runs. A unit
    // that is gone, on neither side or not marked by flag 6 is left alone.
    if (army == nullptr || !army->IsActive() || static_cast<std::uint32_t>(army->GetSide()) > 1) return;
    if ((army->GetFlags() & kRemovedFlag) == 0) return;
    army->RemoveFromBattle();
}

} // namespace

std::int32_t GetArmyHpRegained(std::uint32_t slot) {
    // Relaxed order is enough because the counter stands alone; no other data is published through
    // it.
    return slot < CBattle::kArmyCount ? g_hpRegained[slot].load(std::memory_order_relaxed) : 0;
}

// kNoSlot keeps the current slot number, while another value renames the record. RemoveFromField
// needs the old side, position and registration id, so a unit still on the field has to be taken
// off before they are wiped here. The actor id is not written; SetupSpawnedUnit clears it
// separately.
void CArmy::Reset(std::uint32_t slot) {
    if (slot != kNoSlot) m_slot = slot;
    if (m_slot < CBattle::kArmyCount) g_hpRegained[m_slot].store(0, std::memory_order_relaxed);
    // A record's army index is its own place among the battle's records: the unit-slot
    // table leads an actor to it, and the AI's army records and the actor layer's army
    // queries are looked up by it. Left unset, no actor would find its AI army.
    m_armyIndex = m_slot;
    m_position = m_homePosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_key = CUnitKey{};
    m_unitType = nullptr;
    m_navMode = 0;
    // Side 2 means on neither side, as the tests against 1 in this code expect, and area 160 below
    // means no area.
    m_side = 2;
    ClearConditionTotals();
    m_areaIndex = 160;
    m_direction = 0.0f;
    m_flags.store(0, std::memory_order_relaxed);
    m_flags2 = 0;
    m_hp.store(0, std::memory_order_relaxed);
    m_maxHp = 0;
    m_mp.store(0, std::memory_order_relaxed);
    m_maxMp = 0;
    m_secondHp = m_secondMp = m_previousHp = m_previousMp = 0.0f;
    m_gauge.store(0, std::memory_order_relaxed);
    // A stand-by maximum until Place calls ResetGauge, which reads the real size from the
    // parameters.
    m_gaugeMax = 9999;
    m_activationCount = 0;
    m_heightOffset = 0;
    m_registrationId = 0xFFFFFFFFu;
    m_placementRecord = -1;
    m_placementPoint = {0.0f, 0.0f, 0.0f, 0.0f};
    m_waveIndex = m_spawnPointIndex = m_squadIndex = m_spawnValue = m_linkIndex = m_linkedGimmick = -1;
    m_scenarioValue = 0;
    m_controllerLinkSlot = m_followSlot = m_killerSlot = m_reviverSlot = kNoSlot;
    m_counterBase = 100;
    m_charges = m_chargeMax = 0;
    m_mpFraction = 0.0f;
    m_damageRatePercent = 0;
    m_perFrameWord = m_exposure = 0;
    m_deathDelay = 0;
    m_idle[0] = m_idle[1] = 0;
    m_stuckTimer = 0;
    m_proximityTimer = 0;
    m_lastArea = 160;
    m_sizeRate = 1.0f;
    m_attackTimer = 0.0f;
    m_pendingAttackMotion = -1;
    m_attackPhaseFlags = 0;
    for (std::int16_t& word : m_bonusWords) word = 0;
    m_freePosition = m_openGroundPosition = m_position;
    for (SUnitTimer& timer : m_timers) timer.Stop();
    m_secondFlags.store(0, std::memory_order_relaxed);
    m_warpPoint = -1;
    m_comboCount = 0;
    m_comboPause = m_reengageTimer = 0;
    ResetHitCounters();
    m_breakCount = 0;
    m_breakMax = 0x7FFFFFFF;
    m_breakRatio = m_previousBreakRatio = 0.0f;
    m_attackSizePercent = 0;
    m_auraInterval = 0.0f;
    ClearFacingRequest();
    ClearRequestedInput();
    m_holdTimer = m_fillTimer = 0;
    for (std::uint32_t i = 0; i < 2; ++i) m_hpHistory[i] = m_mpHistory[i] = m_gaugeHistory[i] = 0;
}

// Decides in AddGaugePoints whether gained points count in full or at the percentage for other
// party members.
bool CArmy::IsPlayerControlled() const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    return IsPartyMember() && types != nullptr && types->IsPlayerControlledUnitKey(m_key);
}

void CArmy::SetMaxHp(std::int32_t value) {
    // The commander cap is looked at before the family cap: 1500 stays 1500 for a commander,
    // becomes 999 for another family unit and stays 1500 for the rest, whose cap is 999999. The
    // commander bit must therefore be set before this is called.
    const std::int32_t cap = (m_flags2 & kCommanderFlag2) != 0 ? 9999 : (IsFamily() ? 999 : 999999);
    m_maxHp = value < 0 ? 0 : (value > cap ? cap : value);
    // The current HP is set again so that it is measured against the new maximum. Raising the
    // maximum does not refill it. m_secondHp is likewise only ever lowered here.
    SetOwnHp(GetHp());
    if (m_secondHp > static_cast<float>(m_maxHp)) m_secondHp = static_cast<float>(m_maxHp);
}

// Applies op to the other living members of the shared HP list and leaves this unit to the caller.
// A unit without the sharing bit returns at once, so AddHp and SetHp can call it for both kinds.
template <typename Op>
void CArmy::ForSharedHpMembers(Op op) {
    if ((m_flags2 & kSharesHpFlag2) == 0) return;
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    FixedArray<std::uint32_t>& members = world->GetSharedHpUnits();
    for (std::int32_t i = 0; i < members.GetCount(); ++i) {
        CArmy* member = world->GetArmyOrNull(members.Get(i));
        if (member == nullptr || member == this || !member->IsAlive()) continue;
        // Straight on the member's own hit points: members share too, and going through
        // their sharing again would recurse without end.
        op(*member);
    }
}

std::int32_t CArmy::AddHp(std::int32_t amount) {
    const std::int32_t before = GetHp();
    AddOwnHp(amount);
    // Books the HP really gained, not the amount asked for: a heal of 30 that lifts the unit from
    // 90 to 100 adds 10. Damage is not booked, and the heal passed on to sharing members below is
    // not added to their tallies here.
    if (amount > 0 && m_slot < CBattle::kArmyCount) g_hpRegained[m_slot].fetch_add(GetHp() - before, std::memory_order_relaxed);
    ForSharedHpMembers([amount](CArmy& member) { member.AddOwnHp(amount); });
    return GetHp();
}

std::int32_t CArmy::SetHp(std::int32_t value) {
    SetOwnHp(value);
    // Members receive the same value, not the same change, so their HP is drawn together again.
    // Code that must not spread, such as Place, calls SetOwnHp instead.
    ForSharedHpMembers([value](CArmy& member) { member.SetOwnHp(value); });
    return GetHp();
}

bool CArmy::JoinSharedHp() {
    CBattle* world = CBattle::GetInstance();
    if (!IsAlive() || (m_flags2 & kSharesHpFlag2) != 0 || world == nullptr || m_slot >= kNoSlot) return false;
    FixedArray<std::uint32_t>& members = world->GetSharedHpUnits();
    // The bit is set only after the list took the slot, so a failed Add leaves the unit outside
    // the sharing on both counts.
    if (!members.Add(m_slot)) return false;
    m_flags2 |= kSharesHpFlag2;
    const CArmy* first = world->GetArmyOrNull(members.Get(0));
    // The newcomer takes over the first member's state: if that one has 300 of 500, this unit gets
    // a maximum of 500 and 300 HP. The maximum goes first, so that the old one cannot hold the HP
    // down. If the first member is dead, the unit keeps its own values.
    if (first != nullptr && first != this && first->IsAlive()) {
        SetMaxHp(first->GetMaxHp());
        SetOwnHp(first->GetHp());
    }
    return true;
}

std::int32_t CArmy::GetGaugeSize() { return ArmyParameter(kGaugeSizeWord); }

std::int32_t CArmy::GetGaugePointsForLevel(std::int32_t level) {
    if (level <= 0) return 0;
    const std::int32_t g = GetGaugeSize();
    // Thresholds: G - 1 for level 1, then G for each level above.
    const std::int32_t threshold = level == 1 ? g - 1 : g;
    return threshold + 1;
}

void CArmy::ResetGauge() {
    // A negative size counts as 0. The gauge is emptied as well, so a starting gauge has to be
    // written after this call.
    m_gaugeMax = GetGaugeSize() < 0 ? 0 : GetGaugeSize();
    m_gauge.store(0, std::memory_order_relaxed);
}

// Scales the points by who earns them, by how often the unit has been activated and by its bonus,
// then clamps the result. Negative points take the same path. Units outside the party get nothing.
std::int32_t CArmy::AddGaugePoints(std::int32_t points) {
    if ((GetFlags() & kGaugeLockedFlag) != 0 || !IsPartyMember()) return GetGauge();
    std::int64_t wide = points;
    if (!IsPlayerControlled()) wide = wide * ArmyParameter(kGaugeOthersWord) / 100;
    const double full = ArmyParameter(kGaugeRateWord) / 100.0;
    const std::int32_t ramp = ArmyParameter(kGaugeRampWord);
    // Slides from 1.0 at no activations to the full rate at ramp. With a full rate of 0.5 and a
    // ramp of 4, two activations give -0.5 * 2 / 4 + 1 = 0.75. A ramp of 0 goes straight to the
    // full rate, so the division is not reached.
    const double base = m_activationCount < ramp ? (full - 1.0) * m_activationCount / ramp + 1.0 : full;
    const CUnitType* type = GetUnitType();
    const CBonusValues* bonuses = type != nullptr ? type->GetBonusValues(m_key.partySlot) : nullptr;
    // A bonus value of 20 adds 0.2 to the rate.
    const double rate = base + 0.01 * (bonuses != nullptr ? bonuses->GetInt(10) : 0);
    // Rounding up means that a small positive gain still counts: 10 points at 0.75 are 7.5 and add
    // 8. A loss of 7.5 takes away 7.
    std::int64_t gauge = GetGauge() + static_cast<std::int64_t>(std::ceil(rate * static_cast<double>(wide)));
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t level = env != nullptr ? env->GetMaxGaugeLevel() : 0;
    const std::int64_t cap = GetGaugePointsForLevel(level);
    // The cap of the highest allowed level comes first, then the unit's own maximum, then zero.
    // Without a battle environment the level is 0, which makes the cap 0 and empties the gauge.
    if (gauge > cap) gauge = cap;
    if (gauge > m_gaugeMax) gauge = m_gaugeMax;
    if (gauge < 0) gauge = 0;
    SetGauge(static_cast<std::int32_t>(gauge));
    return GetGauge();
}

void CArmy::SetGaugeLevel(std::int32_t level) {
    // A level outside the five the table holds asks nothing.
    if (level < 0 || level > 4) return;
    const std::int32_t needed = GetGaugePointsForLevel(level);
    // Raises the gauge and does not lower it. The missing points go through AddGaugePoints, so its
    // rates, lock and party test apply to them as well.
    if (GetGauge() < needed) AddGaugePoints(needed - GetGauge());
}

// A character walks (mode 1); a monster moves as its record's byte 74 says (0 without
// a record).
void CArmy::RefreshNavMode() {
    if (!IsMonster()) {
        m_navMode = 1;
        return;
    }
    const CMonsterData* record = m_unitType != nullptr ? m_unitType->GetMonsterRecord() : nullptr;
    m_navMode = record != nullptr ? record->bytes72to74[2] : 0;
}

// Changes the key, the type and the movement mode alone; HP, lists and grid stay as they are,
// unlike with Place. The checks come first, so a false result leaves the unit unchanged.
bool CArmy::AssignKey(const CUnitKey& key) {
    if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return false;
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CUnitType* type = types != nullptr ? types->FindUnitType(key) : nullptr;
    if (type == nullptr) return false;
    // The type's key is stored, not the one passed in, so the unit carries the key under which its
    // type is held.
    m_key = type->GetKey();
    m_unitType = type;
    RefreshNavMode();
    return true;
}

bool CArmy::SetKeyOfPlayer(std::uint32_t player) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (player > 1 || types == nullptr) return false;
    // Accepts players 0 and 1 and party slots 0 to 3. Anything else, including a negative slot,
    // leaves the unit with its old key.
    const std::int32_t slot = types->GetControlledPartySlot(player);
    const CUnitType* type = slot >= 0 && slot <= 3 ? types->GetPartyUnitType(static_cast<std::uint32_t>(slot)) : nullptr;
    if (type == nullptr) return false;
    m_key = type->GetKey();
    m_unitType = type;
    RefreshNavMode();
    return true;
}

void CArmy::ApplyLevelChange() {
    // The experience the battle gave went into the type; only the level row waited.
    auto* type = dynamic_cast<CUnitTypeFamily*>(const_cast<CUnitType*>(m_unitType));
    if (type == nullptr) return;
    // Has to come before the maximum HP and MP are read, since those follow from the level applied
    // here.
    type->ApplyExperience(type->GetExp());
    const std::int32_t hp = static_cast<std::int32_t>(type->GetMaxHp().Get());
    SetMaxHp(hp);
    SetOwnHp(hp);
    // Follows SetOwnHp because it starts again from the type's HP and replaces both values when a
    // bonus applies. HP is thus refilled, while for MP just the maximum is set.
    ApplyCommanderHpBonus();
    SetMaxMp(static_cast<std::int32_t>(type->GetMaxMp().Get()));
}

void CArmy::ApplyCommanderHpBonus() {
    const CUnitType* type = GetUnitType();
    const auto* battleType = dynamic_cast<const CBattleUnitType*>(type);
    // Starts from the type's HP and not from the unit's present maximum, so a second call does not
    // pile the bonus on top of itself. Only a unit without a battle type falls back to its present
    // maximum.
    std::int64_t hp = battleType != nullptr ? static_cast<std::int64_t>(battleType->GetMaxHp().Get()) : GetMaxHp();
    auto raise = [this, &hp](std::uint32_t bonus) {
        const std::int32_t percent = SumPartyBonus(bonus);
        if (percent <= 0) return;
        // hp carries over from one raise to the next, so two bonuses multiply: 1000 with 20 and
        // then 10 percent gives 1200 and then 1320. It is clamped to 32 bits before SetMaxHp
        // applies the unit's own cap.
        hp += static_cast<std::int64_t>(percent) * hp / 100;
        const std::int32_t value = hp > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(hp);
        SetMaxHp(value);
        SetOwnHp(value);
    };
    if ((m_flags2 & kCommanderFlag2) != 0 && !IsPartyMember()) raise(88);
    if (type != nullptr && m_key.kind == CUnitKey::kAllyMonster && type->GetAllyMonsterParam() == 2) raise(89);
}

// Needs a record fresh from Reset. The checks that can fail come before the first field is
// written, so a false result leaves the record as it was and in no list.
bool CArmy::Place(std::int32_t side, const Vector4& position, float direction, const CUnitKey& requested) {
    CBattle* world = CBattle::GetInstance();
    CUnitKey key = requested;
    if (static_cast<std::uint32_t>(side) > 1 || world == nullptr) return false;
    if (key.kind == CUnitKey::kPlaceholder && !ResolvePlaceholderKey(&key)) return false;
    if (CUnitTypeManager::GetKeyIndex(key) < 0) return false;
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    CUnitType* found = types != nullptr ? types->FindUnitType(key) : nullptr;
    if (found == nullptr) return false;
    // A party-slot key places the party member with its own id and kind.
    m_key = found->GetKey();
    m_unitType = found;
    RefreshNavMode();
    auto* type = dynamic_cast<CBattleUnitType*>(found);

    const std::int32_t low = type != nullptr ? type->GetValueB() : 0;
    const std::int32_t high = type != nullptr ? type->GetValueD() : 0;
    // With a low of 100 and a high of 180, the offset is 100 plus RandomInt(80). A low of 0 or
    // less gives no offset, and the random generator is not used.
    m_heightOffset = low > 0 ? low + static_cast<std::int32_t>(RandomInt(high - low)) : 0;
    const IBattleServices& services = GetBattleServices();
    // The unit stands on the highest of the requested height, the terrain and the ground: 0, 120
    // and 150 give 150. The random offset then comes on top, except in the companion slots 464 to
    // 487.
    float y = std::fmax(position.y, services.GetTerrainHeight(position.x, position.z));
    float cellValue = services.GetAreaCellValue(position.x, position.z);
    if (cellValue >= 30000.0f) cellValue = services.GetGroundHeightFromAbove(position.x, position.z);
    y = std::fmax(y, cellValue);
    if (m_slot < 464 || m_slot > 487) y += static_cast<float>(m_heightOffset);

    Register();
    m_side = side;
    m_position = {position.x, y, position.z, 1.0f};
    m_homePosition = m_position;
    m_direction = direction;
    SetAreaIndex(world->GetAreaIndexAtXZ(m_position, true));

    S_BATTLE_SIDE* record = world->GetSide(static_cast<std::uint32_t>(side));
    const CAllBattleEntryFixData* entries = CAllBattleEntryFixData::GetInstance();
    const CBattleEntryFixData* entry = entries != nullptr ? entries->FindScenarioEntryByKey(m_key) : nullptr;
    // The entry's role sets bits that are read later: SetMaxHp below needs bit 0 for its cap, and
    // InitUnitAi reads bits 1 to 3 and the key unit list. That is why this stands before the HP is
    // set. A negative stance still gets its role but is not counted.
    if (entry != nullptr && entry->stance <= 2) {
        m_placementRecord = entry->Id();
        switch (entry->role) {
        case 1: m_flags2 |= 1u << 0; record->AddKeyUnit(m_slot); break;
        case 2: m_flags2 |= 1u << 3; break;
        case 3:
        case 6: m_flags2 |= 1u << 1; record->AddKeyUnit(m_slot); break;
        case 4:
            m_flags2 |= (1u << 2) | (1u << 14);
            world->UpdateRole4Counter(false);
            break;
        case 5: m_flags2 |= 1u << 4; break;
        default: break;
        }
        if (entry->stance >= 0) world->ChangeRoleCount(static_cast<std::uint32_t>(entry->stance), 1);
    }

    const std::int32_t hp = type != nullptr ? static_cast<std::int32_t>(type->GetMaxHp().Get()) : 0;
    SetMaxHp(hp);
    SetOwnHp(hp);
    // Must follow the role switch, which sets the commander bit, and the plain HP above, which
    // stays if no bonus applies.
    ApplyCommanderHpBonus();
    const std::int32_t mp = type != nullptr ? static_cast<std::int32_t>(type->GetMaxMp().Get()) : 0;
    SetMaxMp(mp);
    SetMp(mp);
    // Copied after the bonuses, so the second and previous values start equal to the final HP and
    // MP.
    m_secondHp = m_previousHp = static_cast<float>(GetHp());
    m_secondMp = m_previousMp = static_cast<float>(GetMp());
    ResetGauge();
    m_activationCount = 0;

    // The unit enters its type, the battle's list and its side here; RemoveFromField has to undo
    // each of these. A new list added here needs its removal there.
    if (type != nullptr) type->AddUnitSlot(m_slot);
    (void)world->GetAllUnits().AddUnique(m_slot);
    (void)S_BATTLE_SIDE::AddUniqueUnit(record->units, m_slot);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || !env->IsBattleFlagSet(0)) record->RefreshTargetMarks();
    if (IsMonster() && (m_key.id == 24 || m_key.id == 44 || m_key.id == 54)) m_flags2 |= 1u << 12;

    const CBonusValues* bonuses = found->GetBonusValues(m_key.partySlot);
    if (bonuses != nullptr && bonuses->GetInt(86) > 0) {
        // A percentage of the maximum: 30 of a maximum of 200 starts the gauge at 60, and more
        // than 100 percent stops at the maximum. It is written directly, without the rates of
        // AddGaugePoints, and after ResetGauge, which would empty it.
        const std::int64_t start = static_cast<std::int64_t>(m_gaugeMax) * bonuses->GetInt(86) / 100;
        SetGauge(static_cast<std::int32_t>(start > m_gaugeMax ? m_gaugeMax : start));
    }
    ResetCharges();
    ResetBreak();
    ResetCombo();
    StartAura();
    // The histories are filled last, once HP, MP and the starting gauge are final.
    m_hpHistory[0] = m_hpHistory[1] = GetHp();
    m_mpHistory[0] = m_mpHistory[1] = GetMp();
    m_gaugeHistory[0] = m_gaugeHistory[1] = GetGauge();
    if ((GetFlags() & kDetachedFlag) == 0) {
        CUnitGrid& grid = world->GetUnitGrid();
        (void)grid.Insert(static_cast<std::uint32_t>(side), m_slot, grid.GetCellIndex(m_position));
    }
    return true;
}

void CArmy::Register() {
    CBattle* world = CBattle::GetInstance();
    // The returned id is the handle by which Unregister takes the call back. If it is 0xFFFFFFFF,
    // no call was posted and flag bit 0 stays unset.
    m_registrationId = world != nullptr ? world->PostRegularCall(&CompleteUnitRemoval, m_slot) : 0xFFFFFFFFu;
    if (m_registrationId != 0xFFFFFFFFu) SetFlags(1u);
}

void CArmy::Unregister() {
    CRegularCallManager* calls = CRegularCallManager::GetInstance();
    if (m_registrationId != 0xFFFFFFFFu && calls != nullptr) calls->RemoveCall(m_registrationId);
    // The id is cleared even if the call manager is already gone, so a second Unregister does not
    // remove a call that is no longer this unit's.
    m_registrationId = 0xFFFFFFFFu;
    ClearFlags(1u);
}

void CArmy::ApplyMove(const Vector4& position) {
    CBattle* world = CBattle::GetInstance();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const bool regrid = world != nullptr && (env == nullptr || !env->IsBattleFlagSet(10));
    // The old cell is worked out from the old position, so it must be read before the next
    // assignment. While battle flag 10 is set the grid is left alone, but position and area still
    // change.
    const std::uint32_t oldCell = regrid ? world->GetUnitGrid().GetCellIndex(m_position) : CUnitGrid::kNoCell;
    m_position = position;
    if (world != nullptr) SetAreaIndex(world->GetAreaIndexAtXZ(position, true));
    if (!regrid || static_cast<std::uint32_t>(m_side) > 1 || (GetFlags() & kDetachedFlag) != 0) return;
    CUnitGrid& grid = world->GetUnitGrid();
    const std::uint32_t newCell = grid.GetCellIndex(position);
    // Also covers a move from one point outside the grid to another, where both cells are kNoCell.
    if (newCell == oldCell) return;
    const auto group = static_cast<std::uint32_t>(m_side);
    // Coming in from outside is an insert, leaving the grid is a removal, and just a change
    // between two real cells is a move.
    if (oldCell == CUnitGrid::kNoCell)
        (void)grid.Insert(group, m_slot, newCell);
    else if (newCell == CUnitGrid::kNoCell)
        (void)grid.Remove(group, m_slot, oldCell);
    else
        (void)grid.Move(group, m_slot, newCell, oldCell);
}

// Needs m_side and m_position as they were during the last grid update, because the cell to clear
// is worked out from them.
void CArmy::RemoveFromField() {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || m_slot >= kNoSlot) return;
    if (static_cast<std::uint32_t>(m_side) <= 1) {
        CUnitGrid& grid = world->GetUnitGrid();
        (void)grid.Remove(static_cast<std::uint32_t>(m_side), m_slot, grid.GetCellIndex(m_position));
        world->GetSide(static_cast<std::uint32_t>(m_side))->RemoveSideUnit(m_slot);
    }
    (void)world->GetAllUnits().Remove(m_slot);
    (void)world->GetSharedHpUnits().Remove(m_slot);
    auto* type = dynamic_cast<CBattleUnitType*>(const_cast<CUnitType*>(m_unitType));
    if (type != nullptr) type->RemoveUnitSlot(m_slot);
    Unregister();
    // Set last, after the grid entry is gone. From here on ApplyMove still changes the position
    // but no longer touches the grid.
    SetFlags(kDetachedFlag);
}

void CArmy::AddConditionTotal(std::uint32_t index, std::int32_t amount) {
    if (index >= kConditionTotals) return;
    // Added in 64 bits and clamped to the 16-bit range, so 32700 + 100 stops at 32767 and does not
    // turn negative. An index outside the table is ignored.
    const std::int64_t sum = static_cast<std::int64_t>(m_conditionTotals[index]) + amount;
    m_conditionTotals[index] = static_cast<std::int16_t>(sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum));
}
