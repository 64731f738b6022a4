#pragma once
// A system object over a heap block, and tiles made on it with the strips' own index
// count, for the wave tile's tests.
#include "engine/core/System.h"
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/environment/WaterPatchStrips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace watertest {

class WaterTileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_block.resize(96u << 20);
        const fzgl::S_SYSTEM_CREATE_PARAM noFs{{0, 0, 0, 0, 0, 0}, nullptr};
        m_system = fzgl::CreateSystemInBlock(m_block.data(), m_block.size(), &noFs);
        ASSERT_NE(m_system, nullptr);
    }
    void TearDown() override {
        for (fzgl::CDX11ChoppyWaterTile* tile : m_tiles) fzgl::ReleaseRefLocked(tile);
        m_tiles.clear();
        fzgl::ReleaseRefLocked(m_system);
    }

    fzgl::CDX11ChoppyWaterTile* MakeTile(std::uint32_t n, std::uint32_t m, std::uint32_t workers,
                                         std::uint32_t lodCount = 1, std::uint32_t maxLodDifference = 0,
                                         float size = 1000.0f, float cycleTime = 20.0f) {
        const std::uint32_t count = fzgl::CountAllPatchIndices(n, m, lodCount, maxLodDifference, false);
        m_indices.assign(count + 1, 0);
        const fzgl::OceanSimulationOptions options{3, workers, 0};
        fzgl::CDX11ChoppyWaterTile* tile = fzgl::CDX11ChoppyWaterTile::Create(
            nullptr, m_indices.data(), n, m, size, size, cycleTime, lodCount, maxLodDifference, count, options);
        if (tile) m_tiles.push_back(tile);
        return tile;
    }

    // The sea every simulation test uses: a fixed seed, a slanted wind, some chop.
    static void SetTestSea(fzgl::CDX11ChoppyWaterTile* tile, float choppiness = 0.8f) {
        tile->WaitAndSwapBuffers();
        tile->SetRandomState(0x1234567u);
        tile->RegenerateRandomNumbers();
        tile->SetWind(Vector4{600.0f, 0.0f, 300.0f, 0.0f});
        tile->SetWaveAmplitude(1500.0f);
        tile->SetSmallWavesSupressLength(2.0f);
        tile->SetChoppyFactor(choppiness);
    }

    // One cycle at t, collected: the image it made is the complete one afterwards.
    static void RunCycle(fzgl::CDX11ChoppyWaterTile* tile, float t) {
        tile->SetTime(t);
        tile->WaitAndSwapBuffers();
    }

    static std::vector<fzgl::S_WATER_VERTEX> CompleteImage(const fzgl::CDX11ChoppyWaterTile* tile) {
        const fzgl::S_WATER_VERTEX* v = tile->GetCompleteVertices();
        return std::vector<fzgl::S_WATER_VERTEX>(v, v + tile->GetVertexCount());
    }

    std::vector<unsigned char> m_block;
    fzgl::CDX11System* m_system = nullptr;
    std::vector<std::uint32_t> m_indices;
    std::vector<fzgl::CDX11ChoppyWaterTile*> m_tiles;
};

} // namespace watertest
