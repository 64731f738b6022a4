// The model kinds' scene coordinators, their display lists and the frame publication
// on the recording backend: where the counting sort places each primitive set, what the
// lists draw and which states they record, and what a published frame keeps when the
// coordinators are refilled.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelRecords.h"
#include "engine/model/Scene.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/DisplayListMgr.h"
#include "game/render/DisplayListPublication.h"
#include "game/render/ModelSceneCoordinators.h"
#include "game/render/TessellatedHairShader.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/model/InstancedModelRig.h"
#include "tools/fixtures/HandMeshGroup.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One sequence shared by the shaders and the mesh draws, so a test can check how their calls
// interleave. B is a shader's Begin, P a pass, D a mesh, R a pass reset, E the end of the passes
// and X the shader's End. The fixture empties it before each test.
std::vector<std::string> g_coordinatorLog;

// A model kind of the tests: its mesh draw logs "D<mesh id>" and the draw state's
// flags, its palette tables are the test's.
struct TestKindObject : fzgl::CModelObject {
    // Both table sets belong to the test that fills them; null means the object has no palettes of
    // that sort.
    fzgl::S_JOINT_PALETTE_TABLES* tables = nullptr;
    fzgl::S_JOINT_PALETTE_TABLES* externalTables = nullptr;
};

// The list templates reach this overload through the type of the object, so it has to stay in the
// namespace of TestKindObject to be found.
void DrawPrimSetMesh(TestKindObject& /*object*/, const fzgl::S_MODEL_MESH& mesh, const SCoordinatorDrawState& state,
                     fzgl::CDX11SynergisticGraphicsContext* /*context*/, fzgl::CShader* /*shader*/) {
    g_coordinatorLog.push_back("D" + std::to_string(mesh.nameHash) + "/" + std::to_string(state.flags));
}

// The palette snapshot asks here for the tables of a joint-bound mesh, with `external` set for a
// mesh that takes its joints from another model object.
const fzgl::S_JOINT_PALETTE_TABLES* JointPaletteTablesOf(const TestKindObject& object, bool external) {
    return external ? object.externalTables : object.tables;
}

using TestCoordinator = fzgl::CSceneCoordinatorTemplate<TCoordinatorEntry<TestKindObject>>;
using TestList = CDisplayListMgr::SDisplayList<TestKindObject>;

// One mesh group by hand: `opaque` opaque meshes then the rest, each with its shader
// slot; mesh ids count from `firstId`.
template <class Object>
struct KindModel {
    // Builds the meshes, then the group and model data over them, and hands the data to the
    // object. Slots {1, 1} with one opaque mesh and first id 30 give mesh 30 opaque and mesh 31
    // blended, both in shader slot 1.
    KindModel(std::vector<std::uint16_t> slots, std::uint32_t opaque, std::uint32_t firstId = 0,
              std::vector<std::uint16_t> kinds = {})
        : meshes(Meshes(slots, firstId, kinds)), hand(meshes.data(), static_cast<std::uint32_t>(meshes.size()), opaque),
          groupPointer(hand.Group()), data(hand.Data()) {
        object.modelData = data;
    }
    // The object is destroyed before `hand`, to which the model data belongs, so it gives up the
    // pointer first.
    ~KindModel() { object.modelData = nullptr; }
    // The group and the model data point into this instance's mesh vector; a copy would point into
    // the other one.
    KindModel(const KindModel&) = delete;
    KindModel& operator=(const KindModel&) = delete;
    const fzgl::S_MODEL_MESH* Mesh(std::size_t i) const { return &meshes[i]; }

    static std::vector<fzgl::S_MODEL_MESH> Meshes(const std::vector<std::uint16_t>& slots, std::uint32_t firstId,
                                                  const std::vector<std::uint16_t>& kinds) {
        std::vector<fzgl::S_MODEL_MESH> built(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            built[i] = {};
            built[i].nameHash = firstId + static_cast<std::uint32_t>(i);
            built[i].shaderIndex = slots[i];
            // A kinds list shorter than the slots, or an empty one, leaves the remaining meshes at
            // kind 0.
            built[i].kind = i < kinds.size() ? kinds[i] : 0;
        }
        return built;
    }

    // The order of these members matters: `hand` is built from the address of the finished vector,
    // the two pointers come out of `hand`, and the object, declared last, is destroyed first.
    std::vector<fzgl::S_MODEL_MESH> meshes;
    fixtures::HandMeshGroup hand;
    fzgl::S_MODEL_MESH_GROUP* groupPointer = nullptr;
    fzgl::CModelData* data = nullptr;
    Object object;
};

// A shader without any graphics work that logs each call under its number. The pass count, the
// per-object option and the answer of Begin are fixed when it is made, which lets a test set up a
// shader with no passes or one that refuses to begin.
class CoordinatorShader final : public fzgl::CShader {
public:
    CoordinatorShader(int name, std::uint32_t passes, bool perObject = false, bool begins = true)
        : m_name(std::to_string(name)), m_passes(passes), m_begins(begins) {
        // Bit 0 asks the list to run all the passes of one entry before it moves to the next,
        // instead of one pass over the whole run.
        if (perObject) m_flags |= 1u;
    }
    bool Begin() override {
        // Logged before the answer is given, so a refused Begin leaves its "B" in the log as well.
        g_coordinatorLog.push_back("B" + m_name);
        return m_begins;
    }
    void End() override { g_coordinatorLog.push_back("X" + m_name); }
    std::uint32_t GetPassCount() override { return m_passes; }
    bool BeginPass(std::uint32_t pass) override {
        g_coordinatorLog.push_back("P" + m_name + "." + std::to_string(pass));
        return true;
    }
    void ResetPass() override { g_coordinatorLog.push_back("R" + m_name); }
    void EndPass() override { g_coordinatorLog.push_back("E" + m_name); }

private:
    std::string m_name;
    std::uint32_t m_passes;
    bool m_begins;
};

// Mesh ids of a range of entries, "-" for an entry without a draw state.
template <class Entry>
std::vector<std::string> EntryIds(const Entry* entries, std::uint32_t count) {
    // Reads entries through the accessor functions that each entry type provides, so it serves any
    // coordinator. An entry whose draw state is null prints as "10-" instead of "10".
    std::vector<std::string> ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        ids.push_back(std::to_string(PrimSetMeshOf(entries[i])->nameHash) +
                      (PrimSetDrawStateOf(entries[i]) == nullptr ? "-" : ""));
    }
    return ids;
}

using Ids = std::vector<std::string>;

// Ends the shader a list left current before the test's shaders go away.
struct CurrentShaderEnder {
    SPrimSetScene& scene;
    ~CurrentShaderEnder() {
        if (scene.current != nullptr) scene.current->End();
        scene.current = nullptr;
    }
};

class ModelSceneCoordinatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_coordinatorLog.clear();
        gfx = device.gfx;
        gfx->ResetRenderStates();
        scene.context = gfx;
        // Both tables start out all null, which a list takes as no shader in that slot. A test
        // fills just the slots its meshes name.
        scene.shaders = table;
        scene.alternateShaders = alternate;
        scene.noColourChange = true;
        // The frame buffer hands out memory from this fixed array and takes none of its own;
        // `used` tells how much is gone.
        frame.base = frameBytes.data();
        frame.capacity = frameBytes.size();
    }
    std::vector<gfxtest::DecodedCommand> Since(const std::uint32_t* from) const {
        // Decodes the commands recorded since `from`, which has to be a write pointer read earlier
        // in the same test.
        return gfxtest::DecodeWords(from, gfx->m_write);
    }

    fixtures::NullGraphics device{32ull << 20};
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    fzgl::CShader* table[SPrimSetScene::kShaderEntries] = {};
    fzgl::CShader* alternate[SPrimSetScene::kShaderEntries] = {};
    SPrimSetScene scene;
    alignas(16) std::array<std::uint8_t, 64 * 1024> frameBytes{};
    SFrameLinearBuffer frame;
};

TEST_F(ModelSceneCoordinatorsTest, LevelsRunNearToFarOpaqueAndFarToNearBlendedWithinALayer) {
    // Each model: one opaque and one blended mesh in slot 1.
    KindModel<TestKindObject> near({1, 1}, 1, 30), far({1, 1}, 1, 70), a({1, 1}, 1, 10), b({1, 1}, 1, 20);
    KindModel<TestKindObject> blendOnly({2, 2}, 1, 40), opaqueOnly({2, 2}, 1, 50);
    TestCoordinator c;
    // The three sizes are levels, entries and draw states. Six objects of two meshes each need 12
    // entries and 6 draw states, so nothing is dropped here.
    ASSERT_TRUE(c.Initialize(16, 32, 8));
    ASSERT_TRUE(c.Begin(&frame));
    EXPECT_FALSE(c.Begin(&frame)) << "a frame is open";
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&far.object, 7, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&near.object, 3, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&a.object, 5, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&b.object, 5, 0, 0, 0, 0, nullptr));
    // The kind overrides the group's own split: both meshes of this object land among the blended
    // sets, and both of the next object among the opaque ones.
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&blendOnly.object, 0, TestCoordinator::kAllBlended, 0, 0, 0, nullptr));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&opaqueOnly.object, 0, TestCoordinator::kAllOpaque, 0, 0, 0, nullptr));
    c.End();
    EXPECT_FALSE(c.IsOpen());
    // Six opaque sets: one from each of the four split models and both from `opaqueOnly`. The
    // blended six are made up the same way with `blendOnly`.
    ASSERT_EQ(c.GetOpaqueTotal(), 6u);
    ASSERT_EQ(c.GetBlendTotal(), 6u);
    // Layer 1 before layer 2; levels 3, 5, 7 near to far, the two at level 5 in reverse
    // order of adding; blended far to near, the same level in order of adding, an
    // object's own blended sets in their order.
    EXPECT_EQ(EntryIds(c.GetEntries(), 6), (Ids{"30", "20", "10", "70", "50", "51"}));
    // The blended range starts right behind the opaque one in the same array. In layer 1 it runs
    // level 7 (71), level 5 (11, 21), level 3 (31), and layer 2 follows with 40 and 41.
    EXPECT_EQ(EntryIds(c.GetEntries() + 6, 6), (Ids{"71", "11", "21", "31", "40", "41"}));
    EXPECT_EQ(c.GetDrawStateCount(), 6u);
}

TEST_F(ModelSceneCoordinatorsTest, AnAddThatWouldNotFitIsDroppedWholeAndCorruptsNothing) {
    KindModel<TestKindObject> two({1, 1}, 1, 10), five({1, 1, 1, 1, 1}, 5, 20), edge({1}, 1, 30), past({1}, 1, 40);
    TestCoordinator c;
    // Four levels, six entries and two draw states: small enough for each limit to be reached by
    // one add.
    ASSERT_TRUE(c.Initialize(4, 6, 2));
    EXPECT_FALSE(c.Begin(nullptr) && c.AddPrimSetToDisplayList(&two.object, 0, 0, 0, 0, 0, nullptr))
        << "no frame buffer: no record";
    // Closes the frame opened without a buffer, since Begin is refused while one is open.
    c.End();
    ASSERT_TRUE(c.Begin(&frame));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&two.object, 0, 0, 0, 0, 0, nullptr));
    // The two entries of the first object are in place, and 2 + 5 = 7 is past 6. The whole object
    // is turned away, not just its last mesh.
    EXPECT_FALSE(c.AddPrimSetToDisplayList(&five.object, 1, 0, 0, 0, 0, nullptr)) << "2 + 5 entries past 6";
    // The layer is the bias plus the mesh's shader slot: 255 + 1 = 256 is one too many, -2 + 1 =
    // -1 too few, and 254 + 1 = 255 further down is the highest that fits.
    EXPECT_FALSE(c.AddPrimSetToDisplayList(&past.object, 1, 0, 0, 0, 255, nullptr)) << "layer 256";
    EXPECT_FALSE(c.AddPrimSetToDisplayList(&past.object, 1, 0, 0, 0, -2, nullptr)) << "layer -1";
    EXPECT_FALSE(c.AddPrimSetToDisplayList(&past.object, 4, 0, 0, 0, 0, nullptr)) << "level past the last";
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&edge.object, 1, 0, 0, 0, 254, nullptr)) << "layer 255 fits";
    // The two draw states belong to `two` and `edge`. The adds refused in between took none, or
    // `edge` would not have fitted.
    EXPECT_FALSE(c.AddPrimSetToDisplayList(&past.object, 2, 0, 0, 0, 0, nullptr)) << "a third draw state";
    c.End();
    // Five refusals in this frame and the one without a frame buffer before it: opening a new
    // frame does not reset the count.
    EXPECT_EQ(c.GetDroppedCount(), 6u);
    EXPECT_EQ(c.GetOpaqueTotal(), 2u);
    EXPECT_EQ(c.GetBlendTotal(), 1u);
    EXPECT_EQ(EntryIds(c.GetEntries(), 3), (Ids{"10", "30", "11"}));
}

TEST_F(ModelSceneCoordinatorsTest, RandomFramesMatchAStableSortByLayerLevelAndTheTieRules) {
    // 40 frames of up to 12 objects found every placement fault seeded while writing it.
    std::mt19937 random(161);
    std::vector<std::unique_ptr<KindModel<TestKindObject>>> models;
    for (std::uint32_t m = 0; m < 12; ++m) {
        std::vector<std::uint16_t> slots;
        const std::uint32_t count = 1 + random() % 4;
        for (std::uint32_t i = 0; i < count; ++i) slots.push_back(static_cast<std::uint16_t>(random() % 5));
        // The opaque count may be anything from 0 to all of the meshes, so groups with an empty
        // half are covered too.
        models.push_back(std::make_unique<KindModel<TestKindObject>>(slots, random() % (count + 1), m * 10));
    }
    TestCoordinator c;
    // At most 11 objects of 4 meshes make 44 entries and 11 draw states, and the levels stay below
    // 8. No add may be refused for want of room, which is why each one is asserted.
    ASSERT_TRUE(c.Initialize(8, 64, 16));
    for (std::uint32_t frameIndex = 0; frameIndex < 40; ++frameIndex) {
        // Without this the draw states of 40 frames would pile up in the one fixed buffer.
        frame.Reset();
        ASSERT_TRUE(c.Begin(&frame));
        // (group, layer, level key, add key, mesh) per primitive set.
        std::vector<std::tuple<int, int, int, int, int, std::uint32_t>> oracle;
        const std::uint32_t objects = random() % 12;
        for (std::uint32_t k = 0; k < objects; ++k) {
            const auto& model = *models[random() % models.size()];
            const std::uint32_t level = random() % 8;
            // Kind 0 splits the object at its opaque count, 1 makes all its meshes blended and 2
            // all opaque; the reckoning below applies the same rule.
            const std::uint16_t kind = static_cast<std::uint16_t>(random() % 3);
            const std::int16_t bias = static_cast<std::int16_t>(random() % 3);
            ASSERT_TRUE(c.AddPrimSetToDisplayList(const_cast<TestKindObject*>(&model.object), level, kind, 0, 0, bias,
                                                  nullptr));
            const std::uint32_t total = static_cast<std::uint32_t>(model.meshes.size());
            const std::uint32_t p0 = model.groupPointer->meshCountA;
            for (std::uint32_t m = 0; m < total; ++m) {
                // `p0` is the number of opaque meshes in the group, so with kind 0 the meshes from
                // that index on are the blended ones.
                const bool blended = kind == 1 || (kind == 0 && m >= p0);
                const int layer = bias + model.meshes[m].shaderIndex;
                const int lv = static_cast<int>(level), add = static_cast<int>(k);
                // The signs turn the tie rules into one ascending sort. Opaque sets sort by rising
                // level and, within a level, last added first. Blended sets sort by falling level,
                // since -7 comes before -3, and first added first. False sorts before true, which
                // puts the opaque group in front.
                oracle.emplace_back(blended, layer, blended ? -lv : lv, blended ? add : -add, static_cast<int>(m),
                                    model.meshes[m].nameHash);
            }
        }
        c.End();
        // The add number and the mesh index make each key unique within a frame, so there is just
        // one correct order to compare with.
        std::stable_sort(oracle.begin(), oracle.end());
        Ids expected;
        for (const auto& o : oracle) expected.push_back(std::to_string(std::get<5>(o)));
        EXPECT_EQ(EntryIds(c.GetEntries(), c.GetOpaqueTotal() + c.GetBlendTotal()), expected) << frameIndex;
    }
}

TEST_F(ModelSceneCoordinatorsTest, ADeclinedInstanceFlushKeepsTheEntriesWithoutADrawState) {
    InstancedModelRig rig(gfx, 8);
    fzgl::CModelInstanceContext* context = rig.Context(0);
    ASSERT_NE(context, nullptr);
    context->SetFillCallback(fzgl::FillInstanceTransform, false);
    // The context has to be open for writing before the coordinator can gather instances in it.
    ASSERT_TRUE(context->BeginWrite());
    KindModel<TestKindObject> first({1, 2}, 1, 10), second({1, 2}, 1, 20);
    Matrix44 world[1] = {};
    // Two objects that share one instance context are candidates for one instanced draw: the
    // coordinator collects both transforms and leaves a single draw state for them.
    first.object.instanceContext = second.object.instanceContext = context;
    first.object.jointMatrices = second.object.jointMatrices = world;
    TestCoordinator c;
    ASSERT_TRUE(c.Initialize(4, 8, 4));
    ASSERT_TRUE(c.Begin(&frame));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&first.object, 0, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&second.object, 1, 0, 0, 0, 0, nullptr));
    c.End();
    // While the objects are walked the context keeps an entry under the coordinator's address. It
    // has to be gone after End, or a later frame would come upon a stale one.
    EXPECT_EQ(context->FindEntry(reinterpret_cast<std::uintptr_t>(&c)), nullptr) << "unlinked once all are walked";
    // The first copy walked declines (the second draws both instances).
    EXPECT_EQ(EntryIds(c.GetEntries(), 4), (Ids{"10-", "20", "21", "11-"}));
    // Only the second object has a draw state, and it carries both instances.
    ASSERT_EQ(c.GetDrawStateCount(), 1u);
    EXPECT_EQ(c.GetDrawStates()[0].instanceCount, 2u);
    EXPECT_EQ(c.GetDrawStates()[0].object, &second.object);
    context->EndFill();
    context->Release();
}

TEST_F(ModelSceneCoordinatorsTest, ListsBeginAShaderOncePerRunAndSkipWhatCannotDraw) {
    CoordinatorShader one(1, 2), two(2, 1), failing(3, 1, false, false), none(4, 0), perObject(5, 2, true);
    CurrentShaderEnder ender{scene};
    // The numbers in the log are the shaders' names, not their slots: slot 6 holds shader 5. Slot
    // 9 stays null for the case of a missing shader.
    table[1] = &one, table[2] = &two, table[3] = &failing, table[4] = &none, table[6] = &perObject;
    struct Case {
        std::vector<std::uint16_t> slots;
        Ids log;
    };
    // In the first case meshes 0 and 1 form one run: pass 0 draws both, then pass 1 draws both.
    // Mesh 2 changes the shader, which ends shader 1 with "X1", and mesh 3 has to begin it anew.
    // No log closes with an "X", as the last shader stays current.
    const Case cases[] = {
        // Batched passes over the run; a second run of shader 1 begins it again.
        {{1, 1, 2, 1},
         {"B1", "P1.0", "D0/0", "D1/0", "R1", "P1.1", "D0/0", "D1/0", "R1", "E1", "X1", "B2", "P2.0", "D2/0", "R2",
          "E2", "X2", "B1", "P1.0", "D3/0", "R1", "P1.1", "D3/0", "R1", "E1"}},
        // A failing Begin skips its run, no passes skip theirs, no shader skips.
        {{3, 3, 4, 9, 2}, {"B3", "X3", "B4", "X4", "B2", "P2.0", "D4/0", "R2", "E2"}},
        // The per-object option runs every pass of one entry before the next.
        {{6, 6}, {"B5", "P5.0", "D0/0", "R5", "P5.1", "D0/0", "R5", "E5", "P5.0", "D1/0", "R5", "P5.1", "D1/0", "R5", "E5"}},
    };
    for (const Case& k : cases) {
        g_coordinatorLog.clear();
        // Ends what the case before left current, so that this one opens with a Begin of its own.
        // The log is emptied again afterwards because this End writes to it.
        if (scene.current != nullptr) scene.current->End();
        scene.current = nullptr;
        g_coordinatorLog.clear();
        KindModel<TestKindObject> model(k.slots, static_cast<std::uint32_t>(k.slots.size()));
        TestCoordinator c;
        ASSERT_TRUE(c.Initialize(2, 8, 2));
        // Layers sort the entries; with one object per slot order the slots already rise
        // or the test reads the sorted ids instead.
        std::vector<TCoordinatorEntry<TestKindObject>> entries;
        SCoordinatorDrawState state;
        state.object = &model.object;
        // The entries are put together by hand in the order of the slots. A coordinator would sort
        // them by layer and merge the two separate runs of shader 1.
        for (std::size_t i = 0; i < k.slots.size(); ++i) entries.push_back({model.Mesh(i), &state});
        SCoordinatorDrawWork work;
        DrawPrimitiveSetList(scene, static_cast<std::uint32_t>(entries.size()), entries.data(), work, false);
        EXPECT_EQ(g_coordinatorLog, k.log);
    }
}

TEST_F(ModelSceneCoordinatorsTest, TheListOperationsRecordTheirPassStatesAndEmptyGroupsRecordNothing) {
    CoordinatorShader one(1, 1);
    CurrentShaderEnder ender{scene};
    table[1] = &one;
    // The same shader stands in both tables, so the first loop looks at states and meshes alone;
    // which table is read is checked at the end.
    alternate[1] = &one;
    KindModel<TestKindObject> model({1, 1}, 1);
    SCoordinatorDrawState state;
    state.object = &model.object;
    const TCoordinatorEntry<TestKindObject> entries[2] = {{model.Mesh(0), &state}, {model.Mesh(1), &state}};
    TestList list;
    list.scene = &scene;
    const std::uint32_t* from = gfx->m_write;
    // The argument picks the published frame buffer. Nothing has been put into buffer 1 yet, so
    // the call must not record a single command, not even a state change.
    list.DrawOpaqueThenBlended(1);
    EXPECT_TRUE(Since(from).empty()) << "nothing published";
    list.extraEntries[1] = entries;
    list.extraCount[1] = 1;
    EXPECT_FALSE(list.HasEntries(1)) << "the extra group alone";
    // The opaque and the extra group share mesh 0, while the blended group starts at mesh 1. So
    // "D1/0" in the log shows that the blended group was drawn.
    list.opaqueEntries[1] = entries;
    list.opaqueCount[1] = 1;
    list.blendEntries[1] = entries + 1;
    list.blendCount[1] = 1;
    EXPECT_TRUE(list.HasEntries(1));
    struct Case {
        void (TestList::*op)(std::uint32_t);
        std::uint8_t alphaTest, blend;
        std::uint32_t alphaRef;
        const char* drawn;
    };
    // The opaque pass turns alpha test and blending off. The alpha-test pass sets a reference of
    // 100 and the two alternate passes 128. The blended passes test alpha as well but leave the
    // reference at the 7 set beforehand.
    const Case cases[] = {
        {&TestList::DrawOpaque, 0, 0, 7, "D0/0"},         {&TestList::DrawOpaqueAlphaTest, 1, 0, 100, "D0/0"},
        {&TestList::DrawBlended, 1, 1, 7, "D1/0"},        {&TestList::DrawBlendedNoBlend, 1, 0, 7, "D1/0"},
        {&TestList::DrawOpaqueAlternate, 1, 0, 128, "D0/0"}, {&TestList::DrawExtraAlternate, 0, 0, 128, "D0/0"},
    };
    for (const Case& c : cases) {
        g_coordinatorLog.clear();
        gfx->ResetRenderStates();
        // A value that no pass sets, so a 7 found afterwards means the operation left the
        // reference alone.
        gfx->m_states.alphaRef = 7;
        (list.*c.op)(1);
        EXPECT_EQ(gfx->m_states.alphaTest, c.alphaTest) << c.drawn;
        EXPECT_EQ(gfx->m_states.blendEnable[0], c.blend) << c.drawn;
        EXPECT_EQ(gfx->m_states.alphaRef, c.alphaRef) << "the blended passes keep the reference";
        EXPECT_NE(std::find(g_coordinatorLog.begin(), g_coordinatorLog.end(), c.drawn), g_coordinatorLog.end());
    }
    // The alternate table is read only by the alternate passes.
    alternate[1] = nullptr;
    g_coordinatorLog.clear();
    list.DrawOpaqueAlternate(1);
    EXPECT_TRUE(g_coordinatorLog.empty());
    list.DrawOpaque(1);
    EXPECT_FALSE(g_coordinatorLog.empty());
}

TEST_F(ModelSceneCoordinatorsTest, TwoSidedFlagsAndTheMeshCullModeDecideEachEntrysCulling) {
    CoordinatorShader one(1, 1);
    CurrentShaderEnder ender{scene};
    table[1] = &one;
    KindModel<TestKindObject> model({1, 1}, 2);
    // The second mesh asks for cull mode 3 itself; the first stays at 0, which means the mode that
    // was set when the list began.
    model.meshes[1].value = 3;
    SCoordinatorDrawState opaqueTwoSided, blendTwoSided;
    opaqueTwoSided.object = blendTwoSided.object = &model.object;
    // Each flag belongs to one pass kind: 0x20 makes an entry two-sided in kind 0, and 0x40 does
    // so in kind 1.
    opaqueTwoSided.flags = 0x20;
    blendTwoSided.flags = 0x40;
    struct Case {
        std::uint32_t passKind;
        SCoordinatorDrawState* state;
        std::vector<std::uint32_t> culls;
    };
    // The list starts at cull mode 2: a two-sided entry draws at 1, the mesh with mode 3
    // at 3, mode 0 at the saved 2, and the list ends back at 2.
    const Case cases[] = {{0, &opaqueTwoSided, {1, 2}}, {1, &opaqueTwoSided, {3, 2}}, {1, &blendTwoSided, {1, 2}}};
    for (const Case& c : cases) {
        const TCoordinatorEntry<TestKindObject> entries[2] = {{model.Mesh(0), c.state}, {model.Mesh(1), c.state}};
        gfx->ResetRenderStates();
        gfx->m_states.SetCullMode(2);
        // Read after the starting mode is set, so that this change is not counted as the list's.
        const std::uint32_t* from = gfx->m_write;
        SCoordinatorDrawWork work;
        work.passKind = c.passKind;
        DrawPrimitiveSetList(scene, 2, entries, work, false);
        std::vector<std::uint32_t> culls;
        for (const gfxtest::DecodedCommand& d : Since(from)) {
            // The mode sits in the upper 16 bits of the command's first word.
            if (d.op == fzgl::kGfxSetCullMode) culls.push_back(d.words[0] >> 16);
        }
        EXPECT_EQ(culls, c.culls) << c.passKind << " " << c.state->flags;
        EXPECT_EQ(gfx->m_states.cullMode, 2u);
    }
}

// A model kind whose mesh draw logs the light set the scene has active ("b" the view's,
// "o" the object's own) and the fog term the state manager derived ("f" fogged, "-" not).
struct LightKindObject : fzgl::CModelObject {
    // The draw function is handed no scene, so the test leaves the scene and the object's light
    // set here. They are not owned and are cleared before the test releases what they point to.
    static inline const fzgl::CScene* scene = nullptr;
    static inline const fzgl::CSceneContext* own = nullptr;
};

void DrawPrimSetMesh(LightKindObject& /*object*/, const fzgl::S_MODEL_MESH& mesh, const SCoordinatorDrawState& /*state*/,
                     fzgl::CDX11SynergisticGraphicsContext* /*context*/, fzgl::CShader* /*shader*/) {
    fzgl::CShaderStateManager* manager = fzgl::CShaderStateManager::GetInstance();
    float fog[4] = {};
    // Reads the fog term as derived in the light constants, not the switch that was asked for. So
    // the log shows what a shader would have been given for this mesh.
    std::memcpy(fog, manager->Set(fzgl::kSetLight)->Slot(fzgl::kFog)->value.bytes, sizeof fog);
    const char* set = LightKindObject::scene->m_activeContext == LightKindObject::own ? "o" : "b";
    g_coordinatorLog.push_back(std::to_string(mesh.nameHash) + set + (fog[0] != 0.0f ? "f" : "-"));
}

// Each entry draws in its object's own light set (the view's without one) and in the
// view's fog unless its flags' bit 4 turns the fog off; a pass that holds the light set or
// the states keeps them for every entry.
TEST_F(ModelSceneCoordinatorsTest, EachEntryTakesItsObjectsLightSetAndTheFogItsFlagsAllow) {
    fzgl::CShaderStateManager* manager = fzgl::CShaderStateManager::Create(gfx, nullptr);
    ASSERT_NE(manager, nullptr);
    fzgl::CScene* lightScene = fzgl::CScene::Create(nullptr, nullptr);
    fzgl::CSceneContext* base = fzgl::CSceneContext::Create(0x00008010, nullptr);
    fzgl::CSceneContext* own = fzgl::CSceneContext::Create(0x00008010, nullptr);
    ASSERT_TRUE(lightScene != nullptr && base != nullptr && own != nullptr);
    base->SetAmbient({0.1f, 0.1f, 0.1f, 1});
    own->SetAmbient({0.9f, 0.5f, 0.2f, 1});
    // Linear fog from 10 to 20: its term is (0.1, -1) while fogged, 0 without.
    manager->m_fogKind = 1;
    manager->m_fogFormula = 1;
    fzgl::S_VIEW_RECORD view;
    view.fogMode = 1;
    view.fogStart = 10;
    view.fogEnd = 20;
    ASSERT_TRUE(lightScene->Begin(fzgl::S_CAMERA{}, &view, base));
    LightKindObject::scene = lightScene;
    LightKindObject::own = own;
    CoordinatorShader one(1, 1);
    table[1] = &one;
    KindModel<LightKindObject> model({1, 1, 1}, 3);
    SCoordinatorDrawState plain, ownLight, noFog;
    plain.object = ownLight.object = noFog.object = &model.object;
    ownLight.sceneContext = own;
    noFog.flags = 0x10;
    struct Case {
        bool fog, noContextChange, noStateChange;
        Ids log;
    };
    // In the first case entry 1 switches to its own light set and turns the fog off, and entry 2
    // is back to the view's set with fog: neither change may leak to the next entry. With the
    // light set held, only the fog changes; with the states held, only the light set does.
    const Case cases[] = {
        {true, false, false, {"0bf", "1o-", "2bf"}},
        {false, false, false, {"0b-", "1o-", "2b-"}},
        {true, true, false, {"0bf", "1b-", "2bf"}},
        {true, false, true, {"0bf", "1of", "2bf"}},
    };
    for (const Case& c : cases) {
        {
            CurrentShaderEnder ender{scene};
            scene.lightScene = lightScene;
            scene.defaultContext = base;
            scene.fog = c.fog;
            scene.noContextChange = c.noContextChange;
            scene.noStateChange = c.noStateChange;
            // The second entry's object has its own light set and draws without fog.
            SCoordinatorDrawState second = ownLight;
            second.flags = noFog.flags;
            const TCoordinatorEntry<LightKindObject> entries[3] = {
                {model.Mesh(0), &plain}, {model.Mesh(1), &second}, {model.Mesh(2), &plain}};
            g_coordinatorLog.clear();
            SCoordinatorDrawWork work;
            DrawPrimitiveSetList(scene, 3, entries, work, false);
            Ids drawn;
            // Mesh lines begin with a digit and shader lines with a letter, which leaves just the
            // draws to compare.
            for (const std::string& line : g_coordinatorLog)
                if (std::isdigit(static_cast<unsigned char>(line[0]))) drawn.push_back(line);
            EXPECT_EQ(drawn, c.log) << c.fog << c.noContextChange << c.noStateChange;
        }
        // The next case starts from the view's light set and fog.
        lightScene->SetSceneContext(base);
        // Setting the switch does not refresh the fog constant by itself. Handing the view
        // parameters in again derives it anew, so a case that ended without fog does not affect
        // the next.
        manager->m_fogEnabled = 1;
        manager->SetViewParameters(manager->m_view);
    }
    // The scene is ended before the light sets it had active are released, and the state manager,
    // which the draws reach as the current instance, goes last.
    lightScene->End();
    LightKindObject::scene = nullptr;
    LightKindObject::own = nullptr;
    own->Release();
    base->Release();
    lightScene->Release();
    manager->Release();
}

// A shader that logs the tessellated mesh draw's steps: its query ("Q" and the record's
// place in the test's table), the apply, and each segment group ("G"), strand group ("S")
// and patch ("P") of it.
class TessellationLogShader final : public fzgl::CShader {
public:
    // The table is kept to turn the pointer given to the query back into an index; the two counts
    // are what the query will answer.
    TessellationLogShader(const S_HAIR_TESSELLATION* table, std::uint32_t groups, std::uint32_t strands)
        : m_table(table), m_groups(groups), m_strands(strands) {}
    std::uint32_t TessellationQuery(const void* draw, std::uint32_t* groups, std::uint32_t* strands) override {
        // Pointer difference in whole records: the table's second record logs "Q1". This holds for
        // pointers into the same table alone.
        g_coordinatorLog.push_back("Q" + std::to_string(static_cast<const S_HAIR_TESSELLATION*>(draw) - m_table));
        *groups = m_groups;
        *strands = m_strands;
        // An answer of zero groups makes the draw stop after the query.
        return m_groups;
    }
    void Apply() override { g_coordinatorLog.push_back("A"); }
    bool BeginTessellation() override { return true; }
    void EndTessellation() override { g_coordinatorLog.push_back("T"); }
    bool BeginTessellationPass(std::uint32_t i) override {
        g_coordinatorLog.push_back("G" + std::to_string(i));
        return true;
    }
    void EndTessellationPass() override {}
    bool BeginTessellationSubPass(std::uint32_t k) override {
        g_coordinatorLog.push_back("S" + std::to_string(k));
        return true;
    }
    void EndTessellationSubPass() override {}
    void DrawTessellationPatch(const void* /*draw*/) override { g_coordinatorLog.push_back("P"); }

private:
    const S_HAIR_TESSELLATION* m_table;
    std::uint32_t m_groups, m_strands;
};

// A cloth-hair object's tessellated mesh asks the shader about the entry of its
// tessellation table that the mesh's record number names and draws the answered groups;
// without a table, past its end or with no groups answered nothing is drawn.
TEST_F(ModelSceneCoordinatorsTest, ATessellatedMeshDrawsTheGroupsItsTableEntryAnswers) {
    // One submesh (no material, no parameter set) and two hair records.
    struct {
        // The word right behind the mesh names its one submesh, number 0, so the two have to stay
        // together in one struct.
        fzgl::S_MODEL_MESH mesh{};
        std::uint32_t submesh = 0;
    } tessellated;
    tessellated.mesh.kind = 3;
    tessellated.mesh.recordIndex = 1;
    tessellated.mesh.submeshCount = 1;
    fzgl::S_MODEL_SUBMESH submesh{};
    // Eight bytes of table header and two records of 80 make 168 bytes, or 21 words. Words of 64
    // bits give the table the alignment that its header needs.
    std::vector<std::uint64_t> hairRecords((8 + 2 * 80) / 8);
    reinterpret_cast<fzgl::S_MODEL_TABLE*>(hairRecords.data())->count = 2;
    KindModel<fzgl::CClothHairModelObject> model({1}, 1);
    model.data->m_submeshes = &submesh;
    model.data->m_submeshCount = 1;
    model.data->m_hair = reinterpret_cast<fzgl::S_MODEL_TABLE*>(hairRecords.data());
    const S_HAIR_TESSELLATION hair[2] = {};
    struct Case {
        const S_HAIR_TESSELLATION* table;
        std::uint32_t count, groups, strands;
        Ids log;
    };
    // Record 1 of a two-record table is queried and its 2 x 2 answer draws four patches between
    // one apply and one end. With zero groups not even the apply follows. With a count of 1,
    // record 1 lies past the end, and the shader is not asked at all.
    const Case cases[] = {
        {hair, 2, 2, 2, {"Q1", "A", "G0", "S0", "P", "S1", "P", "G1", "S0", "P", "S1", "P", "T"}},
        {hair, 2, 0, 2, {"Q1"}},
        {hair, 1, 2, 2, {}},
        {nullptr, 0, 2, 2, {}},
    };
    for (const Case& c : cases) {
        TessellationLogShader shader(hair, c.groups, c.strands);
        SCoordinatorDrawState state;
        state.object = &model.object;
        state.tessellation = c.table;
        state.tessellationCount = c.count;
        g_coordinatorLog.clear();
        DrawPrimSetMesh(model.object, tessellated.mesh, state, gfx, &shader);
        EXPECT_EQ(g_coordinatorLog, c.log) << c.count << " " << c.groups;
    }
    // These pointers lead to locals of the test, so the model data gives them up before it is torn
    // down.
    model.data->m_submeshes = nullptr;
    model.data->m_submeshCount = 0;
    model.data->m_hair = nullptr;
}

TEST_F(ModelSceneCoordinatorsTest, ShadowCoordinatorsCullByTheirFlagsWithoutAlphaOrBlend) {
    CoordinatorShader one(1, 1);
    CurrentShaderEnder ender{scene};
    table[1] = &one;
    KindModel<fzgl::CClothHairModelObject> model({1, 1}, 1);
    CVeskShadowSceneCoordinator shadow;
    ASSERT_TRUE(shadow.Initialize(2, 4, 2));
    ASSERT_TRUE(shadow.Begin(&frame));
    ASSERT_TRUE(shadow.AddPrimSetToDisplayList(&model.object, 0, 0, 0, 0, 0, nullptr));
    shadow.End();
    // With the opaque flag set the opaque range culls with mode 2, otherwise with mode 1. The
    // blended range goes to 2 unless its flag tells it to keep the mode the opaque range used, as
    // in the second case, where both run at 1.
    const struct {
        std::uint8_t opaqueCull, keepBlend;
        std::uint32_t before, opaqueMode, blendMode;
    } cases[] = {{1, 0, 3, 2, 2}, {0, 1, 3, 1, 1}, {0, 0, 3, 1, 2}};
    for (const auto& c : cases) {
        shadow.m_opaqueCullFlag = c.opaqueCull;
        shadow.m_blendKeepCullFlag = c.keepBlend;
        gfx->ResetRenderStates();
        gfx->m_states.SetCullMode(c.before);
        // Switched on beforehand, so that the zero checked below shows that Draw itself turned it
        // off.
        gfx->m_states.alphaTest = 1;
        const std::uint32_t* from = gfx->m_write;
        shadow.Draw(scene);
        std::vector<std::uint32_t> culls;
        for (const gfxtest::DecodedCommand& d : Since(from)) {
            if (d.op == fzgl::kGfxSetCullMode) culls.push_back(d.words[0] >> 16);
        }
        // Each range sets its mode and the list restores it after its entries.
        std::vector<std::uint32_t> expected{c.opaqueMode};
        // A blended range with the same mode needs no command of its own, so one change is
        // expected in the first two cases and two in the third. The mode before is 3, which makes
        // the first setting a change in every case.
        if (c.blendMode != c.opaqueMode) expected.push_back(c.blendMode);
        EXPECT_EQ(culls, expected);
        EXPECT_EQ(gfx->m_states.alphaTest, 0u);
        EXPECT_EQ(gfx->m_states.blendEnable[0], 0u);
    }
}

TEST_F(ModelSceneCoordinatorsTest, PublicationCopiesTheRangesAndMovesTheDrawStatesOntoTheCopy) {
    KindModel<TestKindObject> a({1, 1, 1}, 2, 10), b({1, 1}, 1, 20);
    TestCoordinator c;
    ASSERT_TRUE(c.Initialize(4, 8, 4));
    TestList list;
    // An empty coordinator publishes nothing and takes no draw-state copy.
    ASSERT_TRUE(c.Begin(&frame));
    c.End();
    const std::uint64_t before = frame.used;
    ASSERT_TRUE(PublishDisplayListEntries(0, c, frame, list));
    EXPECT_EQ(list.opaqueEntries[0], nullptr);
    EXPECT_EQ(list.blendEntries[0], nullptr);
    EXPECT_EQ(list.drawStateCopy[0], nullptr);
    EXPECT_EQ(list.opaqueCount[0] + list.blendCount[0], 0u);
    EXPECT_EQ(frame.used, before);

    ASSERT_TRUE(c.Begin(&frame));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&a.object, 0, 0, 0, 0x10, 0, nullptr));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&b.object, 1, 0, 0, 0x20, 0, nullptr));
    c.End();
    // The opaque range starts at entry 1 and takes two; the blended one asks for eight, of which
    // only two exist, and is cut to that. The full opaque order is 10, 11, 20, so 11 and 20
    // remain.
    c.SetDrawRanges(1, 2, 0, 8);
    ASSERT_TRUE(PublishDisplayListEntries(2, c, frame, list));
    ASSERT_EQ(list.opaqueCount[2], 2u) << "two opaque entries from entry 1";
    ASSERT_EQ(list.blendCount[2], 2u);
    EXPECT_EQ(EntryIds(list.opaqueEntries[2], 2), (Ids{"11", "20"}));
    EXPECT_EQ(EntryIds(list.blendEntries[2], 2), (Ids{"21", "12"}));
    const SCoordinatorDrawState* copy = list.drawStateCopy[2];
    ASSERT_NE(copy, nullptr);
    // Entries are copied with pointers to their draw states. Unless these are moved to the copied
    // states, the next refill of the coordinator would change a frame that is still to be drawn.
    for (const auto* range : {list.opaqueEntries[2], list.blendEntries[2]}) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            const SCoordinatorDrawState* state = range[i].drawState;
            EXPECT_TRUE(state >= copy && state < copy + c.GetDrawStateCapacity()) << "into the copy";
            // The flags show that each pointer was moved to the state of its own object and not
            // just to somewhere inside the copy.
            EXPECT_EQ(state->flags, state->object == &a.object ? 0x10u : 0x20u);
        }
    }

    // A buffer with room for the entries but not the draw states empties buffer 1.
    list.opaqueCount[1] = 9;
    // The ranges set above still hold, so four entries of 16 bytes take 64, and the 8 bytes left
    // over are too few for the draw states.
    alignas(16) std::uint8_t small[4 * 16 + 8];
    SFrameLinearBuffer tight{small, 0, sizeof small};
    EXPECT_FALSE(PublishDisplayListEntries(1, c, tight, list));
    EXPECT_EQ(list.opaqueEntries[1], nullptr);
    EXPECT_EQ(list.blendEntries[1], nullptr);
    EXPECT_EQ(list.drawStateCopy[1], nullptr);
    EXPECT_EQ(list.opaqueCount[1] + list.blendCount[1], 0u);
    EXPECT_EQ(tight.used, 64u) << "the entry copies stay taken";
}

TEST_F(ModelSceneCoordinatorsTest, APublishedFrameDrawsTheSameAfterEveryCoordinatorIsRefilled) {
    CoordinatorShader one(1, 1);
    CurrentShaderEnder ender{scene};
    table[1] = &one;
    // The template's kind and the actors' lists, published into frame 1.
    KindModel<TestKindObject> a({1, 1}, 1, 10), b({1, 1}, 1, 20);
    KindModel<CVeskMainModelObject> actor({1, 1}, 1, 30), other({1}, 1, 40);
    TestCoordinator c;
    ASSERT_TRUE(c.Initialize(4, 8, 4));
    ASSERT_TRUE(c.Begin(&frame));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&a.object, 0, 0, 0, 1, 0, nullptr));
    c.End();
    // The actors' coordinator wraps a list of another type, filled by Create, Begin, Add and
    // Build. The same publication call takes both sorts.
    CSceneCoordinatorCloth actors;
    ASSERT_TRUE(actors.GetList().Create(4, 8, 4));
    ASSERT_TRUE(actors.GetList().Begin());
    ASSERT_TRUE(actors.GetList().Add(&actor.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    actors.GetList().Build(false);
    TestList list;
    CDisplayListMgr::SDisplayList<CVeskMainModelObject> actorList;
    list.scene = actorList.scene = &scene;
    ASSERT_TRUE(PublishDisplayListEntries(1, c, frame, list));
    ASSERT_TRUE(PublishDisplayListEntries(1, actors, frame, actorList));
    // The actors' copy holds the entries their list built, on copied states.
    ASSERT_EQ(actorList.opaqueCount[1], 1u);
    ASSERT_EQ(actorList.blendCount[1], 1u);
    EXPECT_EQ(actorList.opaqueEntries[1][0].mesh, actors.GetList().GetEntries()[0].mesh);
    EXPECT_EQ(actorList.blendEntries[1][0].mesh, actors.GetList().GetEntries()[1].mesh);
    // The mesh pointer is shared with the live list, but the draw state has to be a copy at
    // another address.
    EXPECT_NE(actorList.opaqueEntries[1][0].state, actors.GetList().GetEntries()[0].state);
    EXPECT_EQ(actorList.opaqueEntries[1][0].state->object, &actor.object);

    // Ends the current shader and empties the log first, so that each run starts from the same
    // point. It returns the calls and the number of command words recorded, which also shows a
    // difference that the log would miss.
    auto drawFrame = [&] {
        if (scene.current != nullptr) scene.current->End();
        scene.current = nullptr;
        g_coordinatorLog.clear();
        const std::uint32_t* from = gfx->m_write;
        list.DrawOpaqueThenBlended(1);
        actorList.DrawOpaqueThenBlended(1);
        std::vector<std::uint32_t> words(from, static_cast<const std::uint32_t*>(gfx->m_write));
        return std::make_pair(g_coordinatorLog, words.size());
    };
    gfx->ResetRenderStates();
    const auto first = drawFrame();
    // The actors' entries set up and pass (their models have no pose to draw).
    EXPECT_EQ(first.first, (Ids{"B1", "P1.0", "D10/1", "R1", "E1", "P1.0", "D11/1", "R1", "E1", "P1.0", "R1", "E1",
                                "P1.0", "R1", "E1"}));
    // Refill and change everything the frame copied from.
    ASSERT_TRUE(c.Begin(&frame));
    // The new frame puts the other object first and gives both objects other flags. Had the
    // published entries still pointed at the coordinator's memory, the second run would log mesh
    // 20 or flags other than 1.
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&b.object, 0, 0, 0, 2, 0, nullptr));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&a.object, 1, 0, 0, 3, 0, nullptr));
    c.End();
    ASSERT_TRUE(actors.GetList().Begin());
    ASSERT_TRUE(actors.GetList().Add(&other.object, 0, CPrimSetDisplayList::kSplit, 0x40, 0, nullptr));
    actors.GetList().Build(false);
    // Only changes of state are recorded, so both runs have to start from the same states for
    // their word counts to be comparable.
    gfx->ResetRenderStates();
    const auto second = drawFrame();
    EXPECT_EQ(second.first, first.first);
    EXPECT_EQ(second.second, first.second);
    EXPECT_EQ(actorList.opaqueEntries[1][0].mesh, actor.Mesh(0));
    EXPECT_EQ(actorList.blendEntries[1][0].mesh, actor.Mesh(1));
    EXPECT_EQ(actorList.opaqueEntries[1][0].state->flags, 0u);
}

TEST_F(ModelSceneCoordinatorsTest, JointBoundEntriesCopyTheirPalettesNewestFirst) {
    // Meshes: kinds 0, 1 (joint 1), 2, 3, 1 (external joint 0), 1 (second table entry 0).
    KindModel<TestKindObject> model({1, 1, 1, 1, 1, 1}, 3, 0, {0, 1, 2, 3, 1, 1});
    // The record number also picks the table. 1 is the second entry of the object's own table,
    // 0x8000 is entry 0 of the external tables, and 10000 is entry 0 of the second table.
    model.meshes[1].recordIndex = 1;
    model.meshes[4].recordIndex = 0x8000;
    model.meshes[5].recordIndex = 10000;
    Vector4 rows[6] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}};
    // Each palette entry is a row count and a pointer into `rows`. The entry {2, rows + 1} stands
    // for the values 2 and 3, {1, rows + 3} for 4 and {2, rows + 4} for 5 and 6.
    fzgl::S_JOINT_PALETTE_ENTRY own[2] = {{1, rows}, {2, rows + 1}}, second[1] = {{1, rows + 3}},
                                external[1] = {{2, rows + 4}};
    fzgl::S_JOINT_PALETTE_TABLES ownTables{own, 2, second, 1}, externalTables{external, 1, nullptr, 0};
    fzgl::CModelObject skeleton;
    model.object.tables = &ownTables;
    model.object.externalTables = &externalTables;
    model.object.external = &skeleton;
    SCoordinatorDrawState state;
    state.object = &model.object;
    std::vector<TCoordinatorEntry<TestKindObject>> entries;
    for (std::size_t i = 0; i < 6; ++i) entries.push_back({model.Mesh(i), &state});
    JointPaletteCopy* head = nullptr;
    SnapshotJointPalettes(entries.data(), 3, frame, &head);
    // The second call goes on with the same head, so its copies are chained in front of those the
    // first call made.
    SnapshotJointPalettes(entries.data() + 3, 3, frame, &head);
    std::vector<std::pair<const fzgl::S_MODEL_MESH*, std::vector<float>>> copies;
    for (const JointPaletteCopy* r = head; r != nullptr; r = r->next) {
        std::vector<float> xs;
        for (std::uint32_t i = 0; i < r->rowCount; ++i) xs.push_back(r->rows[i].x);
        EXPECT_TRUE(r->rows < rows || r->rows >= rows + 6) << "a copy, not the live palette";
        EXPECT_EQ(r->modelObject, &model.object);
        copies.emplace_back(r->primSet, xs);
    }
    // Only the three meshes of kind 1 have copies. They appear in the reverse of the order they
    // were copied in: 5, then 4, then 1.
    const decltype(copies) expected{
        {model.Mesh(5), {4}}, {model.Mesh(4), {5, 6}}, {model.Mesh(1), {2, 3}}};
    EXPECT_EQ(copies, expected);

    // A buffer that holds the record but not the rows links nothing.
    alignas(16) std::uint8_t small[sizeof(JointPaletteCopy) + 8];
    SFrameLinearBuffer tight{small, 0, sizeof small};
    head = nullptr;
    SnapshotJointPalettes(entries.data() + 1, 1, tight, &head);
    EXPECT_EQ(head, nullptr);
}

} // namespace

#include "game/render/RenderManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "engine/model/BoneMatrixBinding.h"

// The tests' model kind stands in for the stage's in a stage category.
template <>
struct SCategoryKindOf<TestKindObject> {
    // Ties the object type to a category kind at compile time, which is what lets a coordinator of
    // this type be committed to a stage category such as 12. It stands outside the unnamed
    // namespace because the template it specialises is declared at global scope.
    static constexpr ECategoryKind kKind = ECategoryKind::kStageModel;
};

namespace {

// The render manager's categories over the shadow arena (the system heap serves it).
class RenderCategories : public ModelSceneCoordinatorsTest {
protected:
    // The heap has to be up before the manager is made, since the manager's arena is served from
    // it. The base fixture's set-up is called by hand because this override replaces it.
    void SetUp() override {
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        ModelSceneCoordinatorsTest::SetUp();
        manager = std::make_unique<CRenderManager>();
        manager->Init();
        manager->AllocDeviceFrameBuffers();
    }
    void TearDown() override {
        // The manager gives its memory back while the heap still stands; the blocks below the heap
        // are freed after that.
        manager.reset();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    std::unique_ptr<CRenderManager> manager;
};

TEST_F(RenderCategories, ACommittedModelSetDrawsFromTheDrawBufferInItsCategoryAlone) {
    using Kind = ECategoryKind;
    // Picks mostly the first and last categories of the ranges of one kind, where a shifted bound
    // would show: 43 and 44, for instance, lie on the two sides of a change from cloth hair to the
    // stage's models.
    const std::pair<std::uint32_t, Kind> kinds[] = {
        {0, Kind::kMainModel},   {4, Kind::kMainModel},   {5, Kind::kStageModel}, {8, Kind::kStageCloth},
        {9, Kind::kClothHair},   {11, Kind::kClothHair},  {12, Kind::kStageModel}, {13, Kind::kStageModel},
        {14, Kind::kClothHair},  {43, Kind::kClothHair},  {44, Kind::kStageModel}, {73, Kind::kStageModel},
        {74, Kind::kClothHair},  {75, Kind::kStageModel}};
    for (const auto& [category, kind] : kinds) EXPECT_EQ(CRenderManager::GetCategoryKind(category), kind) << category;
    EXPECT_NE(manager->GetCategoryList(1, 74), nullptr);
    EXPECT_EQ(manager->GetCategoryList(0, 5), nullptr) << "the stage's kinds wait for their factory";
    EXPECT_EQ(manager->GetPublishedViewList(1, 3), manager->GetCategoryListOf<CVeskMainModelObject>(1, 3))
        << "the actors' lists are categories 0-4";

    CoordinatorShader one(1, 1);
    CurrentShaderEnder ender{scene};
    table[1] = &one;
    KindModel<CVeskMainModelObject> actor({1, 1}, 1, 30);
    CSceneCoordinatorCloth actors;
    ASSERT_TRUE(actors.GetList().Create(4, 8, 4));
    ASSERT_TRUE(actors.GetList().Begin());
    ASSERT_TRUE(actors.GetList().Add(&actor.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    actors.GetList().Build(false);

    EXPECT_FALSE(manager->CommitModelSet(0, 2, actors)) << "outside an update frame";
    ASSERT_TRUE(manager->BeginUpdateFrame());
    EXPECT_TRUE(manager->CommitModelSet(0, 2, actors));
    // Category 9 exists but holds cloth hair, whose entries are of another type. 76 is one past
    // the last category and view 2 one past the last view.
    EXPECT_FALSE(manager->CommitModelSet(0, 9, actors)) << "a category of another kind";
    EXPECT_FALSE(manager->CommitModelSet(0, 76, actors));
    EXPECT_FALSE(manager->CommitModelSet(2, 0, actors));
    manager->EndUpdateFrame();
    // The step refills its set for the next frame; the draw reads the committed copy.
    ASSERT_TRUE(actors.GetList().Begin());
    actors.GetList().Build(false);
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_TRUE(manager->CategoryHasEntries(0, 2));
    EXPECT_FALSE(manager->CategoryHasEntries(0, 3));
    EXPECT_FALSE(manager->CategoryHasEntries(1, 2));
    const auto* list = manager->GetCategoryListOf<CVeskMainModelObject>(0, 2);
    // Frames are published in several buffers; this index names the one the open draw frame reads.
    const std::uint32_t d = manager->GetDrawIndex();
    ASSERT_EQ(list->opaqueCount[d], 1u);
    ASSERT_EQ(list->blendCount[d], 1u);
    EXPECT_EQ(list->opaqueEntries[d][0].mesh, actor.Mesh(0));
    EXPECT_EQ(list->opaqueEntries[d][0].state->object, &actor.object);
    g_coordinatorLog.clear();
    EXPECT_TRUE(manager->DrawCategory(0, 2, CRenderManager::ECategoryDraw::kOpaqueThenBlended, scene));
    EXPECT_FALSE(g_coordinatorLog.empty());
    // The scene is lent to the list for one draw. A pointer left behind would outlast the caller's
    // scene.
    EXPECT_EQ(list->scene, nullptr) << "the scene is the draw's only";
    manager->EndDrawFrame();
    // Every update frame commits afresh: a frame that commits nothing draws nothing.
    ASSERT_TRUE(manager->BeginUpdateFrame());
    manager->EndUpdateFrame();
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_FALSE(manager->CategoryHasEntries(0, 2));
    manager->EndDrawFrame();
}

// Count the factory's calls by kind. They are globals because the factory is a plain function
// pointer and cannot carry any state.
std::uint32_t g_stageLists = 0;
std::uint32_t g_stageClothLists = 0;

// Stands in for the stage's list kinds: a list of another model kind is as good here.
CDisplayListMgr::SDisplayListBase* MakeStageList(ECategoryKind kind, fzgl::IMemoryAllocator* arena) {
    // Any kind other than the stage's cloth counts as a stage model; the list itself is made in
    // the arena that is passed in.
    ++(kind == ECategoryKind::kStageCloth ? g_stageClothLists : g_stageLists);
    return MakeDisplayListIn<TestKindObject>(arena);
}

TEST_F(RenderCategories, TheStagesKindsComeFromTheInstalledFactoryAndGoWithTheSet) {
    // Init asks the factory for its lists, so the factory has to be installed before the call. It
    // is removed right after, so that no later Init, here or in another test, uses it.
    SetStageDisplayListFactory(&MakeStageList);
    manager->Init();
    SetStageDisplayListFactory(nullptr);
    // In each of the two views 36 categories are stage models and one is stage cloth: 2 x 36 + 2 =
    // 74 lists from the factory. The other 39 per view need no factory, and 74 + 78 gives the 152
    // counted below.
    EXPECT_EQ(g_stageLists, 2u * 36u);
    EXPECT_EQ(g_stageClothLists, 2u);
    std::uint32_t made = 0;
    for (std::uint32_t v = 0; v < 2; ++v) {
        for (std::uint32_t c = 0; c < CRenderManager::kCategories; ++c) made += manager->GetCategoryList(v, c) != nullptr;
    }
    EXPECT_EQ(made, 152u);
    const std::uint64_t used = manager->GetShadowArena()->GetUsedBytes();
    manager->Terminate();
    EXPECT_EQ(manager->GetCategoryList(0, 75), nullptr);
    // The factory is gone by now, so this set lacks the stage's lists and must take less of the
    // arena than the one before.
    manager->Init();
    EXPECT_LT(manager->GetShadowArena()->GetUsedBytes(), used) << "remade without the stage's 74";
}

// Constant 13 is the bone matrices; the twelve before it only give it its number.
const fzgl::S_SHADER_CONSTANT_DESC kBoneConstantNames[14] = {
    {"c0", 1, fzgl::kShaderFloat4, 0, 0},  {"c1", 1, fzgl::kShaderFloat4, 0, 0},  {"c2", 1, fzgl::kShaderFloat4, 0, 0},
    {"c3", 1, fzgl::kShaderFloat4, 0, 0},  {"c4", 1, fzgl::kShaderFloat4, 0, 0},  {"c5", 1, fzgl::kShaderFloat4, 0, 0},
    {"c6", 1, fzgl::kShaderFloat4, 0, 0},  {"c7", 1, fzgl::kShaderFloat4, 0, 0},  {"c8", 1, fzgl::kShaderFloat4, 0, 0},
    {"c9", 1, fzgl::kShaderFloat4, 0, 0},  {"c10", 1, fzgl::kShaderFloat4, 0, 0}, {"c11", 1, fzgl::kShaderFloat4, 0, 0},
    {"c12", 1, fzgl::kShaderFloat4, 0, 0}, {"vBones", 1, fzgl::kShaderFloat4, 384, 0}};
const fzgl::CShaderConstantTable kBoneConstantTable{nullptr, 0, 14, kBoneConstantNames};

// A committed model set's joint-bound meshes draw with the palettes their frame copied:
// a mesh finds its copy at the chain's head or further down it, by its model object and
// mesh together; what was not copied binds nothing, and the step moving the live palette
// on does not reach the frame being drawn.
TEST_F(RenderCategories, ABoneMatrixPaletteBindsTheDrawnFramesCopyOfItsMesh) {
    SetStageDisplayListFactory(&MakeStageList);
    manager->Init();
    SetStageDisplayListFactory(nullptr);
    alignas(16) std::uint8_t storage[fzgl::ShaderConstantSetBytes(14)];
    fzgl::CShaderConstantSet* set = fzgl::CShaderConstantSet::Attach(storage, &kBoneConstantTable);
    // Stays valid throughout, because each later Attach lays the set out anew in the same storage.
    const fzgl::S_SHADER_CONSTANT_SLOT* slot = set->Slot(fzgl::kBoneMatrixConstant);

    // Meshes 0 and 1 are bound to joints 0 and 1; mesh 2 to none.
    KindModel<TestKindObject> model({1, 1, 1}, 3, 0, {1, 1, 0}), other({1}, 1, 10, {1});
    model.meshes[1].recordIndex = 1;
    Vector4 rows[3] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    fzgl::S_JOINT_PALETTE_ENTRY own[2] = {{1, rows}, {2, rows + 1}};
    fzgl::S_JOINT_PALETTE_TABLES tables{own, 2, nullptr, 0};
    model.object.tables = &tables;
    TestCoordinator c;
    ASSERT_TRUE(c.Initialize(4, 8, 4));
    ASSERT_TRUE(c.Begin(&frame));
    ASSERT_TRUE(c.AddPrimSetToDisplayList(&model.object, 0, 0, 0, 1, 0, nullptr));
    c.End();

    // No draw frame is open and nothing has been committed, so there is no chain to search.
    EXPECT_FALSE(manager->BindBonePalette(set, &model.object, model.Mesh(1))) << "nothing published yet";
    ASSERT_TRUE(manager->BeginUpdateFrame());
    // Category 12 is of the stage-model kind, which the specialisation above gives to the tests'
    // object. The commit copies the palettes along with the entries.
    ASSERT_TRUE(manager->CommitModelSet(0, 12, c));
    manager->EndUpdateFrame();
    // Overwrites the live palette after the commit and before the draw. A binding that read the
    // live rows would show 9 instead of 1, 2 or 3.
    rows[0].x = rows[1].x = rows[2].x = 9.0f;
    ASSERT_TRUE(manager->BeginDrawFrame());
    const struct {
        const void* object;
        const fzgl::S_MODEL_MESH* mesh;
        std::vector<float> bound; // empty: nothing bound
    } cases[] = {
        {&model.object, model.Mesh(1), {2, 3}}, // the chain's head (copied last)
        {&model.object, model.Mesh(0), {1}},    // further down
        {&model.object, model.Mesh(2), {}},     // bound to no joint: not copied
        {&other.object, other.Mesh(0), {}},     // another model's mesh
        {&other.object, model.Mesh(0), {}},     // the mesh alone is not the key
    };
    for (const auto& k : cases) {
        // Attaching again returns the slot to unbound, so a case that should bind nothing does not
        // see the binding of the one before.
        fzgl::CShaderConstantSet* fresh = fzgl::CShaderConstantSet::Attach(storage, &kBoneConstantTable);
        EXPECT_EQ(manager->BindBonePalette(fresh, k.object, k.mesh), !k.bound.empty()) << k.mesh->nameHash;
        if (k.bound.empty()) {
            EXPECT_EQ(slot->storage, fzgl::kStorageUnbound) << k.mesh->nameHash;
            continue;
        }
        ASSERT_EQ(slot->storage, fzgl::kStorageExternal) << k.mesh->nameHash;
        // Each row is 16 bytes, so mesh 1 with its two rows binds 32 and mesh 0 with one row binds
        // 16.
        ASSERT_EQ(slot->value.bound.size, k.bound.size() * 16u) << k.mesh->nameHash;
        // The constant is bound by address to the rows in frame memory, so they have to stay in
        // place as long as the frame is drawn.
        const auto* bound = static_cast<const Vector4*>(slot->value.bound.pointer);
        EXPECT_TRUE(bound < rows || bound >= rows + 3) << "the frame's copy, not the live palette";
        std::vector<float> xs;
        for (std::size_t i = 0; i < k.bound.size(); ++i) xs.push_back(bound[i].x);
        EXPECT_EQ(xs, k.bound) << k.mesh->nameHash;
    }
    // Without a constant set there is nothing to bind to, and the call says so even for a mesh
    // that has a copy.
    EXPECT_FALSE(manager->BindBonePalette(nullptr, &model.object, model.Mesh(1)));
    manager->EndDrawFrame();
}

} // namespace
