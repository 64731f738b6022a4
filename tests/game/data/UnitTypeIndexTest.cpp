#include "game/data/UnitType.h"

#include "tests/game/data/TableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class IndexedUnit final : public CUnitType {
public:
    explicit IndexedUnit(CUnitKey key) : m_key(key) {}
    std::uint32_t GetPersonalId() const override { return 0; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key;
};

// Makes a type for every key but those of enemy monster 13, and counts what it made.
class CountingUnitFactory final : public IUnitTypeFactory {
public:
    CUnitType* CreateUnitType(const CUnitKey& key) override {
        ++created;
        if (key.kind == CUnitKey::kEnemyMonster && key.id == 13) return nullptr;
        return new IndexedUnit(key);
    }
    void DestroyUnitType(CUnitType* type) override {
        ++destroyed;
        delete type;
    }
    int created = 0;
    int destroyed = 0;
};

CUnitKey KeyOf(std::uint16_t id, std::uint8_t kind, std::uint8_t party = 0xFF) { return CUnitKey::Make(id, kind, party); }

// The manager lives in the system heap the data tests share.
class UnitTypeIndexTest : public ::testing::Test {
protected:
    void SetUp() override { tabletest::EnsureSystemHeap(); }
};

} // namespace

TEST(UnitTypeIndex, KeysMapToDisjointRanges) {
    const struct {
        CUnitKey key;
        std::int32_t index;
    } kCases[] = {
        {KeyOf(99, 0), 103},  {KeyOf(0, 1), 104},   {KeyOf(199, 2), 503}, {KeyOf(0, 4), 504},
        {KeyOf(9, 4), 513},   {KeyOf(10, 4), -1},   {KeyOf(5, 3), -1},    {KeyOf(77, 2, 2), 2},
        {KeyOf(0x8000, 2), -1}, {CUnitKey{}, -1},   {KeyOf(3, 0xFF, 1), -1},
        // Ids past their kind's range would land on the next kind's indexes.
        {KeyOf(150, 0), -1},  {KeyOf(200, 1), -1},  {KeyOf(200, 2), -1},  {KeyOf(4, 5), -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(CUnitTypeManager::GetKeyIndex(c.key), c.index) << c.key.id << "/" << int(c.key.kind);
}

TEST_F(UnitTypeIndexTest, ThePartySlotWinsAndRemovalReindexesOnlyWhatMoved) {
    CUnitTypeManager::Create();
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    CountingUnitFactory factory;
    types.SetFactory(&factory);
    ASSERT_TRUE(types.AddUnitType(KeyOf(5, 0, 2)));
    ASSERT_TRUE(types.AddUnitType(KeyOf(8, 0, 2))); // same party slot: listed, not indexed
    ASSERT_TRUE(types.AddUnitType(KeyOf(40, 2)));
    ASSERT_TRUE(types.AddUnitType(KeyOf(41, 2)));
    EXPECT_EQ(types.FindUnitType(KeyOf(8, 0, 2))->GetKey().id, 5); // party slot 2 is the first member
    EXPECT_EQ(types.GetPartyUnitType(2)->GetKey().id, 5);

    // A failed creation keeps its key: the type is not tried again.
    EXPECT_FALSE(types.AddUnitType(KeyOf(13, 2)));
    EXPECT_FALSE(types.AddUnitType(KeyOf(13, 2)));
    EXPECT_EQ(factory.created, 5);
    EXPECT_FALSE(types.AddUnitType(KeyOf(40, 2))); // requested before

    // Removing the unindexed party member leaves the indexed one findable.
    types.RemoveUnitType(KeyOf(8, 0, 2));
    ASSERT_NE(types.FindUnitType(KeyOf(5, 0, 2)), nullptr);
    EXPECT_EQ(types.FindUnitType(KeyOf(5, 0, 2))->GetKey().id, 5);
    EXPECT_EQ(types.GetTypeIndex(KeyOf(40, 2)), 1);
    EXPECT_EQ(types.GetTypeIndex(KeyOf(41, 2)), 2);
    types.RemoveUnitType(KeyOf(5, 0, 2));
    EXPECT_EQ(types.FindUnitType(KeyOf(5, 0, 2)), nullptr);
    EXPECT_EQ(types.FindUnitType(KeyOf(41, 2))->GetKey().id, 41);
    EXPECT_EQ(types.GetTypeIndex(KeyOf(41, 2)), 1);
    EXPECT_TRUE(types.AddUnitType(KeyOf(5, 0, 2))); // the key left the request list
    EXPECT_EQ(factory.destroyed, 2);

    // Code 150 puts allied monster 50 into party slot 2, the member there leaving.
    const int destroyedBefore = factory.destroyed;
    ASSERT_TRUE(types.ReplacePartyMember(2, 150));
    EXPECT_EQ(types.GetPartyUnitType(2)->GetKey().id, 50);
    EXPECT_EQ(types.GetPartyUnitType(2)->GetKey().kind, CUnitKey::kAllyMonster);
    EXPECT_EQ(factory.destroyed, destroyedBefore + 1);
    EXPECT_FALSE(types.ReplacePartyMember(2, 300)); // no member for that code
    EXPECT_FALSE(types.HasPartyUnitType(2));

    // Player control follows the two controlled party slots.
    types.SetControlledPartySlot(1, 3);
    EXPECT_EQ(types.GetControllingPlayerIndex(KeyOf(1, 0, 0)), 0);
    EXPECT_EQ(types.GetControllingPlayerIndex(KeyOf(1, 0, 3)), 1);
    EXPECT_EQ(types.GetControllingPlayerIndex(KeyOf(1, 0, 2)), -1);
    EXPECT_EQ(types.GetControllingPlayerIndex(KeyOf(1, 0, 0xFF)), -1);
    CUnitTypeManager::Destroy();
    EXPECT_EQ(factory.destroyed, factory.created - 1);
}

TEST_F(UnitTypeIndexTest, ALongRunOfKeysStopsAtTheCapacity) {
    CUnitTypeManager::Create();
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    CountingUnitFactory factory;
    types.SetFactory(&factory);
    std::uint32_t added = 0;
    for (std::uint16_t id = 0; id < 200; ++id) {
        added += types.AddUnitType(KeyOf(id, 1)) ? 1 : 0;
        added += types.AddUnitType(KeyOf(id, 2)) ? 1 : 0;
    }
    for (std::uint16_t id = 0; id < 100; ++id) added += types.AddUnitType(KeyOf(id, 0)) ? 1 : 0;
    for (std::uint16_t id = 0; id < 10; ++id) added += types.AddUnitType(KeyOf(id, 4)) ? 1 : 0;
    for (std::uint8_t slot = 0; slot < 4; ++slot) added += types.AddUnitType(KeyOf(60, 0, slot)) ? 1 : 0;
    EXPECT_EQ(added, 513u); // monster 13 failed; every index taken
    EXPECT_FALSE(types.AddUnitType(KeyOf(61, 0, 0)));
    for (std::uint16_t id = 0; id < 200; ++id) {
        if (id == 13) continue;
        ASSERT_EQ(types.FindUnitType(KeyOf(id, 2))->GetKey().id, id);
    }
    CUnitTypeManager::Destroy();
}
