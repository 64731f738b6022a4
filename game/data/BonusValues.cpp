/*
 * Gathers bonuses as signed tenths per type and reads them back as whole or fractional values.
 * SumEquipment and SumLearnedSkills add to what the object already holds, so a fresh total needs
 * Reset first. Their amounts pass through AddTenths, which clamps to 32 bits. SumPartyBonus then
 * combines the finished values of the party's units. Limits come from the parameter blocks, while
 * the per-type parameters live in a separate array shared by the whole program.
 */
#include "game/data/BonusValues.h"

#include "game/data/CharacterFixData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/SkillFixData.h"
#include "game/data/UnitType.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t kLimitBlock = 64;
constexpr std::uint32_t kCandidateType = 86;
// For this accessory, bonuses of type 86 compete instead of adding up; SumEquipment keeps only the
// largest.
constexpr std::int16_t kCandidateAccessory = 28;

// Indexed by bonus type. A true entry makes AddBonusSlot drop the tenths and GetFloat return 0.
constexpr bool kWholeBonusTypes[CBonusValues::kTypes] = {
    true,  true,  true,  true,  true,  true,  true,  false, false, false, // 0..9
    false, false, false, false, false, false, false, false, false, false, // 10..19
    true,  false, false, true,  true,  true,  true,  true,  true,  true,  // 20..29
    true,  true,  false, false, true,  true,  true,  true,  true,  true,  // 30..39
    true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  // 40..49
    true,  false, true,  false, false, false, false, false, false, false, // 50..59
    false, false, false, false, false, false, false, false, false, false, // 60..69
    false, false, false, false, false, false, false, false, false, false, // 70..79
    false, false, false, false, false, false, false, false, false, false, // 80..89
    false, false, false, false, false, false, false, false, false, true,  // 90..99
};

struct BonusLimitWord {
    std::int32_t type;
    std::uint32_t word;
};
// Pairs a bonus type with its word in the limit block, so type 19 reads word 13.
constexpr BonusLimitWord kBonusLimitWords[] = {{19, 13}, {32, 4}, {33, 5}, {34, 0}, {35, 1}, {36, 2}, {37, 3},
                                               {63, 8},  {77, 6}, {79, 9}, {82, 12}, {83, 7}, {86, 10}};

// Saturates instead of wrapping, so a huge bonus can't change sign.
std::int32_t BonusClamp(std::int64_t v) {
    return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// Tenths of a float amount, truncated; 0 for a value that is no finite number.
std::int64_t BonusFloatTenths(float f) {
    const double t = static_cast<double>(f) * 10.0;
    // Non-finite and very large values must be caught before the cast, which is undefined for a
    // double outside the integer's range. The 4e18 bound also leaves room to add a 32-bit total
    // without overflow. An amount of 1.26 becomes 12 tenths.
    if (!std::isfinite(t)) return 0;
    if (t >= 4e18) return INT64_C(4000000000000000000);
    if (t <= -4e18) return -INT64_C(4000000000000000000);
    return static_cast<std::int64_t>(t);
}

} // namespace

// The range test comes first so that the table is never read past its end.
bool IsBonusTypeWhole(std::uint32_t type) { return type >= CBonusValues::kTypes || kWholeBonusTypes[type]; }

// A result of 0 can mean an unlimited type, a missing parameter block instance or a stored 0.
std::int32_t GetBonusLimit(std::int32_t type) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    for (const BonusLimitWord& l : kBonusLimitWords)
        if (l.type == type) return blocks != nullptr ? blocks->Get(kLimitBlock, l.word) : 0;
    return 0;
}

float GetBonusLimitFloat(std::int32_t type) { return static_cast<float>(GetBonusLimit(type)); }

std::int32_t SumPartyBonus(std::uint32_t type) {
    const CUnitTypeManager* manager = CUnitTypeManager::GetInstance();
    if (manager == nullptr || type >= CBonusValues::kTypes) return 0;
    std::int64_t sum = 0;
    for (std::uint32_t pos = 0; pos < CUnitTypeManager::kPartySize; ++pos) {
        const CUnitType* unit = manager->GetPartyUnitType(pos);
        const CBonusValues* values = unit != nullptr ? unit->GetBonusValues(pos) : nullptr;
        // Each unit is cut to a whole number before the sum: two units with 15 tenths each give 1
        // + 1 = 2, not 3.
        if (values != nullptr) sum += values->GetInt(type);
    }
    return BonusClamp(sum);
}

// Only the result type differs; the fractions are already gone.
float SumPartyBonusFloat(std::uint32_t type) { return static_cast<float>(SumPartyBonus(type)); }

void CBonusValues::Reset() {
    for (std::int32_t& v : m_values) v = 0;
}

// Division truncates toward zero, so -15 tenths reads as -1 and 9 tenths as 0, which Has reports
// as absent.
std::int32_t CBonusValues::GetInt(std::uint32_t type) const { return type < kTypes ? m_values[type] / 10 : 0; }

float CBonusValues::GetFloat(std::uint32_t type) const {
    // Whole types give 0 here even when they hold a value; read those with GetInt.
    if (type >= kTypes || IsBonusTypeWhole(type)) return 0.0f;
    return static_cast<float>(m_values[type]) / 10.0f;
}

// The type isn't checked here, so each caller must keep it below kTypes. The sum is formed in 64
// bits and then clamped.
void CBonusValues::AddTenths(std::uint32_t type, std::int64_t tenths) {
    m_values[type] = BonusClamp(std::int64_t{m_values[type]} + tenths);
}

bool CBonusValues::AddWhole(std::int32_t type, std::int32_t n) {
    if (type < 0 || type >= static_cast<std::int32_t>(kTypes)) return false;
    // Widening before the multiplication keeps a large n from overflowing.
    AddTenths(static_cast<std::uint32_t>(type), std::int64_t{n} * 10);
    return true;
}

bool CBonusValues::AddFloat(std::int32_t type, float f) {
    if (type < 0 || type >= static_cast<std::int32_t>(kTypes)) return false;
    AddTenths(static_cast<std::uint32_t>(type), BonusFloatTenths(f));
    return true;
}

bool CBonusValues::SetWhole(std::int32_t type, std::int32_t n) {
    if (type < 0 || type >= static_cast<std::int32_t>(kTypes)) return false;
    m_values[type] = BonusClamp(std::int64_t{n} * 10);
    return true;
}

bool CBonusValues::SetFloat(std::int32_t type, float f) {
    if (type < 0 || type >= static_cast<std::int32_t>(kTypes)) return false;
    m_values[type] = BonusClamp(BonusFloatTenths(f));
    return true;
}

bool CBonusValues::AddBonusSlot(const CBagBonusSlot& slot) {
    if (slot.type >= kTypes) return false;
    // A whole type loses its odd tenths before adding: 37 is added as 30, but as 37 for a
    // fractional type.
    AddTenths(slot.type, IsBonusTypeWhole(slot.type) ? slot.value / 10 * 10 : slot.value);
    return true;
}

bool CBonusValues::AddAll(const CBonusValues& other) {
    // Adds the raw tenths, so fractions that GetInt would hide still carry over.
    for (std::uint32_t t = 0; t < kTypes; ++t) AddTenths(t, other.m_values[t]);
    return true;
}

namespace {

template <class Table>
const typename Table::Record* BonusLookup(std::int32_t id) {
    // A table without an instance yields null, so its bonuses are simply left out of the sum.
    const Table* t = Table::GetInstance();
    return t != nullptr ? t->GetById(id) : nullptr;
}

} // namespace

// Each item can give its fixed bonus and its slot bonuses. Amounts of type 86 on accessory 28 are
// held back as one candidate per item, and the best candidate is added after the loop.
bool CBonusValues::SumEquipment(const CCharacterRecord& record) {
    std::int32_t bestCandidate = 0;
    for (std::int32_t slot = 0; slot < CCharacterRecord::kEquipmentEntries; ++slot) {
        const CBagItem* item = record.GetEquippedItem(slot);
        if (item == nullptr) continue;
        std::int32_t type = -1;
        std::int64_t amount = 0;
        std::int32_t candidate = 0;
        const bool candidateAccessory = item->kind == CBagItem::kAccessory && item->id == kCandidateAccessory;
        // The item kind selects the table and the unsigned cast rejects negative ids along with
        // those past the table's range.
        if (item->kind == CBagItem::kWeapon && static_cast<std::uint16_t>(item->id) < 200) {
            if (const CWeaponFixData* w = BonusLookup<CAllWeaponFixData>(item->id)) type = w->bonusType, amount = w->bonusAmount;
        } else if (item->kind == CBagItem::kGuard && static_cast<std::uint16_t>(item->id) < 50) {
            if (const CGuardFixData* g = BonusLookup<CAllGuardFixData>(item->id)) type = g->bonusType, amount = g->bonusAmount;
        } else if (item->kind == CBagItem::kAccessory && static_cast<std::uint16_t>(item->id) < 100) {
            if (const CAccessoryFixData* a = BonusLookup<CAllAccessoryFixData>(item->id)) {
                type = a->bonusType;
                amount = a->bonusAmount;
                if (candidateAccessory && type == static_cast<std::int32_t>(kCandidateType)) {
                    candidate = a->bonusAmount;
                    // Stops the common add below from counting the amount that is now the
                    // candidate.
                    type = -1;
                }
            }
        }
        // Fixed amounts are whole units, hence the factor of 10; slot values are already in
        // tenths.
        if (type >= 0 && type < static_cast<std::int32_t>(kTypes)) AddTenths(static_cast<std::uint32_t>(type), amount * 10);

        const std::uint32_t n = item->CountBonuses();
        for (std::uint32_t i = 0; i < n; ++i) {
            const CBagBonusSlot& s = item->slots[i];
            if (s.type >= kTypes) continue;
            // Slot tenths become whole units to match the fixed amount. A fixed 5 and a slot of 30
            // make a candidate of 8; against another item's 6, only the 8 is added, as 80 tenths.
            if (candidateAccessory && s.type == kCandidateType)
                candidate += s.value / 10;
            else
                AddBonusSlot(s);
        }
        if (candidate > bestCandidate) bestCandidate = candidate;
    }
    // The best starts at 0, so a negative candidate has no effect.
    if (bestCandidate >= 1) AddTenths(kCandidateType, std::int64_t{bestCandidate} * 10);
    return true;
}

// A record without a known family adds nothing and still returns true. The family's job row and
// the equipped weapon type together choose which skill each slot stands for.
bool CBonusValues::SumLearnedSkills(const CCharacterRecord& record) {
    const CFamilyData* family = BonusLookup<CAllFamilyData>(record.GetFamilyId());
    if (family == nullptr) return true;
    const std::int32_t row = family->jobRow;
    const std::int32_t column = record.GetEquippedWeaponType();
    for (std::uint32_t slot = 0; slot < CCharacterRecord::kSkillSlots; ++slot) {
        // Only slots in state 2 count.
        if (record.GetSkillSlotState(static_cast<std::int32_t>(slot)) != 2) continue;
        const std::int32_t skillId = GetSkillTreeSlotSkillId(row, column, slot);
        if (skillId < 0 || skillId >= 250) continue;
        const CSkillFixData* skill = BonusLookup<CAllSkillFixData>(skillId);
        // The type limit is needed here because AddTenths indexes with it unchecked.
        if (skill == nullptr || skill->kind != 1 || skill->actionOrBonusType > 99) continue;
        // The amount is read as signed 16-bit, so 0xFFFB means -5 and subtracts 50 tenths.
        AddTenths(skill->actionOrBonusType, std::int64_t{static_cast<std::int16_t>(skill->mpCostOrAmount)} * 10);
    }
    return true;
}

namespace {
// Stays 0 for each type until SetBonusTypeParam fills it.
std::int32_t g_bonusTypeParams[CBonusValues::kTypes] = {};
} // namespace

std::int32_t GetBonusTypeParam(std::uint32_t type) { return type < CBonusValues::kTypes ? g_bonusTypeParams[type] : 0; }

void SetBonusTypeParam(std::uint32_t type, std::int32_t value) {
    // A type out of range is ignored without notice.
    if (type < CBonusValues::kTypes) g_bonusTypeParams[type] = value;
}
