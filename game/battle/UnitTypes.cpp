#include "game/battle/UnitTypes.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ScenarioObjects.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/MonsterFixData.h"

#include <new>

namespace {

// Family members whose id has a save character keep a short list; the rest any unit.
constexpr std::uint32_t kFamilySlotCapacity = 536;
constexpr std::uint32_t kAllySlotCapacity = 24;
constexpr std::uint32_t kArmsSlotCapacity = 32;

const CGrowRow* FindGrowRow(std::uint32_t familyId, std::int32_t level) {
    const CAllGrowFixData* grow = CAllGrowFixData::GetInstance();
    const CGrowFixData* rows = grow != nullptr ? grow->GetById(static_cast<std::int32_t>(familyId)) : nullptr;
    return rows != nullptr ? rows->GetLevelRow(level) : nullptr;
}

class CBattleUnitTypeFactory final : public IUnitTypeFactory {
public:
    CUnitType* CreateUnitType(const CUnitKey& key) override {
        if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return nullptr;
        switch (key.kind) {
        case CUnitKey::kFamilyMember: return Made<CUnitTypeFamily>([&](CUnitTypeFamily& t) { return t.Init(key.id, key.partySlot); });
        case CUnitKey::kAllyMonster:
            return Made<CUnitTypeAllyMonster>([&](CUnitTypeAllyMonster& t) { return t.Init(key.id, key.partySlot, false); });
        case CUnitKey::kEnemyMonster:
            return Made<CUnitTypeEnemyMonster>([&](CUnitTypeEnemyMonster& t) { return t.Init(key.id, key.partySlot, false); });
        case CUnitKey::kArms: return Made<CUnitTypeArms>([&](CUnitTypeArms& t) { return t.Init(key.id, key.partySlot, false); });
        default: return nullptr;
        }
    }
    void DestroyUnitType(CUnitType* type) override {
        if (type == nullptr) return;
        type->~CUnitType();
        SystemHeapFree(type);
    }

private:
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

bool RequestPlacedKey(CUnitTypeManager& types, const CUnitKey& key) {
    return types.AddUnitType(key) || types.WasRequested(key);
}

} // namespace

bool CBattleUnitType::AddUnitSlot(std::uint32_t slot) {
    for (std::uint32_t i = 0; i < m_slotCount; ++i)
        if (m_slots[i] == slot) return true;
    if (m_slotCount >= m_slotCapacity || slot >= kNoSlot) return false;
    m_slots[m_slotCount++] = slot;
    return true;
}

void CBattleUnitType::RemoveUnitSlot(std::uint32_t slot) {
    for (std::uint32_t i = 0; i < m_slotCount; ++i) {
        if (m_slots[i] != slot) continue;
        for (std::uint32_t j = i + 1; j < m_slotCount; ++j) m_slots[j - 1] = m_slots[j];
        m_slots[--m_slotCount] = kNoSlot;
        return;
    }
}

void CBattleUnitType::ResetList() {
    for (std::uint32_t& s : m_slots) s = kNoSlot;
    m_slotCount = 0;
}

bool CUnitTypeFamily::Init(std::uint32_t familyId, std::uint8_t partySlot) {
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    m_family = families != nullptr && familyId < 100 ? families->GetById(static_cast<std::int32_t>(familyId)) : nullptr;
    if (m_family == nullptr || static_cast<std::uint16_t>(m_family->id) >= 100) return false;
    m_key = CUnitKey::Make(static_cast<std::uint16_t>(familyId), CUnitKey::kFamilyMember, partySlot);
    m_tableId = static_cast<std::int32_t>(familyId);
    m_personalId = static_cast<std::uint16_t>(m_family->personalId);
    m_personalFamilyId = familyId;
    m_slotCapacity = kFamilySlotCapacity;
    ResetList();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const S_SCENARIO_PARTY_RECORD* record = env != nullptr ? env->GetPartyRecord(partySlot) : nullptr;
    if (record != nullptr && record->IsValid()) {
        m_bonuses = record->bonuses;
        m_exp = 0;
        m_level = 1;
        m_row = FindGrowRow(familyId, 1);
        ApplyExperience(record->experience);
        return true;
    }
    m_level = m_family->GetStartLevel();
    m_row = FindGrowRow(familyId, m_level);
    m_exp = m_row != nullptr ? static_cast<std::int32_t>(m_row->exp > 9999999u ? 9999999u : m_row->exp) : 0;
    return true;
}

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

bool CUnitTypeFamily::AddExp(std::int32_t delta) {
    const std::int64_t sum = static_cast<std::int64_t>(m_exp) + delta;
    m_exp = static_cast<std::int32_t>(sum < 0 ? 0 : (sum > 9999999 ? 9999999 : sum));
    if (m_level >= 99) return false;
    const CGrowRow* next = FindGrowRow(static_cast<std::uint32_t>(m_tableId), m_level + 1);
    return next != nullptr && static_cast<std::uint32_t>(m_exp) >= next->exp;
}

CHitPointRange CUnitTypeFamily::GetMaxHp() const {
    return CHitPointRange(m_row != nullptr ? static_cast<float>(m_row->maxHp) : 40.0f, 0.0f, 999999.0f);
}
CMagicPointRange CUnitTypeFamily::GetMaxMp() const {
    return m_row != nullptr ? CMagicPointRange(static_cast<float>(m_row->maxMp), 0.0f, 999.0f) : CBattleUnitType::GetMaxMp();
}
std::int32_t CUnitTypeFamily::GetHeightOffsetMin() const { return m_family->words7to10[1]; }
std::int32_t CUnitTypeFamily::GetHeightOffsetMax() const { return m_family->words7to10[2]; }

bool CUnitTypeEnemyMonster::Init(std::uint32_t id, std::uint8_t partySlot, bool noList) {
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    m_monster = monsters != nullptr && id <= 199 ? monsters->GetById(static_cast<std::int32_t>(id)) : nullptr;
    if (m_monster == nullptr || static_cast<std::uint16_t>(m_monster->id) > 199) return false;
    m_key = CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kEnemyMonster, partySlot);
    m_tableId = static_cast<std::int32_t>(id);
    m_personalId = static_cast<std::uint32_t>(m_monster->GetPersonalId());
    m_slotCapacity = noList ? 0 : kMaxSlots;
    ResetList();
    return true;
}
std::int32_t CUnitTypeEnemyMonster::GetRecordWord41() const { return -1; }
CHitPointRange CUnitTypeEnemyMonster::GetMaxHp() const {
    return CHitPointRange(static_cast<float>(m_monster->maxHp), 0.0f, 999999.0f);
}
std::int32_t CUnitTypeEnemyMonster::GetHeightOffsetMin() const { return m_monster->Word(11); }
std::int32_t CUnitTypeEnemyMonster::GetHeightOffsetMax() const { return m_monster->Word(12); }
std::int32_t CUnitTypeEnemyMonster::GetBreakThreshold() const { return m_monster->Word(15); }

bool CUnitTypeAllyMonster::Init(std::uint32_t id, std::uint8_t partySlot, bool noList) {
    if (!CUnitTypeEnemyMonster::Init(id, partySlot, noList)) return false;
    const CAllAllyMonsterData* allies = CAllAllyMonsterData::GetInstance();
    m_ally = allies != nullptr ? allies->GetById(static_cast<std::int32_t>(id)) : nullptr;
    if (m_ally == nullptr || static_cast<std::uint16_t>(m_ally->id) > 199) return false;
    m_key.kind = CUnitKey::kAllyMonster;
    m_slotCapacity = noList ? 0 : kAllySlotCapacity;
    return true;
}
std::int32_t CUnitTypeAllyMonster::GetAllyMonsterParam() const { return m_ally->category; }
CHitPointRange CUnitTypeAllyMonster::GetMaxHp() const {
    return CHitPointRange(static_cast<float>(m_ally->maxHp), 0.0f, 999999.0f);
}

bool CUnitTypeArms::Init(std::uint32_t id, std::uint8_t partySlot, bool noList) {
    const CAllArmsFixData* arms = CAllArmsFixData::GetInstance();
    m_arms = arms != nullptr && id <= 9 ? arms->GetById(static_cast<std::int32_t>(id)) : nullptr;
    if (m_arms == nullptr || m_arms->id > 9) return false;
    m_key = CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kArms, partySlot);
    m_tableId = static_cast<std::int32_t>(id);
    m_personalId = static_cast<std::uint16_t>(m_arms->personalId);
    m_slotCapacity = noList ? 0 : kArmsSlotCapacity;
    ResetList();
    return true;
}

IUnitTypeFactory& GetBattleUnitTypeFactory() {
    static CBattleUnitTypeFactory s_factory;
    return s_factory;
}

bool LoadBattleUnitTypes(CUnitTypeManager& types, const S_SCENARIO_OBJECTS& objects) {
    bool all = true;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && !env->IsNonCombatScene()) {
        for (std::uint32_t slot = 0; slot < S_BATTLE_SCENARIO_SETUP::kPartySlots; ++slot) {
            const CUnitKey key = env->GetPartySlotKey(slot);
            if (key.kind != CUnitKey::kNone) all &= RequestPlacedKey(types, key);
        }
    }
    for (const S_PLACEMENT_RECORD& placement : objects.placements)
        if (placement.IsValid() && placement.key.kind != CUnitKey::kPlaceholder) all &= RequestPlacedKey(types, placement.key);
    for (const S_ARMS_ENTRY& arms : objects.arms) {
        if (static_cast<std::uint32_t>(arms.index) <= 31 && arms.state != 1 && static_cast<std::uint32_t>(arms.armsId) <= 9)
            all &= RequestPlacedKey(types, CUnitKey::Make(static_cast<std::uint16_t>(arms.armsId), CUnitKey::kArms));
    }
    for (const S_MONSTER_GROUP& group : objects.groups) {
        if (static_cast<std::uint32_t>(group.index) < 64 && group.key.kind == CUnitKey::kEnemyMonster)
            all &= RequestPlacedKey(types, group.key);
    }
    return all;
}

namespace {
std::int32_t ClampUnitStat(std::int32_t v) { return v < 0 ? 0 : (v > 9999 ? 9999 : v); }
} // namespace

std::int32_t CUnitTypeFamily::RowStat(std::uint32_t i) const { return m_row != nullptr && i < 4 ? ClampUnitStat(m_row->stats[i]) : 0; }

std::int32_t CUnitTypeEnemyMonster::GetStat17() const { return m_monster != nullptr ? m_monster->GetClampedStat(16) : 0; }
std::int32_t CUnitTypeEnemyMonster::GetStat18() const { return m_monster != nullptr ? m_monster->GetClampedStat(17) : 0; }
std::int32_t CUnitTypeEnemyMonster::GetStat19() const { return m_monster != nullptr ? m_monster->GetClampedStat(18) : 0; }
std::int32_t CUnitTypeEnemyMonster::GetStat20() const { return m_monster != nullptr ? m_monster->GetClampedStat(20) : 0; }
