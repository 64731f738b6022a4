// Ids, handles, pools and the creation and removal of actors of the real compositions.
#include "tests/game/action/ActorFixture.h"

#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLists.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ActorManagerTest = ActionSystemTest;

TEST_F(ActorManagerTest, HandlesResolveOnlyTheActorTheyWereMadeFor) {
    InitActionSystem();
    CVeskDataBase* unit = MakeUnit(0, 5);
    ASSERT_NE(unit, nullptr);
    const ActorHandle handle = MakeActorHandle(unit);
    EXPECT_EQ(handle, 5u); // generation 0
    EXPECT_EQ(ResolveActorHandle(handle), unit);
    EXPECT_EQ(ResolveActorHandle(kNoActorHandle), nullptr);
    EXPECT_EQ(ResolveActorHandle(1251), nullptr);

    // Marked: dead at once, still in the table until the flush.
    Actors().MarkActorForRemoval(unit);
    EXPECT_EQ(ResolveActorHandle(handle), nullptr);
    EXPECT_EQ(Actors().GetActor(5), unit);
    Actors().FlushRemovals();
    EXPECT_EQ(Actors().GetActor(5), nullptr);

    // The id made again: the old handle stays dead until the generation has wrapped
    // after 255 frees (it took one above).
    for (int frees = 1; frees < 255; ++frees) {
        CVeskDataBase* again = MakeUnit(0, 5);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(ResolveActorHandle(handle), nullptr) << frees;
        Actors().DeleteActor(again);
    }
    EXPECT_EQ(Actors().GetGeneration(5), 0);
    CVeskDataBase* wrapped = MakeUnit(0, 5);
    EXPECT_EQ(ResolveActorHandle(handle), wrapped);
}

// Whatever frees an actor (the removal flush or a delete) first has the scene director
// let go of it, while the actor still answers its id, so no finish or scene outlives the
// actor's memory: a unit's, and an object's, whose node may post a camera scene.
TEST_F(ActorManagerTest, FreeingAnActorHasTheDirectorLetGoOfIt) {
    struct ForgetWorld final : IActionWorld {
        // The director matches its slots by the status's id: the actor must still answer
        // it when the director is told.
        void ForgetDirectorActor(std::int32_t actorId) override {
            const CVeskDataBase* actor = GetActorById(actorId);
            forgotten.push_back(actor != nullptr && actor->GetStatusModule()->GetId() == actorId ? actorId : -1);
        }
        std::vector<std::int32_t> forgotten;
    } world;
    InitActionSystem();
    SetActionWorld(&world);
    CVeskDataBase* flushed = MakeUnit(0, 5);
    CVeskDataBase* deleted = MakeUnit(0, 7);
    CVeskDataBase* shot = Actors().CreateFromSpawnRequest(Spawn(50));
    ASSERT_NE(flushed, nullptr);
    ASSERT_NE(deleted, nullptr);
    ASSERT_NE(shot, nullptr);
    Actors().MarkActorForRemoval(flushed);
    EXPECT_TRUE(world.forgotten.empty()) << "still in the table until the flush";
    Actors().FlushRemovals();
    Actors().DeleteActor(deleted);
    const std::int32_t shotId = shot->GetStatusModule()->GetId();
    Actors().DeleteActor(shot);
    EXPECT_EQ(world.forgotten, (std::vector<std::int32_t>{5, 7, shotId}));
    SetActionWorld(nullptr);
}

TEST_F(ActorManagerTest, AnObjectsOwnerLinkDiesWithItsOwner) {
    InitActionSystem();
    CVeskDataBase* owner = MakeUnit(0, 5);
    ASSERT_NE(owner, nullptr);
    CVeskDataBase* shot = Actors().CreateFromSpawnRequest(Spawn(50));
    ASSERT_NE(shot, nullptr);
    auto* object = static_cast<CVeskModuleStatusObject*>(shot->GetStatusModule());
    EXPECT_FALSE(object->IsOwnerActorAlive()); // none bound
    EXPECT_EQ(object->ResolveOwnerActor(), nullptr);
    object->BindOwnerActor(owner);
    EXPECT_EQ(object->m_owner, 5u); // id 5, generation 0
    EXPECT_TRUE(object->IsOwnerActorAlive());
    EXPECT_EQ(object->ResolveOwnerActor(), owner);

    // Marked for removal: dead before it leaves the table.
    Actors().MarkActorForRemoval(owner);
    EXPECT_FALSE(object->IsOwnerActorAlive());
    EXPECT_EQ(object->ResolveOwnerActor(), nullptr);
    Actors().FlushRemovals();
    // Freed and its id made again: the generation moved on, the new actor is no owner.
    CVeskDataBase* again = MakeUnit(0, 5);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(object->IsOwnerActorAlive());
    EXPECT_EQ(object->ResolveOwnerActor(), nullptr);

    object->BindOwnerActor(nullptr);
    EXPECT_EQ(object->m_owner, kNoActorHandle);
    EXPECT_FALSE(object->IsOwnerActorAlive());
    // Bound to the new actor of the id, the link holds again.
    object->BindOwnerActor(again);
    EXPECT_TRUE(object->IsOwnerActorAlive());
    ClearAllActors();
}

TEST_F(ActorManagerTest, SpawnRequestsStartFromTheirInitialValues) {
    S_VESK_SPAWN_REQUEST request;
    request.armySlot = 12;
    request.angle = 1.0f;
    request.weaponModelId = 40;
    request.kind74Value = 3;
    request.ownerActor = reinterpret_cast<CVeskDataBase*>(&request);
    EXPECT_EQ(InitSpawnRequest(&request, 47, 763), &request);
    EXPECT_EQ(request.kind, 47);
    EXPECT_EQ(request.id, 763);
    EXPECT_EQ(request.armySlot, 536);
    EXPECT_EQ(request.angle, 6.2831855f);
    EXPECT_EQ(request.weaponModelId, -1);
    EXPECT_EQ(request.kind74Value, -1); // the ruler-stone byte 255
    EXPECT_EQ(request.ownerActor, nullptr);
    EXPECT_EQ(request.position.w, 1.0f);
    EXPECT_EQ(request.rotation.w, 0.0f);
    EXPECT_EQ(request.statusVector.w, 1.0f);
    EXPECT_EQ(request.setupOnly, 0);
}

TEST_F(ActorManagerTest, IdRingsHandOutInOrderAndTakeFreedIdsLast) {
    InitActionSystem();
    CVeskActorManager& actors = Actors();
    for (std::int32_t kind : {0, 23, 24, 25, 33, 36, 38, 81, -1}) EXPECT_EQ(actors.AllocateActorId(kind), -1) << kind;
    EXPECT_EQ(actors.AllocateCloneId(), 317);

    // The pool-6 ring holds 29 ids: 1092 belongs to the single kind-78 actor.
    std::int32_t last = -1;
    for (int i = 0; i < 29; ++i) last = actors.AllocateActorId(77);
    EXPECT_EQ(last, 1091);
    EXPECT_EQ(actors.AllocateActorId(78), -1);

    // A freed id comes back after every other free id of its ring.
    S_VESK_SPAWN_REQUEST shot = Spawn(47);
    EXPECT_EQ(shot.id, 763);
    CVeskDataBase* actor = actors.CreateFromSpawnRequest(shot);
    ASSERT_NE(actor, nullptr);
    actors.DeleteActor(actor);
    for (std::int32_t expected = 764; expected <= 1062; ++expected) ASSERT_EQ(actors.AllocateActorId(47), expected);
    EXPECT_EQ(actors.AllocateActorId(47), 763);
    EXPECT_EQ(actors.AllocateActorId(47), -1);
}

TEST_F(ActorManagerTest, EveryKindIsMadeAsItsCompositionOrRefused) {
    InitActionSystem();
    CVeskActorManager& actors = Actors();
    // Kinds sharing a composition.
    for (auto [a, b] : {std::pair{0, 3}, {1, 4}, {9, 10}, {14, 15}, {77, 79}}) {
        EXPECT_EQ(GetCompositionIndex(a), GetCompositionIndex(b)) << a;
    }
    EXPECT_NE(GetCompositionIndex(0), GetCompositionIndex(2));
    const std::int32_t pool6Before = actors.GetPool(6).GetUsed();
    EXPECT_EQ(actors.CreateActor(24, 1063, 3), nullptr);
    EXPECT_EQ(actors.CreateActor(81, 1063, 3), nullptr);
    EXPECT_EQ(actors.GetPool(6).GetUsed(), pool6Before);

    std::int32_t unitId = 0, crowdId = 447;
    for (std::int32_t kind = 0; kind <= 80; ++kind) {
        if (kind == 24) continue;
        std::int32_t id;
        if (kind <= 23) {
            id = unitId++;
        } else if (kind >= 36 && kind <= 38) {
            id = crowdId++;
        } else if (kind >= 25 && kind <= 33) {
            id = actors.AllocateCloneId();
        } else if (kind == 78) {
            id = 1092;
        } else {
            id = actors.AllocateActorId(kind);
        }
        S_VESK_SPAWN_REQUEST request;
        request.kind = kind;
        request.id = id;
        CVeskDataBase* actor = actors.CreateFromSpawnRequest(request);
        ASSERT_NE(actor, nullptr) << kind;
        const CVeskModuleStatusBase* status = actor->GetStatusModule();
        EXPECT_EQ(status->GetKind(), kind);
        EXPECT_EQ(status->GetId(), id);
        EXPECT_EQ(status->GetUpdateGroup(), GetUpdateGroupOfKind(kind));
        // The status module is the composition's first member.
        EXPECT_EQ(static_cast<const void*>(status),
                  static_cast<const void*>(reinterpret_cast<const char*>(actor) + sizeof(void*) * 2)) << kind;
        EXPECT_TRUE(actor->IsInitialized());
    }
    EXPECT_EQ(actors.CountActors(), 80u);
    ClearAllActors();
    EXPECT_EQ(actors.CountActors(), 0u);
    for (std::uint32_t pool = 0; pool < kPoolCount; ++pool) EXPECT_EQ(actors.GetPool(pool).GetUsed(), 0) << pool;
}

TEST_F(ActorManagerTest, CreationRefusesIdsOutsideTheKindOrInUse) {
    InitActionSystem();
    CVeskActorManager& actors = Actors();
    EXPECT_EQ(MakeUnit(0, -1), nullptr);
    EXPECT_EQ(MakeUnit(0, 316), nullptr);
    EXPECT_EQ(MakeUnit(0, 1251), nullptr);
    ASSERT_NE(MakeUnit(0, 7), nullptr);
    EXPECT_EQ(MakeUnit(0, 7), nullptr);
    S_VESK_CREATE_REQUEST clone;
    clone.kind = 25;
    clone.id = -1; // a clone request queued while the clone ring was empty
    EXPECT_EQ(actors.CreateFromRequest(clone), nullptr);
    EXPECT_EQ(actors.CountActors(), 1u);
}

TEST_F(ActorManagerTest, SpawnRequestsAreMadeAtTheCreationPointWithTheirHandles) {
    InitActionSystem();
    CVeskActorManager& actors = Actors();
    CVeskDataBase* owner = MakeUnit(0, 1);
    std::uint32_t handles[3] = {1, 1, 1};
    // List 3 after list 0: the ids show the order the lists are carried out in.
    S_VESK_SPAWN_REQUEST late = Spawn(47);
    late.handleOut() = &handles[0];
    late.ownerActor = owner;
    actors.QueueSpawnRequest(late, 3);
    S_VESK_SPAWN_REQUEST early = Spawn(47);
    early.handleOut() = &handles[1];
    actors.QueueSpawnRequest(early, 0);
    // An owner terminated before the creation point: made and deleted at once, and
    // its handle is "no actor" rather than one that names the id's next actor.
    CVeskDataBase* doomed = MakeUnit(0, 2);
    S_VESK_SPAWN_REQUEST orphan = Spawn(47);
    orphan.handleOut() = &handles[2];
    orphan.ownerActor = doomed;
    actors.QueueSpawnRequest(orphan, 1);
    actors.DeleteActor(doomed);

    actors.ProcessRequests();
    ASSERT_NE(ResolveActorHandle(handles[0]), nullptr);
    ASSERT_NE(ResolveActorHandle(handles[1]), nullptr);
    EXPECT_EQ(handles[0], 763u);
    EXPECT_EQ(handles[1], 764u);
    EXPECT_EQ(handles[2], kNoActorHandle);
    const auto* object = static_cast<const CVeskModuleStatusObject*>(ResolveActorHandle(handles[0])->GetStatusModule());
    EXPECT_EQ(object->m_owner, MakeActorHandle(owner));
    EXPECT_EQ(actors.GetSpawnCount(3), 0u);
}

TEST_F(ActorManagerTest, IdsOfRequestsNotCarriedOutGoBackToTheirRing) {
    InitActionSystem();
    CVeskActorManager& actors = Actors();
    // 150 fit a list; the 151st is dropped and its id returned.
    for (int i = 0; i < 151; ++i) actors.QueueSpawnRequest(Spawn(80), 2);
    EXPECT_EQ(actors.GetSpawnCount(2), 150u);
    actors.QueueSpawnRequest(Spawn(80), 4);
    ClearAllActors();
    // All 100 kind-80 ids are free again: the ring hands out 100 and then none.
    std::int32_t count = 0;
    while (actors.AllocateActorId(80) >= 0) ++count;
    EXPECT_EQ(count, 100);
}

TEST_F(ActorManagerTest, RemovalTableHoldsEachActorOnce) {
    InitActionSystem();
    CVeskActorManager& actors = Actors();
    CVeskDataBase* a = MakeUnit(0, 3);
    CVeskDataBase* b = MakeUnit(0, 4);
    const ActorHandle handleB = MakeActorHandle(b);
    actors.MarkActorForRemoval(a);
    actors.MarkActorForRemoval(a);
    actors.MarkActorForRemovalQuiet(b);
    EXPECT_EQ(ResolveActorHandle(handleB), b); // quiet: handles still resolve
    EXPECT_EQ(b->GetStatusModule()->GetState() & actorstate::kQuietRemovalMask, actorstate::kQuietRemovalMask);
    actors.MarkActorForRemoval(b);
    EXPECT_EQ(actors.GetRemovalCount(), 2u);
    // Deleted at once: it leaves the table, so the flush never sees freed memory.
    actors.DeleteActor(a);
    EXPECT_EQ(actors.GetRemovalCount(), 1u);
    actors.FlushRemovals();
    EXPECT_EQ(actors.CountActors(), 0u);
    EXPECT_EQ(actors.GetPool(0).GetUsed(), 0);
}

TEST_F(ActorManagerTest, TermLeavesFlagsExactlyTerminated) {
    InitActionSystem();
    CVeskDataBase* unit = MakeUnit(0, 9);
    EXPECT_EQ(unit->GetFlags(), CVeskDataBase::kInitialized);
    unit->Term();
    EXPECT_EQ(unit->GetFlags(), CVeskDataBase::kTerminated);
    EXPECT_FALSE(unit->IsInitialized());
    // Term cleared the status module's identity; the flush frees with what it read before.
    Actors().FreeActor(0, 9, 0, unit);
    EXPECT_EQ(Actors().CountActors(), 0u);
}

} // namespace

namespace {

// Stand-in actors: the lists only hold their addresses.
CVeskDataBase* FakeActor(std::uintptr_t n) { return reinterpret_cast<CVeskDataBase*>(0x1000 + 16 * n); }

TEST(ActorPointerLists, AddsPackFromTheFrontAndRemovalKeepsTheOrder) {
    CVeskDataBase* list[6] = {};
    for (std::uintptr_t n = 0; n < 5; ++n) EXPECT_EQ(AddToPointerList(list, 5, FakeActor(n)), n);
    EXPECT_EQ(AddToPointerList(list, 5, FakeActor(9)), 5u); // full: dropped
    EXPECT_EQ(CountLeadingEntries(list, 5), 5u);
    EXPECT_FALSE(RemovePointer(list, 5, FakeActor(9)));
    ASSERT_TRUE(RemovePointer(list, 5, FakeActor(2)));
    CVeskDataBase* const expected[6] = {FakeActor(0), FakeActor(1), FakeActor(3), FakeActor(4), nullptr, nullptr};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i], expected[i]) << i;
    EXPECT_EQ(CountLeadingEntries(list, 5), 4u);
    ASSERT_TRUE(RemovePointer(list, 5, FakeActor(4))); // the last entry: only it goes
    EXPECT_EQ(list[2], FakeActor(3));
    EXPECT_EQ(list[3], nullptr);
    EXPECT_EQ(AddToPointerList(list, 5, FakeActor(7)), 3u);
}

TEST_F(ActorManagerTest, UpdateGroupsDropWhatTheirListHasNoRoomFor) {
    InitActionSystem();
    CVeskActorManager& actors = Actors();
    EXPECT_EQ(actors.GetUpdateGroupList(6), nullptr);
    ASSERT_NE(actors.GetUpdateGroupList(1), nullptr);
    actors.AddToUpdateGroup(1, nullptr);
    EXPECT_EQ(actors.CountActors(), 0u);
    // Thirty clone units fill group 1; the 31st joins only the all-actors list.
    for (std::uintptr_t n = 0; n < 31; ++n) actors.AddToUpdateGroup(1, FakeActor(n));
    EXPECT_EQ(actors.CountActors(), 31u);
    EXPECT_EQ(CountLeadingEntries(actors.GetUpdateGroupList(1), 30), 30u);
    EXPECT_EQ(actors.GetUpdateGroupList(1)[29], FakeActor(29));
    EXPECT_EQ(actors.GetUpdateGroupList(1)[30], nullptr);
    actors.AddToUpdateGroup(7, FakeActor(40)); // no such group: the all-actors list only
    EXPECT_EQ(actors.CountActors(), 32u);
    actors.RemoveFromUpdateGroup(1, FakeActor(3));
    EXPECT_EQ(actors.GetUpdateGroupList(1)[3], FakeActor(4));
    EXPECT_EQ(actors.GetAllActors()[3], FakeActor(4));
    for (std::uintptr_t n = 0; n < 31; ++n) actors.RemoveFromUpdateGroup(1, FakeActor(n));
    actors.RemoveFromUpdateGroup(7, FakeActor(40));
    EXPECT_EQ(actors.CountActors(), 0u);
    EXPECT_EQ(actors.GetUpdateGroupList(1)[0], nullptr);
}

} // namespace
