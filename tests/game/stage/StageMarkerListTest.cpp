// The marker list over the battle's point records: present points (x or z non-zero) become
// active at the load, the list keeps them in ascending order whatever the order of
// activation, and the alternate-lighting flag is the switch's alone.
#include "game/battle/Battle.h"
#include "game/stage/StageMarkerList.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/stage/BattleMarkerPoints.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class StageMarkerListTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        m_battle = std::make_unique<CBattle>();
        CBattle::SetInstance(m_battle.get());
        CStageMarkerList::Create();
        ASSERT_NE(CStageMarkerList::Get(), nullptr);
    }
    void TearDown() override {
        CStageMarkerList::Destroy();
        CBattle::SetInstance(nullptr);
        m_battle.reset();
        ArchiveFixture::TearDown();
    }
    void Load(const std::vector<SMarkerPoint>& points) {
        ASSERT_TRUE(LoadBattleMarkerPoints(*m_battle, points));
        CStageMarkerList::Get()->Load();
    }
    static std::vector<std::int32_t> Listed() {
        std::vector<std::int32_t> out;
        for (std::int32_t k = 0; k < CStageMarkerList::GetCount(); ++k) out.push_back(CStageMarkerList::GetIndex(k));
        return out;
    }
    std::unique_ptr<CBattle> m_battle;
};

TEST_F(StageMarkerListTest, TheLoadActivatesThePointsWithXOrZAndListsThemInOrder) {
    Load({{9, 0, 300, 0},        // height only: absent
          {7, 0, 0, 1250},       // only z: present
          {3, -400, 20, 0},      // only x: present
          {30, 8000, 50, 9000}});
    CStageMarkerList* list = CStageMarkerList::Get();
    EXPECT_EQ(Listed(), std::vector<std::int32_t>({3, 7, 30}));
    // The record's integer coordinates as floats, w = 1.
    const Vector4 p = list->GetPosition(1);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 1250.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(list->GetPosition(0).x, -400.0f);
    // Past the last active point, and outside 0..31: the neutral answers.
    const Vector4 empty = list->GetPosition(3);
    EXPECT_EQ(empty.x, 0.0f);
    EXPECT_EQ(empty.w, 0.0f);
    EXPECT_EQ(list->GetPosition(32).w, 0.0f);
    EXPECT_EQ(list->GetPosition(-1).w, 0.0f);
    EXPECT_EQ(CStageMarkerList::GetIndex(3), -1);
    EXPECT_EQ(CStageMarkerList::GetIndex(32), -1);
    EXPECT_EQ(CStageMarkerList::GetIndex(-1), -1);
}

TEST_F(StageMarkerListTest, AllZeroPointsLeaveAnEmptyList) {
    Load({});
    EXPECT_EQ(CStageMarkerList::GetCount(), 0);
    const Vector4 p = CStageMarkerList::Get()->GetPosition(0);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(p.w, 0.0f);
}

TEST_F(StageMarkerListTest, ActivationsKeepAscendingOrderAndPointsPast31AreIgnored) {
    CStageMarkerList::SetActive(5, true);
    CStageMarkerList::SetActive(2, true);
    EXPECT_EQ(Listed(), std::vector<std::int32_t>({2, 5}));
    CStageMarkerList::SetActive(40, true);
    CStageMarkerList::SetActive(32, true);
    EXPECT_EQ(Listed(), std::vector<std::int32_t>({2, 5}));
    CStageMarkerList::SetActive(2, false);
    EXPECT_EQ(Listed(), std::vector<std::int32_t>({5}));
}

TEST_F(StageMarkerListTest, OnlyTheSwitchWritesTheAlternateLightingFlag) {
    CStageMarkerList* list = CStageMarkerList::Get();
    EXPECT_FALSE(list->IsAlternateLighting()) << "clear after creation";
    list->SetAlternateLighting(true);
    Load({{4, 100, 0, 100}});
    CStageMarkerList::SetActive(6, true);
    CStageMarkerList::SetActive(4, false);
    EXPECT_TRUE(list->IsAlternateLighting());
    // Term keeps it too; a new Init clears it.
    list->Term();
    EXPECT_TRUE(list->IsAlternateLighting());
    EXPECT_FALSE(list->HasBlock());
    EXPECT_EQ(CStageMarkerList::GetCount(), 0);
    list->Init();
    EXPECT_TRUE(list->HasBlock());
    EXPECT_FALSE(list->IsAlternateLighting());
}

TEST_F(StageMarkerListTest, WithoutTheListTheStaticsAnswerNeutrally) {
    CStageMarkerList::SetActive(1, true);
    CStageMarkerList::Destroy();
    EXPECT_EQ(CStageMarkerList::Get(), nullptr);
    EXPECT_EQ(CStageMarkerList::GetCount(), 0);
    EXPECT_EQ(CStageMarkerList::GetIndex(0), -1);
    CStageMarkerList::SetActive(3, true); // skipped
    EXPECT_EQ(CStageMarkerList::GetCount(), 0);
    CStageMarkerList::Destroy(); // twice: nothing
}

} // namespace
