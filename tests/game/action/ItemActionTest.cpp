// The drop items over their real compositions: per-item values, the resting bob, the
// throw's bounce and settle, the frozen battle, removal ages and the pull to a player.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ItemAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/core/FieldSpawning.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/core/TouchEvents.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/RewardManager.h"
#include "source/system/FrameStep.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ItemWorld : public IActionWorld {
public:
    bool GetBattleEnvFlags(std::uint64_t* flags) const override {
        *flags = envFlags;
        return true;
    }
    bool GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* slot) const override {
        *slot = player == 0 ? playerSlot : 316;
        return true;
    }
    Vector4 PlaceOnFieldGrid(const Vector4& position, std::uint32_t moveClass) const override {
        placedClass = moveClass;
        return cellCentre != nullptr ? *cellCentre : position;
    }
    std::int32_t GetHpByActorIndex(std::uint32_t) const override { return unitHp; }
    bool TryPickUpItem(std::uint32_t itemActor, std::uint32_t unitIndex) override {
        ++pickUpAsks;
        askedItem = itemActor;
        askedUnit = unitIndex;
        return takes;
    }
    std::uint64_t envFlags = 0;
    std::uint32_t playerSlot = 316;
    std::int32_t unitHp = 100;
    bool takes = false;
    std::uint32_t pickUpAsks = 0, askedItem = 0, askedUnit = 0;
    const Vector4* cellCentre = nullptr;
    mutable std::uint32_t placedClass = 99;
};

enum class Look { kEmpty, kPlain, kOther };

class ItemActionTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        SetFrameStep(1);
        GameParameterBlocks::Create();
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        m_common[2] = -10;   // gravity -1 a frame
        m_common[12] = 1000; // speeds within +-100
        m_common[13] = -1000;
        m_common[244] = 2000; // a landing at 2 a frame or faster bounces
        m_common[239] = 50;   // a bounce keeps half the vertical speed
        m_common[240] = 50;   // and half the horizontal one
        m_common[248] = 100;  // reach of a pulled drop
        m_common[253] = 100;  // plain items stop at 100, spin 200..300, end at 400
        m_common[254] = 200;
        m_common[255] = 300;
        m_common[256] = 400;
        m_common[236] = 100; // other items: rise 100 over 30 frames
        m_common[237] = 30;
        CRewardManager::Create();
        CRewardManager::GetInstance()->Reset();
        SetActionWorld(&m_world);
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        Actors().ClearRequests();
        CRewardManager::Destroy();
        GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    // A drop of reward slot 4, thrown at the angle (2 pi: not thrown) with the speeds.
    CVeskDataBase* Drop(Look look, float angle, float across = 0.0f, float up = 0.0f, std::int32_t owner = -1) {
        CRewardItem& item = *CRewardManager::GetInstance()->GetItem(4);
        item.kind = look == Look::kEmpty ? 0 : (look == Look::kPlain ? 3 : 1);
        item.forcedFlag = 0;
        S_VESK_SPAWN_REQUEST request;
        request.kind = look == Look::kEmpty ? 80 : 77;
        request.id = Actors().AllocateActorId(request.kind);
        request.objectValueB = 4;
        request.objectValueA = owner;
        request.angle = angle;
        request.angleValueA = across;
        request.angleValueB = up;
        CVeskDataBase* drop = Actors().CreateFromSpawnRequest(request);
        EXPECT_NE(drop, nullptr);
        return drop;
    }
    static CVeskModuleActionItem& Action(CVeskDataBase* drop) {
        return static_cast<CVeskModuleActionItem&>(*drop->GetActionModule());
    }
    static bool Removed(const CVeskDataBase* drop) { return drop->GetStatusModule()->TestState(actorstate::kRemoved); }

    std::int32_t* m_common = nullptr;
    ItemWorld m_world;
};

TEST_F(ItemActionTest, EachLookHasItsHeightLifeAndCollisionGroup) {
    struct Case {
        Look look;
        float height;
        float life;
        std::uint64_t group;
        float stop;
    };
    for (const Case c : {Case{Look::kEmpty, 20.0f, -1.0f, 0xC81u, -1.0f}, Case{Look::kPlain, 60.0f, 400.0f, 0xC01u, 100.0f},
                         Case{Look::kOther, 60.0f, 3600.0f, 0u, -1.0f}}) {
        CVeskModuleActionItem& item = Action(Drop(c.look, 6.2831855f));
        EXPECT_EQ(item.GetDropHeight(), c.height);
        EXPECT_EQ(item.GetItemLifeLength(), c.life);
        EXPECT_EQ(item.GetCollisionGroup(), c.group);
        EXPECT_EQ(item.GetItemStopTime(), c.stop);
        EXPECT_EQ(item.m_requestFlags & CVeskModuleActionItem::kThrown, 0u);
        EXPECT_EQ(item.GetTimer().kind, 1u);
    }
}

TEST_F(ItemActionTest, AnUnthrownDropPopsUpOverItsFirstThirtyFramesAtItsDropHeight) {
    CVeskDataBase* drop = Drop(Look::kOther, 6.2831855f);
    CVeskModuleActionItem& item = Action(drop);
    CVeskModulePositionBase* p = drop->GetPositionModule();
    const float heights[] = {60.0f, 110.0f, 60.0f};
    for (const float h : heights) {
        p->m_rotation.y = 0.0f; // the bob's turn term at its lowest
        item.UpdatePositionPost(p);
        EXPECT_NEAR(p->GetPosition().y, h, 1e-3f) << item.GetElapsed();
        for (int i = 0; i < 15; ++i) item.UpdateFromMotion(nullptr);
    }
}

TEST_F(ItemActionTest, AThrownDropBouncesWhileFastThenSettlesOrLeaves) {
    struct Case {
        Look look;
        float across;
        bool bounce;
    };
    for (const Case c : {Case{Look::kOther, 5.0f, true}, Case{Look::kOther, 1.0f, false}, Case{Look::kPlain, 1.0f, false}}) {
        CVeskDataBase* drop = Drop(c.look, 0.0f, c.across, -4.0f);
        CVeskModuleActionItem& item = Action(drop);
        CVeskModulePositionBase* p = drop->GetPositionModule();
        p->SetPosition({0.0f, 62.0f, 0.0f, 1.0f}); // 2 above its drop height, falling 4
        item.AdvanceTime(1.0f);
        item.Update(0);
        item.UpdatePositionMain(p);
        if (c.bounce) {
            EXPECT_NE(item.m_requestFlags & CVeskModuleActionItem::kBounce, 0u);
            EXPECT_FLOAT_EQ(p->m_verticalSpeed, 2.0f);
            EXPECT_FLOAT_EQ(p->m_horizontalSpeed, 2.5f);
            continue;
        }
        item.UpdateFromMotion(nullptr);
        if (c.look == Look::kPlain) {
            EXPECT_TRUE(Removed(drop)); // a plain drop that lands slowly is taken away
            // ...as its pickup: its piece of the reward is taken, once.
            EXPECT_EQ(m_world.pickUpAsks, 1u);
            EXPECT_EQ(m_world.askedItem, static_cast<std::uint32_t>(drop->GetStatusModule()->GetId()));
        } else {
            EXPECT_EQ(m_world.pickUpAsks, 0u);
            EXPECT_EQ(p->m_horizontalSpeed, 0.0f);
            EXPECT_EQ(p->m_angle, CVeskModulePositionBase::kNoAngle);
            EXPECT_EQ(item.m_requestFlags & (CVeskModuleActionItem::kThrown | CVeskModuleActionItem::kSettled), 0u);
            EXPECT_FALSE(Removed(drop));
        }
    }
}

TEST_F(ItemActionTest, GravityBringsAThrowBackAfterItsTimeAndAZeroTimeGivesNone) {
    CVeskDataBase* drop = Drop(Look::kOther, 0.0f, 0.0f, 0.0f);
    CVeskModuleActionItem& item = Action(drop);
    CVeskModulePositionBase* p = drop->GetPositionModule();
    p->m_verticalSpeed = 0.0f;
    item.UpdatePositionFinal(p);
    EXPECT_NEAR(p->m_verticalSpeed, -8.0f * 100.0f / 900.0f, 1e-5f); // -8 h / T^2
    m_common[237] = 0;
    EXPECT_EQ(item.GetThrowGravity(), 0.0f);
    p->m_verticalSpeed = 0.0f;
    item.UpdatePositionFinal(p);
    EXPECT_EQ(p->m_verticalSpeed, 0.0f);
    EXPECT_TRUE(std::isfinite(p->GetPosition().y));
}

TEST_F(ItemActionTest, AFrozenBattleHoldsAnUnownedDropStill) {
    CVeskDataBase* drop = Drop(Look::kPlain, 6.2831855f);
    CVeskModuleActionItem& item = Action(drop);
    m_world.envFlags = 1ull << 20;
    item.AdvanceTime(1.0f);
    EXPECT_EQ(item.m_actionStep, 0.0f);
    const float age = item.GetActionTime();
    item.UpdateFromMotion(nullptr);
    EXPECT_EQ(item.GetActionTime(), age);
    m_world.envFlags = 1ull << 21;
    item.AdvanceTime(1.0f);
    EXPECT_EQ(item.m_actionStep, 1.0f);
}

TEST_F(ItemActionTest, RestingDropsStopSpinAndLeaveByTheirAges) {
    struct Case {
        Look look;
        float removedAt; // -1: never
    };
    for (const Case c : {Case{Look::kPlain, 400.0f}, Case{Look::kOther, 3600.0f}, Case{Look::kEmpty, -1.0f}}) {
        CVeskDataBase* drop = Drop(c.look, 6.2831855f);
        CVeskModuleActionItem& item = Action(drop);
        float removed = -1.0f;
        for (int frame = 0; frame < 4000 && removed < 0.0f; ++frame) {
            item.UpdateFromMotion(nullptr);
            if (c.look == Look::kPlain && item.GetActionTime() == 250.0f) {
                EXPECT_NE(item.m_requestFlags & CVeskModuleActionItem::kStopped, 0u);
                EXPECT_NE(item.m_requestFlags & CVeskModuleActionItem::kFastSpin, 0u);
            }
            if (c.look == Look::kPlain && item.GetActionTime() == 300.0f) {
                EXPECT_EQ(item.m_requestFlags & CVeskModuleActionItem::kFastSpin, 0u);
            }
            if (Removed(drop)) removed = item.GetActionTime();
        }
        EXPECT_EQ(removed, c.removedAt) << static_cast<int>(c.look);
    }
}

TEST_F(ItemActionTest, APlayersDropWaitsFortyFiveFramesThenFliesToItsCharacter) {
    CVeskDataBase* player = MakeUnit(0, 3);
    ASSERT_NE(player, nullptr);
    player->GetPositionModule()->SetPosition({1000.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* drop = Drop(Look::kOther, 6.2831855f, 0.0f, 0.0f, 0);
    CVeskModuleActionItem& item = Action(drop);
    ASSERT_NE(item.m_requestFlags & CVeskModuleActionItem::kOwnedByPlayer, 0u);
    CVeskModulePositionBase* p = drop->GetPositionModule();
    p->SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(item.PullTowardPlayer(p)); // no player's character yet
    m_world.playerSlot = 3;
    for (int frame = 0; frame < 45; ++frame) {
        EXPECT_TRUE(item.PullTowardPlayer(p));
        EXPECT_EQ(p->GetPosition().x, 0.0f);
        item.UpdateFromMotion(nullptr);
    }
    EXPECT_TRUE(item.PullTowardPlayer(p)); // age 45: k = 0.3, so 30 of the reach 100
    EXPECT_NEAR(p->GetPosition().x, 30.0f, 1e-3f);
    p->SetPosition({950.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(item.PullTowardPlayer(p)); // within reach
    p->SetPosition({1000.0f, 0.0f, 0.0f, 1.0f});
    m_common[248] = 0;
    EXPECT_FALSE(item.PullTowardPlayer(p)); // on the character with no reach: no 0 / 0
    EXPECT_TRUE(std::isfinite(p->GetPosition().y));
}

// Once the stage runs, a drop set up on unusable ground takes the cell the field grid
// gives for movement class 0, keeping its own height until the floor lifts it.
TEST_F(ItemActionTest, ADropIsPlacedOnTheFieldGridOnlyOnceTheStageRuns) {
    const Vector4 centre = {1250.0f, 0.0f, 750.0f, 1.0f};
    m_world.cellCentre = &centre;
    CVeskDataBase* drop = Drop(Look::kOther, 6.2831855f);
    CVeskModulePositionBase* p = drop->GetPositionModule();
    const std::uint32_t flags = GetActionTimeState().currentFlags;
    struct Case {
        bool started;
        float x;
        float z;
        float y;
    };
    // y0 80 stays above the floor of 60; y0 10 is lifted to it.
    for (const Case c : {Case{false, 100.0f, 200.0f, 80.0f}, Case{true, 1250.0f, 750.0f, 80.0f}}) {
        GetActionTimeState().currentFlags = c.started ? (flags | actionflags::kStageStarted) : (flags & ~actionflags::kStageStarted);
        m_world.placedClass = 99;
        p->SetPosition({100.0f, 80.0f, 200.0f, 1.0f});
        Action(drop).SetupPosition(p);
        EXPECT_EQ(p->GetPosition().x, c.x) << c.started;
        EXPECT_EQ(p->GetPosition().z, c.z) << c.started;
        EXPECT_EQ(p->GetPosition().y, c.y) << c.started;
        EXPECT_EQ(m_world.placedClass, c.started ? 0u : 99u);
    }
    p->SetPosition({100.0f, 10.0f, 200.0f, 1.0f});
    Action(drop).SetupPosition(p);
    EXPECT_EQ(p->GetPosition().y, 60.0f);
    EXPECT_EQ(p->GetPosition().x, 1250.0f);
    GetActionTimeState().currentFlags = flags;
}

} // namespace

// A unit touching a drop: nothing before the drop is old enough (common word 238 in
// frames), nothing from a fallen unit; then the battle is asked, and the drop goes only
// when the battle says the unit took it.
TEST_F(ItemActionTest, AUnitTakesADropOnlyWhenTheBattleLetsItAndTheDropIsOldEnough) {
    m_common[238] = 10;
    CVeskDataBase* drop = Drop(Look::kPlain, 6.2831855f);
    CVeskDataBase* unit = MakeUnit(0, 3);
    ASSERT_NE(unit, nullptr);
    const std::uint64_t kRemove = CVeskModuleActionItem::kRemove;
    PickUpItem(unit, drop);
    EXPECT_EQ(m_world.pickUpAsks, 0u) << "too young";
    for (int frame = 0; frame < 12; ++frame) {
        Action(drop).AdvanceTime(1.0f);
        Action(drop).UpdateFromMotion(nullptr);
    }
    m_world.unitHp = 0;
    PickUpItem(unit, drop);
    EXPECT_EQ(m_world.pickUpAsks, 0u) << "a fallen unit takes nothing";
    m_world.unitHp = 100;
    PickUpItem(unit, drop);
    EXPECT_EQ(m_world.pickUpAsks, 1u);
    EXPECT_EQ(m_world.askedUnit, 3u);
    EXPECT_EQ(m_world.askedItem, static_cast<std::uint32_t>(drop->GetStatusModule()->GetId()));
    EXPECT_EQ(Action(drop).m_requestFlags & kRemove, 0u) << "refused: the drop stays";
    m_world.takes = true;
    PickUpItem(unit, drop);
    EXPECT_NE(Action(drop).m_requestFlags & kRemove, 0u);
    PickUpItem(unit, drop);
    EXPECT_EQ(m_world.pickUpAsks, 2u) << "a taken drop is not offered again";
}

// A drop wears the item model of its reward's look (resource 1100 + look): the status
// answers the look, and the model module takes the item-model source though the drop
// names no weapon; a reward without a look leaves the drop without a model.
TEST_F(ItemActionTest, ADropWearsTheItemModelOfItsRewardsLook) {
    for (const Look look : {Look::kEmpty, Look::kOther}) {
        CRewardManager::GetInstance()->GetItem(4)->dropLook = 33;
        CVeskDataBase* drop = Drop(look, 6.2831855f);
        EXPECT_EQ(drop->GetStatusModule()->GetItemModelId(), 33);
        EXPECT_EQ(drop->GetModelModule()->m_modelSource, 4);
    }
    CRewardManager::GetInstance()->GetItem(4)->dropLook = -1;
    CVeskDataBase* bare = Drop(Look::kEmpty, 6.2831855f);
    EXPECT_EQ(bare->GetStatusModule()->GetItemModelId(), -1);
    EXPECT_EQ(bare->GetModelModule()->m_modelSource, -1);
}

// A battle's end takes every pick-up item off the field, the three drop kinds alike,
// and leaves the cursor.
TEST_F(ItemActionTest, RemovingTheItemActorsTakesEveryDropKindButNotTheCursor) {
    CVeskDataBase* thrown = Drop(Look::kOther, 1.0f, 2.0f, 3.0f);
    CVeskDataBase* coin = Drop(Look::kEmpty, 6.2831855f);
    S_VESK_SPAWN_REQUEST flagged = Spawn(79);
    flagged.objectValueB = 4;
    CVeskDataBase* kind79 = Actors().CreateFromSpawnRequest(flagged);
    ASSERT_NE(kind79, nullptr);
    SpawnCursorActor({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    const CVeskDataBase* cursor = GetActorById(1092);
    ASSERT_NE(cursor, nullptr);
    RemoveItemActors();
    EXPECT_TRUE(Removed(thrown));
    EXPECT_TRUE(Removed(coin));
    EXPECT_TRUE(Removed(kind79));
    EXPECT_FALSE(Removed(cursor));
}
