#pragma once
// One game data for the menus' queries (over the system heap the tables live in): a
// fresh save block made current, and the small
// fixed tables the queries read, each record written in its stored form and read back
// through its table (so a record reaches the queries exactly as a loaded one would).
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace querytest {

template <class Table>
void AddFixtureRecord(const typename Table::Record& record) {
    Table::Create();
    ASSERT_TRUE(fixtures::ReadInto(*Table::GetInstance(), fixtures::WriteRecord(record), true));
}

inline CWeaponFixData Weapon(std::uint16_t id, std::int8_t category, std::int16_t buyTens, std::int16_t sellTens) {
    CWeaponFixData r;
    r.Reset();
    r.id = id;
    r.weaponType = category;
    r.purchasePrice = buyTens;
    r.salePrice = sellTens;
    r.attack = static_cast<std::int16_t>(100 + id);
    r.bonusType = -1;
    return r;
}

// Family `id` of class 2 (job row 2) and sex 1, who may wear what names class 2.
inline CFamilyData ClassTwoFamily(std::int16_t id) {
    CFamilyData family;
    family.Reset();
    family.id = id;
    family.jobRow = 2;
    family.motionDefSelector = 1;
    return family;
}

// Guard `id` of defence 40 that class 2 may wear, either sex.
inline CGuardFixData ClassTwoGuard(std::int16_t id) {
    CGuardFixData guard;
    guard.Reset();
    guard.id = id;
    guard.defence = 40;
    guard.bytes18to20[0] = 0x04;
    guard.byte17 = 2;
    return guard;
}

inline CItemFixData Item(std::uint16_t id, std::uint8_t bag, std::int16_t buy, std::int16_t sell, std::uint8_t rank) {
    CItemFixData r;
    r.Reset();
    r.id = id;
    r.bag = bag;
    r.purchasePrice = buy;
    r.salePrice = sell;
    r.rank = rank;
    return r;
}

// Weapons 1 (category 2), 2 (category 0: the second slot), 3 (category 12: no mark),
// 4 (a negative price field); guard 5 (rare); accessories 7 (rank 4) and 8; items 10
// (material, 35 gold), 11 (important), 12 (storage class 2); recovery stone 3 (price
// 25 tens); recipe 6 making accessory 8.
// A scenario record: its area category, kind byte, sort key, grouped and fixed flags.
inline CBtlSnFixData Scenario(std::int16_t id, std::int16_t category = 0, std::uint8_t kind = 1, std::int16_t key = 0,
                              bool grouped = false, bool fixed = false) {
    CBtlSnFixData r;
    r.Reset();
    r.id = id;
    r.dungeonId = category;
    r.type = kind;
    r.displayOrder = key;
    r.groupFlag = grouped ? 1 : 0;
    r.protagonistOnly = fixed ? 1 : 0;
    return r;
}

// The growth table keeps one sub-file per family: the family id is its index.
inline void AddFixtureGrowth(std::uint32_t familyId, const CGrowFixData& growth) {
    CAllGrowFixData::Create();
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < familyId; ++i) container.Add(fixtures::Bytes{});
    container.Add(fixtures::WriteRecord(growth));
    fixtures::Bytes stored = container.Build();
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    ASSERT_TRUE(CAllGrowFixData::GetInstance()->ReadAll(ar, true));
}

class QueryFixture : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        block->equipmentBag.SetUsableCapacity(999);
        block->materialBag.SetUsableCapacity(150);
        AddFixtureRecord<CAllWeaponFixData>(Weapon(1, 2, 12, 5));
        AddFixtureRecord<CAllWeaponFixData>(Weapon(2, 0, 20, 8));
        AddFixtureRecord<CAllWeaponFixData>(Weapon(3, 12, 1, 1));
        CWeaponFixData negative = Weapon(4, 1, -3, -3);
        negative.rare = 1;
        negative.bonusType = 31;
        negative.bonusAmount = 7;
        AddFixtureRecord<CAllWeaponFixData>(negative);
        CGuardFixData guard;
        guard.Reset();
        guard.id = 5;
        guard.defence = 40;
        guard.purchasePrice = 30;
        guard.salePrice = 10;
        guard.rare = 2;
        AddFixtureRecord<CAllGuardFixData>(guard);
        for (std::uint16_t id : {7, 8}) {
            CAccessoryFixData accessory;
            accessory.Reset();
            accessory.id = id;
            accessory.rank = id == 7 ? 4 : 3;
            accessory.purchasePrice = 50;
            accessory.salePrice = 20;
            accessory.bonusType = id == 8 ? 12 : -1;
            accessory.bonusAmount = 15;
            AddFixtureRecord<CAllAccessoryFixData>(accessory);
        }
        AddFixtureRecord<CAllItemFixData>(Item(10, 0, 35, 12, 3));
        AddFixtureRecord<CAllItemFixData>(Item(11, 1, 0, 0, 2));
        AddFixtureRecord<CAllItemFixData>(Item(12, 2, 5, 5, 0));
        CRecoverStoneFixData stone;
        stone.Reset();
        stone.id = 3;
        stone.priceUnit = 25;
        AddFixtureRecord<CAllRecoverStoneFixData>(stone);
        CHermeticRecipeFixData recipe;
        recipe.Reset();
        recipe.id = 6;
        recipe.productAccessoryId = 8;
        recipe.materialIds[0] = 10;
        recipe.materialIds[1] = 10;
        AddFixtureRecord<CAllHermeticRecipeFixData>(recipe);
    }
    void TearDown() override {
        SetCurrentGameData(nullptr);
        CAllWeaponFixData::Destroy();
        CAllGuardFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllItemFixData::Destroy();
        CAllRecoverStoneFixData::Destroy();
        CAllHermeticRecipeFixData::Destroy();
        CAllBtlSnFixData::Destroy();
        CAllFamilyData::Destroy();
        CAllGrowFixData::Destroy();
        ArchiveFixture::TearDown();
    }

    CBagSaveData& Equipment() { return block->equipmentBag; }
    std::int32_t PutPiece(std::uint8_t kind, std::int16_t id) {
        return Equipment().AddEquipment(CBagItem::Make(kind, id, 1));
    }

    std::unique_ptr<CGameSaveData> block;
};

} // namespace querytest
