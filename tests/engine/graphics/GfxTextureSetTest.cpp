// Cube targets, clones, view and format questions, second buffer views, texture sets
// and the per-stage binding tables, over the null backend.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/StageBindingTables.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexDeclaration.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using plat::GpuFormat;

// Builds device objects through the factories, then reads the descriptors, pointers and reference
// counts they end up with. Several tests note gpu->LiveObjects() first and compare it after the
// last release, so a platform reference that is lost or kept too long shows up as a changed count.
// The device, the platform device and the backend's failure switches come from the fixture, and a
// test that changes one of those switches or a creation option does so before the calls that
// depend on it.
class GfxTextureSet : public gfxtest::GfxFixture {};

// Surfaces are laid out slice by slice, with the mips of a slice next to each other, so the index
// is slice x mips + mip. Two cubes of six faces with two mips give 24 surfaces, and index 23 is
// slice 11, mip 1.
TEST_F(GfxTextureSet, CubeRenderTexturesHaveASurfacePerCubeFaceAndMip) {
    const int live = gpu->LiveObjects();
    fzgl::CDX11CubeTexture* cubes = gfx->CreateCubeRenderTextureArray(8, 2, 2, 0, 0, 1);
    ASSERT_NE(cubes, nullptr);
    const fzgl::S_TEXTURE_BINDING& b = cubes->m_binding;
    // 40 is 32 + 8. The depth cube further down has 72, which is 64 + 8: the target bit differs,
    // while the 8 that lets the cube be read stays.
    EXPECT_EQ(b.m_resource->BindFlags(), 40u);
    EXPECT_EQ(static_cast<plat::GpuTexture2D*>(b.m_resource)->Desc().arraySize, 12u);
    EXPECT_EQ(static_cast<plat::GpuTexture2D*>(b.m_resource)->Desc().miscFlags, std::uint32_t{plat::kMiscTextureCube});
    // The kind of texture sits in three bits of m_packed, from bit 7 up. It reads 4 for this array
    // and 1 for the single cube below, so shifting or widening the neighbouring fields would break
    // both checks.
    EXPECT_EQ((b.m_packed >> 7) & 7u, 4u) << "a cube array";
    EXPECT_EQ(b.Variant(), 1u);
    // m_views is indexed by variant. The last factory argument asked for variant 1, so that entry
    // must be filled, and the surfaces below must have the sRGB format too.
    ASSERT_NE(b.m_views[1], nullptr);
    EXPECT_EQ(b.m_views[1]->Desc().dimension, static_cast<std::uint32_t>(plat::GpuShaderViewDim::TextureCubeArray));
    // Cube 1, face 3, mip 1: slice 9, surface (9 x 2 + 1), edge 4.
    const fzgl::CDX11Surface& s = cubes->m_surfaces[19];
    EXPECT_EQ(s.m_width, 4u);
    EXPECT_EQ(s.m_height, 4u);
    EXPECT_EQ(s.m_targetView->Desc().firstSlice, 9u);
    EXPECT_EQ(s.m_targetView->Desc().arraySize, 1u);
    EXPECT_EQ(s.m_targetView->Desc().mostDetailedMip, 1u);
    EXPECT_EQ(s.m_targetView->Desc().format, GpuFormat::R8G8B8A8UnormSrgb);
    EXPECT_EQ(cubes->m_surfaces[23].m_targetView->Desc().firstSlice, 11u);
    // ReleaseRefLocked returns the count that is left. Zero means the texture is gone, and with it
    // the binding and surface that b and s refer to, so neither may be used after this line.
    EXPECT_EQ(fzgl::ReleaseRefLocked(cubes), 0u);

    fzgl::CDX11CubeTexture* depth = gfx->CreateCubeRenderTexture(4, 1, 5, 0, 0);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->m_binding.m_resource->BindFlags(), 72u);
    EXPECT_EQ(depth->m_binding.m_depth, 1u);
    EXPECT_EQ((depth->m_binding.m_packed >> 7) & 7u, 1u);
    // One mip and six faces give surfaces 0 to 5, so this is the last face; a null view here would
    // mean the loop over the faces ended early.
    EXPECT_NE(depth->m_surfaces[5].m_targetView, nullptr);
    EXPECT_EQ(fzgl::ReleaseRefLocked(depth), 0u);

    // The resource, the view, then each of the six target views.
    for (int step = 1; step <= 8; ++step) {
        // Makes the creation with this number fail, so each pass stops the factory one object
        // later than the pass before. Whatever was made up to then has to be released again, which
        // the unchanged live count shows. A cube with more mips would need more steps, as each
        // extra mip adds six target views.
        null->FailCreationAt(step);
        EXPECT_EQ(gfx->CreateCubeRenderTexture(4, 1, 0, 0, 0), nullptr) << step;
        // The failure is switched off before anything else is created, so that it can't hit a
        // later call.
        null->FailCreationAt(0);
        EXPECT_EQ(gpu->LiveObjects(), live) << step;
    }
    EXPECT_EQ(gfx->CreateCubeRenderTexture(4, 1, 27, 0, 0), nullptr) << "a code without formats";
    EXPECT_EQ(gpu->LiveObjects(), live);
}

// A clone has its own record and its own surface array, but the pointers in them name the same
// platform objects. Each pointer therefore needs its own reference, or releasing the source would
// pull the objects away from the clone.
TEST_F(GfxTextureSet, ClonesShareEveryPlatformObjectAndOutliveTheirSource) {
    const int live = gpu->LiveObjects();
    fzgl::CDX11Texture* source = gfx->CreateUnorderedRenderTexture(8, 8, 2, 0, 0, 0);
    ASSERT_NE(source, nullptr);
    const int made = gpu->LiveObjects();
    // The count can only be read by changing it: AddRef returns the new count, so one less is the
    // count before the call. The Release on the next line puts it back, and both are needed for
    // the comparison after the clone.
    const std::uint32_t resourceRefs = source->m_binding.m_resource->AddRef() - 1;
    source->m_binding.m_resource->Release();
    fzgl::CDX11Texture* clone = gfx->CloneTexture(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(gpu->LiveObjects(), made) << "nothing new on the device";
    EXPECT_EQ(clone->m_binding.m_resource, source->m_binding.m_resource);
    EXPECT_EQ(clone->m_binding.m_views[0], source->m_binding.m_views[0]);
    EXPECT_EQ(clone->m_binding.m_uav, source->m_binding.m_uav);
    EXPECT_EQ(clone->m_binding.m_packed, source->m_binding.m_packed);
    ASSERT_NE(clone->m_mipUavs, nullptr);
    EXPECT_EQ(clone->m_mipUavs[1], source->m_mipUavs[1]);
    ASSERT_EQ(clone->m_surfaceCount, 2u);
    // The surfaces are separate structures, since each texture destroys its own array; only the
    // target view inside them is shared.
    EXPECT_NE(&clone->m_surfaces[1], &source->m_surfaces[1]);
    EXPECT_EQ(clone->m_surfaces[1].m_targetView, source->m_surfaces[1].m_targetView);
    EXPECT_EQ(clone->m_surfaces[1].m_width, 4u);
    EXPECT_EQ(clone->m_surfaces[1].m_owned, 1u);
    const std::uint32_t after = source->m_binding.m_resource->AddRef() - 1;
    source->m_binding.m_resource->Release();
    EXPECT_EQ(after, resourceRefs + 3) << "the record and the two surfaces";

    // The source goes first on purpose. The lock that follows works on the shared resource, so it
    // can only succeed if the clone's references keep that resource alive.
    EXPECT_EQ(fzgl::ReleaseRefLocked(source), 0u);
    void* bits = nullptr;
    EXPECT_NE(clone->LockRect(&bits, 0, 2), 0u) << "the clone still reads its resource";
    clone->UnlockRect(0);
    EXPECT_EQ(fzgl::ReleaseRefLocked(clone), 0u);
    EXPECT_EQ(gpu->LiveObjects(), live);
    EXPECT_EQ(gfx->CloneTexture(nullptr), nullptr);
}

TEST_F(GfxTextureSet, MipRangeViewsAndViewAndFormatQuestions) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(16, 16, 4, 0, 0);
    ASSERT_NE(texture, nullptr);
    // The two numbers are the first and the last mip, both included: 1 to 2 gives 2 - 1 + 1 = 2
    // levels. The view handed back belongs to the caller, who releases it.
    plat::GpuShaderView* range = gfx->CreateMipRangeView(texture->m_binding.m_views[0], 1, 2);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->Desc().mostDetailedMip, 1u);
    EXPECT_EQ(range->Desc().mipLevels, 2u);
    EXPECT_EQ(range->Resource(), texture->m_binding.m_resource);
    range->Release();
    // The last mip lies before the first, so the range is empty and is refused. The next call
    // starts on a real level, 3, but ends at 4, and a texture with four mips ends at 3; the range
    // is refused, not cut short.
    EXPECT_EQ(gfx->CreateMipRangeView(texture->m_binding.m_views[0], 2, 1), nullptr);
    EXPECT_EQ(gfx->CreateMipRangeView(texture->m_binding.m_views[0], 3, 4), nullptr) << "past the last mip";
    EXPECT_EQ(fzgl::ReleaseRefLocked(texture), 0u);
    fzgl::CDX11Buffer* buffer = gfx->CreateBuffer(nullptr, 64, 0, 0, plat::kBindShaderResource, false);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(gfx->CreateMipRangeView(buffer->m_shaderView, 0, 0), nullptr) << "a buffer view has no mips";
    fzgl::ReleaseRefLocked(buffer);

    // Each row holds the code of the resource, the code wanted for the view and the expected
    // answer. Code 0 can be viewed as itself and as 103 but not as 42, so the answer depends on
    // the pair. Code 27, which has no formats, fails even when the view code is a good one.
    struct ViewCase {
        std::uint32_t resourceCode, viewCode;
        bool can;
    } const views[] = {{0, 0, true}, {0, 103, true}, {0, 42, false}, {19, 0, false}, {27, 0, false}, {0, 200, false}};
    for (const ViewCase& c : views)
        EXPECT_EQ(gfx->CanCreateView(c.resourceCode, c.viewCode), c.can) << c.resourceCode << " as " << c.viewCode;

    // The mask has a bit for each sample level. With 0x7, levels 0, 1 and 2 are on, so the rows at
    // level 2 can pass, while level 3 has no bit and fails.
    null->SetSampleCounts(0x7);
    // A row passes only if kind, code and level all fit. Kind 3 accepts level 1, kind 1 passes at
    // level 0 and fails at level 1, and kind 5 fails at level 0 already, so the answer for one
    // kind says nothing about another.
    struct SupportCase {
        std::uint32_t kind, code, level, column;
        bool supported;
    } const support[] = {
        {0, 0, 0, 0, true}, {0, 0, 2, 1, true}, {3, 0, 1, 0, true}, {1, 0, 0, 0, true}, {1, 0, 1, 0, false},
        {2, 0, 1, 0, false}, {4, 0, 2, 0, false}, {5, 0, 0, 0, false}, {0, 27, 0, 0, false}, {0, 0, 3, 0, false},
    };
    for (const SupportCase& c : support)
        EXPECT_EQ(gfx->IsTextureFormatSupported(c.kind, c.code, c.level, c.column), c.supported)
            << c.kind << " " << c.code << " " << c.level;
    // The new mask has to count at the very next question, so the answer may not be one remembered
    // from the earlier mask.
    null->SetSampleCounts(0x1);
    EXPECT_FALSE(gfx->IsTextureFormatSupported(0, 0, 1, 0)) << "two samples switched off";
}

TEST_F(GfxTextureSet, SecondBufferViewsShareTheBuffer) {
    fzgl::CDX11Buffer* source =
        gfx->CreateBuffer(nullptr, 100, 0, 0, plat::kBindShaderResource | plat::kBindUnorderedAccess, false);
    ASSERT_NE(source, nullptr);
    // The code sets the element size. Code 35 gives one byte per element, so 100 bytes make 100
    // elements in both views. The extra 1 in the flags is not a view flag and must have no effect.
    fzgl::CDX11Buffer* bytes = gfx->CreateBufferViews(*source, 35, plat::kBindShaderResource | plat::kBindUnorderedAccess | 1);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->m_buffer, source->m_buffer);
    EXPECT_EQ(bytes->m_usage, 0u);
    ASSERT_NE(bytes->m_uavView, nullptr);
    EXPECT_EQ(bytes->m_uavView->Desc().elementCount, 100u);
    EXPECT_EQ(bytes->m_size, 100u);
    ASSERT_NE(bytes->m_shaderView, nullptr);
    EXPECT_EQ(bytes->m_shaderView->Desc().format, GpuFormat::R8Unorm);
    EXPECT_EQ(bytes->m_shaderView->Desc().elementCount, 100u);
    EXPECT_EQ(bytes->m_vertexStream, nullptr) << "only view flags are taken";
    // Code 0 has 16-byte elements here: 100 / 16 leaves 6 whole elements, and the last 4 bytes
    // can't be reached through this view. Rounding up would let the view run past the end of the
    // buffer.
    fzgl::CDX11Buffer* vectors = gfx->CreateBufferViews(*source, 0, plat::kBindShaderResource);
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(vectors->m_shaderView->Desc().elementCount, 6u) << "100 / 16 rounded down";
    EXPECT_EQ(vectors->m_uavView, nullptr);
    EXPECT_EQ(gfx->CreateBufferViews(*source, 39, plat::kBindShaderResource), nullptr);
    fzgl::CDX11Buffer* dynamic = gfx->CreateBuffer(nullptr, 64, 0, 2, plat::kBindShaderResource, false);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(gfx->CreateBufferViews(*dynamic, 0, plat::kBindUnorderedAccess), nullptr)
        << "no unordered view of a buffer not made for one";
    fzgl::ReleaseRefLocked(dynamic);
    // The source is released before the two objects made from it, so each of them must hold its
    // own reference to the platform buffer.
    fzgl::ReleaseRefLocked(source);
    fzgl::ReleaseRefLocked(vectors);
    fzgl::ReleaseRefLocked(bytes);
}

TEST_F(GfxTextureSet, ContextsKeepTheirMasterAliveAndRecordsMove) {
    const int live = gpu->LiveObjects();
    fzgl::CDX11TexContextMaster* master = gfx->CreateTexContextMaster(3, 64);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(gfx->m_texMasters, master);
    // The records lie directly behind one another, and the area ends right after the third, so the
    // end is found by arithmetic from Records() and moves if the size of a record changes.
    EXPECT_EQ(static_cast<std::uint8_t*>(master->GetRecordAreaEnd()),
              reinterpret_cast<std::uint8_t*>(master->Records()) + 3 * sizeof(fzgl::S_TEXTURE_BINDING));
    EXPECT_EQ(master->Records()[2].m_altKind, fzgl::kNoFormatKind);

    // The context takes a reference on the master, which raises its count to 2, and its slots
    // point at the master's records, not at copies. Slot 2 is null although the master has a third
    // record, because the context was made for two.
    fzgl::CDX11TexContext* context = gfx->CreateTexContextFromContext({2, master});
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(master->m_refCount, 2u);
    EXPECT_EQ(context->Slot(0), &master->Records()[0]);
    EXPECT_EQ(context->Slot(1), &master->Records()[1]);
    EXPECT_EQ(context->Slot(2), nullptr);

    // A texture's record moved into the master with references: the master's own.
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    // Despite its name, the move leaves the source record filled: the next line still compares
    // against the texture's own view. What the master gains is its own references, so the texture
    // can be released straight after.
    EXPECT_TRUE(fzgl::MoveBindingRecord(master->Records()[1], texture->m_binding, true, true));
    EXPECT_EQ(master->Records()[1].m_views[0], texture->m_binding.m_views[0]);
    EXPECT_EQ(fzgl::ReleaseRefLocked(texture), 0u);
    // Nothing has been put into record 2, so there is nothing to move and the call reports false.
    EXPECT_FALSE(fzgl::MoveBindingRecord(master->Records()[0], master->Records()[2], false, true));

    fzgl::S_TEXTURE_BINDING* copy = static_cast<fzgl::S_TEXTURE_BINDING*>(gfx->AllocateBindingRecord());
    ASSERT_NE(copy, nullptr);
    // The copy is freed as a plain block, with no release of the objects it names, and the live
    // count still returns to its start below. CopyBindingRecord must therefore add no references,
    // and the copy is good only while the master's record is.
    fzgl::CopyBindingRecord(master->Records()[1], *copy);
    EXPECT_EQ(copy->m_resource, master->Records()[1].m_resource);
    gfx->FreeDeviceBlock(copy);
    gfx->FreeDeviceBlock(nullptr);

    // The return value is 1, the context's reference. The master has to stay on the device's list
    // until that is dropped as well; releasing the context then ends both.
    EXPECT_EQ(fzgl::ReleaseRefLocked(master), 1u);
    EXPECT_EQ(gfx->m_texMasters, master) << "the context still holds it";
    EXPECT_EQ(fzgl::ReleaseRefLocked(context), 0u);
    EXPECT_EQ(gfx->m_texMasters, nullptr);
    EXPECT_EQ(gpu->LiveObjects(), live) << "the master released the moved record";

    // A context can also be made without a master. Slot 510 is the last valid index of 511, and it
    // is null because nothing was set, not because it is out of range.
    fzgl::CDX11TexContext* empty = gfx->CreateTexContext(511);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_count, 511u);
    EXPECT_EQ(empty->Slot(510), nullptr);
    fzgl::ReleaseRefLocked(empty);
}

TEST_F(GfxTextureSet, StageTablesBindOnTheirOwnStage) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    fzgl::CDX11Buffer* buffer = gfx->CreateBuffer(nullptr, 64, 0, 0, plat::kBindConstantBuffer, false);
    ASSERT_TRUE(texture && buffer);
    plat::GpuContext* context = nullptr;
    ASSERT_EQ(gpu->CreateDeferredContext(&context), plat::kGpuOk);
    // Views go into slot stage + 1 and constants into slot stage, so the slots differ from stage
    // to stage. A table entry that pointed at the stage before would leave its view in that
    // stage's slot stage + 1, which must still be null; stage 0 has no stage before it to look at.
    for (std::uint32_t stage = 0; stage < 6; ++stage) {
        plat::GpuShaderView* view = texture->m_binding.m_views[0];
        plat::GpuBuffer* constants = buffer->m_buffer;
        fzgl::kStageShaderResourceSetters[stage](context, stage + 1, 1, &view);
        fzgl::kStageConstantBufferSetters[stage](context, stage, 1, &constants);
        // A count of zero with a null array binds nothing, so this only shows that the table has a
        // callable entry for the stage.
        fzgl::kStageSamplerSetters[stage](context, 0, 0, nullptr);
        const plat::GpuStageBindings& bound = context->State().stages[stage];
        EXPECT_EQ(bound.views[stage + 1], view) << stage;
        EXPECT_EQ(bound.constants[stage], constants) << stage;
        if (stage > 0) {
            EXPECT_EQ(context->State().stages[stage - 1].views[stage + 1], nullptr) << stage;
        }
    }
    // The bindings are dropped before the context, the texture and the buffer are released, so the
    // context no longer names either of them.
    context->ClearState();
    context->Release();
    fzgl::ReleaseRefLocked(texture);
    fzgl::ReleaseRefLocked(buffer);
}

TEST_F(GfxTextureSet, CubeAndVolumeVariantsAndMipRanges) {
    // Option 1 makes a render texture with the views of both variants; 0 leaves the second one
    // out. It is set here so that SelectColorSpaceView has to provide the sRGB view.
    gfx->m_creationOptions = 0;
    fzgl::CDX11CubeTexture* cubes = gfx->CreateCubeTextureArray(8, 2, 4, 0);
    fzgl::CDX11VolumeTexture* volume = gfx->CreateVolumeTexture(8, 8, 8, 4, 0);
    ASSERT_TRUE(cubes && volume);
    cubes->SelectColorSpaceView(1);
    volume->SelectColorSpaceView(1);
    // Cube arrays and volumes go through the same checks. The new view must keep the dimension of
    // the first one, as a view of another dimension would not fit a shader that declares a cube
    // array or a volume.
    for (const fzgl::S_TEXTURE_BINDING* b : {&cubes->m_binding, &volume->m_binding}) {
        EXPECT_EQ(b->Variant(), 1u);
        ASSERT_NE(b->m_views[1], nullptr);
        EXPECT_EQ(b->m_views[1]->Desc().format, GpuFormat::R8G8B8A8UnormSrgb);
        EXPECT_EQ(b->m_views[1]->Desc().dimension, b->m_views[0]->Desc().dimension);
    }
    EXPECT_EQ(cubes->m_binding.m_views[1]->Desc().arraySize, cubes->m_binding.m_views[0]->Desc().arraySize)
        << "both views cover both cubes";
    // The range takes in both ends, so 1 to 2 gives two levels. The view of the inactive variant
    // still covered the old range and is dropped, so code must not expect m_views[0] to be there
    // afterwards.
    ASSERT_TRUE(cubes->SetMipRange(1, 2));
    EXPECT_EQ(cubes->m_binding.m_views[1]->Desc().mostDetailedMip, 1u);
    EXPECT_EQ(cubes->m_binding.m_views[1]->Desc().mipLevels, 2u);
    EXPECT_EQ(cubes->m_binding.m_views[0], nullptr) << "only the active variant is remade";
    ASSERT_TRUE(volume->SetMipRange(3, 3));
    EXPECT_EQ(volume->m_binding.m_views[1]->Desc().mostDetailedMip, 3u);
    // The range view is made from another view, so it has to take over that view's array size;
    // otherwise a view of two cubes would shrink to fewer slices.
    plat::GpuShaderView* range = gfx->CreateMipRangeView(cubes->m_binding.m_views[1], 0, 0);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->Desc().arraySize, cubes->m_binding.m_views[1]->Desc().arraySize);
    range->Release();
    gfx->ResolveGpuFrameTimer();
    fzgl::ReleaseRefLocked(cubes);
    fzgl::ReleaseRefLocked(volume);
}

// Loaders share the declaration list: one thread's last release may meet another's
// creation of the same declaration, and neither may free it under the other.
TEST_F(GfxTextureSet, FactoriesAndReleasesOnFourThreads) {
    const int live = gpu->LiveObjects();
    const fzgl::S_VERTEX_ELEMENT elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The four threads pass the same elements, so they compete for one declaration and its
        // place in the list. Failures are only counted here and are checked after the join.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                fzgl::CDX11VertexDeclaration* d = gfx->CreateVertexDeclaration(elements, 2);
                if (!d || d->m_elementCount != 2) failures.fetch_add(1);
                if (d) fzgl::ReleaseRefLocked(d);
                // This holds for i = 0, 20, up to 180, so each thread makes ten sets of texture,
                // master and buffer in between its 200 declarations, mixing the factories.
                if (i % 20 == 0) {
                    fzgl::CDX11Texture* texture = gfx->CreateRenderTexture(8, 8, 2, 0, 0, 0);
                    fzgl::CDX11TexContextMaster* master = gfx->CreateTexContextMaster(2, 16);
                    fzgl::CDX11Buffer* buffer = gfx->CreateBuffer(nullptr, 64, 0, 2, plat::kBindShaderResource, false);
                    if (!texture || !master || !buffer) failures.fetch_add(1);
                    if (texture) fzgl::ReleaseRefLocked(texture);
                    if (master) fzgl::ReleaseRefLocked(master);
                    if (buffer) fzgl::ReleaseRefLocked(buffer);
                }
            }
        });
    }
    // The threads use locals of this test by reference, so they must have ended before the results
    // are read and before the test returns.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(gfx->m_declarations, nullptr);
    EXPECT_EQ(gfx->m_texMasters, nullptr);
    EXPECT_EQ(gpu->LiveObjects(), live);
}

} // namespace

TEST_F(GfxTextureSet, ASliceOfAnArrayIsBoundThroughItsOwnView) {
    // With the last argument true, surface 0 covers the whole array and surfaces 1 to 3 cover one
    // slice each. That is why slice s is found at index 1 + s, and why binding slice 1 below must
    // give the view of surface 2.
    fzgl::CDX11Texture* array = gfx->CreateRenderTextureArray(8, 8, 3, 1, 0, 0, 0, true);
    ASSERT_NE(array, nullptr);
    plat::GpuShaderView* whole = array->m_binding.m_views[0];
    for (std::uint32_t s = 0; s < 3; ++s) {
        const plat::GpuShaderView* view = array->m_surfaces[1 + s].m_sliceView;
        ASSERT_NE(view, nullptr) << s;
        EXPECT_EQ(view->Desc().firstSlice, s);
        EXPECT_EQ(view->Desc().arraySize, 1u);
    }
    gfx->SetTextureSlice(fzgl::kGfxPixelStage, 4, array, 1);
    EXPECT_EQ(gfx->m_views[fzgl::kGfxPixelStage][4], array->m_surfaces[2].m_sliceView);
    EXPECT_EQ(array->m_binding.m_views[0], whole) << "the texture's own view is given back";
    // m_write is the place where the next command goes, so an unchanged pointer proves that a
    // refused call recorded nothing. Slice 3 is the first one past the slices 0 to 2.
    const std::uint32_t* mark = gfx->m_write;
    gfx->SetTextureSlice(fzgl::kGfxPixelStage, 4, array, 3);
    gfx->SetTextureSlice(fzgl::kGfxPixelStage, 4, nullptr, 0);
    fzgl::CDX11Texture* plain = gfx->CreateRenderTextureArray(8, 8, 3, 1, 0, 0, 0, false);
    ASSERT_NE(plain, nullptr);
    gfx->SetTextureSlice(fzgl::kGfxPixelStage, 4, plain, 0);
    EXPECT_EQ(gfx->m_write, mark) << "past the slices, no texture or no slice views: nothing recorded";
    // Slot 4 still names the view of slice 1. It is cleared before the array is released, so the
    // cached binding doesn't outlive the view.
    gfx->BindTextureCached(fzgl::kGfxPixelStage, 4, nullptr);
    fzgl::ReleaseRefLocked(plain);
    fzgl::ReleaseRefLocked(array);
}

// The sampler caches hold 16 slots a stage: a slot or stage past them records nothing
// and leaves every cached binding as it was (slot 16 of a stage would be slot 0 of the
// next).
TEST_F(GfxTextureSet, BindingsPastTheSamplerSlotsAreRefused) {
    fzgl::CDX11Texture* texture = gfx->CreateRenderTextureArray(8, 8, 1, 1, 0, 0, 0, false);
    ASSERT_NE(texture, nullptr);
    // This is the word that an unchecked slot 16 would overwrite: with 16 slots a stage, stage x
    // 16 + 16 is the same place as (stage + 1) x 16 + 0.
    const std::uint64_t keys = gfx->m_samplerWords[fzgl::kGfxPixelStage + 1][0];
    const std::uint32_t* mark = gfx->m_write;
    // The pairs test each limit on its own: slots 16 and 127 on a good stage, then stages 6 and
    // 200 with a good slot. Stages run from 0 to 5, so 6 is the first one refused.
    for (const auto& [stage, slot] : {std::pair{fzgl::kGfxPixelStage, 16u}, std::pair{fzgl::kGfxPixelStage, 127u},
                                      std::pair{6u, 0u}, std::pair{200u, 3u}})
        gfx->BindTextureCached(stage, slot, &texture->m_binding);
    EXPECT_EQ(gfx->m_write, mark);
    EXPECT_EQ(gfx->m_samplerWords[fzgl::kGfxPixelStage + 1][0], keys);
    EXPECT_EQ(gfx->m_views[fzgl::kGfxPixelStage + 1][0], nullptr);
    gfx->BindTextureCached(fzgl::kGfxPixelStage, 15, &texture->m_binding);
    EXPECT_NE(gfx->m_write, mark) << "slot 15 is the last";
    gfx->BindTextureCached(fzgl::kGfxPixelStage, 15, nullptr);
    fzgl::ReleaseRefLocked(texture);
}
