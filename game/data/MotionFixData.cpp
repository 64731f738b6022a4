/*
 * Resets and stores the motion tables and answers two kinds of question: which motion category
 * fits a job row and weapon type, and what values a category has. GetMotionCategory checks its
 * arguments and picks the table, then CategoryIn reads the cell.
 */
#include "game/data/MotionFixData.h"

void CMotionDefData::Reset() {
    for (std::int16_t& c : categories) c = -1;
}

void CMotionDefData::Serialize(CArchive& ar) { SerializeFields(ar, categories); }

void CUnitMotionData::Reset() {
    category = -1;
    valueA = valueB = valueC = 0;
}

void CUnitMotionData::Serialize(CArchive& ar) { SerializeFields(ar, category, valueA, valueB, valueC); }

namespace {

std::int32_t Within9999(std::int32_t v) { return v < 0 ? 0 : v > 9999 ? 9999 : v; }

template <class Table>
std::int32_t CategoryIn(std::uint32_t row, std::uint32_t column) {
    const Table* table = Table::GetInstance();
    const CMotionDefData* r = table != nullptr ? table->GetByIndex(static_cast<std::int32_t>(row)) : nullptr;
    // The column is not checked here; GetMotionCategory has to keep it below 20 before calling.
    return r != nullptr ? r->categories[column] : -1;
}

} // namespace

std::int32_t CUnitMotionData::GetValueA(std::int32_t bonusPercent) const {
    // Clamping before the product keeps it small, and clamping after catches the bonus: 9000 with
    // 25 gives 11250, so 9999. A bonus below -100 ends at 0. The division drops the fraction.
    return Within9999(Within9999(valueA) * (100 + bonusPercent) / 100);
}

std::int32_t CUnitMotionData::GetValueC() const { return Within9999(valueC); }

void CMotionOutwardData::Reset() {
    adjustType = 0xFFFF;
    referenceSize = 0;
}

void CMotionOutwardData::Serialize(CArchive& ar) { SerializeFields(ar, adjustType, referenceSize); }

std::int32_t GetMotionCategory(std::uint32_t selector, std::uint32_t row, std::uint32_t column) {
    if (selector > 4 || row > 29 || column >= CMotionDefData::kWeaponTypes) return -1;
    return selector == 0 ? CategoryIn<CMaleMotionDefData>(row, column) : CategoryIn<CFemaleMotionDefData>(row, column);
}

// The instances of the tables declared in the header.
template class IAllDataBase<CMotionDefData, std::int32_t, 30, 30>;
template class IAllDataBase<CUnitMotionData, std::int32_t, 1024, 1024>;
template class IAllDataBase<CMotionOutwardData, std::int32_t, 10, 10>;
