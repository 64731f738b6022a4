// The statistical ocean: its creation values, the parameter setters and transitions,
// the frame's collect and kick, and the faded surface queries.
#include "tests/engine/environment/OceanFixture.h"

#include <cmath>

using namespace fzgl;
using oceantest::OceanTest;

namespace {

void ExpectWind(const CStatisticalOcean* ocean, float x, float y, float z, float w) {
    const Vector4& wind = ocean->GetTile()->m_vWind;
    EXPECT_NEAR(wind.x, x, 1e-4f);
    EXPECT_NEAR(wind.y, y, 1e-4f);
    EXPECT_NEAR(wind.z, z, 1e-4f);
    EXPECT_NEAR(wind.w, w, 1e-4f);
}

} // namespace

TEST(OceanCapacity, FiveTimesTheSquaredTileCountWithinBounds) {
    struct Case {
        float distance, sizeX, sizeZ;
        std::uint32_t capacity;
    } const cases[] = {
        {60000.0f, 10000.0f, 10000.0f, 180},  // the stage's sea: 5 x 6^2
        {25000.0f, 10000.0f, 8000.0f, 80},    // the smaller side counts: ceil(3.125) = 4
        {1.0f, 10000.0f, 10000.0f, 5},        // one tile
        {1.0e9f, 1.0f, 1.0f, kOceanMaxInstances},  // 5e18 would wrap 32 bits
        {3.0e38f, 1.0f, 1.0f, kOceanMaxInstances},
        {100.0f, 0.0f, 10.0f, 0},             // no tile: nothing to draw
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetOceanInstanceCapacity(c.distance, c.sizeX, c.sizeZ), c.capacity) << c.distance << " " << c.sizeX;
}

TEST_F(OceanTest, CreationLaysOutTheStageSea) {
    CStatisticalOcean* ocean = MakeOcean(10000.0f, 3, 60000.0f);
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(ocean->GetInstanceCapacity(), 180u);
    // 20,000 per band, plus half the tile.
    EXPECT_EQ(ocean->GetLodDistances()[0], 0.0f);
    EXPECT_EQ(ocean->GetLodDistances()[1], 25000.0f);
    EXPECT_EQ(ocean->GetLodDistances()[2], 45000.0f);
    EXPECT_EQ(ocean->m_refCount, 1u);
    EXPECT_EQ(ocean->GetMaxWaveHeight(), 0.0f);
    EXPECT_EQ(ocean->m_refractiveIndex, 1.33299005f);
    // Refused values make nothing.
    const OceanSimulationOptions options{3, 1, 0};
    EXPECT_EQ(CStatisticalOcean::Create(m_graphics->gfx, nullptr, 15, 16, 100, 100, 1, 1, 1000, 2, options, nullptr), nullptr);
    EXPECT_EQ(CStatisticalOcean::Create(m_graphics->gfx, nullptr, 16, 16, 100, 100, 1, 1, 1000, 0, options, nullptr), nullptr);
    EXPECT_EQ(CStatisticalOcean::Create(nullptr, nullptr, 16, 16, 100, 100, 1, 1, 1000, 2, options, nullptr), nullptr);
}

TEST_F(OceanTest, ASetterWithTheStoredTargetChangesNothing) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    ocean->SetChoppiness(0.5f, false);
    EXPECT_EQ(ocean->m_choppinessStep, 0.5f);
    // The transition is under way: the same target again keeps its step (from the
    // tile's 0.125 it would be 0.375).
    ocean->Update(0.25f);
    EXPECT_FLOAT_EQ(ocean->GetTile()->m_fChoppyFactor, 0.125f);
    ocean->SetChoppiness(0.5f, false);
    EXPECT_EQ(ocean->m_choppinessStep, 0.5f);
    // The gravity target starts at 980: setting it at once is no change at all.
    ocean->SetGravity(980.0f, true);
    EXPECT_EQ(ocean->m_pending.mask, 0u);
}

TEST_F(OceanTest, ImmediateValuesReachTheImageAfterTheOneBeingComputed) {
    CStatisticalOcean* ocean = MakeOcean(1000.0f);
    ASSERT_NE(ocean, nullptr);
    CDX11ChoppyWaterTile* tile = ocean->GetTile();
    ocean->Update(0.0f);
    ocean->Update(0.0f);
    // The workers are computing image c; the values are meant for the idle image.
    ASSERT_TRUE(tile->IsCycleInFlight());
    const std::uint32_t idle = tile->m_currentBuffer ^ 1u;
    tile->m_spectrumDirty[idle] = 0;
    ocean->SetWind(Vector4{3.0f, 7.0f, 4.0f, 1.0f}, true);
    ocean->SetWaveHeight(2000.0f, true);
    // y is stored as 0; the length is the target speed.
    EXPECT_EQ(ocean->m_windTarget.y, 0.0f);
    EXPECT_EQ(ocean->m_windSpeedTarget, 5.0f);
    // The workers read the tile's values during their cycle: nothing reaches it yet.
    ExpectWind(ocean, 0.0f, 0.0f, 0.0f, 0.0f);
    ocean->Update(0.0f);
    ExpectWind(ocean, 3.0f, 0.0f, 4.0f, 1.0f);
    // The idle image is now the one being computed, with its spectrum made again.
    EXPECT_EQ(tile->m_currentBuffer, idle);
    EXPECT_EQ(tile->m_spectrumDirty[idle], 1);
    // A = (h / L^2)^2 with L the mean size.
    EXPECT_EQ(tile->m_waveAmplitude, 2000.0f);
    EXPECT_FLOAT_EQ(tile->m_fPhillipsConst, 4.0e-6f);
}

TEST_F(OceanTest, WindGrowsFromCalmThenTurnsTowardsItsTarget) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    ocean->SetTransitionTime(2.0f);
    ocean->SetWind(Vector4{10.0f, 0.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(ocean->m_windSpeedStep, 10.0f);
    EXPECT_EQ(ocean->m_windTurnStep, 0.0f);
    // From calm the first step is target x rate, then the speed grows by step x rate.
    ocean->Update(0.5f);
    ExpectWind(ocean, 2.5f, 0.0f, 0.0f, 0.0f);
    ocean->Update(0.5f);
    ExpectWind(ocean, 5.0f, 0.0f, 0.0f, 0.0f);
    ocean->Update(2.0f);
    ExpectWind(ocean, 10.0f, 0.0f, 0.0f, 0.0f);
    // A quarter turn from +x to +z: cross < 0, so the turn is -pi/2, half of it per second.
    ocean->SetWind(Vector4{0.0f, 0.0f, 10.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(ocean->m_windTurnStep, -1.5707964f);
    EXPECT_EQ(ocean->m_windSpeedStep, 0.0f);
    ocean->Update(1.0f);
    ExpectWind(ocean, 7.0710678f, 0.0f, 7.0710678f, 0.0f);
    // Overshooting the direction gives the target itself.
    ocean->Update(1.5f);
    ExpectWind(ocean, 0.0f, 0.0f, 10.0f, 0.0f);
    // Straight back: cross 0 and a negative cosine turn by pi.
    ocean->SetWind(Vector4{0.0f, 0.0f, -10.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(ocean->m_windTurnStep, 3.1415927f);
}

TEST_F(OceanTest, ScalarTransitionsStopAtTheirTargets) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    CDX11ChoppyWaterTile* tile = ocean->GetTile();
    ocean->SetTransitionTime(4.0f);
    ocean->SetWaveHeight(100.0f, false);
    ocean->SetSmallWaveLength(8.0f, false);
    ocean->SetDirectionalExponent(1.0f, false);
    ocean->Update(1.0f);
    EXPECT_FLOAT_EQ(tile->m_waveAmplitude, 25.0f);
    EXPECT_FLOAT_EQ(tile->m_fSmallWavesSupressLength, 2.0f);
    EXPECT_FLOAT_EQ(tile->m_fDirectionalDependence, 1.75f);
    ocean->Update(5.0f);
    EXPECT_EQ(tile->m_waveAmplitude, 100.0f);
    EXPECT_EQ(tile->m_fSmallWavesSupressLength, 8.0f);
    EXPECT_EQ(tile->m_fDirectionalDependence, 1.0f);
}

TEST_F(OceanTest, NormalMapAngleAndScrollFollowTheWind) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    ocean->m_angleFollowsWind = 1;
    ocean->m_scrollFollowsWind = 1;
    ocean->m_scrollVelocity = Vector4{0.0f, 0.0f, 200.0f, 0.0f};
    struct Case {
        Vector4 wind;
        float angle;
    } const cases[] = {
        {{3.0f, 0.0f, 4.0f, 7.0f}, 36.869896f},
        {{1.0f, 0.0f, 0.0f, 0.0f}, 90.0f},
        {{-1.0f, 0.0f, 0.0f, 0.0f}, -90.0f},
        // Parallel to the reference: the side is 0 and the dot's sign decides.
        {{0.0f, 0.0f, -2.0f, 0.0f}, -180.0f},
    };
    for (const Case& c : cases) {
        ocean->SetWind(c.wind, true);
        ocean->Update(0.1f);
        EXPECT_NEAR(ocean->m_normalMapAngle, c.angle, 1e-3f) << c.wind.x << " " << c.wind.z;
    }
    ocean->SetWind(Vector4{3.0f, 0.0f, 4.0f, 7.0f}, true);
    ocean->Update(0.1f);
    EXPECT_NEAR(ocean->m_scrollVelocity.x, 120.0f, 1e-3f);
    EXPECT_NEAR(ocean->m_scrollVelocity.z, 160.0f, 1e-3f);
    EXPECT_EQ(ocean->m_scrollVelocity.w, 7.0f);
}

TEST_F(OceanTest, ScrollOffsetsWrapAndStayZeroWithoutAWrapSize) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    ASSERT_TRUE(ocean->EnableSurfaceTexcoords(true, nullptr));
    ocean->m_scrollVelocity = Vector4{1000.0f, 0.0f, 50.0f, 0.0f};
    ocean->SetSurfaceTexture(nullptr, 0, 3000.0f, 0.0f);
    ocean->Update(4.0f);
    EXPECT_FLOAT_EQ(ocean->m_scrollOffsetX, -1000.0f);  // fmod(-4000, 3000)
    // A wrap size of 0 would make the offset NaN.
    EXPECT_EQ(ocean->m_scrollOffsetZ, 0.0f);
}

TEST_F(OceanTest, UpdateCollectsTheImageAndKicksWithTheTimeModuloThePeriod) {
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1, 100000.0f, 2.0f);
    ASSERT_NE(ocean, nullptr);
    ocean->SetWind(Vector4{600.0f, 0.0f, 300.0f, 0.0f}, true);
    ocean->SetWaveHeight(1500.0f, true);
    ocean->Update(1.5f);
    EXPECT_EQ(ocean->m_vertexRing, 1u);
    ocean->Update(1.5f);
    EXPECT_EQ(ocean->m_vertexRing, 0u);
    EXPECT_EQ(ocean->GetTime(), 3.0);
    EXPECT_FLOAT_EQ(ocean->GetTile()->m_fTime, 1.0f);
    EXPECT_FLOAT_EQ(ocean->m_waveBlock.waveParameter.z, 3.0f);
    // The bounds of the finished image: waves now, above and below the plane.
    EXPECT_GT(ocean->m_surfaceBounds.maximum.y, 0.0f);
    EXPECT_LT(ocean->m_surfaceBounds.minimum.y, 0.0f);
    EXPECT_GT(ocean->GetMaxWaveHeight(), 0.0f);
    // The heights add the water level.
    ocean->m_waterLevel = 0.0f;
    Vector4 p{100.0f, 0.0f, 200.0f, 1.0f};
    ocean->GetHeight(&p);
    ocean->m_waterLevel = 40.0f;
    Vector4 q{100.0f, 0.0f, 200.0f, 1.0f};
    ocean->GetHeight(&q);
    EXPECT_FLOAT_EQ(q.y, p.y + 40.0f);
}

TEST_F(OceanTest, SurfaceQueriesFadeAlongTheView) {
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1, 60000.0f);
    ASSERT_NE(ocean, nullptr);
    const CCamera view = Camera(Vector4{0, 100, 0, 1}, Vector4{0, 0, 100, 1}, Vector4{0, 1, 0, 0});
    struct Case {
        float z, factor;
    } const cases[] = {{30000.0f, 0.5f}, {-500.0f, 1.0f}, {90000.0f, 0.0f}, {0.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ocean->GetAttenuation(Vector4{123.0f, 0.0f, c.z, 1.0f}, view), c.factor) << c.z;
    ocean->SetWind(Vector4{600.0f, 0.0f, 300.0f, 0.0f}, true);
    ocean->SetWaveHeight(1500.0f, true);
    ocean->SetChoppiness(0.5f, true);
    ocean->Update(0.5f);
    ocean->Update(0.5f);
    ocean->m_waterLevel = 10.0f;
    Vector4 plain{0.0f, 0.0f, 30000.0f, 1.0f}, faded = plain, normal{};
    ASSERT_TRUE(ocean->GetSurfaceHeight(&plain, nullptr));
    ASSERT_TRUE(ocean->GetSurfaceHeightAndNormal(&faded, &normal, &view));
    EXPECT_NEAR(faded.y - 10.0f, (plain.y - 10.0f) * 0.5f, 1e-3f);
    EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1.0f, 1e-4f);
}

TEST_F(OceanTest, SpawnPointsCopyAtMostSixteen) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    S_BUBBLE_SPAWN_POINT records[17];
    for (int i = 0; i < 17; ++i) records[i] = S_BUBBLE_SPAWN_POINT{float(i), 1.0f, 2.0f, 3.0f};
    ocean->SetBubbleSpawnPoints(records, 17);
    EXPECT_EQ(ocean->m_spawnPointCount, 17u);
    EXPECT_EQ(ocean->m_spawnPoints[15].x, 15.0f);
    ocean->SetBubbleSpawnPoints(records, 3);
    EXPECT_EQ(ocean->m_spawnPoints[2].x, 2.0f);
    EXPECT_EQ(ocean->m_spawnPoints[3].size, 0.0f);
    EXPECT_EQ(ocean->m_spawnPoints[15].x, 0.0f);
}
