// The OpenMP regions tell the race detector about their fork and join by hand: a race
// between two loop bodies must still be reported.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "engine/physics/CollisionOpenMp.h"

namespace physicstest {
namespace {

#if defined(__SANITIZE_THREAD__) && defined(_OPENMP)
struct PlantedRace {
    std::atomic<int> inside{0};
    int shared = 0;  // written by two bodies with nothing ordering them
};

void PlantedRaceBody(void* context, uint64_t) {
    auto* race = static_cast<PlantedRace*>(context);
    // Relaxed meeting point: two bodies run at once, and nothing orders their writes.
    race->inside.fetch_add(1, std::memory_order_relaxed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (race->inside.load(std::memory_order_relaxed) < 2 && std::chrono::steady_clock::now() < until) {
    }
    race->shared += 1;
}
#endif

TEST(PlantedRaceTest, ARaceBetweenOpenMpBodiesIsStillReported) {
#if !defined(__SANITIZE_THREAD__) || !defined(_OPENMP)
    GTEST_SKIP() << "needs the race detector and OpenMP";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The detector misses a single planting of this race in about one run of three, so it
    // is planted eight times: annotations that hid the race would hide it every time.
    EXPECT_EXIT(
        {
            bool ran = true;
            for (int attempt = 0; attempt < 8; ++attempt) {
                PlantedRace race;
                fzgl::RunCollisionOpenMpLoop(2, 2, &PlantedRaceBody, &race);
                ran = ran && race.shared == 2;
            }
            std::exit(ran ? 0 : 1);
        },
        ::testing::ExitedWithCode(66), "data race");
#endif
}

}  // namespace
}  // namespace physicstest
