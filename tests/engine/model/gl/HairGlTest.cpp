// Hair on the OpenGL backend: the simulation program stepped through the recorder, the
// dispatcher and replay, its particles read back. Strands stick out sideways from their
// joint, 8 particles 4 apart; the expected values are worked out by hand from the
// integration (gravity 980 a second squared, 60 steps a second) and the geometry.
#include "engine/cloth/ClothHairModelObject.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/Buffer.h"
#include "engine/model/Hair.h"
#include "engine/model/HairSimulator.h"
#include "engine/model/HairTessellator.h"
#include "engine/model/ModelData.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/engine/model/HairFixture.h"
#include "tools/fixtures/G1mWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr float kStep = 1.0f / 60.0f;
// What one step of gravity moves a free particle: 980 x (1/60)^2.
constexpr float kFall = 980.0f / 3600.0f;

struct Float4 {
    float x, y, z, w;
};

float Distance(const Float4& a, const Float4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class HairGl : public gltest::ReplayGlFrame {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        simulator = CHairSimulator::Create(gfx, nullptr);
        tessellator = CHairTessellator::Create(gfx, nullptr);
        ASSERT_NE(simulator, nullptr);
        ASSERT_NE(tessellator, nullptr);
    }
    void TearDown() override {
        // Released before the device's shutdown, which takes the shared tables with it
        // (the fixture then finds no GPU object left).
        if (hair) hair->Release();
        if (model) ReleaseRefLocked(model);
        if (simulator) simulator->Release();
        if (tessellator) tessellator->Release();
        ReplayGlFrame::TearDown();
    }
    void Make(const std::vector<hairtest::Strand>& strands, const hairtest::Constants& c) {
        const fixtures::Bytes bytes = fixtures::WriteG1m(hairtest::Model(strands, c));
        CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
        model = CModelData::CreateModelData(&stream, gfx, system->m_allocator, nullptr);
        ASSERT_NE(model, nullptr);
        hair = CHairObject::Create(gfx, model, 0, &attachment, system->m_allocator, 0, false);
        ASSERT_NE(hair, nullptr);
    }
    // `steps` simulation steps recorded in one frame and replayed.
    void Run(std::uint32_t steps, bool tessellate = false) {
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        for (std::uint32_t i = 0; i < steps; ++i) {
            hair->Simulate(gfx, kStep, simulator, tessellate ? tessellator : nullptr, Vector4{0, 0, 0, 1});
        }
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    }
    std::vector<Float4> Read(CDX11Buffer* buffer) {
        void* data = nullptr;
        const std::uint32_t size = buffer->Lock(&data, 0, 0, 0);
        std::vector<Float4> out(size / sizeof(Float4));
        if (data) std::memcpy(out.data(), data, out.size() * sizeof(Float4));
        buffer->Unlock();
        EXPECT_FALSE(out.empty());
        return out;
    }
    void ExpectLengths(const std::vector<Float4>& p, std::uint32_t strand, const char* when) {
        for (std::uint32_t k = 1; k < hairtest::kParticles; ++k) {
            const std::uint32_t i = strand * hairtest::kParticles + k;
            EXPECT_NEAR(Distance(p[i - 1], p[i]), hairtest::kSpacing, 1e-3f) << when << ": strand " << strand << " segment " << k;
        }
    }

    CHairSimulator* simulator = nullptr;
    CHairTessellator* tessellator = nullptr;
    CModelData* model = nullptr;
    CHairObject* hair = nullptr;
    hairtest::Attachment attachment;
};

TEST_F(HairGl, GravityLowersTheTipsWhileTheSegmentLengthsHold) {
    // Two mirrored strands: along +x from (0, 0, 0) and along -x from (0, 0, 10), carried
    // by the root joint to (10, 50, -5).
    Make({{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 10}, {-1, 0, 0}}}, {});
    attachment.joints[13] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 50, -5, 1}}};
    const std::uint32_t tip0 = hairtest::kParticles - 1, tip1 = 2 * hairtest::kParticles - 1;

    // The reset step starts from the rest pose, carried by the joint.
    Run(1);
    std::vector<Float4> p = Read(hair->m_positions);
    ASSERT_EQ(p.size(), 2u * hairtest::kParticles);
    EXPECT_NEAR(p[tip0].x, 38.0f, 1e-4f);
    EXPECT_NEAR(p[tip0].y, 50.0f, 1e-4f);
    EXPECT_NEAR(p[tip1].x, -18.0f, 1e-4f);
    EXPECT_NEAR(p[tip1].z, 5.0f, 1e-4f);

    // One free step: every particle but the root falls by kFall, the constraints pull
    // them back towards the root along the strand, so the tip is lower than its rest
    // place by no more than two falls.
    Run(1);
    p = Read(hair->m_positions);
    EXPECT_LT(p[tip0].y, 50.0f);
    EXPECT_GT(p[tip0].y, 50.0f - 2.0f * kFall);
    EXPECT_NEAR(p[0].y, 50.0f, 1e-5f) << "the root stays on its joint";
    ExpectLengths(p, 0, "after one step");
    ExpectLengths(p, 1, "after one step");

    // Released sideways, the strand swings down: within its first half-second its tip
    // passes well below half its length under the root (a pendulum of 28 reaches the
    // bottom in about 0.3 s). The mirrored strand does the same on the other side.
    float lowest = 50.0f;
    for (int sample = 0; sample < 12; ++sample) {
        Run(3);
        p = Read(hair->m_positions);
        lowest = std::min(lowest, p[tip0].y);
        ExpectLengths(p, 0, "while swinging");
        EXPECT_NEAR(p[tip1].y, p[tip0].y, 1e-3f) << "mirrored";
        EXPECT_NEAR(p[tip1].x - 10.0f, 10.0f - p[tip0].x, 1e-3f) << "mirrored";
        EXPECT_NEAR(p[tip1].z - 5.0f, p[tip0].z + 5.0f, 1e-3f) << "mirrored";
    }
    EXPECT_LT(lowest, 50.0f - 14.0f);
}

TEST_F(HairGl, ASpherePushesParticlesOutAndASeventeenthIsIgnored) {
    hairtest::Constants still;
    still.gravity = 0.0f;
    // Along +x from the origin: particles at x = 0, 4, ..., 28. A sphere of radius 3 about
    // (14, 1, 0) holds the particles at x = 12 and 16 (2.24 from its centre).
    Make({{{0, 0, 0}, {1, 0, 0}}}, still);
    const S_MODEL_COLL_SHAPE sphere = hairtest::Sphere(14, 1, 0, 3);
    const S_MODEL_COLL_SHAPE far = hairtest::Sphere(1000, 1000, 1000, 1);
    const Float4 centre{14, 1, 0, 1};

    // Sixteen spheres far away, then this one: it is the seventeenth, and nothing moves.
    for (int i = 0; i < 16; ++i) ASSERT_NE(hair->AddCollider(&attachment, &far), nullptr);
    S_HAIR_COLLIDER* near = hair->AddCollider(&attachment, &sphere);
    ASSERT_NE(near, nullptr);
    Run(1);
    std::vector<Float4> p = Read(hair->m_positions);
    ASSERT_EQ(p.size(), hairtest::kParticles);
    for (std::uint32_t k = 0; k < hairtest::kParticles; ++k) {
        EXPECT_NEAR(p[k].x, 4.0f * static_cast<float>(k), 1e-4f) << k;
        EXPECT_NEAR(p[k].y, 0.0f, 1e-4f) << k;
    }
    EXPECT_LT(Distance(p[3], centre), 3.0f);

    // One far sphere off: the near one is the sixteenth and pushes both out.
    hair->m_colliders[0].enabled = 0;
    hair->ResetSimulation();
    Run(1);
    p = Read(hair->m_positions);
    for (std::uint32_t k = 0; k < hairtest::kParticles; ++k) EXPECT_GE(Distance(p[k], centre), 3.0f - 1e-3f) << k;
    EXPECT_NEAR(p[0].x, 0.0f, 1e-5f) << "the root stays";
    // Pushed away from the centre, which lies above the strand: down.
    EXPECT_LT(p[3].y, 0.0f);
    EXPECT_LT(p[4].y, 0.0f);
}

TEST_F(HairGl, TheTessellationPassesFollowTheStrands) {
    hairtest::Constants still;
    still.gravity = 0.0f;
    Make({{{0, 0, 0}, {1, 0, 0}}}, still);
    Run(1, true);
    const std::vector<Float4> positions = Read(hair->m_tessellatedPositions);
    const std::vector<Float4> tangents = Read(hair->m_tessellatedTangents);
    const std::vector<Float4> frames = Read(hair->m_tessellatedFrames);
    ASSERT_EQ(positions.size(), 29u);
    ASSERT_EQ(tangents.size(), 29u);
    ASSERT_EQ(frames.size(), 29u);
    // A straight strand: vertex v at x = v (4 steps of 1 a segment), its length to the
    // root the same, tangent +x, clump radius from the root's 2 to the tip's 0.5, and no
    // rotation from the rest pose.
    for (std::uint32_t v = 0; v < 29; ++v) {
        const float x = static_cast<float>(v);
        EXPECT_NEAR(positions[v].x, x, 1e-4f) << v;
        EXPECT_NEAR(positions[v].y, 0.0f, 1e-4f) << v;
        EXPECT_NEAR(positions[v].w, x, 1e-4f) << v;
        EXPECT_NEAR(tangents[v].x, 1.0f, 1e-4f) << v;
        EXPECT_NEAR(tangents[v].w, 2.0f - 1.5f * x / 28.0f, 1e-4f) << v;
        EXPECT_NEAR(frames[v].w, 1.0f, 1e-4f) << v;
        EXPECT_NEAR(frames[v].x, 0.0f, 1e-4f) << v;
    }
}

// Two actors of one model: each model object owns its hair, hung from its own joints and
// simulated from its own state, so the strands of a body that walks off go with it and
// the other body's stay where they were.
TEST_F(HairGl, TwoObjectsOfOneModelCarryStrandSetsOfTheirOwn) {
    hairtest::Constants still;
    still.gravity = 0.0f;
    const fixtures::Bytes bytes = fixtures::WriteG1m(hairtest::Model({{{0, 0, 0}, {1, 0, 0}}}, still));
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
    model = CModelData::CreateModelData(&stream, gfx, system->m_allocator, nullptr);
    ASSERT_NE(model, nullptr);
    auto at = [](float x, float z) { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, z, 1}}}; };
    CClothHairModelObject bodies[2];
    std::vector<Matrix44> joints[2];
    for (std::uint32_t b = 0; b < 2; ++b) {
        bodies[b].SetResources(system->m_allocator, model, nullptr, nullptr, nullptr, nullptr, 0, false, false);
        ASSERT_NE(bodies[b].PosedCount(), 0u);
        joints[b].assign(bodies[b].PosedCount(), at(100.0f * static_cast<float>(b), 0.0f));
        bodies[b].jointMatrices = joints[b].data();
        ASSERT_TRUE(bodies[b].CreateHair(gfx, system->m_allocator, 0, false));
        ASSERT_EQ(bodies[b].GetHairObject()->m_hairCount, 1u);
    }
    CHairObject* hairs[2] = {bodies[0].GetHairObject()->m_hairs[0], bodies[1].GetHairObject()->m_hairs[0]};
    ASSERT_NE(hairs[0], hairs[1]);
    ASSERT_NE(hairs[0]->m_positions, hairs[1]->m_positions);
    auto step = [&] {
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        for (CClothHairModelObject& body : bodies) body.GetHairObject()->Simulate(gfx, kStep, Vector4{0, 0, 0, 1}, true);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
    };

    // Both start from the rest pose on their own joints: along +x from x = 0 and x = 100.
    step();
    const std::vector<Float4> rest0 = Read(hairs[0]->m_positions), rest1 = Read(hairs[1]->m_positions);
    ASSERT_EQ(rest0.size(), hairtest::kParticles);
    ASSERT_EQ(rest1.size(), hairtest::kParticles);
    for (std::uint32_t k = 0; k < hairtest::kParticles; ++k) {
        EXPECT_NEAR(rest0[k].x, 4.0f * static_cast<float>(k), 1e-4f) << k;
        EXPECT_NEAR(rest1[k].x, 100.0f + 4.0f * static_cast<float>(k), 1e-4f) << k;
        EXPECT_NEAR(rest1[k].z, 0.0f, 1e-4f) << k;
    }

    // The second body walks 50 along z for three steps: its root goes with it and its
    // strand follows at its segment lengths; the first body's strand does not stir.
    for (std::uint32_t b = 0; b < joints[1].size(); ++b) joints[1][b] = at(100.0f, 50.0f);
    for (int i = 0; i < 3; ++i) step();
    const std::vector<Float4> still0 = Read(hairs[0]->m_positions), moved1 = Read(hairs[1]->m_positions);
    for (std::uint32_t k = 0; k < hairtest::kParticles; ++k) {
        EXPECT_NEAR(still0[k].x, rest0[k].x, 1e-4f) << k;
        EXPECT_NEAR(still0[k].z, rest0[k].z, 1e-4f) << k;
        EXPECT_GT(moved1[k].z, 1.0f) << "particle " << k << " followed the body";
    }
    EXPECT_NEAR(moved1[0].x, 100.0f, 1e-4f);
    EXPECT_NEAR(moved1[0].z, 50.0f, 1e-4f);
    ExpectLengths(moved1, 0, "after the walk");

    // Releasing the resources releases the hair.
    for (CClothHairModelObject& body : bodies) {
        body.ReleaseResources();
        EXPECT_EQ(body.GetHairObject(), nullptr);
    }
}

} // namespace
