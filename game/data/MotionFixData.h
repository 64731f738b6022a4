#pragma once
// Which motion set a character moves with (per job row and weapon type), the three
// values of each motion category, and the reference sizes of the skeleton adjustment.
#include "game/data/FixTable.h"

#include <cstdint>

// One job row: a motion category per weapon type 0..19. Rows carry no id: row i is the
// i-th stored record.
struct CMotionDefData {
    static constexpr std::uint32_t kStoredSize = 40;
    static constexpr std::uint32_t kWeaponTypes = 20;
    std::int16_t categories[kWeaponTypes]; // -1 none

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return 0; }
};

OVT_FIX_TABLE(CMaleMotionDefData, CMotionDefData, 30, 30);
OVT_FIX_TABLE(CFemaleMotionDefData, CMotionDefData, 30, 30);

struct CUnitMotionData {
    static constexpr std::uint32_t kStoredSize = 8;
    std::int16_t category;
    std::int16_t valueA;
    std::int16_t valueB;
    std::int16_t valueC;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return category; }

    // Value A within 0..9,999, scaled by (100 + bonus) / 100 and kept in range again.
    std::int32_t GetValueA(std::int32_t bonusPercent = 0) const;
    std::int32_t GetValueB() const { return valueB; }
    std::int32_t GetValueC() const;
};

OVT_FIX_TABLE(CAllUnitMotionData, CUnitMotionData, 1024, 1024);

struct CMotionOutwardData {
    static constexpr std::uint32_t kStoredSize = 4;
    std::uint16_t adjustType; // 0..9
    std::int16_t referenceSize; // hundredths

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return adjustType; }
};

OVT_FIX_TABLE(CAllMotionOutwardData, CMotionOutwardData, 10, 10);

// The motion category of job row `row` and weapon type `column`: the male table for
// selector 0, the female one for 1..4. -1 for arguments out of range, a missing table
// or an empty cell.
std::int32_t GetMotionCategory(std::uint32_t selector, std::uint32_t row, std::uint32_t column);
