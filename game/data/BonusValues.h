#pragma once
// A character's passive bonuses, one signed value per bonus type 0..99 in tenths,
// gathered from equipment, the equipment's bonus slots and learned passive skills.
#include "game/data/BagItem.h"

#include <cstdint>

struct CCharacterRecord;

// Types shown and summed as whole numbers (and every type from 100 on).
bool IsBonusTypeWhole(std::uint32_t type);
// The limit word of parameter block 64 for the thirteen limited types; 0 otherwise.
std::int32_t GetBonusLimit(std::int32_t type);
float GetBonusLimitFloat(std::int32_t type);
// The four party unit types' whole values of the type; absent units count 0.
std::int32_t SumPartyBonus(std::uint32_t type);
float SumPartyBonusFloat(std::uint32_t type);

class CBonusValues {
public:
    static constexpr std::uint32_t kTypes = 100;

    CBonusValues() { Reset(); }
    void Reset();
    bool IsValid() const { return true; }

    std::int32_t GetRaw(std::uint32_t type) const { return type < kTypes ? m_values[type] : 0; }
    std::int32_t GetInt(std::uint32_t type) const;
    float GetFloat(std::uint32_t type) const;
    bool Has(std::uint32_t type) const { return GetInt(type) != 0; }

    // Sums are held within the i32 range; a float that is no finite number adds 0.
    bool AddWhole(std::int32_t type, std::int32_t n);
    bool AddFloat(std::int32_t type, float f);
    bool SetWhole(std::int32_t type, std::int32_t n);
    bool SetFloat(std::int32_t type, float f);
    bool AddBonusSlot(const CBagBonusSlot& slot);
    bool AddAll(const CBonusValues& other);
    bool SumEquipment(const CCharacterRecord& record);
    bool SumLearnedSkills(const CCharacterRecord& record);

private:
    void AddTenths(std::uint32_t type, std::int64_t tenths);

    std::int32_t m_values[kTypes];
};

// The fixed parameter of a bonus type (the chance or percent its effect uses beside
// the bonus value); 0 for a type past 99 or one the table leaves empty.
std::int32_t GetBonusTypeParam(std::uint32_t type);
// Sets a type's parameter (the table's loader and tests).
void SetBonusTypeParam(std::uint32_t type, std::int32_t value);
