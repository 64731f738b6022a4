// The stage's environment-map set: which entry of a view's map a bind hands a shader,
// the physically based ambient bind, and a view's switch to the alternate map and back.
#include "engine/graphics/TextureContext.h"
#include "engine/shader/Shader.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageManager.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for a real shader: each resource bind is logged in order, so a test can check the
// slot, the texture and the owner, and also that no bind took place. The log keeps bare pointers
// and takes no references.
class ResourceLoggingShader final : public fzgl::CShader {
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

// A texture set of `count` entries over the test's own records; the test keeps a
// reference so the set never frees them.
struct HandTextureSet {
    // Both vectors get their final size here and must not grow afterwards, since the slots point
    // into the records and the set points at the slots. A copy would still point into the
    // original, so pass the set by address.
    explicit HandTextureSet(std::uint32_t count) : records(count), slots(count) {
        for (std::uint32_t i = 0; i < count; ++i) slots[i] = &records[i];
        set.m_count = count;
        set.m_slots = slots.data();
        // This extra reference is the test's own. Without it, the last release by a map set would
        // bring the count to zero and free an object that lives on the stack.
        fzgl::AddRefLocked(&set);
    }
    std::vector<fzgl::S_TEXTURE_BINDING> records;
    std::vector<fzgl::S_TEXTURE_BINDING*> slots;
    fzgl::CDX11TexContext set;
};

using StageEnvMaps = SystemHeapTest;

// Four binds are logged and then checked together, so the indices into the log follow the order of
// the bind calls. Each store replaces the map of view 0 before the next bind.
TEST_F(StageEnvMaps, ABindHandsTheViewsMapEntryClampedToItsLast) {
    ASSERT_TRUE(CreateStageEnvMapSet());
    CStageEnvMapSet* set = GetStageEnvMapSet();
    ASSERT_NE(set, nullptr);
    HandTextureSet three(3), one(1), none(0);
    StoreStageEnvMap(set, &three.set, 0);
    EXPECT_EQ(set->mapValues[0], 3u);
    ResourceLoggingShader shader;
    BindStageEnvMap(0, &shader);
    // Entry 7 of three is clamped to the last, index 2. Entry 2 of the one-entry map below is
    // clamped to index 0.
    BindStageEnvMapEntry(set, 0, &shader, 7);
    StoreStageEnvMap(set, &one.set, 0);
    BindStageEnvMapEntry(set, 0, &shader, 2);
    StoreStageEnvMap(set, &none.set, 0);
    // An empty map has no last entry to clamp to, so this bind passes a null texture but still
    // reaches the shader.
    BindStageEnvMap(0, &shader);
    ASSERT_EQ(shader.calls.size(), 4u);
    EXPECT_EQ(shader.calls[0].id, 6u);
    EXPECT_EQ(shader.calls[0].texture, &three.records[0]);
    EXPECT_EQ(shader.calls[0].owner, &three.set);
    EXPECT_EQ(shader.calls[1].texture, &three.records[2]) << "past the end: the last entry";
    EXPECT_EQ(shader.calls[2].texture, &one.records[0]) << "one entry serves every request";
    EXPECT_EQ(shader.calls[3].texture, nullptr) << "an empty map binds no texture";
    EXPECT_EQ(shader.calls[3].owner, &none.set) << "but still the set";
    // Each of these calls lacks one thing a bind needs: a shader, a valid view (2 is past the
    // views 0 and 1) or a stored map. The log must stay at four entries, unlike the empty map
    // above, which does log a bind.
    BindStageEnvMap(1, nullptr);
    BindStageEnvMap(2, &shader);
    StoreStageEnvMap(set, nullptr, 0);
    BindStageEnvMap(0, &shader);
    EXPECT_EQ(shader.calls.size(), 4u) << "no shader, no view, no map: nothing";
    EXPECT_FALSE(SetStageEnvMap(set, nullptr, 0)) << "an empty image keeps the map";
    ReleaseStageEnvMaps(set);
    DestroyStageEnvMapSet();
    // With the set destroyed, the free function finds none and returns without a bind, so callers
    // need no check of their own.
    BindStageEnvMap(0, &shader);
    EXPECT_EQ(shader.calls.size(), 4u);
}

// This bind goes to slot 26 and wants exactly the entry at index 2. It does not fall back to the
// last entry as the slot 6 bind does: a map of two gives a null texture together with its owner.
TEST_F(StageEnvMaps, TheAmbientBindTakesTheThirdTextureOfAMapOfMoreThanTwo) {
    ASSERT_TRUE(CreateStageEnvMapSet());
    CStageEnvMapSet* set = GetStageEnvMapSet();
    HandTextureSet three(3), two(2);
    ResourceLoggingShader shader;
    StoreStageEnvMap(set, &three.set, 0);
    BindEnvironmentMap(0, &shader);
    StoreStageEnvMap(set, &two.set, 0);
    BindEnvironmentMap(0, &shader);
    ASSERT_EQ(shader.calls.size(), 2u);
    EXPECT_EQ(shader.calls[0].id, 26u);
    EXPECT_EQ(shader.calls[0].texture, &three.records[2]);
    EXPECT_EQ(shader.calls[1].texture, nullptr);
    EXPECT_EQ(shader.calls[1].owner, &two.set);
    ReleaseStageEnvMaps(set);
    DestroyStageEnvMapSet();
}

TEST_F(StageEnvMaps, AViewSwitchedToTheAlternateMapAndBackEndsOnItsOwn) {
    ASSERT_TRUE(CreateStageEnvMapSet());
    CStageEnvMapSet* set = GetStageEnvMapSet();
    // 2 is an arbitrary starting choice that differs from both 0 and the alternate map's 5, so a
    // return to it can only come from the saved value.
    set->selected[0] = 2;
    SetStageViewAlternateEnvironment(0, true, true);
    EXPECT_EQ(set->selected[0], 5u);
    EXPECT_EQ(set->selected[1], 0u) << "the other view is untouched";
    SetStageViewAlternateEnvironment(0, false, true);
    EXPECT_EQ(set->selected[0], 2u);
    // The third argument asks for the map swap. With false the selection stays at 2, and only the
    // view's other environment is concerned.
    SetStageViewAlternateEnvironment(0, true, false);
    EXPECT_EQ(set->selected[0], 2u) << "without the swap the map stays";
    SetStageViewAlternateEnvironment(0, true, true);
    // Each switch on saves the current selection, so the second one overwrites the saved 2 with 5,
    // and switching back gives 5. A caller that wants its own map back must switch on only once
    // before switching off.
    SetStageViewAlternateEnvironment(0, true, true);
    SetStageViewAlternateEnvironment(0, false, true);
    EXPECT_EQ(set->selected[0], 5u) << "two switches in a row saved the alternate itself";
    DestroyStageEnvMapSet();
}

// Without a pattern map the wrappers bind nothing and the matrix is the identity.
TEST_F(StageEnvMaps, ThePatternWrappersBindNothingWithoutAPatternMap) {
    float m[16];
    // The 7s make sure the identity is really written: the call returns false but must still fill
    // all 16 values.
    for (float& v : m) v = 7.0f;
    EXPECT_FALSE(GetStagePatternMatrix(m));
    // In a 4 x 4 matrix the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    BindStagePattern(nullptr);
    BindStagePatternEx(nullptr);
    BindStagePatternExValue(nullptr, 0.5f);
    BindStagePatternTextures(nullptr);
}

// Step 1: the view's other environment switches at once, with or without the map swap.
TEST_F(StageEnvMaps, TheSwitchSetsTheViewsOtherEnvironmentAtOnce) {
    ASSERT_TRUE(CreateStageEnvSystem());
    CStageEnvSystem& env = *GetStageEnvSystem();
    // No map set has been created here, so the call must also work with the environment system
    // alone.
    SetStageViewAlternateEnvironment(1, true, false);
    EXPECT_EQ(env.GetViewRecord(1).other->currentId, 1);
    EXPECT_EQ(env.GetViewRecord(1).other->state, 0) << "at once, no transition";
    // State 0 means that no blend is running, yet IsTransitionActive is true: it answers for the
    // environment being switched on, not for a blend in progress.
    EXPECT_TRUE(env.GetViewRecord(1).other->IsTransitionActive());
    EXPECT_EQ(env.GetViewRecord(0).other->currentId, -1) << "the other view is untouched";
    SetStageViewAlternateEnvironment(1, false, false);
    EXPECT_FALSE(env.GetViewRecord(1).other->IsTransitionActive());
    DestroyStageEnvSystem();
}

// The stage manager makes the set and the actors bind through it.
TEST_F(StageEnvMaps, TheStageManagerMakesTheSetAndBindsForTheActors) {
    // The texture set and the shader are declared outside the inner scope so that they outlive the
    // stage manager, which still holds the map when it is destroyed.
    HandTextureSet three(3);
    ResourceLoggingShader shader;
    {
        CStageManager stage;
        ASSERT_NE(GetStageEnvMapSet(), nullptr);
        StoreStageEnvMap(GetStageEnvMapSet(), &three.set, 0);
        GetActionStage().BindStageEnvMap(0, &shader);
        GetActionStage().BindEnvironmentMap(0, &shader);
    }
    // The manager's destructor takes the map set with it. The bind after this adds nothing to the
    // log, which is why the size is still 2.
    EXPECT_EQ(GetStageEnvMapSet(), nullptr);
    GetActionStage().BindStageEnvMap(0, &shader);
    ASSERT_EQ(shader.calls.size(), 2u);
    EXPECT_EQ(shader.calls[0].id, 6u);
    EXPECT_EQ(shader.calls[1].id, 26u);
}

} // namespace
