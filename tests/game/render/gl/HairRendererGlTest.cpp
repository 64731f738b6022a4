// The drawing side's step of a unit's hair on the OpenGL backend: a body's record captured
// on the update side, stepped as the renderer steps the draw buffer's records, and the
// particles read back. A strand sticks out sideways from its joint, 8 particles 4 apart,
// without gravity.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/Buffer.h"
#include "engine/model/Hair.h"
#include "engine/model/ModelData.h"
#include "game/action/model/MainModelObject.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/engine/model/HairFixture.h"
#include "tools/fixtures/G1mWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr float kStep = 1.0f / 60.0f;

class HairRendererGl : public gltest::ReplayGlFrame {
protected:
    void TearDown() override {
        body.jointMatrices = nullptr;
        body.ReleaseResources();
        if (model) ReleaseRefLocked(model);
        ReplayGlFrame::TearDown();
    }
    // The body at (x, 0, z): its record captured from its joints (asking for the hair's
    // reset with `warped`), then stepped in a frame of its own.
    void Step(float x, float z, bool warped) {
        for (Matrix44& joint : joints) joint = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, z, 1}}};
        CVeskHairSimulateModelObject record;
        ASSERT_TRUE(record.Capture(&body, 0, warped));
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        record.Simulate(gfx, kStep, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 1});
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
    }
    std::vector<Vector4> Particles() {
        CDX11Buffer* buffer = body.GetHairObject()->m_hairs[0]->m_positions;
        void* data = nullptr;
        const std::uint32_t size = buffer->Lock(&data, 0, 0, 0);
        std::vector<Vector4> out(size / sizeof(Vector4));
        if (data) std::memcpy(out.data(), data, out.size() * sizeof(Vector4));
        buffer->Unlock();
        return out;
    }

    CModelData* model = nullptr;
    CVeskMainModelObject body;
    std::vector<Matrix44> joints;
};

// A unit re-placed far from where it stood (a warp) asks its hair to start again at the
// new place: the strand lies there at rest after the first step, instead of swinging in
// from the old place.
TEST_F(HairRendererGl, AWarpedUnitsStrandsRestAtItsNewPlace) {
    if (IsSkipped()) return;
    hairtest::Constants still;
    still.gravity = 0.0f;
    const fixtures::Bytes bytes = fixtures::WriteG1m(hairtest::Model({{{0, 0, 0}, {1, 0, 0}}}, still));
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
    model = CModelData::CreateModelData(&stream, gfx, system->m_allocator, nullptr);
    ASSERT_NE(model, nullptr);
    body.SetResources(system->m_allocator, model, nullptr, nullptr, nullptr, nullptr, 0, false, false);
    ASSERT_NE(body.PosedCount(), 0u);
    joints.assign(body.PosedCount(), Matrix44{});
    body.jointMatrices = joints.data();
    ASSERT_TRUE(body.CreateHair(gfx, system->m_allocator, 0, false));

    for (int i = 0; i < 3; ++i) Step(0.0f, 0.0f, false);
    const std::vector<Vector4> rest = Particles();
    ASSERT_EQ(rest.size(), hairtest::kParticles);
    for (std::uint32_t k = 0; k < hairtest::kParticles; ++k) EXPECT_NEAR(rest[k].x, 4.0f * static_cast<float>(k), 1e-3f) << k;

    // The same move without the reset drags the strand along from the old place.
    Step(0.0f, 60.0f, false);
    const std::vector<Vector4> dragged = Particles();
    EXPECT_LT(dragged[hairtest::kParticles - 1].z, 59.0f) << "the tip trails behind the walked body";

    Step(0.0f, 0.0f, false);
    Step(300.0f, 400.0f, true);
    EXPECT_EQ(body.m_hairReset, 0u) << "the reset is taken";
    const std::vector<Vector4> warped = Particles();
    for (std::uint32_t k = 0; k < hairtest::kParticles; ++k) {
        EXPECT_NEAR(warped[k].x, 300.0f + 4.0f * static_cast<float>(k), 1e-3f) << "particle " << k;
        EXPECT_NEAR(warped[k].z, 400.0f, 1e-3f) << "particle " << k;
    }
}

} // namespace
