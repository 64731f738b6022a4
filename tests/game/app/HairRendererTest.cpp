// The units' hair over the generated archive: each model object of the character owns
// hair of its own on the graphics device (a bounded number of them), and the hair renderer
// makes the tessellated shader; without a device nothing is made.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/model/Hair.h"
#include "engine/model/ModelData.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/HairRenderer.h"
#include "game/data/ModelResourceFixData.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/TessellatedHairShader.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class HairRendererTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
        ASSERT_TRUE(OpenDataArchive());
    }
    void TearDown() override {
        if (model != nullptr) fzgl::ReleaseRefLocked(model);
        device.Stop();
        ArchiveFixture::TearDown();
    }
    // The generated character's body model (resource 0) on the device.
    void LoadCharacter() {
        const std::int32_t package = GetModelPackageFileId(0);
        ASSERT_GE(package, 0);
        ASSERT_TRUE(container.LoadFile(0, static_cast<std::uint32_t>(package)));
        fzgl::CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Attach(container.GetItem(0), 0, container.GetItemSize(0)));
        model = fzgl::CModelData::CreateModelData(&stream, fzgl::CDX11GraphicsDevice::GetInstance(), nullptr, nullptr);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->m_hair, nullptr);
        ASSERT_EQ(model->m_hair->count, 1u);
    }
    NullGfxDevice device;
    CPackedContainer container;
    fzgl::CModelData* model = nullptr;
};

TEST_F(HairRendererTest, TheHairShaderIsMadeOnTheDevice) {
    {
        CHairRenderer none;
        EXPECT_EQ(none.GetHairShader(), nullptr) << "no device";
        none.Step(nullptr, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 1});
        EXPECT_EQ(none.CountSteps(), 0u);
    }
    device.Start();
    CHairRenderer hair;
    // The hair's shader comes from pass shader 32 with the hair's constants after the
    // anisotropic material's.
    ASSERT_NE(hair.GetHairShader(), nullptr);
    EXPECT_EQ(fzgl::CShaderConstantTable::FindIndex(hair.GetHairShader()->m_constantSet->m_table, "vWCenter"),
              std::uint32_t{kHairWCenter});
    // No model system, no bodies: nothing is stepped or kept to draw.
    hair.Step(device.gfx, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 1});
    EXPECT_EQ(hair.CountSteps(), 0u);
    EXPECT_EQ(hair.CountHairs(), 0u);
}

// Every actor's model object of the character carries its own ponytail, thinned with
// distance and settled in 60 iterations, until the hair sets are all held; a released
// object gives its set back.
TEST_F(HairRendererTest, EachModelObjectOfTheCharacterOwnsItsHairUpToTheBound) {
    device.Start();
    LoadCharacter();
    if (HasFatalFailure()) return;
    constexpr std::uint32_t kBound = CVeskMainModelObject::kMaxHairSets;
    ASSERT_EQ(CVeskMainModelObject::CountHairSets(), 0u);
    auto bodies = std::make_unique<CVeskMainModelObject[]>(kBound + 1);
    for (std::uint32_t i = 0; i <= kBound; ++i) bodies[i].Setup(model);
    for (std::uint32_t i = 0; i < kBound; ++i) {
        const fzgl::CHairManager* hair = bodies[i].GetHairObject();
        ASSERT_NE(hair, nullptr) << i;
        ASSERT_EQ(hair->m_hairCount, 1u);
        const fzgl::CHairObject& strands = *hair->m_hairs[0];
        EXPECT_EQ(strands.m_owner, &bodies[i]) << "posed by its own joints";
        EXPECT_EQ(strands.m_lodEnabled, 1u);
        EXPECT_EQ(strands.m_nearDistance, 200.0f);
        EXPECT_EQ(strands.m_farDistance, 500.0f);
        EXPECT_FLOAT_EQ(strands.m_minimumDensity, 0.05f);
        EXPECT_EQ(strands.m_iterations, 60u);
        if (i != 0) {
            EXPECT_NE(hair->m_hairs[0]->m_positions, bodies[0].GetHairObject()->m_hairs[0]->m_positions);
        }
    }
    EXPECT_EQ(bodies[kBound].GetHairObject(), nullptr) << "past the bound";
    EXPECT_EQ(CVeskMainModelObject::CountHairSets(), kBound);

    // One goes: the object set up again takes its set.
    bodies[3].ReleaseResources();
    EXPECT_EQ(bodies[3].GetHairObject(), nullptr);
    EXPECT_EQ(CVeskMainModelObject::CountHairSets(), kBound - 1);
    bodies[kBound].ReleaseResources();
    bodies[kBound].Setup(model);
    EXPECT_NE(bodies[kBound].GetHairObject(), nullptr);
    EXPECT_EQ(CVeskMainModelObject::CountHairSets(), kBound);
    // An object without resources holds none (the second release gives nothing back).
    bodies[3].ReleaseResources();
    for (std::uint32_t i = 0; i <= kBound; ++i) bodies[i].ReleaseResources();
    EXPECT_EQ(CVeskMainModelObject::CountHairSets(), 0u);
}

// The drawing side's step of a captured record: the hair hangs from the pose captured for
// the buffer drawn, not from the joints the update side has moved on to since, and is its
// object's own again afterwards; the reset the capture asked for is taken.
TEST_F(HairRendererTest, ACapturedRecordSimulatesTheHairOnTheCapturedPose) {
    device.Start();
    LoadCharacter();
    if (HasFatalFailure()) return;
    auto at = [](float x) { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, 0, 1}}}; };
    // The live body counts every joint it is asked for.
    struct SWatchedBody : CVeskMainModelObject {
        std::uint32_t asked = 0;
        Matrix44* GetBoneMatrix(std::uint32_t joint, Matrix44* out) override {
            ++asked;
            return CVeskMainModelObject::GetBoneMatrix(joint, out);
        }
    };
    SWatchedBody body;
    body.Setup(model);
    ASSERT_NE(body.GetHairObject(), nullptr);
    const fzgl::CHairObject& hair = *body.GetHairObject()->m_hairs[0];
    ASSERT_GT(hair.m_colliderCount, 0u) << "the ponytail collides with the body";
    std::vector<Matrix44> joints(body.PosedCount(), at(10.0f));
    body.jointMatrices = joints.data();
    CVeskHairSimulateModelObject record;
    ASSERT_TRUE(record.Capture(&body, 0, true));
    EXPECT_EQ(body.m_hairReset.load(), 1u);
    for (Matrix44& m : joints) m = at(500.0f);

    device.gfx->StartFrame(0);
    body.asked = 0;
    record.Simulate(device.gfx, 1.0f / 60.0f, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 1});
    EXPECT_FLOAT_EQ(hair.m_previousTransform.m[3][0], 10.0f) << "the captured pose";
    // Neither the root nor a collider asks the body, which the update side is posing.
    EXPECT_EQ(body.asked, 0u);
    EXPECT_EQ(hair.m_owner, &body);
    for (std::uint32_t c = 0; c < hair.m_colliderCount; ++c)
        EXPECT_EQ(hair.m_colliders[c].attachment, static_cast<fzgl::IModelAttachment*>(&body)) << "given back " << c;
    EXPECT_EQ(body.m_hairReset.load(), 0u);
    body.jointMatrices = nullptr;
    body.ReleaseResources();
}

} // namespace
