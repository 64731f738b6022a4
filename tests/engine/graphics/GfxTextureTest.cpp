// Texture factories, surfaces, views and subresource locks over the null backend.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <cstring>

namespace {

using plat::GpuFormat;

// Creates textures and surfaces through the device, then follows them through views, locks and
// releases. Descriptors show what was created, and the backend's copy of the bytes shows what an
// unlock wrote. Views that are replaced go to the device's retired list and leave it when the next
// frame starts, so the order of view changes and StartFrame matters. The user chunk search at the
// end needs only a record and no device.
class GfxTexture : public gfxtest::GfxFixture {};

TEST_F(GfxTexture, RenderTexturesHaveASurfacePerMipAndTheirVariantViews) {
    const int live = gpu->LiveObjects();
    for (std::uint32_t options = 0; options < 2; ++options) {
        gfx->m_creationOptions = options;
        fzgl::CDX11Texture* texture = gfx->CreateRenderTexture(16, 8, 2, 0, 0, 1);
        ASSERT_NE(texture, nullptr);
        const fzgl::S_TEXTURE_BINDING& b = texture->m_binding;
        EXPECT_EQ(b.Variant(), 1u);
        EXPECT_EQ(b.m_resource->BindFlags(), 40u);
        // Variant 1 was asked for, so its view is there under both options. The view of variant 0
        // is an extra that only option 1 adds.
        EXPECT_EQ(b.m_views[0] != nullptr, options == 1) << options;
        ASSERT_NE(b.m_views[1], nullptr);
        EXPECT_EQ(b.m_views[1]->Desc().format, GpuFormat::R8G8B8A8UnormSrgb);
        ASSERT_EQ(texture->m_surfaceCount, 2u);
        fzgl::CDX11Surface& small = texture->m_surfaces[1];
        EXPECT_EQ(small.m_width, 8u);
        EXPECT_EQ(small.m_height, 4u);
        EXPECT_EQ(small.m_targetView->Desc().format, GpuFormat::R8G8B8A8UnormSrgb);
        EXPECT_EQ(small.m_targetView->Desc().mostDetailedMip, 1u);
        EXPECT_EQ(small.m_resource, b.m_resource);
        // A surface inside its texture survives its release.
        EXPECT_EQ(fzgl::ReleaseRefLocked(&small), 0u);
        EXPECT_EQ(small.m_refCount, 1u);
        EXPECT_EQ(small.m_width, 8u);
        EXPECT_EQ(fzgl::ReleaseRefLocked(texture), 0u);
    }
    gfx->m_creationOptions = 1;
    fzgl::CDX11Texture* linearOnly = gfx->CreateShaderTexture(8, 8, 1, 2, 0); // R32 has no sRGB form
    ASSERT_NE(linearOnly, nullptr);
    // A missing sRGB form is no error when the second view is only an extra: the texture is made
    // and the entry stays null. When variant 1 is asked for directly, as in the call below, the
    // factory fails.
    EXPECT_EQ(linearOnly->m_binding.m_views[1], nullptr);
    fzgl::ReleaseRefLocked(linearOnly);
    gfx->m_creationOptions = 0;
    EXPECT_EQ(gfx->CreateRenderTexture(8, 8, 1, 2, 0, 1), nullptr) << "no sRGB target for R32";
    EXPECT_EQ(gpu->LiveObjects(), live);
}

TEST_F(GfxTexture, DepthRenderTexturesRenderIntoASecondResourceWithStencilViews) {
    const int live = gpu->LiveObjects();
    fzgl::CDX11Texture* texture = gfx->CreateRenderTexture(32, 32, 2, 5, 0, 0);
    ASSERT_NE(texture, nullptr);
    const fzgl::S_TEXTURE_BINDING& b = texture->m_binding;
    EXPECT_EQ(b.m_resource->BindFlags(), 72u);
    // One depth texture is used through three formats: this one to read depth in a shader,
    // D24UnormS8Uint to draw into, and X24TypelessG8Uint to read stencil.
    EXPECT_EQ(b.m_views[0]->Desc().format, GpuFormat::R24UnormX8Typeless);
    for (std::uint32_t mip = 0; mip < 2; ++mip) {
        const fzgl::CDX11Surface& s = texture->m_surfaces[mip];
        // Drawing goes into the second resource, while shaders read the binding's own.
        // m_resolveResource names the one to copy to, so what was drawn can't be read through the
        // binding until it has been resolved.
        EXPECT_NE(s.m_resource, b.m_resource);
        EXPECT_EQ(s.m_resolveResource, b.m_resource);
        EXPECT_EQ(s.m_targetView->ViewKind(), plat::GpuViewKind::Depth);
        EXPECT_EQ(s.m_targetView->Desc().format, GpuFormat::D24UnormS8Uint);
        auto* stencil = static_cast<plat::GpuView*>(s.m_extraView);
        ASSERT_NE(stencil, nullptr);
        EXPECT_EQ(stencil->Desc().format, GpuFormat::X24TypelessG8Uint);
        EXPECT_EQ(stencil->Desc().mostDetailedMip, mip);
    }
    fzgl::ReleaseRefLocked(texture);
    // Resource, target resource, shader view, then per mip stencil and depth views.
    for (int step = 1; step <= 7; ++step) {
        // Three objects come first and each of the two mips adds two views: 3 + 2 x 2 = 7 steps.
        // After each failure the live count must be back at its start, including the second
        // resource.
        null->FailCreationAt(step);
        EXPECT_EQ(gfx->CreateRenderTexture(32, 32, 2, 5, 0, 0), nullptr) << step;
        null->FailCreationAt(0);
        EXPECT_EQ(gpu->LiveObjects(), live) << step;
    }
    // Dynamic textures are read-only to the GPU.
    EXPECT_EQ(gfx->CreateUnorderedAccessTexture(8, 8, 1, 0, 1), nullptr);
    fzgl::CDX11Texture* arrayTexture = gfx->CreateRenderTextureArray(8, 8, 3, 1, 0, 0, 0, true);
    ASSERT_NE(arrayTexture, nullptr);
    // Three slices give four surfaces: one over the whole array, then one for each slice, so
    // surface 3 is slice 2.
    ASSERT_EQ(arrayTexture->m_surfaceCount, 4u);
    EXPECT_EQ(arrayTexture->m_surfaces[0].m_targetView->Desc().arraySize, 3u);
    EXPECT_EQ(arrayTexture->m_surfaces[3].m_targetView->Desc().firstSlice, 2u);
    EXPECT_EQ(arrayTexture->m_surfaces[3].m_targetView->Desc().arraySize, 1u);
    fzgl::ReleaseRefLocked(arrayTexture);
    EXPECT_EQ(gpu->LiveObjects(), live);
}

// A back buffer that is no swap chain's takes a depth texture as a reset would make it:
// the texture's surface is the depth drawn into, the texture the depth read back; the
// device holds it until it is replaced, cleared or the device ends.
TEST_F(GfxTexture, ABackBufferTakesADepthTextureAndHoldsItUntilReplaced) {
    const int live = gpu->LiveObjects();
    EXPECT_EQ(gfx->DepthTexture(), nullptr);
    fzgl::CDX11Texture* first = gfx->CreateRenderTexture(32, 32, 1, 5, 0, 0);
    fzgl::CDX11Texture* second = gfx->CreateRenderTexture(32, 32, 1, 5, 0, 0);
    ASSERT_TRUE(first && second);
    const int withBoth = gpu->LiveObjects();
    gfx->SetBackBufferDepthTexture(first);
    // The caller's reference is dropped at once. The texture must live on through the device's own
    // reference, which the unchanged live count confirms.
    fzgl::ReleaseRefLocked(first);
    EXPECT_EQ(gfx->DepthTexture(), first);
    // The depth surface is the one inside the texture, not a copy, so the pointer is good only as
    // long as the device holds that texture.
    EXPECT_EQ(gfx->GetBackBufferDepthSurface(), &first->m_surfaces[0]);
    EXPECT_EQ(gfx->GetBackBufferSurface(0), &backBuffer) << "the colour is kept";
    EXPECT_EQ(gpu->LiveObjects(), withBoth) << "held by the device";
    // Setting another texture drops the device's reference to the first. The caller has already
    // given up its own, so the first texture is freed here.
    gfx->SetBackBufferDepthTexture(second);
    EXPECT_EQ(gfx->DepthTexture(), second);
    EXPECT_EQ(gfx->GetBackBufferDepthSurface(), &second->m_surfaces[0]);
    EXPECT_LT(gpu->LiveObjects(), withBoth) << "the replaced texture is freed";
    gfx->SetBackBufferDepthTexture(nullptr);
    EXPECT_EQ(gfx->DepthTexture(), nullptr);
    EXPECT_EQ(gfx->GetBackBufferDepthSurface(), nullptr);
    EXPECT_EQ(second->m_refCount, 1u) << "only the caller's reference is left";
    // Set again after the clear, and then released by the caller, so that the device is the sole
    // owner when the test ends.
    gfx->SetBackBufferDepthTexture(second);
    fzgl::ReleaseRefLocked(second);
    EXPECT_GT(gpu->LiveObjects(), live) << "the device's end frees the last one (the fixture counts it)";
}

TEST_F(GfxTexture, LocksStageOneSubresourceAndWriteBackByMode) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTextureArray(256, 64, 2, 0, 0, 0);
    ASSERT_NE(texture, nullptr);
    // Zero mips asks for the full chain. It follows the longer edge: 256 halves eight times down
    // to 1, which makes nine levels.
    EXPECT_EQ(texture->m_binding.MipCount(), 9u);
    void* data = nullptr;
    // Level 3 of 256 x 64 is 32 x 8, so a row is 32 texels of 4 bytes, 128 bytes in all. The
    // return value is the row pitch, and 0 means that the lock failed.
    const std::uint32_t pitch = texture->Lock(&data, 1, 3, 1);
    EXPECT_EQ(pitch, 32u * 4);
    ASSERT_NE(data, nullptr);
    const std::uint32_t sub = texture->GetSubresource(3, 1);
    ASSERT_NE(texture->m_lockEntries[sub].staging, nullptr);
    EXPECT_EQ(texture->m_lockEntries[sub].staging->Shape(0).width, 32u);
    EXPECT_EQ(texture->m_lockEntries[sub].staging->Shape(0).height, 8u);
    void* again = nullptr;
    // The entry for this subresource already holds a staging texture, so a second lock is refused
    // instead of replacing it. The first lock stays usable, as the write and unlock below show.
    EXPECT_EQ(texture->Lock(&again, 1, 3, 2), 0u) << "a second lock of one subresource";
    EXPECT_EQ(again, nullptr);
    std::memset(data, 0x7E, pitch * 8);
    texture->Unlock(1, 3);
    EXPECT_EQ(null->Bytes(*texture->m_binding.m_resource, sub)[0], 0x7E);
    // The same level of slice 0 must still be zero, which shows that the unlock copied back one
    // subresource and not the level in both slices.
    EXPECT_EQ(null->Bytes(*texture->m_binding.m_resource, texture->GetSubresource(3, 0))[0], 0x00);

    ASSERT_NE(texture->Lock(&data, 0, 8, 0), 0u); // level 8 is 1 x 1
    std::memset(data, 0x11, 4);
    texture->Unlock(0, 8);
    EXPECT_EQ(null->Bytes(*texture->m_binding.m_resource, texture->GetSubresource(8, 0))[0], 0x00) << "read never writes back";

    struct Refused {
        std::uint32_t slice, level, mode;
    };
    // Each row breaks one limit: level 9 when the last is 8, slice 2 when there are two, and mode
    // 4 when modes run from 0 to 3.
    for (const Refused& r : {Refused{0, 9, 1}, Refused{2, 0, 1}, Refused{0, 0, 4}}) {
        // The pointer starts out non-null, so the check for null proves that a failed lock clears
        // it.
        data = reinterpret_cast<void*>(1);
        EXPECT_EQ(texture->Lock(&data, r.slice, r.level, r.mode), 0u) << r.slice << " " << r.level;
        EXPECT_EQ(data, nullptr);
    }
    fzgl::ReleaseRefLocked(texture);

    fzgl::CDX11Texture* dynamicTexture = gfx->CreateShaderTexture(8, 8, 1, 0, 1);
    ASSERT_NE(dynamicTexture, nullptr);
    ASSERT_NE(dynamicTexture->LockRect(&data, 0, 3), 0u);
    // A dynamic texture is mapped directly, so there is no staging copy, and the unlock has
    // nothing to copy back.
    EXPECT_EQ(dynamicTexture->m_lockEntries[0].staging, nullptr);
    std::memset(data, 0x42, 4);
    dynamicTexture->UnlockRect(0);
    EXPECT_EQ(null->Bytes(*dynamicTexture->m_binding.m_resource, 0)[0], 0x42);
    fzgl::ReleaseRefLocked(dynamicTexture);
}

TEST_F(GfxTexture, VariantAndMipRangeViewsRetireTheReplacedOnesUntilTheNextFrame) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(64, 64, 0, 0, 0);
    ASSERT_NE(texture, nullptr);
    fzgl::S_TEXTURE_BINDING& b = texture->m_binding;
    plat::GpuShaderView* linear = b.m_views[0];
    texture->SelectColorSpaceView(0); // already active: nothing
    EXPECT_EQ(b.m_views[0], linear);
    texture->SelectColorSpaceView(1);
    EXPECT_EQ(b.Variant(), 1u);
    ASSERT_NE(b.m_views[1], nullptr);
    EXPECT_EQ(b.m_views[1]->Desc().format, GpuFormat::R8G8B8A8UnormSrgb);
    EXPECT_EQ(b.m_views[1]->Desc().mipLevels, 7u);

    // The range includes both ends: 2 to 4 is 4 - 2 + 1 = 3 levels. The second call fails because
    // a 64 x 64 texture has levels 0 to 6, and a refused range must leave the current views alone.
    ASSERT_TRUE(texture->SetMipRange(2, 4));
    EXPECT_EQ(b.m_views[0], nullptr);
    EXPECT_EQ(b.m_views[1]->Desc().mostDetailedMip, 2u);
    EXPECT_EQ(b.m_views[1]->Desc().mipLevels, 3u);
    EXPECT_FALSE(texture->SetMipRange(4, 7));
    // The old views may still be named by commands not yet replayed.
    EXPECT_EQ(gfx->m_retiredCount, 2u);
    gfx->StartFrame(0);
    EXPECT_EQ(gfx->m_retiredCount, 0u);
    fzgl::ReleaseRefLocked(texture);

    fzgl::CDX11Texture* noSrgb = gfx->CreateShaderTexture(8, 8, 1, 2, 0);
    ASSERT_NE(noSrgb, nullptr);
    // R32 has no sRGB form, so the request changes nothing: the variant stays 0 and the texture
    // can still be bound through its linear view.
    noSrgb->SelectColorSpaceView(1);
    EXPECT_EQ(noSrgb->m_binding.Variant(), 0u);
    fzgl::ReleaseRefLocked(noSrgb);
}

TEST_F(GfxTexture, CubeAndVolumeLocksCopyBackEveryWritingMode) {
    const int live = gpu->LiveObjects();
    fzgl::CDX11CubeTexture* cube = gfx->CreateCubeTextureArray(16, 2, 2, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->m_binding.m_views[0]->Desc().dimension,
              static_cast<std::uint32_t>(plat::GpuShaderViewDim::TextureCubeArray));
    EXPECT_EQ(cube->m_binding.m_resource->SubresourceCount(), 2u * 12);
    for (std::uint32_t mode = 0; mode < 4; ++mode) {
        void* data = nullptr;
        const std::uint32_t pitch = cube->Lock(&data, 1, 1, 4, mode); // face 4 of cube 1, level 1: 8 x 8
        ASSERT_EQ(pitch, 32u) << mode;
        std::memset(data, 0x30 + static_cast<int>(mode), 4);
        cube->Unlock(1, 1, 4);
        // Subresources are counted mip first, then face, then cube: 2 mips x (face 4 + 6 faces of
        // cube 0) + level 1 = 21.
        const std::uint32_t sub = 2 * (4 + 6) + 1;
        // Mode 0 only reads, so its bytes are not copied back. The expected 0x00 relies on mode 0
        // running first, while this subresource is still untouched; after the writing modes it
        // would hold their values.
        EXPECT_EQ(null->Bytes(*cube->m_binding.m_resource, sub)[0], mode == 0 ? 0x00 : 0x30 + mode) << mode;
        if (mode == 0) continue;
        EXPECT_EQ(cube->m_lockEntries[sub].staging, nullptr);
    }
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(cube->Lock(&refused, 2, 0, 0, 1), 0u);
    EXPECT_EQ(cube->Lock(&refused, 0, 0, 6, 1), 0u);
    EXPECT_EQ(refused, nullptr);
    fzgl::ReleaseRefLocked(cube);

    fzgl::CDX11VolumeTexture* volume = gfx->CreateUnorderedVolumeTexture(8, 4, 4, 2, 0);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(volume->m_mipUavs[1], nullptr);
    // For a volume, arraySize in this view counts depth slices, and level 1 of a depth of 4 has 2.
    EXPECT_EQ(volume->m_mipUavs[1]->Desc().arraySize, 2u);
    // Filled with 9 so that the zero below must come from the refused lock.
    std::uint32_t pitches[2] = {9, 9};
    void* data = nullptr;
    volume->LockBox(pitches, &data, 1, 4, 0, 0, 1); // level 1 is 4 x 2 x 2: x 4 is outside
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(pitches[0], 0u);
    // Level 1 has rows of 4 texels, or 16 bytes, and slices of 2 rows, or 32 bytes. The pointer is
    // already moved to texel (1, 1, 1), which is 32 + 16 + 4 = 52 bytes into the level.
    volume->LockBox(pitches, &data, 1, 1, 1, 1, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(pitches[0], 16u);
    EXPECT_EQ(pitches[1], 32u);
    std::memset(data, 0x66, 4);
    volume->UnlockBox(1);
    const std::vector<std::uint8_t> bytes = null->Bytes(*volume->m_binding.m_resource, 1);
    EXPECT_EQ(bytes[32 + 16 + 4], 0x66) << "texel (1, 1, 1) written back from a discarding lock";
    EXPECT_EQ(bytes[0], 0x00);
    fzgl::ReleaseRefLocked(volume);

    // A depth surface made by itself owns its resource and view, unlike one inside a texture, so
    // its release really frees them. 64 alone, without the 8 of the depth textures, means it can't
    // be read by a shader.
    fzgl::CDX11Surface* depth = gfx->CreateDepthSurface(64, 32, 5, 0, 0);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->m_resource->BindFlags(), 64u);
    EXPECT_EQ(depth->m_targetView->ViewKind(), plat::GpuViewKind::Depth);
    EXPECT_EQ(depth->m_bounds[2], 64);
    fzgl::ReleaseRefLocked(depth);
    EXPECT_EQ(gpu->LiveObjects(), live);
}

TEST(GfxUserChunks, SearchStopsAtTheLastItem) {
    // id 3 with one payload word, then id 0 (last) with two words, then a stray id 7.
    const std::uint32_t chunks[] = {0x00010003u, 0xAAu, 0x01020000u, 0x1u, 0x3F800000u, 0x01000007u};
    fzgl::S_TEXTURE_BINDING record;
    record.m_userChunks = chunks;
    const std::uint32_t* payload = nullptr;
    std::uint32_t bytes = 0;
    // A header splits into a last mark, a count of payload words and an id: 0x01020000 is 01, 02
    // and 0000. The size comes back in bytes, so two words are reported as 8, and the payload
    // pointer refers into the chunk array itself.
    ASSERT_TRUE(fzgl::FindUserChunk(record, 3, &payload, &bytes));
    EXPECT_EQ(*payload, 0xAAu);
    EXPECT_EQ(bytes, 4u);
    ASSERT_TRUE(fzgl::FindUserChunk(record, 0, &payload, &bytes));
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(payload[1], 0x3F800000u);
    // Id 7 is in the array but behind the item marked last. The search has to stop at the mark, as
    // nothing else tells it where the list ends.
    EXPECT_FALSE(fzgl::FindUserChunk(record, 7, &payload, &bytes));
    // A record without chunks is a normal case and gives false, so callers needn't test the
    // pointer first.
    record.m_userChunks = nullptr;
    EXPECT_FALSE(fzgl::FindUserChunk(record, 3, &payload, &bytes));
}

} // namespace
