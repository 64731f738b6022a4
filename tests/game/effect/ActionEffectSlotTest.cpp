// The action effect manager's slots over a running system: which requests keep a slot,
// which stops and moves reach which slot, and when a slot goes free again (at once, at
// the next sweep, or never on its own).
#include "game/effect/ActionEffectManager.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"

#include "game/action/model/ModelModuleBases.h"

#include "tests/game/effect/EffectTestHeap.h"
#include "tests/game/effect/PooledAttributeFixture.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <functional>

namespace action_effect_slots {
namespace {

using Effect::CActionEffectManager;
using Effect::EffectHandle;

constexpr std::int32_t kLooping = 40;  // plays until stopped, in no limit category
constexpr std::int32_t kMissing = 30;  // no data: never makes an instance
constexpr std::int32_t kPooled = 41;   // a pooled id
constexpr std::int32_t kLive = 310;    // live category 6 for every owner
// Play uses this owner by default, and 8 serves as the second one. The cleanup after each case
// stops only these two, so a case that plays for a further owner must be added there.
constexpr std::int32_t kOwner = 7;

// A model whose joint 0 stands at the origin.
class JointAtOrigin : public CVeskModuleModelBase {
public:
    bool IsModelValid() const override { return true; }
    // Joint 0 is the one joint with a matrix, and the fixture's Play asks for joint 0 whenever it
    // is given a model.
    const Matrix44* GetJointMatrix(std::int32_t joint) const override { return joint == 0 ? &m_joint : nullptr; }
    Matrix44 m_joint;
};

// Members are public because the case lambdas reach them through an ActionEffectSlots&, which
// protected access from the derived test class would refuse.
class ActionEffectSlots : public ::testing::Test {
public:
    void SetUp() override {
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 1.0f, 0}));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        // One set of bytes serves all three ids. kMissing is left out on purpose: its requests get
        // a handle and a slot but no instance.
        for (std::int32_t id : {kLooping, kPooled, kLive})
            ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        manager.ResetWithDefaultLimits();
        // From here on the system's frame step also sweeps the manager's slots, which is why
        // Update below never calls the manager itself.
        system.AttachActionManager(&manager);
        // Pooled is looked up through the attached system's attribute table. Without this entry
        // kPooled would count as an ordinary id and take a slot.
        ASSERT_TRUE(fixtures::SetPooledAttribute(system.GetTables(), {kPooled}));
    }
    EffectHandle* Play(std::int32_t id, std::int32_t owner = kOwner, const void* attach = nullptr) {
        Effect::SActionEffectParam request;
        request.owner = owner;
        request.attachObject = attach;
        // A model goes with joint 0. Without one the joint is -1 and the request stands free in
        // the world, the kind that MoveById moves.
        return manager.Play(id, request, attach != nullptr ? 0 : -1);
    }
    static Matrix44 At(float x) {
        Matrix44 m;
        Matrix44Identity(&m);
        // Row 3 holds the translation, so a test can tell that a move arrived by reading m[3][0]
        // back from the record.
        m.m[3][0] = x;
        return m;
    }
    // A battle frame: the update, then the record step's release countdown.
    void Update() {
        system.UpdateEffects();
        system.TickEffectReleases();
    }

    // The order of these members matters. They are destroyed in reverse, so the running system
    // goes before the manager attached to it and before the graphics it runs on. The reference
    // system is bound from running and has to follow it.
    fixtures::NullGraphics rig{64ull << 20};
    CActionEffectManager manager;
    effecttest::SRunningEffectSystem running;
    Effect::CEffectSystem& system = running.Get();
};

// Each case acts on the manager and names the slots in use right after and after one
// sweep; a case checks its own further results.
TEST_F(ActionEffectSlots, WhichRequestsKeepASlotAndForHowLong) {
    // Static, so that lambdas without captures can name them. The requests hold only their
    // addresses, which stay good through all cases.
    static JointAtOrigin model, otherModel;
    struct Case {
        const char* name;
        std::function<void(ActionEffectSlots&)> act;
        std::uint32_t openAfter;
        std::uint32_t openAfterSweep;
    };
    // All cases share the fixture's one manager. GetRecord(0) is a case's first request only
    // because the loop below hands each case an empty table.
    const Case cases[] = {
        {"a pooled id plays and keeps no slot",
         [](ActionEffectSlots& t) { EXPECT_EQ(t.Play(kPooled), nullptr); }, 0, 0},
        {"the 151st request is dropped",
         [](ActionEffectSlots& t) {
             // Requests without data still hold their slots until the sweep, so 150 of them fill
             // the table without one instance. That gives 150 open slots now and 0 after the
             // sweep.
             for (std::uint32_t i = 0; i < CActionEffectManager::kSlots; ++i) ASSERT_NE(t.Play(kMissing), nullptr);
             EXPECT_EQ(t.Play(kLooping), nullptr);
         },
         150, 0},
        {"a request without data keeps its slot until the sweep",
         [](ActionEffectSlots& t) { ASSERT_NE(t.Play(kMissing), nullptr); }, 1, 0},
        {"a stop of a pooled id's handle stops nothing",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kLooping), nullptr);
             // Play returns no handle for a pooled id, so one is made by hand. The looping request
             // is the witness: neither stop may touch it, and its slot is still open after the
             // sweep.
             EffectHandle pooled{static_cast<std::uint16_t>(kPooled), 1};
             t.manager.Stop(&pooled, true);
             t.manager.StopById(kOwner, kPooled, true);
         },
         1, 1},
        {"StopInstance stops the entry and leaves the slot to the sweep",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kLive), nullptr);
             ASSERT_EQ(t.manager.GetLiveLimit(6).liveCount, 1u);
             const EffectHandle* cell = t.manager.GetRecord(0).instance;
             ASSERT_NE(cell, nullptr);
             // The handle's value is copied out of the cell before the stop, because the record's
             // pointer is null afterwards and the last lookup still needs the value.
             const EffectHandle value = *cell;
             EXPECT_EQ(t.manager.FindSlotByHandle(value), &t.manager.GetRecord(0));
             t.manager.StopInstance(value);
             EXPECT_EQ(t.manager.GetRecord(0).instance, nullptr);
             // The count falls with the stop, while the slot stays open until the sweep. The loop
             // checks the count again after that sweep, so releasing it a second time there would
             // show.
             EXPECT_EQ(t.manager.GetLiveLimit(6).liveCount, 0u) << "its live count released once";
             EXPECT_EQ(t.manager.FindSlotByHandle(value), nullptr);
         },
         1, 0},
        {"the sweep frees a slot whose instance the system destroyed",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kLooping), nullptr);
             ASSERT_NE(t.Play(kLooping, 8), nullptr);
             // The instance goes without the manager being asked. Its slot still counts until the
             // sweep, hence 2 and then 1: owner 8's request plays on.
             t.system.DestroyInstanceByHandle(*t.manager.GetRecord(0).instance);
             EXPECT_EQ(t.manager.GetRecord(0).instance, nullptr) << "its cell let go at once";
         },
         2, 1},
        {"MoveByOwnerAndId frees a slot whose instance cell names nothing",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kMissing), nullptr);
             // With no instance to move, the move itself frees the slot, so the count is 0 before
             // any sweep has run.
             t.manager.MoveById(kOwner, kMissing, At(5));
         },
         0, 0},
        {"MoveByOwnerAndId takes the owner's first slot of the id and moves it only when world-placed",
         [](ActionEffectSlots& t) {
             // The attached request is played first so that the search finds it first. The search
             // ends there: the free-standing request behind it could be moved, but is not tried.
             ASSERT_NE(t.Play(kLooping, kOwner, &model), nullptr);
             ASSERT_NE(t.Play(kLooping), nullptr);
             t.manager.MoveById(kOwner, kLooping, At(5));
             EXPECT_EQ(t.manager.GetRecord(0).moves + t.manager.GetRecord(1).moves, 0u);
             t.manager.StopAllOfAttachObject(&otherModel);
         },
         2, 2},
        {"MoveByOwner moves the owner's first slot, attached or not",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kLooping, kOwner, &model), nullptr);
             t.manager.MoveByOwner(1, kOwner, At(5));
             EXPECT_EQ(t.manager.GetRecord(0).moves, 0u) << "kind 1 is no kind";
             t.manager.MoveByOwner(0, kOwner, At(5));
             // Unlike MoveById, this move does not ask whether the request is world-placed: the
             // record takes the new matrix although it hangs on a model.
             EXPECT_EQ(t.manager.GetRecord(0).moves, 1u);
             EXPECT_FLOAT_EQ(t.manager.GetRecord(0).placement.m[3][0], 5.0f);
         },
         1, 1},
        {"MoveByOwner frees a slot with nothing left to move",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kMissing), nullptr);
             t.manager.MoveByOwner(0, kOwner, At(5));
         },
         0, 0},
        {"StopByKindAndOwner stops the owner's first slot for kind 0 only",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kLooping), nullptr);
             ASSERT_NE(t.Play(kLooping), nullptr);
             // Two requests are open and one must remain, so a stop carried out for kind 1 as well
             // would show as a count of 0.
             t.manager.StopByKindAndOwner(1, kOwner, false);
             t.manager.StopByKindAndOwner(0, kOwner, false);
             EXPECT_EQ(t.manager.GetRecord(0).used, 0);
         },
         1, 1},
        {"StopAllOfAttachObject stops the model's slots of every owner",
         [](ActionEffectSlots& t) {
             ASSERT_NE(t.Play(kLooping, kOwner, &model), nullptr);
             ASSERT_NE(t.Play(kLooping, 8, &model), nullptr);
             ASSERT_NE(t.Play(kLooping, kOwner, &otherModel), nullptr);
             ASSERT_NE(t.Play(kLooping), nullptr);
             // Of the four requests, the two on this model go, although owners 7 and 8 differ. The
             // one on the other model and the free-standing one stay.
             t.manager.StopAllOfAttachObject(&model);
         },
         2, 2},
        {"PlayRequestOnly takes no slot; kind 1 and a full table refuse it",
         [](ActionEffectSlots& t) {
             Effect::SActionEffectParam request;
             request.owner = kOwner;
             // That all 150 plays below succeed shows that this accepted request took no slot.
             // Once they fill the table the same request is refused, although it would need no
             // slot of its own.
             EXPECT_TRUE(t.manager.PlayRequestOnly(0, request));
             EXPECT_FALSE(t.manager.PlayRequestOnly(1, request));
             for (std::uint32_t i = 0; i < CActionEffectManager::kSlots; ++i) ASSERT_NE(t.Play(kMissing), nullptr);
             EXPECT_FALSE(t.manager.PlayRequestOnly(0, request));
         },
         150, 0},
        {"the scene's end frees every slot and its requests' handles die",
         [](ActionEffectSlots& t) {
             EffectHandle* a = t.Play(kLive);
             ASSERT_NE(a, nullptr);
             // The pointer can still be read after the reset; what has died is the handle it
             // points to. kLive is used because it has a live count to give back.
             t.manager.ResetSlots();
             EXPECT_FALSE(Effect::IsHandleAlive(a));
             EXPECT_EQ(t.manager.GetLiveLimit(6).liveCount, 0u);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside a case leaves only its lambda, so the counts and the cleanup
        // below still run for it.
        c.act(*this);
        EXPECT_EQ(manager.CountActive(), c.openAfter);
        Update();
        EXPECT_EQ(manager.CountActive(), c.openAfterSweep);
        // The next case starts from an empty table and an empty system.
        manager.StopAllOfOwner(kOwner);
        manager.StopAllOfOwner(8);
        // The stops by owner reach only requests that hold a slot. An effect that plays without
        // one, like the pooled id's, is ended here.
        system.StopAllInstances();
        Update();
        // ASSERT ends the whole test here, since a leftover slot would shift the record numbers
        // and falsify the cases that follow.
        ASSERT_EQ(manager.CountActive(), 0u);
        ASSERT_EQ(manager.GetLiveLimit(6).liveCount, 0u);
    }
}

} // namespace
} // namespace action_effect_slots
