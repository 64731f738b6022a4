// Pair and clone requests: the request's fields, the job list they go to, the clone
// kinds and creation requests, fusion's all-or-nothing test and the ids a refused
// request gives back.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/PairRequests.h"
#include "game/data/MonsterFixData.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

// Calls the request functions on actors made in a fixture and reads back what they queued, rather
// than waiting for a pair or clone to come into being. A call appends to the pair list of one job,
// and Request() and the counts look into that list; clones also add to the actors' own creation
// queue. Nothing drains the lists inside a test, so indices run on from call to call and a refused
// call shows as an unchanged count.
class PairRequestsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        // Has to be in place before a test makes its units: the clone test static_casts a unit's
        // action module to RecordingAction, which is only valid for actors from this factory.
        Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
    }
    void TearDown() override {
        // The clone test ends with creation requests still queued, so they are dropped while the
        // base fixture is still up.
        Actors().ClearRequests();
        ActionSystemTest::TearDown();
    }
    CVeskPairManager& Pairs() { return GetActionSystem()->m_pairs; }
    // A missing request fails the test without stopping it, and the static default keeps the
    // returned reference valid for the checks that follow.
    const PairCreateRequest& Request(std::uint32_t index, std::uint32_t job = 0) {
        const PairCreateRequest* request = Pairs().GetRequest(job, index);
        EXPECT_NE(request, nullptr);
        static const PairCreateRequest kNone;
        return request != nullptr ? *request : kNone;
    }
};

TEST_F(PairRequestsTest, SecondHandleOnlyForUnitIdsAndJobOfTheNamedActor) {
    CVeskDataBase* unit = MakeUnit(0, 5);
    CVeskDataBase* other = MakeUnit(0, 6);
    CVeskDataBase* shot = Actors().CreateFromSpawnRequest(Spawn(47));
    ASSERT_NE(shot, nullptr);
    // With the object in job 3, the list a request lands in tells which job was taken: the
    // consecutive hit goes to list 0, the sync hit below to list 3.
    shot->GetStatusModule()->SetJobIndex(3);
    RequestRevolutionPair(unit, other);
    RequestConsecutiveHitPair(unit, shot);
    ASSERT_EQ(Pairs().GetRequestCount(0), 2u);
    EXPECT_EQ(Request(0).pairKind, 10);
    EXPECT_EQ(Request(0).firstActor, MakeActorHandle(unit));
    EXPECT_EQ(Request(0).secondActorHandle, MakeActorHandle(other));
    EXPECT_EQ(Request(0).secondActorId, 6);
    EXPECT_EQ(Request(1).secondActorHandle, 0xFFFFFFFFu); // id above 316: resolved by id later
    EXPECT_EQ(Request(1).secondActorId, shot->GetStatusModule()->GetId());
    EXPECT_EQ(Request(1).byteParam, 255);
    EXPECT_EQ(Request(1).recycleValue, -1);
    EXPECT_EQ(Request(1).createdActorKind, -1);

    RequestSyncHitPair(unit, shot); // the object's job list
    EXPECT_EQ(Pairs().GetRequestCount(3), 1u);
    EXPECT_EQ(Request(0, 3).pairKind, 11);
    // A null partner queues nothing, so list 0 keeps its two requests.
    RequestLinkPair(unit, nullptr);
    EXPECT_EQ(Pairs().GetRequestCount(0), 2u);
}

TEST_F(PairRequestsTest, DeadUnitFadeKindFollowsThePartsModel) {
    struct SCase {
        std::int32_t kind;
        std::uint8_t fadeKind;
    };
    for (const SCase c : {SCase{14, 35}, SCase{12, 34}}) {
        CVeskDataBase* unit = MakeUnit(c.kind, 7);
        RequestDeadUnitPair(unit);
        // The first case's request stays in the list, so the newest is the last one: index 0, then
        // index 1.
        const PairCreateRequest& request = Request(Pairs().GetRequestCount(0) - 1);
        EXPECT_EQ(request.pairKind, 9);
        EXPECT_EQ(request.createdActorKind, c.fadeKind);
        EXPECT_GE(request.createdActorId, 347);
        EXPECT_LE(request.createdActorId, 446);
        // Both cases use id 7, so the first unit goes before the second is made.
        Actors().DeleteActor(unit);
    }
}

TEST_F(PairRequestsTest, ARefusedDeadUnitRequestGivesItsIdBack) {
    CVeskDataBase* unit = MakeUnit(12, 7);
    CVeskDataBase* other = MakeUnit(0, 8);
    // Fills list 0 to its capacity, so the dead unit's request that follows finds no room.
    for (std::uint32_t i = 0; i < CVeskPairManager::kRequestCapacity; ++i) RequestRevolutionPair(unit, other);
    RequestDeadUnitPair(unit);
    EXPECT_EQ(Pairs().GetRequestCount(0), CVeskPairManager::kRequestCapacity);
    // All 100 fade ids are still free.
    for (int i = 0; i < 100; ++i) ASSERT_GE(Actors().AllocateActorId(34), 347) << i;
}

TEST_F(PairRequestsTest, ClonesQueueTheirCreationAndPair) {
    CVeskDataBase* unit = MakeUnit(0, 5);
    static_cast<RecordingAction*>(unit->GetActionModule())->m_node = 321;
    SpawnCloneActor(unit, 9, 17);
    EXPECT_EQ(Actors().GetCreateQueueCount(), 1u);
    EXPECT_EQ(Request(0).pairKind, 6);
    EXPECT_EQ(Request(0).indexParam, 17);
    EXPECT_GE(Request(0).secondActorId, 317); // a clone id
    // The clone is only queued for creation, so there is no actor to make a handle from; the pair
    // carries its reserved id instead.
    EXPECT_EQ(Request(0).secondActorHandle, 0xFFFFFFFFu);

    SpawnTraceClones(unit, 3, 2);
    // One creation from the single clone plus three trace clones; their pairs follow at indices 1
    // to 3.
    EXPECT_EQ(Actors().GetCreateQueueCount(), 4u);
    ASSERT_EQ(Pairs().GetRequestCount(0), 4u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Request(1 + k).pairKind, 8);
        EXPECT_EQ(Request(1 + k).shortParam, static_cast<std::int16_t>(k));
        EXPECT_EQ(Request(1 + k).recycleValue, 2);
    }
    SpawnAfterImage(unit);
    EXPECT_EQ(Request(4).pairKind, 7);
    EXPECT_EQ(Request(4).traceValueA, 4);
    EXPECT_EQ(Request(4).traceValueB, 20);

    ReleaseClonePairs(unit);
    ReleaseTraceClonePairs(unit);
    EXPECT_EQ(Pairs().GetReleaseCount(0), 2u);
}

TEST_F(PairRequestsTest, FusionIsAllOrNothing) {
    CVeskDataBase* leader = MakeUnit(0, 1);
    MakeUnit(0, 2);
    MakeUnit(0, 3);
    // Unit 2 exists and 40 does not; the zero count below shows that the valid member was not
    // queued on its own.
    const std::int32_t missing[] = {2, 40};
    EXPECT_FALSE(RequestFusion(1, missing, 2));
    const std::int32_t withLeader[] = {2, 1};
    EXPECT_FALSE(RequestFusion(1, withLeader, 2));
    // Only the first entry, unit 2, is passed here, so the absent leader 50 is the sole reason to
    // refuse.
    EXPECT_FALSE(RequestFusion(50, missing, 1));
    EXPECT_EQ(Pairs().GetRequestCount(0), 0u);
    const std::int32_t members[] = {2, 3};
    EXPECT_TRUE(RequestFusion(1, members, 2));
    ASSERT_EQ(Pairs().GetRequestCount(0), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Request(i).pairKind, 15);
        EXPECT_EQ(Request(i).firstActor, MakeActorHandle(leader));
        EXPECT_EQ(Request(i).secondActorId, members[i]);
        EXPECT_EQ(Request(i).shortParam, static_cast<std::int16_t>(i));
    }
}

class WeaponModelWorld final : public IActionWorld {
public:
    // Gives model 50 for every key, so a part that takes the wearer's model always finds one.
    bool GetUnitWeaponModel(const CUnitKey&, std::int32_t* model) const override {
        *model = 50;
        return true;
    }
};

TEST_F(PairRequestsTest, WeaponSetsGiveOnePairPerPartWithAModel) {
    WeaponModelWorld world;
    SetActionWorld(&world);
    CAllBukataData::Create();
    CAllBukataPartsData::Create();
    CBukataData set;
    set.Reset();
    set.id = 3;
    // Four parts but one expected pair: only 10 finds a model, and neither 255 nor 12 has a
    // record.
    const std::uint8_t partIds[4] = {10, 11, 255, 12};
    for (std::uint32_t j = 0; j < 4; ++j) set.partIds[j] = partIds[j];
    fixtures::Bytes sets = fixtures::WriteRecord(set);
    fixtures::Bytes parts;
    // Part 10 takes the wearer's model; part 11 the carried weapon's, which a unit
    // without weapon values lacks; part 12 has no record.
    for (const std::uint8_t id : {std::uint8_t{10}, std::uint8_t{11}}) {
        CBukataPartsData part;
        part.Reset();
        part.id = id;
        part.flags = id == 10 ? CBukataPartsData::kWearerModel : 0;
        part.modelIndex = 0;
        fixtures::Append(parts, fixtures::WriteRecord(part));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllBukataData::GetInstance(), sets));
    ASSERT_TRUE(fixtures::ReadInto(*CAllBukataPartsData::GetInstance(), parts));

    S_VESK_CREATE_REQUEST request;
    request.kind = 0;
    request.id = 5;
    // The request is filled by hand so that the unit carries a key, which the world's model lookup
    // takes.
    request.unitKey = CUnitKey::Make(1, 0, 255);
    CVeskDataBase* unit = Actors().CreateFromRequest(request);
    const std::uint8_t equipment[2] = {3, 255};
    RequestWeaponAttachments(unit, equipment);
    // A release is queued along with the new pair, even on this first call for the unit.
    EXPECT_EQ(Pairs().GetReleaseCount(0), 1u);
    ASSERT_EQ(Pairs().GetRequestCount(0), 1u);
    EXPECT_EQ(Request(0).pairKind, 0);
    EXPECT_EQ(Request(0).createdActorKind, 41);
    EXPECT_GE(Request(0).createdActorId, 703);
    EXPECT_LE(Request(0).createdActorId, 762);
    EXPECT_EQ(Request(0).byteA, 0);
    EXPECT_EQ(Request(0).byteB, 0);
    // The request holds the caller's pointer, not a copy of the two bytes, so the array must
    // outlive any reading of it.
    EXPECT_EQ(Request(0).attachObject, equipment);

    Actors().DeleteActor(unit);
    CAllBukataPartsData::Destroy();
    CAllBukataData::Destroy();
    // The world is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    SetActionWorld(nullptr);
}

} // namespace
