// The stage's shader slots over a recording render side (which of them reach the scene's
// shader table, and that every registration is withdrawn), their environment-map binds
// by kind, and the pattern map's matrix and binds.
#include "engine/graphics/TextureContext.h"
#include "engine/shader/Shader.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/stage/CommonShaderSet.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StagePatternMap.h"
#include "game/stage/StageShaderSlots.h"
#include "tests/game/main/SystemHeapScope.h"

#include "engine/environment/TerrainShadowMapShader.h"
#include "engine/shader/ConstantColorShader.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The scene table as the render manager keeps it: a null object takes no entry.
class TableRecorder final : public IActionRenderManager {
public:
    std::uint32_t GetUpdateIndex() const override { return 0; }
    std::uint32_t GetDrawIndex() const override { return 0; }
    void SetViewList(std::uint32_t, std::uint32_t, CSceneCoordinatorCloth*) override {}
    void SetListTechniques(std::uint32_t, std::uint32_t, const char* const*, std::uint32_t) override {}
    bool DrawViewLists(std::uint32_t, EListOperation, std::uint32_t, std::uint32_t) override { return false; }
    // The id is logged and the call counted before the null check, so the tests can tell a kind
    // that is announced without a shader from one that is never announced.
    std::uint32_t RegisterShader(std::uint32_t id, fzgl::CShader* shader) override {
        ++registrations;
        ids.push_back(id);
        if (shader == nullptr) return 0xFFFFFFFFu;
        // The table holds a reference of its own, given back in UnregisterShader, so a
        // registration that is not withdrawn shows up in the shader's count as well as in Live.
        fzgl::AddRefLocked(shader);
        live.push_back(shader);
        return static_cast<std::uint32_t>(live.size() - 1);
    }
    void UnregisterShader(std::uint32_t slot) override {
        ++unregistrations;
        if (slot < live.size() && live[slot] != nullptr) {
            fzgl::ReleaseRefLocked(live[slot]);
            // The entry is cleared and not erased, because handles are positions in the list and
            // erasing one would shift those after it. A second withdrawal of the same handle then
            // finds null and releases nothing.
            live[slot] = nullptr;
        }
    }
    fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const override { return nullptr; }
    std::uint32_t Live() const {
        std::uint32_t n = 0;
        for (const fzgl::CShader* s : live) n += s != nullptr;
        return n;
    }
    std::uint32_t registrations = 0, unregistrations = 0;
    std::vector<std::uint32_t> ids;
    std::vector<fzgl::CShader*> live;
};

// Binds to every slot are logged in order, an unbind showing as a null texture, so the tests can
// check both the slot and the sequence.
class LoggingShader final : public fzgl::CShader {
public:
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override {
        calls.push_back({id, texture, owner});
    }
    struct Call {
        std::uint32_t id;
        const fzgl::S_TEXTURE_BINDING* texture;
        const fzgl::CResource* owner;
    };
    std::vector<Call> calls;
};

// The test's shader handed out by a creator, with the test's own reference on it.
LoggingShader* g_made = nullptr;
// The library bytes are ignored, and each call hands out the same object with one more reference,
// which the receiving slot has to give back. With no shader set it returns null, like a creator
// that failed.
fzgl::CShader* MakeTestShader(const void*, std::uint64_t) {
    if (g_made != nullptr) fzgl::AddRefLocked(g_made);
    return g_made;
}

// The constant-colour kind is redirected to the test's shader, so a slot can be filled without a
// shader library and its binds can be read back.
class StageShaderSlots : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        SetActionRenderManager(&table);
        // The shader is a member and not a heap object, so the test holds a reference that keeps
        // the count from reaching zero when a slot releases it.
        fzgl::AddRefLocked(&shader);
        g_made = &shader;
        // Creators are registered globally, so the previous one is saved here and put back in
        // TearDown for the tests that follow.
        saved = GetStageShaderCreator(kStageShaderConstantColor);
        RegisterStageShaderCreator(kStageShaderConstantColor, MakeTestShader);
    }
    void TearDown() override {
        RegisterStageShaderCreator(kStageShaderConstantColor, saved);
        g_made = nullptr;
        SetActionRenderManager(nullptr);
        SystemHeapTest::TearDown();
    }
    TableRecorder table;
    LoggingShader shader;
    StageShaderCreator saved = nullptr;
};

TEST_F(StageShaderSlots, KindsWithoutAShaderTakeNoEntryAndAFilledSlotRefusesASecondCreate) {
    struct Case {
        std::int32_t kind;
        bool registers;
    };
    // 2 makes nothing but announces it; 5 and 20 make and announce nothing; 13 and 14
    // from bytes that are no library build nothing (only 14 is announced).
    const std::uint8_t junk[16] = {1, 2, 3};
    for (const Case c : {Case{2, true}, Case{5, false}, Case{13, false}, Case{20, false}, Case{14, true}}) {
        StageShaderSlot slot;
        // Registrations are compared as a difference, since the recorder keeps counting across all
        // the cases.
        const std::uint32_t before = table.registrations;
        // Create reports success even when no shader comes out of it, so a caller has to look at
        // the slot's shader and not at the result.
        EXPECT_TRUE(slot.Create(junk, sizeof junk, c.kind, 99)) << c.kind;
        EXPECT_EQ(slot.shader, nullptr) << c.kind;
        EXPECT_EQ(slot.kind, c.kind);
        EXPECT_EQ(slot.shaderId, 99u);
        EXPECT_EQ(table.registrations - before, c.registers ? 1u : 0u) << c.kind;
        EXPECT_TRUE(slot.Create(junk, sizeof junk, c.kind, 98)) << "an empty slot takes a second Create";
        slot.Release();
        // Kind -1 and id 138 are the resting state, which a released slot returns to whatever it
        // was created with.
        EXPECT_EQ(slot.kind, -1);
        EXPECT_EQ(slot.shaderId, 138u);
    }
    EXPECT_EQ(table.Live(), 0u);

    StageShaderSlot slot;
    ASSERT_TRUE(slot.Create(nullptr, 0, kStageShaderConstantColor, 128));
    EXPECT_EQ(slot.shader, &shader);
    EXPECT_EQ(table.Live(), 1u);
    EXPECT_EQ(table.ids.back(), 128u);
    // The refusal comes before anything is changed: kind and id still describe the shader that is
    // in the slot.
    EXPECT_FALSE(slot.Create(nullptr, 0, kStageShaderGeneral, 92)) << "a filled slot refuses";
    EXPECT_EQ(slot.kind, kStageShaderConstantColor);
    EXPECT_EQ(slot.shaderId, 128u);
    slot.Release();
    EXPECT_EQ(table.Live(), 0u) << "the registration withdrawn";
    EXPECT_EQ(slot.shader, nullptr);
    EXPECT_EQ(slot.tableHandle, StageShaderSlot::kNoHandle);
    // Create left two references besides the test's, one from the creator and one from the table,
    // and Release gives back both.
    EXPECT_EQ(shader.m_refCount, 1u) << "only the test's reference is left";

    const std::uint32_t unregistered = table.unregistrations;
    StageShaderSlot never;
    // A slot that was never created has no handle, so releasing it does not even call the table.
    never.Release();
    EXPECT_EQ(table.unregistrations, unregistered) << "a never-made slot leaves the table alone";
}

TEST_F(StageShaderSlots, AHundredLoadsOfAFailingRegisteredKindLeaveTheTableAsItWas) {
    const std::uint8_t junk[8] = {};
    StageShaderSlot slot;
    for (int i = 0; i < 100; ++i) {
        // Every round announces a null shader, so the registrations climb to 100 while the table
        // gains no live entry.
        ASSERT_TRUE(slot.Create(junk, sizeof junk, kStageShaderPbStandard, 100));
        slot.Release();
    }
    EXPECT_EQ(table.Live(), 0u);
    EXPECT_EQ(table.registrations, 100u);
}

// A texture set of `count` entries over the test's own records.
struct HandTextureSet {
    // The set borrows the slot array, and the slots point into the records; both vectors get their
    // full size at once, so no later growth moves them. The reference taken here belongs to the
    // test and keeps the count above zero when a user of the set lets go.
    explicit HandTextureSet(std::uint32_t count) : records(count), slots(count) {
        for (std::uint32_t i = 0; i < count; ++i) slots[i] = &records[i];
        set.m_count = count;
        set.m_slots = slots.data();
        fzgl::AddRefLocked(&set);
    }
    // The records and slots are declared before the set, so they are built first and destroyed
    // last, and the set never outlives the arrays it points to.
    std::vector<fzgl::S_TEXTURE_BINDING> records;
    std::vector<fzgl::S_TEXTURE_BINDING*> slots;
    fzgl::CDX11TexContext set;
};

TEST_F(StageShaderSlots, TheEnvMapGoesToSlotSixAtTheFrameClampedOnlyToKindsThatTakeIt) {
    StageShaderSlot slot;
    ASSERT_TRUE(slot.Create(nullptr, 0, kStageShaderConstantColor, 128));
    slot.BindEnvMap(0, 0);
    EXPECT_TRUE(shader.calls.empty()) << "no env-map set";
    ASSERT_TRUE(CreateStageEnvMapSet());
    HandTextureSet three(3);
    StoreStageEnvMap(GetStageEnvMapSet(), &three.set, 0);
    slot.BindEnvMap(0, 0);
    EXPECT_TRUE(shader.calls.empty()) << "kind 7 without an \"EnvMap\" accessory takes no map";
    // The kind is changed by hand with the same shader still in place, so the kind alone decides
    // that the map is now bound.
    slot.kind = kStageShaderStreamWater;
    slot.BindEnvMap(0, 1);
    // Three textures make 2 the last frame, so frame 9 is clamped to 2, while frame 1 on the line
    // above is used as it is.
    slot.BindEnvMap(0, 9);
    slot.UnbindMaps();
    ASSERT_EQ(shader.calls.size(), 3u);
    EXPECT_EQ(shader.calls[0].id, 6u);
    EXPECT_EQ(shader.calls[0].texture, &three.records[1]);
    EXPECT_EQ(shader.calls[1].texture, &three.records[2]) << "past the last frame: the last";
    EXPECT_EQ(shader.calls[2].id, 6u);
    EXPECT_EQ(shader.calls[2].texture, nullptr) << "the unbind clears slot 6";
    slot.Release();
    // The maps are released while the hand-made set is still in scope, since it lives on this
    // test's stack.
    ReleaseStageEnvMaps(GetStageEnvMapSet());
    DestroyStageEnvMapSet();
}

// Kinds 7 and 13 from a real library: the constant-colour shader, announced under the
// slot's id, and the terrain's shadow-map form, not announced, made with the shadow-map
// flag clear and without a mapper (no render manager) unable to begin.
TEST(StageShaderKinds, ConstantColourAndTheTerrainShadowMapMakeTheirClasses) {
    shadertest::ShaderRig rig;
    TableRecorder table;
    // This test has no fixture behind it, so it installs the recorder itself and has to remove it
    // again before the recorder leaves scope.
    SetActionRenderManager(&table);
    const fixtures::Bytes library = fixtures::WriteShaderLibrary(shadertest::StandardProgramLibrary());
    StageShaderSlot colour, terrain;
    ASSERT_TRUE(colour.Create(library.data(), library.size(), kStageShaderConstantColor, 120));
    ASSERT_TRUE(terrain.Create(library.data(), library.size(), kStageShaderTerrainShadowMap, 121));
    EXPECT_NE(dynamic_cast<fzgl::CConstantColorShader*>(colour.shader), nullptr);
    auto* shadow = dynamic_cast<fzgl::CReflectiveTerrainShadowMapShader*>(terrain.shader);
    ASSERT_NE(shadow, nullptr);
    // Both slots hold a shader by now, yet the list has one id: a created shader does not have to
    // appear in the scene's table.
    EXPECT_EQ(table.ids, std::vector<std::uint32_t>{120u}) << "only kind 7 is announced";
    EXPECT_EQ(shadow->m_flags & fzgl::kShaderFlagShadowMap, 0u);
    EXPECT_EQ(shadow->GetShadowMapper(), nullptr);
    EXPECT_FALSE(shadow->Begin()) << "no mapper, no light kind to draw with";
    // The slots are released while the recorder is still installed, because the withdrawal goes
    // through the render manager.
    colour.Release();
    terrain.Release();
    EXPECT_EQ(table.Live(), 0u);
    SetActionRenderManager(nullptr);
}

// Texture coordinates of a world point through the row-vector matrix.
void Project(const Matrix44& m, float x, float y, float z, float* u, float* v) {
    *u = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    *v = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
}

TEST_F(StageShaderSlots, ThePatternCoversTheStageFromEdgeToEdgeAndBindsItsFrame) {
    ASSERT_TRUE(CreateStagePatternMap());
    StagePatternMap* pattern = GetStagePatternMap();
    ASSERT_TRUE(CreateStagePatternMap());
    EXPECT_EQ(GetStagePatternMap(), pattern) << "a second call keeps it";
    const std::uint8_t image[4] = {1, 2, 3, 4};
    EXPECT_FALSE(pattern->Load(image, 0));
    EXPECT_EQ(pattern->width, 0.0f) << "an empty item leaves it as it was";
    ASSERT_TRUE(pattern->Load(image, sizeof image));
    // Without area data the size falls back to 64000 units each way, which the points below rely
    // on.
    EXPECT_EQ(pattern->width, 64000.0f) << "no area data";
    EXPECT_EQ(pattern->depth, 64000.0f);
    float u = 0, v = 0;
    // The centre gives 32000 / 64000 = 0.5 on both axes. The height of 900 must not shift it, as
    // the pattern is laid on the ground plane.
    Project(pattern->worldToPattern, 32000, 900, 32000, &u, &v);
    EXPECT_NEAR(u, 0.5f, 1e-5f);
    EXPECT_NEAR(v, 0.5f, 1e-5f);
    float u0, v0, u1, v1;
    Project(pattern->worldToPattern, 0, 0, 0, &u0, &v0);
    Project(pattern->worldToPattern, 64000, -500, 64000, &u1, &v1);
    // The smaller and larger values are compared because either axis may run backwards; all that
    // is required is that opposite corners land on 0 and 1. The corners also differ in height,
    // which again must not matter.
    EXPECT_NEAR(std::min(u0, u1), 0.0f, 1e-5f);
    EXPECT_NEAR(std::max(u0, u1), 1.0f, 1e-5f);
    EXPECT_NEAR(std::min(v0, v1), 0.0f, 1e-5f);
    EXPECT_NEAR(std::max(v0, v1), 1.0f, 1e-5f);
    EXPECT_NE(u0, u1);

    // Frames clamp to the last texture.
    HandTextureSet two(2);
    // Whatever Load has put there is released first, since the pointer is about to be overwritten.
    pattern->ReleaseTextures();
    // The pattern gets a reference of its own, because destroying it gives one back; the count of
    // 1 at the end is the test's.
    fzgl::AddRefLocked(&two.set);
    pattern->textures = &two.set;
    // Two textures make 1 the last frame, so frame 5 binds record 1. The null shader on the next
    // line is passed over, which leaves one call in the log.
    pattern->Bind(&shader, 1.0f, nullptr, 5);
    pattern->Bind(nullptr, 1.0f, nullptr, 0);
    ASSERT_EQ(shader.calls.size(), 1u);
    EXPECT_EQ(shader.calls[0].id, 7u);
    EXPECT_EQ(shader.calls[0].texture, &two.records[1]);
    DestroyStagePatternMap();
    EXPECT_EQ(GetStagePatternMap(), nullptr);
    EXPECT_EQ(two.set.m_refCount, 1u) << "the destroy let go of its textures";
}

TEST_F(StageShaderSlots, TheCommonSetsTableAndItsViewStateStopAtTheFirstEmptySlot) {
    struct Case {
        std::uint32_t slot;
        std::int32_t kind;
        std::uint32_t id;
    };
    // The ids run in step with the slots but with a jump: slot 3 has 3 + 92 = 95, slot 4 has 4 +
    // 94 = 98, and the offset of 94 still holds at slot 34 with 128. Slots 35 and 36 share 138,
    // the id a released slot also carries.
    for (const Case c : {Case{0, 14, 92}, Case{3, 14, 95}, Case{4, 14, 98}, Case{15, 14, 109}, Case{16, 15, 110},
                         Case{17, 15, 111}, Case{18, 14, 112}, Case{27, 14, 121}, Case{28, 15, 122}, Case{30, 14, 124},
                         Case{33, 15, 127}, Case{34, 6, 128}, Case{35, 8, 138}, Case{36, 11, 138}}) {
        EXPECT_EQ(CommonShaderSet::SlotKind(c.slot), c.kind) << c.slot;
        EXPECT_EQ(CommonShaderSet::SlotShaderId(c.slot), c.id) << c.slot;
    }
    CommonShaderSet set;
    ASSERT_TRUE(set.Setup());
    // Slot 2 is left out on purpose: the view state stops at that gap after slots 0 and 1, while
    // CountShaders looks past it and finds all three.
    for (const std::uint32_t i : {0u, 1u, 3u})
        ASSERT_TRUE(set.GetSlot(i)->Create(nullptr, 0, kStageShaderConstantColor, CommonShaderSet::SlotShaderId(i)));
    // The counter is static so that a lambda without captures can reach it, and it is set to 0
    // separately because a static is initialised only once, even if the test is repeated.
    static std::uint32_t applied;
    applied = 0;
    EXPECT_EQ(set.ApplyViewState(0, [](std::uint32_t, fzgl::CShader*) { ++applied; }), 2u) << "slot 2 is empty";
    EXPECT_EQ(applied, 2u);
    EXPECT_EQ(set.CountShaders(), 3u);
    // Unload returns every slot to its resting state, the never-filled ones included, but the
    // slots stay reachable until Term.
    set.Unload();
    for (std::uint32_t i = 0; i < CommonShaderSet::kSlots; ++i) {
        EXPECT_EQ(set.GetSlot(i)->kind, -1) << i;
        EXPECT_EQ(set.GetSlot(i)->shaderId, 138u) << i;
    }
    EXPECT_EQ(table.Live(), 0u);
    set.Term();
}

} // namespace
