// The actors' display lists and their drawer on the recording backend: the order the
// built entries take, the shader runs the drawer begins, passes and ends, and the render
// states it records.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/SceneCoordinatorCloth.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/game/action/HandModel.h"
#include "tests/engine/model/InstancedModelRig.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A shader that only logs the drawer's calls: "B1" begin of shader 1, "P1.0" its pass 0,
// "R1" a pass reset, "E1" the end of its passes, "X1" its end.
std::vector<std::string> g_drawLog;
class LoggingShader final : public fzgl::CShader {
public:
    LoggingShader(int name, std::uint32_t passes, bool perObject = false, bool begins = true)
        : m_name(std::to_string(name)), m_passes(passes), m_begins(begins) {
        if (perObject) m_flags |= 1u;
    }
    bool Begin() override {
        g_drawLog.push_back("B" + m_name);
        return m_begins;
    }
    void End() override { g_drawLog.push_back("X" + m_name); }
    std::uint32_t GetPassCount() override { return m_passes; }
    bool BeginPass(std::uint32_t pass) override {
        g_drawLog.push_back("P" + m_name + "." + std::to_string(pass));
        return true;
    }
    void ResetPass() override { g_drawLog.push_back("R" + m_name); }
    void EndPass() override { g_drawLog.push_back("E" + m_name); }

private:
    std::string m_name;
    std::uint32_t m_passes;
    bool m_begins;
};

class ActorDrawListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_drawLog.clear();
        ASSERT_TRUE(list.Create(4, 64, 8));
        gfx = device.gfx;
        gfx->ResetRenderStates();
        scene.context = gfx;
        scene.shaders = table;
        scene.noColourChange = true;
    }
    std::vector<gfxtest::DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, gfx->m_write);
    }

    // Each test's own: a device kept past the test would hold the engine system.
    fixtures::NullGraphics device{32ull << 20};
    CPrimSetDisplayList list;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    fzgl::CShader* table[SPrimSetScene::kShaderEntries] = {};
    SPrimSetScene scene;
};

TEST_F(ActorDrawListsTest, OpaqueMeshesRunBySlotAndTranslucentOnesFollowBackToFront) {
    // Two opaque meshes and one translucent one in slot 3, a second model in slots 1 and 3.
    HandModel a({3, 3, 3}, 2);
    HandModel b({1, 3}, 1);
    EXPECT_FALSE(list.Add(&a.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr)) << "a closed list";
    ASSERT_TRUE(list.Begin());
    EXPECT_FALSE(list.Begin()) << "an open list refuses another begin";
    ASSERT_TRUE(list.Add(&a.object, 1, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    ASSERT_TRUE(list.Add(&b.object, 1, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    list.Build(false);
    EXPECT_FALSE(list.IsOpen());
    ASSERT_EQ(list.GetOpaqueTotal(), 3u);
    ASSERT_EQ(list.GetTranslucentTotal(), 2u);
    const SPrimSetEntry* e = list.GetEntries();
    // Slot 1's run, then slot 3's with the later-added model first (front insertion).
    EXPECT_EQ(e[0].mesh, b.Mesh(0));
    EXPECT_EQ(e[1].mesh, a.Mesh(0));
    EXPECT_EQ(e[2].mesh, a.Mesh(1));
    // Slot 3's translucent run, filled from its end in walk order.
    EXPECT_EQ(e[3].mesh, a.Mesh(2));
    EXPECT_EQ(e[4].mesh, b.Mesh(1));
    EXPECT_EQ(e[0].state->object, &b.object);
    EXPECT_EQ(e[3].state->object, &a.object);
}

TEST_F(ActorDrawListsTest, KindsForceTheSplitAndSingleSharesSlot255) {
    HandModel a({1, 2}, 2);
    HandModel b({4}, 1);
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.Add(&a.object, 0, CPrimSetDisplayList::kAllTranslucent, 0, 0, nullptr));
    ASSERT_TRUE(list.Add(&b.object, 2, CPrimSetDisplayList::kAllTranslucent, 0, 0, nullptr));
    list.Build(true);
    EXPECT_EQ(list.GetOpaqueTotal(), 0u);
    ASSERT_EQ(list.GetTranslucentTotal(), 3u);
    const SPrimSetEntry* e = list.GetEntries();
    // One run: the last walked item first, each item's meshes in reverse record order.
    EXPECT_EQ(e[0].mesh, b.Mesh(0));
    EXPECT_EQ(e[1].mesh, a.Mesh(0));
    EXPECT_EQ(e[2].mesh, a.Mesh(1));

    ASSERT_TRUE(list.Begin());
    EXPECT_FALSE(list.HoldsEntries());
    list.Build(false);
    EXPECT_FALSE(list.HoldsEntries()) << "a list with no items builds empty";
}

TEST_F(ActorDrawListsTest, AFullListDropsWholeModels) {
    CPrimSetDisplayList small;
    ASSERT_TRUE(small.Create(2, 3, 8));
    HandModel a({1, 1}, 2);
    ASSERT_TRUE(small.Begin());
    EXPECT_TRUE(small.Add(&a.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    EXPECT_FALSE(small.Add(&a.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr)) << "4 meshes in 3 entries";
    small.Build(false);
    EXPECT_EQ(small.GetOpaqueTotal(), 2u);
}

TEST_F(ActorDrawListsTest, BadBucketsSlotsAndBucketCountsAreRefused) {
    CPrimSetDisplayList one;
    EXPECT_FALSE(one.Create(1, 8, 8)) << "one bucket has no layer scale";
    EXPECT_FALSE(one.IsCreated());
    HandModel a({1, 2}, 1);
    HandModel far({250, 6}, 2);
    ASSERT_TRUE(list.Begin());
    EXPECT_FALSE(list.Add(&a.object, 4, CPrimSetDisplayList::kSplit, 0, 0, nullptr)) << "bucket 4 of 4";
    EXPECT_FALSE(list.Add(&a.object, 0, CPrimSetDisplayList::kSplit, 0, 256, nullptr)) << "slot base 256";
    // Slot base 6: 250 + 6 lies past the count arrays and counts in slot 255.
    EXPECT_TRUE(list.Add(&far.object, 3, CPrimSetDisplayList::kSplit, 0, 6, nullptr));
    EXPECT_EQ(list.GetItemCount(), 1u);
    list.Build(false);
    ASSERT_EQ(list.GetOpaqueTotal(), 2u);
    EXPECT_EQ(list.GetEntries()[0].mesh, far.Mesh(1)) << "slot 12 before slot 255";
    EXPECT_EQ(list.GetEntries()[1].mesh, far.Mesh(0));
}

// Random scenes against a plain sort of (slot, walk position, mesh) records: the opaque
// runs read slot by slot in walk order (bucket by bucket, each bucket newest first), the
// translucent runs slot by slot in reverse walk order. 50 scenes of up to 40 models reach
// every kind, shared slots across buckets and the single-slot build.
TEST_F(ActorDrawListsTest, RandomScenesMatchASortingOracle) {
    std::uint32_t seed = 99;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    CPrimSetDisplayList big;
    ASSERT_TRUE(big.Create(6, 512, 64));
    for (int scene = 0; scene < 50; ++scene) {
        std::vector<std::unique_ptr<HandModel>> models;
        struct Added {
            std::uint32_t bucket, kind, slotBase, order;
        };
        std::vector<Added> added;
        ASSERT_TRUE(big.Begin());
        const std::uint32_t count = 1 + next(40);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::vector<std::uint16_t> slots(1 + next(4));
            for (std::uint16_t& slot : slots) slot = static_cast<std::uint16_t>(next(12));
            models.push_back(std::make_unique<HandModel>(slots, next(std::uint32_t(slots.size()) + 1)));
            const Added a{next(6), next(3), next(3), i};
            ASSERT_TRUE(big.Add(&models.back()->object, a.bucket, static_cast<CPrimSetDisplayList::EKind>(a.kind), 0,
                                static_cast<std::uint16_t>(a.slotBase), nullptr));
            added.push_back(a);
        }
        const bool single = next(4) == 0;
        big.Build(single);
        struct Record {
            std::uint32_t slot, bucket, age, mesh;
            const fzgl::S_MODEL_MESH* pointer;
        };
        std::vector<Record> opaque, translucent;
        for (const Added& a : added) {
            const HandModel& m = *models[a.order];
            const std::uint32_t opaqueCount = m.groupPointer->meshCountA;
            for (std::uint32_t k = 0; k < m.meshes.size(); ++k) {
                const bool isTranslucent = a.kind == 1 || (a.kind == 0 && k >= opaqueCount);
                const std::uint32_t slot = isTranslucent && single ? 255u : m.meshes[k].shaderIndex + a.slotBase;
                (isTranslucent ? translucent : opaque).push_back({slot, a.bucket, count - a.order, k, m.Mesh(k)});
            }
        }
        std::sort(opaque.begin(), opaque.end(), [](const Record& x, const Record& y) {
            return std::tie(x.slot, x.bucket, x.age, x.mesh) < std::tie(y.slot, y.bucket, y.age, y.mesh);
        });
        // Reverse walk order: later buckets first, inside a bucket the oldest first.
        std::sort(translucent.begin(), translucent.end(), [](const Record& x, const Record& y) {
            return std::tie(x.slot, y.bucket, y.age, x.mesh) < std::tie(y.slot, x.bucket, x.age, y.mesh);
        });
        ASSERT_EQ(big.GetOpaqueTotal(), opaque.size());
        ASSERT_EQ(big.GetTranslucentTotal(), translucent.size());
        const SPrimSetEntry* e = big.GetEntries();
        for (std::size_t i = 0; i < opaque.size(); ++i) EXPECT_EQ(e[i].mesh, opaque[i].pointer) << scene << " " << i;
        for (std::size_t i = 0; i < translucent.size(); ++i)
            EXPECT_EQ(e[opaque.size() + i].mesh, translucent[i].pointer) << scene << " translucent " << i;
    }
}

// An instance context filled by the engine's transform callback, its stream mapped.
struct HandInstances {
    HandInstances(fzgl::CDX11GraphicsDevice* gfx, std::uint16_t capacity) : rig(gfx, capacity) {
        context = rig.Context(0);
        if (context != nullptr) {
            context->SetFillCallback(fzgl::FillInstanceTransform, false);
            (void)context->BeginWrite();
        }
    }
    ~HandInstances() {
        if (context != nullptr) {
            context->EndFill();
            context->Release();
        }
    }
    InstancedModelRig rig;
    fzgl::CModelInstanceContext* context = nullptr;
};

TEST_F(ActorDrawListsTest, CopiesOfAnInstancedModelShareOneDrawOfAllTheirInstances) {
    HandInstances instances(gfx, 8);
    ASSERT_NE(instances.context, nullptr);
    // Each copy: an opaque mesh in slot 2 and a translucent one in slot 5.
    HandModel a({2, 5}, 1), b({2, 5}, 1), plain({2}, 1);
    a.object.instanceContext = b.object.instanceContext = instances.context;
    for (const bool chain : {false, true}) {
        ASSERT_TRUE(list.Begin());
        ASSERT_TRUE(list.Add(&a.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        ASSERT_TRUE(list.Add(&plain.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        ASSERT_TRUE(list.Add(&b.object, 1, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        const fzgl::S_INSTANCE_SECTION_ENTRY* entry = instances.context->FindEntry(reinterpret_cast<std::uintptr_t>(&list));
        ASSERT_NE(entry, nullptr) << "one entry for the list, made by the first copy";
        EXPECT_EQ(entry->remaining[0], 2u);
        EXPECT_EQ(entry->total, 2u);
        list.Build(false, nullptr, false, chain);
        EXPECT_EQ(instances.context->FindEntry(reinterpret_cast<std::uintptr_t>(&list)), nullptr)
            << "the entry leaves its context once every copy is walked";
        const SPrimSetEntry* e = list.GetEntries();
        // Walk: a (bucket 0's older item after plain), then b; the draw comes with the
        // last copy walked and covers both.
        ASSERT_EQ(e[0].mesh, plain.Mesh(0));
        EXPECT_EQ(e[0].state->instanceCount, 0u) << "no instance context";
        ASSERT_EQ(e[1].mesh, a.Mesh(0));
        EXPECT_EQ(e[1].state, nullptr);
        ASSERT_EQ(e[2].mesh, b.Mesh(0));
        ASSERT_NE(e[2].state, nullptr);
        EXPECT_EQ(e[2].state->instanceCount, 2u);
        EXPECT_EQ(e[2].state->firstInstance, chain ? 2u : 0u) << "the second cycle's copies follow the first's";
        EXPECT_EQ(e[2].state->instancing, chain ? 1u : 0u);
        EXPECT_EQ(e[2].state->instanceSlot, chain ? 3u : 0u);
        // Translucent: b first (reverse walk), then a, whose state stays only when chained.
        EXPECT_EQ(e[3].mesh, b.Mesh(1));
        EXPECT_EQ(e[4].mesh, a.Mesh(1));
        EXPECT_EQ(e[4].state != nullptr, chain);
    }
    EXPECT_EQ(instances.context->m_counter, 4u) << "two copies laid out in each of the two builds";
}

TEST_F(ActorDrawListsTest, PendingItemsSpreadOverTheBucketsByTheirKeysRange) {
    HandModel near({1}, 1), middle({1}, 1), far({1}, 1), other({1}, 1);
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.AddPending(&far.object, 30.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    ASSERT_TRUE(list.AddPending(&near.object, 10.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    ASSERT_TRUE(list.AddPending(&middle.object, 20.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    EXPECT_FALSE(list.AddPending(&other.object, std::nanf(""), CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    ASSERT_TRUE(list.Add(&other.object, 1, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    EXPECT_EQ(list.GetPendingCount(), 3u);
    std::uint32_t counts[4] = {9, 9, 9, 9};
    list.Build(false, counts, false, false);
    // Keys 0, 0.5 and 1 of the range: buckets 0, trunc(1.5) = 1 and 3.
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(counts[1], 2u);
    EXPECT_EQ(counts[2], 0u);
    EXPECT_EQ(counts[3], 1u);
    EXPECT_EQ(list.GetPendingCount(), 0u);
    const SPrimSetEntry* e = list.GetEntries();
    EXPECT_EQ(e[0].mesh, near.Mesh(0));
    EXPECT_EQ(e[1].mesh, middle.Mesh(0)) << "put in front of bucket 1's item";
    EXPECT_EQ(e[2].mesh, other.Mesh(0));
    EXPECT_EQ(e[3].mesh, far.Mesh(0));
}

TEST_F(ActorDrawListsTest, ASortedBuildOrdersABucketByKeyAndEqualKeysShareTheFirstBucket) {
    HandModel m12({1}, 1), m10({1}, 1), m11({1}, 1), m40({1}, 1);
    for (const bool sorted : {false, true}) {
        ASSERT_TRUE(list.Begin());
        ASSERT_TRUE(list.AddPending(&m12.object, 12.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        ASSERT_TRUE(list.AddPending(&m10.object, 10.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        ASSERT_TRUE(list.AddPending(&m11.object, 11.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        ASSERT_TRUE(list.AddPending(&m40.object, 40.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        list.Build(false, nullptr, sorted, false);
        const SPrimSetEntry* e = list.GetEntries();
        // Keys 0, 1/30 and 2/30 all fall in bucket 0: front insertion leaves the order of
        // adding, the sorted build ascending keys.
        const HandModel* expected[2][3] = {{&m12, &m10, &m11}, {&m10, &m11, &m12}};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(e[k].mesh, expected[sorted][k]->Mesh(0)) << sorted << " " << k;
        EXPECT_EQ(e[3].mesh, m40.Mesh(0));
    }
    // One key for all: no range, each key becomes (key - minimum) / maximum = 0.
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.AddPending(&m10.object, 5.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    ASSERT_TRUE(list.AddPending(&m11.object, 5.0f, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    std::uint32_t counts[4] = {};
    list.Build(false, counts, true, false);
    EXPECT_EQ(counts[0], 2u);
    // The chain is walked newest first (m11, then m10); an equal key goes before those
    // placed already.
    EXPECT_EQ(list.GetEntries()[0].mesh, m10.Mesh(0));
}

TEST_F(ActorDrawListsTest, SwitchingTheCurrentShaderEndsTheOldAndBeginsTheNew) {
    LoggingShader one(1, 1), failing(2, 1, false, false);
    EXPECT_TRUE(SwitchCurrentShader(scene, &one));
    EXPECT_TRUE(SwitchCurrentShader(scene, &one)) << "already current: nothing";
    EXPECT_FALSE(SwitchCurrentShader(scene, &failing));
    EXPECT_EQ(scene.current, &failing) << "current even though its begin failed";
    EXPECT_TRUE(SwitchCurrentShader(scene, nullptr));
    EXPECT_EQ(scene.current, nullptr);
    EXPECT_EQ(g_drawLog, (std::vector<std::string>{"B1", "X1", "B2", "X2"}));
}

TEST_F(ActorDrawListsTest, RunsOfOneShaderBeginOnceAndEveryChangeEndsTheLast) {
    LoggingShader one(1, 1), two(2, 2);
    table[1] = &one;
    table[2] = &two;
    HandModel m({1, 1, 2, 1}, 4);
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.Add(&m.object, 0, CPrimSetDisplayList::kAllOpaque, 0, 0, nullptr));
    list.Build(false);
    // Hand-made order: alternate the shaders.
    const SPrimSetEntry* built = list.GetEntries();
    const SPrimSetEntry entries[4] = {built[0], built[3], built[1], built[2]};
    SPrimSetDrawWork work;
    DrawPrimitiveSetList(scene, 4, entries, work, false);
    EXPECT_EQ(g_drawLog, (std::vector<std::string>{"B1", "P1.0", "R1", "E1", "X1", "B2", "P2.0", "R2", "P2.1", "R2",
                                                   "E2", "X2", "B1", "P1.0", "R1", "E1"}))
        << "the last shader stays current";
    EXPECT_EQ(scene.current, &one);
    scene.current->End();
}

TEST_F(ActorDrawListsTest, NullShadersFailedBeginsAndZeroPassesSkipTheirRun) {
    LoggingShader failing(1, 1, false, false), empty(2, 0), perObject(3, 2, true);
    table[1] = &failing;
    table[2] = &empty;
    table[3] = &perObject;
    HandModel m({0, 1, 1, 2, 3, 3}, 6);
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.Add(&m.object, 0, CPrimSetDisplayList::kAllOpaque, 0, 0, nullptr));
    list.Build(false);
    SPrimSetDrawWork work;
    DrawPrimitiveSetList(scene, list.GetOpaqueTotal(), list.GetEntries(), work, false);
    // Slot 0 has no shader; shader 1 fails to begin once for its run of two; shader 2 has
    // no passes; shader 3 draws object by object, each through both passes.
    EXPECT_EQ(g_drawLog, (std::vector<std::string>{"B1", "X1", "B2", "X2", "B3", "P3.0", "R3", "P3.1", "R3", "E3", "P3.0",
                                                   "R3", "P3.1", "R3", "E3"}));
    scene.current->End();
}

TEST_F(ActorDrawListsTest, ASlotPastTheTableIsANullShader) {
    LoggingShader one(1, 1);
    for (fzgl::CShader*& s : table) s = &one;
    HandModel m({200}, 1);
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.Add(&m.object, 0, CPrimSetDisplayList::kSplit, 0, 100, nullptr));
    list.Build(false);
    EXPECT_EQ(PrimSetShaderOf(scene, list.GetEntries()[0]), nullptr) << "slot base 100 + slot 200 is past 257";
    scene.stride = 0;
    scene.offset = 256;
    EXPECT_EQ(PrimSetShaderOf(scene, list.GetEntries()[0]), &one) << "the override draws every entry";
}

TEST_F(ActorDrawListsTest, CullModesFollowTheMeshAndTheTwoSidedFlagsAndTheListRestoresIt) {
    LoggingShader one(1, 1);
    table[1] = &one;
    HandModel plain({1}, 1, 0);
    HandModel front({1}, 1, 3);
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.Add(&plain.object, 0, CPrimSetDisplayList::kSplit, 0x20, 0, nullptr));
    ASSERT_TRUE(list.Add(&front.object, 1, CPrimSetDisplayList::kSplit, 0x40, 0, nullptr));
    list.Build(false);
    struct Case {
        std::uint32_t passKind;
        std::vector<std::uint32_t> culls; // the cull words recorded, in order
    };
    // The context starts at cull mode 1: the two-sided opaque model draws at 1 (no word),
    // the other at its own 3; in the translucent pass the first takes the saved 1 (mode 0)
    // and the second, two-sided there, 1 too; the list ends back at 1.
    const Case cases[] = {{0, {3, 1}}, {1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passKind);
        gfx->ResetRenderStates();
        gfx->m_states.SetCullMode(1);
        const std::uint32_t* from = gfx->m_write;
        SPrimSetDrawWork work;
        work.passKind = c.passKind;
        DrawPrimitiveSetList(scene, 2, list.GetEntries(), work, false);
        std::vector<std::uint32_t> culls;
        for (const gfxtest::DecodedCommand& d : Since(from)) {
            if (d.op == fzgl::kGfxSetCullMode) culls.push_back(d.words[0] >> 16);
        }
        EXPECT_EQ(culls, c.culls);
        EXPECT_EQ(gfx->m_states.cullMode, 1u);
        scene.current->End();
        scene.current = nullptr;
    }
}

// The draw flags' bits 0-3 are the shadow sampling mode each entry hands the state
// manager ("bSM" follows it: mode 2 samples with the second filter); a scene begun with an
// override shader leaves the mode alone.
TEST_F(ActorDrawListsTest, EachEntrysSamplingModeReachesTheStateManagerUnlessTheSceneHoldsIt) {
    fzgl::CShaderStateManager* state = fzgl::CShaderStateManager::Create(gfx, nullptr);
    ASSERT_NE(state, nullptr);
    LoggingShader one(1, 1);
    one.m_stateManager = state;
    table[1] = &one;
    HandModel model({1}, 1, 0);
    struct Case {
        std::uint16_t flags;
        bool held;
        std::uint32_t mode;
        std::int32_t bsm[3];
    };
    const Case cases[] = {{0x21, false, 1, {1, 0, 0}}, {0x20, false, 0, {0, 0, 0}}, {0x05, true, 0, {0, 0, 0}},
                          {0x02, false, 2, {1, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(list.Begin());
        ASSERT_TRUE(list.Add(&model.object, 0, CPrimSetDisplayList::kSplit, c.flags, 0, nullptr));
        list.Build(false);
        scene.noStateChange = c.held;
        SPrimSetDrawWork work;
        DrawPrimitiveSetList(scene, list.GetOpaqueTotal(), list.GetEntries(), work, false);
        EXPECT_EQ(state->m_shadowSampleMode, c.mode);
        std::int32_t bsm[3] = {};
        std::memcpy(bsm, state->Set(fzgl::kSetGlobal)->Slot(fzgl::kBSM)->value.bytes, sizeof bsm);
        EXPECT_EQ(std::vector<std::int32_t>(bsm, bsm + 3), std::vector<std::int32_t>(c.bsm, c.bsm + 3));
        scene.current->End();
        scene.current = nullptr;
    }
    // The shader holds no reference of its own on the manager.
    one.m_stateManager = nullptr;
    state->Release();
}

TEST_F(ActorDrawListsTest, TheCoordinatorDrawsOpaqueThenTranslucentAndEmptyRangesRecordNothing) {
    LoggingShader one(1, 1);
    table[1] = &one;
    HandModel m({1, 1}, 1);
    CSceneCoordinatorCloth coordinator;
    ASSERT_TRUE(coordinator.GetList().Create(4, 16, 4));
    ASSERT_TRUE(coordinator.GetList().Begin());
    coordinator.GetList().Build(false);
    const std::uint32_t* from = gfx->m_write;
    coordinator.Draw(scene);
    EXPECT_TRUE(Since(from).empty()) << "an empty list records no state";

    ASSERT_TRUE(coordinator.GetList().Begin());
    ASSERT_TRUE(coordinator.GetList().Add(&m.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    coordinator.GetList().Build(false);
    coordinator.m_opaqueWindow[1] = 0;
    from = gfx->m_write;
    coordinator.Draw(scene);
    std::vector<std::uint32_t> ops;
    for (const gfxtest::DecodedCommand& d : Since(from)) ops.push_back(d.words[0]);
    // Opaque window 0: only the translucent range, with alpha test, blend and alpha
    // reference 128; the context already culls back faces.
    EXPECT_EQ(ops, (std::vector<std::uint32_t>{0x00010017u, 0x0100000Bu, 0x80040018u}));
    EXPECT_EQ(g_drawLog, (std::vector<std::string>{"B1", "P1.0", "R1", "E1"}));
    scene.current->End();
}

// A mesh of two submeshes whose materials carry an "rmIndex" parameter each (the second
// after another parameter), drawn by shaders with and without the "IndexedRim" accessory.
class RimShader final : public fzgl::CShader {
public:
    explicit RimShader(bool indexed) : m_indexed(indexed) {}
    fzgl::CShaderAccessory* FindAccessory(const char* name) override {
        return m_indexed && std::string(name) == "IndexedRim" ? &m_accessory : nullptr;
    }

private:
    bool m_indexed;
    fzgl::CShaderAccessory m_accessory;
};

TEST(ActorDrawSetUp, TheIndexedRimWritesTheDrawBuffersRimIntoEachSubmeshsRimParameter) {
    fixtures::NullGraphics device{32ull << 20};
    std::int32_t rimA = 7, rimB = 7, other = 7;
    char rimName[] = "rmIndex", otherName[] = "rmIndexB";
    fzgl::S_MODEL_SHADER_PARAM first[1] = {{4, 7, 0, 0xFFFF, 0, 1, rimName, &rimA}};
    fzgl::S_MODEL_SHADER_PARAM second[2] = {{4, 8, 0, 0xFFFF, 0, 1, otherName, &other},
                                            {4, 7, 0, 0xFFFF, 0, 1, rimName, &rimB}};
    fzgl::S_MODEL_PARAM_SET sets[2] = {{1, first}, {2, second}};
    fzgl::S_MODEL_SUBMESH submeshes[2] = {};
    submeshes[0].paramSet = 0;
    submeshes[1].paramSet = 1;
    alignas(fzgl::S_MODEL_MESH) std::uint8_t meshBlock[sizeof(fzgl::S_MODEL_MESH) + 3 * 4] = {};
    auto* mesh = new (meshBlock) fzgl::S_MODEL_MESH{};
    mesh->submeshCount = 3;
    mesh->Submeshes()[0] = 0;
    mesh->Submeshes()[1] = 1;
    mesh->Submeshes()[2] = 9; // past the model's submeshes: skipped
    fzgl::CModelData* data = fzgl::CModelData::CreateEmpty(nullptr);
    ASSERT_NE(data, nullptr);
    data->m_submeshes = submeshes;
    data->m_submeshCount = 2;
    data->m_paramSets = sets;
    data->m_paramSetCount = 2;
    CVeskMainModelObject object;
    object.modelData = data;
    for (std::uint8_t& rim : object.m_rimIndex) rim = 42;

    RimShader plain(false);
    object.ApplyIndexedRim(&plain, mesh);
    EXPECT_EQ(rimA, 7) << "a shader without the accessory leaves the materials";
    RimShader indexed(true);
    object.ApplyIndexedRim(&indexed, mesh);
    // One byte: the parameter's other bytes stay.
    EXPECT_EQ(rimA, 42);
    EXPECT_EQ(rimB, 42);
    EXPECT_EQ(other, 7) << "only the parameter of that name";
    object.ApplyIndexedRim(&indexed, nullptr);

    object.modelData = nullptr;
    data->m_submeshes = nullptr;
    data->m_submeshCount = 0;
    data->m_paramSets = nullptr;
    data->m_paramSetCount = 0;
    fzgl::ReleaseRefLocked(data);
}

} // namespace
