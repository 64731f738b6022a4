/*
 * Resets, serialises and reads the equipment records, and keeps the map from character to default
 * costume. Reset gives a record the id 0xFFFF, which lies beyond the id range of each table here,
 * and Serialize names the fields in stored order. Prices and stats stay raw in the records until a
 * getter converts them. As costume records are read, OnRecordRead fills the default-costume map,
 * so its lookups answer -1 until a matching record has arrived.
 */
#include "game/data/EquipmentFixData.h"

#include "game/data/CharacterIndex.h"

// A negative field gives 0. The product is formed in 32 bits, so 150 gives 1,500 and the largest
// field, 32,767, gives 327,670 without overflow.
std::int32_t EquipmentPriceFromField(std::int16_t field) {
    const std::int32_t gold = field * 10;
    return gold < 0 ? 0 : gold > 999999 ? 999999 : gold;
}

std::int32_t StatFromField(std::int16_t field) { return field < 0 ? 0 : field > 9999 ? 9999 : field; }

void CWeaponFixData::Reset() {
    id = 0xFFFF;
    sortOrder = 0;
    attack = strength2 = purchasePrice = salePrice = 0;
    bonusType = -1;
    bonusAmount = 0;
    // 0xFFFF fails the under-400 test, so a reset weapon counts no models.
    for (auto& m : modelIds) m = 0xFFFF;
    for (auto& w : words12to14) w = 0;
    weaponType = -1;
    shopLevel = 0;
    rare = 0;
    for (auto& r : rotation) r = 0;
    for (auto& b : bytes36to38) b = 0;
    byte39 = 0;
}

void CWeaponFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, sortOrder, attack, strength2, purchasePrice, salePrice, bonusType, bonusAmount, modelIds,
                    words12to14, weaponType, shopLevel, rare, rotation, bytes36to38, byte39);
}

// Counts valid slots wherever they stand: 12, 0xFFFF, 30, 0xFFFF gives 2, so the result is no
// bound for indexing modelIds.
std::int32_t CWeaponFixData::CountModels() const {
    std::int32_t n = 0;
    for (std::uint16_t m : modelIds) n += m < 400 ? 1 : 0;
    return n;
}

void CGuardFixData::Reset() {
    id = 0xFFFF;
    sortOrder = 0;
    defence = purchasePrice = salePrice = 0;
    bonusType = -1;
    bonusAmount = 0;
    shopLevel = 0;
    rare = 0;
    category = 0;
    byte17 = 255;
    for (auto& b : bytes18to20) b = 0;
    byte21 = 0;
}

void CGuardFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, sortOrder, defence, purchasePrice, salePrice, bonusType, bonusAmount, shopLevel, rare,
                    category, byte17, bytes18to20, byte21);
}

void CAccessoryFixData::Reset() {
    id = 0xFFFF;
    sortOrder = 0;
    purchasePrice = salePrice = 0;
    bonusType = -1;
    bonusAmount = 0;
    for (auto& t : candidateBonusTypes) t = 0xFFFF;
    rank = 0;
    for (std::uint32_t i = 0; i < kCandidates; ++i) candidateLadderIds[i] = candidateChances[i] = 0;
    byte33 = 0;
}

void CAccessoryFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, sortOrder, purchasePrice, salePrice, bonusType, bonusAmount, candidateBonusTypes, rank);
    // Id and chance alternate in the data though they are two arrays in memory; passing the arrays
    // whole would mix ids with chances.
    for (std::uint32_t i = 0; i < kCandidates; ++i) SerializeFields(ar, candidateLadderIds[i], candidateChances[i]);
    SerializeFields(ar, byte33);
}

void CAccessoryBonusFixData::Reset() {
    id = 0xFFFF;
    base = 0;
    word2 = 0;
    step = 0;
    for (auto& w : tierWeights) w = 0;
    byte13 = 0;
}

void CAccessoryBonusFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, base, word2, step, tierWeights, byte13); }

void CCostumeFixData::Reset() {
    id = 0xFFFF;
    sortOrder = 0;
    familyId = -1;
    bodyModelId = 0xFFFF;
    // Non-zero, so that an empty record does not claim to be a default costume.
    defaultFlag = 255;
    byte9 = 0;
}

void CCostumeFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, sortOrder, familyId, bodyModelId, defaultFlag, byte9); }

void CArmsFixData::Reset() {
    id = 0xFFFF;
    word1 = 0;
    stat17 = 0;
    for (auto& w : words3to7) w = 0;
    stat2 = 0;
    word9 = 0;
    bodyModelId = motionCategory = personalId = -1;
    word13 = 0;
    byte28 = byte29 = 0;
}

void CArmsFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, word1, stat17, words3to7, stat2, word9, bodyModelId, motionCategory, personalId, word13, byte28,
                    byte29);
}

CAllCostumeFixData::CAllCostumeFixData() {
    for (std::int32_t& c : m_defaultCostumes) c = -1;
}

void CAllCostumeFixData::OnRecordRead(CCostumeFixData& record) {
    // Only a record the table keeps may name a default costume; the table's only
    // acceptance rule is the id range.
    if (record.defaultFlag != 0 || !InIdRange(record.Id())) return;
    // A later default record for the same character replaces the earlier one.
    SetDefaultCostume(record.familyId, record.id);
}

std::int32_t CAllCostumeFixData::GetDefaultCostumeByIndex(std::int32_t characterIndex) const {
    // The unsigned cast turns -1 into a huge value, so one comparison rejects negative and too
    // large indices alike.
    return static_cast<std::uint32_t>(characterIndex) < kMapSize ? m_defaultCostumes[characterIndex] : -1;
}

std::int32_t CAllCostumeFixData::GetDefaultCostume(std::int32_t familyId) const {
    // Families outside 0..99, negative ones included, are answered before the index lookup.
    if (static_cast<std::uint32_t>(familyId) > 99) return -1;
    return GetDefaultCostumeByIndex(FamilyIdToCharacterIndex(static_cast<std::uint32_t>(familyId)));
}

std::int32_t CAllCostumeFixData::SetDefaultCostume(std::int32_t familyId, std::int32_t costumeId) {
    const std::int32_t index = FamilyIdToCharacterIndex(static_cast<std::uint32_t>(familyId));
    // The costume id is stored unchecked; OnRecordRead has tested it against the id range
    // beforehand.
    if (static_cast<std::uint32_t>(index) < kMapSize) m_defaultCostumes[index] = costumeId;
    return index;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CWeaponFixData, std::int32_t, 200, 200>;
// Each pair of sizes must equal the one in the header, since other sizes make another type and
// leave the extern declaration without a definition to link to.
template class IAllDataBase<CGuardFixData, std::int32_t, 50, 50>;
template class IAllDataBase<CAccessoryFixData, std::int32_t, 100, 100>;
template class IAllDataBase<CAccessoryBonusFixData, std::int32_t, 100, 100>;
template class IAllDataBase<CArmsFixData, std::int32_t, 10, 10>;
template class IAllDataBase<CCostumeFixData, std::int32_t, 50, 50>;
