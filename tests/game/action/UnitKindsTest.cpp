// The actor kinds that unit keys and attack records are made as: the body-model flags,
// the class byte and the player rule for units; every branch of the attack record's
// selection.
#include "game/action/AttackRecordView.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/ModelResourceFixData.h"
#include "tests/game/action/BodyModelTableFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Unit types by key id: the class byte is id / 100, the body model id is id % 100,
// player control comes from the party slot 0.
class UnitKindsWorld final : public IActionWorld {
public:
    std::int32_t GetUnitTypeClass(const CUnitKey& key) const override { return key.id / 100; }
    std::int32_t GetCostumeValue(const CUnitKey& key) const override { return key.id % 100; }
    bool IsPlayerControlledUnitKey(const CUnitKey& key) const override { return key.partySlot == 0; }
};

class UnitKindsTest : public BodyModelTableTest {
protected:
    void SetUp() override {
        BodyModelTableTest::SetUp();
        if (HasFatalFailure()) return;
        // Body model 16 has only its last effect slot set.
        CBodyModelResourceData effect;
        effect.Reset();
        effect.id = 16;
        effect.resourceSlots[CBodyModelResourceData::kResourceSlots - 1] = 3;
        LoadBodyModels(16, {effect});
        SetActionWorld(&m_world);
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        BodyModelTableTest::TearDown();
    }
    UnitKindsWorld m_world;
};

CUnitKey Key(std::uint16_t typeClass, std::uint16_t bodyFlags, std::uint8_t partySlot = 0xFF) {
    return CUnitKey::Make(static_cast<std::uint16_t>(typeClass * 100 + bodyFlags), static_cast<std::uint8_t>(typeClass),
                          partySlot);
}

TEST_F(UnitKindsTest, BodyModelEffectsNeedAnySlotOfTheRecord) {
    EXPECT_TRUE(HasBodyModelEffect(Key(2, 16)));
    EXPECT_FALSE(HasBodyModelEffect(Key(2, 5)));  // every slot empty
    EXPECT_FALSE(HasBodyModelEffect(Key(2, 40))); // no record
    EXPECT_FALSE(HasBodyModelEffect(CUnitKey::Make(16, 0xFF)));
}

TEST_F(UnitKindsTest, BattleUnitKindsByPlayerRuleClassAndBodyFlags) {
    const struct {
        CUnitKey key;
        std::int32_t kind;
    } kCases[] = {
        {Key(2, 1, 0), 1},     // player-controlled, flag bit 0
        {Key(0, 2, 3), 0},     // a party slot of 3 or less, bit 0 clear
        {Key(0, 0), 12},       {Key(0, 3), 15}, {Key(1, 2), 17},
        {Key(2, 3), 19},       // an enemy monster with both flags
        {Key(4, 3), 10},       // arms
        {Key(3, 3), 16},       // any other class
        {CUnitKey::Make(5, 0xFF), -1}, {CUnitKey::Make(0x8001, 0), -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(SelectBattleUnitKind(c.key), c.kind) << c.key.id;
    EXPECT_EQ(SelectVariantUnitKind(Key(2, 1, 0)), 6);
    EXPECT_EQ(SelectVariantUnitKind(Key(2, 0)), 7);
    EXPECT_EQ(SelectSimpleUnitKind(Key(2, 1)), 23);
    EXPECT_EQ(SelectCrowdUnitKind(Key(0, 0)), 36);
    EXPECT_EQ(SelectCrowdUnitKind(Key(2, 0)), 38);
    EXPECT_EQ(SelectCrowdUnitKind(Key(4, 0)), 36);
    EXPECT_EQ(AdjustBattleUnitKind(Key(2, 8), 14), 21);
    EXPECT_EQ(AdjustBattleUnitKind(Key(2, 8), 16), 20);
    EXPECT_EQ(AdjustBattleUnitKind(Key(2, 7), 16), 16);
    EXPECT_EQ(AdjustBattleUnitKind(CUnitKey{}, 16), -1);

    // Without the body-model table both flags read 0.
    CAllBodyModelResourceData::Destroy();
    EXPECT_EQ(SelectBattleUnitKind(Key(2, 3)), 16);
    CAllBodyModelResourceData::Create();
}

TEST(AttackObjectKinds, OneRecordPerBranch) {
    constexpr std::uint64_t kBit18 = std::uint64_t{1} << 18;
    constexpr std::uint32_t kModeB = 1u << 8; // bit 8 set and bits 0 and 6 clear
    auto record = [](std::uint64_t flagsA, std::uint32_t flagsB, std::uint8_t shape, std::uint8_t objectKind,
                     std::uint32_t collisionClass, std::uint16_t size) {
        SAttackRecordView r;
        r.flagsA = flagsA;
        r.flagsB = flagsB;
        r.shapeKind = shape;
        r.objectKind = objectKind;
        r.collisionClass = collisionClass;
        r.size = size;
        return r;
    };
    const struct {
        SAttackRecordView r;
        std::int32_t kind;
    } kCases[] = {
        {record(kBit18, 0, 0, 255, 2, 5), 56},        {record(kBit18, kModeB, 0, 255, 2, 5), 55},
        {record(kBit18, kModeB, 0, 20, 4, 5), 59},    {record(kBit18, 1u, 0, 255, 4, 5), 54},
        {record(kBit18, kModeB, 0, 255, 4, 5), 53},   {record(kBit18, kModeB, 0, 30, 4, 5), 70},
        {record(kBit18, kModeB, 0, 41, 4, 5), 71},    {record(kBit18, kModeB, 0, 44, 4, 5), 72},
        {record(kBit18, kModeB, 0, 9, 4, 5), 53},     {record(0, 0, 3, 12, 0, 5), 60},
        {record(0, 0, 0, 12, 0, 5), 64},              {record(0, 0, 0, 2, 9, 5), 48},
        {record(0, kModeB, 0, 2, 9, 5), 47},          {record(0, 0, 0, 2, 9, 0), 54}, // no parameter blocks: no 65/66
        {record(0, 0, 0, 36, 9, 5), 67},              {record(0, 0, 0, 25, 9, 5), 69},
        {record(0, 0, 0, 31, 9, 5), 70},              {record(0, 0, 0, 40, 9, 5), 71},
        {record(0, 0, 0, 45, 9, 5), 72},              {record(0, 0, 0, 90, 9, 5), 73},
        {record(0, 0, 0, 255, 3, 5), 50},             {record(0, kModeB, 0, 7, 3, 5), 49},
        {record(0, 0, 0, 255, 3, 0), 55},             {record(0, 0, 0, 200, 3, 5), 50}, // a negative byte
        {record(0, kModeB, 0, 255, 4, 5), 47},        {record(0, 0x41u | kModeB, 0, 255, 4, 0), 54},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SelectAttackObjectKind(c.r), c.kind) << c.r.flagsA << " " << c.r.flagsB << " "
                                                       << static_cast<int>(c.r.objectKind);
    }
    // Not hitting: kind 60, shape 7, flagsA bit 33.
    EXPECT_FALSE(IsAttackObjectHitting(record(0, 0, 3, 12, 0, 5)));
    EXPECT_FALSE(IsAttackObjectHitting(record(0, 0, 7, 12, 0, 5)));
    EXPECT_FALSE(IsAttackObjectHitting(record(std::uint64_t{1} << 33, 0, 0, 12, 0, 5)));
    EXPECT_TRUE(IsAttackObjectHitting(record(0, 0, 0, 12, 0, 5)));
}

} // namespace
