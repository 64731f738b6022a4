// What the GPU particle shader manager holds and what the elements' GPU passes record
// on the null backend: programs by kind, constant handles, the depth vectors, each
// stage's constants, bindings and groups, and the emission the emitters hand over.
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/gpu/GpuParticlePasses.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/effect/EffectTestDevice.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace fzgl;
using gfxtest::DecodedCommand;

namespace {

namespace ge = gpuelement;

// One block in memory: the element at 64, its template at 1024, the emitter at 2048 with
// its shape at 2560, the emission source at 3072.
constexpr std::uint32_t kElementAt = 64, kTemplateAt = 1024, kEmitterAt = 2048, kShapeAt = 2560, kSourceAt = 3072;
constexpr std::uint32_t kParticleSize = 128, kCapacity = 64;

class GpuParticlePasses : public ::testing::Test {
protected:
    void SetUp() override {
        gfx = device.gfx;
        manager = CDX11GPUParticleShaderManager::Create(gfx, &heap.heap);
        if (!manager) GTEST_SKIP() << "no compiled programs";
        block.assign(4096, 0);
        std::uint8_t* e = Element();
        SetEffectU32(e, 600);
        SetEffectU32(e + element::kFlags, element::kFlagGpu);
        SetEffectU32(e + element::kBlockCapacity, kCapacity);
        SetEffectU32(e + element::kDrawRecordLink, kTemplateAt - kElementAt - element::kDrawRecordLink);
        SetEffectU32(e + element::kBlockLink, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kElementAt + element::kBlockLink)));
        SetEffectU32(block.data() + kTemplateAt, kParticleSize);
        SetEffectU32(block.data() + kTemplateAt + 4, 0xABCD1234u); // draw mode 0x1234, state 0xABCD
        SetEffectU32(block.data() + kEmitterAt + 128, kShapeAt - kEmitterAt - 128);
        SetEffectU32(block.data() + kShapeAt + shape::kKind, PointShape);
        particles = gfx->CreateRawBuffer(nullptr, kParticleSize * kCapacity + ge::kCounterBytes, 0, 136, true);
        work = gfx->CreateRawBuffer(nullptr, kCapacity * 192, 0, 129, false);
        ASSERT_NE(particles, nullptr);
        SetElementPointer(e, element::kGpuShaderManager, manager);
        SetElementPointer(e, element::kGpuParticleBuffer, particles);
        SetElementPointer(e, element::kGpuWorkBuffer, work);
    }
    void TearDown() override {
        if (particles) ReleaseRefLocked(particles);
        if (work) ReleaseRefLocked(work);
        if (manager) ReleaseRefLocked(manager);
    }
    std::uint8_t* Element() { return block.data() + kElementAt; }
    template <typename Record>
    std::vector<DecodedCommand> Recorded(Record record) {
        const std::uint32_t* from = gfx->m_write;
        record();
        return gfxtest::DecodeWords(from, gfx->m_write);
    }
    // The words last written to a compute constant's handle.
    static std::vector<std::uint32_t> Written(const std::vector<DecodedCommand>& words, std::uint32_t handle) {
        std::vector<std::uint32_t> values;
        for (const DecodedCommand& c : words)
            if ((c.op == kGfxSetCsConstants || c.op == kGfxSetCsConstantArray) && c.words[1] == handle)
                values.assign(c.words.begin() + (c.op == kGfxSetCsConstants ? 2 : 3), c.words.end());
        return values;
    }
    static std::vector<std::uint32_t> Dispatches(const std::vector<DecodedCommand>& words) {
        std::vector<std::uint32_t> groups;
        for (const DecodedCommand& c : words)
            if (c.op == kGfxDispatch) groups.push_back(c.words[1]);
        return groups;
    }
    static std::uint32_t CountOp(const std::vector<DecodedCommand>& words, std::uint32_t op) {
        std::uint32_t n = 0;
        for (const DecodedCommand& c : words) n += c.op == op;
        return n;
    }

    effecttest::SEffectTestDevice device;
    effecttest::EffectHeap heap;
    CDX11GraphicsDevice* gfx = nullptr;
    CDX11GPUParticleShaderManager* manager = nullptr;
    CDX11Buffer* particles = nullptr;
    CDX11Buffer* work = nullptr;
    std::vector<std::uint8_t> block;
};

TEST_F(GpuParticlePasses, TheManagerHoldsProgramsOnlyForTheSpriteAndPlaneAndLightKindsEachWithItsOwnObjectAndHandles) {
    for (std::uint32_t kind = 3; kind < 10; ++kind)
        for (std::uint32_t g = 0; g < kGpuGroupCount; ++g) EXPECT_EQ(manager->Program(EGpuParticleGroup(g), kind), nullptr) << kind;
    // The light kinds emit from their main element, follow it and write lights: each its
    // own program of the three groups, none of the others.
    for (std::uint32_t kind : {10u, 11u}) {
        for (std::uint32_t g = 0; g < kGpuGroupCount; ++g) {
            const bool own = g == kGpuEmitGroup || g == kGpuChildUpdateGroup || g == kGpuLightOutputGroup;
            EXPECT_EQ(manager->Program(EGpuParticleGroup(g), kind) != nullptr, own) << kind << " group " << g;
        }
        // Lights are born from the main particles, not from an emitter's shape, and the
        // child update reads its own lights and the main element's table only.
        const std::uint32_t* emit = manager->Handles(kGpuEmitGroup, kind);
        for (std::uint32_t h = gpuhandle::kMax; h <= gpuhandle::kEmitProbability; ++h)
            EXPECT_EQ(emit[h] != 0u, h != gpuhandle::kSource && h != gpuhandle::kFactory) << h;
        const std::uint32_t* child = manager->Handles(kGpuChildUpdateGroup, kind);
        for (std::uint32_t h : {std::uint32_t{gpuhandle::kUpdateMax}, std::uint32_t{gpuhandle::kUpdateDt},
                                std::uint32_t{gpuhandle::kChildMainMax}, std::uint32_t{gpuhandle::kChildMainManager}})
            EXPECT_NE(child[h], 0u) << h;
        for (std::uint32_t h = gpuhandle::kUpdateP2W; h <= gpuhandle::kUpdateSubDistance; ++h)
            EXPECT_EQ(child[h], 0u) << "the parent-link names are no constants of the child update: " << h;
        const std::uint32_t* output = manager->Handles(kGpuLightOutputGroup, kind);
        for (std::uint32_t h = gpuhandle::kLightMax; h <= gpuhandle::kLightStart; ++h) EXPECT_NE(output[h], 0u) << h;
    }
    EXPECT_NE(manager->Program(kGpuLightOutputGroup, 10), manager->Program(kGpuLightOutputGroup, 11));
    for (EGpuParticleGroup g :
         {kGpuEmitGroup, kGpuScreenEmitGroup, kGpuUpdate0Group, kGpuUpdate1Group, kGpuUpdate2Group, kGpuVertexGroup}) {
        ASSERT_NE(manager->Program(g, 0), nullptr);
        EXPECT_NE(manager->Program(g, 0), manager->Program(g, 1)) << "kinds 0 and 1 share images, not objects";
        ASSERT_NE(manager->Program(g, 2), nullptr) << g;
        for (std::uint32_t kind = 0; kind < 3; ++kind) EXPECT_NE(manager->Handles(g, kind)[0], 0u) << "nMaxParticleNum";
    }
    // Stage 2 takes no time step; the plane's vertex pass no clip scale and no lighting words.
    EXPECT_EQ(manager->Handles(kGpuUpdate2Group, 2)[gpuhandle::kUpdateDt], 0u);
    EXPECT_NE(manager->Handles(kGpuUpdate2Group, 2)[gpuhandle::kUpdateManager], 0u);
    const std::uint32_t* plane = manager->Handles(kGpuVertexGroup, 2);
    EXPECT_NE(plane[gpuhandle::kVertexLookAt], 0u);
    for (std::uint32_t h = gpuhandle::kVertexClipScale; h <= gpuhandle::kVertexDir; ++h)
        if (h != gpuhandle::kVertexLookAt) {
            EXPECT_EQ(plane[h], 0u) << h;
        }
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_NE(manager->InitHandles()[k], 0u) << k;
    EXPECT_NE(manager->IndirectArgsHandle(), 0u);
    EXPECT_NE(manager->CountClearProgram(), nullptr);
    // Names a program does not read: the update programs' matrices, the rotated sprite's
    // tangent, volume normals and directions.
    EXPECT_EQ(manager->Handles(kGpuUpdate0Group, 0)[3], 0u);
    const std::uint32_t* sprite = manager->Handles(kGpuVertexGroup, 0);
    const std::uint32_t* rotated = manager->Handles(kGpuVertexGroup, 1);
    for (std::uint32_t h = gpuhandle::kVertexTangent; h <= gpuhandle::kVertexDir; ++h) {
        EXPECT_NE(sprite[h], 0u) << h;
        EXPECT_EQ(rotated[h], 0u) << h;
    }
    EXPECT_NE(rotated[gpuhandle::kVertexNormal], 0u);
    // The screen emission reads every one of its names.
    for (std::uint32_t h = gpuhandle::kScreenMax; h <= gpuhandle::kScreenRandom; ++h)
        EXPECT_NE(manager->Handles(kGpuScreenEmitGroup, 2)[h], 0u) << h;
}

TEST_F(GpuParticlePasses, TheDepthVectorsFollowTheFormatTheCameraAndTheTexture) {
    S_CAMERA camera;
    camera.nearDistance = 1.0f;
    camera.farDistance = 100.0f;
    const float a = 1.0f / 100.0f - 1.0f, b = 1.0f, linearA = 99.0f, linearB = 0.01f;
    struct Case {
        std::uint32_t format;
        Vector4 dot;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {a * 255.0f / 256.0f, a * 255.0f / 65536.0f, a * 256.0f / 16777216.0f, b}},
        {2, {b, a * 256.0f / 16777216.0f, a * 255.0f / 65536.0f, a * 255.0f / 256.0f}},
        {3, {a, 0, 0, b}},
        {4, {b, 0, 0, a}},
        {7, {linearA, 0, 0, linearB}},
        {9, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        manager->SetDepthBuffer(nullptr, nullptr, &camera, c.format, nullptr, nullptr, false);
        const Vector4& d = manager->DepthDot();
        EXPECT_FLOAT_EQ(d.x, c.dot.x) << c.format;
        EXPECT_FLOAT_EQ(d.y, c.dot.y) << c.format;
        EXPECT_FLOAT_EQ(d.z, c.dot.z) << c.format;
        EXPECT_FLOAT_EQ(d.w, c.dot.w) << c.format;
        EXPECT_EQ(manager->DepthPort().x, 0.0f) << "no depth texture";
    }
    manager->SetDepthBuffer(nullptr, nullptr, nullptr, 3, nullptr, nullptr, false);
    EXPECT_EQ(manager->DepthDot().x, 0.0f) << "no camera";
    EXPECT_EQ(manager->DepthDot().w, 0.0f);
}

TEST_F(GpuParticlePasses, InitialisingRunsOnlyAfterTheFlagAndClearsIt) {
    std::uint8_t* e = Element();
    EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 0), 0) << "stage 0 without 0x800";
    SetElementFlags(e, ElementFlags(e) | element::kFlagGpuReinit);
    std::uint8_t answer = 0;
    const auto words = Recorded([&] { answer = GpuParticleRecordPass(e, 0.1f, 0); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(ElementFlags(e) & element::kFlagGpuReinit, 0u);
    const std::uint32_t* h = manager->InitHandles();
    EXPECT_EQ(Written(words, h[gpuhandle::kInitMax]), std::vector<std::uint32_t>{kCapacity});
    EXPECT_EQ(Written(words, h[gpuhandle::kInitCounter]), std::vector<std::uint32_t>{kParticleSize * kCapacity + 16});
    const std::vector<std::uint32_t> prototype = Written(words, h[gpuhandle::kInitPrototype]);
    ASSERT_EQ(prototype.size(), 8u);
    EXPECT_EQ(prototype[0], kParticleSize);
    EXPECT_EQ(prototype[1], 0x1234u) << "the state word cleared: every slot starts dead";
    EXPECT_EQ(Dispatches(words), std::vector<std::uint32_t>{1});
    EXPECT_EQ(gfx->m_computeShader, nullptr) << "the program is let go at the end";
}

// A pass is handed to the context in one piece: its words in the order the single
// commands write them, the program and the view let go at the end, the context's record
// of what is bound left as they leave it, and the dispatch counted towards the next kick.
// A program bound already is not bound again.
TEST_F(GpuParticlePasses, APassGoesInWholeAndLeavesTheBindingsAsItsCommandsWould) {
    std::uint8_t* e = Element();
    CDX11HLComputeShader* program = manager->Program(kGpuUpdate0Group, 0);
    ASSERT_NE(program, nullptr);
    for (bool bound : {false, true}) {
        if (bound) gfx->SetComputeProgram(program);
        gfx->m_kickCountdown = 5;
        gfx->m_computeUavs[0] = work->m_uavView; // a view some other pass left bound
        const auto words = Recorded([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 2), 1); });
        std::vector<std::uint32_t> ops;
        for (const DecodedCommand& c : words) ops.push_back(c.op);
        std::vector<std::uint32_t> expected = {kGfxSetCsConstants, kGfxSetCsConstants, kGfxSetCsConstants, kGfxSetComputeUav,
                                               kGfxDispatch,       kGfxSetComputeUav,  kGfxSetComputeShader};
        if (!bound) expected.insert(expected.begin(), kGfxSetComputeShader);
        EXPECT_EQ(ops, expected) << bound;
        ASSERT_EQ(words.size(), expected.size());
        const DecodedCommand& release = words.back();
        EXPECT_EQ(release.words[1] | release.words[2], 0u) << "the program let go";
        EXPECT_EQ(gfx->m_computeShader, nullptr);
        EXPECT_EQ(gfx->m_computeUavs[0], nullptr) << "the view let go";
        EXPECT_EQ(gfx->m_kickCountdown, 4) << "one dispatch counted";
    }
}

TEST_F(GpuParticlePasses, EmissionTakesThePendingCountFromTheRingPosition) {
    std::uint8_t* e = Element();
    EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 0) << "no emitter yet";
    AddGpuEmission(e, block.data() + kEmitterAt, block.data() + kSourceAt, 60);
    AddGpuEmission(e, block.data() + kEmitterAt, block.data() + kSourceAt, 40);
    SetEffectU32(e + ge::kRingPosition, 10);
    const auto words = Recorded([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 1); });
    const std::uint32_t* h = manager->Handles(kGpuEmitGroup, 0);
    EXPECT_EQ(Dispatches(words), std::vector<std::uint32_t>{2}) << "100 particles, 64 a group";
    EXPECT_EQ(EffectU32(e + ge::kRingPosition), 46u) << "(10 + 100) mod 64";
    EXPECT_EQ(EffectU32(e + ge::kPending), 0u);
    EXPECT_EQ(Written(words, h[gpuhandle::kCreate]), std::vector<std::uint32_t>{100});
    EXPECT_EQ(Written(words, h[gpuhandle::kStart]), std::vector<std::uint32_t>{10});
    EXPECT_EQ(Written(words, h[gpuhandle::kManager]), std::vector<std::uint32_t>{kElementAt});
    EXPECT_EQ(Written(words, h[gpuhandle::kSource]), std::vector<std::uint32_t>{kEmitterAt});
    EXPECT_EQ(Written(words, h[gpuhandle::kFactory]), std::vector<std::uint32_t>{kSourceAt});
    // No constant goes out with handle 0.
    for (const DecodedCommand& c : words) {
        if (c.op == kGfxSetCsConstants) {
            EXPECT_NE(c.words[1], 0u);
        }
    }
    EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 0) << "nothing pending";

    // A count saturated over frames nobody recorded still dispatches its groups: 2^32 - 1
    // particles are 2^26 groups, not the none that 32-bit rounding up gave.
    AddGpuEmission(e, block.data() + kEmitterAt, block.data() + kSourceAt, 0xFFFFFFFFu);
    AddGpuEmission(e, block.data() + kEmitterAt, block.data() + kSourceAt, 5);
    const auto saturated = Recorded([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 1); });
    EXPECT_EQ(Dispatches(saturated), std::vector<std::uint32_t>{1u << 26});

    // A depth-texture emitter with an amount of 0 records nothing.
    SetEffectU32(block.data() + kShapeAt + shape::kKind, TextureSource);
    AddGpuScreenEmission(e, block.data() + kEmitterAt, block.data() + kSourceAt, 0.0f);
    const auto screen = Recorded([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 0); });
    EXPECT_TRUE(screen.empty());
}

TEST_F(GpuParticlePasses, UpdateStagesDispatchTheirKindsProgramAndLaterStagesAnswerFalse) {
    std::uint8_t* e = Element();
    for (std::uint32_t stage : {2u, 3u, 4u}) {
        const auto words = Recorded([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.25f, stage), 1) << stage; });
        const std::uint32_t* h = manager->Handles(EGpuParticleGroup(kGpuUpdate0Group + stage - 2), 0);
        EXPECT_EQ(Dispatches(words), std::vector<std::uint32_t>{1});
        if (stage < 4) {
            EXPECT_EQ(Written(words, h[gpuhandle::kUpdateDt]), std::vector<std::uint32_t>{GfxFloatBits(0.25f)});
        }
        EXPECT_EQ(Written(words, h[gpuhandle::kUpdateManager]), std::vector<std::uint32_t>{kElementAt});
    }
    for (std::uint32_t stage : {5u, 6u, 7u, 8u}) {
        const auto words = Recorded([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.25f, stage), 0) << stage; });
        EXPECT_TRUE(words.empty()) << stage;
    }
    // Without a manager: true, and nothing recorded.
    SetElementPointer<void>(e, element::kGpuShaderManager, nullptr);
    const auto none = Recorded([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.25f, 2), 1); });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(GpuParticlePrepare(e, nullptr, 0), 0);
}

TEST_F(GpuParticlePasses, TheVertexPassWritesMatricesTransposedAndTheModesLightingWords) {
    std::uint8_t* e = Element();
    CEffectCamera camera;
    S_CAMERA view;
    view.eye = {1, 2, 3, 1};
    view.target = {4, 2, 7, 1};
    view.nearDistance = 1.0f;
    view.farDistance = 50.0f;
    camera.SetFromCamera(&view);
    SetEffectU16(block.data() + kTemplateAt + 42, 2); // draw mode 2: the forward word
    const auto words = Recorded([&] { EXPECT_EQ(GpuParticlePrepare(e, &camera, 1), 1); });
    const std::uint32_t* h = manager->Handles(kGpuVertexGroup, 0);
    EXPECT_EQ(Dispatches(words), std::vector<std::uint32_t>{2}) << "64 slots, 32 a group";
    EXPECT_EQ(Written(words, h[gpuhandle::kVertexIndirect]), std::vector<std::uint32_t>{kParticleSize * kCapacity});
    const std::vector<std::uint32_t> toClip = Written(words, h[gpuhandle::kVertexW2C]);
    ASSERT_EQ(toClip.size(), 16u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(toClip[4 * c + r], GfxFloatBits(camera.m_depthViewProjection.m[r][c])) << r << c;
    Matrix44 world;
    Matrix44InverseOrthonormal(&world, &camera.view);
    const std::vector<std::uint32_t> forward = Written(words, h[gpuhandle::kVertexNormal]);
    ASSERT_EQ(forward.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const float v = (world.m[2][k] + 1.0f) * 127.5f;
        EXPECT_EQ(forward[k], static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v)) << k;
    }
    EXPECT_TRUE(Written(words, h[gpuhandle::kVertexVolumeNormal]).empty()) << "mode 2 sends no corner normals";
    EXPECT_EQ(CountOp(words, kGfxSetComputeUav), 4u) << "work and particle buffers bound and let go";

    // Modes 17 and 18: four corner normals and their reflections as arrays; the rotated
    // sprite (kind 1), whose program reads neither, gets no constant written for them.
    SetEffectU16(block.data() + kTemplateAt + 42, 17);
    const auto volume = Recorded([&] { GpuParticleDraw(e, &camera); });
    EXPECT_EQ(Written(volume, h[gpuhandle::kVertexVolumeNormal]).size(), 12u);
    EXPECT_EQ(Written(volume, h[gpuhandle::kVertexVolumeNormal2]).size(), 12u);
    SetEffectU32(e + element::kKind, 1);
    const auto rotated = Recorded([&] { GpuParticleDraw(e, &camera); });
    EXPECT_EQ(CountOp(rotated, kGfxSetCsConstantArray), 0u);

    const auto indirect = Recorded([&] { EXPECT_EQ(GpuParticlePrepare(e, &camera, 0), 1); });
    EXPECT_EQ(Written(indirect, manager->IndirectArgsHandle()), (std::vector<std::uint32_t>{kParticleSize * kCapacity, 1}));
    EXPECT_EQ(GpuParticlePrepare(e, &camera, 2), 0);
}

// A pass whose inputs are those of its last recording goes in from the words kept then:
// a frame after a first one gives the words that working it out afresh gives, the
// emission's count, ring position, random value and groups being this frame's; so does
// a frame after any of its inputs changed (the step, the camera, the draw mode, a
// program the context holds bound already).
TEST_F(GpuParticlePasses, AFrameFromTheKeptWordsIsTheFrameWorkedOutAfresh) {
    std::uint8_t* e = Element();
    std::uint8_t* emitter = block.data() + kEmitterAt;
    std::uint8_t* source = block.data() + kSourceAt;
    gfx->m_kickCountdown = 0x7FFFFFFF;
    S_CAMERA view;
    view.eye = {1, 2, 3, 1};
    view.target = {4, 2, 7, 1};
    view.nearDistance = 1.0f;
    view.farDistance = 50.0f;
    CEffectCamera camera;
    camera.SetFromCamera(&view);
    SetEffectU16(block.data() + kTemplateAt + 42, 17); // both corner-normal arrays
    float dt = 1.0f / 60.0f;
    const auto frame = [&](std::uint32_t count) {
        const std::uint32_t* from = gfx->m_write;
        AddGpuEmission(e, emitter, source, count);
        for (std::uint32_t stage = 1; stage <= 4; ++stage) EXPECT_EQ(GpuParticleRecordPass(e, dt, stage), 1) << stage;
        EXPECT_EQ(GpuParticlePrepare(e, &camera, 0), 1);
        EXPECT_EQ(GpuParticlePrepare(e, &camera, 1), 1);
        return std::vector<std::uint32_t>(from, static_cast<const std::uint32_t*>(gfx->m_write));
    };
    struct SChange {
        const char* what;
        std::function<void()> apply;
    };
    const SChange changes[] = {
        {"nothing", [] {}},
        {"the step", [&] { dt = 0.05f; }},
        {"the camera", [&] {
             view.eye = {2, 3, 1, 1};
             camera.SetFromCamera(&view);
         }},
        {"the draw mode", [&] { SetEffectU16(block.data() + kTemplateAt + 42, 2); }},
        {"a bound program", [&] { gfx->SetComputeProgram(manager->Program(kGpuEmitGroup, 0)); }},
    };
    for (const SChange& change : changes) {
        manager->PassCache().Forget();
        SeedEffectRandom(3);
        SetEffectU32(e + ge::kRingPosition, 0);
        const std::vector<std::uint32_t> first = frame(100);
        change.apply();
        SetEffectU32(e + ge::kRingPosition, 10);
        SeedEffectRandom(7);
        const std::vector<std::uint32_t> kept = frame(30);
        manager->PassCache().Forget();
        change.apply();
        SetEffectU32(e + ge::kRingPosition, 10);
        SeedEffectRandom(7);
        const std::vector<std::uint32_t> fresh = frame(30);
        EXPECT_EQ(kept, fresh) << change.what;
        EXPECT_NE(kept, first) << change.what << ": this frame's count, ring and random value";
        EXPECT_EQ(EffectU32(e + ge::kRingPosition), 40u) << change.what;
        // Back to the first frame's inputs for the next row.
        dt = 1.0f / 60.0f;
        view.eye = {1, 2, 3, 1};
        camera.SetFromCamera(&view);
        SetEffectU16(block.data() + kTemplateAt + 42, 17);
    }
}

TEST(GpuParticleEmission, LinksAreSelfRelativeCountsSaturateAndALinkedElementGetsTheSame) {
    std::vector<std::uint8_t> bytes(2048, 0);
    std::uint8_t* e = bytes.data();
    std::uint8_t* linked = bytes.data() + 1024;
    SetEffectU32(e + element::kLinkedGpuElement, 1024 - element::kLinkedGpuElement);
    AddGpuEmission(e, bytes.data() + 600, bytes.data() + 700, 0xFFFFFFF0u);
    AddGpuEmission(e, bytes.data() + 600, bytes.data() + 700, 0x20u);
    EXPECT_EQ(EffectU32(e + ge::kPending), 0xFFFFFFFFu);
    EXPECT_EQ(EffectI32(e + ge::kEmitterLink), 600 - 480);
    EXPECT_EQ(EffectI32(e + ge::kSourceLink), 700 - 484);
    EXPECT_EQ(EffectU32(linked + ge::kPending), 0xFFFFFFFFu);
    EXPECT_EQ(EffectI32(linked + ge::kEmitterLink), 600 - 1024 - 480);
    AddGpuEmission(e, nullptr, nullptr, 0);
    EXPECT_EQ(EffectI32(e + ge::kEmitterLink), 0);

    std::uint32_t words[3];
    const float directions[3][3] = {{0, 0, 0}, {1, -1, 2}, {-0.5f, 0.5f, 0.999f}};
    const std::uint32_t want[3][3] = {{127, 127, 127}, {255, 0, 255}, {63, 191, 254}};
    for (int k = 0; k < 3; ++k) {
        EncodeGpuDirection(directions[k], words);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(words[c], want[k][c]) << k << c;
    }
}

} // namespace

namespace {

// The block copies that keep the update side's emission apart from the drawing side's
// passes: the copy taken at the commit moves the pending emission out of the live block,
// the drawing side's copy takes it over, and its ring position stays its own.
TEST(GpuParticleBlockCopies, TheCommitMovesPendingEmissionAndTheDrawingSideKeepsItsRing) {
    effecttest::SEffectTestDevice device;
    effecttest::PlayedEffect played(effecttest::GpuSpriteEffectData());
    ASSERT_NE(played.object, nullptr);
    ASSERT_NE(played.object->m_flags & CEffectObject::kFlagGpuElements, 0u);
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::Create(device.gfx, &played.heap.heap);
    if (!manager) GTEST_SKIP() << "no compiled programs";
    played.object->Container(0).SetGpuParticleShaderManager(manager);
    CParticleEffect* effect = effecttest::ParticleChild(played.object, 0, 0);
    ASSERT_NE(effect->m_gpuRenderBlock, nullptr);
    ASSERT_NE(effect->m_blockBuffers[0], nullptr);
    std::uint8_t* live = BlockItem(effect->m_block, kElementTable, 0);
    const std::uint64_t at = static_cast<std::uint64_t>(live - effect->m_block);
    std::uint8_t* render = effect->m_gpuRenderBlock + at;
    std::uint8_t* fake = effect->m_block + 8; // any emitter and source inside the block
    SetElementFlags(live, ElementFlags(live) | element::kFlagGpuReinit);

    AddGpuEmission(live, fake, fake + 4, 30);
    played.object->CommitSteps();
    EXPECT_EQ(EffectU32(live + ge::kPending), 0u) << "moved out under the queue lock";
    EXPECT_EQ(ElementFlags(live) & element::kFlagGpuReinit, 0u);
    AddGpuEmission(live, fake, fake + 4, 5);
    played.object->CommitSteps(); // a second commit before the drawing side took the first
    played.object->ConsumeSteps();
    EXPECT_EQ(EffectU32(render + ge::kPending), 35u);
    EXPECT_NE(ElementFlags(render) & element::kFlagGpuReinit, 0u);

    EXPECT_EQ(GpuParticleRecordPass(render, 0.1f, 0), 1);
    EXPECT_EQ(GpuParticleRecordPass(render, 0.1f, 1), 1);
    EXPECT_EQ(EffectU32(render + ge::kRingPosition), 35u);
    device.gfx->SubmitFrame(nullptr);
    // The next frame: nothing new pending, the ring where the passes left it, no second
    // initialisation.
    played.object->CommitSteps();
    played.object->ConsumeSteps();
    EXPECT_EQ(EffectU32(render + ge::kPending), 0u);
    EXPECT_EQ(EffectU32(render + ge::kRingPosition), 35u);
    EXPECT_EQ(ElementFlags(render) & element::kFlagGpuReinit, 0u);
    ReleaseRefLocked(manager);
}

} // namespace

namespace {

// The update side steps the effect, adds emission and commits while the drawing side
// takes the committed copy and records every GPU pass of it: the two share only what
// the commit hands over under the queue lock (the thread checker's run finds no race),
// and every emission the drawing side took moved its ring.
TEST(GpuParticleBlockCopies, ThreadsStepAndEmitWhileTheDrawingSideRecordsThePasses) {
    effecttest::SEffectTestDevice device;
    effecttest::PlayedEffect played(effecttest::GpuSpriteEffectData());
    ASSERT_NE(played.object, nullptr);
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::Create(device.gfx, &played.heap.heap);
    if (!manager) GTEST_SKIP() << "no compiled programs";
    played.object->Container(0).SetGpuParticleShaderManager(manager);
    CParticleEffect* effect = effecttest::ParticleChild(played.object, 0, 0);
    std::uint8_t* live = BlockItem(effect->m_block, kElementTable, 0);
    std::uint8_t* render = effect->m_gpuRenderBlock + (live - effect->m_block);
    std::uint8_t* fake = effect->m_block + 8; // any emitter and source inside the block
    constexpr float kStep = 1.0f / 60.0f;
    std::atomic<bool> done{false};
    std::atomic<std::uint32_t> frames{0};
    std::thread drawing([&] {
        while (!done.load()) {
            played.object->ConsumeSteps();
            for (std::uint32_t stage = 0; stage <= 5; ++stage) effect->RunGpuStage(kStep, 0, stage);
            device.gfx->SubmitFrame(nullptr);
            frames.fetch_add(1);
        }
    });
    for (int frame = 0; frame < 300; ++frame) {
        AddGpuEmission(live, fake, fake + 4, 1);
        played.object->Container(0).Step(kStep);
        played.object->CommitSteps();
    }
    // Two whole drawing frames after the last commit: the drawing side has taken it, however
    // far ahead or behind the update side it ran (a starved drawing thread may have drawn its
    // first frames before any emission was committed).
    const std::uint32_t committedAt = frames.load();
    while (frames.load() < committedAt + 2) std::this_thread::yield();
    done.store(true);
    drawing.join();
    EXPECT_GT(frames.load(), 0u);
    EXPECT_NE(EffectU32(render + ge::kRingPosition), 0u) << "the drawing side emitted";
    EXPECT_EQ(EffectU32(live + ge::kPending), 0u) << "the last commit moved the pending emission out";
    ReleaseRefLocked(manager);
}

} // namespace
