// Actors, the AI worker, the cameras and the gimmicks ask the stage's ground and wall
// questions from their own threads at once: four threads asking over stage 0's generated
// ground (terrain, cells, decks and bridges through the collision world's rays, walls)
// get the answers one thread gets alone.
#include "engine/math/Math.h"
#include "game/stage/StageQueries.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStage0World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

struct SAnswers {
    float ground, ceiling, cell;
    std::int32_t object;
    bool swept;
    Vector4 slid;
    bool operator==(const SAnswers& o) const {
        return ground == o.ground && ceiling == o.ceiling && cell == o.cell && object == o.object && swept == o.swept &&
               (!swept || (slid.x == o.slid.x && slid.z == o.slid.z));
    }
};

SAnswers Ask(const Vector4& p) {
    SAnswers a{};
    Vector4 normal{};
    a.ground = GetGroundHeight(p, &normal, &a.object);
    a.ceiling = GetCeilingHeight(p);
    a.cell = static_cast<float>(GetAreaCellValue(p));
    const Vector4 to{p.x + 400.0f, p.y, p.z + 150.0f, 1.0f};
    a.swept = StageCollisionSweep(p, to, 50.0f, &a.slid, &normal, nullptr);
    return a;
}

class StageGroundThreads : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        m_world.Load();
        ASSERT_TRUE(m_world.IsLoaded());
        // An eye over the yard a second later: the bridge's and the pier's bodies join
        // the hulls in the collision world.
        CStageObjectManager::Get()->Update(1.5f);
        const Vector4 eye{31000.0f, 1500.0f, 36000.0f, 1.0f};
        CStageObjectManager::Get()->StreamPass(&eye, 1);
        GetBattleCollisionWorld()->Update();
    }
    void TearDown() override {
        m_world.Unload();
        SystemHeapTest::TearDown();
    }
    GeneratedStage0World m_world;
};

TEST_F(StageGroundThreads, FourThreadsAskingAtOnceGetTheAnswersOfOne) {
    // Seeded points over the island, a share of them over the decks of the bridge, the
    // pier, the chained ships and the moving ship, from high enough to meet them.
    std::vector<Vector4> points;
    std::uint32_t seed = 150;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 1500; ++i) points.push_back({next(20000.0f, 44000.0f), 3000.0f, next(20000.0f, 44000.0f), 1.0f});
    for (int i = 0; i < 500; ++i) points.push_back({next(28500.0f, 34600.0f), 3000.0f, next(37500.0f, 42300.0f), 1.0f});
    for (int i = 0; i < 200; ++i) points.push_back({next(33720.0f, 33880.0f), 3000.0f, next(30300.0f, 31100.0f), 1.0f});
    std::vector<SAnswers> alone;
    std::uint32_t onDecks = 0, walls = 0;
    for (const Vector4& p : points) {
        alone.push_back(Ask(p));
        onDecks += alone.back().object >= 0 ? 1u : 0u;
        walls += alone.back().swept ? 1u : 0u;
    }
    EXPECT_GT(onDecks, 150u) << "the rays met the decks";
    EXPECT_GT(walls, 0u) << "the sweeps met the walls";

    RecordProperty("deck_answers", std::to_string(onDecks));
    RecordProperty("wall_contacts", std::to_string(walls));
    std::atomic<std::uint32_t> differing{0};
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the points from its own start, so that different
            // questions meet in the collision world's ray cache.
            for (int round = 0; round < 3; ++round)
                for (std::size_t k = 0; k < points.size(); ++k) {
                    const std::size_t i = (k + t * points.size() / 4) % points.size();
                    if (!(Ask(points[i]) == alone[i])) differing.fetch_add(1);
                }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(differing.load(), 0u);
}

} // namespace
