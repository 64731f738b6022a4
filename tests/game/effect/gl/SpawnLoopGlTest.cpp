// The spawn point's loop (effect 2435) keeps the sprites born above its ground wherever
// the field plays it: the sprite's kill area is authored around the effect, so an effect
// played 300 m from the world's origin, as the story field's spawn point is, keeps the
// same sprites as one played at the origin, on the GPU machines' data (the compute
// programs test the area) as on the others' (the processor does). On the GPU machines'
// data a quarter of its sprites carry point lights, which stand among them wherever it
// plays and write their spheres into the scene's light buffers.
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/NoiseBuffers.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/HairCommands.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/EffectFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace spawnloop {

constexpr std::uint32_t kSpawnLoop = 2435;
constexpr std::uint32_t kAliveBit = 0x40000u, kStateWord = 4;

class SpawnLoopGl : public gltest::ReplayGlFrame {
protected:
    // The loop's live particles after 90 frames of 1/60 s at `at` (metres): the sprites'
    // (on the GPU with `gpu`, read from their storage) and the planes' (on the processor).
    void Play(bool gpu, const float (&at)[3], std::uint32_t* sprites, std::uint32_t* planes);
    // On the GPU machines' data a quarter of the sprites carry point lights: their live
    // count, and the lights the output writes (culling spheres, 4 floats a light).
    std::uint32_t lights = 0;
    std::vector<float> spheres;
};

// The live particles of a GPU element, by the alive bit of each ring slot's state word.
std::uint32_t GpuLive(std::uint8_t* element) {
    fzgl::CDX11Buffer* storage = nullptr;
    std::memcpy(&storage, element + fzgl::element::kGpuParticleBuffer, sizeof storage);
    if (storage == nullptr) return 0;
    const std::uint32_t capacity = fzgl::EffectU32(element + fzgl::element::kBlockCapacity);
    void* data = nullptr;
    const std::uint32_t size = storage->Lock(&data, 0, 0, 0);
    std::uint32_t live = 0;
    // Word o of particle i at o x N + 4i.
    for (std::uint32_t i = 0; data != nullptr && i < capacity && (capacity + i + 1) * 4 <= size; ++i) {
        std::uint32_t state = 0;
        std::memcpy(&state, static_cast<const std::uint8_t*>(data) + (kStateWord / 4 * capacity + i) * 4, 4);
        live += (state & kAliveBit) != 0 ? 1 : 0;
    }
    storage->Unlock();
    return live;
}

void SpawnLoopGl::Play(bool gpu, const float (&at)[3], std::uint32_t* sprites, std::uint32_t* planes) {
    *sprites = *planes = 0;
    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    const datagen::EffectSource* loop = nullptr;
    for (const datagen::EffectSource& s : sources)
        if (s.id == kSpawnLoop) loop = &s;
    ASSERT_NE(loop, nullptr);
    fzgl::SeedEffectRandom(1);
    effecttest::PlayedEffect played(fixtures::WriteEffectData(gpu ? loop->gpuDesc : loop->desc));
    ASSERT_NE(played.object, nullptr);
    fzgl::CDX11GPUParticleShaderManager* manager = nullptr;
    if (gpu) {
        ASSERT_TRUE(fzgl::AcquireNoiseBuffers(gfx));
        manager = fzgl::CDX11GPUParticleShaderManager::Create(gfx, &played.heap.heap);
        ASSERT_NE(manager, nullptr);
        played.object->Container(0).SetGpuParticleShaderManager(manager);
    }
    Matrix44 world{};
    world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
    for (int k = 0; k < 3; ++k) world.m[3][k] = at[k];
    played.object->SetWorldMatrix(world);
    fzgl::CEffectContainer& container = played.object->Container(0);
    ASSERT_EQ(container.m_childCount, 2u);
    constexpr float kStep = 1.0f / 60.0f;
    for (int frame = 0; frame < 90; ++frame) {
        container.Step(kStep);
        if (!gpu) continue;
        played.object->CommitSteps();
        played.object->ConsumeSteps();
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        for (std::uint32_t c = 0; c < container.m_childCount; ++c)
            for (std::uint32_t stage = 0; stage <= 8; ++stage) effecttest::ParticleChild(played.object, 0, c)->RunGpuStage(kStep, 0, stage);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
    }
    lights = 0;
    spheres.clear();
    if (gpu) {
        constexpr std::uint32_t kRoom = 64;
        fzgl::CDX11Buffer* outputs[4] = {gfx->CreateRawBuffer(nullptr, 16 * kRoom, 0, 136, false),
                                         gfx->CreateRawBuffer(nullptr, 32 * kRoom, 0, 136, false),
                                         gfx->CreateRawBuffer(nullptr, 4 * kRoom, 0, 136, false),
                                         gfx->CreateRawBuffer(nullptr, 8 * kRoom, 0, 136, false)};
        for (fzgl::CDX11Buffer* b : outputs) ASSERT_NE(b, nullptr);
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        for (std::uint32_t k = 0; k < 4; ++k) fzgl::hair::PutComputeUav(gfx, k, outputs[k]);
        std::uint32_t total = 0;
        for (std::uint32_t c = 0; c < container.m_childCount; ++c)
            total += effecttest::ParticleChild(played.object, 0, c)->RecordGpuLightOutputA(nullptr, total, kRoom);
        for (std::uint32_t k = 0; k < 4; ++k) fzgl::hair::PutComputeUav(gfx, k, nullptr);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(total, kRoom) << "two effects' 32 light slots each";
        void* data = nullptr;
        const std::uint32_t size = outputs[0]->Lock(&data, 0, 0, 0);
        if (data) spheres.assign(static_cast<const float*>(data), static_cast<const float*>(data) + size / 4);
        outputs[0]->Unlock();
        for (fzgl::CDX11Buffer* b : outputs) fzgl::ReleaseRefLocked(b);
    }
    for (std::uint32_t c = 0; c < container.m_childCount; ++c) {
        std::uint8_t* block = effecttest::ParticleChild(played.object, 0, c)->m_block;
        if (gpu) lights += GpuLive(fzgl::BlockItem(block, fzgl::kElementTable, 2));
        std::uint8_t* sprite = fzgl::BlockItem(block, fzgl::kElementTable, 0);
        ASSERT_EQ(fzgl::ElementKind(sprite), 0);
        ASSERT_EQ((fzgl::ElementFlags(sprite) & fzgl::element::kFlagGpu) != 0, gpu);
        // The processor keeps the planes, and the sprites off the GPU.
        *sprites += gpu ? GpuLive(sprite) : fzgl::CountLiveParticles(sprite);
        *planes += fzgl::CountLiveParticles(fzgl::BlockItem(block, fzgl::kElementTable, 1));
    }
    if (manager != nullptr) {
        container.SetGpuParticleShaderManager(nullptr);
        fzgl::ReleaseRefLocked(manager);
        fzgl::ReleaseNoiseBuffers();
    }
}

// Each particle effect's sprite is fed 30 a second for a second's life from a sphere
// round the effect, and keeps those born in its upper half: about 15 of 30 each, 30 of
// the two, wherever it stands. Its disc lays 6 planes a second (a second's life): about
// 6 each. (The draws that scatter them differ with the place, so the counts only agree
// within the band.)
TEST_F(SpawnLoopGl, TheLoopKeepsItsSpritesWhereverTheFieldPlaysIt) {
    constexpr float kOrigin[3] = {0.0f, 0.0f, 0.0f}, kSpawnPoint[3] = {311.0f, 2.514f, 320.5f};
    for (const bool gpu : {false, true}) {
        for (const auto* at : {&kOrigin, &kSpawnPoint}) {
            std::uint32_t sprites = 0, planes = 0;
            Play(gpu, *at, &sprites, &planes);
            if (HasFatalFailure()) return;
            const char* where = at == &kOrigin ? "at the origin" : "at the spawn point";
            EXPECT_GT(sprites, 20u) << (gpu ? "gpu " : "processor ") << where;
            EXPECT_LT(sprites, 45u) << (gpu ? "gpu " : "processor ") << where << ": the lower half dies";
            EXPECT_GT(planes, 6u) << (gpu ? "gpu " : "processor ") << where;
            EXPECT_LT(planes, 20u) << (gpu ? "gpu " : "processor ") << where;
            if (!gpu) continue;
            // A quarter of the sprites that live carry a light: a few of the ~30.
            EXPECT_GT(lights, 2u) << where;
            EXPECT_LT(lights, 20u) << where;
            std::uint32_t lit = 0, near = 0;
            for (std::size_t l = 0; l + 3 < spheres.size(); l += 4) {
                if (!(spheres[l + 3] > 0.0f)) continue;
                ++lit;
                float d2 = 0.0f;
                for (int k = 0; k < 3; ++k) d2 += (spheres[l + k] - (*at)[k]) * (spheres[l + k] - (*at)[k]);
                near += d2 < 4.0f ? 1 : 0;
            }
            EXPECT_EQ(lit, lights) << where << ": every live light writes its sphere";
            EXPECT_EQ(near, lit) << where << ": the lights stand among the sprites, within 2 m of the effect";
        }
    }
}

} // namespace spawnloop
