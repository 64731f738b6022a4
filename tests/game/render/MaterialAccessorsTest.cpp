// The renderer's material accessors on real accessory shaders: the scaler written into
// the "MaterialScaler" constants, nothing on a shader without the accessory.
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/MaterialScalerAccessory.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/MaterialAccessors.h"
#include "game/render/RenderManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The system heap the renderer is made in, for one test.
struct SystemHeapScope {
    // The flag is set before the blocks are made, and the heap needs the blocks. The chain stops
    // at the first step that fails and leaves `made` false, which the test asserts before it goes
    // on.
    SystemHeapScope() {
        SetLargeMemoryFlag(false);
        made = SystemMemoryBlocks() && SystemHeap::Initialize() && SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2);
    }
    // Undoes the set-up in reverse: the heap goes before the blocks it lies in, and the flag
    // returns to true for the tests that follow.
    ~SystemHeapScope() {
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    bool made = false;
};

using shadertest::AccessoryShader;
using shadertest::Float4;

TEST(MaterialAccessors, TheScalerWritesDiffuseWithOneAndSpecularFromTheFourthValue) {
    shadertest::ShaderRig rig;
    // The creator has to be registered before the shader is made, because the accessory is created
    // along with it.
    fzgl::RegisterMaterialScalerCreator();
    AccessoryShader scaled = shadertest::MakeAccessoryShader(rig, {{"MaterialScaler", 0, {}}});
    ASSERT_NE(scaled.shader, nullptr);
    // Clears the dirty marks left by making the shader, so a dirty vDifScl further down can come
    // from the scaler alone.
    scaled.CleanOwn();
    // The scaler is the renderer's: without one nothing is written.
    SystemHeapScope heap;
    ASSERT_TRUE(heap.made);
    ASSERT_EQ(GetDeferredRenderer(), nullptr);
    EXPECT_FALSE(ApplyMaterialScaler(scaled.shader, 0.5f, 0.25f, 2.0f, 3.0f));
    EXPECT_FALSE(scaled.OwnDirty("vDifScl"));
    CreateDeferredRenderer(true);
    ASSERT_NE(GetDeferredRenderer(), nullptr);
    EXPECT_TRUE(ApplyMaterialScaler(scaled.shader, 0.5f, 0.25f, 2.0f, 3.0f));
    // Of the values 0.5, 0.25, 2 and 3, the first three become the diffuse scale with 1 as its
    // fourth component, and the 3 is spread over all four specular components.
    EXPECT_EQ(scaled.Own("vDifScl"), (Float4{0.5f, 0.25f, 2.0f, 1.0f}));
    EXPECT_EQ(scaled.Own("vSpcScl"), (Float4{3, 3, 3, 3}));
    EXPECT_EQ(scaled.Own("vAmbScl"), (Float4{1, 1, 1, 1})) << "the ambient scale is not the scaler's";
    EXPECT_TRUE(scaled.OwnDirty("vDifScl"));

    // The render manager's hook takes the four values as one vector; the neutral one
    // puts the constants back.
    CRenderManager manager;
    const float neutral[4] = {1, 1, 1, 1};
    manager.ApplyMaterialScaler(scaled.shader, neutral);
    EXPECT_EQ(scaled.Own("vDifScl"), (Float4{1, 1, 1, 1}));
    EXPECT_EQ(scaled.Own("vSpcScl"), (Float4{1, 1, 1, 1}));
    // A null vector must be tolerated by the hook.
    manager.ApplyMaterialScaler(scaled.shader, nullptr);

    AccessoryShader plain = shadertest::MakeAccessoryShader(rig, {});
    ASSERT_NE(plain.shader, nullptr);
    const fzgl::CShaderConstantSet* own = plain.shader->m_constantSet;
    // A shader without accessories may have no constant set at all, so both reads of the mask
    // allow for null.
    const std::uint64_t dirty = own != nullptr ? own->m_dirtyMask : 0;
    EXPECT_FALSE(ApplyMaterialScaler(plain.shader, 0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(own != nullptr ? own->m_dirtyMask : 0, dirty) << "no accessory: nothing written";
    EXPECT_FALSE(ApplyMaterialScaler(nullptr, 1, 1, 1, 1));
    // The renderer was made in the system heap, so it has to go before the heap scope ends.
    DestroyDeferredRenderer();
}

// The draw buffer's occlusion scale reaches the shaders that have the constant, and only
// inside a draw frame.
TEST(MaterialAccessors, TheOcclusionScaleOfTheDrawnBufferGoesIntoTheOcclusionScaler) {
    // Three shaders tell the cases apart: the accessory with the "Scaler" option owns fOccScaler,
    // the one with another option does not, and the last has no accessory.
    shadertest::ShaderRig rig;
    fzgl::RegisterAmbientOcclusionCreator();
    AccessoryShader scaled = shadertest::MakeAccessoryShader(rig, {{"AmbientOcc", 0, {{"Scaler", 1}}}});
    AccessoryShader unscaled = shadertest::MakeAccessoryShader(rig, {{"AmbientOcc", 0, {{"DiffuseOcclusionMain", 2}}}});
    AccessoryShader plain = shadertest::MakeAccessoryShader(rig, {});
    ASSERT_NE(scaled.shader, nullptr);
    ASSERT_NE(unscaled.shader, nullptr);
    ASSERT_NE(plain.shader, nullptr);
    EXPECT_EQ(scaled.Own("fOccScaler")[0], 1.0f) << "the accessory's own start";
    auto manager = std::make_unique<CRenderManager>();
    EXPECT_FALSE(manager->BindOcclusionScale(scaled.shader)) << "outside a draw frame";
    // A draw frame shows what an update frame committed, so a whole update frame runs first, with
    // a snapshot taken from null.
    ASSERT_TRUE(manager->BeginUpdateFrame());
    manager->CommitFrameSnapshot(nullptr, true);
    manager->EndUpdateFrame();
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_TRUE(manager->BindOcclusionScale(scaled.shader));
    // Nothing in the test sets 0.7: it is the scale the manager hands out for such a snapshot, and
    // it replaces the accessory's starting 1.0.
    EXPECT_FLOAT_EQ(scaled.Own("fOccScaler")[0], 0.7f);
    EXPECT_FALSE(manager->BindOcclusionScale(unscaled.shader)) << "the accessory without the scaler";
    EXPECT_FALSE(manager->BindOcclusionScale(plain.shader));
    EXPECT_FALSE(manager->BindOcclusionScale(nullptr));
    manager->EndDrawFrame();
}

} // namespace
