// The wave tile's compute path replayed on the OpenGL backend, its vertex records read
// back and held against the worker threads' image of the same sea at the same time.
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/environment/WaterPatchStrips.h"
#include "engine/environment/WaterSurfaceCell.h"
#include "engine/graphics/Buffer.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

// Owns the tiles a test makes and the index arrays they were made with.
class WaterTileGl : public gltest::ReplayGlFrame {
protected:
    // A compute tile holds resources made from the base fixture's device, so the tiles are
    // released first.
    void TearDown() override {
        for (CDX11ChoppyWaterTile* tile : tiles) ReleaseRefLocked(tile);
        ReplayGlFrame::TearDown();
    }
    // Makes a tile on either path with the same grid and size, so that only the compute option
    // differs. The index count is worked out first because Create wants storage for that many. A
    // failed tile comes back as null and is not kept.
    CDX11ChoppyWaterTile* Make(std::uint32_t n, std::uint32_t m, bool compute) {
        const std::uint32_t count = CountAllPatchIndices(n, m, 1, 0, false);
        indices.emplace_back(count, 0u);
        CDX11ChoppyWaterTile* tile = CDX11ChoppyWaterTile::Create(nullptr, indices.back().data(), n, m, 1000.0f, 800.0f,
                                                                  20.0f, 1, 0, count,
                                                                  OceanSimulationOptions{3, 2, compute ? std::uint8_t{1} : std::uint8_t{0}});
        if (tile) tiles.push_back(tile);
        return tile;
    }
    // Both tiles must go through the same calls to get the same sea. The random state is set
    // before the numbers are drawn again, since they come from it.
    static void Sea(CDX11ChoppyWaterTile* tile) {
        tile->SetRandomState(0x1234567u);
        tile->RegenerateRandomNumbers();
        tile->SetWind(Vector4{600.0f, 0.0f, 300.0f, 0.0f});
        tile->SetWaveAmplitude(1500.0f);
        tile->SetSmallWavesSupressLength(2.0f);
        tile->SetChoppyFactor(0.8f);
    }

    // When the outer vector grows, it moves the inner ones and their storage stays where it was,
    // so pointers handed to earlier tiles remain good.
    std::vector<std::vector<std::uint32_t>> indices;
    std::vector<CDX11ChoppyWaterTile*> tiles;
};

TEST_F(WaterTileGl, ComputeImageMatchesTheWorkers) {
    // 256 x 256 has 67,081 records, more than one pass of 65,536 threads covers.
    for (std::uint32_t size : {16u, 32u, 256u}) {
        SCOPED_TRACE(size);
        // The grids are 16 x 8, 32 x 16 and 256 x 256, so unequal sides are covered too.
        const std::uint32_t n = size, m = size == 256 ? size : size / 2;
        CDX11ChoppyWaterTile* workers = Make(n, m, false);
        CDX11ChoppyWaterTile* gpu = Make(n, m, true);
        ASSERT_NE(workers, nullptr);
        ASSERT_NE(gpu, nullptr);
        // Pending work is waited for before the settings change; the second wait below brings in
        // the image for time 3.7.
        workers->WaitAndSwapBuffers();
        Sea(workers);
        workers->SetTime(3.7f);
        workers->WaitAndSwapBuffers();

        Sea(gpu);
        ASSERT_TRUE(gpu->CreateGpuResources(gfx));
        gpu->SetTime(3.7f);
        // The simulation and the stream output are only recorded here, in that order because the
        // second passes on the first one's records. They have run once the submitted frame leaves
        // the dispatcher idle, so the read-back waits until then.
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gpu->RecordSimulation(gfx);
        const std::uint64_t bytes = std::uint64_t{gpu->GetVertexCount()} * sizeof(S_WATER_VERTEX);
        CDX11Buffer* stream =
            gfx->CreateStructuredBuffer(nullptr, bytes, 16, 0, plat::kBindShaderResource | plat::kBindStreamOutput);
        ASSERT_NE(stream, nullptr);
        gpu->RecordStreamOutput(gfx, stream);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        gpu->ClearSpectrumDirty();
        ASSERT_TRUE(gpu->ReadBackVertices());

        // The stream-output pass hands on exactly the records read back.
        void* streamed = nullptr;
        const std::uint32_t streamedBytes = stream->Lock(&streamed, 0, 0, 0);
        ASSERT_GE(streamedBytes, bytes);
        ASSERT_NE(streamed, nullptr);
        // Bytes are compared exactly because this pass only copies. The comparison with the
        // workers, which compute the sea separately, needs a tolerance.
        EXPECT_EQ(std::memcmp(streamed, gpu->GetCompleteVertices(), bytes), 0);
        stream->Unlock();
        // The buffer belongs to this round of the loop, not to the fixture.
        ReleaseRefLocked(stream);

        const S_WATER_VERTEX* want = workers->GetCompleteVertices();
        const S_WATER_VERTEX* got = gpu->GetCompleteVertices();
        // The tolerances scale with the sea: if the highest wave is 20, positions may differ by
        // 0.02.
        float largest = 0.0f, largestSlope = 0.0f;
        for (std::uint32_t v = 0; v < workers->GetVertexCount(); ++v) {
            largest = std::fmax(largest, std::fabs(want[v].y));
            largestSlope = std::fmax(largestSlope, std::fabs(DecodeWaterHalf(want[v].slopeX)));
        }
        // Two flat seas would agree and prove nothing, so real waves are required first.
        ASSERT_GT(largest, 1.0f);
        for (std::uint32_t v = 0; v < workers->GetVertexCount(); ++v) {
            ASSERT_NEAR(got[v].x, want[v].x, 1e-3f * largest) << v;
            ASSERT_NEAR(got[v].y, want[v].y, 1e-3f * largest) << v;
            ASSERT_NEAR(got[v].z, want[v].z, 1e-3f * largest) << v;
            // Slopes are stored as half floats and compared decoded, at one part in a hundred
            // where positions get one in a thousand.
            ASSERT_NEAR(DecodeWaterHalf(got[v].slopeX), DecodeWaterHalf(want[v].slopeX), 1e-2f * largestSlope) << v;
            ASSERT_NEAR(DecodeWaterHalf(got[v].slopeZ), DecodeWaterHalf(want[v].slopeZ), 1e-2f * largestSlope) << v;
        }
        // The queries answer from the records read back.
        Vector4 p{250.0f, 0.0f, 120.0f, 0.0f}, q = p;
        // Each query reads the point's x and z and writes the height into y, so each tile gets its
        // own copy.
        gpu->GetHeight(&p);
        workers->GetHeight(&q);
        EXPECT_NEAR(p.y, q.y, 1e-3f * largest);
        // The compute path keeps the fixed box it was given, whatever the time.
        const S_WATER_BOUNDS& b = gpu->m_bounds[gpu->m_currentBuffer];
        // The largest height is taken without sign, so the box must reach past it both upwards and
        // downwards.
        EXPECT_GT(b.maximum.y, largest);
        EXPECT_LT(b.minimum.y, -largest);
    }
}

} // namespace
