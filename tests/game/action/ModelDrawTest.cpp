// The model modules' draw side: the view decision, what a view may draw, shadow
// casters, the stencil bits and draw-list entries, and the layer weight.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModules.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

namespace {

using Common = CVeskModuleModelCommon;

// The views' camera modules: culls and hides per view, and counts the questions.
class ViewWorld final : public IActionWorld {
public:
    // Counts each call, so a test can tell a stored decision from a fresh one that happens to give
    // the same answer. The counter is mutable because the interface method is const.
    bool IsCulledByView(std::uint32_t view, const Vector4&, float, std::int32_t) const override {
        ++asked;
        return culls[view & 1];
    }
    bool IsHiddenByView(std::uint32_t view, const Vector4&, float, std::int32_t) const override { return hides[view & 1]; }
    std::int32_t GetViewFadeRequest(std::uint32_t view, const Vector4&, float, std::int32_t actor) const override {
        fadeAskedFor = actor;
        return fades[view & 1];
    }
    // Only view 0 has a camera, at the origin. For view 1 the position stays unwritten and false
    // makes the model fall back to its default distance.
    bool GetViewCameraPosition(std::uint32_t view, Vector4* position) const override {
        if (view != 0) return false;
        *position = {0.0f, 0.0f, 0.0f, 1.0f};
        return true;
    }
    bool culls[2] = {false, false};
    bool hides[2] = {false, false};
    // 2 leaves a view's fade as it is, so tests that are not about fading keep their weights.
    std::int32_t fades[2] = {2, 2};
    mutable int asked = 0;
    mutable std::int32_t fadeAskedFor = -2;
};

// Wires a model module by hand to a status, a position and a main object, without the actor
// system. The world is installed globally in SetUp and must be taken out again in TearDown, since
// it is a member of the fixture.
class ModelDraw : public ::testing::Test {
protected:
    void SetUp() override {
        SetActionWorld(&world_);
        // Kind 3 and index 1; the fade test later expects the camera to be asked for that index.
        status_.SetIdentity(nullptr, 3, 1, 0);
        model_.m_status = &status_;
        model_.m_mainObject = &object_;
        model_.m_modelSource = 0;
    }
    void TearDown() override {
        model_.m_mainObject = nullptr;
        SetActionWorld(nullptr);
    }
    // A frame of the actor update: the registration ends the last decision.
    void Decide() {
        // While this bit is set UpdateViewFlags keeps the earlier result, so a test that changes
        // the world's answers must clear it before they count.
        model_.m_actorFlags &= ~Common::kActorViewDecided;
        model_.UpdateViewFlags(&position_);
    }

    ViewWorld world_;
    CVeskModuleStatusBase status_;
    CVeskModulePositionBase position_;
    CVeskMainModelObject object_;
    CVeskModuleModel model_;
};

TEST_F(ModelDraw, TheViewDecisionTakesTheViewsAnswersOncePerFrame) {
    world_.culls[1] = true;
    world_.hides[0] = true;
    Decide();
    const std::uint32_t f = model_.m_actorFlags;
    // The mask covers three bits: 0x08 decided, 0x10 culled in view 0 and 0x20 culled in view 1.
    // 0x28 is therefore decided plus view 1. Bits 23 and 24 hold the camera hides of views 0 and
    // 1.
    EXPECT_EQ(f & 0x38u, 0x28u) << "decided, culled in view 1 only";
    EXPECT_NE(f & (1u << 23), 0u);
    EXPECT_EQ(f & (1u << 24), 0u);
    EXPECT_TRUE(model_.CanDrawInView(0) == false) << "hidden in view 0";
    EXPECT_FALSE(model_.CanDrawInView(1)) << "culled in view 1";
    // Decided: a second call in the frame asks nothing.
    const int asked = world_.asked;
    // The world now answers differently, so unchanged flags below show that the stored decision
    // was kept.
    world_.culls[1] = false;
    model_.UpdateViewFlags(&position_);
    EXPECT_EQ(world_.asked, asked);
    EXPECT_EQ(model_.m_actorFlags, f);
    // The next frame's answers replace the hide and cull bits.
    world_.hides[0] = false;
    Decide();
    EXPECT_EQ(model_.m_actorFlags & ((1u << 23) | 0x30u), 0u);
    EXPECT_TRUE(model_.CanDrawInView(0));
    EXPECT_TRUE(model_.CanDrawInView(1));
}

TEST_F(ModelDraw, AHoldCullsBothViewsForOneHundredEightyFrames) {
    // The frame counts below hold only for a frame step of exactly 1.
    ASSERT_EQ(GetFrameStepAsFloat(), 1.0f);
    model_.m_actorFlags |= Common::kActorViewHold;
    Decide();
    EXPECT_EQ(model_.m_actorFlags & 0x30u, 0x30u);
    EXPECT_EQ(model_.m_viewHold[1], 180.0f);
    int frames = 1;
    // The first Decide counts as frame 1 and leaves 180 on the timer, so the loop should stop at
    // frame 181. The limit of 1000 turns a hold that never ends into a failed check instead of an
    // endless loop.
    while ((model_.m_actorFlags & Common::kActorViewHold) != 0 && frames < 1000) {
        Decide();
        ++frames;
    }
    EXPECT_EQ(frames, 181) << "180 held frames, then the frame that ends the hold";
    EXPECT_EQ(model_.m_actorFlags & 0x30u, 0u);
    // Bit 31 ends a hold at once.
    model_.m_actorFlags |= Common::kActorViewHold | Common::kActorHoldEnd;
    Decide();
    EXPECT_EQ(model_.m_actorFlags & (Common::kActorViewHold | Common::kActorHoldEnd | 0x30u), 0u);
}

TEST_F(ModelDraw, WhatAViewMayDraw) {
    // 0x10 and bit 23 block view 0 alone, 0x20 and bit 24 block view 1 alone, while 0x40 and
    // 0x40000 block both. The last case shows that 0x80 and the decided bit block neither.
    struct SCase {
        std::uint32_t flags;
        bool view0, view1;
    };
    const SCase cases[] = {
        {0, true, true},           {0x40000, false, false},  {0x10, false, true},    {0x20, true, false},
        {0x40, false, false},      {1u << 23, false, true},  {1u << 24, true, false}, {0x80 | 0x8, true, true},
    };
    for (const SCase& c : cases) {
        model_.m_actorFlags = c.flags;
        EXPECT_EQ(model_.CanDrawInView(0), c.view0) << std::hex << c.flags;
        EXPECT_EQ(model_.CanDrawInView(1), c.view1) << std::hex << c.flags;
    }
}

TEST_F(ModelDraw, ShadowCastersByKindSourceAndState) {
    struct SCase {
        std::int32_t kind;
        std::int32_t source;
        std::uint32_t flags;
        float weight;
        bool casts;
    };
    // All cases ask about view 0. The kind can rule a shadow out, but the source matters too: kind
    // 28 casts with source 3 and not with source 0. Being culled in one view (0x10) keeps the
    // shadow; being culled in both (0x30) removes it for kind 3 but not for kind 25. 0x80 stops
    // the shadow of source 3 although it does not stop drawing, and a weight of 0.5 still casts.
    const SCase cases[] = {
        {3, 0, 0, 1.0f, true},         {20, 0, 0, 1.0f, false},       {21, 3, 0, 1.0f, false},
        {34, 0, 0, 1.0f, false},       {38, 0, 0, 1.0f, false},       {3, 0, 0x40, 1.0f, false},
        {3, 0, 1u << 23, 1.0f, false}, {3, 0, 1u << 24, 1.0f, true},  {3, 0, 0, 0.0f, false},
        {25, 0, 0, 1.0f, true},        {28, 0, 0, 1.0f, false},       {30, 0, 0, 1.0f, false},
        {33, 0, 0, 1.0f, true},        {28, 3, 0, 1.0f, true},        {3, 4, 0, 1.0f, false},
        {3, 3, 0x40000, 1.0f, false},  {3, 0, 0x30, 1.0f, false},     {3, 0, 0x10, 1.0f, true},
        {3, 3, 0x80, 1.0f, false},     {25, 0, 0x30, 0.5f, true},
    };
    for (const SCase& c : cases) {
        status_.SetIdentity(nullptr, c.kind, 1, 0);
        model_.m_modelSource = c.source;
        model_.m_actorFlags = c.flags;
        model_.m_viewColours[0].w = c.weight;
        EXPECT_EQ(model_.IsShadowCaster(0), c.casts) << "kind " << c.kind << " source " << c.source << std::hex
                                                     << " flags " << c.flags;
    }
}

TEST_F(ModelDraw, DrawListEntriesFollowTheLayerWeight) {
    CVeskModuleModelBase::SDrawEntry entry;
    // A weight of 0.01 is still too small to be listed; 0.0101 is just enough. Both sides of the
    // limit are tested.
    model_.m_viewColours[0].w = 0.01f;
    EXPECT_FALSE(model_.AddToDrawList(0, &entry));
    EXPECT_FALSE(model_.AddToShadowList(0, &entry));
    EXPECT_EQ(object_.m_stencilBits[0], 0) << "nothing added, no stencil written";
    model_.m_viewColours[0].w = 0.0101f;
    // View 0 gets 5000 and view 1 gets 12000. The layer is 127 x distance / 10000, cut to a whole
    // number and capped at 127: 63.5 becomes 63, and 152.4 becomes 127.
    model_.SetCameraDistances(5000.0f, 12000.0f);
    model_.ChooseSkeleton();
    ASSERT_TRUE(model_.AddToDrawList(0, &entry));
    EXPECT_EQ(entry.object, &object_);
    EXPECT_TRUE(entry.transparent);
    EXPECT_EQ(entry.layer, 63) << "127 x 5000 / 10000";
    EXPECT_EQ(entry.shadingClass, 1) << "far, no rim colour";
    EXPECT_EQ(object_.m_stencilBits[0], 3) << "visible";
    EXPECT_NE(model_.m_modelFlags & Common::kFlagCreatedOnDraw, 0u);
    // Bit 9 is the rim colour: view 1 is even farther away than view 0 was, yet its shading class
    // drops back to 0.
    model_.m_modelFlags |= 1u << 9;
    model_.m_viewColours[1].w = 1.0f;
    // Both cull bits are set and the entry is still added: AddToDrawList does not test them, that
    // is left to CanDrawInView. They only change the stencil value from 3 to 2.
    model_.m_actorFlags = 0x30;
    ASSERT_TRUE(model_.AddToDrawList(1, &entry));
    EXPECT_FALSE(entry.transparent);
    EXPECT_EQ(entry.layer, 127);
    EXPECT_EQ(entry.shadingClass, 0) << "a rim colour keeps the near shading";
    EXPECT_EQ(object_.m_stencilBits[0], 2) << "culled in both views";
    model_.m_modelFlags |= Common::kFlag18;
    ASSERT_TRUE(model_.AddToShadowList(1, &entry));
    EXPECT_TRUE(entry.flag18);
    // The entry is reused and held layer 127, so the 0 shows that the shadow list writes its own
    // layer.
    EXPECT_EQ(entry.layer, 0);
}

TEST_F(ModelDraw, CompanionsDrawAtSevenTenthsAndHiddenActorsNotAtAll) {
    struct SCase {
        std::int32_t kind;
        std::uint32_t flags;
        float weight;
    };
    // Kinds 25 and 31 are drawn at 0.7, while the neighbouring kind 32 stays at 1. Bit 29 hides
    // the actor and beats the 0.7 of kind 25; bit 30 set along with it cancels the hide.
    const SCase cases[] = {{3, 0, 1.0f},         {25, 0, 0.7f},         {31, 0, 0.7f},
                           {32, 0, 1.0f},        {3, 1u << 29, 0.0f},   {3, (1u << 29) | (1u << 30), 1.0f},
                           {25, 1u << 29, 0.0f}};
    for (const SCase& c : cases) {
        status_.SetIdentity(nullptr, c.kind, 1, 0);
        model_.m_actorFlags = c.flags;
        model_.UpdateLayerWeight(1);
        EXPECT_EQ(model_.GetLayerWeight(1), c.weight) << "kind " << c.kind;
        EXPECT_EQ(model_.IsTransparent(1), c.weight < 1.0f);
    }
}

// The camera's fade answers move the view's weight by a fifteenth a frame (0 out, 1 in),
// 3 hides at once and 2 keeps it; the other view is not touched.
TEST_F(ModelDraw, TheCamerasFadeAnswersFadeTheActorInItsView) {
    status_.SetIdentity(nullptr, 3, 1, 0);
    world_.fades[0] = 0;
    // Decide moves the camera fade and UpdateLayerWeight then carries it into the weight, so the
    // order matters. Five steps down from 1 leave 1 - 5/15 = 10/15.
    for (int i = 0; i < 5; ++i) Decide();
    EXPECT_EQ(world_.fadeAskedFor, 1) << "asked for the actor's own index";
    model_.UpdateLayerWeight(0);
    model_.UpdateLayerWeight(1);
    EXPECT_NEAR(model_.GetLayerWeight(0), 10.0f / 15.0f, 1e-5f);
    EXPECT_EQ(model_.GetLayerWeight(1), 1.0f);
    // Twenty more steps would reach -10/15, so this checks that the fade stops at 0.
    for (int i = 0; i < 20; ++i) Decide();
    model_.UpdateLayerWeight(0);
    EXPECT_EQ(model_.GetLayerWeight(0), 0.0f) << "faded out, no further";
    world_.fades[0] = 2;
    Decide();
    model_.UpdateLayerWeight(0);
    EXPECT_EQ(model_.GetLayerWeight(0), 0.0f) << "kept";
    world_.fades[0] = 1;
    // Fading in starts from the 0 that was kept, not from 1: three steps give 3/15.
    for (int i = 0; i < 3; ++i) Decide();
    model_.UpdateLayerWeight(0);
    EXPECT_NEAR(model_.GetLayerWeight(0), 3.0f / 15.0f, 1e-5f);
    world_.fades[1] = 3;
    Decide();
    model_.UpdateLayerWeight(1);
    EXPECT_EQ(model_.GetLayerWeight(1), 0.0f) << "hidden at once";
}

// Whether the body shows in a view this frame (what its hair is drawn by): not where the
// camera hides it, culls it, has faded it out or where the actor is hidden.
TEST_F(ModelDraw, TheBodyShowsInAViewOnlyWhereItIsDrawn) {
    struct SCase {
        const char* what;
        bool hidden0, culled0;
        std::int32_t fade0;
        std::uint32_t actorFlags;
        bool shows0;
    };
    const SCase cases[] = {
        {"drawn", false, false, 2, 0, true},
        {"hidden by the camera", true, false, 2, 0, false},
        {"culled", false, true, 2, 0, false},
        {"faded out at once", false, false, 3, 0, false},
        {"the actor hidden", false, false, 2, Common::kActorHide, false},
        {"hidden, the model kept shown", false, false, 2, Common::kActorHide | Common::kActorHideKept, true},
    };
    for (const SCase& c : cases) {
        // A fade request of 2 keeps the old value, so without this reset the case that fades out
        // at once would leave 0 behind and the cases after it would fail.
        model_.m_cameraFade[0] = model_.m_cameraFade[1] = 1.0f;
        model_.m_actorFlags = c.actorFlags;
        world_.hides[0] = c.hidden0;
        world_.culls[0] = c.culled0;
        world_.fades[0] = c.fade0;
        Decide();
        EXPECT_EQ(model_.ShowsInView(0), c.shows0) << c.what;
        // The camera answers change for view 0 only, so view 1 loses the body just where
        // kActorHide is set without kActorHideKept.
        EXPECT_EQ(model_.ShowsInView(1), (c.actorFlags & Common::kActorHideKept) != 0 || c.actorFlags == 0)
            << c.what << ": the other view";
    }
}

TEST_F(ModelDraw, ViewDistancesFromTheViewCameras) {
    // A 3-4-5 triangle from the camera at the origin: 3000 and 4000 give exactly 5000. The level
    // is 127 x 5000 / 10000 = 63, while the default distance of 15000 goes past the cap and gives
    // 127.
    position_.SetPosition({3000.0f, 0.0f, 4000.0f, 1.0f});
    model_.UpdateViewDistances(&position_);
    EXPECT_EQ(model_.GetViewDistance(0), 5000.0f);
    EXPECT_EQ(model_.GetViewDistance(1), 15000.0f) << "no view 1";
    EXPECT_EQ(model_.m_distanceLevels[0], 63);
    EXPECT_EQ(model_.m_distanceLevels[1], 127);
}

// The views answer for a carried weapon as for its carrier: the camera that hides the
// player's unit at its eyes, or fades her, takes her weapons with her; a weapon whose
// carrier has gone is asked for by its own index.
class CarriedWeaponDraw : public ActionSystemTest {
protected:
    // Hides a single actor, and only in view 0, so view 1 serves as the control. The value -1 in
    // hidden matches no actor the test creates, and asked keeps the index from the latest fade
    // question.
    struct SHideOne final : IActionWorld {
        bool IsHiddenByView(std::uint32_t view, const Vector4&, float, std::int32_t actor) const override {
            return view == 0 && actor == hidden;
        }
        std::int32_t GetViewFadeRequest(std::uint32_t, const Vector4&, float, std::int32_t actor) const override {
            asked = actor;
            return 2;
        }
        std::int32_t hidden = -1;
        mutable std::int32_t asked = -2;
    };
    // Does the same as the ModelDraw helper, but for an actor made by the actor system, with its
    // own model and position modules.
    static void Decide(CVeskDataBase* actor) {
        CVeskModuleModelBase* model = actor->GetModelModule();
        model->m_actorFlags &= ~Common::kActorViewDecided;
        model->UpdateViewFlags(actor->GetPositionModule());
    }
};

TEST_F(CarriedWeaponDraw, TheWeaponIsHiddenWithItsCarrier) {
    SHideOne world;
    SetActionWorld(&world);
    InitActionSystem();
    CVeskDataBase* leader = MakeUnit(0, 5);
    CVeskDataBase* blade = Actors().CreateFromSpawnRequest(Spawn(41));
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(blade, nullptr);
    // The cast relies on kind 41 being created with a weapon status module. SetOwner makes the
    // leader the carrier, which the weapon's view questions then go by.
    static_cast<CVeskModuleStatusWeaponCommon*>(blade->GetStatusModule())->SetOwner(leader);
    // Only the leader's index is named, so the blade can be hidden only through its carrier.
    world.hidden = 5;
    Decide(leader);
    Decide(blade);
    EXPECT_FALSE(leader->GetModelModule()->CanDrawInView(0));
    EXPECT_FALSE(blade->GetModelModule()->CanDrawInView(0)) << "hidden with the leader";
    EXPECT_TRUE(blade->GetModelModule()->CanDrawInView(1));
    // The blade was decided last and would have left its own index here had it asked for itself.
    EXPECT_EQ(world.asked, 5) << "the fade asked for the carrier";
    world.hidden = -1;
    Decide(blade);
    EXPECT_TRUE(blade->GetModelModule()->CanDrawInView(0)) << "shown with her again";

    // The carrier gone: the weapon answers for itself.
    world.hidden = 5;
    // No update phase runs after the mark, so being marked is already enough for the blade to stop
    // using its carrier. Index 5 is still hidden, so a blade that went on asking for the leader
    // would fail the check below.
    Actors().MarkActorForRemoval(leader);
    Decide(blade);
    EXPECT_TRUE(blade->GetModelModule()->CanDrawInView(0));
    EXPECT_EQ(world.asked, blade->GetStatusModule()->GetId());
    // The actors go while the world is still installed; the world is a local variable, so it must
    // be uninstalled before the test returns.
    ClearAllActors();
    SetActionWorld(nullptr);
}

} // namespace
