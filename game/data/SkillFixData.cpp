/*
 * Gives the skill tables their empty values, their stored field order and their lookups. Each
 * Reset writes values that the getters and searches treat as empty or neutral, and each Serialize
 * fixes the byte order of a record, so its calls must keep adding up to kStoredSize. Tree records
 * share id 0, so the Find functions scan for a position instead of asking by id.
 */
#include "game/data/SkillFixData.h"

void CSkillFixData::Reset() {
    id = -1;
    displayOrder = actionOrBonusType = mpCostOrAmount = 0;
    icon = 0;
    kind = 0;
    passiveIcon = 0;
}

void CSkillFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, displayOrder, actionOrBonusType, mpCostOrAmount, icon, kind, passiveIcon);
}

template <std::uint32_t N>
void CSkillTreeEntries<N>::ResetEntries() {
    // With skill id -1 the entry's GetCost answers -1, although the stored cost is 0.
    for (CSkillTreeEntry& e : entries) e = {-1, 0, 0, -1};
}

template <std::uint32_t N>
void CSkillTreeEntries<N>::SerializeIdsAndValues(CArchive& ar) {
    for (CSkillTreeEntry& e : entries) SerializeFields(ar, e.skillId, e.requirementValue);
}

template <std::uint32_t N>
void CSkillTreeEntries<N>::SerializeCostsAndKinds(CArchive& ar) {
    for (CSkillTreeEntry& e : entries) SerializeFields(ar, e.cost, e.requirementKind);
}

// The member bodies are in this file, so each entry count in use needs its instance here.
template struct CSkillTreeEntries<12>;
template struct CSkillTreeEntries<16>;

void CSkillSystemFixData::Reset() {
    ResetEntries();
    row = column = -1;
    for (std::int8_t& b : rowBytes) b = -1;
    for (std::int8_t& b : pairBytes) b = -1;
}

// The row and column lie between the two halves of the entries: 12 x 4 bytes, 2, 12 x 2, then 4 +
// 8 make 86.
void CSkillSystemFixData::Serialize(CArchive& ar) {
    SerializeIdsAndValues(ar);
    SerializeFields(ar, row, column);
    SerializeCostsAndKinds(ar);
    SerializeFields(ar, rowBytes, pairBytes);
}

std::int32_t CSkillSystemFixData::GetRowByte(std::int32_t panelRow) const {
    // The unsigned comparison also refuses negative rows: -1 becomes a huge number.
    return static_cast<std::uint32_t>(panelRow) < 4 ? rowBytes[panelRow] : -1;
}

std::int32_t CSkillSystemFixData::GetPairByte(std::int32_t a, std::int32_t b) const {
    // Two bytes lie together for each a, so (3, 1) reads index 7, the last of the eight.
    return static_cast<std::uint32_t>(a) < 4 && static_cast<std::uint32_t>(b) < 2 ? pairBytes[2 * a + b] : -1;
}

void CSkillLearnFixData::Reset() {
    ResetEntries();
    row = column = -1;
}

void CSkillLearnFixData::Serialize(CArchive& ar) {
    SerializeIdsAndValues(ar);
    SerializeFields(ar, row, column);
    SerializeCostsAndKinds(ar);
}

void CSkillCommonFixData::Reset() {
    skillId = -1;
    requirementValue = 0;
    column = row = cost = 0;
    requirementKind = -1;
}

void CSkillCommonFixData::Serialize(CArchive& ar) {
    // Column comes before row here, the reverse of the other two tree tables.
    SerializeFields(ar, skillId, requirementValue, column, row, cost, requirementKind);
}

void CActionSkillBonusFixData::Reset() {
    id = -1;
    skillId = 0xFFFF;
    keys[0] = keys[1] = 0xFFFF;
    values[0] = values[1] = 0;
}

void CActionSkillBonusFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, skillId);
    for (int i = 0; i < 2; ++i) SerializeFields(ar, keys[i], values[i]);
}

float CActionSkillBonusFixData::GetRate(std::uint32_t parameterKind) const {
    for (int i = 0; i < 2; ++i) {
        if (keys[i] != parameterKind) continue;
        // The first equal key decides, even when its value is -1. A value of 150 gives 1.5, and 0
        // gives 0.0 rather than the neutral 1.0.
        return values[i] == -1 ? 1.0f : static_cast<float>(values[i]) / 100.0f;
    }
    return 1.0f;
}

bool CActionSkillBonusFixData::MatchesKey(std::uint32_t parameterKind) const {
    // A kind such as 300 matches every record here, but GetRate still looks for an equal key.
    return parameterKind > 254 || keys[0] == parameterKind || keys[1] == parameterKind;
}

void CActionOperateFixData::Reset() {
    // Family -1 leaves the entry open to every character, see IsForFamily.
    id = familyId = skillId = -1;
    optionFlag = -1;
    availability = 0xFF;
}

void CActionOperateFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, familyId, skillId, optionFlag, availability); }

bool CActionOperateFixData::IsForFamily(std::int32_t family) const {
    // Read as unsigned, a negative family id becomes at least 32768, so one comparison covers both
    // none and 100 or above.
    return static_cast<std::uint16_t>(familyId) >= 100 || familyId == family;
}

bool CActionOperateFixData::IsHiddenByOption(std::int32_t optionByte24) const {
    // A flag other than 0 and 1, such as the -1 set by Reset, never hides the entry.
    return optionByte24 > 0 ? optionFlag == 1 : optionFlag == 0;
}

namespace {

template <class Table>
const typename Table::Record* FindTree(const Table& table, std::int32_t row, std::int32_t column) {
    // Positions off the grid are refused before the scan. The pointer returned otherwise refers to
    // the table's own record.
    if (row < 0 || row > 29 || column < 0 || column > 19) return nullptr;
    for (const auto& r : table)
        if (r.row >= 0 && r.row <= 29 && r.row == row && r.column == column) return &r;
    return nullptr;
}

} // namespace

const CSkillSystemFixData* FindSkillSystemRecord(const CAllSkillSystemFixData& table, std::int32_t row, std::int32_t column) {
    return FindTree(table, row, column);
}

const CSkillLearnFixData* FindSkillLearnRecord(const CAllSkillLearnFixData& table, std::int32_t row, std::int32_t column) {
    return FindTree(table, row, column);
}

// Column is the first argument here, unlike in the two searches above: (4, 6) is the last valid
// place, while (6, 4) gives null.
const CSkillCommonFixData* FindSkillCommonRecord(const CAllSkillCommonFixData& table, std::int32_t column, std::int32_t row) {
    if (column < 0 || column > 4 || row < 0 || row > 6) return nullptr;
    for (const CSkillCommonFixData& r : table)
        if (r.skillId >= 0 && r.skillId <= 249 && r.column == column && r.row == row) return &r;
    return nullptr;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CSkillFixData, std::int32_t, 250, 250>;
template class IAllDataBase<CActionSkillBonusFixData, std::int32_t, 64, 64>;
template class IAllDataBase<CActionOperateFixData, std::int32_t, 256, 256>;
// The arguments of these three must match the extern template declarations in the header, which
// leave the instantiation to this file.
template class IAllDataBase<CSkillSystemFixData, std::int32_t, 128, 128>;
template class IAllDataBase<CSkillLearnFixData, std::int32_t, 128, 128>;
template class IAllDataBase<CSkillCommonFixData, std::int32_t, 35, 35>;
