// The draw coordinator's descriptor table, its per-buffer tables and their limits, which
// list a model goes to, and the passes' bracket.
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "engine/shader/Shader.h"
#include "game/action/model/MainModelObject.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActionStage.h"
#include "engine/shader/FurShader.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "game/action/model/OcShader.h"
#include "source/system/WorkTexManager.h"
#include "tests/game/action/HandModel.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/shader/ShaderRig.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Gives the coordinator a battle whose buffer indices a test can set freely. Entries are added to
// the buffer of the update index and drawn from that of the draw index, so a test moves both to
// follow a frame from filling to drawing.
class BufferWorld final : public IActionWorld {
public:
    std::uint32_t GetRenderUpdateIndex() const override { return update; }
    std::uint32_t GetRenderDrawIndex() const override { return draw; }
    // Answers true whatever the flags are; the case without a battle is tested by removing the
    // world altogether.
    bool GetBattleEnvFlags(std::uint64_t* flags) const override {
        *flags = battleFlags;
        return true;
    }
    std::uint32_t update = 0;
    std::uint32_t draw = 0;
    std::uint64_t battleFlags = 0;
};

// Installs the world for the length of one test. The coordinator is built before SetUp runs, so
// its constructor sees no world.
class ActorDrawCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override { SetActionWorld(&world); }
    // The world is a member of the fixture, so the global pointer has to be taken back before the
    // fixture is destroyed.
    void TearDown() override { SetActionWorld(nullptr); }
    BufferWorld world;
    CVeskActorDrawCoordinator coordinator;
};

TEST(CharacterShaderRows, TheTableHoldsTheGroupsAndTheTail) {
    struct Row {
        std::uint32_t row, id, type, flags;
    };
    // Samples from the start of the table, its groups and its end. Flags 66 is 64 + 2, so row 1
    // carries one bit more than its neighbours, and row 3 repeats the id of row 2 with another
    // type.
    const Row rows[] = {{0, 27, 4, 2},   {1, 28, 4, 66},  {2, 29, 4, 2},   {3, 29, 1, 4},  {92, 81, 4, 2},
                        {95, 83, 1, 4},  {96, 0, 5, 2},   {99, 2, 1, 4},   {108, 9, 5, 2}, {112, 84, 9, 2},
                        {114, 86, 9, 2}, {115, 86, 9, 2}, {116, 87, 3, 2}, {121, 94, 4, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const SCharacterShaderRow& row = GetCharacterShaderRow(r.row);
        EXPECT_EQ(row.id, r.id);
        EXPECT_EQ(row.type, r.type);
        EXPECT_EQ(row.technique, 0u);
        EXPECT_EQ(row.flags, r.flags);
    }
    std::uint32_t oc = 0, hair = 0;
    // The comparisons add 0 or 1 each. The totals cover the rows that the samples above skip, so a
    // row lost or given the wrong type there would still be noticed.
    for (std::uint32_t i = 0; i < kCharacterShaderRows; ++i) {
        oc += GetCharacterShaderRow(i).type == 1;
        hair += GetCharacterShaderRow(i).type == 9;
    }
    EXPECT_EQ(oc, 28u);
    EXPECT_EQ(hair, 7u) << "rows that make no shader";
}

TEST_F(ActorDrawCoordinatorTest, FullTablesAnswerTheirLimits) {
    // Adding returns the new entry's index. A full table returns 255, which cannot be a real index
    // since the largest of these tables holds 100.
    for (std::uint32_t i = 0; i < 64; ++i) EXPECT_EQ(coordinator.AddMaterialScaler({1, 1, 1, 1}), i);
    EXPECT_EQ(coordinator.AddMaterialScaler({1, 1, 1, 1}), 255u) << "the 65th scaler";
    for (std::uint32_t i = 0; i < 100; ++i) EXPECT_EQ(coordinator.AddOcBlend({1, 0, 0, 1}, 0.5f, 0.25f), i);
    EXPECT_EQ(coordinator.AddOcBlend({1, 0, 0, 1}, 0.5f, 0.25f), 255u) << "the 101st OC blend";
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(coordinator.AddRg(0.1f * i), i);
        EXPECT_EQ(coordinator.AddScarBlend(0.1f * i), i);
    }
    EXPECT_EQ(coordinator.AddRg(1.0f), 255u);
    EXPECT_EQ(coordinator.AddScarBlend(1.0f), 255u);
    // The last OC blend still holds its own values after the refused add.
    EXPECT_EQ(coordinator.GetOcBlend(0, 99).b, 0.25f);
}

TEST_F(ActorDrawCoordinatorTest, RimColoursStartAtOneShareNearEqualColoursAndCapAt63) {
    EXPECT_EQ(coordinator.AddRimColour({0.5f, 0.5f, 0.5f, 1}), 1u) << "entry 0 is reserved";
    EXPECT_EQ(coordinator.AddRimColour({0.5f, 0.5f, 0.5f, 0}), 1u) << "the fourth component is not compared";
    EXPECT_EQ(coordinator.AddRimColour({0.5f + 1e-5f, 0.5f, 0.5f, 1}), 1u) << "within 1.1920929e-5";
    // 1e-4 is beyond the tolerance, so this colour gets an entry of its own, while the 1e-5 above
    // shared entry 1.
    EXPECT_EQ(coordinator.AddRimColour({0.5f + 1e-4f, 0.5f, 0.5f, 1}), 2u);
    // The steps of 0.01 in blue are far beyond the tolerance, so none of these colours is shared.
    // With 1 and 2 taken above, they fill 3 to 63.
    for (std::uint32_t i = 3; i < 64; ++i) EXPECT_EQ(coordinator.AddRimColour({0, 0, i * 0.01f, 1}), i);
    // Unlike the other tables this one answers its last index when full, not 255: the caller gets
    // a usable entry, but with another colour.
    EXPECT_EQ(coordinator.AddRimColour({1, 1, 1, 1}), 63u) << "the 65th distinct colour";
    EXPECT_EQ(coordinator.GetRimColour(0, 0).x, 0.0f);
    EXPECT_EQ(coordinator.GetRimColour(0, 64).x, 0.0f) << "beyond the entries: zero";
}

TEST_F(ActorDrawCoordinatorTest, EachRenderBufferKeepsItsOwnEntriesAndCounts) {
    world.update = 1;
    EXPECT_EQ(coordinator.AddMaterialScaler({2, 2, 2, 2}), 0u);
    EXPECT_EQ(coordinator.AddRimColour({1, 0, 0, 1}), 1u);
    // Switching buffers starts counting afresh: the same red is entry 1 again, because sharing
    // looks only inside the current buffer.
    world.update = 2;
    EXPECT_EQ(coordinator.AddMaterialScaler({3, 3, 3, 3}), 0u);
    EXPECT_EQ(coordinator.AddRimColour({1, 0, 0, 1}), 1u);
    EXPECT_EQ(coordinator.GetMaterialScaler(1, 0).x, 2.0f);
    EXPECT_EQ(coordinator.GetMaterialScaler(2, 0).x, 3.0f);
    // The reset acts on the buffer of the update index, here 2, so it must not run before the
    // world has moved on to the buffer about to be filled.
    coordinator.ResetBufferCounts();
    EXPECT_EQ(coordinator.GetMaterialScalerCount(2), 0u);
    // An emptied rim table counts 1, not 0, because of the reserved entry. Buffer 1 therefore
    // reads 2: the reserved entry and the red.
    EXPECT_EQ(coordinator.GetRimColourCount(2), 1u);
    EXPECT_EQ(coordinator.GetMaterialScalerCount(1), 1u) << "only the update buffer's counts go";
    EXPECT_EQ(coordinator.GetRimColourCount(1), 2u);
}

TEST(ActorDrawLists, ModelsGoToTheirListBySourceTransparencyAndShading) {
    struct Case {
        bool transparent;
        std::int32_t source;
        bool oc;
        std::int32_t list;
    };
    // Transparency is decided first: those rows go to list 1 whatever their source or shading,
    // even for source 7. Of the opaque rows, sources 5 and -1 have no list and give -1, which a
    // caller must check before indexing.
    const Case cases[] = {{false, 0, false, 0}, {false, 1, true, 2}, {true, 0, true, 1},  {true, 7, false, 1},
                          {false, 2, false, 3}, {false, 4, true, 4}, {false, 5, false, -1}, {false, -1, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(CVeskActorDrawCoordinator::ListOfModel(c.transparent, c.source, c.oc), c.list);
    }
}

TEST_F(ActorDrawCoordinatorTest, TheFrameCopyPassRunsOnlyWithOcModelsAndPassesEndAtMinusOne) {
    // The lists have to exist before views are recorded or passes drawn, and TermDrawLists at the
    // end is the counterpart.
    coordinator.InitDrawLists();
    coordinator.RecordViewDraws(0);
    coordinator.DrawFrameCopyPass(0);
    EXPECT_EQ(coordinator.GetViewVector(0).x, 0.0f) << "empty OC lists: no frame copy, no view vectors";
    coordinator.DrawMainPass(0, false);
    // -1 means that no pass is running. A pass has to put it back when it ends, because the
    // material scalers are applied according to it.
    EXPECT_EQ(coordinator.GetCurrentPass(), -1);
    coordinator.ComputeViewVectors(1, 0.5f);
    // y is half the scale that was passed in, 0.5 x 0.5 = 0.25.
    EXPECT_EQ(coordinator.GetViewVector(0).y, 0.25f);
    EXPECT_EQ(coordinator.GetViewVector(0).w, 3.0f);
    coordinator.TermDrawLists();
}

// A render side over a recording device that counts the list draws it is asked for.
class CountingRenderManager final : public IActionRenderManager {
public:
    // Fixed at 0, unlike the indices of BufferWorld. The tests switch buffers through the world,
    // so entries found in buffer 1 or 2 were looked up through it.
    std::uint32_t GetUpdateIndex() const override { return 0; }
    std::uint32_t GetDrawIndex() const override { return 0; }
    void SetViewList(std::uint32_t, std::uint32_t, CSceneCoordinatorCloth*) override {}
    void SetListTechniques(std::uint32_t, std::uint32_t, const char* const*, std::uint32_t) override {}
    bool DrawViewLists(std::uint32_t, EListOperation operation, std::uint32_t first, std::uint32_t second) override {
        draws.push_back({static_cast<std::uint32_t>(operation), first, second});
        // The states are sampled while the draw is being asked for, because a pass may change them
        // just before and restore them just after. Tests that set no context skip this.
        if (context != nullptr) drawStates.push_back({context->m_states.alphaRef, context->m_states.blendWord[0]});
        return true;
    }
    std::uint32_t RegisterShader(std::uint32_t, fzgl::CShader*) override { return 256; }
    void UnregisterShader(std::uint32_t) override {}
    fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const override { return context; }
    void SetRimColor(std::uint32_t index, const float* colour) override {
        // Puts the index in front of the three colour components, so one comparison checks both
        // order and value. The fourth component is not recorded.
        rims.push_back({static_cast<float>(index), colour[0], colour[1], colour[2]});
    }
    void ApplyMaterialScaler(fzgl::CShader* shader, const float* scale) override {
        scalers.push_back({scale[0], scale[1], scale[2], scale[3]});
        // Remembers the shader of the latest call only; the scales of earlier calls stay in the
        // list.
        scaled = shader;
    }
    fzgl::CDX11SynergisticGraphicsContext* context = nullptr;
    std::vector<std::array<std::uint32_t, 3>> draws;
    // The alpha reference and target 0's blend word each list draw found.
    std::vector<std::array<std::uint32_t, 2>> drawStates;
    std::vector<std::array<float, 4>> rims;
    std::vector<std::array<float, 4>> scalers;
    fzgl::CShader* scaled = nullptr;
};

// A mesh's draw set-up starts from the neutral scaler; an entry of the draw buffer goes
// to the render side only in passes 0, 2 and 3.
TEST_F(ActorDrawCoordinatorTest, TheScalerIsNeutralFirstAndTheDrawBuffersEntryOnlyInItsPasses) {
    CountingRenderManager manager;
    // The manager is a local object behind a global pointer, so each test that installs one sets
    // the pointer back to null at its end.
    SetActionRenderManager(&manager);
    fzgl::CShader shader;
    CVeskMainModelObject object;
    // The object has no scaler entry of its own here, and the neutral 1, 1, 1, 1 is still sent.
    // Without it a mesh would be drawn with the scale left by the mesh before.
    object.PrepareSkinnedMeshDraw(&shader, nullptr);
    ASSERT_EQ(manager.scalers.size(), 1u);
    EXPECT_EQ(manager.scalers[0], (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(manager.scaled, &shader);
    world.update = 1;
    EXPECT_EQ(coordinator.AddMaterialScaler({0.5f, 0.25f, 2.0f, 3.0f}), 0u);
    // The entry went into buffer 1 through the update index; the lookup goes by the draw index,
    // which now points at the same buffer.
    world.draw = 1;
    for (std::int32_t pass : {1, 4, -1}) {
        coordinator.SetCurrentPass(pass);
        coordinator.ApplyMaterialScalerOfIndex(&shader, 0);
    }
    EXPECT_EQ(manager.scalers.size(), 1u) << "passes 1 and 4 and no pass apply no entry";
    coordinator.SetCurrentPass(2);
    coordinator.ApplyMaterialScalerOfIndex(&shader, 0);
    // The table holds 64 entries, so 64 is the first index past it.
    coordinator.ApplyMaterialScalerOfIndex(&shader, 64);
    coordinator.SetCurrentPass(-1);
    ASSERT_EQ(manager.scalers.size(), 2u) << "an index past the table applies nothing";
    EXPECT_EQ(manager.scalers[1], (std::array<float, 4>{0.5f, 0.25f, 2.0f, 3.0f}));
    SetActionRenderManager(nullptr);
}

// Only the first main pass hands the draw buffer's rim colours 1..63 over, those at or
// beyond the count as zero.
TEST_F(ActorDrawCoordinatorTest, TheMainPassHandsTheDrawBuffersRimColoursOver) {
    CountingRenderManager manager;
    SetActionRenderManager(&manager);
    world.update = 2;
    EXPECT_EQ(coordinator.AddRimColour({0.5f, 0.25f, 1.0f, 1.0f}), 1u);
    EXPECT_EQ(coordinator.AddRimColour({0.0f, 1.0f, 0.0f, 1.0f}), 2u);
    // A white colour goes into buffer 0, which is neither drawn nor expected: reading the wrong
    // buffer would show up as white in entry 1.
    world.update = 0;
    coordinator.AddRimColour({1.0f, 1.0f, 1.0f, 1.0f});
    world.draw = 2;
    coordinator.DrawPass2(0);
    coordinator.DrawMainPass(0, true);
    EXPECT_TRUE(manager.rims.empty()) << "pass 2 and the cascade's main pass hand nothing";
    coordinator.DrawMainPass(0, false);
    // 63 calls, for entries 1 to 63; the reserved entry 0 is not sent. Call k therefore carries
    // index k + 1, as in rims[0] with index 1.
    ASSERT_EQ(manager.rims.size(), 63u);
    EXPECT_EQ(manager.rims[0], (std::array<float, 4>{1.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(manager.rims[1], (std::array<float, 4>{2.0f, 0.0f, 1.0f, 0.0f}));
    // Buffer 2 counts 3 with the reserved entry, so index 3 is the first one beyond it. It is sent
    // as zero rather than skipped, which clears a colour that an earlier frame may have left
    // there.
    EXPECT_EQ(manager.rims[2], (std::array<float, 4>{3.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(manager.rims[62][0], 63.0f);
    SetActionRenderManager(nullptr);
}

TEST_F(ActorDrawCoordinatorTest, PassesRecordTheirStateOnlyWhereTheContextDiffersAndDrawTheirLists) {
    fixtures::NullGraphics device(32ull << 20);
    CountingRenderManager manager;
    manager.context = device.gfx;
    SetActionRenderManager(&manager);
    // Passes record only the differences from the context's current state, so the expected words
    // hold only from a known start.
    device.gfx->ResetRenderStates();
    // Taken after the reset, so that just the pass's own commands lie between this pointer and the
    // new write position.
    const std::uint32_t* from = device.gfx->m_write;
    coordinator.DrawMainPass(0, false);
    std::vector<std::uint32_t> words;
    // The commands are flattened into one list of words to compare the whole stream. In the last
    // word, 0x64040018, the top byte 0x64 is the alpha reference 100 and the 04 after it the alpha
    // function.
    for (const gfxtest::DecodedCommand& c : gfxtest::DecodeWords(from, device.gfx->m_write)) {
        words.insert(words.end(), c.words.begin(), c.words.end());
    }
    // From the context's reset state: blend and alpha test on, depth function 3, the
    // blend word for every target and alpha function 4 with reference 100; the rest holds.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0x0100000Bu, 0x00010017u, 0x00030016u, 0x00FF000Au, 0x00554400u,
                                                 0x64040018u}));
    from = device.gfx->m_write;
    coordinator.DrawPass2(0);
    EXPECT_EQ(from, device.gfx->m_write) << "a second pass finds every state in place";
    coordinator.DrawPass3(0);
    coordinator.DrawPass2Stencil(1);
    coordinator.DrawMainPassB(0);
    // Each row is the operation and the two lists it draws. The main passes and both forms of pass
    // 2 take lists 0 and 3; pass 3 takes list 1 alone, where the transparent models go.
    EXPECT_EQ(manager.draws, (std::vector<std::array<std::uint32_t, 3>>{{IActionRenderManager::kMainFirst, 0, 3},
                                                                         {IActionRenderManager::kPass2, 0, 3},
                                                                         {IActionRenderManager::kPass3, 1, 1},
                                                                         {IActionRenderManager::kPass2Stencil, 0, 3},
                                                                         {IActionRenderManager::kMainSecond, 0, 3}}));
    // The blended passes draw at alpha reference 0 and put the pass's 100 back after.
    EXPECT_EQ(manager.drawStates, (std::vector<std::array<std::uint32_t, 2>>{
                                      {100, 0x00554400u}, {100, 0x00554400u}, {0, 0x00554400u}, {0, 0x00554400u},
                                      {100, 0x00554400u}}));
    // Read after the last pass as well, since a reference left at 0 would change the alpha test of
    // whatever is drawn next.
    EXPECT_EQ(device.gfx->m_states.alphaRef, 100u);
    SetActionRenderManager(nullptr);
}

// A character shader entry takes the view's environment maps from the stage: the stage
// map for the entries flagged for it, the pattern for the pattern entries, the ambient
// map for the physically based types 4, 5, 7 and 10; an entry without a shader, or
// flagged as none, takes nothing.
class EnvMapStage final : public IActionStage {
public:
    void BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) const override {
        calls.push_back({6, view, shader});
    }
    void BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader) const override {
        calls.push_back({26, view, shader});
    }
    // This call is given no view, so 0 is recorded and the expected rows carry 0 even though view
    // 1 is applied.
    void BindStageProjectedTexture(fzgl::CShader* shader) const override { calls.push_back({7, 0, shader}); }
    const fzgl::CDX11TexContext* GetStageEnvMapEntry(std::uint32_t /*view*/) const override { return entry; }
    struct Call {
        std::uint32_t resource, view;
        const fzgl::CShader* shader;
        // Lets whole call lists be compared, which also checks the order of the calls.
        bool operator==(const Call&) const = default;
    };
    // Mutable because the interface's bind methods are const, yet the calls have to be recorded.
    mutable std::vector<Call> calls;
    const fzgl::CDX11TexContext* entry = nullptr;
};

TEST(CharacterShaderEntries, ViewResourcesComeFromTheStagesEnvironmentMaps) {
    EnvMapStage stage;
    SetActionStage(&stage);
    fzgl::CShader shader;
    CVeskOcShader oc;
    constexpr std::uint32_t kMap = CVeskCharacterShaderEntry::kViewEnvMap;
    constexpr std::uint32_t kPattern = CVeskCharacterShaderEntry::kPattern;
    struct Case {
        std::uint32_t type, flags;
        bool hasShader;
        std::vector<EnvMapStage::Call> calls;
    };
    // Where several resources apply, the stage map comes first, then the pattern, then the ambient
    // map. The ambient map depends on the type alone: type 7 gets it with no flags, type 8 does
    // not get it. The extra bit 64 changes nothing, and the no-shader flag overrides all the
    // others.
    const Case cases[] = {
        {4, kMap, true, {{6, 1, &shader}, {26, 1, &shader}}},
        {4, kPattern | 64, true, {{7, 0, &shader}, {26, 1, &shader}}},
        {7, 0, true, {{26, 1, &shader}}},
        {5, kMap | kPattern, true, {{6, 1, &shader}, {7, 0, &shader}, {26, 1, &shader}}},
        {10, 0, true, {{26, 1, &shader}}},
        {8, kPattern, true, {{7, 0, &shader}}},
        {0, 0, true, {}},
        {1, CVeskCharacterShaderEntry::kOc, true, {}},
        {4, kMap | kPattern | CVeskCharacterShaderEntry::kNoShader, true, {}},
        {4, kMap | kPattern, false, {}},
    };
    for (const Case& c : cases) {
        stage.calls.clear();
        CVeskCharacterShaderEntry entry;
        entry.m_type = c.type;
        entry.m_flags = c.flags;
        // Type 1 is given the OC shader because its view set-up works on that class, handing it
        // the frame copy texture.
        entry.m_shader = c.hasShader ? (c.type == 1 ? static_cast<fzgl::CShader*>(&oc) : &shader) : nullptr;
        entry.ApplyViewResources(1);
        EXPECT_EQ(stage.calls, c.calls) << "type " << c.type << " flags " << c.flags;
        // The shaders are locals that the entry merely borrows. Taking the pointer back before the
        // entry is destroyed keeps any release there from reaching them.
        entry.m_shader = nullptr;
    }
    EXPECT_EQ(oc.GetFrameCopyTexture(), nullptr) << "no work textures, no frame copy";
    SetActionStage(nullptr);
}

// At reset the entry's bound maps are cleared before their owners go: slot 6 for bits 0
// and 7, slot 7 for bits 1 and 8; an entry flagged as holding no shader is not touched.
TEST(CharacterShaderEntries, ResetClearsTheSlotsTheFlagsName) {
    class Clearing final : public fzgl::CShader {
    public:
        void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource*) override {
            // Binding null is what clears a slot; a real texture would not be counted.
            if (texture == nullptr) cleared.push_back(id);
        }
        std::vector<std::uint32_t> cleared;
    };
    struct Case {
        std::uint32_t flags;
        std::vector<std::uint32_t> cleared;
    };
    // 66 is 64 + 2, so bit 1 still names slot 7. 384 is 128 + 256, bits 7 and 8, and clears both
    // slots. In 32 | 3, bit 5 marks an entry without a shader, so bits 0 and 1 are ignored even
    // though a pointer is set.
    const Case cases[] = {{0, {}},       {1, {6}},    {2, {7}},    {66, {7}}, {3, {6, 7}},
                          {128, {6}},    {256, {7}},  {384, {6, 7}}, {32 | 3, {}}};
    for (const Case& c : cases) {
        Clearing shader;
        CVeskCharacterShaderEntry entry;
        entry.m_type = 4;
        entry.m_flags = c.flags;
        entry.m_shader = &shader;
        entry.ClearViewResources();
        EXPECT_EQ(shader.cleared, c.cleared) << "flags " << c.flags;
        entry.m_shader = nullptr;
    }
}

// The physically based types' view set-up: the view's entry's first texture becomes
// ambient specular map 0 at full weight, for the standard, anisotropic and fur classes
// alike; the plain standard shader of type 8 has no such map and is not touched.
TEST(CharacterShaderEntries, ThePhysicallyBasedSetUpsTakeTheViewsFirstMapAsSpecularZero) {
    EnvMapStage stage;
    SetActionStage(&stage);
    // Three separate bindings, so that taking any texture but the first would give another
    // address.
    std::vector<fzgl::S_TEXTURE_BINDING> records(3);
    std::vector<fzgl::S_TEXTURE_BINDING*> slots = {&records[0], &records[1], &records[2]};
    fzgl::CDX11TexContext map;
    map.m_count = 3;
    map.m_slots = slots.data();
    // The ambient states keep counted holds on the map. This reference is the test's own, so that
    // the count does not reach zero on a stack object when those holds are dropped.
    fzgl::AddRefLocked(&map);
    stage.entry = &map;
    fzgl::CPhysicallyBasedStandardShader standard;
    fzgl::CPhysicallyBasedAnisotropicShader anisotropic;
    fzgl::CPhysicallyBasedFurShader fur;
    struct Case {
        std::uint32_t type;
        fzgl::S_PB_AMBIENT_STATE* pb;
        fzgl::CShader* shader;
    };
    // Types 4 and 7 share the standard class and here even the same shader object; 5 uses the
    // anisotropic one and 10 the fur one.
    const Case cases[] = {{4, &standard.m_pb, &standard}, {7, &standard.m_pb, &standard},
                          {5, &anisotropic.m_pb, &anisotropic}, {10, &fur.m_pb, &fur}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Empties map 0 first, or type 7 could pass on what type 4 left behind in the shared
        // shader.
        c.pb->SetTexture(0, nullptr, nullptr, 0.0f);
        CVeskCharacterShaderEntry entry;
        entry.m_type = c.type;
        entry.m_shader = c.shader;
        entry.ApplyViewResources(0);
        EXPECT_EQ(c.pb->specularMaps[0], &records[0]);
        EXPECT_EQ(c.pb->specularHolders[0], &map);
        EXPECT_FLOAT_EQ(c.pb->weights[0], 1.0f);
        entry.m_shader = nullptr;
    }
    // Drops the holds on the map while it still exists.
    for (fzgl::S_PB_AMBIENT_STATE* pb : {&standard.m_pb, &anisotropic.m_pb, &fur.m_pb}) pb->Clear();
    SetActionStage(nullptr);
}

// Pass 4 copies the viewport of the target drawn so far into work texture 1, at the same
// place, and the OC entries read that texture; the view vectors scale by the viewport's
// height over the copy's. A view drawn into the copy itself records no copy.
TEST_F(ActorDrawCoordinatorTest, TheFrameCopyPassCopiesTheViewportIntoWorkTextureOne) {
    fixtures::NullGraphics device(64ull << 20);
    // The work textures are made after the device and destroyed at the end of the test, before the
    // device goes out of scope.
    WorkTexManager::Create();
    WorkTexManager* work = WorkTexManager::Get();
    ASSERT_NE(work, nullptr);
    fzgl::CDX11Texture* copy = work->GetTexture(1);
    fzgl::CDX11Texture* main = work->MainTarget();
    ASSERT_TRUE(copy != nullptr && copy->m_surfaces != nullptr && main != nullptr && main->m_surfaces != nullptr);
    // Work texture 1 and slot 1 are different things despite the shared number; mixing them up
    // would copy the scene target onto itself.
    ASSERT_NE(copy, work->Slot(1)) << "not the views' scene target";
    const std::uint32_t w = copy->m_binding.m_width, h = copy->m_binding.m_height;
    ASSERT_GT(h, 100u);

    CVeskOcShader oc;
    CVeskCharacterShaderEntry entry;
    entry.m_type = 1;
    entry.m_flags = CVeskCharacterShaderEntry::kOc;
    entry.m_shader = &oc;
    // An OC entry gets the copy's binding here, ahead of any drawing, so the pass has only to fill
    // that texture.
    entry.ApplyViewResources(0);
    EXPECT_EQ(oc.GetFrameCopyTexture(), &copy->m_binding);
    entry.m_shader = nullptr;

    CountingRenderManager manager;
    manager.context = device.gfx;
    SetActionRenderManager(&manager);
    coordinator.InitDrawLists();
    HandModel model({1}, 1);
    // List 2 is one of the two lists that the frame copy pass draws; the other is 4.
    CPrimSetDisplayList& list = coordinator.GetList(0, 2).GetList();
    // The order is fixed: Begin opens the list, Add puts models in, and Build makes the entries
    // that the assertion looks for.
    ASSERT_TRUE(list.Begin());
    ASSERT_TRUE(list.Add(&model.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    list.Build(false);
    ASSERT_TRUE(list.HoldsEntries());
    // The pass does nothing while the OC lists are empty. The list was filled by hand, so the
    // coordinator is told here that there is something to draw.
    coordinator.NoteFrameCopyLists(0);

    // Draws the pass into a given target and viewport and returns the surface copies it recorded.
    // The target is pushed and popped within the call, so that two uses do not affect each other.
    const auto copies = [&](fzgl::CDX11Texture* target, const fzgl::S_VIEWPORT& viewport) {
        fzgl::CDX11Surface* surfaces[1] = {target->m_surfaces};
        EXPECT_TRUE(device.gfx->PushRenderTargets(surfaces, 1, 1, 0, 0));
        device.gfx->SetViewport(viewport);
        // Taken after the target and viewport are set, to leave their own commands out of the
        // search.
        const std::uint32_t* from = device.gfx->m_write;
        coordinator.DrawFrameCopyPass(0);
        std::vector<gfxtest::DecodedCommand> found;
        for (const gfxtest::DecodedCommand& c : gfxtest::DecodeWords(from, device.gfx->m_write))
            if (c.op == fzgl::kGfxCopySurfaceRect) found.push_back(c);
        device.gfx->PopRenderTargets(1);
        return found;
    };
    // The lower half of the screen: copied where it lies, the rectangle cut to the copy.
    auto found = copies(main, {w, h / 2, 0, h / 2, 0.0f, 1.0f});
    ASSERT_EQ(found.size(), 1u);
    // Word 0 is the command itself; words 1 to 8 are two rectangles of left, top, right and
    // bottom. They are equal because the picture is copied in place: at a height of 720 both run
    // from 360 to 720.
    EXPECT_EQ(std::vector<std::uint32_t>(found[0].words.begin() + 1, found[0].words.begin() + 9),
              (std::vector<std::uint32_t>{0, h / 2, w, h, 0, h / 2, w, h}));
    // The operand from word 9 on is a 64-bit address, here that of the copy's surface.
    EXPECT_EQ(reinterpret_cast<const fzgl::CDX11Surface*>(static_cast<std::uintptr_t>(found[0].Operand64(9))), copy->m_surfaces);
    // The viewport is half as high as the copy, so y is 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(coordinator.GetViewVector(0).y, 0.5f * static_cast<float>(h / 2) / static_cast<float>(h));
    EXPECT_EQ(manager.draws.back(), (std::array<std::uint32_t, 3>{IActionRenderManager::kFrameCopy, 2, 4}));
    // Drawing into the copy: nothing to copy, the lists still drawn.
    manager.draws.clear();
    // Target and copy are the same surface here, so a copy would read and write one texture.
    EXPECT_TRUE(copies(copy, {w, h, 0, 0, 0.0f, 1.0f}).empty());
    EXPECT_EQ(manager.draws.size(), 1u);

    coordinator.TermDrawLists();
    SetActionRenderManager(nullptr);
    WorkTexManager::Destroy();
}

// The physically based character types are made with their constant table, so their
// sets hold the ambient constants the shader writes at every draw; made over the file's
// table alone the set had none of them, and the writes fell past it (into the state
// manager's set pointers, in a running battle).
TEST(CharacterShaderEntries, PhysicallyBasedTypesHoldTheAmbientConstants) {
    fixtures::NullGraphics device(32ull << 20);
    const fixtures::Bytes library = fixtures::WriteShaderLibrary(shadertest::StandardProgramLibrary());
    for (std::uint32_t type : {4u, 5u, 7u}) {
        CVeskCharacterShaderEntry entry;
        // Here the entry makes its own shader, so Clear ends its use; the pointer is not simply
        // set to null as in the tests that lend one.
        entry.Create(library.data(), static_cast<std::uint32_t>(library.size()), type, 0, 0, 0);
        ASSERT_NE(entry.m_shader, nullptr) << "type " << type;
        ASSERT_NE(entry.m_shader->m_constantSet, nullptr) << "type " << type;
        for (const char* name : {"vAmbParam", "vAmbOccRat", "vAmbSpcWgt", "vAmbDifScl", "vAmbSpcScl"}) {
            // FindIndex answers 0xFFFFFFFF for a name that the table does not hold.
            EXPECT_NE(fzgl::CShaderConstantTable::FindIndex(entry.m_shader->m_constantSet->m_table, name), 0xFFFFFFFFu)
                << "type " << type << " " << name;
        }
        entry.Clear();
    }
}

// The characters' pattern goes off only while bit 30 of the battle environment's flags is set.
TEST_F(ActorDrawCoordinatorTest, ThePatternGoesOffWithBitThirtyOfTheBattleFlags) {
    struct Case {
        std::uint64_t flags;
        bool off;
    };
    // Bits 29 and 31 are set together without 30, to show that the neighbours on both sides have
    // no effect. The last row sets all 64 bits, so other flags do not mask bit 30 either.
    for (const Case& c : {Case{0, false}, Case{1ull << 30, true}, Case{1ull << 29 | 1ull << 31, false},
                          Case{~0ull, true}}) {
        world.battleFlags = c.flags;
        EXPECT_EQ(CVeskActorDrawCoordinator::PatternSwitchedOff(), c.off) << std::hex << c.flags;
    }
    // The last flags had bit 30 set, so a false answer now can only come from the world being
    // gone.
    SetActionWorld(nullptr);
    EXPECT_FALSE(CVeskActorDrawCoordinator::PatternSwitchedOff()) << "no battle, no switch";
    SetActionWorld(&world);
}

} // namespace
