// The thrown stone's sparks as the GPU machines play them (effect 1 of the GPU variant):
// simulated by the compute programs on the OpenGL backend, they fall from the stone,
// stirred by the noise over their age that the programs read from the effect engine's
// noise tables, and bounce where they reach the surface the scene's depth shows, 0.3 m
// below it, off the normal its G-buffer layer holds; without the scene's depth they fall
// on through it. The chips of light it throws are GPU planes that tumble as rigid bodies.
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/NoiseBuffers.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/model/HairCommands.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/EffectFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kStone = 1;
constexpr std::uint32_t kCapacity = 64; // the generated sprites' pool
constexpr std::uint32_t kAliveBit = 0x40000u;
constexpr std::uint32_t kStateWord = 4, kHeightWord = 84, kAgeWord = 108;

// A live spark: its ring slot, its age and its height.
struct Spark {
    std::uint32_t slot;
    float age, height;
};

class StoneSparksGl : public gltest::ReplayGlFrame {
protected:
    // The stone's sparks after `frames` frames of 1/60 s, each frame's CPU step, its
    // snapshot and its GPU passes with the noise tables bound as the display list binds
    // them; with `ground` the manager holds a depth texture whose surface lies 0.3 m below
    // the stone: the live sparks.
    // `chips` gets the words of the planes' storage.
    void PlaySparks(bool ground, int frames, std::vector<Spark>* sparks, std::vector<std::uint32_t>* chips = nullptr);
};

// A 4 x 4 texture of one RGBA texel. The depth: one linear depth byte, 128 (format 7,
// near 1, far 101), is 50.206 ahead of the eye. The G-buffer normal layer: the world's up
// (0, 1, 0) as n / 2 + 1/2.
fzgl::CDX11Texture* FlatTexture(fzgl::CDX11GraphicsDevice* gfx, const std::uint8_t (&texel)[4]) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    if (!texture) return texture;
    void* bits = nullptr;
    const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
    for (std::uint32_t y = 0; bits && y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x, texel, 4);
    texture->UnlockRect(0);
    return texture;
}
constexpr std::uint8_t kDepthTexel[4] = {128, 128, 128, 128}, kUpTexel[4] = {128, 255, 128, 255};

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

// The words of a GPU element's storage.
std::vector<std::uint32_t> StorageWords(std::uint8_t* element) {
    fzgl::CDX11Buffer* storage = nullptr;
    std::memcpy(&storage, element + fzgl::element::kGpuParticleBuffer, sizeof storage);
    if (storage == nullptr) return {};
    void* data = nullptr;
    const std::uint32_t size = storage->Lock(&data, 0, 0, 0);
    std::vector<std::uint32_t> words(data != nullptr ? size / 4 : 0);
    if (data != nullptr) std::memcpy(words.data(), data, words.size() * 4);
    storage->Unlock();
    return words;
}

void StoneSparksGl::PlaySparks(bool ground, int frames, std::vector<Spark>* live, std::vector<std::uint32_t>* chips) {
    ASSERT_TRUE(fzgl::AcquireNoiseBuffers(gfx));
    fzgl::CDX11Buffer* const tables[3] = {fzgl::NoisePermutationBuffer(), fzgl::NoiseValueBuffer(), fzgl::NoiseVectorBuffer()};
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
        fzgl::CDX11Texture* depth = FlatTexture(gfx, kDepthTexel);
        fzgl::CDX11Texture* normal = FlatTexture(gfx, kUpTexel);
        ASSERT_TRUE(depth != nullptr && normal != nullptr);
        manager->SetDepthBuffer(depth, normal, &camera, 7, nullptr, nullptr, false);
        fzgl::ReleaseRefLocked(depth);
        fzgl::ReleaseRefLocked(normal);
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
        for (std::uint32_t k = 0; k < 3; ++k) fzgl::hair::PutBufferView(gfx, 5, 125 + k, tables[k]);
        for (std::uint32_t stage = 0; stage <= 8; ++stage) effect->RunGpuStage(kStep, 0, stage);
        for (std::uint32_t k = 0; k < 3; ++k) fzgl::hair::PutBufferView(gfx, 5, 125 + k, nullptr);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
    }
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    const std::vector<std::uint32_t> words = StorageWords(sparks);
    if (chips != nullptr) {
        std::uint8_t* planes = fzgl::BlockItem(effect->m_block, fzgl::kElementTable, 2);
        ASSERT_EQ(fzgl::ElementKind(planes), 2);
        ASSERT_NE(fzgl::ElementFlags(planes) & fzgl::element::kFlagGpu, 0u);
        *chips = StorageWords(planes);
    }
    ASSERT_GE(words.size(), (kAgeWord / 4 + 1) * kCapacity);
    // Word o of particle i at o x N + 4i.
    const auto word = [&](std::uint32_t o, std::uint32_t i) { return words[(o / 4) * kCapacity + i]; };
    for (std::uint32_t i = 0; i < kCapacity; ++i)
        if (word(kStateWord, i) & kAliveBit)
            live->push_back({i, fzgl::GfxBitsFloat(word(kAgeWord, i)), fzgl::GfxBitsFloat(word(kHeightWord, i))});
    manager->SetDepthBuffer(nullptr, nullptr, nullptr, 0, nullptr, nullptr, false);
    played.object->Container(0).SetGpuParticleShaderManager(nullptr);
    fzgl::ReleaseRefLocked(manager);
    fzgl::ReleaseNoiseBuffers();
}

// A spark's height after `steps` frames of 1/60 s from rest at the stone, as the GPU
// steps it: gravity against the drag and the noise, v += (-9.8 - 1.5 v + n) dt, then
// y += v dt, where n is 3 times the y of three octaves of the vector noise at twice the
// spark's age (the age stepped first), offset by the permutation entry of its slot; with the
// ground, a spark moving down within the half metre behind the surface at y = -0.29998
// (the depth byte's 50.206 ahead of the eye 49.906 up) bounces: with N = (0, 1, 0) and
// vn = v, nothing lies along the surface for the friction, v becomes v - 1.4 vn (the
// restitution 0.4) and y moves by -vn dt, back out.
float SparkHeight(int steps, std::uint32_t slot, bool ground) {
    constexpr float kStep = 1.0f / 60.0f, kSurface = -0.29998f, kThickness = 0.5f;
    float y = 0.0f, v = 0.0f, age = 0.0f;
    for (int k = 0; k < steps; ++k) {
        age += kStep;
        float noise[4];
        fzgl::FractalVectorNoise1D(noise, 2.0f * age, 3, fzgl::NoisePermutation[slot & 255u]);
        v += (-9.8f - 1.5f * v + 3.0f * noise[1]) * kStep;
        y += v * kStep;
        if (ground && y < kSurface && y > kSurface - kThickness && v <= 0.0f) {
            const float vn = v;
            v = vn - 1.4f * vn;
            y -= vn * kStep;
        }
    }
    return y;
}

// Forty frames, past the sparks' half-second life: one spark is born every other frame
// (30 a second), so 15 live, aged 1 to 29 frames, the oldest near a metre down without
// the scene's depth. Over the surface the same 15 live, none below it: each bounced
// where it reached it. Each spark stands at the height the steps above give for its age
// and slot, which the noise sets apart from its neighbours'.
TEST_F(StoneSparksGl, TheSparksBounceWhereTheyReachTheScenesSurface) {
    std::vector<Spark> through, bounced;
    PlaySparks(false, 40, &through);
    if (HasFatalFailure()) return;
    PlaySparks(true, 40, &bounced);
    if (HasFatalFailure()) return;
    constexpr float kStep = 1.0f / 60.0f;
    const auto steps = [&](const Spark& s) { return static_cast<int>(std::lround(s.age / kStep)); };
    std::vector<int> ages;
    for (const Spark& s : through) ages.push_back(steps(s));
    std::sort(ages.begin(), ages.end());
    std::vector<int> born;
    for (int age = 1; age <= 29; age += 2) born.push_back(age);
    EXPECT_EQ(ages, born);
    float lowest = 0.0f, calm = 0.0f, stirred = 0.0f;
    for (const Spark& s : through) {
        EXPECT_NEAR(s.height, SparkHeight(steps(s), s.slot, false), 1e-3f) << "slot " << s.slot;
        lowest = std::min(lowest, s.height);
        // Without the noise a spark this old would stand where the slot-free steps put it.
        float y = 0.0f, v = 0.0f;
        for (int k = 0; k < steps(s); ++k) v += (-9.8f - 1.5f * v) * kStep, y += v * kStep;
        calm = std::max(calm, std::fabs(y));
        stirred = std::max(stirred, std::fabs(s.height - y));
    }
    EXPECT_LT(lowest, -0.6f) << "without the scene's depth they fall through the surface";
    EXPECT_GT(stirred, 0.01f) << "the noise moves them (the largest drift from the plain fall, of " << calm << " m)";
    ASSERT_EQ(bounced.size(), 15u) << "a bounce kills none";
    for (const Spark& s : bounced) {
        EXPECT_GT(s.height, -0.3f) << "none below the surface, slot " << s.slot;
        EXPECT_NEAR(s.height, SparkHeight(steps(s), s.slot, true), 2e-3f) << "slot " << s.slot;
    }
}

// The chips after forty frames: three live (six a second, half a second each), each turned
// from the world's axes it was born with, its frame still a rotation. Nothing but the
// gyroscopic term acts on the GPU (its programs read no torques), so the spin, along no
// principal axis of the moments, changes while the angular momentum L = w I (I the moments
// turned into the world by the frame) keeps its length, 0.46 for the template's spin.
TEST_F(StoneSparksGl, TheChipsTumbleAsTorqueFreeRigidBodies) {
    constexpr std::uint32_t kChipCapacity = 16, kFrame = 80, kSpin = 232, kMoments = 248;
    std::vector<Spark> sparks;
    std::vector<std::uint32_t> words;
    PlaySparks(false, 40, &sparks, &words);
    if (HasFatalFailure()) return;
    ASSERT_GE(words.size(), (kMoments / 4 + 3) * kChipCapacity);
    const auto at = [&](std::uint32_t o, std::uint32_t i) { return fzgl::GfxBitsFloat(words[(o / 4) * kChipCapacity + i]); };
    const float spin0[3] = {1.5f, 5.0f, 2.0f}, moments[3] = {0.02f, 0.05f, 0.08f};
    float l0 = 0.0f;
    for (int k = 0; k < 3; ++k) l0 += spin0[k] * moments[k] * spin0[k] * moments[k];
    l0 = std::sqrt(l0);
    std::uint32_t live = 0;
    for (std::uint32_t i = 0; i < kChipCapacity; ++i) {
        if (!(words[(kStateWord / 4) * kChipCapacity + i] & kAliveBit)) continue;
        ++live;
        float f[3][3], w[3];
        for (int r = 0; r < 3; ++r) {
            w[r] = at(kSpin + 4 * r, i);
            for (int c = 0; c < 3; ++c) f[r][c] = at(kFrame + 16 * r + 4 * c, i);
        }
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q)
                EXPECT_NEAR(f[r][0] * f[q][0] + f[r][1] * f[q][1] + f[r][2] * f[q][2], r == q ? 1.0f : 0.0f, 1e-4f) << i;
        EXPECT_LT(f[0][0], 0.999f) << "turned, slot " << i;
        // L = w P diag(m) F, with P the transpose of F: (w . row k of F) m_k along row k.
        float l[3] = {0, 0, 0}, changed = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float along = (w[0] * f[k][0] + w[1] * f[k][1] + w[2] * f[k][2]) * moments[k];
            for (int c = 0; c < 3; ++c) l[c] += along * f[k][c];
            changed += std::fabs(w[k] - spin0[k]);
        }
        EXPECT_NEAR(std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]), l0, 0.02f * l0) << "slot " << i;
        EXPECT_GT(changed, 0.01f) << "the gyroscopic term turns the spin, slot " << i;
    }
    EXPECT_EQ(live, 3u);
}

} // namespace
