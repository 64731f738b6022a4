// The scene's entry points into the action system: the scaled frame time, the pass
// numbers around each drawing call, the loader's step order, the damage filter and
// exclusions, and the damage collision's predicates over a small battle.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/FrameStep.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The trace hook is a plain function pointer with no context argument, so the recorded calls have
// to live in a global. SetUp clears it and Take empties it.
std::vector<std::string> g_entryCalls;
void RecordEntryCall(const char* call) {
    // The pass number is read at the moment of the call, so an entry such as "DrawMainPass@0"
    // shows which pass was current inside the service; -1 stands for no pass.
    g_entryCalls.push_back(std::string(call) + "@" + std::to_string(GetCurrentActorDrawPass()));
}

// Actor index n is army slot n; HP, flags, party and ground values set by the tests.
class PredicateWorld final : public IActionWorld {
public:
    // Indices below 316 map to themselves. From 316 up the answer is 536, which the tests use as
    // "no unit".
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index < 316 ? index : 536; }
    std::int32_t GetHpByActorIndex(std::uint32_t index) const override { return Find(hp, index); }
    std::int32_t GetMaxHpByActorIndex(std::uint32_t index) const override { return Find(maxHp, index); }
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* out) const override {
        *out = static_cast<std::uint64_t>(Find(flags, slot));
        return true;
    }
    // Past the end of the party it returns false and leaves *index untouched, so an empty party
    // fails at member 0.
    bool GetPartyMemberUnit(std::uint32_t member, std::uint32_t* index) const override {
        if (member >= party.size()) return false;
        *index = party[member];
        return true;
    }
    bool HasExpiringConditionOfType(std::uint32_t slot) const override { return Find(conditions, slot) != 0; }
    // The position comes from the index, so expected points can be worked out by hand: unit 3
    // stands at (3, 0, 0) with yaw 0.
    bool GetUnitEntry(std::uint32_t index, Vector4* position, float* yaw) const override {
        *position = {static_cast<float>(index), 0.0f, 0.0f, 1.0f};
        *yaw = 0.0f;
        return true;
    }
    // The point is recorded and the value written even when hasAi is false; the return value alone
    // tells the caller that the query failed.
    bool GetAlgGroundValue(const Vector4& point, std::uint32_t* value) const override {
        lastGroundPoint = point;
        *value = groundValue;
        return hasAi;
    }
    // Fixed at 2, so a rim colour added by a test lands in the buffer it then reads with
    // GetRimColourCount(2).
    std::uint32_t GetRenderUpdateIndex() const override { return 2; }
    void SetRenderTechniques(std::uint32_t, const char* const* names, std::uint32_t count) override {
        // Names are appended across calls and copied into strings, so a test sees every technique
        // set since it began, in order.
        for (std::uint32_t i = 0; i < count; ++i) techniques.push_back(names[i]);
    }

    // A missing key reads as 0 and is not inserted, so a test fills in just the units it needs and
    // the getters can stay const.
    static std::int32_t Find(const std::map<std::uint32_t, std::int32_t>& m, std::uint32_t key) {
        const auto found = m.find(key);
        return found != m.end() ? found->second : 0;
    }
    std::map<std::uint32_t, std::int32_t> hp, maxHp, flags, conditions;
    std::vector<std::uint32_t> party;
    std::vector<std::string> techniques;
    std::uint32_t groundValue = 0;
    bool hasAi = true;
    mutable Vector4 lastGroundPoint = {};
};

class ActionEntryPointsTest : public ActionSystemTest {
protected:
    // InitActionSystem runs before the trace is installed, so its own service calls do not show up
    // in a test's first Take.
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        SetActionWorld(&m_world);
        g_entryCalls.clear();
        SetActionServiceTrace(&RecordEntryCall);
    }
    // The trace, world, time state and frame step are globals that outlive the fixture, and the
    // world pointer leads to m_world, so all are put back here. The parameter blocks exist only if
    // a test created them, hence the null check.
    void TearDown() override {
        SetActionServiceTrace(nullptr);
        SetActionWorld(nullptr);
        ResetTimeState();
        SetFrameStep(1);
        if (GameParameterBlocks::GetInstance() != nullptr) GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    // Swapping leaves the global list empty, so each Take returns just the calls made since the
    // one before.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(g_entryCalls);
        return out;
    }
    // The predicate is called without a null check, so the number must be one that
    // GetDamagePredicate knows; 15 already gives null.
    static bool Ask(std::uint32_t predicate, std::uint32_t actorIndex, std::int32_t p) {
        SDamagePredicateArgs args;
        args.actorIndex = actorIndex;
        args.unitSlot = actorIndex;
        return GetDamagePredicate(predicate)(args, p);
    }
    PredicateWorld m_world;
};

TEST_F(ActionEntryPointsTest, ScaledFrameSecondsAtThirtyFramesAndHalfScale) {
    // A frame step of 2 is 2/60 of a second, and half of that is 1/60. The scale is set for the
    // next frame, so SwapTimeState has to make it current before it counts.
    SetFrameStep(2);
    ScaleNextTimeScale(0.5f);
    SwapTimeState();
    EXPECT_FLOAT_EQ(GetScaledFrameSeconds(), 1.0f / 60.0f);
}

TEST_F(ActionEntryPointsTest, DrawingPassesRunWithTheirPassNumber) {
    CVeskActorDrawCoordinator& coordinator = GetActionSystem()->m_drawCoordinator;
    // The new colour gets index 1 because entry 0 is reserved, which also makes the count 2 after
    // a single add.
    EXPECT_EQ(coordinator.AddRimColour({0.5f, 0.25f, 0.0f, 1.0f}), 1u);
    EXPECT_EQ(coordinator.GetRimColourCount(2), 2u) << "the world's update buffer is 2";
    ResetActionRenderSlot();
    EXPECT_EQ(coordinator.GetRimColourCount(2), 1u) << "entry 0 stays reserved";
    AddActorDrawEntries(0, 2, 0);
    AddActorDrawEntries(0, 1, 0);
    DrawActorPass0(0);
    DrawActorPass1Techniques(0);
    DrawActorPass2B(0);
    DrawActorPass4(0);
    // Four drawing calls leave five pass records, since pass 4 runs both the overlays and the
    // frame copy. The two calls before any drawing are recorded with -1.
    EXPECT_EQ(Take(), (std::vector<std::string>{"CVeskActorDrawCoordinator::UpdateAttachedLights@-1",
                                                "CVeskActorDrawCoordinator::CollectShadowCasters@-1",
                                                "CVeskActorDrawCoordinator::DrawMainPass@0",
                                                "CVeskActorDrawCoordinator::DrawMainPass(cascade)@1",
                                                "CVeskActorDrawCoordinator::DrawPass2Stencil@2",
                                                "CVeskActorDrawCoordinator::DrawScreenOverlays@4",
                                                "CVeskActorDrawCoordinator::DrawFrameCopyPass@4"}));
    EXPECT_EQ(GetCurrentActorDrawPass(), -1);
    EXPECT_EQ(m_world.techniques, (std::vector<std::string>{"PBB-ANSss", "PBB-ANbSss", "PBB-ACcrNbSss"}));
}

TEST_F(ActionEntryPointsTest, LoaderStepsFollowTheStateFlags) {
    // All 32 next-frame flags are cleared first, so after the swap the loader sees exactly the bit
    // set below.
    ClearNextStateFlags(~0u);
    SetNextStateFlags(2); // bit 1: the common set is loaded too
    SwapTimeState();
    BeginBattleActorResources();
    EXPECT_EQ(Take(), (std::vector<std::string>{"LoadCommonSet1130@-1", "ReleaseResource297IfUnused@-1",
                                                "LoaderBeginStage@-1"}));
    EXPECT_EQ(GetActionResourceLoader()->m_groupFlags[5], 16u);
    EndBattleActorResources();
    // No swap happened since the begin, so the same flags hold and the common set is released
    // before the loader waits and ends the stage.
    EXPECT_EQ(Take(), (std::vector<std::string>{"ReleaseCommonSet1130@-1", "LoaderWaitAll@-1", "LoaderEndStage@-1"}));
    EXPECT_EQ(GetActionResourceLoader()->m_phase, 6u);
    ClearNextStateFlags(~0u);
    SetNextStateFlags(1); // bit 0: nothing is loaded or released first
    SwapTimeState();
    BeginBattleActorResources();
    EXPECT_EQ(Take(), (std::vector<std::string>{"LoaderBeginStage@-1"}));
    SetLoaderHold();
    EXPECT_EQ(GetActionResourceLoader()->m_hold, 1);
    // Setting the hold does not by itself make the loader count as busy.
    EXPECT_TRUE(IsLoaderQuiet());
}

TEST_F(ActionEntryPointsTest, DamageFilterHoldsEightAndActorsNeverHitThemselves) {
    // Nine values, 10 to 18, are offered and eight are kept: slot 7 holds 17 and the ninth, 18, is
    // dropped.
    for (std::int32_t v = 0; v < 9; ++v) AddDamageFilterValue(v + 10);
    const CVeskCollideDamageManager& damage = GetActionSystem()->m_damage;
    EXPECT_EQ(damage.GetFilterCount(), 8u);
    EXPECT_EQ(damage.GetFilterValue(7), 17);
    ClearDamageFilterValues();
    // Cleared slots read -1 and not 0, so an empty slot cannot be taken for a filter value of 0.
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(damage.GetFilterValue(i), -1);
    EXPECT_EQ(damage.GetFilterCount(), 0u);
    EXPECT_FALSE(CanActorsCollide(4, 4));
    EXPECT_TRUE(CanActorsCollide(4, 5));
    // The exclusion is added as (5, 4) and asked as (4, 5), so the order of the pair does not
    // matter.
    GetActionSystem()->m_damageObjects.AddExclusion(5, 4);
    EXPECT_FALSE(CanActorsCollide(4, 5));
}

TEST_F(ActionEntryPointsTest, PredicatesOverUnitsAndTheParty) {
    EXPECT_EQ(GetDamagePredicate(15), nullptr);
    EXPECT_FALSE(Ask(0, 3, 0));
    EXPECT_TRUE(Ask(1, 3, 0));
    // HP 20 of 100 and 40 of 100: percent 20 and 40.
    m_world.maxHp = {{3, 100}, {4, 100}, {5, 0}};
    // Unit 5 has HP but a maximum of 0, so no percentage can be formed for it.
    m_world.hp = {{3, 20}, {4, 40}, {5, 10}};
    struct SHp {
        std::uint32_t unit;
        std::int32_t p;
        bool atLeast;
    };
    // Predicate 7 means at or above p, and 8 means below p. Each unit is tried at its exact
    // percentage and one above, so a switch between >= and > would show.
    for (const SHp c : {SHp{3, 20, true}, SHp{3, 21, false}, SHp{4, 40, true}, SHp{4, 41, false}}) {
        EXPECT_EQ(Ask(7, c.unit, c.p), c.atLeast) << c.unit << " " << c.p;
        EXPECT_EQ(Ask(8, c.unit, c.p), !c.atLeast) << c.unit << " " << c.p;
    }
    // No maximum and no unit: neither answer holds.
    EXPECT_FALSE(Ask(7, 5, 0));
    // If a missing maximum were read as 0 percent, 0 < 100 would make this true; false shows that
    // it is a case of its own.
    EXPECT_FALSE(Ask(8, 5, 100));
    EXPECT_FALSE(Ask(7, 316, 0));

    // Predicate 12 holds for a unit without the condition, yet a missing unit fails it as well as
    // 11.
    EXPECT_FALSE(Ask(11, 316, 0));
    EXPECT_FALSE(Ask(12, 316, 0));
    m_world.conditions = {{3, 1}};
    EXPECT_TRUE(Ask(11, 3, 0));
    EXPECT_TRUE(Ask(12, 4, 0));

    // No party member qualifies: every one of none is at or above p.
    EXPECT_TRUE(Ask(9, 3, 50));
    EXPECT_FALSE(Ask(10, 3, 50));
    m_world.party = {3, 4};
    m_world.flags = {{3, 1}, {4, 1 | 8}}; // unit 4's army carries bit 3: not counted
    // Unit 3 is at 20 percent, so it fails at 50 and passes at 20.
    EXPECT_FALSE(Ask(9, 3, 50));
    EXPECT_TRUE(Ask(9, 3, 20));
    EXPECT_FALSE(Ask(13, 3, 0)); // unit 4 lacks the condition
    EXPECT_TRUE(Ask(14, 3, 0));
}

TEST_F(ActionEntryPointsTest, FrontGroundLooksAheadOfTheUnit) {
    GameParameterBlocks::Create();
    // Entry 1 of block 60 is the look-ahead distance. It is stored as an integer, and GetBlock
    // hands out const data, hence the cast.
    const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(60))[1] = 300;
    m_world.groundValue = 7;
    // Predicate 4 wants the ground value above p and 5 wants it below: 7 > 6 holds, 7 > 7 does
    // not, 7 < 8 does.
    EXPECT_TRUE(Ask(4, 3, 6));
    EXPECT_FALSE(Ask(4, 3, 7));
    EXPECT_TRUE(Ask(5, 3, 8));
    // Unit 3 stands at x 3 facing +z: the point is 300 ahead.
    EXPECT_EQ(m_world.lastGroundPoint.x, 3.0f);
    EXPECT_EQ(m_world.lastGroundPoint.z, 300.0f);
    m_world.flags = {{3, 2}}; // army flag bit 1: true at once
    // The ground value 7 is not below 0, so the army flag alone makes this true.
    EXPECT_TRUE(Ask(5, 3, 0));
    m_world.flags = {};
    // The fake still writes 7, and 7 > 0 would hold, so the false answer comes from the failed
    // query. The flags are emptied first so that they cannot decide it.
    m_world.hasAi = false;
    EXPECT_FALSE(Ask(4, 3, 0));
}

} // namespace
