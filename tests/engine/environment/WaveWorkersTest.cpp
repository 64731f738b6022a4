#include "tests/engine/environment/WaterTileFixture.h"

namespace {

using WaveWorkers = watertest::WaterTileTest;

// The running program's libraries keep 16 KB of thread-local scratch, and on this
// platform a thread's stack also holds its thread-local storage: a program with as much
// still starts the workers.
thread_local std::uint8_t t_programScratch[20000];

TEST_F(WaveWorkers, StartInAProgramWithTheGamesThreadLocalStorage) {
    t_programScratch[0] = 1;
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(16, 16, 2);
    ASSERT_NE(tile, nullptr) << "the workers did not start";
    SetTestSea(tile);
    RunCycle(tile, 0.5f);
    EXPECT_EQ(tile->m_barrierCounters[3].load(), 2u);
    EXPECT_EQ(t_programScratch[0], 1);
}

// Kicks and collects from one thread, as the ocean does each frame; under TSan this
// shows the counters, flags and arrays are handed over without a race.
TEST_F(WaveWorkers, ManyCyclesReleaseEveryBarrierOncePerCycle) {
    for (std::uint32_t workers : {1u, 2u, 4u}) {
        SCOPED_TRACE(workers);
        fzgl::CDX11ChoppyWaterTile* tile = MakeTile(16, 16, workers);
        ASSERT_NE(tile, nullptr);
        SetTestSea(tile);
        const std::uint32_t before = tile->m_barrierReleases[1].load();
        constexpr std::uint32_t kCycles = 600;
        for (std::uint32_t cycle = 0; cycle < kCycles; ++cycle) {
            if (cycle == 300) tile->SetWind(Vector4{500.0f, 0.0f, -200.0f, 0.0f});
            RunCycle(tile, 0.05f * static_cast<float>(cycle));
            ASSERT_EQ(tile->m_barrierCounters[3].load(), workers);
        }
        EXPECT_EQ(tile->m_barrierReleases[1].load() - before, kCycles);
        EXPECT_EQ(tile->m_barrierReleases[2].load() - before, kCycles);
        // The spectrum ran at creation, for both images after the seed, and for the one
        // image the wind change marked.
        EXPECT_EQ(tile->m_barrierReleases[0].load(), 1u + 2u + 1u);
    }
}

// The destructor meets a cycle still in flight: it waits for it before stopping the
// workers, so none is left at a barrier.
TEST_F(WaveWorkers, ReleasingDuringACycleEndsIt) {
    for (std::uint32_t workers : {2u, 4u}) {
        fzgl::CDX11ChoppyWaterTile* tile = MakeTile(64, 64, workers);
        ASSERT_NE(tile, nullptr);
        SetTestSea(tile);
        tile->SetTime(1.0f);
        ASSERT_TRUE(tile->IsCycleInFlight());
        m_tiles.pop_back();
        fzgl::ReleaseRefLocked(tile);
    }
}

} // namespace
