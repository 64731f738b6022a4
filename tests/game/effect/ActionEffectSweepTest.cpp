// The action effect manager's per-frame step over a running system: requests whose
// instance never came or is gone free their slots, a request's time advance starts its
// instance part-way through, and ground effects take the variant of the ground under
// them.
#include "game/effect/ActionEffectManager.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"

#include "game/action/model/ModelModuleBases.h"

#include "tests/game/effect/EffectTestHeap.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

namespace {

using Effect::CActionEffectManager;
using Effect::CEffectSystem;

constexpr std::int32_t kTimed = 6;      // ends after one second
constexpr std::int32_t kMissing = 30;   // no data, in no limit category: never makes an instance
constexpr std::int32_t kGround = 1940;  // a ground effect
constexpr std::int32_t kMud = 1941;     // its variant on ground kind 4

// Ground kind 4 east of x = 1000, plain ground west of it; 1940 has its variant 1941
// there.
class GroundWorld final : public Effect::IActionEffectAdmissionWorld {
public:
    float DistanceToNearestCamera(const Vector4&) const override { return 0.0f; }
    bool IsOwnerOutsideParty(std::int32_t) const override { return false; }
    bool IsOwnerThinned(std::int32_t) const override { return false; }
    bool GetNodeMatrix(const void*, std::int32_t, Matrix44*) const override { return false; }
    std::int32_t GetGroundKindUnder(std::int32_t, const Vector4& position) const override {
        return position.x > 1000.0f ? 4 : 0;
    }
    std::int32_t GetGroundEffectVariant(std::int32_t id, std::int32_t kind) const override {
        return id == kGround && kind == 4 ? kMud : id;
    }
};

class ActionEffectStep : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 1.0f, 1}));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        for (std::int32_t id : {kTimed, kGround, kMud})
            ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        manager.ResetWithDefaultLimits();
        manager.SetAdmissionWorld(&world);
        system.AttachActionManager(&manager);
    }
    static Effect::SActionEffectParam At(float x) {
        Effect::SActionEffectParam request;
        request.placement.m[3][0] = x;
        return request;
    }
    void Update(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            system.UpdateEffects();
            system.TickEffectReleases();
        }
    }

    fixtures::NullGraphics rig{64ull << 20};
    GroundWorld world;
    CActionEffectManager manager;
    effecttest::SRunningEffectSystem running;
    CEffectSystem& system = running.Get();
};

// A request whose instance could not be made held its slot until someone stopped it,
// and nobody holds a stop for it: 150 of them filled the table for the rest of the run.
TEST_F(ActionEffectStep, RequestsWithoutAnInstanceFreeTheirSlotsAtTheNextSweep) {
    for (std::uint32_t i = 0; i < CActionEffectManager::kSlots; ++i)
        ASSERT_NE(manager.Play(kMissing, At(0), -1), nullptr) << i;
    EXPECT_EQ(manager.CountActive(), CActionEffectManager::kSlots);
    EXPECT_EQ(manager.Play(kTimed, At(0), -1), nullptr) << "the table is full until the sweep";
    Update();
    EXPECT_EQ(manager.CountActive(), 0u);
    EXPECT_EQ(manager.GetSweptCount(), CActionEffectManager::kSlots);
    EXPECT_EQ(manager.TakeAdmissionCounts().swept, CActionEffectManager::kSlots) << "for the log";
    const Effect::EffectHandle* handle = manager.Play(kTimed, At(0), -1);
    ASSERT_NE(handle, nullptr);
    Update(3);
    EXPECT_EQ(manager.CountActive(), 1u) << "a playing request stays";
    EXPECT_EQ(manager.GetRecord(0).age, 3u);
    EXPECT_EQ(manager.GetSweptCount(), CActionEffectManager::kSlots);
}

// Without a system nothing plays, so nothing can end: the records stay until stopped.
TEST(ActionEffectStepAlone, WithoutASystemTheSweepLeavesTheRecords) {
    CActionEffectManager manager;
    ASSERT_NE(manager.Play(kTimed, Effect::SActionEffectParam{}, -1), nullptr);
    manager.Update();
    EXPECT_EQ(manager.CountActive(), 1u);
}

// A model whose joint 0 stands at the origin.
class JointAtOrigin : public CVeskModuleModelBase {
public:
    bool IsModelValid() const override { return true; }
    const Matrix44* GetJointMatrix(std::int32_t joint) const override { return joint == 0 ? &m_joint : nullptr; }
    Matrix44 m_joint;
};

// The request's ground mode places an effect hung on a joint on the ground (1), also
// turned to the ground's slope (2); a world placement is taken as it is given.
TEST_F(ActionEffectStep, TheGroundModeGivesAnAttachedEffectItsPlacementFlags) {
    JointAtOrigin model;
    struct Case {
        bool attached;
        std::uint32_t groundMode;
        std::uint8_t flags;
    };
    for (const Case c : {Case{true, 0, 0}, Case{true, 1, 1}, Case{true, 2, 3}, Case{true, 3, 0}, Case{false, 2, 0}}) {
        Effect::SActionEffectParam request = At(0);
        request.word = c.groundMode;
        if (c.attached) request.attachObject = &model;
        ASSERT_NE(manager.Play(kTimed, request, 0), nullptr);
        const Effect::CNormalEffectObject* instance = system.InstanceOf(manager.GetRecord(0).instance);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetPlacementFlags(), c.flags) << c.attached << " " << c.groundMode;
        manager.StopAllOfOwner(-1);
        Update(4);
    }
}

// A one-second effect advanced by 54 frames has 6 left; one advanced by less than the
// smallest step (or not at all) plays its whole second.
TEST_F(ActionEffectStep, ATimeAdvanceStartsTheInstancePartWayThrough) {
    struct Case {
        float advance;
        bool playingAfter20;
    };
    for (const Case c : {Case{54.0f, false}, Case{0.00001f, true}, Case{0.0f, true}, Case{-0.00001f, true}}) {
        Effect::SActionEffectParam request = At(0);
        request.parameter = c.advance;
        ASSERT_NE(manager.Play(kTimed, request, -1), nullptr) << c.advance;
        Update(20);
        EXPECT_EQ(manager.CountActive() == 1u, c.playingAfter20) << c.advance;
        Update(60);
        EXPECT_EQ(manager.CountActive(), 0u) << c.advance;
    }
}

TEST_F(ActionEffectStep, GroundEffectsTakeTheVariantOfTheGroundTheyStartOn) {
    struct Case {
        std::int32_t id;
        float x;
        std::int32_t plays;
    };
    for (const Case c : {Case{kGround, 2000.0f, kMud}, Case{kGround, 0.0f, kGround}, Case{kTimed, 2000.0f, kTimed}}) {
        const Effect::EffectHandle* handle = manager.Play(c.id, At(c.x), -1);
        ASSERT_NE(handle, nullptr) << c.id << " at " << c.x;
        EXPECT_EQ(handle->id, c.plays) << c.id << " at " << c.x;
        const Effect::SActionEffectRecord& r = manager.GetRecord(0);
        EXPECT_EQ(r.id, c.plays);
        ASSERT_NE(system.InstanceOf(r.instance), nullptr);
        EXPECT_EQ(system.InstanceOf(r.instance)->GetEffectId(), c.plays);
        manager.StopAllOfOwner(-1);
        Update(4);
    }
}

} // namespace
