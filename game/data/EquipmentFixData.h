/*
 * Holds equipment as raw stored fields and converts prices and stats only when a getter is called.
 * The records share one shape: Reset empties them, Serialize moves the fields in stored order, Id
 * gives the table key and kStoredSize counts the stored bytes. Each is the record type of a
 * singleton table. The macro declares the plain tables, while the costume table is written out
 * because it also learns default costumes as records are read.
 */
#pragma once
// Weapons, guards, accessories with their random-bonus ladders, costumes and arms.
#include "game/data/FixTable.h"

#include <cstdint>

// Equipment prices are stored in units of 10 gold; the price in gold stays within
// 0..999,999.
std::int32_t EquipmentPriceFromField(std::int16_t field);
// Attack and defence are read within 0..9,999.
std::int32_t StatFromField(std::int16_t field);

// No constructor sets the fields, so a local record holds indeterminate values until Reset or a
// load fills it. The stored form is 15 two-byte fields and 10 single bytes.
struct CWeaponFixData {
    static constexpr std::uint32_t kStoredSize = 40;
    std::uint16_t id;
    std::uint16_t sortOrder;
    std::int16_t attack;
    std::int16_t strength2;
    std::int16_t purchasePrice; // / 10
    std::int16_t salePrice;     // / 10
    std::int16_t bonusType;     // -1 none
    std::int16_t bonusAmount;
    std::uint16_t modelIds[4];  // under 400 valid
    std::uint16_t words12to14[3];
    std::int8_t weaponType;
    std::int8_t shopLevel;
    std::uint8_t rare;
    // Signed, so 18 is 90 degrees and -18 is -90.
    std::int8_t rotation[3];    // x, y, z in steps of 5 degrees
    std::uint8_t bytes36to38[3];
    std::uint8_t byte39;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t CountModels() const;
    // The raw field may lie outside the range: -5 reads as 0 and 12,000 as 9,999.
    std::int32_t GetAttack() const { return StatFromField(attack); }
    std::int32_t GetBuyPrice() const { return EquipmentPriceFromField(purchasePrice); }
    std::int32_t GetSellPrice() const { return EquipmentPriceFromField(salePrice); }
};

// Seven two-byte fields and eight single bytes make up the 22; a field added here must also enter
// Reset, Serialize and kStoredSize.
struct CGuardFixData {
    static constexpr std::uint32_t kStoredSize = 22;
    std::uint16_t id;
    std::uint16_t sortOrder;
    std::int16_t defence;
    std::int16_t purchasePrice;
    std::int16_t salePrice;
    std::int16_t bonusType;
    std::int16_t bonusAmount;
    std::int8_t shopLevel;
    std::uint8_t rare;
    std::int8_t category; // 0..6
    std::uint8_t byte17;
    std::uint8_t bytes18to20[3];
    std::uint8_t byte21;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t GetDefence() const { return StatFromField(defence); }
    std::int32_t GetBuyPrice() const { return EquipmentPriceFromField(purchasePrice); }
    std::int32_t GetSellPrice() const { return EquipmentPriceFromField(salePrice); }
};

struct CAccessoryFixData {
    static constexpr std::uint32_t kStoredSize = 34;
    static constexpr std::uint32_t kCandidates = 5;
    std::uint16_t id;
    std::uint16_t sortOrder;
    std::int16_t purchasePrice;
    std::int16_t salePrice;
    std::int16_t bonusType;
    std::int16_t bonusAmount;
    // Reset to 0xFFFF, which is 65,535 in this unsigned type, so a comparison with -1, as works
    // for bonusType, does not match it.
    std::uint16_t candidateBonusTypes[kCandidates];
    std::uint8_t rank; // 4 or more: rare
    // Stored interleaved: ladder id i, chance i.
    std::uint8_t candidateLadderIds[kCandidates];
    // Entry i belongs to candidateLadderIds[i]. In the stored record rank is byte 22, ladder id 0
    // byte 23, chance 0 byte 24, and so on up to chance 4 at byte 32.
    std::uint8_t candidateChances[kCandidates];
    std::uint8_t byte33;

    CAccessoryFixData() { Reset(); }
    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t GetBuyPrice() const { return EquipmentPriceFromField(purchasePrice); }
    std::int32_t GetSellPrice() const { return EquipmentPriceFromField(salePrice); }
};

struct CAccessoryBonusFixData {
    static constexpr std::uint32_t kStoredSize = 14;
    std::uint16_t id;
    // A base of 15 stands for 1.5, and a step of 5 for 0.5 per tier.
    std::int16_t base; // tenths
    std::uint16_t word2;
    std::int16_t step; // tenths per tier
    std::uint8_t tierWeights[5];
    std::uint8_t byte13;

    CAccessoryBonusFixData() { Reset(); }
    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CCostumeFixData {
    static constexpr std::uint32_t kStoredSize = 10;
    std::uint16_t id;
    std::uint16_t sortOrder;
    std::int16_t familyId;
    std::uint16_t bodyModelId;
    std::uint8_t defaultFlag; // 0: the character's default costume
    std::uint8_t byte9;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

// The numbers in word1, words3to7, word9 and word13 count two-byte words from the start of the
// record; those in byte28 and byte29 count bytes.
struct CArmsFixData {
    static constexpr std::uint32_t kStoredSize = 30;
    std::uint16_t id;
    std::uint16_t word1;
    std::int16_t stat17;
    std::uint16_t words3to7[5];
    std::int16_t stat2;
    std::uint16_t word9;
    std::int16_t bodyModelId;
    std::int16_t motionCategory;
    std::int16_t personalId;
    std::uint16_t word13;
    std::uint8_t byte28;
    std::uint8_t byte29;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t GetStat17() const { return StatFromField(stat17); }
};

// CEquipmentIds::HasWeapon tests against the same 200, so the two must change together.
OVT_FIX_TABLE(CAllWeaponFixData, CWeaponFixData, 200, 200);
OVT_FIX_TABLE(CAllGuardFixData, CGuardFixData, 50, 50);
OVT_FIX_TABLE(CAllAccessoryFixData, CAccessoryFixData, 100, 100);
OVT_FIX_TABLE(CAllAccessoryBonusFixData, CAccessoryBonusFixData, 100, 100);
OVT_FIX_TABLE(CAllArmsFixData, CArmsFixData, 10, 10);

// Also keeps each character's default costume, learnt from the records it accepts.
extern template class IAllDataBase<CCostumeFixData, std::int32_t, 50, 50>;
class CAllCostumeFixData final : public IAllDataBase<CCostumeFixData, std::int32_t, 50, 50>, public ISingleton<CAllCostumeFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CCostumeFixData, std::int32_t, 50, 50>::Exists;
public:
    // Bounds the character index, not the family id, which is looked up within 0..99.
    static constexpr std::int32_t kMapSize = 16;

    CAllCostumeFixData();
    const char* GetName() const override { return "CAllCostumeFixData"; }
    void OnRecordRead(CCostumeFixData& record) override;

    std::int32_t GetDefaultCostumeByIndex(std::int32_t characterIndex) const;
    std::int32_t GetDefaultCostume(std::int32_t familyId) const;
    // The family's character index (-1 when it has none); the map entry is set when
    // the index is in the map.
    std::int32_t SetDefaultCostume(std::int32_t familyId, std::int32_t costumeId);

private:
    // Holds -1 where no default is known. After the constructor only SetDefaultCostume writes
    // here, so an entry lasts until another costume replaces it.
    std::int32_t m_defaultCostumes[kMapSize];
};
