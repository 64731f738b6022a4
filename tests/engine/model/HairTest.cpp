// Hair objects on the null backend: the half-float conversion, the shared tables from
// the random sequence, the ponytail's object with its buffers, parameters, colliders
// and level of detail.
#include "engine/graphics/Buffer.h"
#include "engine/model/Hair.h"
#include "engine/model/HairSimulator.h"
#include "engine/model/HairTessellator.h"
#include "engine/model/ModelObject.h"
#include "tests/engine/model/ModelRig.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/datagen/StageModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace fzgl;

namespace {

float Half(std::uint16_t h) {
    const int e = (h >> 10) & 31, m = h & 1023;
    const float v = e == 0 ? std::ldexp(static_cast<float>(m), -24) : std::ldexp(1.0f + m / 1024.0f, e - 15);
    return (h & 0x8000) ? -v : v;
}

TEST(HairTables, FloatToHalfByItsExponentRanges) {
    const struct {
        float value;
        std::uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},  {-2.0f, 0xC000},  {0.5f, 0x3800},     {65504.0f, 0x7BFF}, {1e6f, 0x7C00},
        {-1e6f, 0xFC00}, {0.0f, 0x0000},   {-0.0f, 0x8000},    {0x1p-14f, 0x0400},
        // Below: exponents under the half's, (m + 2^23) shifted right by 125 - e.
        {0x1p-16f, 0x0200}, {0x1p-20f, 0x0020}, {0x1p-40f, 0x0000},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(HairTables, TablesComeFromTheLcgSequenceOfStateOne) {
    // r: 69070, 475628535, ... upper halves 1, 7257, 50009, 11795 (over 65535), less 0.5.
    std::vector<std::uint16_t> jitter(kHairTableEntries * 2);
    BuildHairJitterTable(1, jitter.data());
    EXPECT_EQ(jitter[0], 0xB7FF); // -0.49998
    EXPECT_EQ(jitter[1], 0xB63A); // -0.38927
    EXPECT_EQ(jitter[2], 0x3435); //  0.26309
    EXPECT_EQ(jitter[3], 0xB51E); // -0.32002
    std::vector<std::uint16_t> deviation(kHairTableEntries * 4);
    BuildHairDeviationTable(1, deviation.data());
    for (std::uint32_t i = 0; i < kHairTableEntries; ++i) {
        const float dx = Half(deviation[4 * i]), dy = Half(deviation[4 * i + 1]), s = Half(deviation[4 * i + 2]);
        ASSERT_LT(dx * dx + dy * dy, 1.0f) << i;
        ASSERT_GE(s, 0.2f - 1e-3f) << i;
        ASSERT_LE(s, 1.0f) << i;
        ASSERT_EQ(deviation[4 * i + 3], 0) << i;
    }
    // The first pair: u1 = 1/65535 gives the radius 0.25 sqrt(-2 ln u1) = 1.18, outside
    // the circle, so the first entry is the second draw: u1 = 50009/65535 and u2 =
    // 11795/65535 give 0.25 x 0.7353 x (cos, sin)(1.13085) = (0.0783, 0.1663), and the
    // fifth number 59171/65535 the value 0.2 + 0.8 x 0.90289 = 0.9223.
    EXPECT_NEAR(Half(deviation[0]), 0.0783f, 2e-4f);
    EXPECT_NEAR(Half(deviation[1]), 0.1663f, 2e-4f);
    EXPECT_NEAR(Half(deviation[2]), 0.9223f, 1e-3f);
}

class Hair : public ModelRig {
protected:
    // The shared tables stay until the device shuts down; the rig's device outlives the
    // tests, so each test lets them go as a shutdown would.
    void TearDown() override {
        ReleaseHairSharedTables();
        ModelRig::TearDown();
    }
    CModelData* Character() { return Load(datagen::CharacterModel()); }
};

TEST_F(Hair, SimulatorAndTessellatorFindTheirProgramsAndConstants) {
    CHairSimulator* simulator = CHairSimulator::Create(ModelTestDevice().gfx, &heap_);
    ASSERT_NE(simulator, nullptr);
    CHairTessellator* tessellator = CHairTessellator::Create(ModelTestDevice().gfx, &heap_);
    ASSERT_NE(tessellator, nullptr);
    simulator->Release();
    tessellator->Release();
}

TEST_F(Hair, ThePonytailBecomesAHairObjectWithItsBuffersParametersAndCollider) {
    CModelData* model = Character();
    ASSERT_NE(model, nullptr);
    CHairObject* hair = CHairObject::Create(ModelTestDevice().gfx, model, 0, nullptr, &heap_, 0, false);
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->m_reset, 1);
    EXPECT_EQ(hair->m_positions->m_size, 32u * 16u);
    EXPECT_EQ(hair->m_strandOffsets->m_size, 5u * 4u) << "each strand's first particle and the end of the last";
    EXPECT_EQ(hair->m_deviations->m_size, 8192u);
    EXPECT_EQ(hair->m_jitters->m_size, 4096u);
    // The body's capsule (first word 0) is the one collider, its owner the given one.
    ASSERT_EQ(hair->m_colliderCount, 1u);
    EXPECT_EQ(hair->m_colliders[0].sphere, &model->m_collision->Records<S_MODEL_COLL_GROUP>()[0].shapes[0]);
    EXPECT_EQ(hair->m_colliders[0].enabled, 1);
    EXPECT_FLOAT_EQ(hair->GetParameter(CHairObject::kRootRadius, 5.0f), 2.0f);
    EXPECT_FLOAT_EQ(hair->GetParameter(CHairObject::kTipRadius, 0.01f), 0.5f);
    EXPECT_FLOAT_EQ(hair->GetParameter(CHairObject::kWidth, 1.0f), 0.3f);

    // A second hair shares the tables, which outlive both until the device's shutdown
    // releases them (the fixture's tear-down, where the rig counts the GPU objects left).
    CHairObject* second = CHairObject::Create(ModelTestDevice().gfx, model, 0, nullptr, &heap_, 0, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_deviations, hair->m_deviations);
    hair->Release();
    second->Release();
    ReleaseRefLocked(model);
}

TEST_F(Hair, TheBuildOptionMakesTheInputsOfTheComputeExpansion) {
    CModelData* model = Character();
    ASSERT_NE(model, nullptr);
    CHairObject* plain = CHairObject::Create(ModelTestDevice().gfx, model, 0, nullptr, &heap_, 0, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_strandCounts, nullptr);
    EXPECT_EQ(plain->m_hairDeviations, nullptr);
    plain->Release();
    CHairObject* hair = CHairObject::Create(ModelTestDevice().gfx, model, 0, nullptr, &heap_, 0, true);
    ASSERT_NE(hair, nullptr);
    ASSERT_NE(hair->m_strandCounts, nullptr);
    EXPECT_EQ(hair->m_strandCounts->m_size, 4u * 4u) << "one count a master strand";
    EXPECT_EQ(hair->m_widthAndLengths->m_size, 4u * 8u);
    EXPECT_EQ(hair->m_offsetAndLengthScales->m_size, 1024u * 16u);
    EXPECT_EQ(hair->m_hairJitters->m_size, 1024u * 8u);
    EXPECT_EQ(hair->m_hairDeviations->m_size, 1024u * 16u);
    // Density 1: 16 hairs a clump. The first hair's offset is the first deviation pair
    // (0.0783, 0.1663) scaled by the set's deviation scale 0.2, its length scale 0.9223.
    void* data = nullptr;
    ASSERT_NE(hair->m_strandCounts->Lock(&data, 0, 0, 0), 0u);
    std::uint32_t count = 0;
    std::memcpy(&count, data, 4);
    hair->m_strandCounts->Unlock();
    EXPECT_EQ(count, 16u);
    ASSERT_NE(hair->m_offsetAndLengthScales->Lock(&data, 0, 0, 0), 0u);
    float offset[4] = {};
    std::memcpy(offset, data, sizeof offset);
    hair->m_offsetAndLengthScales->Unlock();
    EXPECT_NEAR(offset[0], 0.2f * 0.0783f, 1e-4f);
    EXPECT_EQ(offset[1], 0.0f);
    EXPECT_NEAR(offset[2], 0.2f * 0.1663f, 1e-4f);
    EXPECT_NEAR(offset[3], 0.9223f, 1e-3f);
    hair->Release();
    ReleaseRefLocked(model);
}

TEST_F(Hair, ModelsWithoutASimulatableRecordGetNone) {
    CModelData* ground = Load(datagen::StageGroundModel());
    CModelData* character = Character();
    ASSERT_TRUE(ground && character);
    EXPECT_EQ(CHairObject::Create(ModelTestDevice().gfx, ground, 0, nullptr, &heap_, 0, false), nullptr);
    EXPECT_EQ(CHairObject::Create(ModelTestDevice().gfx, character, 1, nullptr, &heap_, 0, false), nullptr);
    EXPECT_EQ(CHairObject::Create(nullptr, character, 0, nullptr, &heap_, 0, false), nullptr);
    // A parameter set without the names: the defaults.
    fixtures::G1mModel bent = datagen::CharacterModel();
    bent.geometry[0].paramSets[datagen::kPonytailParameterSet][2].name = "fOther";
    CModelData* other = Load(bent);
    ASSERT_NE(other, nullptr);
    CHairObject* hair = CHairObject::Create(ModelTestDevice().gfx, other, 0, nullptr, &heap_, 0, false);
    ASSERT_NE(hair, nullptr);
    EXPECT_FLOAT_EQ(hair->GetParameter(CHairObject::kRootRadius, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(hair->GetParameter(CHairObject::kTipRadius, 0.01f), 0.5f);
    hair->Release();
    for (CModelData* m : {ground, character, other}) ReleaseRefLocked(m);
}

TEST_F(Hair, LevelOfDetailAndTheColliderList) {
    CModelData* model = Character();
    ASSERT_NE(model, nullptr);
    CHairObject* hair = CHairObject::Create(ModelTestDevice().gfx, model, 0, nullptr, &heap_, 0, false);
    ASSERT_NE(hair, nullptr);
    hair->SetLod(1, 200.0f, 500.0f, 0.05f);
    const struct {
        float distance, density;
    } cases[] = {{100, 1.0f}, {350, 0.525f}, {800, 0.05f}};
    for (const auto& c : cases) {
        hair->UpdateLod({0, 0, c.distance, 1});
        EXPECT_NEAR(hair->m_densityScale, c.density, 1e-6f) << c.distance;
        EXPECT_NEAR(hair->m_widthScale, 1.0f / c.density, 1e-4f) << c.distance;
    }
    // Far below near becomes near; the minimum is clamped; then a step at far.
    hair->SetLod(1, -5.0f, -10.0f, 0.001f);
    EXPECT_EQ(hair->m_nearDistance, 0.0f);
    EXPECT_EQ(hair->m_farDistance, 0.0f);
    EXPECT_EQ(hair->m_minimumDensity, 0.01f);
    hair->SetLod(1, 300.0f, 100.0f, 0.5f);
    hair->UpdateLod({0, 299, 0, 1});
    EXPECT_EQ(hair->m_densityScale, 1.0f);
    hair->UpdateLod({0, 300, 0, 1});
    EXPECT_EQ(hair->m_densityScale, 0.5f);
    hair->SetLod(0, 0, 0, 1);
    hair->UpdateLod({0, 0, 0, 1});
    EXPECT_EQ(hair->m_densityScale, 0.5f) << "switched off, the scales stay";

    // One entry inside the object; the list grows to 16, then doubles.
    S_MODEL_COLL_SHAPE shape{};
    for (std::uint32_t i = 1; i < 17; ++i) ASSERT_NE(hair->AddCollider(nullptr, &shape), nullptr);
    EXPECT_EQ(hair->m_colliderCapacity, 32u);
    EXPECT_EQ(hair->m_colliderCount, 17u);
    EXPECT_EQ(hair->m_colliders[16].sphere, &shape);
    EXPECT_NE(hair->m_colliders[0].sphere, &shape) << "the first entries moved with the list";
    hair->Release();
    ReleaseRefLocked(model);
}

TEST_F(Hair, AManagerMakesAHairPerRecordAndPassesResetAndLevelOfDetailOn) {
    // Two records: the ponytail twice.
    fixtures::G1mModel twice = datagen::CharacterModel();
    twice.hair->objects.push_back(twice.hair->objects[0]);
    CModelData* model = Load(twice);
    ASSERT_NE(model, nullptr);
    CModelObject object;
    object.SetResources(model, nullptr, nullptr, nullptr);
    CHairManager* manager = CHairManager::Create(ModelTestDevice().gfx, &object, &heap_, 0, false);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->m_hairCount, 2u);
    EXPECT_EQ(manager->m_hairs[0]->m_record, &model->m_hair->Records<S_MODEL_HAIR>()[0]);
    EXPECT_EQ(manager->m_hairs[1]->m_record, &model->m_hair->Records<S_MODEL_HAIR>()[1]);
    EXPECT_EQ(manager->m_hairs[0]->m_colliders[0].attachment, &object) << "the model object's colliders";
    EXPECT_EQ(manager->m_hairs[0]->m_deviations, manager->m_hairs[1]->m_deviations);
    manager->m_hairs[1]->m_reset = 0;
    manager->ResetSimulation();
    EXPECT_EQ(manager->m_hairs[1]->m_reset, 1);
    manager->SetLod(1, 200.0f, 500.0f, 0.05f);
    EXPECT_EQ(manager->m_hairs[1]->m_farDistance, 500.0f);
    EXPECT_EQ(manager->m_hairs[0]->m_minimumDensity, 0.05f);
    manager->Release();

    // A record that cannot be made fails the manager, and nothing it made stays.
    fixtures::G1mModel bent = twice;
    bent.hair->objects[1].headerWords[fzgl::kHairDispatchGroups / 4] = 9;
    CModelData* broken = Load(bent);
    ASSERT_NE(broken, nullptr);
    CModelObject other;
    other.SetResources(broken, nullptr, nullptr, nullptr);
    EXPECT_EQ(CHairManager::Create(ModelTestDevice().gfx, &other, &heap_, 0, false), nullptr);
    other.ReleaseResources();
    object.ReleaseResources();
    ReleaseRefLocked(broken);
    ReleaseRefLocked(model);
}

} // namespace
