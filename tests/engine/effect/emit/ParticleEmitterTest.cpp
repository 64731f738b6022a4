#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmissionSource.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/math/MathMatrix.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"
#include "tools/fixtures/EffectMotionWriter.h"
#include "tools/fixtures/EffectValueWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

using namespace fzgl;
using effecttest::EffectHeap;

fixtures::EmissionSourceDesc RateSource(float rate) {
    fixtures::EmissionSourceDesc s;
    s.rate = fixtures::ScalarConstantCode(rate);
    return s;
}

fixtures::ParticleEmitterDesc OneSourceEmitter(float perSecond, float sourceRate = 1.0f) {
    fixtures::ParticleEmitterDesc e;
    e.rate = perSecond;
    e.sources.push_back(RateSource(sourceRate));
    return e;
}

// A sprite that also keeps its world spawn position (attribute 6 at 128) and its
// spawn matrix (attribute 12 at 144).
constexpr std::int32_t kWorldAt = 128, kFrameAt = 144;
fixtures::ParticleElementDesc PlacedSprite(std::uint32_t capacity) {
    fixtures::ParticleElementDesc d = fixtures::MakeAtlasSpriteDesc(capacity);
    d.particleSize = 256;
    d.attributes.push_back({6, kWorldAt});
    d.attributes.push_back({12, kFrameAt});
    d.program.push_back({1, 5});
    return d;
}

std::vector<std::uint8_t> EmitterEffect(const fixtures::ParticleEmitterDesc& emitter, std::uint32_t capacity = 64,
                                        const std::vector<fixtures::EmissionSourceDesc>& bursts = {},
                                        bool placed = false) {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    block.items[0].push_back(fixtures::MakeParticleEmitter(emitter));
    for (const auto& b : bursts) block.items[1].push_back(fixtures::MakeBurstItem(b));
    block.items[2].push_back(
        fixtures::MakeParticleElement(placed ? PlacedSprite(capacity) : fixtures::MakeAtlasSpriteDesc(capacity)));
    return fixtures::WriteEffectData(desc);
}

template <typename Visit>
void ForEachParticle(std::uint8_t* element, Visit visit) {
    for (SPoolBlock* b = ElementFirstBlock(element); b; b = b->next)
        for (std::uint8_t* q = b->firstLive; q; q = ParticleLinks(q)->next) visit(q);
}

struct Played : effecttest::PlayedEffect {
    using PlayedEffect::PlayedEffect;
    std::uint8_t* Emitter() { return BlockItem(Block(), kEmitterTable, 0); }
    std::uint32_t Live() {
        std::uint32_t live = 0, capacity = 0;
        CountBlockParticles(Block(), &live, &capacity);
        return live;
    }
};

TEST(ParticleEmitter, CarriesTheFractionBetweenSteps) {
    Played p(EmitterEffect(OneSourceEmitter(30.0f)));
    ASSERT_NE(p.object, nullptr);
    std::uint8_t* e = p.Emitter();
    // Rate 30 at 60 steps a second: 0.5 a step, alternating 0 and 1 emissions.
    const std::uint32_t expected[] = {0, 1, 0, 1, 0, 1};
    for (std::uint32_t n : expected) EXPECT_EQ(EmissionStep(e, 30.0f / 60.0f, 1.0f / 60.0f), n);
    ResetEmitter(e);
    EXPECT_EQ(EmissionStep(e, 2.7f, 0.0f), 2u);
    EXPECT_NEAR(EffectF32(e + emitter::kFraction), 0.7f, 1e-5f);
    EXPECT_EQ(EmissionStep(e, 0.4f, 0.0f), 1u);
    EXPECT_NEAR(EffectF32(e + emitter::kFraction), 0.1f, 1e-5f);
}

TEST(ParticleEmitter, SteppedEffectSpawnsThroughItsSource) {
    Played p(EmitterEffect(OneSourceEmitter(60.0f)));
    ASSERT_NE(p.object, nullptr);
    for (int i = 0; i < 30; ++i) p.object->Container(0).Step(1.0f / 60.0f);
    // One emission a step, one particle each; the sprite's life outlasts the run.
    EXPECT_EQ(p.Live(), 30u);
}

// A point emitter on a container that moves 1 in a step of 0.1 s at 30 a second: the
// step's three particles lie back along the path by 2/30 and 1/30 s of its velocity
// (10 a second), the first spawned farthest back: world x 1/3, 2/3 and 1.
TEST(ParticleEmitter, SpreadingLaysAStepsParticlesAlongTheMotion) {
    fixtures::ParticleEmitterDesc e = OneSourceEmitter(30.0f);
    e.shape.kind = 10;
    e.slotA = 0;
    e.flags |= emitter::kFlagSpread;
    Played p(EmitterEffect(e, 64, {}, true));
    ASSERT_NE(p.object, nullptr);
    CEffectContainer& c = p.object->Container(0);
    c.Step(0.1f);
    c.m_localMatrix.m[3][0] = 1.0f;
    std::vector<float> before;
    ForEachParticle(BlockItem(p.Block(), kElementTable, 0), [&](std::uint8_t* q) { before.push_back(EffectF32(q + kWorldAt)); });
    c.Step(0.1f);
    std::vector<float> xs;
    ForEachParticle(BlockItem(p.Block(), kElementTable, 0), [&](std::uint8_t* q) { xs.push_back(EffectF32(q + kWorldAt)); });
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(xs.size(), 6u);
    std::sort(xs.begin(), xs.end());
    const float expected[] = {0, 0, 0, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(xs[static_cast<std::size_t>(i)], expected[i], 1e-4f) << i;
}

// Orientation mode 1 turns the frame's Z axis away from the shape's centre; a sample at
// the centre keeps the basis.
TEST(ParticleEmitter, RadialSourcesFaceAwayFromTheCentre) {
    for (std::int32_t kind : {3, 10}) {
        fixtures::ParticleEmitterDesc e = OneSourceEmitter(0.0f);
        e.shape.kind = kind;
        e.sources[0].flags = 1;
        Played p(EmitterEffect(e, 64, {}, true));
        ASSERT_NE(p.object, nullptr);
        EmissionStep(p.Emitter(), 20.0f, 0.0f);
        std::uint32_t seen = 0;
        ForEachParticle(BlockItem(p.Block(), kElementTable, 0), [&](std::uint8_t* q) {
            float at[3], z[3];
            for (int j = 0; j < 3; ++j) at[j] = EffectF32(q + kWorldAt + 4 * j), z[j] = EffectF32(q + kFrameAt + 32 + 4 * j);
            const float r = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);
            for (int j = 0; j < 3; ++j) {
                const float want = kind == 10 ? (j == 2 ? 1.0f : 0.0f) : at[j] / r;
                EXPECT_NEAR(z[j], want, 1e-4f) << kind;
            }
            ++seen;
        });
        EXPECT_EQ(seen, 20u);
    }
}

// Requests at a transform: without flags a plain burst; flag 1 places the spawns at a
// world point brought into the emitter's frame (here the container stands at x = 2).
TEST(ParticleEmitter, RequestsEmitAtAWorldPoint) {
    fixtures::ParticleEmitterDesc e = OneSourceEmitter(0.0f);
    e.slotA = 0;
    Played p(EmitterEffect(e, 64, {}, true));
    ASSERT_NE(p.object, nullptr);
    CEffectContainer& c = p.object->Container(0);
    c.m_localMatrix.m[3][0] = 2.0f;
    c.Step(0.1f);
    const float world[4] = {5, 1, 0, 1};
    EmitAtTransform(p.Emitter(), S_EMISSION_REQUEST{4, 1u, world, nullptr});
    std::uint32_t placed = 0;
    ForEachParticle(BlockItem(p.Block(), kElementTable, 0), [&](std::uint8_t* q) {
        // The spawn frame is the emitter's; the world position goes back through W.
        EXPECT_NEAR(EffectF32(q + kWorldAt), 5.0f, 1e-5f);
        EXPECT_NEAR(EffectF32(q + kWorldAt + 4), 1.0f, 1e-5f);
        ++placed;
    });
    EXPECT_EQ(placed, 4u);
    EmitAtTransform(p.Emitter(), S_EMISSION_REQUEST{-3, 1u, world, nullptr});
    EXPECT_EQ(p.Live(), 4u); // a negative count emits nothing
}

TEST(ParticleEmitter, AliveUntilFirstPostUpdateAndDisabledKeepsItsClock) {
    Played p(EmitterEffect(OneSourceEmitter(0.0f)));
    ASSERT_NE(p.object, nullptr);
    std::uint8_t* e = p.Emitter();
    EXPECT_TRUE(IsEmitterAlive(e));
    SetEmitterEnabled(e, false);
    PostUpdateEmitter(e, 0.1f);
    EXPECT_TRUE(IsEmitterAlive(e));
    SetEmitterEnabled(e, true);
    PostUpdateEmitter(e, 0.1f);
    EXPECT_FALSE(IsEmitterAlive(e));

    // Command 12 keeps the low 3 bits of the mode and sets both rates.
    std::uint8_t pair[8];
    SetEffectU32(pair, 9);
    SetEffectF32(pair + 4, 5.0f);
    std::uint8_t record[16] = {};
    const std::uint8_t* pairPointer = pair;
    std::memcpy(record + 8, &pairPointer, 8);
    void* slot = record;
    EmitterCommand(e, 12, &slot);
    EXPECT_EQ(GetEmissionMode(e), 1u);
    EXPECT_EQ(EffectF32(e + emitter::kAuthoredRate), 5.0f);
    EXPECT_TRUE(IsEmitterAlive(e));
}

TEST(EmissionSource, RatesGiveWholeCountsAndTheirFraction) {
    struct Case {
        float rate;
        std::uint32_t fewest, most;
    };
    const Case cases[] = {{0.0f, 0, 0}, {1.0f, 100, 100}, {-3.0f, 0, 0}, {0.999f, 95, 100}, {2.3f, 200, 300}};
    for (const Case& c : cases) {
        Played p(EmitterEffect(OneSourceEmitter(0.0f, c.rate), 4096));
        ASSERT_NE(p.object, nullptr);
        SeedEffectRandom(11);
        std::uint8_t* s = GetEmitterSource(p.Emitter(), 0);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, zero[4] = {};
        std::uint32_t total = 0;
        for (int i = 0; i < 100; ++i) total += EmitFromSource(s, m, m + 12, zero, p.Emitter(), nullptr, 0.0f);
        EXPECT_GE(total, c.fewest) << c.rate;
        EXPECT_LE(total, c.most) << c.rate;
    }
}

TEST(EmissionSource, PerParticleTransformSeesCountAndIndex) {
    fixtures::ParticleEmitterDesc e = OneSourceEmitter(0.0f, 3.0f);
    // Translate by (index, count, 0): the source's own fields at +156 and +152.
    e.sources[0].transform = {MatrixTranslate, MatrixIdentity, VectorFromScalars, ScalarField, 156, ScalarField, 152,
                              ScalarConstant, 0, 0x3F800000u};
    Played p(EmitterEffect(e));
    ASSERT_NE(p.object, nullptr);
    std::uint8_t* s = GetEmitterSource(p.Emitter(), 0);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, zero[4] = {};
    EXPECT_EQ(EmitFromSource(s, m, m + 12, zero, p.Emitter(), nullptr, 0.0f), 3u);
    EXPECT_EQ(EffectF32(s + source::kCallCount), 3.0f);
    EXPECT_EQ(EffectF32(s + source::kCallIndex), 2.0f);
}

TEST(EmissionSource, HugeRateStopsAtTheFullPool) {
    Played p(EmitterEffect(OneSourceEmitter(0.0f, 1e30f), 16));
    ASSERT_NE(p.object, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EmissionStep(p.Emitter(), 1e30f, 0.0f);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(p.Live(), 16u);
    EXPECT_LT(took, std::chrono::seconds(5)); // a hang guard, not a speed goal
}

TEST(EmissionSource, BurstCommandFiveNeedsAMode) {
    fixtures::ParticleEmitterDesc quiet = OneSourceEmitter(0.0f);
    Played p(EmitterEffect(quiet, 64, {RateSource(1.0f)}));
    ASSERT_NE(p.object, nullptr);
    std::uint8_t* burst = BlockItem(p.Block(), kBurstItemTable, 0);
    const float at[4] = {1, 2, 3, 1};
    std::uint8_t request[24] = {};
    SetEffectU32(request, 5);
    const float* atPointer = at;
    std::memcpy(request + 8, &atPointer, 8);
    void* slot = request;
    HandleBurstCommand(burst, 5, &slot);
    EXPECT_EQ(p.Live(), 0u);
    request[4] = 1;
    HandleBurstCommand(burst, 5, &slot);
    EXPECT_EQ(p.Live(), 5u);
}

TEST(EmissionSource, SetAndGetRecordsRewriteSimpleExpressions) {
    fixtures::EmissionSourceDesc burst = RateSource(0.0f);
    burst.rate = fixtures::ScalarRandomRangeCode(2.0f, 1.0f);
    Played p(EmitterEffect(OneSourceEmitter(0.0f), 64, {burst}));
    ASSERT_NE(p.object, nullptr);
    std::uint8_t* item = BlockItem(p.Block(), kBurstItemTable, 0);
    alignas(16) std::uint8_t record[152] = {};
    void* slot = record;
    HandleBurstCommand(item, 15, &slot);
    EXPECT_EQ(record[80], 1);   // the rate is recognised
    EXPECT_EQ(record[80 + 12], 0); // no angle expression
    EXPECT_EQ(EffectF32(record + 84), 2.0f);
    EXPECT_EQ(EffectF32(record + 88), 1.0f);
    EXPECT_EQ(record[4], 0); // no constant transform
    std::memset(record, 0, sizeof(record));
    SetEffectU32(record, 2);
    record[80] = 1;
    SetEffectF32(record + 84, 5.0f);
    HandleBurstCommand(item, 14, &slot);
    std::memset(record, 0, sizeof(record));
    HandleBurstCommand(item, 15, &slot);
    EXPECT_EQ(EffectU32(record), 2u);
    EXPECT_EQ(EffectF32(record + 84), 5.0f);
    EXPECT_EQ(EffectF32(record + 88), 0.0f);
}

// Command 11 hands a texture-sampling emitter its textures: shape and backup each hold
// a reference, a reset restores the backup without losing one, a clone holds none of
// its source's and the object's release lets them all go. Other shapes take nothing.
TEST(ParticleEmitter, TextureCommandCountsWhatTheShapeAndItsBackupHold) {
    CDX11Texture texture;
    texture.m_refCount = 1;
    texture.m_binding.m_width = 64;
    texture.m_binding.m_height = 64;
    const std::uint32_t port[6] = {64, 64, 0, 0, 0, 0x3F800000u};
    const S_TEXTURE_SOURCE_ARGS args{&texture, nullptr, nullptr, 1, nullptr, port, 1, 0};
    const S_TEXTURE_SOURCE_ARGS* slot = &args;

    fixtures::ParticleEmitterDesc desc = OneSourceEmitter(30.0f);
    desc.shape.kind = TextureSource;
    desc.backupShape = true;
    {
        Played p(EmitterEffect(desc));
        ASSERT_NE(p.object, nullptr);
        std::uint8_t* e = p.Emitter();
        EmitterCommand(e, 11, &slot);
        EXPECT_EQ(texture.m_refCount, 3u);
        ResetEmitter(e);
        EXPECT_EQ(texture.m_refCount, 3u);
        EXPECT_EQ(EffectU64(GetEmitterShape(e) + shape::kTextureA), reinterpret_cast<std::uintptr_t>(&texture));

        CEffectObject* clone = CEffectObject::Clone(*p.object, &p.heap.heap, nullptr);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(texture.m_refCount, 3u);
        ReleaseEffectRef(clone);
        EXPECT_EQ(texture.m_refCount, 3u);
        // A texture point emits at its translation like a point shape.
        EXPECT_EQ(EmissionStep(e, 2.0f, 0.0f), 2u);
        EXPECT_EQ(p.Live(), 2u);
    }
    EXPECT_EQ(texture.m_refCount, 1u);

    Played sphere(EmitterEffect(OneSourceEmitter(30.0f)));
    ASSERT_NE(sphere.object, nullptr);
    EmitterCommand(sphere.Emitter(), 11, &slot);
    EXPECT_EQ(texture.m_refCount, 1u);
}

TEST(ParticleEmitter, SeededEffectSpawnsTheSameTwice) {
    fixtures::ParticleEmitterDesc e = OneSourceEmitter(90.0f);
    e.shape.kind = 0;
    e.flags |= emitter::kFlagSpread;
    e.sources[0].rate = fixtures::ScalarRandomRangeCode(1.0f, 1.0f);
    const auto bytes = EmitterEffect(e);
    std::uint32_t live[2], state[2];
    // The noise tables, built once a process at the first expression, are not built
    // within the first run only.
    SeedNoiseValueTable(0);
    SeedNoiseVectorTable(0);
    for (int run = 0; run < 2; ++run) {
        SeedEffectRandom(99);
        Played p(bytes);
        ASSERT_NE(p.object, nullptr);
        for (int i = 0; i < 20; ++i) p.object->Container(0).Step(1.0f / 60.0f);
        live[run] = p.Live();
        state[run] = EffectRandomStateForTest();
    }
    EXPECT_EQ(live[0], live[1]);
    EXPECT_EQ(state[0], state[1]);
    EXPECT_GT(live[0], 0u);
}

TEST(ParticleEmitter, LoadRefusesLinksOutsideTheirFamilies) {
    // Damage one word of the emitter as loaded in the file and expect a refusal.
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    desc.containers[0].children[0].block.items[0].push_back(fixtures::MakeParticleEmitter(OneSourceEmitter(1.0f)));
    desc.containers[0].children[0].block.items[2].push_back(
        fixtures::MakeParticleElement(fixtures::MakeAtlasSpriteDesc(8)));
    const fixtures::EffectDataFile file = fixtures::WriteEffectDataFile(desc);
    const std::size_t block = file.blockAt[0];
    const std::size_t table = block + 24 + static_cast<std::size_t>(EffectI32(file.bytes.data() + block + 24));
    const std::size_t item = table + static_cast<std::size_t>(EffectI32(file.bytes.data() + table));
    InstallParticleElementFamily();
    InstallParticleEmitterFamilies();
    EffectHeap heap;
    CEffectData* good = effecttest::LoadEffectData(file.bytes, &heap.heap);
    ASSERT_NE(good, nullptr);
    good->Destroy();
    struct Damage {
        std::size_t at;
        std::uint32_t value;
    };
    const std::size_t sourceAt = item + 416 + 128 + 4; // behind the emitter, its sphere and its table
    const Damage damages[] = {
        {item + emitter::kOperatorCount, 1},           // no operator table
        {item + emitter::kShape, 0},                   // no shape
        {item + emitter::kTransformSource, 8},         // not the block's start
        {item + emitter::kTracker + 224, 12},          // slot 12 of 12
        {item + emitter::kSourceCount, 1000},          // past the source cap
        {sourceAt + source::kElement, 4},              // not an element
        {sourceAt + source::kOwner, 4},                // not the block
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> bytes = file.bytes;
        SetEffectU32(bytes.data() + d.at, d.value);
        CEffectData* data = effecttest::LoadEffectData(bytes, &heap.heap);
        EXPECT_EQ(data, nullptr) << d.at - item;
        if (data) data->Destroy();
    }
    // The source and the element table agreeing on an element far past the block: the
    // table's entries are checked after the emitters, so the source must not read it.
    {
        std::vector<std::uint8_t> bytes = file.bytes;
        const std::size_t elementsAt = block + particleblock::kTables + 4 * kElementTable;
        const std::size_t entry = elementsAt + static_cast<std::size_t>(EffectI32(bytes.data() + elementsAt));
        const std::int64_t far = 1 << 24;
        SetEffectU32(bytes.data() + entry, static_cast<std::uint32_t>(far - static_cast<std::int64_t>(entry)));
        const std::size_t link = sourceAt + source::kElement;
        SetEffectU32(bytes.data() + link, static_cast<std::uint32_t>(far - static_cast<std::int64_t>(link)));
        CEffectData* data = effecttest::LoadEffectData(bytes, &heap.heap);
        EXPECT_EQ(data, nullptr);
        if (data) data->Destroy();
    }
}

// The emitter's rate waits at 0 for half a second, then rises to 10 at 1 s; its speed
// parameter grows with its clock; its box's height follows an expression through the
// shape link.
fixtures::ParticleEmitterDesc AnimatedEmitter() {
    fixtures::ParticleEmitterDesc e = OneSourceEmitter(0.0f);
    e.shape.kind = BoxVolume;
    e.operators.push_back(fixtures::CurveOperator(0, emitter::kLiveRate, emitter::kElapsed, 0, 0, 0,
                                                  fixtures::ScalarCurveRecord(0, {-1, 2, 0, 10})));
    fixtures::ExpressionAssembler speed;
    speed.Scalar(ScalarAddConstant).Scalar(ScalarMultiplyConstant).Field(emitter::kElapsed).F32(2.0f).F32(1.0f);
    e.operators.push_back(fixtures::ExpressionOperator(4, emitter::kSpeedParam, speed.Finish()));
    fixtures::ExpressionAssembler height;
    height.Scalar(ScalarAddConstant).Field(emitter::kElapsed).F32(50.0f);
    e.operators.push_back(fixtures::WrapperOperator(25, emitter::kShape, fixtures::ExpressionOperator(4, 84, height.Finish())));
    return e;
}

TEST(ParticleEmitter, ValueOperatorsAnimateRateParametersAndShape) {
    Played p(EmitterEffect(AnimatedEmitter()));
    ASSERT_NE(p.object, nullptr);
    std::uint8_t* e = p.Emitter();
    PostUpdateEmitter(e, 0.25f);
    // Rate 0 after a step, but the curve on the rate still runs.
    EXPECT_FLOAT_EQ(EffectF32(e + emitter::kLiveRate), 0.0f);
    EXPECT_TRUE(IsEmitterAlive(e));
    PostUpdateEmitter(e, 0.25f);
    EXPECT_FLOAT_EQ(EffectF32(e + emitter::kSpeedParam), 1.5f);
    EXPECT_FLOAT_EQ(ShapeParam(GetEmitterShape(e), 84), 50.25f);
    PostUpdateEmitter(e, 0.25f);
    PostUpdateEmitter(e, 0.25f);
    EXPECT_FLOAT_EQ(EffectF32(e + emitter::kLiveRate), 5.0f);
    EXPECT_GT(p.Live(), 0u);
}

TEST(ParticleEmitter, LoadRefusesOperatorsReachingPastTheParameters) {
    InstallParticleElementFamily();
    InstallParticleEmitterFamilies();
    EffectHeap heap;
    auto loads = [&](const fixtures::Bytes& op) {
        fixtures::ParticleEmitterDesc e = OneSourceEmitter(1.0f);
        e.operators.push_back(op);
        CEffectData* data = effecttest::LoadEffectData(EmitterEffect(e), &heap.heap);
        if (data) data->Destroy();
        return data != nullptr;
    };
    fixtures::ExpressionAssembler one;
    one.Constant(1.0f);
    const auto constant = [&](std::int32_t at) { return fixtures::ExpressionOperator(4, at, one.Finish()); };
    EXPECT_TRUE(loads(constant(emitter::kLiveRate)));
    EXPECT_FALSE(loads(constant(emitter::kTransformSource))); // a run-time link
    EXPECT_FALSE(loads(constant(emitter::kSourceCount)));
    EXPECT_FALSE(loads(fixtures::WrapperOperator(25, emitter::kSourceTable, constant(84)))); // not the shape link
    EXPECT_FALSE(loads(fixtures::WrapperOperator(25, emitter::kShape, constant(8))));       // the shape's op pointer
    EXPECT_FALSE(loads(fixtures::FadedAlphaOperator(emitter::kLiveRate)));                 // no element to bind
    fixtures::ParticleEmitterDesc many = OneSourceEmitter(1.0f);
    for (std::uint32_t k = 0; k <= emitter::kMaxOperators; ++k) many.operators.push_back(constant(emitter::kLiveRate));
    CEffectData* data = effecttest::LoadEffectData(EmitterEffect(many), &heap.heap);
    EXPECT_EQ(data, nullptr);
    if (data) data->Destroy();
}

TEST(ParticleEmitter, WrittenMotionTreesLoadAndMoveTheParticles) {
    // Gravity against a drag expression on a sprite placed by the program.
    fixtures::ParticleElementDesc sprite = PlacedSprite(64);
    sprite.attributes = {{57, 112}, {9, 128}, {10, 144}, {28, 160}};
    sprite.particleSize = 176;
    sprite.program = {{0, 0}, {1, 1}, {5, 1}};
    fixtures::ExpressionAssembler drag;
    drag.Vector(VectorScaleConstant).Vector(VectorField).U32(144).F32(-1.5f);
    sprite.motion = fixtures::IntegrateMotion({fixtures::GravityForce(0, -9.8f, 0), fixtures::ExpressionForce(drag.Finish())});
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    block.items[0].push_back(fixtures::MakeParticleEmitter(OneSourceEmitter(600.0f)));
    block.items[2].push_back(fixtures::MakeParticleElement(sprite));
    Played p(fixtures::WriteEffectData(desc));
    ASSERT_NE(p.object, nullptr);
    for (int step = 0; step < 30; ++step) p.object->Container(0).Step(1.0f / 60.0f);
    std::uint8_t* element = BlockItem(p.Block(), kElementTable, 0);
    std::uint32_t bounded = 0, falling = 0, count = 0;
    ForEachParticle(element, [&](std::uint8_t* q) {
        ++count;
        // Every velocity points down (a particle born at the step's very end has none
        // yet) and stays above the terminal -9.8 / 1.5.
        const float vy = EffectF32(q + 148);
        if (vy <= 0.0f && vy > -9.8f / 1.5f) ++bounded;
        if (vy < -1.0f) ++falling;
    });
    EXPECT_GT(falling, count / 2);
    EXPECT_EQ(bounded, count);
}

TEST(ParticleEmitter, AVortexFieldItemTurnsTheParticlesItReaches) {
    // Born at (1, 0, 0): the vortex about +y pushes toward -z, at half weight one metre out.
    fixtures::ParticleEmitterDesc emitter = OneSourceEmitter(600.0f);
    emitter.shape.kind = PointShape;
    emitter.shape.matrix[12] = 1.0f;
    fixtures::ParticleElementDesc sprite = PlacedSprite(64);
    sprite.attributes = {{57, 112}, {9, 128}, {10, 144}, {28, 160}};
    sprite.particleSize = 176;
    sprite.program = {{0, 0}, {1, 1}, {5, 1}};
    std::size_t link = 0;
    sprite.motion = fixtures::FieldValueMotion(&link);
    sprite.motionFieldLinks.push_back({link, 0});
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    block.items[0].push_back(fixtures::MakeParticleEmitter(emitter));
    block.items[2].push_back(fixtures::MakeParticleElement(sprite));
    block.items[3].push_back(fixtures::MakeVortexFieldItem(0.6f, 0.5f, 1.0f));
    Played p(fixtures::WriteEffectData(desc));
    ASSERT_NE(p.object, nullptr);
    for (int step = 0; step < 20; ++step) p.object->Container(0).Step(1.0f / 60.0f);
    std::uint32_t turning = 0, count = 0;
    ForEachParticle(BlockItem(p.Block(), kElementTable, 0), [&](std::uint8_t* q) {
        ++count;
        if (EffectF32(q + 152) < -0.001f) ++turning; // velocity z
    });
    EXPECT_GT(count, 0u);
    EXPECT_GT(turning, count / 2);
}

} // namespace

// What one emitter writes is checked against every other item of the block, not only
// against its own records: a second emitter whose operator table overlaps the first's
// without being it is refused, one sharing the very table (the same records) loads.
TEST(ParticleEmitter, LoadRefusesRecordsOverlappingAnotherItems) {
    InstallParticleElementFamily();
    InstallParticleEmitterFamilies();
    fixtures::ExpressionAssembler one;
    one.Constant(1.0f);
    fixtures::ParticleEmitterDesc a = OneSourceEmitter(1.0f);
    a.operators = {fixtures::ExpressionOperator(4, emitter::kLiveRate, one.Finish()),
                   fixtures::ExpressionOperator(4, emitter::kSpeedParam, one.Finish())};
    fixtures::ParticleEmitterDesc b = a;
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    block.items[0] = {fixtures::MakeParticleEmitter(a), fixtures::MakeParticleEmitter(b)};
    block.items[2].push_back(fixtures::MakeParticleElement(fixtures::MakeAtlasSpriteDesc(8)));
    const fixtures::EffectDataFile file = fixtures::WriteEffectDataFile(desc);
    const std::size_t blockAt = file.blockAt[0];
    const std::size_t table = blockAt + 24 + static_cast<std::size_t>(EffectI32(file.bytes.data() + blockAt + 24));
    const auto itemAt = [&](std::size_t k) {
        return table + 4 * k + static_cast<std::size_t>(EffectI32(file.bytes.data() + table + 4 * k));
    };
    const std::size_t first = itemAt(0), second = itemAt(1);
    const std::size_t firstOps =
        first + emitter::kOperatorTable + static_cast<std::size_t>(EffectI32(file.bytes.data() + first + emitter::kOperatorTable));
    EffectHeap heap;
    const auto loads = [&](std::uint32_t count, std::size_t opsAt) {
        std::vector<std::uint8_t> bytes = file.bytes;
        SetEffectU32(bytes.data() + second + emitter::kOperatorCount, count);
        SetEffectU32(bytes.data() + second + emitter::kOperatorTable,
                     static_cast<std::uint32_t>(static_cast<std::int64_t>(opsAt) -
                                                static_cast<std::int64_t>(second + emitter::kOperatorTable)));
        CEffectData* data = effecttest::LoadEffectData(bytes, &heap.heap);
        if (data) data->Destroy();
        return data != nullptr;
    };
    EXPECT_TRUE(loads(2, firstOps));      // the same table and records: shared
    EXPECT_FALSE(loads(1, firstOps + 4)); // the second half of the first's table
    EXPECT_FALSE(loads(1, firstOps));     // its first half
}

// An element's written records are checked against the other elements of its block: a
// second sprite whose operator is the first one's wrapped curve (inside the wrapper the
// first sprite runs and writes) is refused; one sharing the wrapper itself loads.
TEST(ParticleEmitter, LoadRefusesElementOperatorsInsideAnotherElements) {
    InstallParticleElementFamily();
    InstallParticleEmitterFamilies();
    const fixtures::Bytes fade = fixtures::CurveOperator(1, 116, 108, 104, 0, 0, fixtures::ScalarCurveRecord(0, {0, 1, 1.0f, -1.0f}));
    fixtures::ParticleElementDesc sprite = fixtures::MakeMortalSpriteDesc(8);
    sprite.operators = {fixtures::WrapperOperator(7, 51, fade)};
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    block.items[2] = {fixtures::MakeParticleElement(sprite), fixtures::MakeParticleElement(sprite)};
    const fixtures::EffectDataFile file = fixtures::WriteEffectDataFile(desc);
    const std::uint8_t* bytes = file.bytes.data();
    const std::size_t blockAt = file.blockAt[0];
    const std::size_t table = blockAt + 32 + static_cast<std::size_t>(EffectI32(bytes + blockAt + 32));
    const auto link = [&](std::size_t at) { return at + static_cast<std::size_t>(EffectI32(bytes + at)); };
    const std::size_t first = link(table), second = link(table + 4);
    const std::size_t firstWrapper = link(link(first + element::kOperatorLinks));
    const std::size_t secondEntry = link(second + element::kOperatorLinks);
    EffectHeap heap;
    const auto loads = [&](std::size_t opAt) {
        std::vector<std::uint8_t> patched = file.bytes;
        SetEffectU32(patched.data() + secondEntry,
                     static_cast<std::uint32_t>(static_cast<std::int64_t>(opAt) - static_cast<std::int64_t>(secondEntry)));
        CEffectData* data = effecttest::LoadEffectData(patched, &heap.heap);
        if (data) data->Destroy();
        return data != nullptr;
    };
    EXPECT_TRUE(loads(link(secondEntry)));   // its own wrapper, as written
    EXPECT_TRUE(loads(firstWrapper));        // the first sprite's wrapper: the same record
    EXPECT_FALSE(loads(firstWrapper + 16));  // the curve inside that wrapper
}

// An effect placed by matrices and moved by (0.1, 0, -0.05) a step of 1/60 s: its
// emitter's tracker moves at (6, 0, -3) a second, so "inherits" and "spread" carry
// the emitter's motion; the first placement is where the play starts, not a move.
TEST(ParticleEmitter, AMatrixPlacedEmittersTrackerMovesWithItsPlacement) {
    Played p(EmitterEffect(OneSourceEmitter(60.0f)));
    ASSERT_NE(p.object, nullptr);
    Matrix44 world;
    Matrix44Identity(&world);
    world.m[3][0] = 5.0f, world.m[3][2] = 2.0f;
    const float dt = 1.0f / 60.0f;
    auto velocityAt = [&](const float* point, float* out) {
        float vm[16];
        std::memcpy(vm, GetEmitterTracker(p.Emitter()) + tracker::kVelocity, sizeof(vm));
        for (int j = 0; j < 4; ++j)
            out[j] = point[0] * vm[j] + point[1] * vm[4 + j] + point[2] * vm[8 + j] + point[3] * vm[12 + j];
    };
    p.object->SetWorldMatrix(world);
    p.object->Container(0).Step(dt);
    const float here[4] = {5.0f, 0.0f, 2.0f, 1.0f};
    float v[4];
    velocityAt(here, v);
    EXPECT_NEAR(v[0], 0.0f, 1e-3f);
    for (int step = 0; step < 3; ++step) {
        world.m[3][0] += 0.1f, world.m[3][2] -= 0.05f;
        p.object->SetWorldMatrix(world);
        p.object->Container(0).Step(dt);
        const float at[4] = {world.m[3][0], 0.0f, world.m[3][2], 1.0f};
        velocityAt(at, v);
        EXPECT_NEAR(v[0], 6.0f, 1e-2f) << step;
        EXPECT_NEAR(v[1], 0.0f, 1e-3f) << step;
        EXPECT_NEAR(v[2], -3.0f, 1e-2f) << step;
    }
    // Standing still again: no motion.
    p.object->SetWorldMatrix(world);
    p.object->Container(0).Step(dt);
    velocityAt(here, v);
    EXPECT_NEAR(v[0], 0.0f, 1e-3f);
    EXPECT_NEAR(v[2], 0.0f, 1e-3f);
}

// The same effect turned in place about y by 0.01 rad a step of 1/60 s: the point where
// the placement holds (1, 0, 0) of its own frame moves along its arc, by the chord from
// its last place over the step, while the placement's origin stands still.
TEST(ParticleEmitter, AMatrixPlacedEmittersTrackerTurnsWithItsPlacement) {
    Played p(EmitterEffect(OneSourceEmitter(60.0f)));
    ASSERT_NE(p.object, nullptr);
    const float dt = 1.0f / 60.0f, turn = 0.01f;
    const auto placed = [](float angle) {
        Matrix44 m{{{std::cos(angle), 0, -std::sin(angle), 0}, {0, 1, 0, 0}, {std::sin(angle), 0, std::cos(angle), 0}, {5, 0, 2, 1}}};
        return m;
    };
    // The point (1, 0, 0) of the placed frame, in the world.
    const auto arm = [](float angle, float* out) {
        out[0] = 5.0f + std::cos(angle), out[1] = 0.0f, out[2] = 2.0f - std::sin(angle), out[3] = 1.0f;
    };
    auto velocityAt = [&](const float* point, float* out) {
        float vm[16];
        std::memcpy(vm, GetEmitterTracker(p.Emitter()) + tracker::kVelocity, sizeof(vm));
        for (int j = 0; j < 3; ++j)
            out[j] = point[0] * vm[j] + point[1] * vm[4 + j] + point[2] * vm[8 + j] + point[3] * vm[12 + j];
    };
    p.object->SetWorldMatrix(placed(0.0f));
    p.object->Container(0).Step(dt);
    for (int step = 1; step <= 3; ++step) {
        p.object->SetWorldMatrix(placed(turn * static_cast<float>(step)));
        p.object->Container(0).Step(dt);
        float now[4], before[4], v[3];
        arm(turn * static_cast<float>(step), now);
        arm(turn * static_cast<float>(step - 1), before);
        velocityAt(now, v);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(v[j], (now[j] - before[j]) / dt, 2e-3f) << step << " axis " << j;
        const float origin[4] = {5.0f, 0.0f, 2.0f, 1.0f};
        velocityAt(origin, v);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(v[j], 0.0f, 2e-3f) << step << " axis " << j;
    }
}
