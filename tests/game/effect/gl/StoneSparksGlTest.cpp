// The thrown stone's sparks as the GPU machines play them (effect 1 of the GPU variant):
// simulated by the compute programs on the OpenGL backend, they fall from the stone and
// die where they reach the surface the scene's depth shows, 0.3 m below it; without the
// scene's depth they fall on through it.
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/EffectFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kStone = 1;
constexpr std::uint32_t kCapacity = 64; // the generated sprites' pool
constexpr std::uint32_t kAliveBit = 0x40000u;
constexpr std::uint32_t kStateWord = 4, kHeightWord = 84;

class StoneSparksGl : public gltest::ReplayGlFrame {
protected:
    // The stone's sparks after `frames` frames of 1/60 s, each frame's CPU step, its
    // snapshot and its GPU passes; with `ground` the manager holds a depth texture whose
    // surface lies 0.3 m below the stone: the heights of the live sparks.
    void PlaySparks(bool ground, int frames, std::vector<float>* heights);
};

// A 4 x 4 texture of one linear depth byte: 128 (format 7, near 1, far 101) is 50.206
// ahead of the eye.
fzgl::CDX11Texture* FlatDepth(fzgl::CDX11GraphicsDevice* gfx) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    if (!texture) return texture;
    void* bits = nullptr;
    const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
    for (std::uint32_t y = 0; bits && y < 4; ++y) std::memset(static_cast<std::uint8_t*>(bits) + y * pitch, 128, 16);
    texture->UnlockRect(0);
    return texture;
}

// An eye 49.906 above the stone looking straight down (view z = world y - 49.906, view y
// = -world z), with clip w = -view z: the surface 50.206 ahead lies at world y = -0.3.
fzgl::S_CAMERA LookingDown() {
    constexpr float kEyeHeight = 49.906f;
    fzgl::S_CAMERA camera;
    camera.nearDistance = 1.0f;
    camera.farDistance = 101.0f;
    camera.view = Matrix44{};
    camera.view.m[0][0] = 1.0f;
    camera.view.m[1][2] = 1.0f;
    camera.view.m[2][1] = -1.0f;
    camera.view.m[3][2] = -kEyeHeight;
    camera.view.m[3][3] = 1.0f;
    // The projection x, y kept, clip z = -z - 2, w = -z, after the view.
    Matrix44 projection{};
    projection.m[0][0] = projection.m[1][1] = 1.0f;
    projection.m[2][2] = -1.0f;
    projection.m[2][3] = -1.0f;
    projection.m[3][2] = -2.0f;
    camera.viewProjection = Matrix44{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) camera.viewProjection.m[r][c] += camera.view.m[r][k] * projection.m[k][c];
    return camera;
}

void StoneSparksGl::PlaySparks(bool ground, int frames, std::vector<float>* heights) {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    const datagen::EffectSource* stone = nullptr;
    for (const datagen::EffectSource& s : sources)
        if (s.id == kStone) stone = &s;
    ASSERT_NE(stone, nullptr);
    effecttest::PlayedEffect played(fixtures::WriteEffectData(stone->gpuDesc));
    ASSERT_NE(played.object, nullptr);
    fzgl::CDX11GPUParticleShaderManager* manager = fzgl::CDX11GPUParticleShaderManager::Create(gfx, &played.heap.heap);
    ASSERT_NE(manager, nullptr);
    played.object->Container(0).SetGpuParticleShaderManager(manager);
    // The manager keeps a pointer to the camera: it lives through the play.
    const fzgl::S_CAMERA camera = LookingDown();
    if (ground) {
        fzgl::CDX11Texture* depth = FlatDepth(gfx);
        ASSERT_NE(depth, nullptr);
        manager->SetDepthBuffer(depth, nullptr, &camera, 7, nullptr, nullptr, false);
        fzgl::ReleaseRefLocked(depth);
    }
    fzgl::CParticleEffect* effect = effecttest::ParticleChild(played.object, 0, 0);
    std::uint8_t* sparks = fzgl::BlockItem(effect->m_block, fzgl::kElementTable, 0);
    ASSERT_NE(fzgl::ElementFlags(sparks) & fzgl::element::kFlagGpu, 0u);
    constexpr float kStep = 1.0f / 60.0f;
    for (int frame = 0; frame < frames; ++frame) {
        played.object->Container(0).Step(kStep);
        played.object->CommitSteps();
        played.object->ConsumeSteps();
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        for (std::uint32_t stage = 0; stage <= 8; ++stage) effect->RunGpuStage(kStep, 0, stage);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
    }
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    fzgl::CDX11Buffer* storage = nullptr;
    std::memcpy(&storage, sparks + fzgl::element::kGpuParticleBuffer, sizeof storage);
    ASSERT_NE(storage, nullptr);
    void* data = nullptr;
    const std::uint32_t size = storage->Lock(&data, 0, 0, 0);
    ASSERT_NE(data, nullptr);
    std::vector<std::uint32_t> words(size / 4);
    std::memcpy(words.data(), data, words.size() * 4);
    storage->Unlock();
    ASSERT_GE(words.size(), (kHeightWord / 4 + 1) * kCapacity);
    // Word o of particle i at o x N + 4i.
    for (std::uint32_t i = 0; i < kCapacity; ++i)
        if (words[(kStateWord / 4) * kCapacity + i] & kAliveBit) heights->push_back(fzgl::GfxBitsFloat(words[(kHeightWord / 4) * kCapacity + i]));
    manager->SetDepthBuffer(nullptr, nullptr, nullptr, 0, nullptr, nullptr, false);
    played.object->Container(0).SetGpuParticleShaderManager(nullptr);
    fzgl::ReleaseRefLocked(manager);
}

// Forty frames, past the sparks' half-second life: one spark is born every other frame
// (30 a second), so 15 live, aged 1 to 29 frames, the oldest about a metre down (gravity
// against the drag, v += (-9.8 - 1.5 v) dt, then y += v dt). Over the surface the 16th
// step takes a spark to -0.3277, behind the surface: the 8 younger ones live on, the
// oldest of them (15 steps) at -0.2915.
TEST_F(StoneSparksGl, TheSparksDieWhereTheyReachTheScenesSurface) {
    std::vector<float> through, stopped;
    PlaySparks(false, 40, &through);
    if (HasFatalFailure()) return;
    PlaySparks(true, 40, &stopped);
    if (HasFatalFailure()) return;
    EXPECT_EQ(through.size(), 15u);
    float lowest = 0.0f;
    for (float y : through) lowest = y < lowest ? y : lowest;
    EXPECT_LT(lowest, -0.9f) << "without the scene's depth they fall through the surface";
    ASSERT_EQ(stopped.size(), 8u);
    lowest = 0.0f;
    for (float y : stopped) lowest = y < lowest ? y : lowest;
    EXPECT_NEAR(lowest, -0.2915f, 1e-3f) << "they live until they reach the surface";
}

} // namespace
