// Texture arrays: made all at once or not at all, each texture held once.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/TextureArray.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

TEST(TextureArray, IsMadeWholeOrNotAtAll) {
    fixtures::NullGraphics rig(16ull << 20);
    // Baseline for the leak checks: the last release and the failed creation below must both bring
    // the device back to exactly this number.
    const int live = rig.gpu->LiveObjects();
    EXPECT_EQ(CTextureArray::Create(rig.gfx, 0, 4, 4, 1, 0, 0, nullptr), nullptr) << "no textures";
    EXPECT_EQ(CTextureArray::Create(rig.gfx, 2, 0, 4, 1, 0, 0, nullptr), nullptr) << "width 0";
    EXPECT_EQ(CTextureArray::Create(rig.gfx, 2, 4, 0, 1, 0, 0, nullptr), nullptr) << "height 0";

    CTextureArray* array = CTextureArray::Create(rig.gfx, 3, 8, 4, 1, 0, 0, nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_refCount, 1u);
    EXPECT_EQ(array->Count(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(array->Get(i), nullptr);
        EXPECT_EQ(array->Get(i)->m_binding.m_width, 8u);
        // The array holds the only reference to each texture, which is why releasing the array is
        // enough to free them.
        EXPECT_EQ(array->Get(i)->m_refCount, 1u);
    }
    EXPECT_EQ(array->Get(3), nullptr);
    EXPECT_EQ(array->Get(-1), nullptr);
    const int withArray = rig.gpu->LiveObjects();
    EXPECT_GT(withArray, live);
    ReleaseRefLocked(array);
    EXPECT_EQ(rig.gpu->LiveObjects(), live) << "the last reference releases every texture";

    // The second texture cannot be made: the first is released and nothing is left.
    CDX11Texture* probe = rig.gfx->CreateShaderTexture(8, 4, 1, 0, 0);
    ASSERT_NE(probe, nullptr);
    // One texture may stand for several device objects, so their number is measured with a probe
    // of the same size instead of being assumed.
    const int perTexture = rig.gpu->LiveObjects() - live;
    ReleaseRefLocked(probe);
    // If a texture takes n objects, creation n + 1 is the first one of the second texture, so the
    // failure comes when one texture is already complete.
    rig.gpu->NullBackend()->FailCreationAt(perTexture + 1);
    EXPECT_EQ(CTextureArray::Create(rig.gfx, 3, 8, 4, 1, 0, 0, nullptr), nullptr);
    rig.gpu->NullBackend()->FailCreationAt(0);
    EXPECT_EQ(rig.gpu->LiveObjects(), live);
}

} // namespace
