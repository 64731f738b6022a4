// GPU particles on the OpenGL backend: an element's storage initialised, ten particles
// emitted into its ring (wrapping past the end), aged, grown and faded by their value
// operators, pushed by a constant force and counted, expanded into six vertices each behind a reset indirect draw, and killed at
// their life, every buffer the dispatches wrote read back; the pattern frame of each
// mode; the force kinds, and the field forces, the noise force and advection against
// the CPU's motion;
// spawn parameters from the source's expressions; collision with a depth texture; the
// particle area; emission from the screen; planes emitted with their matrix (and their
// shape's axes) and drawn along it; a plane's rotation object against the CPU's; and a particle effect's own step with its live
// count read back two frames late.
#include "engine/effect/DefaultEffectShader.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/NoiseBuffers.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "engine/effect/expr/AxisAngleMatrix.h"
#include "engine/effect/gpu/GpuParticlePasses.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/HairCommands.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/GpuSpriteBlock.h"
#include "tests/engine/effect/gl/GpuBlockFrame.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;
namespace ge = gpuelement;

using gpusprites::kElementAt, gpusprites::kTemplateAt, gpusprites::kEmitterAt, gpusprites::kShapeAt,
    gpusprites::kSourceAt, gpusprites::kProgramAt;
constexpr std::uint32_t kMotionAt = 1536, kForceAt = 1600, kOperatorsAt = 3712, kPatternAt = 3968;
constexpr std::uint32_t kSize = gpusprites::kParticleSize, kCapacity = 64;
constexpr std::uint32_t kColour = 0xFF8040C0u;
constexpr std::uint32_t kFadedColour = (kColour & 0x00FFFFFFu) | (228u << 24);

class GpuParticleGl : public gltest::ReplayGlFrame {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        manager = CDX11GPUParticleShaderManager::Create(gfx, system->m_allocator);
        ASSERT_NE(manager, nullptr);
        BuildBlock();
        blockBuffer = gfx->CreateRawBuffer(bytes.data(), bytes.size(), 0, 8, false);
        particles = gfx->CreateRawBuffer(nullptr, kSize * kCapacity + ge::kCounterBytes, 0, 136, true);
        work = gfx->CreateRawBuffer(nullptr, kCapacity * 192, 0, 129, false);
        const std::uint32_t zero = 0;
        counter = gfx->CreateRawBuffer(&zero, 4, 0, 0x80, false);
        ASSERT_TRUE(blockBuffer && particles && work && counter);
        std::uint8_t* e = Element();
        SetElementPointer(e, element::kGpuShaderManager, manager);
        SetElementPointer(e, element::kGpuParticleBuffer, particles);
        SetElementPointer(e, element::kGpuWorkBuffer, work);
    }
    void TearDown() override {
        for (CDX11Buffer* b : {blockBuffer, particles, work, counter})
            if (b) ReleaseRefLocked(b);
        if (manager) ReleaseRefLocked(manager);
        ReplayGlFrame::TearDown();
    }
    std::uint8_t* Element() { return bytes.data() + kElementAt; }
    void BuildBlock() {
        // A point emitter whose tracker stands at (5, 6, 7); particles of colour, 2 x 2, life 0.5.
        bytes = gpusprites::GpuSpriteBlock({kCapacity, kColour, 2.0f, 2.0f, 0.5f, PointShape, 5.0f, 6.0f, 7.0f});
        std::uint8_t* b = bytes.data();
        std::uint8_t* e = Element();
        SetEffectU32(e + element::kMotionLink, kMotionAt - kElementAt - element::kMotionLink);
        // Value operators: the width grows over the life (0.5 + age / life) and the alpha
        // byte fades by a smoothstep of age / life (through the clock's unused position
        // word as the child's value).
        SetEffectU32(e + 520, 2);
        SetEffectU32(e + 524, kOperatorsAt - kElementAt - 524);
        SetEffectU32(b + kOperatorsAt, 40);
        SetEffectU32(b + kOperatorsAt + 4, 120 - 4);
        const auto curveOperator = [&](std::uint32_t at, std::int32_t destination, std::int32_t curveKind,
                                       float start, float amount) {
            SetEffectU32(b + at, 76);
            SetEffectU32(b + at + 4, 1); // curve of life
            SetEffectU32(b + at + 8, static_cast<std::uint32_t>(destination));
            SetEffectU32(b + at + 16, 108);
            SetEffectU32(b + at + 20, 104);
            SetEffectU32(b + at + 32, 44);
            SetEffectU32(b + at + 36, static_cast<std::uint32_t>(curveKind));
            SetEffectF32(b + at + 48, 0.0f);
            SetEffectF32(b + at + 52, 1.0f);
            SetEffectF32(b + at + 56, start);
            SetEffectF32(b + at + 60, amount);
        };
        curveOperator(kOperatorsAt + 40, 52, 0, 0.5f, 1.0f);
        SetEffectU32(b + kOperatorsAt + 120, 92);
        SetEffectU32(b + kOperatorsAt + 124, 7); // the child's value as a byte
        SetEffectU32(b + kOperatorsAt + 128, 51);
        curveOperator(kOperatorsAt + 136, 100, 2, 1.0f, -1.0f);
        // Integrate under one constant force (0, -10, 0).
        SetEffectU32(b + kMotionAt, 24);
        SetEffectU32(b + kMotionAt + 16, 1);
        SetEffectU32(b + kMotionAt + 20, kForceAt - kMotionAt - 20);
        SetEffectU32(b + kForceAt, 32);
        SetEffectF32(b + kForceAt + 20, -10.0f);
    }
    // The block's bytes uploaded again after a test changed them; the particle storage
    // made again for a particle of `particleSize` bytes, to be initialised.
    void Reupload(std::uint32_t particleSize) {
        ReleaseRefLocked(blockBuffer);
        ReleaseRefLocked(particles);
        blockBuffer = gfx->CreateRawBuffer(bytes.data(), bytes.size(), 0, 8, false);
        particles = gfx->CreateRawBuffer(nullptr, particleSize * kCapacity + ge::kCounterBytes, 0, 136, true);
        ASSERT_TRUE(blockBuffer && particles);
        SetElementPointer(Element(), element::kGpuParticleBuffer, particles);
        SetEffectU32(Element() + element::kFlags, element::kFlagGpu | element::kFlagGpuReinit);
        SetEffectU32(Element() + ge::kRingPosition, 0);
    }
    // A pattern of four frames side by side, frame k at u from k / 4 to (k + 1) / 4.
    void AddPattern(std::uint32_t mode, float rate) {
        std::uint8_t* b = bytes.data();
        SetEffectU32(Element() + 512, kPatternAt - kElementAt - 512);
        SetEffectU32(b + kPatternAt, mode);
        SetEffectF32(b + kPatternAt + 8, rate);
        SetEffectU32(b + kPatternAt + 12, 4);
        for (std::uint32_t k = 0; k < 4; ++k) {
            SetEffectF32(b + kPatternAt + 16 + 16 * k, 0.25f * static_cast<float>(k));
            SetEffectF32(b + kPatternAt + 24 + 16 * k, 0.25f * static_cast<float>(k + 1));
            SetEffectF32(b + kPatternAt + 28 + 16 * k, 1.0f);
        }
    }
    // From (5, 6, -20) towards the emitter at (5, 6, 7).
    static CEffectCamera FacingCamera() {
        S_CAMERA view;
        view.eye = {5, 6, -20, 1};
        view.target = {5, 6, 7, 1};
        view.nearDistance = 1.0f;
        view.farDistance = 100.0f;
        CEffectCamera camera;
        camera.SetFromCamera(&view);
        return camera;
    }
    // The stages recorded in one frame around the block buffer, and replayed.
    template <typename Record>
    void Frame(Record record) {
        gpublockframe::RecordBlockFrame(gfx, blockBuffer, record);
    }
    void Update(float dt) {
        GpuParticleRecordPass(Element(), dt, 2);
        hair::PutComputeUav(gfx, 1, counter);
        GpuParticleRecordPass(Element(), dt, 3);
        hair::PutComputeUav(gfx, 1, nullptr);
    }
    static std::vector<std::uint32_t> Words(CDX11Buffer* buffer) { return gpublockframe::ReadBack<std::uint32_t>(buffer); }
    // Word at byte o of particle i.
    static std::uint32_t At(const std::vector<std::uint32_t>& w, std::uint32_t o, std::uint32_t i) {
        return w[(o / 4) * kCapacity + i];
    }
    static float F(std::uint32_t w) { return GfxBitsFloat(w); }

    CDX11GPUParticleShaderManager* manager = nullptr;
    CDX11Buffer *blockBuffer = nullptr, *particles = nullptr, *work = nullptr, *counter = nullptr;
    std::vector<std::uint8_t> bytes;
};

TEST_F(GpuParticleGl, EmittedParticlesAgeMoveCountExpandAndDie) {
    std::uint8_t* e = Element();
    SetEffectU32(e + ge::kRingPosition, 60);
    AddGpuEmission(e, bytes.data() + kEmitterAt, bytes.data() + kSourceAt, 10);
    Frame([&] {
        ASSERT_EQ(GpuParticleRecordPass(e, 0.1f, 0), 1);
        ASSERT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 1);
        Update(0.1f);
    });
    EXPECT_EQ(EffectU32(e + ge::kRingPosition), 6u);
    std::vector<std::uint32_t> w = Words(particles);
    ASSERT_EQ(w.size(), (kSize * kCapacity + ge::kCounterBytes) / 4);
    for (std::uint32_t i = 0; i < kCapacity; ++i) {
        const bool born = i >= 60 || i < 6;
        EXPECT_EQ((At(w, 4, i) & 0x40000u) != 0, born) << "slot " << i;
        if (!born) continue;
        EXPECT_FLOAT_EQ(F(At(w, 108, i)), 0.1f) << i;
        // age / life 0.2: width 0.5 + 0.2; alpha 1 - smoothstep(0.2) = 0.896 -> byte 228.
        EXPECT_FLOAT_EQ(F(At(w, 52, i)), 0.7f) << i;
        EXPECT_EQ(At(w, 48, i), kFadedColour) << i;
        // v = F dt / 1 = (0, -1, 0); p = (5, 6, 7) + v dt.
        EXPECT_FLOAT_EQ(F(At(w, 116, i)), -1.0f) << i;
        EXPECT_FLOAT_EQ(F(At(w, 80, i)), 5.0f) << i;
        EXPECT_FLOAT_EQ(F(At(w, 84, i)), 5.9f) << i;
        EXPECT_FLOAT_EQ(F(At(w, 88, i)), 7.0f) << i;
    }
    EXPECT_EQ(Words(counter)[0], 10u) << "live particles counted";

    // The view from (5, 6, -20) towards them: ten quads of six vertices.
    CEffectCamera camera = FacingCamera();
    Frame([&] {
        ASSERT_EQ(GpuParticlePrepare(e, &camera, 0), 1);
        ASSERT_EQ(GpuParticlePrepare(e, &camera, 1), 1);
    });
    w = Words(particles);
    EXPECT_EQ(w[kSize * kCapacity / 4], 60u) << "vertex count";
    EXPECT_EQ(w[kSize * kCapacity / 4 + 1], 1u) << "instance count";
    const std::vector<std::uint32_t> v = Words(work);
    float lowest = 1e9f, highest = -1e9f;
    for (std::uint32_t k = 0; k < 60; ++k) {
        EXPECT_EQ(v[8 * k + 3], GfxFloatBits(1.0f)) << "the w the programs read, vertex " << k;
        EXPECT_EQ(v[8 * k + 4], kFadedColour) << "word A of vertex " << k;
        lowest = std::fmin(lowest, F(v[8 * k + 1]));
        highest = std::fmax(highest, F(v[8 * k + 1]));
    }
    EXPECT_NEAR(lowest, 4.9f, 1e-4f) << "half the height below the centre";
    EXPECT_NEAR(highest, 6.9f, 1e-4f);

    // The vertices drawn from the indirect arguments through the default effect shader,
    // additively over a white texel: ten overlapping quads saturate the view's centre.
    CDX11DefaultEffectShader shader;
    ASSERT_TRUE(shader.CreatePrograms(gfx));
    const std::vector<std::uint8_t> white(64 * 64 * 4, 255);
    S_TEXTURE_BINDING texel;
    MakeTexture(64, 64, white.data(), texel);
    const S_VERTEX_ELEMENT elements[4] = {{0, 0, 3, 0, 0, 0}, {0, 16, 14, 0, 10, 0}, {0, 20, 14, 0, 10, 1}, {0, 24, 1, 0, 5, 0}};
    CDX11VertexDeclaration* quads = gfx->CreateVertexDeclaration(elements, 4);
    ASSERT_NE(quads, nullptr);
    EffectDrawContext draw{gfx, &texel, {}};
    for (std::uint32_t& b : draw.blendWords) b = 0x00114400u; // source x alpha + destination
    S_EFFECT_SCENE scene;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) scene.transform[4 * r + c] = camera.viewProjection.m[c][r];
    const S_EFFECT_FOG noFog{{0, 0, 0, 1}, 0, 0.0f, 1.0f};
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF101018u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    Raw({GfxWord(kGfxSetBlendEnable, 0x100u), GfxWord(kGfxSetDepthTest, 0)});
    gfx->m_states.SetBlendEnable(0, true);
    gfx->m_states.SetDepthTest(false);
    RecordCullMode(gfx, 1); // none, as the draw context draws GPU elements
    gfx->SetVertexDeclaration(quads);
    gfx->SetVertexStream(0, work->m_vertexStream, 32, 0);
    ASSERT_TRUE(shader.Begin(draw, scene, noFog, nullptr, nullptr, 0));
    ASSERT_TRUE(shader.SetPass(draw, 0));
    shader.DrawItem(draw, EffectDrawItem{3, kSize * kCapacity, nullptr, 0, particles});
    shader.EndPass(draw);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    shader.ReleasePrograms(nullptr);
    ReleaseRefLocked(quads);
    const std::uint8_t* centre = image.data() + (std::size_t{height / 2} * width + width / 2) * 4;
    EXPECT_GE(centre[0], 250);
    EXPECT_GE(centre[1], 250);
    EXPECT_GE(centre[2], 250);
    EXPECT_EQ(image[0], 24) << "the clear colour outside the quads";

    // Past their life of 0.5 s every particle dies and none is counted.
    Frame([&] { Update(0.5f); });
    w = Words(particles);
    for (std::uint32_t i = 0; i < kCapacity; ++i) EXPECT_EQ(At(w, 4, i) & 0x40000u, 0u) << i;
    EXPECT_EQ(Words(counter)[0], 10u) << "the count is cleared by the effect's own pass, not here";
}

// The same element stepped sixty times at 60 steps a second on the GPU and by the CPU's
// own particle step, from the particles as they were born at the emitter's fixed point
// with no random range: the ages, the grown widths, the faded colours, the velocities
// and the positions under the force agree within 1e-4 (an error of a step, the age
// advanced twice or the force applied after the move, shows long before the 60th).
TEST_F(GpuParticleGl, SixtyStepsOnTheGpuAgreeWithTheCpusParticleStep) {
    constexpr float kDt = 1.0f / 60.0f;
    constexpr std::uint32_t kBorn = 10, kMassSize = 160, kMassAt = 128;
    std::uint8_t* e = Element();
    std::uint8_t* t = bytes.data() + kTemplateAt;
    SetEffectF32(t + 104, 2.0f); // a life past the second stepped
    // The gravity the CPU reads scales by a mass its particles carry (2: the fall is the same).
    SetEffectU32(t, kMassSize);
    SetEffectF32(t + kMassAt, 2.0f);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 28, kMassAt);
    Reupload(kMassSize);
    AddGpuEmission(e, bytes.data() + kEmitterAt, bytes.data() + kSourceAt, kBorn);
    Frame([&] {
        ASSERT_EQ(GpuParticleRecordPass(e, kDt, 0), 1);
        ASSERT_EQ(GpuParticleRecordPass(e, kDt, 1), 1);
    });
    const std::vector<std::uint32_t> born = Words(particles);
    for (int step = 0; step < 60; ++step) Frame([&] { Update(kDt); });
    const std::vector<std::uint32_t> stepped = Words(particles);
    for (std::uint32_t i = 0; i < kBorn; ++i) {
        // The CPU's record of the particle: the GPU's words, without the pool's links.
        std::vector<std::uint8_t> particle(kMassSize, 0);
        for (std::uint32_t o = 0; o < kMassSize; o += 4) SetEffectU32(particle.data() + o, At(born, o, i));
        std::memset(particle.data() + 8, 0, 16);
        for (int step = 0; step < 60; ++step) ElementOps(e).updateParticle(e, particle.data(), kDt);
        ASSERT_NE(At(stepped, 4, i) & 0x40000u, 0u) << "slot " << i << " lives on the GPU";
        ASSERT_NE(EffectU32(particle.data() + 4) & 0x40000u, 0u) << "slot " << i << " lives on the CPU";
        EXPECT_EQ(At(stepped, 48, i), EffectU32(particle.data() + 48)) << "the faded colour, slot " << i;
        for (std::uint32_t o = 32; o < kMassSize; o += 4) {
            if (o == 48 || At(stepped, o, i) == EffectU32(particle.data() + o)) continue;
            const float cpu = EffectF32(particle.data() + o);
            EXPECT_NEAR(F(At(stepped, o, i)), cpu, 1e-4f * (1.0f + std::fabs(cpu))) << "slot " << i << " at " << o;
        }
        // What the agreement is about: a second of age, a grown width, a fall under the force.
        EXPECT_NEAR(EffectF32(particle.data() + 108), 1.0f, 1e-4f);
        EXPECT_NEAR(EffectF32(particle.data() + 52), 1.0f, 1e-4f) << "0.5 + age / life";
        EXPECT_NEAR(EffectF32(particle.data() + 116), -10.0f, 1e-3f);
        EXPECT_LT(EffectF32(particle.data() + 84), 1.5f) << "fallen about 5 m from 6";
    }
}

TEST_F(GpuParticleGl, TheThirdStageShowsThePatternFrameOfEachMode) {
    struct Case {
        std::uint32_t mode;
        float rate;
        float position; // the template's pattern position
        std::uint32_t speeds;
        float rect[4];
        float storedPosition;
    };
    // Age 0.25 of life 0.5 in every case.
    const Case cases[] = {
        {0, 1.0f, 0.0f, 0, {0, 0, 1, 1}, 0.0f},                     // keeps the template's rectangle
        {2, 4.0f, 0.0f, 0, {0.5f, 0, 0.75f, 1}, 0.0f},              // 4 x 0.25 / 0.5: frame 2
        {3, 2.0f, 5.0f, 0, {0.75f, 0, 1, 1}, 6.0f},                 // position 6 of 8, frame 6 / 2
        {4, 1.0f, 2.0f, 512u | (0xFC00u << 16), {0.625f, -0.25f, 0.875f, 0.75f}, 2.0f}, // frame 2 scrolled by (1/8, -1/4)
    };
    SetEffectU32(Element() + 520, 0); // the fade operator writes the pattern position word
    for (const Case& c : cases) {
        AddPattern(c.mode, c.rate);
        SetEffectU32(bytes.data() + kPatternAt + 8, c.mode == 4 ? c.speeds : GfxFloatBits(c.rate));
        SetEffectF32(bytes.data() + kTemplateAt + 100, c.position);
        Reupload(kSize);
        AddGpuEmission(Element(), bytes.data() + kEmitterAt, bytes.data() + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(Element(), 0.25f, 0);
            GpuParticleRecordPass(Element(), 0.25f, 1);
            Update(0.25f);
            ASSERT_EQ(GpuParticleRecordPass(Element(), 0.25f, 4), 1);
        });
        const std::vector<std::uint32_t> w = Words(particles);
        ASSERT_NE(At(w, 4, 0) & 0x40000u, 0u) << c.mode;
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(F(At(w, 64 + 4 * k, 0)), c.rect[k]) << c.mode << " " << k;
        EXPECT_FLOAT_EQ(F(At(w, 100, 0)), c.storedPosition) << c.mode;
    }
}

// Each force kind of an integrating motion on a particle of mass 2 and drag 0.5 moving
// at (2, 0, 0): one step of 0.1 s, v += F dt / m.
TEST_F(GpuParticleGl, TheForcesMoveAsTheirKindsSay) {
    constexpr std::uint32_t kHeavySize = 144;
    std::uint8_t* e = Element();
    std::uint8_t* t = bytes.data() + kTemplateAt;
    SetEffectU32(t, kHeavySize);
    SetEffectF32(t + 112, 2.0f);
    SetEffectF32(t + 128, 2.0f);
    SetEffectF32(t + 132, 0.5f);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 28, 128);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 29, 132);
    struct Case {
        std::uint32_t kind;
        float value; // the force's y (gravity, constant) or its speed bias (speed drag)
        float vx, vy;
    };
    const Case cases[] = {
        {0, -10.0f, 2.0f, -1.0f},        // gravity: m g, so g dt whatever the mass
        {1, -10.0f, 2.0f, -0.5f},        // a constant force: F dt / m
        {2, 0.0f, 1.95f, 0.0f},          // linear drag: -k v
        {10, 0.0f, 1.9512195f, 0.0f},    // stable drag: -v k m / (k dt + m)
        {12, 1.0f, 1.8604651f, 0.0f},    // speed drag: r = (|v| + b) k, -v r m / (b m + r dt)
    };
    for (const Case& c : cases) {
        std::uint8_t* force = bytes.data() + kForceAt;
        std::memset(force + 16, 0, 16);
        SetEffectU32(force + 4, c.kind);
        SetEffectF32(force + (c.kind == 12 ? 16 : 20), c.value);
        Reupload(kHeavySize);
        AddGpuEmission(e, bytes.data() + kEmitterAt, bytes.data() + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(e, 0.1f, 0);
            GpuParticleRecordPass(e, 0.1f, 1);
            Update(0.1f);
        });
        const std::vector<std::uint32_t> w = Words(particles);
        EXPECT_NEAR(F(At(w, 112, 0)), c.vx, 1e-5f) << c.kind;
        EXPECT_NEAR(F(At(w, 116, 0)), c.vy, 1e-5f) << c.kind;
        EXPECT_NEAR(F(At(w, 80, 0)), 5.0f + c.vx * 0.1f, 1e-5f) << "moved by the new velocity, kind " << c.kind;
    }
}

// The field forces and the advecting motion against the CPU's own motion code on the
// same block and the same particle: each force kind over a field at the position (and
// one composite by the field frame) of a composite force field behind a turned and
// moved tracker, with one child of each kind the GPU evaluates (the two noise kinds read
// the lattices the effect engine binds at slots 125 to 127). The per-axis drag (14)
// rides along: it shares its body with the per-axis wind.
TEST_F(GpuParticleGl, TheFieldForcesAndTheAdvectionMoveAsTheCpuMovesThem) {
    constexpr std::uint32_t kFieldSize = 208;
    constexpr std::uint32_t kFieldAt = 4096, kCompositeAt = 4160, kTrackerAt = 4352, kChildAt = 4608;
    bytes.resize(8192, 0);
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = Element();
    std::uint8_t* t = b + kTemplateAt;
    SetEffectU32(t, kFieldSize);
    SetEffectF32(t + 112, 2.0f);
    SetEffectF32(t + 116, 0.5f);
    SetEffectF32(t + 128, 2.0f);  // mass
    SetEffectF32(t + 132, 0.5f);  // drag
    SetEffectF32(t + 136, 1.5f);  // strength
    for (std::uint32_t k = 0; k < 4; ++k) SetEffectF32(t + 144 + 20 * k, 1.0f); // the frames: identity
    for (const auto& [id, at] : {std::pair{28u, 128u}, {29u, 132u}, {30u, 136u}, {7u, 144u}, {8u, 144u}, {13u, 144u}})
        SetEffectU32(e + element::kAttributeOffsets + 4 * id, at);
    const auto link = [&](std::uint32_t field, std::uint32_t target) { SetEffectU32(b + field, target - field); };
    const auto put = [&](std::uint32_t at, std::initializer_list<float> values) {
        for (float v : values) SetEffectF32(b + at, v), at += 4;
    };
    // The composite: its tracker turns a quarter about z and moves by (1, 1, 0).
    SetEffectU32(b + kCompositeAt + 4, 0);
    link(kCompositeAt + 32, kTrackerAt);
    put(kTrackerAt + 16, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1});
    put(kTrackerAt + 80, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1});
    SetEffectU32(b + kCompositeAt + 44, 1);
    link(kCompositeAt + 48, kChildAt);
    const auto child = [&](std::int32_t kind) {
        std::memset(b + kChildAt, 0, 256);
        SetEffectU32(b + kChildAt + 4, static_cast<std::uint32_t>(kind));
        put(kChildAt + 32, {1, 2, 3, 0, 0, 0.6f, 0.8f, 0});
        if (kind == 1) put(kChildAt + 32, {0.5f, -1, 2, 0});
        if (kind == 2) put(kChildAt + 64, {0.5f, 3});
        if (kind == 3 || kind == 4 || kind == 6) put(kChildAt + 96, {0.25f, 3});
        if (kind == 5) put(kChildAt + 64, {0.3f, -0.2f, 0.5f, 0}), put(kChildAt + 128, {0.25f, 3});
        if (kind == 9) put(kChildAt + 96, {0.25f, 3, -1, 0.5f});
        if (kind == 7 || kind == 8) {
            // The field's own time 0.75 from its origin 0 by the scale 0.5; amplitude 1.5,
            // two octaves; the vector noise over x, y and time.
            put(kChildAt + 16, {0.75f});
            put(kChildAt + 96, {1.5f, 0.5f});
            SetEffectU32(b + kChildAt + 104, 2);
            SetEffectU32(b + kChildAt + 108, 0xB);
        }
    };
    const auto fieldObject = [&](std::int32_t kind) {
        std::memset(b + kFieldAt, 0, 64);
        SetEffectU32(b + kFieldAt + 4, static_cast<std::uint32_t>(kind));
        if (kind == 0) {
            link(kFieldAt + 16, kCompositeAt);
        } else { // composite A: one shape at the position, one at the spawn point turned by the frame
            SetEffectU32(b + kFieldAt + 16, 1);
            SetEffectU32(b + kFieldAt + 20, 2);
            link(kFieldAt + 24, kCompositeAt);
            link(kFieldAt + 28, kCompositeAt);
        }
    };
    struct Case {
        std::int32_t motion, force, child, field;
    };
    std::vector<Case> cases;
    for (std::int32_t force : {3, 4, 5, 6, 7, 8, 11, 13, 14, 16}) cases.push_back({0, force, 2, 0});
    for (std::int32_t c : {1, 3, 4, 5, 6, 7, 8, 9}) cases.push_back({0, 8, c, 0});
    cases.push_back({0, 5, 9, 5});
    cases.push_back({1, 0, 6, 0});
    cases.push_back({1, 0, 2, 5});
    std::uint8_t* force = b + kForceAt;
    ASSERT_TRUE(AcquireNoiseBuffers(gfx));
    CDX11Buffer* const tables[3] = {NoisePermutationBuffer(), NoiseValueBuffer(), NoiseVectorBuffer()};
    for (const Case& c : cases) {
        child(c.child);
        fieldObject(c.field);
        SetEffectU32(b + kMotionAt + 4, static_cast<std::uint32_t>(c.motion));
        std::memset(force, 0, 48);
        SetEffectU32(force + 4, static_cast<std::uint32_t>(c.force));
        const bool late = c.force == 13 || c.force == 16;
        link(kForceAt + (late ? 32 : 16), kFieldAt);
        if (c.force == 13) SetEffectF32(force + 16, 1.0f);
        if (c.force == 14 || c.force == 16) put(kForceAt + 16, {0.5f, 1.0f, 2.0f});
        if (c.motion == 1) link(kMotionAt + 16, kFieldAt);
        else SetEffectU32(b + kMotionAt + 16, 1), link(kMotionAt + 20, kForceAt);
        Reupload(kFieldSize);
        AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(e, 0.1f, 0);
            GpuParticleRecordPass(e, 0.1f, 1);
        });
        const std::vector<std::uint32_t> born = Words(particles);
        Frame([&] {
            for (std::uint32_t k = 0; k < 3; ++k) hair::PutBufferView(gfx, 5, 125 + k, tables[k]);
            Update(0.1f);
            for (std::uint32_t k = 0; k < 3; ++k) hair::PutBufferView(gfx, 5, 125 + k, nullptr);
        });
        const std::vector<std::uint32_t> moved = Words(particles);
        // The CPU form on the particle as it was born.
        std::vector<std::uint8_t> particle(kFieldSize);
        for (std::uint32_t o = 0; o < kFieldSize; o += 4) SetEffectU32(particle.data() + o, At(born, o, 0));
        ApplyMotionObject(b + kMotionAt, e, particle.data(), 0.1f);
        for (std::uint32_t o : {80u, 84u, 88u, 112u, 116u, 120u}) {
            const float cpu = EffectF32(particle.data() + o);
            EXPECT_NEAR(F(At(moved, o, 0)), cpu, 1e-4f * (1.0f + std::fabs(cpu)))
                << "motion " << c.motion << " force " << c.force << " child " << c.child << " field " << c.field
                << " at " << o;
        }
        if (c.motion == 1 || c.force != 8) continue;
        EXPECT_NE(EffectF32(particle.data() + 112), 2.0f) << "the field pushed, child " << c.child;
    }
    ReleaseNoiseBuffers();
}

// The noise force reads the lattices the effect engine binds at slots 125 to 127: two
// octaves of the vector noise at age x time scale, offset by the permutation of the
// particle's slot, times the strength, against the CPU's motion code on the same
// particle (its index attribute holding that permutation entry). Slots 0 and 5 of the
// ring give different offsets.
TEST_F(GpuParticleGl, TheNoiseForceMovesByTheLatticesAtTheParticlesAgeAndIndex) {
    constexpr std::uint32_t kNoiseSize = 160, kIndexAt = 140;
    ASSERT_TRUE(AcquireNoiseBuffers(gfx));
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = Element();
    std::uint8_t* t = b + kTemplateAt;
    SetEffectU32(t, kNoiseSize);
    SetEffectF32(t + 112, 2.0f);
    SetEffectF32(t + 128, 2.0f); // mass
    for (const auto& [id, at] : {std::pair{3u, 108u}, {28u, 128u}, {57u, kIndexAt}})
        SetEffectU32(e + element::kAttributeOffsets + 4 * id, at);
    std::uint8_t* force = b + kForceAt;
    std::memset(force, 0, 48);
    SetEffectU32(force + 4, 9);
    SetEffectU32(force + 16, 2);     // octaves
    SetEffectF32(force + 20, 3.0f);  // time scale: x = 0.3 after the first step
    SetEffectF32(force + 24, 40.0f); // strength
    Reupload(kNoiseSize);
    AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 6);
    Frame([&] {
        GpuParticleRecordPass(e, 0.1f, 0);
        GpuParticleRecordPass(e, 0.1f, 1);
    });
    const std::vector<std::uint32_t> born = Words(particles);
    CDX11Buffer* const tables[3] = {NoisePermutationBuffer(), NoiseValueBuffer(), NoiseVectorBuffer()};
    Frame([&] {
        for (std::uint32_t k = 0; k < 3; ++k) hair::PutBufferView(gfx, 5, 125 + k, tables[k]);
        Update(0.1f);
        for (std::uint32_t k = 0; k < 3; ++k) hair::PutBufferView(gfx, 5, 125 + k, nullptr);
    });
    const std::vector<std::uint32_t> moved = Words(particles);
    float pushed[2][3] = {};
    for (std::uint32_t slot : {0u, 5u}) {
        // The CPU form on the particle as it was born, aged by the first stage's step.
        std::vector<std::uint8_t> particle(kNoiseSize);
        for (std::uint32_t o = 0; o < kNoiseSize; o += 4) SetEffectU32(particle.data() + o, At(born, o, slot));
        SetEffectF32(particle.data() + 108, EffectF32(particle.data() + 108) + 0.1f);
        SetEffectU32(particle.data() + kIndexAt, NoisePermutation[slot]);
        ApplyMotionObject(b + kMotionAt, e, particle.data(), 0.1f);
        for (std::uint32_t c = 0; c < 3; ++c) {
            const float cpu = EffectF32(particle.data() + 112 + 4 * c);
            EXPECT_NEAR(F(At(moved, 112 + 4 * c, slot)), cpu, 1e-4f * (1.0f + std::fabs(cpu))) << "slot " << slot << " axis " << c;
            EXPECT_NEAR(F(At(moved, 80 + 4 * c, slot)), EffectF32(particle.data() + 80 + 4 * c), 1e-4f)
                << "moved by the new velocity, slot " << slot << " axis " << c;
            pushed[slot == 0 ? 0 : 1][c] = F(At(moved, 112 + 4 * c, slot)) - (c == 0 ? 2.0f : 0.0f);
        }
    }
    EXPECT_GT(std::fabs(pushed[0][0]) + std::fabs(pushed[0][1]) + std::fabs(pushed[0][2]), 0.05f) << "the noise pushed";
    EXPECT_NE(pushed[0][1], pushed[1][1]) << "each slot draws its own noise";
    ReleaseNoiseBuffers();
}

// The spawn parameters (operation 5) from the emission source's expressions: a
// constant, a random range, a field of the emitter times a constant, an absent one
// (its neutral value) and the member that is always 1.
TEST_F(GpuParticleGl, SpawnParametersComeFromTheSourcesSimpleExpressions) {
    constexpr std::uint32_t kSpawnSize = 160;
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = Element();
    SetEffectU32(b + kTemplateAt, kSpawnSize);
    const std::uint32_t attributes[5][2] = {{28, 128}, {4, 132}, {29, 136}, {30, 140}, {41, 144}};
    for (const auto& a : attributes) SetEffectU32(e + element::kAttributeOffsets + 4 * a[0], a[1]);
    const std::uint32_t members[5] = {1, 0, 2, 3, 5};
    SetEffectU32(b + kProgramAt, 7);
    for (std::uint32_t k = 0; k < 5; ++k) SetEffectU32(b + kProgramAt + 12 + 4 * k, 5u | (members[k] << 16));
    const auto expression = [&](std::uint32_t field, std::uint32_t at, std::initializer_list<std::uint32_t> code) {
        SetEffectU32(b + kSourceAt + field, at - (kSourceAt + field));
        std::uint32_t word = at + 12;
        for (std::uint32_t c : code) SetEffectU32(b + word, c), word += 4;
    };
    expression(64, 3300, {0, GfxFloatBits(3.0f)});                             // mass: 3
    expression(68, 3340, {2, GfxFloatBits(1.0f), GfxFloatBits(0.5f)});         // 1 +- 0.5
    expression(72, 3380, {13, 1, 300, 0, GfxFloatBits(4.0f)});                 // emitter field x 4
    SetEffectF32(b + kEmitterAt + 300, 0.25f);
    Reupload(kSpawnSize);
    AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 8);
    Frame([&] { GpuParticleRecordPass(e, 0.0f, 0), GpuParticleRecordPass(e, 0.0f, 1); });
    const std::vector<std::uint32_t> w = Words(particles);
    bool varied = false;
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(F(At(w, 128, i)), 3.0f) << i;
        const float ranged = F(At(w, 132, i));
        EXPECT_GE(ranged, 0.5f) << i;
        EXPECT_LE(ranged, 1.5f) << i;
        varied = varied || ranged != F(At(w, 132, 0));
        EXPECT_FLOAT_EQ(F(At(w, 136, i)), 1.0f) << i;
        EXPECT_FLOAT_EQ(F(At(w, 140, i)), 0.0f) << "no expression: 0, " << i;
        EXPECT_FLOAT_EQ(F(At(w, 144, i)), 1.0f) << i;
    }
    EXPECT_TRUE(varied) << "each particle draws its own value";
}

// Collision with the scene's depth: a 4 x 4 depth texture holding the linear depth 128
// of 255 (format 7: -(100 x 128 / 255 + 1 / 101), 50.206 units ahead) and a G-buffer
// normal layer facing the camera (world normal (0, 0, 1) as n / 2 + 1/2), seen from the
// origin along -z with view = world. A particle 51 units ahead lies within the
// thickness 2 behind the surface.
TEST_F(GpuParticleGl, DepthCollisionKillsAndBouncesWithinTheThicknessBehindTheSurface) {
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = Element();
    const auto flat = [&](std::uint8_t r, std::uint8_t g, std::uint8_t bl, std::uint8_t a) {
        CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
        if (!texture) return texture;
        void* bits = nullptr;
        const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
        for (std::uint32_t y = 0; bits && y < 4; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                std::uint8_t* texel = static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x;
                texel[0] = r, texel[1] = g, texel[2] = bl, texel[3] = a;
            }
        texture->UnlockRect(0);
        return texture;
    };
    CDX11Texture* depth = flat(128, 128, 128, 128);
    CDX11Texture* normal = flat(128, 128, 255, 255); // (0, 0, 1) within a byte's step
    ASSERT_TRUE(depth && normal);
    S_CAMERA camera;
    camera.nearDistance = 1.0f;
    camera.farDistance = 101.0f;
    camera.view = Matrix44{};
    camera.viewProjection = Matrix44{};
    for (int k = 0; k < 4; ++k) camera.view.m[k][k] = 1.0f;
    camera.viewProjection.m[0][0] = camera.viewProjection.m[1][1] = 1.0f;
    camera.viewProjection.m[2][2] = -1.0f;
    camera.viewProjection.m[2][3] = -1.0f; // w = -z: the points ahead have w > 0
    camera.viewProjection.m[3][2] = -2.0f;
    manager->SetDepthBuffer(depth, normal, &camera, 7, nullptr, nullptr, false);
    ReleaseRefLocked(depth);
    ReleaseRefLocked(normal);

    constexpr std::uint32_t kProxyAt = 3968;
    SetEffectU32(e + 544, kProxyAt - kElementAt - 544);
    SetEffectF32(b + kProxyAt + 8, 0.5f);  // restitution
    SetEffectF32(b + kProxyAt + 12, 0.0f); // friction
    SetEffectF32(b + kProxyAt + 32, 2.0f); // thickness
    struct Case {
        std::uint32_t mode;
        float z, vz, dt;
        bool alive;
        float newVz, newZ;
    };
    const Case cases[] = {
        {1, -51.0f, -10.0f, 0.1f, false, -10.0f, -51.0f}, // killed inside the thickness
        {1, -40.0f, -10.0f, 0.1f, true, -10.0f, -40.0f},  // in front of the surface
        {1, -53.0f, -10.0f, 0.1f, true, -10.0f, -53.0f},  // past the thickness
        {1, -51.0f, -10.0f, 0.0f, true, -10.0f, -51.0f},  // no time step, no collision
        {2, -51.0f, -10.0f, 0.1f, true, 5.0f, -50.0f},    // v - (e + 1) vn N; moved out by -vn N dt
        {2, -51.0f, 10.0f, 0.1f, true, 10.0f, -51.0f},    // already leaving the surface
    };
    for (const Case& c : cases) {
        SetEffectU32(b + kProxyAt + 4, c.mode);
        SetEffectF32(b + kEmitterAt + 176 + 48, 0.0f);
        SetEffectF32(b + kEmitterAt + 176 + 52, 0.0f);
        SetEffectF32(b + kEmitterAt + 176 + 56, c.z);
        SetEffectF32(b + kTemplateAt + 120, c.vz);
        Reupload(kSize);
        AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(e, c.dt, 0);
            GpuParticleRecordPass(e, c.dt, 1);
            EXPECT_EQ(GpuParticleRecordPass(e, c.dt, 5), 1);
        });
        const std::vector<std::uint32_t> w = Words(particles);
        EXPECT_EQ((At(w, 4, 0) & 0x40000u) != 0, c.alive) << c.mode << " " << c.z << " " << c.vz;
        EXPECT_NEAR(F(At(w, 120, 0)), c.newVz, 0.05f) << c.mode << " " << c.z << " " << c.vz;
        EXPECT_NEAR(F(At(w, 88, 0)), c.newZ, 0.01f) << c.mode << " " << c.z << " " << c.vz;
    }
    // The ground seen from above (the camera looks down -y; view x = world x, view y =
    // world -z): its G-buffer normal is the world's up (0, 1, 0), and a particle falling
    // onto it 51 units below bounces up. Read as a view normal from two channels the same
    // texel would be the view's up, the world's -z, across the fall: nothing would bounce.
    // A pixel no surface wrote (all 0) has no normal to bounce off.
    Matrix44 down{};
    down.m[0][0] = down.m[1][2] = down.m[3][3] = 1.0f;
    down.m[2][1] = -1.0f;
    camera.view = down;
    camera.viewProjection = Matrix44{};
    camera.viewProjection.m[0][0] = 1.0f;                                // world x -> clip x
    camera.viewProjection.m[2][1] = -1.0f;                               // world z -> clip -y
    camera.viewProjection.m[1][2] = camera.viewProjection.m[1][3] = -1.0f; // w = -view z = -y
    camera.viewProjection.m[3][2] = -2.0f;
    CDX11Texture* ground = flat(128, 255, 128, 255);
    CDX11Texture* unwritten = flat(0, 0, 0, 0);
    ASSERT_TRUE(ground && unwritten);
    SetEffectU32(b + kProxyAt + 4, 2);
    SetEffectF32(b + kTemplateAt + 120, 0.0f);
    for (CDX11Texture* layer : {ground, unwritten}) {
        manager->SetDepthBuffer(manager->DepthTexture(), layer, &camera, 7, nullptr, nullptr, false);
        SetEffectF32(b + kEmitterAt + 176 + 52, -51.0f);
        SetEffectF32(b + kEmitterAt + 176 + 56, 0.0f);
        SetEffectF32(b + kTemplateAt + 116, -10.0f);
        Reupload(kSize);
        AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(e, 0.1f, 0);
            GpuParticleRecordPass(e, 0.1f, 1);
            EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 5), 1);
        });
        const std::vector<std::uint32_t> w = Words(particles);
        const bool bounced = layer == ground;
        EXPECT_NEAR(F(At(w, 116, 0)), bounced ? 5.0f : -10.0f, 0.05f) << bounced;
        EXPECT_NEAR(F(At(w, 84, 0)), bounced ? -50.0f : -51.0f, 0.01f) << bounced;
        EXPECT_NEAR(F(At(w, 120, 0)), 0.0f, 0.1f) << bounced;
    }
    ReleaseRefLocked(ground);
    ReleaseRefLocked(unwritten);
    SetEffectF32(b + kTemplateAt + 116, 0.0f);

    // A bounce without the normal texture, and a collision without a proxy description,
    // record nothing.
    manager->SetDepthBuffer(manager->DepthTexture(), nullptr, &camera, 7, nullptr, nullptr, false);
    Frame([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 5), 0); });
    SetEffectU32(b + kProxyAt + 4, 1);
    Frame([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 5), 1); });
    SetEffectU32(e + 544, 0);
    Frame([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 5), 0); });
    manager->SetDepthBuffer(nullptr, nullptr, nullptr, 0, nullptr, nullptr, false);
}

// The particle area on the GPU: the emitted particle (world spawn (5, 6, 7)) tested at
// birth and by update stage 2 against a 4 x 4 x 4 box whose frame the world-to-area
// translation moves. Outside, kind 0 kills (at birth already), kind 4 wraps the point
// back in (local z -3 into the half size 2: mirrored to 1, world z 11); a sphere
// surface contains nothing; the test mask skips the tests its counter bits name.
TEST_F(GpuParticleGl, TheAreaKillsOrWrapsParticlesOutsideItsShapeAtBirthAndInStageTwo) {
    constexpr std::uint32_t kAreaAt = 4096;
    bytes.resize(kAreaAt + 1024, 0);
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = Element();
    SetEffectU32(e + 540, kAreaAt - kElementAt - 540);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 57, 64); // the test counter
    std::uint8_t* a = b + kAreaAt;
    const auto place = [&](float tz) {
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -6, tz, 1};
        for (std::uint32_t k = 0; k < 16; ++k) SetEffectF32(a + 320 + 4 * k, rows[k]);
    };
    for (std::uint32_t k = 0; k < 3; ++k) SetEffectF32(a + 384 + 80 + 4 * k, 4.0f);
    struct Case {
        std::int32_t areaKind, shapeKind;
        float tz;
        bool alive;
        float z;
    };
    const Case cases[] = {
        {0, 1, -7.0f, true, 7.0f},   // inside
        {0, 1, -10.0f, false, 7.0f}, // outside: dies at birth
        {4, 1, -10.0f, true, 11.0f}, // wrapped back in
        {2, 1, -10.0f, true, 7.0f},  // a flagging kind does nothing here
        {0, 3, -7.0f, false, 7.0f},  // a sphere surface holds nothing
    };
    for (const Case& c : cases) {
        SetEffectU32(a + 4, static_cast<std::uint32_t>(c.areaKind));
        SetEffectU32(a + 8, 0);
        SetEffectU32(a + 384 + 4, static_cast<std::uint32_t>(c.shapeKind));
        place(c.tz);
        Reupload(kSize);
        AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(e, 0.1f, 0);
            GpuParticleRecordPass(e, 0.1f, 1);
            EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 4), 1);
        });
        const std::vector<std::uint32_t> w = Words(particles);
        EXPECT_EQ((At(w, 4, 0) & 0x40000u) != 0, c.alive) << c.areaKind << " " << c.shapeKind << " " << c.tz;
        if (!c.alive) {
            EXPECT_EQ(At(w, 4, 0) >> 16, 0u) << "every flag cleared";
        }
        EXPECT_NEAR(F(At(w, 88, 0)), c.z, 1e-5f) << c.areaKind << " " << c.shapeKind << " " << c.tz;
    }

    // Mask 1: the birth test counts 0 and runs, stage 2 then skips at 1 and runs at 2.
    SetEffectU32(a + 4, 0);
    SetEffectU32(a + 8, 1);
    SetEffectU32(a + 384 + 4, 1);
    place(-7.0f);
    Reupload(kSize);
    AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 1);
    Frame([&] {
        GpuParticleRecordPass(e, 0.1f, 0);
        GpuParticleRecordPass(e, 0.1f, 1);
    });
    place(-10.0f);
    ReleaseRefLocked(blockBuffer);
    blockBuffer = gfx->CreateRawBuffer(bytes.data(), bytes.size(), 0, 8, false);
    ASSERT_NE(blockBuffer, nullptr);
    for (const bool alive : {true, false}) {
        Frame([&] { GpuParticleRecordPass(e, 0.1f, 4); });
        const std::vector<std::uint32_t> w = Words(particles);
        EXPECT_EQ((At(w, 4, 0) & 0x40000u) != 0, alive);
    }
    EXPECT_EQ(At(Words(particles), 64, 0), 3u) << "three tests counted";
}

// Screen emission over an 8 x 4 target: a source texture lit in its five left columns
// (times an amount of 2, a chance of at least 1) emits one particle a pixel there and
// none elsewhere, each at the world point the depth texture (128 / 255 everywhere)
// shows under its pixel. Clip = world x VP with VP scaling x by 2 and y by 4 and
// moving by (1, 2, 3), so pixel (x, y) lies at (x / 8 - 1, (-1 - y / 2) / 4,
// 128 / 255 - 3). The slots come from the counter, the amount is spent.
TEST_F(GpuParticleGl, ScreenEmissionEmitsWhereTheSourceIsLitAtTheDepthsWorldPoint) {
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = Element();
    const auto texture = [&](std::uint32_t w, std::uint32_t h, auto value) {
        CDX11Texture* t = gfx->CreateShaderTexture(w, h, 1, 0, 0);
        if (!t) return t;
        void* bits = nullptr;
        const std::uint32_t pitch = t->LockRect(&bits, 0, 1);
        for (std::uint32_t y = 0; bits && y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) std::memset(static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x, value(x), 4);
        t->UnlockRect(0);
        return t;
    };
    CDX11Texture* source = texture(8, 4, [](std::uint32_t x) { return x < 5 ? 255 : 0; });
    CDX11Texture* depth = texture(8, 4, [](std::uint32_t) { return 128; });
    CDX11Texture* target = gfx->CreateRenderTexture(8, 4, 1, 9, 0, 0);
    CDX11Texture* targetDepth = gfx->CreateRenderTexture(8, 4, 1, 5, 0, 0);
    ASSERT_TRUE(source && depth && target && targetDepth && target->m_surfaces && targetDepth->m_surfaces);
    S_CAMERA camera{};
    camera.viewProjection = Matrix44{{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
    SetEffectU32(b + kShapeAt + shape::kKind, TextureSource);
    // Whole-target mode: the texture spans the target, its depth range 0 to 1.
    SetTextureSource(b + kShapeAt, source, depth, &camera, 3, nullptr, nullptr, true, false);
    Reupload(kSize);
    AddGpuScreenEmission(e, b + kEmitterAt, b + kSourceAt, 1.5f);
    AddGpuScreenEmission(e, b + kEmitterAt, b + kSourceAt, 0.5f);
    Frame([&] {
        GpuParticleRecordPass(e, 0.1f, 0);
        CDX11Surface* colours[1] = {target->m_surfaces};
        ASSERT_TRUE(gfx->PushRenderTargetsWithDepth(colours, targetDepth->m_surfaces, 1, 1, 0x11, 0, 1.0f, 0));
        EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 1);
        gfx->PopRenderTargets(0);
    });
    EXPECT_EQ(EffectF32(e + ge::kPending), 0.0f);
    const std::vector<std::uint32_t> w = Words(particles);
    EXPECT_EQ(w[(kSize * kCapacity + 16) / 4], 20u) << "the counter";
    std::vector<int> seen(32, 0);
    std::uint32_t alive = 0;
    for (std::uint32_t i = 0; i < kCapacity; ++i) {
        if (!(At(w, 4, i) & 0x40000u)) continue;
        ++alive;
        const float x = (F(At(w, 80, i)) + 1.0f) * 8.0f, y = -(F(At(w, 84, i)) * 4.0f + 1.0f) * 2.0f;
        EXPECT_NEAR(F(At(w, 88, i)), 128.0f / 255.0f - 3.0f, 1e-5f) << i;
        const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
        EXPECT_NEAR(x, px, 1e-4f) << i;
        EXPECT_NEAR(y, py, 1e-4f) << i;
        if (px >= 0 && px < 8 && py >= 0 && py < 4) ++seen[py * 8 + px];
    }
    EXPECT_EQ(alive, 20u);
    for (int p = 0; p < 32; ++p) EXPECT_EQ(seen[p], p % 8 < 5 ? 1 : 0) << "pixel " << p % 8 << ", " << p / 8;

    // Without its depth texture the shape emits nothing, and the amount does not pile up.
    SetTextureSource(b + kShapeAt, source, nullptr, &camera, 3, nullptr, nullptr, true, false);
    AddGpuScreenEmission(e, b + kEmitterAt, b + kSourceAt, 2.0f);
    Frame([&] { EXPECT_EQ(GpuParticleRecordPass(e, 0.1f, 1), 0); });
    EXPECT_EQ(EffectF32(e + ge::kPending), 0.0f);
    ReleaseTextureSource(b + kShapeAt);
    for (CDX11Texture* t : {source, depth, target, targetDepth}) ReleaseRefLocked(t);
}

// The plane: emitted with its matrix at the emitter's tracker, aged in its own pattern
// state, its frame picked, and drawn along its matrix rows, turned towards the camera
// or not drawn at all by its orientation flags.
TEST_F(GpuParticleGl, PlanesEmitAgeShowTheirFrameAndDrawAlongTheirMatrix) {
    constexpr std::uint32_t kPlaneSize = 160;
    std::uint8_t* e = Element();
    std::uint8_t* t = bytes.data() + kTemplateAt;
    SetEffectU32(e + element::kKind, 2);
    SetEffectU32(t, kPlaneSize);
    SetEffectF32(t + 104, 0.0f); // the sprite's life word is the plane's second row here
    SetEffectF32(t + 152, 0.5f);
    SetEffectU32(e + 520, 0); // no operators, no motion: their fields are the sprite's
    SetEffectU32(e + element::kMotionLink, 0);
    for (std::uint32_t a : {6u, 9u, 10u}) SetEffectU32(e + element::kAttributeOffsets + 4 * a, 0xFFFFFFFFu);
    SetEffectU32(e + element::kAttributeOffsets + 4 * 5, 80);
    // Program: restart the clock, store the world matrix (member 8).
    SetEffectU32(bytes.data() + kProgramAt + 8, 1u | (8u << 16));
    AddPattern(1, 4.0f);
    const CEffectCamera camera = FacingCamera();
    struct Case {
        std::uint8_t drawFlags;
        std::uint32_t vertices;
        float firstCornerX;
    };
    // Bit 0 turns the first axis about the second towards the camera: (-1, 0, 0) here.
    for (const Case c : {Case{0x00, 6, 4.0f}, Case{0x01, 6, 6.0f}, Case{0x41, 0, 0.0f}}) {
        t[34] = c.drawFlags;
        Reupload(kPlaneSize);
        AddGpuEmission(e, bytes.data() + kEmitterAt, bytes.data() + kSourceAt, 1);
        CEffectCamera view = camera;
        Frame([&] {
            GpuParticleRecordPass(e, 0.25f, 0);
            ASSERT_EQ(GpuParticleRecordPass(e, 0.25f, 1), 1);
            Update(0.25f);
            ASSERT_EQ(GpuParticleRecordPass(e, 0.25f, 4), 1);
            ASSERT_EQ(GpuParticlePrepare(e, &view, 0), 1);
            ASSERT_EQ(GpuParticlePrepare(e, &view, 1), 1);
        });
        const std::vector<std::uint32_t> w = Words(particles);
        ASSERT_NE(At(w, 4, 0) & 0x40000u, 0u);
        EXPECT_FLOAT_EQ(F(At(w, 156, 0)), 0.25f) << "the plane's own clock";
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
        for (std::uint32_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(F(At(w, 80 + 4 * k, 0)), rows[k]) << k;
        EXPECT_FLOAT_EQ(F(At(w, 64, 0)), 0.25f) << "frame 1: 4 x 0.25";
        EXPECT_FLOAT_EQ(F(At(w, 72, 0)), 0.5f);
        EXPECT_EQ(w[kPlaneSize * kCapacity / 4], c.vertices) << int{c.drawFlags};
        if (c.vertices == 0) continue;
        const std::vector<std::uint32_t> v = Words(work);
        // Corner 0: the centre minus the first half axis plus the second, at (left, top).
        EXPECT_NEAR(F(v[0]), c.firstCornerX, 1e-5f) << int{c.drawFlags};
        EXPECT_NEAR(F(v[1]), 7.0f, 1e-5f);
        EXPECT_NEAR(F(v[2]), 7.0f, 1e-5f);
        EXPECT_EQ(v[4], kColour) << "the plain fill's colour word";
        EXPECT_FLOAT_EQ(F(v[6]), 0.25f);
        EXPECT_FLOAT_EQ(F(v[7]), 0.0f);
        float lowest = 1e9f, highest = -1e9f;
        for (std::uint32_t k = 0; k < 6; ++k) {
            lowest = std::fmin(lowest, F(v[8 * k + 1]));
            highest = std::fmax(highest, F(v[8 * k + 1]));
        }
        EXPECT_NEAR(lowest, 5.0f, 1e-5f);
        EXPECT_NEAR(highest, 7.0f, 1e-5f);
    }
    // The spawn axes: with the emitter's flag bit 7 the shape's rows (2 y, -3 x, z here)
    // normalised, without it the world's, whatever the shape's matrix.
    const float shapeRows[12] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0};
    for (std::uint32_t k = 0; k < 12; ++k) SetEffectF32(bytes.data() + kShapeAt + 16 + 4 * k, shapeRows[k]);
    for (const bool own : {true, false}) {
        SetEffectU32(bytes.data() + kEmitterAt + 4, own ? 0x80u : 0u);
        Reupload(kPlaneSize);
        AddGpuEmission(e, bytes.data() + kEmitterAt, bytes.data() + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(e, 0.25f, 0);
            ASSERT_EQ(GpuParticleRecordPass(e, 0.25f, 1), 1);
        });
        const std::vector<std::uint32_t> w = Words(particles);
        const float shaped[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
        for (std::uint32_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(F(At(w, 80 + 4 * k, 0)), own ? shaped[k] : world[k]) << own << k;
    }
}

// A plane's motion with rotation: the nested motion moves it, then the rotation object
// turns its frame as the CPU's does: an axis aligned with the velocity (or flipped when
// against it), the frame looking along the velocity (or aligned, when it moves along the
// frame's second axis only), a rigid body's gyroscopic step, inside the wrappers that
// write the world matrix from the frame, add the extra rotation, or turn about the pivot.
TEST_F(GpuParticleGl, APlanesRotationObjectTurnsItsFrameAsTheCpusDoes) {
    constexpr std::uint32_t kRotatingSize = 416, kRotationMotionAt = 4096, kChainAt = 4160;
    constexpr std::uint32_t kWorld = 80, kFrame = 160, kInverse = 224, kVelocity = 288, kSpin = 304, kPivot = 320,
                            kInertia = 336, kMass = 348, kExtra = 352;
    bytes.resize(8192, 0);
    std::uint8_t* b = bytes.data();
    std::uint8_t* e = Element();
    std::uint8_t* t = b + kTemplateAt;
    SetEffectU32(e + element::kKind, 2);
    SetEffectU32(t, kRotatingSize);
    SetEffectF32(t + 152, 10.0f); // the plane's life
    SetEffectU32(e + 520, 0);
    SetEffectU32(b + kProgramAt, 1); // only the clock: the template holds the frame
    for (std::uint32_t a = 0; a < element::kAttributeCount; ++a) SetEffectU32(e + element::kAttributeOffsets + 4 * a, 0xFFFFFFFFu);
    for (const auto& [id, at] : {std::pair{5u, kWorld}, {7u, kFrame}, {8u, kInverse}, {9u, kFrame + 48}, {10u, kVelocity},
                                 {11u, kSpin}, {15u, kPivot}, {16u, kInertia}, {28u, kMass}, {18u, kExtra}})
        SetEffectU32(e + element::kAttributeOffsets + 4 * id, at);
    const auto put = [&](std::uint8_t* at, std::initializer_list<float> values) {
        for (float v : values) SetEffectF32(at, v), at += 4;
    };
    const auto putMatrix = [&](std::uint8_t* at, const Matrix44& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) SetEffectF32(at + 16 * r + 4 * c, m.m[r][c]);
    };
    // A frame turned 0.7 rad about (1, 2, 3) at (5, 6, 7), its rigid inverse; the world
    // matrix somewhere else, so that writing it shows.
    Matrix44 frame, inverse, extra;
    const float axis[3] = {1, 2, 3}, yAxis[3] = {0, 1, 0};
    AxisAngleMatrix(&frame, axis, std::sin(0.7f), std::cos(0.7f));
    frame.m[3][0] = 5, frame.m[3][1] = 6, frame.m[3][2] = 7;
    Matrix44InverseOrthonormal(&inverse, &frame);
    AxisAngleMatrix(&extra, yAxis, std::sin(0.5f), std::cos(0.5f));
    putMatrix(t + kFrame, frame);
    putMatrix(t + kInverse, inverse);
    putMatrix(t + kExtra, extra);
    put(t + kWorld, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, -1, -2, -3, 1});
    put(t + kSpin, {1.0f, 2.0f, 0.5f, 0.25f});
    put(t + kPivot, {0.1f, 0.2f, -0.3f, 0.5f});
    put(t + kInertia, {0.02f, 0.05f, 0.08f, 1.0f});
    // Motion 9: the rotation at +16, the integrating motion under the block's gravity at +32.
    SetEffectU32(e + element::kMotionLink, kRotationMotionAt - kElementAt - element::kMotionLink);
    SetEffectU32(b + kRotationMotionAt, 48);
    SetEffectU32(b + kRotationMotionAt + 4, 9);
    SetEffectU32(b + kRotationMotionAt + 16, kChainAt - kRotationMotionAt - 16);
    SetEffectU32(b + kRotationMotionAt + 32, kMotionAt - kRotationMotionAt - 32);
    struct Case {
        std::vector<std::int32_t> chain; // outermost first
        std::uint8_t a, b, c;
        float velocity[3];
        float gravity;
        const char* what;
    };
    // The frame's row 1 reversed: the velocity against it.
    const float against[3] = {-2 * frame.m[1][0], -2 * frame.m[1][1], -2 * frame.m[1][2]};
    const Case cases[] = {
        {{6}, 1, 0, 2, {3, 4, 0}, -10, "align y"},
        {{16, 6}, 2, 1, 0, {1, -2, 3}, -10, "align z, the world from the frame"},
        {{6}, 1, 0, 2, {against[0], against[1], against[2]}, 0, "align y against the velocity: a flip"},
        {{17, 16, 7}, 0, 1, 2, {2, 1, -3}, -10, "look along x, world from the frame, extra rotation"},
        {{16, 7}, 0, 1, 2, {0, 3, 0}, 0, "look along a velocity along y only: aligned"},
        {{11, 16, 13}, 0, 1, 2, {0, 0, 0}, -10, "rigid body about the pivot"},
        {{13}, 0, 1, 2, {0, 0, 0}, -10, "rigid body"},
    };
    for (const Case& c : cases) {
        std::memset(b + kChainAt, 0, 256);
        std::uint32_t at = kChainAt;
        for (std::int32_t kind : c.chain) {
            SetEffectU32(b + at, kind == c.chain.back() ? 20 : 32);
            SetEffectU32(b + at + 4, static_cast<std::uint32_t>(kind));
            if (kind == c.chain.back()) {
                if (kind != 13) b[at + 16] = c.a, b[at + 17] = c.b, b[at + 18] = c.c; // 13: no torques
            } else {
                SetEffectU32(b + at + 16, 16); // the nested object 32 bytes on
                at += 32;
            }
        }
        put(t + kVelocity, {c.velocity[0], c.velocity[1], c.velocity[2], 0.0f});
        put(b + kForceAt + 16, {0.0f, c.gravity, 0.0f, 0.0f});
        Reupload(kRotatingSize);
        AddGpuEmission(e, b + kEmitterAt, b + kSourceAt, 1);
        Frame([&] {
            GpuParticleRecordPass(e, 0.1f, 0);
            GpuParticleRecordPass(e, 0.1f, 1);
        });
        const std::vector<std::uint32_t> born = Words(particles);
        Frame([&] { Update(0.1f); });
        const std::vector<std::uint32_t> moved = Words(particles);
        ASSERT_NE(At(moved, 4, 0) & 0x40000u, 0u) << c.what;
        std::vector<std::uint8_t> particle(kRotatingSize);
        for (std::uint32_t o = 0; o < kRotatingSize; o += 4) SetEffectU32(particle.data() + o, At(born, o, 0));
        ApplyMotionObject(b + kRotationMotionAt, e, particle.data(), 0.1f);
        for (std::uint32_t o = kWorld; o < kRotatingSize; o += 4) {
            if (o >= 144 && o < kFrame) continue; // the clock
            const float cpu = EffectF32(particle.data() + o);
            EXPECT_NEAR(F(At(moved, o, 0)), cpu, 1e-4f * (1.0f + std::fabs(cpu))) << c.what << " at " << o;
        }
        // What the CPU's result must show, so that agreeing means turning.
        const auto row = [&](std::uint32_t base, std::uint32_t r, std::uint32_t k) { return F(At(moved, base + 16 * r + 4 * k, 0)); };
        const auto was = [&](std::uint32_t base, std::uint32_t r, std::uint32_t k) { return F(At(born, base + 16 * r + 4 * k, 0)); };
        const std::int32_t inner = c.chain.back();
        if (inner == 6 && c.gravity != 0) {
            const float v[3] = {F(At(moved, kVelocity, 0)), F(At(moved, kVelocity + 4, 0)), F(At(moved, kVelocity + 8, 0))};
            const float lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            float along = 0;
            for (std::uint32_t k = 0; k < 3; ++k) along += row(kFrame, c.a, k) * v[k] / lv;
            EXPECT_NEAR(along, 1.0f, 1e-5f) << c.what << ": the axis lies along the velocity";
        }
        if (inner == 6 && c.gravity == 0) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(row(kFrame, 1, k), -was(kFrame, 1, k)) << c.what;
                EXPECT_FLOAT_EQ(row(kFrame, 2, k), -was(kFrame, 2, k)) << c.what;
                EXPECT_FLOAT_EQ(row(kFrame, 0, k), was(kFrame, 0, k)) << c.what;
            }
        }
        if (inner == 13) {
            const float spin[3] = {1.0f, 2.0f, 0.5f};
            float changed = 0;
            for (std::uint32_t k = 0; k < 3; ++k) changed += std::fabs(F(At(moved, kSpin + 4 * k, 0)) - spin[k]);
            EXPECT_GT(changed, 1e-3f) << c.what << ": the gyroscopic term changes the spin";
        }
        for (std::uint32_t k = 0; k < 16; ++k) {
            const std::uint32_t world = At(moved, kWorld + 4 * k, 0);
            const bool fromFrame = (c.chain.size() > 1 && c.chain[0] == 16) || (c.chain[0] == 17 && k >= 12);
            const std::uint32_t expected = c.chain.size() == 1 ? At(born, kWorld + 4 * k, 0) : At(moved, kFrame + 4 * k, 0);
            if (fromFrame || c.chain.size() == 1) {
                EXPECT_EQ(world, expected) << c.what << ": the world from the frame (its translation under 17), or untouched";
            }
        }
    }
}

} // namespace

namespace {

// A particle effect's own GPU step: its block uploaded, 30 particles emitted and
// counted, and the count read back two frames late (-3, then -2 and -1 report 0).
class GpuParticleEffectGl : public gltest::ReplayGlFrame {};

TEST_F(GpuParticleEffectGl, TheLiveCountIsReadBackTwoFramesLate) {
    effecttest::PlayedEffect played(effecttest::GpuSpriteEffectData());
    ASSERT_NE(played.object, nullptr);
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::Create(gfx, &played.heap.heap);
    ASSERT_NE(manager, nullptr);
    played.object->Container(0).SetGpuParticleShaderManager(manager);
    CParticleEffect* effect = effecttest::ParticleChild(played.object, 0, 0);
    std::uint8_t* live = BlockItem(effect->m_block, kElementTable, 0);
    // Any emitter inside the block: the programs read what it holds, bounded.
    AddGpuEmission(live, effect->m_block + 8, effect->m_block + 12, 30);
    std::vector<std::uint32_t> counts;
    for (int frame = 0; frame < 4; ++frame) {
        played.object->CommitSteps();
        played.object->ConsumeSteps();
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        for (std::uint32_t stage = 0; stage <= 8; ++stage) effect->RunGpuStage(1.0f / 60.0f, 0, stage);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
        counts.push_back(effect->GetGpuParticleCount());
        EXPECT_EQ(effect->IsAlive(), frame < 2 || counts.back() != 0) << frame;
    }
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{0, 0, 30, 30})) << "frames 3 and 4 read frames 1 and 2";
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    ReleaseRefLocked(manager);
}

} // namespace
