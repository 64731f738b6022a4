// The foam patches' life and spawning, and the two accessories that carry the sea into
// a shader.
#include "engine/environment/OceanAccessories.h"
#include "engine/shader/ShaderConstantSet.h"
#include "tests/engine/environment/OceanFixture.h"

#include <cmath>
#include <cstring>

using namespace fzgl;
using oceantest::OceanTest;

TEST(OceanBubbles, AmplitudeFollowsTheAge) {
    struct Case {
        float age, amplitude;
    } const cases[] = {
        {0.0f, 0.8f}, {10.0f, 0.8f}, {5.0f, 2.0f}, {10.01f, 0.0f}, {-0.01f, 0.0f},
        // u = 0.25: (0.0625 + 0.25 + 1 - 64 / 256) / 1.25
        {7.5f, 2.0f * (0.0625f + 0.25f + 0.75f) / 1.25f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GetBubbleAmplitude(c.age, 10.0f, 2.0f), c.amplitude) << c.age;
}

TEST_F(OceanTest, BubblesSpawnWhereTheViewMeetsTheWater) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    ocean->m_viewEye = Vector4{0, 100, 0, 1};
    ocean->m_viewTarget = Vector4{0, 0, 100, 1};
    ocean->m_bubbleLifetime = 10.0f;
    ocean->m_waveBlock.waveParameter.y = 6.2831855f;  // speed 1 along the base direction (1, 0)
    ocean->m_spawnTimer = 1.5f;
    ocean->StepBubbleWaves(0.0f);
    ASSERT_EQ(ocean->m_spawnCount, 1u);
    // The ray meets y = 0 at z = 100; it passes there after half of its 10 s at speed 1.
    EXPECT_NEAR(ocean->m_spawnPoints[0].x, -5.0f, 1e-4f);
    EXPECT_NEAR(ocean->m_spawnPoints[0].z, 100.0f, 1e-4f);
    EXPECT_FLOAT_EQ(ocean->m_spawnPoints[0].amplitude, 0.4f);
    EXPECT_FLOAT_EQ(ocean->m_spawnTimer, 0.5f);
    // A level view or an eye at the water never spawns; the timer still runs down.
    ocean->m_viewTarget = Vector4{0, 100, 100, 1};
    ocean->m_spawnTimer = 1.5f;
    ocean->StepBubbleWaves(0.25f);
    EXPECT_EQ(ocean->m_spawnCount, 1u);
    EXPECT_FLOAT_EQ(ocean->m_spawnTimer, 0.75f);
    ocean->m_viewTarget = Vector4{0, -100, 100, 1};
    ocean->m_waterLevel = 100.0f;
    ocean->m_spawnTimer = 1.5f;
    ocean->StepBubbleWaves(0.0f);
    EXPECT_EQ(ocean->m_spawnCount, 1u);
    // Past 384 the count folds back to 16 and more.
    ocean->m_waterLevel = 0.0f;
    ocean->m_spawnCount = 384;
    ocean->m_spawnTimer = 1.5f;
    ocean->StepBubbleWaves(0.0f);
    EXPECT_EQ(ocean->m_spawnCount, 17u);
}

TEST_F(OceanTest, BothAccessoryCreatorsRegisterByName) {
    RegisterTextureWaveCreator();
    RegisterCausticsCreator();
    for (const char* name : {"OcWave", "Caustics"}) {
        bool found = false;
        for (CShaderAccessoryCreator* c = CShaderAccessoryCreator::First(); c; c = c->m_next)
            found = found || std::strcmp(c->m_name, name) == 0;
        EXPECT_TRUE(found) << name;
    }
    CTextureWaveAccessoryCreator wave;
    EXPECT_EQ(wave.Construct(nullptr, nullptr), nullptr);
    EXPECT_EQ(wave.GetConstantCount(nullptr), 20u);
}

TEST_F(OceanTest, WaveAccessoryKeepsReflectanceConstantsWithoutAReflectanceSize) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    CTextureWaveAccessory wave;
    const CShaderConstantTable* table = wave.ReserveConstants(nullptr);
    CShaderConstantSet* set = CShaderConstantSet::Create(nullptr, table, 0);
    ASSERT_NE(set, nullptr);
    CShader shader;
    shader.m_constantSet = set;
    ASSERT_TRUE(wave.Initialize(&shader));
    CDX11TexContext* list = m_graphics->gfx->CreateTexContext(1);
    ASSERT_NE(list, nullptr);
    ocean->m_bubbleTextures = list;  // the ocean owns this count from here
    ocean->m_bubbleTextureSize[0] = ocean->m_bubbleTextureSize[1] = 500.0f;
    ocean->m_bubbleParameters[0] = Vector4{1.0f, 9.0f, 2.0f, 3.0f};
    const float before[4] = {7, 7, 7, 7};
    SetConstantVectorCached(set, CTextureWaveAccessory::kReflectanceScale, before);
    wave.m_ocean = ocean;
    wave.Apply(&shader);
    const S_FLOAT4 scale = SlotFloat4(set, CTextureWaveAccessory::kBubbleScale);
    EXPECT_FLOAT_EQ(scale.x, 1.0f / 500.0f);
    EXPECT_FLOAT_EQ(scale.z, 2.0f);  // 1000 / 500
    EXPECT_EQ(SlotFloat4(set, CTextureWaveAccessory::kReflectanceScale).x, 7.0f);
    // The phase range is held within three quarters of a turn.
    EXPECT_FLOAT_EQ(SlotFloat4(set, CTextureWaveAccessory::kSurfaceParam).y, 1.0f + 4.712389f);
    // The far quad clears the foam colours.
    ocean->m_farQuad = 1;
    wave.Apply(&shader);
    EXPECT_EQ(SlotFloat4(set, CTextureWaveAccessory::kSurfaceColor).x, 0.0f);
    ocean->m_farQuad = 0;
    shader.m_constantSet = nullptr;
    set->Release();
}
