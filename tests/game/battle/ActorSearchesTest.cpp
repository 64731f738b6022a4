// Searches over placed actors: the cone and the sides, the near and far zones, the
// linked unit first, ties, picks beyond the candidates and the caller's capacity.
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSearches.h"
#include "tests/game/battle/BattleWorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ActorSearchesTest : public BattleWorldTest {
protected:
    // The searcher: unit 0 on side 0 at the origin facing +z.
    void SetUp() override {
        BattleWorldTest::SetUp();
        m_searcher = PlaceUnit(0, 0, 0);
    }
    // An enemy unit (side 1) at (x, 0, z).
    CVeskDataBase* Enemy(std::int32_t id, float x, float z) {
        return PlaceUnit(id, static_cast<std::uint32_t>(id), 1, {x, 0.0f, z, 1.0f});
    }
    std::vector<std::int32_t> Ids(CVeskDataBase* const* out, std::int32_t count) {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < count; ++i) ids.push_back(out[i]->GetStatusModule()->GetId());
        return ids;
    }
    S_VESK_SEARCH_FILTER Cone(float maxDistance, std::int32_t maxCount) {
        S_VESK_SEARCH_FILTER filter;
        filter.maxDistance = maxDistance;
        filter.halfAngle = 0.7853982f; // 45 degrees
        filter.maxCount = maxCount;
        return filter;
    }
    CVeskDataBase* m_searcher = nullptr;
};

TEST_F(ActorSearchesTest, HostileUnitsInTheConeInListOrder) {
    Enemy(1, 0.0f, 500.0f);
    PlaceUnit(2, 2, 0, {0.0f, 0.0f, 300.0f, 1.0f}); // a friend
    Enemy(3, 0.0f, -300.0f);                        // behind
    Enemy(4, 100.0f, 200.0f);
    Enemy(5, 0.0f, 2000.0f);                        // too far
    Enemy(6, 0.0f, 100.0f);
    m_battle->GetArmy(6).SetFlags(std::uint64_t{1} << 3); // army flag 3: never a target
    CVeskDataBase* out[8];
    std::int32_t count = -1;
    FindHostileUnits(m_searcher, &count, out, 8, Cone(1000.0f, 8));
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{1, 4}));
    // maxCount stops the walk.
    FindHostileUnits(m_searcher, &count, out, 8, Cone(1000.0f, 1));
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{1}));
    // The searcher never finds itself, even when it is hostile to its own side.
    m_battle->GetSide(0)->SetSideFlag(0, true);
    FindHostileUnits(m_searcher, &count, out, 8, Cone(1000.0f, 8));
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{1, 2, 4}));
}

TEST_F(ActorSearchesTest, ANearZoneComesFirstEachZoneNearestFirst) {
    Enemy(1, 0.0f, 900.0f);
    Enemy(2, 0.0f, 150.0f);
    Enemy(3, 0.0f, 600.0f);
    Enemy(4, 0.0f, 100.0f);
    S_VESK_SEARCH_FILTER filter = Cone(1000.0f, 8);
    filter.innerMaxDistance = 200.0f;
    CVeskDataBase* out[8];
    std::int32_t count = 0;
    FindHostileUnits(m_searcher, &count, out, 8, filter);
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{4, 2, 3, 1}));
    filter.maxCount = 3;
    FindHostileUnits(m_searcher, &count, out, 8, filter);
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{4, 2, 3}));
    // Never past the caller's capacity, whatever maxCount says.
    filter.maxCount = 8;
    CVeskDataBase* small[3] = {nullptr, nullptr, nullptr};
    FindHostileUnits(m_searcher, &count, small, 2, filter);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(small[2], nullptr);
}

TEST_F(ActorSearchesTest, TheLinkedUnitAloneFillsACountOfOne) {
    Enemy(1, 0.0f, 100.0f);
    CVeskDataBase* linked = Enemy(2, 0.0f, -500.0f); // outside the cone
    CAlgArmy* record = m_ai->GetArmy(0);
    record->m_groupIndex = 5; // a group without a head: the army leads itself
    record->m_targetSlot = 2;
    S_VESK_SEARCH_FILTER filter = Cone(1000.0f, 1);
    filter.includeLinked = 1;
    CVeskDataBase* out[4];
    std::int32_t count = 0;
    FindHostileUnits(m_searcher, &count, out, 4, filter);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], linked);
    filter.maxCount = 2;
    FindHostileUnits(m_searcher, &count, out, 4, filter);
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(ActorSearchesTest, NearestAndFacingPicksAndTheirSorts) {
    Enemy(1, 300.0f, 300.0f);
    Enemy(2, 0.0f, 500.0f);
    Enemy(3, -100.0f, 100.0f);
    CVeskDataBase* out[8];
    std::int32_t count = 0;
    // n beyond the candidates: every one, nearest first.
    FindNearestTargets(m_searcher, &count, out, 8, 1000.0f, 0.7853982f, 10, true);
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{3, 1, 2}));
    // Straight ahead first, then 45 degrees either side (the first of equal ones).
    FindFacingTargets(m_searcher, &count, out, 8, 1000.0f, 0.7853982f, 2, true);
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{2, 1}));
    // Sorted from left (-x) to right for a searcher facing +z.
    FindNearestTargetsSorted(m_searcher, &count, out, 8, 1000.0f, 0.7853982f, 3);
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{3, 2, 1}));
    // Facing +x, the lateral order runs along -z.
    m_searcher->GetPositionModule()->m_rotation.y = 1.5707964f;
    SortByLateralOffset(m_searcher, out, count);
    EXPECT_EQ(Ids(out, count), (std::vector<std::int32_t>{2, 1, 3}));
}

TEST_F(ActorSearchesTest, EqualDistancesKeepTheirListOrder) {
    CVeskDataBase* a = Enemy(1, 100.0f, 0.0f);
    CVeskDataBase* b = Enemy(2, 50.0f, 0.0f);
    CVeskDataBase* c = Enemy(3, -100.0f, 0.0f);
    CVeskDataBase* d = Enemy(4, 0.0f, 100.0f);
    CVeskDataBase* list[] = {a, b, c, d};
    SortByDistance(m_searcher, list, 4);
    EXPECT_EQ(Ids(list, 4), (std::vector<std::int32_t>{2, 1, 3, 4}));
}

TEST_F(ActorSearchesTest, ShotsOfKind64AreTakenWithoutTheCount) {
    CVeskDataBase* enemy = Enemy(1, 0.0f, 100.0f);
    CVeskDataBase* beam = PlaceShot(enemy, {0.0f, 0.0f, 50.0f, 1.0f}, 64);
    CVeskDataBase* plain = PlaceShot(enemy, {0.0f, 0.0f, 60.0f, 1.0f}); // carries no record
    CVeskDataBase* own = PlaceShot(m_searcher, {0.0f, 0.0f, 70.0f, 1.0f}, 64);
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(own, nullptr);
    CVeskDataBase* out[4];
    std::int32_t count = 0;
    FindHostileShots(m_searcher, &count, out, 4, Cone(1000.0f, 0));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], beam);
    beam->GetStatusModule()->SetState(std::uint64_t{1} << 10);
    FindHostileShots(m_searcher, &count, out, 4, Cone(1000.0f, 0));
    EXPECT_EQ(count, 0);
}

} // namespace
