#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/EffectSpline.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/GroupElement.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmissionSource.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/effect/DrawListRig.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectMotionWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

fixtures::EmissionSourceDesc RateSource(float rate, std::int32_t element = 0) {
    fixtures::EmissionSourceDesc s;
    s.rate = fixtures::ScalarConstantCode(rate);
    s.element = element;
    return s;
}

// A carrier group: layout 2 (tracker, one emitter state of `amount`), one child sprite
// fed by one source through one point record.
fixtures::GroupElementDesc CarrierGroup(std::uint32_t mode, float amount, std::uint32_t children = 1) {
    fixtures::GroupElementDesc g;
    g.program = {{0, 2}};
    g.amounts = {amount};
    for (std::uint32_t i = 0; i < children; ++i) {
        g.children.push_back(fixtures::MakeAtlasSpriteDesc(64));
        g.sources.push_back(RateSource(1.0f, static_cast<std::int32_t>(i)));
    }
    fixtures::GroupEmitterRecordDesc r;
    r.flags = mode;
    r.shape.kind = 10; // a point
    r.targets = {0};
    g.records.push_back(r);
    return g;
}

// The block: an emitter of `perSecond` carriers (0: only bursts) and the group.
std::vector<std::uint8_t> GroupEffect(const fixtures::GroupElementDesc& group, float perSecond,
                                      const std::function<void(fixtures::ParticleBlockDesc&)>& edit = {}) {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    fixtures::ParticleEmitterDesc e;
    e.rate = perSecond;
    e.sources.push_back(RateSource(1.0f));
    block.items[0].push_back(fixtures::MakeParticleEmitter(e));
    block.items[2].push_back(fixtures::MakeGroupElement(group));
    if (edit) edit(block);
    return fixtures::WriteEffectData(desc);
}

// Command 7 to a group: the forward record holds the inner word and its argument.
void Forward(std::uint8_t* group, std::uint32_t word, void* inner) {
    std::uint8_t record[16] = {};
    std::memcpy(record, &word, 4);
    std::memcpy(record + 8, &inner, sizeof(inner));
    void* argument = record;
    ElementOps(group).handleCommand(group, 7u, &argument);
}

struct Played : effecttest::PlayedEffect {
    using PlayedEffect::PlayedEffect;
    std::uint8_t* Group() { return BlockItem(Block(), kElementTable, 0); }
    std::uint32_t Carriers() { return CountLiveParticles(Group()); }
    std::uint32_t Sprites(std::uint32_t child = 0) { return CountLiveParticles(GroupChild(Group(), child)); }
    void Step(float dt) { object->Container(0).Step(dt); }
};

TEST(GroupElement, CarriersEmitIntoTheirChildEveryFrame) {
    Played p(GroupEffect(CarrierGroup(0, 2.0f), 60.0f));
    ASSERT_NE(p.object, nullptr);
    // Step k: the k - 1 carriers emit 2 each in the group's update, then the emitter
    // spawns carrier k, which emits its 2 at once: k (k + 1) sprites after k steps.
    for (std::uint32_t k = 1; k <= 4; ++k) {
        p.Step(1.0f / 60.0f);
        EXPECT_EQ(p.Carriers(), k);
        EXPECT_EQ(p.Sprites(), k * (k + 1));
    }
    // The group counts as alive through its carriers and children alike.
    EXPECT_EQ(ElementOps(p.Group()).isAlive(p.Group()) & 1u, 1u);
}

TEST(GroupElement, AmountPerSecondCarriesItsFraction) {
    // Mode 1, amount 2, steps of 0.25: one particle every second step.
    Played p(GroupEffect(CarrierGroup(1, 2.0f), 0.0f));
    ASSERT_NE(p.object, nullptr);
    BlockEmitBurst(p.Block(), 1.0f);
    ASSERT_EQ(p.Carriers(), 1u);
    EXPECT_EQ(p.Sprites(), 0u); // spawned with no time left: nothing yet
    const std::uint32_t expected[] = {0, 1, 1, 2, 2, 3};
    for (std::uint32_t n : expected) {
        p.Step(0.25f);
        EXPECT_EQ(p.Sprites(), n);
    }
    // Mode 0 with 2.5 alternates 2 and 3 a frame.
    Played q(GroupEffect(CarrierGroup(0, 2.5f), 0.0f));
    ASSERT_NE(q.object, nullptr);
    BlockEmitBurst(q.Block(), 1.0f);
    const std::uint32_t before = q.Sprites();
    q.Step(0.1f);
    const std::uint32_t first = q.Sprites() - before;
    q.Step(0.1f);
    const std::uint32_t second = q.Sprites() - before - first;
    EXPECT_EQ(first + second, 5u);
    EXPECT_TRUE((first == 2 && second == 3) || (first == 3 && second == 2));
}

TEST(GroupElement, RecordModeCommandsSetTheTemplateState) {
    Played p(GroupEffect(CarrierGroup(0, 2.0f), 0.0f));
    ASSERT_NE(p.object, nullptr);
    SetGroupEmitterRecordMode(p.Group(), 0, 1, 4.0f);
    std::int32_t mode = 0;
    float rate = 0.0f;
    GetGroupEmitterRecordMode(p.Group(), 0, &mode, &rate);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(rate, 4.0f);
    // An index past the list changes nothing.
    SetGroupEmitterRecordMode(p.Group(), 1, 2, 9.0f);
    GetGroupEmitterRecordMode(p.Group(), 0, &mode, &rate);
    EXPECT_EQ(rate, 4.0f);
    // New carriers start from the template: 4 a second over 0.5 s is 2 particles.
    BlockEmitBurst(p.Block(), 1.0f);
    p.Step(0.25f);
    p.Step(0.25f);
    EXPECT_EQ(p.Sprites(), 2u);
}

TEST(GroupElement, ForwardedCommandsReachTheItemsTheyName) {
    fixtures::GroupElementDesc g = CarrierGroup(0, 1.0f, 3);
    Played p(GroupEffect(g, 0.0f));
    ASSERT_NE(p.object, nullptr);
    auto birth = [&](std::uint32_t i) { return EffectU32(GroupSource(p.Group(), i) + source::kBirthOffset); };
    auto forward = [&](std::uint32_t item, std::uint32_t frame) {
        S_EFFECT_PARAM_VALUE value = MakeEffectParamWord(16, kParamFormatInteger, frame);
        Forward(p.Group(), (item << 24) | (0x92u << 8) | 6u, &value);
    };
    forward(2, 40);
    EXPECT_EQ(birth(0), 0u);
    EXPECT_EQ(birth(1), 0u);
    EXPECT_EQ(birth(2), 40u);
    forward(3, 50); // past the list: dropped
    EXPECT_EQ(birth(2), 40u);
    forward(0xFF, 7);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(birth(i), 7u);
}

// The end of the chain reaches groups too: 0 stops the group's frames (its carriers
// stop emitting), 1 resets it, freeing every carrier.
TEST(GroupElement, PlayAndResetCommandsEndTheGroupsChain) {
    Played p(GroupEffect(CarrierGroup(0, 1.0f), 0.0f));
    ASSERT_NE(p.object, nullptr);
    BlockEmitBurst(p.Block(), 2.0f);
    p.Step(0.1f);
    ASSERT_EQ(p.Carriers(), 2u);
    const std::uint32_t sprites = p.Sprites();
    ASSERT_GT(sprites, 0u);
    std::uint64_t off = 0;
    ElementOps(p.Group()).handleCommand(p.Group(), 0u, reinterpret_cast<void**>(&off));
    EXPECT_EQ(ElementFlags(p.Group()) & 0x20u, 0u);
    p.Step(0.1f);
    EXPECT_EQ(p.Sprites(), sprites);
    ElementOps(p.Group()).handleCommand(p.Group(), 1u, reinterpret_cast<void**>(&off));
    EXPECT_EQ(p.Carriers(), 0u);
}

TEST(GroupElement, AFadedGroupIsAliveOnlyThroughItsChildren) {
    Played p(GroupEffect(CarrierGroup(0, 1.0f), 0.0f));
    ASSERT_NE(p.object, nullptr);
    BlockEmitBurst(p.Block(), 1.0f);
    p.Step(0.1f);
    ASSERT_GT(p.Sprites(), 0u);
    SetBlockFadeFactor(p.Block(), 0.001f);
    EXPECT_EQ(ElementOps(p.Group()).isAlive(p.Group()) & 1u, 1u); // its sprite child lives
    ResetElement(GroupChild(p.Group(), 0));
    EXPECT_EQ(ElementOps(p.Group()).isAlive(p.Group()) & 1u, 0u); // carriers alone do not count
    SetBlockFadeFactor(p.Block(), 1.0f);
    EXPECT_EQ(ElementOps(p.Group()).isAlive(p.Group()) & 1u, 1u);
}

TEST(GroupElement, FinishedCarriersAreFreedOnlyWhenAsked) {
    // Amount 0 carriers have nothing left to emit: with flag 0x20 they go at once.
    for (bool freeFinished : {false, true}) {
        fixtures::GroupElementDesc g = CarrierGroup(0, 0.0f);
        g.tailFlags = freeFinished ? 0x20 : 0;
        Played p(GroupEffect(g, 0.0f));
        ASSERT_NE(p.object, nullptr);
        BlockEmitBurst(p.Block(), 1.0f);
        ASSERT_EQ(p.Carriers(), 1u);
        p.Step(0.1f);
        EXPECT_EQ(p.Carriers(), freeFinished ? 0u : 1u) << freeFinished;
    }
}

TEST(GroupElement, SeededGroupsSpawnTheSameTwice) {
    auto run = [] {
        fixtures::GroupElementDesc g = CarrierGroup(0, 1.5f);
        g.records[0].shape.kind = 0; // a sphere
        // An effect's sequence is seeded from the shared one as it is made.
        SeedEffectRandom(1234);
        Played p(GroupEffect(g, 30.0f));
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 20; ++i) p.Step(1.0f / 60.0f);
        std::uint8_t* child = GroupChild(p.Group(), 0);
        // Every particle's attributes past the pool links.
        for (SPoolBlock* b = ElementFirstBlock(child); b; b = b->next)
            for (std::uint8_t* q = b->firstLive; q; q = ParticleLinks(q)->next) bytes.insert(bytes.end(), q + 32, q + 128);
        return bytes;
    };
    const std::vector<std::uint8_t> a = run();
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run());
}

TEST(GroupElement, EmitterGroupsLayAPathThroughTheirChild) {
    fixtures::GroupElementDesc g;
    g.kind = 8;
    g.particleSize = 384;
    g.program = {{0, 7}};
    g.amounts = {3.0f};
    g.groupFlags = 0x10;
    g.pathCapacity = 4;
    g.children.push_back(fixtures::MakeMortalKindDesc(9, 16, 0));
    g.sources.push_back(RateSource(1.0f));
    g.sources[0].param4 = fixtures::ScalarConstantCode(5.0f); // the chain's life
    fixtures::GroupEmitterRecordDesc r;
    r.flags = 0x200; // per frame, the kind-8 state
    r.shape.kind = 9; // a line
    r.targets = {0};
    g.records.push_back(r);
    Played p(GroupEffect(g, 0.0f));
    ASSERT_NE(p.object, nullptr);
    BlockEmitBurst(p.Block(), 1.0f);
    ASSERT_EQ(p.Carriers(), 1u);
    const std::uint8_t* path = nullptr;
    std::memcpy(&path, ElementTemplate(p.Group()) + group::kTemplatePath, sizeof(path));
    ASSERT_NE(path, nullptr);
    p.Step(0.1f);
    // 3 on spawn and 3 in the step; the path keeps the first 4 of the 6.
    EXPECT_EQ(p.Sprites(), 6u);
    EXPECT_EQ(EffectU32(path + spline::kUsedCount), 4u);
    // Its colour is the carrier's own.
    std::uint8_t* carrier = ElementFirstBlock(p.Group())->firstLive;
    EXPECT_EQ(ElementOps(p.Group()).getColorBytes(p.Group(), carrier), carrier + group::kGroupColour);
}

// The step's spawns at 30 a second in 0.1 s: three, spread back over the step by 2/30,
// 1/30 and 0 s, the first spawned the farthest back; each sprite ages by its offset.
TEST(GroupElement, SpreadingHandsEachSpawnItsShareOfTheStep) {
    fixtures::GroupElementDesc g = CarrierGroup(1 | 0x40, 30.0f);
    Played p(GroupEffect(g, 0.0f));
    ASSERT_NE(p.object, nullptr);
    BlockEmitBurst(p.Block(), 1.0f);
    p.Step(0.1f);
    ASSERT_EQ(p.Sprites(), 3u);
    // Spawned first, the sprite lies last in its block's live list.
    std::vector<float> ages;
    for (std::uint8_t* q = ElementFirstBlock(GroupChild(p.Group(), 0))->firstLive; q; q = ParticleLinks(q)->next)
        ages.push_back(EffectF32(q + 108));
    ASSERT_EQ(ages.size(), 3u);
    EXPECT_NEAR(ages[0], 0.0f, 1e-5f);
    EXPECT_NEAR(ages[1], 0.1f / 3.0f, 1e-5f);
    EXPECT_NEAR(ages[2], 0.2f / 3.0f, 1e-5f);
}

// Mode 1 turns the spawn frame to face away from the record's shape centre; mode 2
// keeps the frame's Y axis and faces away around it.
TEST(GroupElement, SourcesFaceAwayFromTheRecordsShape) {
    for (std::uint32_t mode : {1u, 2u}) {
        fixtures::GroupElementDesc g = CarrierGroup(0, 4.0f);
        g.children[0].particleSize = 256;
        g.children[0].attributes.push_back({12, 144});
        g.children[0].program.push_back({1, 5});
        g.sources[0].flags = mode;
        g.records[0].shape.kind = 3; // a sphere surface of radius 100
        Played p(GroupEffect(g, 0.0f));
        ASSERT_NE(p.object, nullptr);
        BlockEmitBurst(p.Block(), 1.0f);
        ASSERT_EQ(p.Sprites(), 4u);
        for (std::uint8_t* q = ElementFirstBlock(GroupChild(p.Group(), 0))->firstLive; q; q = ParticleLinks(q)->next) {
            float f[16];
            std::memcpy(f, q + 144, sizeof(f));
            float d[3] = {f[12], f[13], f[14]};
            if (mode == 2) d[1] = 0.0f; // around the Y axis
            const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            ASSERT_GT(l, 1e-3f);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(f[8 + j], d[j] / l, 1e-4f) << mode;
            if (mode == 2) {
                EXPECT_NEAR(f[5], 1.0f, 1e-6f);
            }
            // Right-handed: row 0 = row 1 x row 2.
            EXPECT_NEAR(f[0], f[5] * f[10] - f[6] * f[9], 1e-4f);
        }
    }
}

TEST(GroupElement, ACarriersSparksDieWithItOnlyWhenTheyLinkToIt) {
    for (bool linked : {true, false}) {
        fixtures::GroupElementDesc g = fixtures::MakeSparkCarrierDesc(4, 20.0f, 5.0f);
        if (!linked) {
            auto& spark = g.children[0];
            spark.attributes.pop_back();
            spark.program.pop_back();
        }
        Played p(GroupEffect(g, 0.0f, [](fixtures::ParticleBlockDesc& block) {
            fixtures::ParticleEmitterDesc e;
            fixtures::EmissionSourceDesc s = RateSource(1.0f);
            s.param4 = fixtures::ScalarConstantCode(0.25f); // the carrier's life
            e.sources.push_back(s);
            block.items[0][0] = fixtures::MakeParticleEmitter(e);
        }));
        ASSERT_NE(p.object, nullptr);
        BlockEmitBurst(p.Block(), 1.0f);
        p.Step(0.1f);
        p.Step(0.1f);
        EXPECT_EQ(p.Carriers(), 1u);
        EXPECT_EQ(p.Sprites(), 4u); // 20 a second for 0.2 s
        p.Step(0.1f); // the carrier's life ends
        EXPECT_EQ(p.Carriers(), 0u);
        EXPECT_EQ(p.Sprites(), linked ? 0u : 4u) << linked;
    }
}

// The links an emitter group lays are one chain: every link but the last starts a
// segment the chain's cull offers, and each draws a quad through the chain's callback.
TEST(GroupElement, TheLinksOfAnEmitterGroupDrawAsAChain) {
    // One group particle living 2 s (its emitter's source gives the life).
    Played p(GroupEffect(fixtures::MakeChainGroupDesc(4, 10.0f, 1.0f), 0.0f, [](fixtures::ParticleBlockDesc& block) {
        fixtures::ParticleEmitterDesc e;
        e.rate = 0.0f;
        fixtures::EmissionSourceDesc s = RateSource(1.0f);
        s.param4 = fixtures::ScalarConstantCode(2.0f);
        e.sources.push_back(s);
        block.items[0][0] = fixtures::MakeParticleEmitter(e);
    }));
    ASSERT_NE(p.object, nullptr);
    BlockEmitBurst(p.Block(), 1.0f);
    for (int k = 0; k < 40; ++k) p.Step(1.0f / 60.0f);
    std::uint8_t* chain = GroupChild(p.Group(), 0);
    const std::uint32_t links = p.Sprites();
    ASSERT_GE(links, 3u);
    struct Collector final : IEffectEngine {
        void Register(void* item, float) override { items.push_back(static_cast<std::uint8_t*>(item)); }
        std::vector<std::uint8_t*> items;
    } got;
    CEffectCamera camera;
    Matrix44Identity(&camera.m_depthViewProjection);
    for (int k = 0; k < 3; ++k) camera.m_depthViewProjection.m[k][k] = 0.01f;
    Matrix44Identity(&camera.view);
    camera.eye = {0.0f, 0.0f, -5.0f, 1.0f};
    ElementOps(chain).cull(chain, &got, &camera);
    ASSERT_EQ(got.items.size(), links - 1);
    effecttest::DrawListRig draw;
    draw.RecordNode(got.items[0], nullptr);
    ASSERT_EQ(draw.list.frontCount, 1u);
    EXPECT_EQ(draw.entries[0].word >> 20, 4u);
    // The two corners of an end lie a link's width apart (0.08 x the scale 1 x 0.5 each way).
    const auto& v = draw.vertices;
    const float dx = v[1].x - v[0].x, dy = v[1].y - v[0].y, dz = v[1].z - v[0].z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.08f, 1e-4f);
}

TEST(GroupElement, ACloneLaysItsOwnPath) {
    Played p(GroupEffect(fixtures::MakeChainGroupDesc(4, 10.0f, 1.0f), 0.0f));
    ASSERT_NE(p.object, nullptr);
    CEffectObject* clone = CEffectObject::Clone(*p.object, &p.heap.heap, nullptr);
    ASSERT_NE(clone, nullptr);
    std::uint8_t* cloned = BlockItem(static_cast<CParticleEffect*>(clone->Container(0).GetChild(0))->m_block, kElementTable, 0);
    std::uint8_t* a = nullptr;
    std::uint8_t* b = nullptr;
    std::memcpy(&a, ElementTemplate(p.Group()) + group::kTemplatePath, sizeof(a));
    std::memcpy(&b, ElementTemplate(cloned) + group::kTemplatePath, sizeof(b));
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ReleaseEffectRef(clone);
    ReleaseEffectRef(p.object);
    p.object = nullptr;
    EXPECT_EQ(p.heap.Used(), 0u);
}

// Groups of groups: each level's carriers spawn the next level's, the last throws
// sprites. The tree may be deep, but not past the bound.
fixtures::GroupElementDesc NestedCarriers(std::uint32_t levels) {
    fixtures::GroupElementDesc g = CarrierGroup(0, 1.0f);
    if (levels > 1) {
        g.children.clear();
        g.groupChildren.push_back(NestedCarriers(levels - 1));
    }
    return g;
}

TEST(GroupElement, CarriersOfCarriersEmitAllTheWayDown) {
    Played p(GroupEffect(NestedCarriers(4), 0.0f));
    ASSERT_NE(p.object, nullptr);
    BlockEmitBurst(p.Block(), 1.0f);
    // One carrier a level at once, each spawning the next as it is born.
    std::uint8_t* level = p.Group();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(CountLiveParticles(level), 1u) << k;
        level = GroupChild(level, 0);
    }
    EXPECT_EQ(ElementKind(level), 3);
    EXPECT_EQ(CountLiveParticles(GroupChild(level, 0)), 1u);
    p.Step(0.1f);
    // Every carrier emits once a frame: the sprites' level grows by the carriers above.
    EXPECT_GT(CountLiveParticles(GroupChild(level, 0)), 1u);
    std::uint32_t live = 0, capacity = 0;
    CountBlockParticles(p.Block(), &live, &capacity);
    EXPECT_GT(live, 4u);
    Played deep(GroupEffect(NestedCarriers(16), 0.0f));
    EXPECT_NE(deep.object, nullptr);
    Played tooDeep(GroupEffect(NestedCarriers(17), 0.0f));
    EXPECT_EQ(tooDeep.object, nullptr);
}

// A group's force field items start with its reset, step with its advancing frames
// (and its hook's), and take the commands routed to class 0x94 by item.
TEST(GroupElement, ForceFieldItemsStepAndTakeCommandsWithTheirGroup) {
    fixtures::GroupElementDesc g = CarrierGroup(0, 1.0f);
    g.fields = {fixtures::MakeVortexFieldItem(1.0f, 0.5f, 1.0f), fixtures::MakeVortexFieldItem(2.0f, 0.5f, 1.0f)};
    Played p(GroupEffect(g, 0.0f));
    ASSERT_NE(p.object, nullptr);
    auto time = [&](std::uint32_t i) { return EffectF32(GroupField(p.Group(), i) + forcefield::kTime); };
    EXPECT_EQ(EffectU32(GroupField(p.Group(), 1) + forcefield::kInitialised), 1u);
    for (int i = 0; i < 3; ++i) p.Step(0.125f);
    EXPECT_FLOAT_EQ(time(0), 0.375f);
    UpdateElement(p.Group(), 0.125f, false); // a frame that does not advance
    EXPECT_FLOAT_EQ(time(1), 0.375f);
    ElementOps(p.Group()).updateParticleHook(p.Group(), 0.125f);
    EXPECT_FLOAT_EQ(time(1), 0.5f);

    // Command 1 to item 1 starts it again; item 0 keeps its clock.
    Forward(p.Group(), (1u << 24) | (0x94u << 8) | 1u, nullptr);
    EXPECT_EQ(time(1), 0.0f);
    EXPECT_FLOAT_EQ(time(0), 0.5f);
}

TEST(GroupElement, LoadRefusesTreesItCannotRunSafely) {
    struct Case {
        const char* what;
        std::function<void(fixtures::GroupElementDesc&)> edit;
        std::function<void(fixtures::ParticleBlockDesc&)> blockEdit;
    };
    const Case cases[] = {
        {"a record past the carrier's states", [](auto& g) { g.records[0].stateIndex = 1; }, {}},
        {"more targets than a record may have", [](auto& g) { g.records[0].targets.assign(17, 0); }, {}},
        {"the kind-8 layout on a carrier", [](auto& g) { g.records[0].flags |= 0x200; }, {}},
        {"a source into the block's element, not a child", [](auto& g) { g.sources[0].element = 1; }, {}},
        {"states past the particle", [](auto& g) { g.amounts.assign(3, 1.0f); }, {}},
        {"a force field count without its list", {}, {}},
        {"a force field item that is no composite",
         [](auto& g) {
             fixtures::ParticleItemDesc field = fixtures::MakeVortexFieldItem(1.0f, 0.5f, 1.0f);
             field.kind = UniformField;
             g.fields.push_back(field);
         },
         {}},
        {"a kind-8 path of one point",
         [](auto& g) {
             g.kind = 8, g.particleSize = 384, g.program = {{0, 7}}, g.records[0].flags = 0x200;
             g.groupFlags = 0x10, g.pathCapacity = 1;
         },
         {}},
    };
    for (const Case& c : cases) {
        fixtures::GroupElementDesc g = CarrierGroup(0, 1.0f);
        if (c.edit) c.edit(g);
        std::vector<std::uint8_t> bytes = GroupEffect(g, 0.0f, c.blockEdit);
        if (std::string(c.what) == "a force field count without its list") {
            // The field count lies at tail offset 548 of the group item.
            fixtures::ParticleItemDesc item = fixtures::MakeGroupElement(g);
            fixtures::EffectDataDesc desc;
            desc.containers.push_back(fixtures::MakeEffectContainer(1));
            item.body[group::kFieldCount - 8] = 1;
            desc.containers[0].children[0].block.items[2].push_back(item);
            bytes = fixtures::WriteEffectData(desc);
        }
        Played p(bytes);
        EXPECT_EQ(p.object, nullptr) << c.what;
    }
    // The unchanged group loads.
    Played ok(GroupEffect(CarrierGroup(0, 1.0f), 0.0f));
    EXPECT_NE(ok.object, nullptr);
}

TEST(EffectSpline, BuildsThroughItsPoints) {
    alignas(16) std::uint8_t block[512] = {};
    ASSERT_LE(SplineByteSize(5), sizeof(block));
    EXPECT_EQ(SplineByteSize(2), 52u + 96u);
    // Two points: a straight line, B = P1 - P0, C = D = 0.
    InitSpline(block, 2);
    const float p0[4] = {1, 2, 3, 4}, p1[4] = {5, 2, -1, 4};
    SetSplinePoint(block, 0, p0);
    SetSplinePoint(block, 1, p1);
    BuildSpline(block);
    float out[4];
    EvaluateSpline(block, out, 0.5f);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // Past the end and below 0: the last segment, extrapolated.
    EvaluateSpline(block, out, 1.0f);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EvaluateSpline(block, out, -1.0f);
    EXPECT_FLOAT_EQ(out[0], -3.0f);
    // Three collinear evenly spaced points: C[1] = 0, a straight line.
    InitSpline(block, 3);
    for (int i = 0; i < 3; ++i) {
        const float p[4] = {2.0f * i, 0, 0, 0};
        SetSplinePoint(block, static_cast<std::uint32_t>(i), p);
    }
    BuildSpline(block);
    EvaluateSpline(block, out, 1.5f);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    // A bend: the curve passes through every point and is smooth at the inner one.
    InitSpline(block, 5);
    const float ys[5] = {0, 3, -1, 4, 2};
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float p[4] = {static_cast<float>(i), ys[i], 0, 0};
        SetSplinePoint(block, i, p);
    }
    BuildSpline(block);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EvaluateSpline(block, out, static_cast<float>(i));
        EXPECT_NEAR(out[1], ys[i], 1e-5f) << i;
    }
    float left[4], right[4];
    EvaluateSplineSegment(block, left, 1, 1.0f - 1e-3f);
    EvaluateSplineSegment(block, right, 2, 1e-3f);
    float at[4];
    EvaluateSplineSegment(block, at, 2, 0.0f);
    // The slopes either side differ by the step times the curvature, not by a kink.
    EXPECT_NEAR((at[1] - left[1]) / 1e-3f, (right[1] - at[1]) / 1e-3f, 0.1f);
}

} // namespace
