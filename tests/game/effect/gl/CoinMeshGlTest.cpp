// The generated gold coins (effect 743) as mesh particles on the OpenGL backend: three
// heaps played at 4, 10 and 22 units from the view, each burst stepped a few steps,
// culled into a display list (which picks each coin's mesh by its view distance: the
// 16-segment coin nearer than 6, the 8-segment one to 15, the 4-segment one beyond),
// recorded and drawn through the effect shader library's mesh pass with the generated
// effect mesh file, at 320 x 180 through a narrow view, against a golden image.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/MeshElement.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/effect/gl/EffectListGl.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/shaderlib/EffectLibraries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace coinmeshgl {
namespace {

using namespace fzgl;

using effectgl::kHeight;
using effectgl::kWidth;
constexpr std::uint32_t kCoinEffect = 743;

// The effect frame tests' 320 x 180 frame and their golden check, with a view of its own.
class CoinMeshGl : public effectgl::EffectListGlFrame {};

// The mesh element of an effect object's first block, and the mesh each of its live
// coins was given by the last cull.
std::uint8_t* CoinElement(CEffectObject* object) {
    auto* effect = static_cast<CParticleEffect*>(object->Container(0).GetChild(0));
    std::uint8_t* block = effect->m_block;
    for (std::uint32_t i = 0; i < BlockItemCount(block, kElementTable); ++i) {
        std::uint8_t* element = BlockItem(block, kElementTable, i);
        if (EffectU32(element + element::kKind) == 7) return element;
    }
    return nullptr;
}

std::vector<const S_EFFECT_MESH_PART*> SelectedMeshes(std::uint8_t* element) {
    std::vector<const S_EFFECT_MESH_PART*> out;
    for (SPoolBlock* b = ElementFirstBlock(element); b; b = b->next)
        for (std::uint8_t* q = b->firstLive; q; q = ParticleLinks(q)->next) {
            const S_EFFECT_MESH_PART* selected = nullptr;
            std::memcpy(&selected, q + meshkind::kSelected, sizeof(selected));
            out.push_back(selected);
        }
    return out;
}

TEST_F(CoinMeshGl, TheCoinsShowTheMeshOfTheirDistance) {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    const datagen::EffectSource* coins = nullptr;
    for (const datagen::EffectSource& e : sources)
        if (e.id == kCoinEffect) coins = &e;
    ASSERT_NE(coins, nullptr);
    InstallParticleElementFamily();
    InstallParticleEmitterFamilies();
    InstallForceFieldFamily();
    SeedEffectRandom(3);

    const S_EFFECT_SYSTEM_SETTINGS settings{};
    CEffectSystem* effects = CEffectSystem::Create(gfx, &settings, system->m_allocator);
    ASSERT_NE(effects, nullptr);
    const fixtures::Bytes bytes = fixtures::WriteEffectData(coins->desc);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    CEffectData* data = CEffectData::CreateEffectData(&stream, system->m_allocator);
    ASSERT_NE(data, nullptr);
    const fixtures::Bytes meshFile = datagen::DefaultEffectMeshFile();
    CByteArrayInputStream meshStream;
    meshStream.Attach(meshFile.data(), 0, meshFile.size());
    CEffectMeshContainer* meshes = CEffectMeshContainer::CreateEffectMeshContainer(gfx, &meshStream, system->m_allocator, nullptr);
    ASSERT_NE(meshes, nullptr);
    ASSERT_GE(meshes->m_meshCount, 4u);

    // A narrow view down -z from the origin, so the far heap is still some pixels across.
    camera.Set(Vector4{0, 0, 0, 1}, Vector4{0, 0, -1, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.2f, 0.5f, 100.0f,
               static_cast<float>(kWidth) / kHeight, 0);
    camera.Update(true, true);
    CEffectCamera view;
    view.SetFromCamera(&camera);
    // Each heap where the view sees it, at its distance: the near one left, the far right.
    const float places[3][3] = {{-0.25f, 0.0f, -4.0f}, {0.0f, 0.0f, -10.0f}, {1.3f, 0.0f, -22.0f}};
    CEffectObject* heaps[3] = {};
    for (int h = 0; h < 3; ++h) {
        heaps[h] = CEffectObject::CreateFromData(data, system->m_allocator, nullptr);
        ASSERT_NE(heaps[h], nullptr);
        heaps[h]->SetMeshContainer(meshes);
        heaps[h]->StartEmitters();
        Matrix44 at;
        Matrix44Identity(&at);
        at.m[3][0] = places[h][0], at.m[3][1] = places[h][1], at.m[3][2] = places[h][2];
        // As the game plays an effect at a matrix: placed, and its bursts fired there.
        heaps[h]->SendPlacement(0, at);
        for (int step = 0; step < 6; ++step) heaps[h]->Advance(1.0f / 60.0f);
    }

    CDX11EffectDisplayList* list = effects->CreateDisplayList(64, 256, 2, nullptr, 0, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_NE(effects->BeginDisplayListFrame(1, list, &camera, nullptr, nullptr), nullptr);
    for (CEffectObject* heap : heaps) {
        const CDX11EffectDisplayList::CRegistrationScope scope(*list);
        for (std::uint32_t c = 0; c < heap->GetContainerCount(); ++c) heap->Container(c).Cull(list->Engine(), &view);
    }
    list->EndFrame(&recorder);
    EXPECT_EQ(list->CurrentFrame().list.entriesRefused, 0u);

    // Every live coin of a heap took its distance's level: meshes 1, 2 and 3 of the file.
    for (int h = 0; h < 3; ++h) {
        std::uint8_t* element = CoinElement(heaps[h]);
        ASSERT_NE(element, nullptr);
        const std::vector<const S_EFFECT_MESH_PART*> selected = SelectedMeshes(element);
        EXPECT_EQ(selected.size(), 10u) << "heap " << h;
        for (const S_EFFECT_MESH_PART* mesh : selected) EXPECT_EQ(mesh, &meshes->m_meshes[1 + h]) << "heap " << h;
    }

    const shaderlib::BuildResult built =
        shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription("EffectShader"), shaderlib::EffectShaderPrograms());
    ASSERT_TRUE(built.ok) << built.message;
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(built.file.data(), built.file.size());
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF302828u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    Raw({GfxWord(kGfxSetDepthTest, 0)});
    gfx->m_states.SetDepthTest(false);
    ASSERT_TRUE(effects->DrawDisplayList(list, shader, nullptr, nullptr, nullptr));
    for (std::uint32_t slot = 0; slot < 5; ++slot) gfx->BindTextureCached(kGfxPixelStage, slot, nullptr);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    shader->Release();
    ReleaseRefLocked(list);
    for (CEffectObject* heap : heaps) ReleaseEffectRef(heap);
    ReleaseRefLocked(meshes);
    data->Destroy();
    ReleaseRefLocked(effects);

    // Gold over the clear colour in each heap's third of the picture.
    for (std::uint32_t third = 0; third < 3; ++third) {
        std::uint32_t gold = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = third * kWidth / 3; x < (third + 1) * kWidth / 3; ++x) {
                const std::uint8_t* p = image.data() + (std::size_t{y} * kWidth + x) * 4;
                gold += p[0] > 90 && p[1] > 70 && p[0] > p[2] + 30 ? 1u : 0u;
            }
        EXPECT_GT(gold, 4u) << "third " << third;
    }

    ExpectGolden(image, "coin_meshes.rgbz");
}

} // namespace
} // namespace coinmeshgl
