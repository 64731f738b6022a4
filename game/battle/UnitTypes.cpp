/*
 * Builds the battle's unit types from the data tables and answers the questions the battle asks of
 * them. LoadBattleUnitTypes requests a key for each party member, placement, arms entry and
 * monster group; the factory turns a key into an object whose Init looks up its table row and
 * fails without one. The getters read that row when asked, and for a family member they add
 * growth, equipment and bonuses. Many of them use the row unchecked, so an object is fit for
 * queries only after its Init succeeded. Each type also lists the battle slots of its units.
 */
#include "game/battle/UnitTypes.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/ScenarioObjects.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/AlgoFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/MotionFixData.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"

#include <new>

namespace {

// Family members whose id has a save character keep a short list; the rest any unit.
constexpr std::uint32_t kFamilySlotCapacity = 536;
constexpr std::uint32_t kAllySlotCapacity = 24;
constexpr std::uint32_t kArmsSlotCapacity = 32;

// Null when the grow table is not loaded, the family has no rows or the level has none; callers
// then fall back to fixed values.
const CGrowRow* FindGrowRow(std::uint32_t familyId, std::int32_t level) {
    const CAllGrowFixData* grow = CAllGrowFixData::GetInstance();
    const CGrowFixData* rows = grow != nullptr ? grow->GetById(static_cast<std::int32_t>(familyId)) : nullptr;
    return rows != nullptr ? rows->GetLevelRow(level) : nullptr;
}

class CBattleUnitTypeFactory final : public IUnitTypeFactory {
public:
    CUnitType* CreateUnitType(const CUnitKey& key) override {
        // An id of 0x8000 or more turns negative as 16 bits, so a key such as 0xFFFF is refused
        // before any table is asked.
        if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return nullptr;
        switch (key.kind) {
        case CUnitKey::kFamilyMember: return Made<CUnitTypeFamily>([&](CUnitTypeFamily& t) { return t.Init(key.id, key.partySlot); });
        case CUnitKey::kAllyMonster:
            return Made<CUnitTypeAllyMonster>([&](CUnitTypeAllyMonster& t) { return t.Init(key.id, key.partySlot, false); });
        case CUnitKey::kEnemyMonster: {
            CUnitType* type =
                Made<CUnitTypeEnemyMonster>([&](CUnitTypeEnemyMonster& t) { return t.Init(key.id, key.partySlot, false); });
            // Runs only for a type whose Init succeeded, since it reads the monster record.
            if (type != nullptr) PrepareDropLooks(*type);
            return type;
        }
        case CUnitKey::kArms: return Made<CUnitTypeArms>([&](CUnitTypeArms& t) { return t.Init(key.id, key.partySlot, false); });
        default: return nullptr;
        }
    }
    // The counterpart of Made: the object was placed in a system-heap block, so the destructor is
    // called by hand and the block goes back to that heap. A plain delete would return it to the
    // wrong allocator.
    void DestroyUnitType(CUnitType* type) override {
        if (type == nullptr) return;
        type->~CUnitType();
        SystemHeapFree(type);
    }

private:
    // The looks a felled monster's drops may wear are loaded with the battle's
    // resources, so its drops never wait for a model.
    static void PrepareDropLooks(const CUnitType& type) {
        // Without a battle world there is nothing to load the looks into; the unit type is still
        // created.
        CBattle* world = CBattle::GetInstance();
        const CMonsterData* record = type.GetMonsterRecord();
        if (world == nullptr || record == nullptr) return;
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::int32_t table = record->GetRewardTableId(i);
            // Table ids run from 0 to 499; one outside that range skips this reward slot and the
            // other is still tried.
            if (table < 0 || table >= 500) continue;
            std::int16_t looks[kMaxRewardResults];
            const std::uint32_t count = ListRewardTableDropLooks(table, looks);
            // A look that cannot be added is passed over, so it never makes the creation of the
            // monster type fail.
            for (std::uint32_t k = 0; k < count; ++k) (void)world->AddExtraResourceId(static_cast<std::uint32_t>(looks[k]));
        }
    }

    // Allocates a block, constructs T in it and runs its Init. When Init fails the object is
    // destroyed and the block freed, so a caller gets either a ready type or null, never a
    // half-filled one.
    template <typename T, typename InitFn>
    static CUnitType* Made(InitFn init) {
        void* block = SystemHeapAllocAligned(16, sizeof(T));
        if (block == nullptr) return nullptr;
        T* type = new (block) T;
        if (init(*type)) return type;
        type->~T();
        SystemHeapFree(block);
        return nullptr;
    }
};

// A key the manager does not add still counts when it was requested before, so a monster placed
// several times does not make the load report failure.
bool RequestPlacedKey(CUnitTypeManager& types, const CUnitKey& key) {
    return types.AddUnitType(key) || types.WasRequested(key);
}

} // namespace

// Adding a slot already held succeeds and changes nothing, even when the list is full; the
// duplicate check therefore comes before the capacity check.
bool CBattleUnitType::AddUnitSlot(std::uint32_t slot) {
    for (std::uint32_t i = 0; i < m_slotCount; ++i)
        if (m_slots[i] == slot) return true;
    // kNoSlot marks an empty entry, so it must not be stored as a slot.
    if (m_slotCount >= m_slotCapacity || slot >= kNoSlot) return false;
    m_slots[m_slotCount++] = slot;
    return true;
}

// Closes the gap and keeps the order of the rest: removing 8 from 5, 8, 9 leaves 5, 9 and an empty
// last entry. A slot not in the list changes nothing.
void CBattleUnitType::RemoveUnitSlot(std::uint32_t slot) {
    for (std::uint32_t i = 0; i < m_slotCount; ++i) {
        if (m_slots[i] != slot) continue;
        for (std::uint32_t j = i + 1; j < m_slotCount; ++j) m_slots[j - 1] = m_slots[j];
        m_slots[--m_slotCount] = kNoSlot;
        return;
    }
}

// Empties the whole array, not just the used part, and leaves the capacity as Init set it.
void CBattleUnitType::ResetList() {
    for (std::uint32_t& s : m_slots) s = kNoSlot;
    m_slotCount = 0;
}

// Fills a family member from one of two sources: the scenario's record of the party slot when it
// is valid, otherwise the family's own starting equipment and level. The key, table id and empty
// slot list are set before either.
bool CUnitTypeFamily::Init(std::uint32_t familyId, std::uint8_t partySlot) {
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    m_family = families != nullptr && familyId < 100 ? families->GetById(static_cast<std::int32_t>(familyId)) : nullptr;
    // The row must carry a usable id of its own; a negative one such as -1 reads as 65535 here and
    // is refused.
    if (m_family == nullptr || static_cast<std::uint16_t>(m_family->id) >= 100) return false;
    m_key = CUnitKey::Make(static_cast<std::uint16_t>(familyId), CUnitKey::kFamilyMember, partySlot);
    m_tableId = static_cast<std::int32_t>(familyId);
    m_slotCapacity = kFamilySlotCapacity;
    ResetList();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const S_SCENARIO_PARTY_RECORD* record = env != nullptr ? env->GetPartyRecord(partySlot) : nullptr;
    if (record != nullptr && record->IsValid()) {
        m_equipment = record->equipment;
        m_bonuses = record->bonuses;
        // Level 1 with no experience is set first because ApplyExperience changes nothing when the
        // value is out of range or the rows are missing; the member then stays at a valid level.
        m_exp = 0;
        m_level = 1;
        m_row = FindGrowRow(familyId, 1);
        ApplyExperience(record->experience);
        return true;
    }
    m_equipment.FromFamily(*m_family);
    m_level = m_family->GetStartLevel();
    m_row = FindGrowRow(familyId, m_level);
    // Starts at the experience its level's row asks for, capped at 9999999, so level and
    // experience agree from the beginning.
    m_exp = m_row != nullptr ? static_cast<std::int32_t>(m_row->exp > 9999999u ? 9999999u : m_row->exp) : 0;
    return true;
}

// Takes a family member from its saved character. Init must run first: it sets the table id that
// RebuildBonuses needs, and the equipment, level and experience it chose are then replaced by the
// saved ones.
bool CUnitTypeFamily::InitFromSavedRecord(std::uint32_t familyId) {
    const CCharacterRecord* record = familyId < 100 ? GetCharacterRecordOfFamily(familyId) : nullptr;
    if (record == nullptr || !Init(familyId, 0xFF)) return false;
    m_equipment.FromRecord(*record);
    RebuildBonuses(-1, -1);
    // The level is the saved one held to 1..99, not one worked out from the experience, so 0
    // becomes 1 and 120 becomes 99.
    m_level = record->level < 1 ? 1 : (record->level > 99 ? 99 : record->level);
    m_row = FindGrowRow(familyId, m_level);
    m_exp = static_cast<std::int32_t>(record->experience > 9999999u ? 9999999u : record->experience);
    return true;
}

// The saved record already names the new piece: the whole table is summed again.
void CUnitTypeFamily::RebuildBonuses(std::int32_t /*entry*/, std::int32_t /*id*/) {
    const CCharacterRecord* record = m_tableId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(m_tableId)) : nullptr;
    // A member without a saved character keeps the bonuses it has, because the reset comes only
    // after this check.
    if (record == nullptr) return;
    m_bonuses.Reset();
    m_bonuses.SumEquipment(*record);
    m_bonuses.SumLearnedSkills(*record);
}

// Sets experience and derives the level from it. Row, level and experience are written together
// after the last check, so a refused value leaves all three as they were.
void CUnitTypeFamily::ApplyExperience(std::int32_t experience) {
    if (experience < 0 || experience > 9999999) return;
    const CAllGrowFixData* grow = CAllGrowFixData::GetInstance();
    const CGrowFixData* rows = grow != nullptr ? grow->GetById(m_tableId) : nullptr;
    if (rows == nullptr) return;
    const CGrowRow* row = rows->GetRowForExp(experience);
    if (row == nullptr) return;
    m_row = row;
    m_level = row->level;
    m_exp = experience;
}

// Adds or takes experience and tells whether the next level's threshold is reached. It does not
// raise the level or change the grow row, so it keeps answering true until something else does.
bool CUnitTypeFamily::AddExp(std::int32_t delta) {
    // Summed in 64 bits so that no delta can overflow, then held to 0..9999999: 9999000 plus 5000
    // gives 9999999.
    const std::int64_t sum = static_cast<std::int64_t>(m_exp) + delta;
    m_exp = static_cast<std::int32_t>(sum < 0 ? 0 : (sum > 9999999 ? 9999999 : sum));
    // Level 99 is the last; experience is still stored above, but no further level is announced.
    if (m_level >= 99) return false;
    const CGrowRow* next = FindGrowRow(static_cast<std::uint32_t>(m_tableId), m_level + 1);
    return next != nullptr && static_cast<std::uint32_t>(m_exp) >= next->exp;
}

// Also the first half of an allied monster's Init, which changes the kind and capacity afterwards.
bool CUnitTypeEnemyMonster::Init(std::uint32_t id, std::uint8_t partySlot, bool noList) {
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    m_monster = monsters != nullptr && id <= 199 ? monsters->GetById(static_cast<std::int32_t>(id)) : nullptr;
    if (m_monster == nullptr || static_cast<std::uint16_t>(m_monster->id) > 199) return false;
    m_key = CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kEnemyMonster, partySlot);
    m_tableId = static_cast<std::int32_t>(id);
    // With noList the capacity is 0, so AddUnitSlot refuses each slot offered to this type.
    m_slotCapacity = noList ? 0 : kMaxSlots;
    ResetList();
    return true;
}
CHitPointRange CUnitTypeEnemyMonster::GetMaxHp() const {
    return CHitPointRange(static_cast<float>(static_cast<std::int32_t>(m_monster->maxHp)), 0.0f, 999999.0f);
}

// An allied monster needs a row under the same id in both tables: the monster row for what it does
// not answer itself, and the ally row for the rest.
bool CUnitTypeAllyMonster::Init(std::uint32_t id, std::uint8_t partySlot, bool noList) {
    if (!CUnitTypeEnemyMonster::Init(id, partySlot, noList)) return false;
    const CAllAllyMonsterData* allies = CAllAllyMonsterData::GetInstance();
    m_ally = allies != nullptr ? allies->GetById(static_cast<std::int32_t>(id)) : nullptr;
    if (m_ally == nullptr || static_cast<std::uint16_t>(m_ally->id) > 199) return false;
    // The enemy Init wrote the enemy kind; left so, a search by key would confuse this type with
    // the enemy monster of the same id.
    m_key.kind = CUnitKey::kAllyMonster;
    m_slotCapacity = noList ? 0 : kAllySlotCapacity;
    return true;
}
std::int32_t CUnitTypeAllyMonster::GetAllyMonsterParam() const { return m_ally->category; }
// Reads the ally row's points, not those of the monster row it also holds.
CHitPointRange CUnitTypeAllyMonster::GetMaxHp() const {
    return CHitPointRange(static_cast<float>(static_cast<std::int32_t>(m_ally->maxHp)), 0.0f, 999999.0f);
}

// Arms ids run from 0 to 9; a larger one, or one without a row, fails and leaves the key unset.
bool CUnitTypeArms::Init(std::uint32_t id, std::uint8_t partySlot, bool noList) {
    const CAllArmsFixData* arms = CAllArmsFixData::GetInstance();
    m_arms = arms != nullptr && id <= 9 ? arms->GetById(static_cast<std::int32_t>(id)) : nullptr;
    if (m_arms == nullptr || m_arms->id > 9) return false;
    m_key = CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kArms, partySlot);
    m_tableId = static_cast<std::int32_t>(id);
    m_slotCapacity = noList ? 0 : kArmsSlotCapacity;
    ResetList();
    return true;
}

// One factory serves every caller, made at the first call; it holds no state of its own.
IUnitTypeFactory& GetBattleUnitTypeFactory() {
    static CBattleUnitTypeFactory s_factory;
    return s_factory;
}

// Requests every unit type the scenario can field. A refused key makes the result false but does
// not stop the walk, so the remaining types are still requested.
bool LoadBattleUnitTypes(CUnitTypeManager& types, const S_SCENARIO_OBJECTS& objects) {
    bool all = true;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // In a non-combat scene the party is left out; placements, arms and groups are requested all
    // the same.
    if (env != nullptr && !env->IsNonCombatScene()) {
        for (std::uint32_t slot = 0; slot < S_BATTLE_SCENARIO_SETUP::kPartySlots; ++slot) {
            const CUnitKey key = env->GetPartySlotKey(slot);
            if (key.kind != CUnitKey::kNone) all &= RequestPlacedKey(types, key);
        }
    }
    for (const S_PLACEMENT_RECORD& placement : objects.placements)
        if (placement.IsValidPlacement() && placement.key.kind != CUnitKey::kPlaceholder) all &= RequestPlacedKey(types, placement.key);
    for (const S_ARMS_ENTRY& arms : objects.arms) {
        // The casts turn a negative index or id into a huge number, so one comparison checks both
        // ends: -1 fails the test against 31 just as 32 does.
        if (static_cast<std::uint32_t>(arms.index) <= 31 && arms.state != 1 && static_cast<std::uint32_t>(arms.armsId) <= 9)
            all &= RequestPlacedKey(types, CUnitKey::Make(static_cast<std::uint16_t>(arms.armsId), CUnitKey::kArms));
    }
    for (const S_MONSTER_GROUP& group : objects.groups) {
        // Groups ask only for enemy monsters; a group key of another kind is skipped and does not
        // count as a failure.
        if (static_cast<std::uint32_t>(group.index) < 64 && group.key.kind == CUnitKey::kEnemyMonster)
            all &= RequestPlacedKey(types, group.key);
    }
    return all;
}

// ---- The unit-type queries --------------------------------------------------------

namespace {

// Takes 64 bits so that callers can pass a sum of two 32-bit values before it is cut to 0..9999.
std::int32_t ClampStat(std::int64_t v) { return v < 0 ? 0 : (v > 9999 ? 9999 : static_cast<std::int32_t>(v)); }
// A bonus added to a 0..9999 stat: the sum clamped, so a negative one gives 0.
std::int32_t AddStat(std::int32_t stat, std::int32_t amount) { return ClampStat(static_cast<std::int64_t>(stat) + amount); }
float ClampFloat(float v, float high) { return v < 0.0f ? 0.0f : (v > high ? high : v); }

// Null when the table is not loaded or gives no row. The id is passed on unchecked, so callers
// test its range first.
template <typename Table>
const auto* RowOf(std::int32_t id) {
    const Table* table = Table::GetInstance();
    return table != nullptr ? table->GetById(id) : nullptr;
}

// True when all three accessories are the same piece. Read as unsigned, an id of -1 becomes 65535,
// so three equal negative ids are not a match.
bool AccessoriesMatch(const CEquipmentIds& e) {
    return static_cast<std::uint16_t>(e.accessories[0]) < 100 && e.accessories[0] == e.accessories[1] &&
           e.accessories[1] == e.accessories[2];
}

const CAlgoFixData* AlgoRow(std::int32_t id) {
    return static_cast<std::uint32_t>(id) <= 149 ? RowOf<CAllAlgoFixData>(id) : nullptr;
}

// Hands out a row only when its own id and family id are in range too, so GetPersonalFamilyId
// never returns a negative id turned into a large number.
const CPersonalFixData* PersonalRow(std::uint32_t personalId) {
    if (personalId >= 150) return nullptr;
    const CPersonalFixData* row = RowOf<CAllPersonalFixData>(static_cast<std::int32_t>(personalId));
    if (row == nullptr || static_cast<std::uint16_t>(row->id) >= 150 || static_cast<std::uint16_t>(row->familyId) >= 100)
        return nullptr;
    return row;
}

// Turns a missing name into empty text, so the name getters never return null.
const char* Text(const char* text) { return text != nullptr ? text : ""; }

} // namespace

std::uint32_t CBattleUnitType::GetPersonalFamilyId() const {
    const CPersonalFixData* row = PersonalRow(GetPersonalId());
    return row != nullptr ? static_cast<std::uint32_t>(row->familyId) : 0xFFFFFFFFu;
}
// -1 means that the unit has no usable personal row; GetPersonalValueA answers the same way.
std::int32_t CBattleUnitType::GetPersonalValueB() const {
    const CPersonalFixData* row = PersonalRow(GetPersonalId());
    return row != nullptr ? row->byte10 : -1;
}
std::int32_t CBattleUnitType::GetPersonalValueA() const {
    const CPersonalFixData* row = PersonalRow(GetPersonalId());
    return row != nullptr ? row->word4 : -1;
}
// The concrete type names the resist row through GetResistId. A bad id, a missing row or an index
// past the last value gives 0.
std::int32_t CBattleUnitType::GetResistance(std::uint32_t kind) const {
    const std::int32_t id = GetResistId();
    const CResistFixData* row = static_cast<std::uint32_t>(id) < 100 ? RowOf<CAllResistFixData>(id) : nullptr;
    return row != nullptr && kind < CResistFixData::kValueCount ? row->values[kind] : 0;
}
const char* CBattleUnitType::GetName() const { return ""; }
const char* CBattleUnitType::GetDisplayName() const { return ""; }

// Family members.
std::int32_t CUnitTypeFamily::GetMotionSet() const { return m_family->motionDefSelector; }
std::int32_t CUnitTypeFamily::GetMotionRow() const { return m_family->jobRow; }

CHitPointRange CUnitTypeFamily::GetMaxHp() const {
    // Without a grow row the member gets a fixed 40 points and its bonuses are ignored.
    if (m_row == nullptr) return CHitPointRange(40.0f, 0.0f, 999999.0f);
    const std::int32_t grown = m_row->maxHp < 0 ? 0 : m_row->maxHp;
    float v = ClampFloat(static_cast<float>(grown) + static_cast<float>(m_bonuses.GetInt(0)), 999999.0f);
    // Entry 19 scales the total after the flat bonus: 300 grown plus 50 is 350, and a limit of 120
    // makes it 420.
    if (m_bonuses.Has(19)) v = ClampFloat(v * static_cast<float>(GetBonusLimit(19)) / 100.0f, 999999.0f);
    return CHitPointRange(v, 0.0f, 999999.0f);
}
CMagicPointRange CUnitTypeFamily::GetMaxMp() const {
    // Entry 76 takes all magic points away, whatever the row and the flat bonus say.
    if (m_row == nullptr || m_bonuses.Has(76)) return CMagicPointRange(0.0f, 0.0f, 999.0f);
    // The grown value is capped before the bonus is added, so a row of 1200 with a bonus of -100
    // gives 899, not 999.
    const std::int64_t grown = m_row->maxMp < 0 ? 0 : (m_row->maxMp > 999 ? 999 : m_row->maxMp);
    const std::int64_t v = grown + m_bonuses.GetInt(1);
    return CMagicPointRange(static_cast<float>(v < 0 ? 0 : (v > 999 ? 999 : v)), 0.0f, 999.0f);
}
// Only the first weapon counts here; with no valid weapon the bonus alone is the attack. GetValueA
// is the one that sums both weapons.
std::int32_t CUnitTypeFamily::GetAttack() const {
    const std::uint16_t id = static_cast<std::uint16_t>(m_equipment.weapons[0]);
    const CWeaponFixData* w = id < 200 ? RowOf<CAllWeaponFixData>(id) : nullptr;
    return AddStat(w != nullptr ? ClampStat(w->attack) : 0, m_bonuses.GetInt(2));
}
// Built like GetAttack, with the guard piece as the base.
std::int32_t CUnitTypeFamily::GetDefense() const {
    const std::uint16_t id = static_cast<std::uint16_t>(m_equipment.guard);
    const CGuardFixData* g = id < 50 ? RowOf<CAllGuardFixData>(id) : nullptr;
    return AddStat(g != nullptr ? ClampStat(g->defence) : 0, m_bonuses.GetInt(3));
}
// Has no base value: the bonus alone, with a negative one giving 0.
std::int32_t CUnitTypeFamily::GetStatCBonus() const { return ClampStat(m_bonuses.GetInt(4)); }
std::int32_t CUnitTypeFamily::GrowthStat(std::uint32_t i, std::uint32_t bonus) const {
    std::int32_t s = m_row != nullptr ? ClampStat(m_row->stats[i]) : 0;
    s = AddStat(s, m_bonuses.GetInt(bonus));
    // Matching accessories add entry 84 as a percentage of the stat with its flat bonus already
    // in: 200 plus 50 is 250, and 10 percent makes it 275. The index must lie within the row's
    // stats, as it is not checked.
    if (AccessoriesMatch(m_equipment)) s = AddStat(s, static_cast<std::int32_t>(static_cast<std::int64_t>(s) * m_bonuses.GetInt(84) / 100));
    return s;
}
// Unlike GrowthStat, matching accessories add nothing here.
std::int32_t CUnitTypeFamily::GetStatD() const {
    return AddStat(m_row != nullptr ? ClampStat(m_row->stats[3]) : 0, m_bonuses.GetInt(5));
}
std::int32_t CUnitTypeFamily::GetMoveStat() const {
    const std::int32_t category = GetMotionCategory();
    // A category of -1 becomes a huge number and finds no row, so the base and the result are 0.
    const CUnitMotionData* m = static_cast<std::uint32_t>(category) < 1024 ? RowOf<CAllUnitMotionData>(category) : nullptr;
    const std::int32_t base = m != nullptr ? ClampStat(m->valueA) : 0;
    // Entry 81 is a percentage on top of the base: 150 with 20 gives 180. The fraction is cut off,
    // so 15 with 10 gives 16, and a bonus of -100 or less gives 0.
    const double scaled = static_cast<double>(base) * (100.0 + m_bonuses.GetInt(81)) / 100.0;
    return scaled <= 0.0 ? 0 : (scaled >= 9999.0 ? 9999 : static_cast<std::int32_t>(scaled));
}
std::int32_t CUnitTypeFamily::GetStatE() const {
    const std::int32_t category = GetMotionCategory();
    const CUnitMotionData* m = static_cast<std::uint32_t>(category) < 1024 ? RowOf<CAllUnitMotionData>(category) : nullptr;
    return m != nullptr ? ClampStat(m->valueC) : 0;
}
std::int32_t CUnitTypeFamily::GetJumpSpeed() const {
    const std::int32_t category = GetMotionCategory();
    const CUnitMotionData* m = static_cast<std::uint32_t>(category) < 1024 ? RowOf<CAllUnitMotionData>(category) : nullptr;
    // Returned as the row holds it, without the 0..9999 clamp of the other motion values.
    return m != nullptr ? m->valueB : 0;
}
std::int32_t CUnitTypeFamily::GetValueA() const {
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < 2; ++i) {
        const std::int32_t id = GetEquipmentPairEntry(i);
        const CWeaponFixData* w = static_cast<std::uint32_t>(id) < 200 ? RowOf<CAllWeaponFixData>(id) : nullptr;
        if (w != nullptr) sum += w->strength2;
    }
    // The sum of both weapons and entry 6 is not clamped, so a negative bonus can take it below 0.
    // Weapons of 12 and 8 with a bonus of 5 give 25.
    return static_cast<std::int32_t>(sum + m_bonuses.GetInt(6));
}
// The getters B, C, D and F read entries 1, 3, 2 and 0; the entries do not follow the letters, so
// keep each index with its getter.
std::int32_t CUnitTypeFamily::GetValueB() const { return m_family->words7to10[1]; } // family 16
std::int32_t CUnitTypeFamily::GetValueC() const { return m_family->words7to10[3]; } // family 20
std::int32_t CUnitTypeFamily::GetValueD() const { return m_family->words7to10[2]; } // family 18
std::int32_t CUnitTypeFamily::GetValueF() const { return m_family->words7to10[0]; } // family 14
std::int32_t CUnitTypeFamily::GetWeaponValue() const {
    const std::uint16_t id = static_cast<std::uint16_t>(m_equipment.weapons[0]);
    const CWeaponFixData* w = id < 200 ? RowOf<CAllWeaponFixData>(id) : nullptr;
    return w != nullptr ? w->weaponType : -1;
}
std::int32_t CUnitTypeFamily::GetEquipmentPairEntry(std::int32_t i) const {
    // The id comes back unsigned: a stored -1 reads as 65535, and -1 is returned only for an index
    // other than 0 or 1. Callers must check the range, as GetValueA does.
    return i == 0 || i == 1 ? static_cast<std::uint16_t>(m_equipment.weapons[i]) : -1;
}
// A negative id becomes a huge number, which PersonalRow refuses.
std::uint32_t CUnitTypeFamily::GetPersonalId() const { return static_cast<std::uint32_t>(static_cast<std::int32_t>(m_family->personalId)); }
// Picks the body model in three steps: the worn costume's, then the family's, then model 0. Each
// is accepted only within 0..299.
std::int32_t CUnitTypeFamily::GetCostumeValue() const {
    const std::uint16_t id = static_cast<std::uint16_t>(m_equipment.costume);
    const CCostumeFixData* c = id < 50 ? RowOf<CAllCostumeFixData>(id) : nullptr;
    if (c != nullptr && c->id < 50) {
        const std::int16_t v = static_cast<std::int16_t>(c->bodyModelId);
        if (v >= 0 && v <= 299) return v;
    }
    const std::int32_t fallback = m_family->bodyModelId; // family 28
    return fallback >= 0 && fallback <= 299 ? fallback : 0;
}
std::int32_t CUnitTypeFamily::GetFamilyWord() const { return m_family->word15; } // family 30
// The family's own category for scenes or battle wins; -1 there means it is looked up by motion
// set, job row and weapon type. Changing the first weapon can therefore change the motion, and
// with it the move and jump values.
std::int32_t CUnitTypeFamily::GetMotionCategory() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Without a battle environment the battle category is used.
    const bool scene = env != nullptr && env->IsNonCombatScene();
    const std::int32_t category =
        static_cast<std::int16_t>(scene ? m_family->sceneMotionCategory : m_family->battleMotionCategory);
    if (category != -1) return category;
    const std::int32_t set = GetMotionSet();
    const std::int32_t row = GetMotionRow();
    const std::int32_t column = GetWeaponValue();
    // A member without a valid weapon has column -1, which fails here, so its category stays -1.
    if (static_cast<std::uint32_t>(set) > 4 || static_cast<std::uint32_t>(row) > 29 || static_cast<std::uint32_t>(column) > 19)
        return -1;
    // The leading :: calls the free function; without it the name would mean this method, which
    // takes no arguments.
    return ::GetMotionCategory(static_cast<std::uint32_t>(set), static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
}
const CAlgoFixData* CUnitTypeFamily::GetAlgoFixData() const { return AlgoRow(m_family->algoTypeId); }
const char* CUnitTypeFamily::GetName() const { return Text(GetFamilyName(m_family->id)); }
std::int32_t CUnitTypeFamily::GetValueH() const { return m_family->word12; } // family 24
std::int32_t CUnitTypeFamily::GetValueI() const { return m_family->word13; } // family 26
// The table holds tenths: 10 is scale 1.0 and 15 is 1.5.
float CUnitTypeFamily::GetScale() const { return static_cast<float>(m_family->modelScale) * 0.1f; }
std::int32_t CUnitTypeFamily::GetScaleByteA() const { return m_family->bytes41to43[0]; }
std::int32_t CUnitTypeFamily::GetScaleByteB() const { return m_family->bytes41to43[1]; }
std::int32_t CUnitTypeFamily::GetScaleByteC() const { return m_family->bytes41to43[2]; }
std::int32_t CUnitTypeFamily::GetResistId() const { return m_family->resistId; }

// Enemy monsters (and allied ones where they do not answer themselves).
std::int32_t CUnitTypeEnemyMonster::Field(std::uint32_t n) const {
    // The number is a byte offset into the record and the words are two bytes wide, so 54 reads
    // word 27. Offset 4 is the id, which has a field of its own.
    if (m_monster == nullptr) return 0;
    return n == 4 ? m_monster->id : m_monster->Word(n / 2);
}
std::int32_t CUnitTypeEnemyMonster::Stat(std::uint32_t n) const { return ClampStat(Field(n)); }
const CAlgoFixData* CUnitTypeEnemyMonster::GetAlgoFixData() const { return AlgoRow(Field(54)); }
// An enemy monster has an ally record too when the ally table holds its id; otherwise this is
// null, and callers must expect that.
const CAllyMonsterData* CUnitTypeEnemyMonster::GetAllyMonsterRecord() const {
    const CAllAllyMonsterData* allies = CAllAllyMonsterData::GetInstance();
    return allies != nullptr && allies->Exists(m_tableId) ? allies->GetById(m_tableId) : nullptr;
}
const char* CUnitTypeEnemyMonster::GetName() const { return Text(GetMonsterName(Field(4))); }
// Tenths again, as for the family. Unlike Field, this reads the record without a null check, so
// Init must have succeeded.
float CUnitTypeEnemyMonster::GetScale() const { return static_cast<float>(m_monster->bytes75to79[1]) * 0.1f; }
std::int32_t CUnitTypeEnemyMonster::GetScaleByteA() const { return m_monster->bytes75to79[2]; }
std::int32_t CUnitTypeEnemyMonster::GetScaleByteB() const { return m_monster->bytes75to79[3]; }
std::int32_t CUnitTypeEnemyMonster::GetScaleByteC() const { return m_monster->bytes75to79[4]; }
std::int32_t CUnitTypeEnemyMonster::GetDetailByte() const { return m_monster->bytes72to74[0]; }
std::int32_t CUnitTypeEnemyMonster::GetResistId() const { return m_monster->bytes72to74[1]; }

// Allied monsters.
std::int32_t CUnitTypeAllyMonster::AllyStat(std::uint32_t i) const { return ClampStat(m_ally->stats[i]); }
std::int32_t CUnitTypeAllyMonster::GetValueA() const { return m_ally->word7; }           // ally 14
std::int32_t CUnitTypeAllyMonster::GetAllyValueA() const { return m_ally->words8to11[0]; } // ally 16
std::int32_t CUnitTypeAllyMonster::GetAllyValueB() const { return m_ally->words8to11[1]; }
std::int32_t CUnitTypeAllyMonster::GetAllyValueC() const { return m_ally->words8to11[2]; }
std::int32_t CUnitTypeAllyMonster::GetAllyValueD() const { return m_ally->words8to11[3]; } // ally 22
// Replaces the monster row's resist id, so GetResistance answers from the ally's own resist row.
std::int32_t CUnitTypeAllyMonster::GetResistId() const { return m_ally->byte28; }

// Arms.
std::int32_t CUnitTypeArms::GetStatA() const { return ClampStat(m_arms->stat17); }                  // arms 4
std::int32_t CUnitTypeArms::GetValueF() const { return m_arms->stat2; }                             // arms 16
std::uint32_t CUnitTypeArms::GetPersonalId() const { return static_cast<std::uint32_t>(static_cast<std::int32_t>(m_arms->personalId)); }
// Passed on as stored, without the range check and fallback a family member's model gets.
std::int32_t CUnitTypeArms::GetCostumeValue() const { return m_arms->bodyModelId; }                 // arms 20
// Arms have a single category for scenes and battle, and it is not looked up by weapon.
std::int32_t CUnitTypeArms::GetMotionCategory() const { return m_arms->motionCategory; }            // arms 22
const char* CUnitTypeArms::GetName() const { return Text(GetNameText(NameKind::kBattleUnitList, m_arms->id, kNameColumn)); }

// Exchanges the costumes of two family members. The casts give null for a key that is not found or
// names another kind, and then, or when both keys name one type, nothing changes.
void SwapUnitTypeCostume(const CUnitKey& a, const CUnitKey& b) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    auto* first = types != nullptr ? dynamic_cast<CUnitTypeFamily*>(types->FindUnitType(a)) : nullptr;
    auto* second = types != nullptr ? dynamic_cast<CUnitTypeFamily*>(types->FindUnitType(b)) : nullptr;
    if (first == nullptr || second == nullptr || first == second) return;
    // Only the costume id moves; other equipment and the bonuses stay. GetCostumeValue reads the
    // id at each call, so the new model shows at the next query.
    const std::int16_t costume = first->Equipment().costume;
    first->Equipment().costume = second->Equipment().costume;
    second->Equipment().costume = costume;
}
