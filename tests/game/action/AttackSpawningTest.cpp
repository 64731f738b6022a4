// Attack objects from node attacks, successors and the damage collision's spawns: the
// requests they queue on which job list, the pair that follows each, and the rules
// that stop a call part way (the ring, the weapon record, the army's order state).
#include "game/action/actions/AttackObjectState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/AttackSpawning.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/action/KeyframeTracks.h"
#include "tools/fixtures/ByteWriter.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"
#include "source/system/WorkerThreadMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

namespace {

// Each test sets up units and attack objects, calls one spawn function directly, and reads back
// the spawn and pair requests it queued, mostly without running a frame. The job index given to a
// unit is the list its requests are expected on, so tests give their owners different jobs. They
// share the four records behind m_list, the army world and the ring of shot ids, and a test that
// spawns repeatedly clears the queues between calls. The threaded test instead runs all action
// phases on worker threads and gathers its results in file-level atomics, as its script is a plain
// function pointer.
constexpr float kDeg = 0.017453292f;

// Unit id n stands for army slot n; the condition-17 record and order states are set
// by the tests.
class SpawnArmyWorld final : public IActionWorld {
public:
    // Unit id, army slot and army actor id are the same number in this world, so orderStates[9] is
    // the order state of the army led by unit 9.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override { return actorIndex; }
    std::int32_t GetArmyActorId(std::uint32_t armySlot) const override { return static_cast<std::int32_t>(armySlot); }
    const CConditionData* FindArmyConditionData(std::uint32_t, std::int32_t kind) const override {
        // The army slot is ignored: once the flag is set, every army has the condition 17 record,
        // and other kinds always give null.
        return kind == 17 && condition17Open ? &condition17 : nullptr;
    }
    std::int32_t GetArmyOrderState(std::uint32_t armySlot) const override {
        // An army without an entry reports order state 0, so a test that sets nothing has armies
        // free to spawn.
        const auto found = orderStates.find(armySlot);
        return found != orderStates.end() ? found->second : 0;
    }
    std::uint16_t NextConditionSerial() override { return ++serial; }

    bool condition17Open = false;
    CConditionData condition17 = {};
    std::map<std::uint32_t, std::int32_t> orderStates;
    std::uint16_t serial = 0;
};

class AttackSpawningTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        // Action() casts without a check, so it relies on this factory having made the actor's
        // action module.
        Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
        SetActionWorld(&m_world);
        CreateFamilyModelResources();
        for (SAttackRecordView& record : m_records) record.size = 10; // a valid sphere: kind 50
    }
    void TearDown() override {
        Actors().ClearRequests();
        DestroyFamilyModelResources();
        // The world is a member of this fixture and dies with it, so the global pointer has to be
        // dropped here.
        SetActionWorld(nullptr);
        // The blocks exist only if a test called Block(). Destroying them keeps the values one
        // test wrote, such as the condition 17 distance, out of the next test.
        if (GameParameterBlocks::GetInstance() != nullptr) GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    CVeskDataBase* Unit(std::int32_t id, std::int32_t job, const Vector4& at) {
        CVeskDataBase* unit = MakeUnit(0, id);
        unit->GetStatusModule()->SetJobIndex(job);
        unit->GetPositionModule()->Warp(at);
        return unit;
    }
    CVeskDataBase* Object(std::int32_t kind, const Vector4& at) {
        // The actor is made at once from a request built here, without going through a job list,
        // so it leaves nothing behind for Queued() to find.
        CVeskDataBase* object = Actors().CreateFromSpawnRequest(Spawn(kind));
        object->GetPositionModule()->Warp(at);
        return object;
    }
    static RecordingAction& Action(CVeskDataBase* actor) {
        return static_cast<RecordingAction&>(*actor->GetActionModule());
    }
    std::vector<S_VESK_SPAWN_REQUEST> Queued(std::uint32_t list) {
        std::vector<S_VESK_SPAWN_REQUEST> out;
        // Reads up to the first null entry and copies each request, so the result stays usable
        // after ClearRequests() or further spawns.
        for (std::uint32_t i = 0; const S_VESK_SPAWN_REQUEST* request = Actors().GetSpawnRequest(list, i); ++i) {
            out.push_back(*request);
        }
        return out;
    }
    std::vector<PairCreateRequest> Pairs(std::uint32_t list) {
        std::vector<PairCreateRequest> out;
        for (std::uint32_t i = 0; const PairCreateRequest* request = GetActionSystem()->m_pairs.GetRequest(list, i); ++i) {
            out.push_back(*request);
        }
        return out;
    }
    static std::int32_t* Block(std::uint32_t block) {
        if (GameParameterBlocks::GetInstance() == nullptr) GameParameterBlocks::Create();
        return const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(block));
    }
    // Free ids left in the attack-object ring (takes them all).
    std::int32_t DrainShotRing() {
        std::int32_t n = 0;
        // The ring holds ids 763 to 1062, 300 in all. The loop ends at the first id outside that
        // range, which means the ring is empty. The ids stay taken, so a caller that wants to
        // spawn afterwards must release them.
        for (std::int32_t id = Actors().AllocateActorId(50); id >= 763 && id <= 1062; id = Actors().AllocateActorId(50)) {
            ++n;
        }
        return n;
    }
    // Only addresses are taken here, so it does no harm that m_records is constructed after this
    // array.
    const SAttackRecordView* m_list[4] = {&m_records[0], &m_records[1], &m_records[2], &m_records[3]};
    SAttackRecordView m_records[4];
    SpawnArmyWorld m_world;
    // An empty track set: it places nothing, so shots start at the actor's own position, and the
    // tests only check that its address reaches the request.
    const KeyframeTrackSet m_nodeData;
    const int m_nodeHeader = 0;
};

TEST_F(AttackSpawningTest, NodeVolleySpreadsOnTheActorsJobListWithAPairPerShot) {
    CVeskDataBase* unit = Unit(5, 2, {100.0f, 0.0f, 200.0f, 1.0f});
    m_records[0].shotCount = 3;
    m_records[0].spreadDegrees = 10;
    std::uint32_t firstId = 0;
    SpawnNodeAttack(unit, m_list, 0, &m_nodeData, &m_nodeHeader, 0.0f, &firstId, nullptr);

    const auto shots = Queued(2);
    ASSERT_EQ(shots.size(), 3u);
    // Unit 5 has job 2, so an empty list 0 shows that the list comes from the actor and is not a
    // default.
    EXPECT_EQ(Actors().GetSpawnCount(0), 0u);
    const float yaws[3] = {-10.0f * kDeg, 0.0f, 10.0f * kDeg};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[i].kind, 50);
        EXPECT_GE(shots[i].id, 763);
        EXPECT_LE(shots[i].id, 1062);
        EXPECT_NEAR(shots[i].rotation.y, yaws[i], 1e-5f) << i;
        EXPECT_NEAR(shots[i].rotation.x, 0.0f, 1e-5f);
        EXPECT_EQ(shots[i].position.x, 100.0f);
        EXPECT_EQ(shots[i].position.z, 200.0f);
        EXPECT_EQ(shots[i].paramList, static_cast<const void*>(m_list));
        EXPECT_EQ(shots[i].linkedRecord, &m_nodeHeader);
        EXPECT_EQ(shots[i].actionValue, reinterpret_cast<std::uintptr_t>(&m_nodeData));
        EXPECT_EQ(shots[i].ownerActor, unit);
        EXPECT_EQ(shots[i].actionByteA, 60); // successor generations 0 means 60
        EXPECT_LT(shots[i].actionHalfA, 10000);
        EXPECT_EQ(shots[i].targetHandle, kNoActorHandle);
    }
    // The caller gets the id of the first shot of the volley, not the last.
    EXPECT_EQ(firstId, static_cast<std::uint32_t>(shots[0].id));
    const auto pairs = Pairs(2);
    ASSERT_EQ(pairs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pairs[i].pairKind, 3);
        EXPECT_EQ(pairs[i].firstActor, MakeActorHandle(unit));
        // The shot is still only a request, so there is no actor to make a handle from. The pair
        // names it by the id already reserved for it, and the handle stays at its "none" value.
        EXPECT_EQ(pairs[i].secondActorHandle, 0xFFFFFFFFu);
        EXPECT_EQ(pairs[i].secondActorId, shots[i].id);
    }
}

TEST_F(AttackSpawningTest, NodeTrackOfTheEntryPlacesTheShotAtElapsedTurnedByTheActorsYaw) {
    // Track 0 (entry 0) lies far off; track 1 (entry 1) runs from (0, 0, 0) at frame 0
    // to (10, 4, 20) at frame 10, unturned.
    fixtures::ByteWriter w;
    w.U32(2);
    // Start indices of the tracks plus an end mark: track 0 has key 0 alone, track 1 has keys 1
    // and 2. Each key below is eight 16-bit values: the frame, four for the rotation (0, 0, 0,
    // 10000 is unturned) and three for the position.
    for (std::uint16_t start : {0, 1, 3}) w.U16(start);
    w.Align(16);
    const std::int16_t keys[3][8] = {{0, 0, 0, 0, 10000, -500, 0, 0},
                                     {0, 0, 0, 0, 10000, 0, 0, 0},
                                     {10, 0, 0, 0, 10000, 10, 4, 20}};
    for (const auto& key : keys) {
        for (std::int16_t v : key) w.I16(v);
    }
    const fixtures::Bytes block = w.Take();
    KeyframeTrackSet tracks;
    ASSERT_TRUE(tracks.Attach(block.data(), block.size()));

    struct SCase {
        float yaw;
        Vector4 expected; // by hand: half way along track 1, its (x, z) turned by yaw
    };
    // Frame 5 of 10 gives the offset (5, 2, 10). At yaw 0 it is added as it is: 100 + 5, 2, 200 +
    // 10. At a quarter turn (x, z) becomes (z, -x), so (5, 10) turns into (10, -5) and the shot
    // starts at (110, 2, 195).
    const SCase cases[] = {
        {0.0f, {105.0f, 2.0f, 210.0f, 1.0f}},
        {1.5707964f, {110.0f, 2.0f, 195.0f, 1.0f}},
    };
    CVeskDataBase* unit = Unit(5, 2, {100.0f, 0.0f, 200.0f, 1.0f});
    for (const SCase& c : cases) {
        Actors().ClearRequests();
        unit->GetPositionModule()->m_rotation.y = c.yaw;
        SpawnNodeAttack(unit, m_list, 1, &tracks, nullptr, 5.0f, nullptr, nullptr);
        const auto shots = Queued(2);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(shots[0].position.x, c.expected.x, 1e-3f) << c.yaw;
        EXPECT_NEAR(shots[0].position.y, c.expected.y, 1e-3f) << c.yaw;
        EXPECT_NEAR(shots[0].position.z, c.expected.z, 1e-3f) << c.yaw;
        EXPECT_EQ(shots[0].actionValue, reinterpret_cast<std::uintptr_t>(&tracks));
    }
}

TEST_F(AttackSpawningTest, PairKindOfTheRecordDecidesPairAndPlace) {
    struct SCase {
        const char* name;
        std::uint8_t shapeKind;
        std::uint64_t flagsA;
        std::uint8_t objectKind;
        std::int32_t kind;
        std::int32_t pairKind; // -1: no pair
    };
    Block(4)[2] = -1; // the crowd class's third value: negative
    // The object kind alone does not decide the pair: the second and last rows are both kind 50,
    // and only bit 33 of flagsA moves the pair from kind 3 to kind 2.
    const SCase cases[] = {
        {"shape 3 is kind 60", 3, 0, 255, 60, 2},
        {"motionless", 0, std::uint64_t{1} << 33, 255, 50, 2},
        {"crowd parameter negative", 0, 0, 36, 67, -1},
        {"plain", 0, 0, 255, 50, 3},
    };
    CVeskDataBase* unit = Unit(5, 1, {10.0f, 0.0f, 20.0f, 1.0f});
    for (const SCase& c : cases) {
        Actors().ClearRequests();
        // Pair requests are held by the pair manager, apart from the spawn requests, so both are
        // emptied before each case. A leftover pair would break the count of one, or of none,
        // checked below.
        GetActionSystem()->m_pairs.Reset();
        m_records[0] = {};
        // The line above wiped the size given in SetUp, and a record needs it to be a valid
        // sphere.
        m_records[0].size = 10;
        m_records[0].shapeKind = c.shapeKind;
        m_records[0].flagsA = c.flagsA;
        m_records[0].objectKind = c.objectKind;
        SpawnNodeAttack(unit, m_list, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
        const auto shots = Queued(1);
        ASSERT_EQ(shots.size(), 1u) << c.name;
        EXPECT_EQ(shots[0].kind, c.kind) << c.name;
        // Only a hitting object is placed at the actor.
        EXPECT_EQ(shots[0].position.x, c.pairKind == 3 ? 10.0f : 0.0f) << c.name;
        const auto pairs = Pairs(1);
        if (c.pairKind < 0) {
            EXPECT_TRUE(pairs.empty()) << c.name;
        } else {
            ASSERT_EQ(pairs.size(), 1u) << c.name;
            EXPECT_EQ(pairs[0].pairKind, c.pairKind) << c.name;
        }
    }
}

TEST_F(AttackSpawningTest, TargetedRecordThatFindsNoneStillSpawnsOneShot) {
    CVeskDataBase* unit = Unit(5, 0, {0.0f, 0.0f, 0.0f, 1.0f});
    // Bit 11 makes the record look for targets, up to three here. The firing unit is the only
    // actor, so the search comes back empty, and the volley falls back to a single shot without a
    // target instead of none or three.
    m_records[0].flagsA = std::uint64_t{1} << 11;
    m_records[0].searchCount = 3;
    SpawnNodeAttack(unit, m_list, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
    const auto shots = Queued(0);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].targetHandle, kNoActorHandle);
}

TEST_F(AttackSpawningTest, OpenCondition17MultipliesTheVolleyAroundTheSpawnPoint) {
    CVeskDataBase* unit = Unit(5, 0, {0.0f, 0.0f, 0.0f, 1.0f});
    std::int32_t* common = Block(2);
    // Entry 265 is the distance from the spawn point and entry 266 the angle between the copies,
    // in degrees. With two extra shots the copies stand at 0, +30 and -30 degrees; for the second,
    // 100 sin 30 = 50 and 100 cos 30 = 86.6.
    common[265] = 100;
    common[266] = 30;
    m_world.condition17Open = true;
    m_world.condition17.params[0] = 2; // w: two extra shots per shot
    m_world.condition17.params[1] = 0;
    SpawnNodeAttack(unit, m_list, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
    const auto shots = Queued(0);
    ASSERT_EQ(shots.size(), 3u);
    // 100 away at yaw 0, +30 and -30 degrees: (100 sin a, 0, 100 cos a).
    const float expected[3][2] = {{0.0f, 100.0f}, {50.0f, 86.60254f}, {-50.0f, 86.60254f}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Copies are numbered in the order they are queued, starting with the one straight ahead.
        EXPECT_EQ(shots[i].actionGroup, static_cast<std::int8_t>(i));
        EXPECT_NEAR(shots[i].position.x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(shots[i].position.z, expected[i][1], 1e-3f) << i;
    }
}

TEST_F(AttackSpawningTest, AnExhaustedRingStopsTheVolleyAndAWeaponStopGivesTheIdBack) {
    CVeskDataBase* unit = Unit(5, 0, {0.0f, 0.0f, 0.0f, 1.0f});
    std::vector<std::int32_t> held;
    // Holding 298 of the 300 ids leaves two, so a volley of five stops after its second shot. The
    // pair count must match: a shot that got no id must not leave a pair behind.
    for (int i = 0; i < 298; ++i) held.push_back(Actors().AllocateActorId(50));
    m_records[0].shotCount = 5;
    SpawnNodeAttack(unit, m_list, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
    EXPECT_EQ(Queued(0).size(), 2u);
    EXPECT_EQ(Pairs(0).size(), 2u);
    Actors().ClearRequests();
    for (const std::int32_t id : held) Actors().ReleaseActorId(50, id);

    // No weapon table: the record showing a weapon part stops before queuing.
    const std::int32_t before = DrainShotRing();
    for (std::int32_t i = 0; i < before; ++i) Actors().ReleaseActorId(50, 763 + i);
    // Part 0 is a real weapon part and not a way of saying "none", so this is enough to need the
    // weapon table.
    m_records[1].weaponPart = 0;
    SpawnNodeAttack(unit, m_list, 1, nullptr, nullptr, 0.0f, nullptr, nullptr);
    EXPECT_TRUE(Queued(0).empty());
    EXPECT_EQ(DrainShotRing(), before);
}

TEST_F(AttackSpawningTest, SuccessorsFollowTheSourcesRecordAndHits) {
    CVeskDataBase* owner = Unit(5, 3, {0.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* source = Object(50, {1.0f, 2.0f, 3.0f, 1.0f});
    SAttackRecordView sourceRecord;
    SAttackObjectState state;
    state.recordIndex = 2;
    state.successorBudget = 4;
    state.spawnWord = 77;
    Action(source).m_attackRecord = &sourceRecord;
    Action(source).m_attackState = &state;
    m_records[0].shotCount = 2;
    m_records[0].successorGenerations = 9; // not below the budget: budget - 1

    SpawnAttackObject(m_list, 0, source, owner, nullptr, false, true, false);
    auto shots = Queued(3);
    ASSERT_EQ(shots.size(), 2u);
    // The height 2 is that of the source object; the owner stands at 0.
    EXPECT_EQ(shots[0].position.y, 2.0f);
    // The record asks for 9 but the source has a budget of 4, so the shot gets 4 - 1 = 3. A
    // successor cannot raise the budget through its record, which is what lets a chain of
    // successors come to an end.
    EXPECT_EQ(shots[0].actionByteA, 3);
    // The spawn word is passed on from the source's state, not drawn anew.
    EXPECT_EQ(shots[0].actionHalfA, 77);
    auto pairs = Pairs(3);
    ASSERT_EQ(pairs.size(), 4u); // owner pair then companion pair per shot
    EXPECT_EQ(pairs[0].pairKind, 5);
    EXPECT_EQ(pairs[0].firstActor, MakeActorHandle(owner));
    EXPECT_EQ(pairs[0].recordOption, 2);
    EXPECT_EQ(pairs[1].pairKind, 19);
    EXPECT_EQ(pairs[1].firstActor, MakeActorHandle(source));

    // Life end after a hit with bit 26: nothing; hits with bit 25 set the count.
    Actors().ClearRequests();
    sourceRecord.flagsB = 1u << 26;
    state.hitCount = 1;
    SpawnAttackObject(m_list, 0, source, owner, nullptr, true, false, false);
    EXPECT_TRUE(Queued(3).empty());
    // With bit 26 gone, the earlier hit no longer blocks the spawn. The count now comes from the
    // new hits: three shots although the record's shotCount is 2, each aimed at one of the actors
    // hit.
    sourceRecord.flagsB = (1u << 25) | (1u << 7);
    CVeskDataBase* hitA = Unit(6, 0, {50.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* hitB = Unit(7, 0, {60.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* hitC = Unit(8, 0, {70.0f, 0.0f, 0.0f, 1.0f});
    // New hits are stored as actor ids, while the requests carry handles, so each id has to be
    // resolved to a living actor on the way.
    state.newHits[0] = 6;
    state.newHits[1] = 7;
    state.newHits[2] = 8;
    state.newHitCount = 3;
    SpawnAttackObject(m_list, 0, source, owner, nullptr, true, false, false);
    shots = Queued(3);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].targetHandle, MakeActorHandle(hitA));
    EXPECT_EQ(shots[1].targetHandle, MakeActorHandle(hitB));
    EXPECT_EQ(shots[2].targetHandle, MakeActorHandle(hitC));
}

TEST_F(AttackSpawningTest, LockOnSourceGivesExactlyOneShot) {
    CVeskDataBase* owner = Unit(5, 0, {0.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* target = Unit(9, 0, {0.0f, 0.0f, 90.0f, 1.0f});
    CVeskDataBase* source = Object(71, {0.0f, 0.0f, 0.0f, 1.0f});
    SAttackObjectState state;
    // The number of shots fired is also the index of the next lock slot, so slot 1 supplies the
    // target, the aim point and the angles. The record's shotCount of 4 has no say for a lock-on
    // source.
    state.shotsFired = 1;
    state.lockTargets[1] = MakeActorHandle(target);
    state.lockAimPoints[1] = 1024; // none
    state.shotAngles[1] = {0.25f, 0.5f, 0.0f, 0.0f};
    Action(source).m_attackState = &state;
    m_records[0].shotCount = 4;
    SpawnAttackObject(m_list, 0, source, owner, nullptr, false, false, false);
    const auto shots = Queued(0);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].targetHandle, MakeActorHandle(target));
    // The lock slot marks a missing aim point with 1024, and the request marks it with 0xFFFF, so
    // the value must be converted and not just copied.
    EXPECT_EQ(shots[0].collisionObjectId, 0xFFFF);
    EXPECT_NEAR(shots[0].rotation.y, 0.5f, 1e-5f);
}

TEST_F(AttackSpawningTest, ReflectionsAimAtTheOtherActorFromTheirModesPlace) {
    CVeskDataBase* owner = Unit(5, 1, {0.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* other = Unit(6, 0, {0.0f, 100.0f, 100.0f, 1.0f});
    CVeskDataBase* object = Object(50, {5.0f, 5.0f, 5.0f, 1.0f});
    SAttackObjectState state;
    // SpawnReflectedAttack is given no list, so it has to find the records through the object's
    // own state.
    state.attackList = m_list;
    state.recordIndex = 0;
    Action(object).m_attackRecord = &m_records[0];
    Action(object).m_attackState = &state;
    m_records[0].reflectSuccessor = 1;
    m_records[1].shapeKind = 3; // the successor is kind 60

    struct SCase {
        std::uint8_t mode;
        std::int32_t kind;
        std::int32_t paramIndex;
        Vector4 position;
    };
    // Mode 4 starts at the reflected object and uses the record named by reflectSuccessor. Modes 2
    // and 5 repeat the object's own record, starting at the other actor and at the owner.
    for (const SCase c : {SCase{4, 60, 1, {5.0f, 5.0f, 5.0f, 1.0f}}, SCase{2, 50, 0, {0.0f, 100.0f, 100.0f, 1.0f}},
                          SCase{5, 50, 0, {0.0f, 0.0f, 0.0f, 1.0f}}}) {
        Actors().ClearRequests();
        GetActionSystem()->m_pairs.Reset();
        m_records[0].reflectMode = c.mode;
        SpawnReflectedAttack(owner, object, other);
        const auto shots = Queued(1);
        ASSERT_EQ(shots.size(), 1u) << int(c.mode);
        EXPECT_EQ(shots[0].kind, c.kind);
        EXPECT_EQ(shots[0].paramIndex, c.paramIndex);
        EXPECT_EQ(shots[0].position.x, c.position.x);
        EXPECT_EQ(shots[0].position.y, c.position.y);
        // 100 up over a distance of 100 sqrt 2: pitch asin(-1/sqrt 2), yaw 0.
        EXPECT_NEAR(shots[0].rotation.x, -0.7853982f, 1e-5f);
        // The aim runs from owner to other in every mode. Measured from the mode 4 start at (5, 5,
        // 5), the yaw would be about -3 degrees and not 0.
        EXPECT_NEAR(shots[0].rotation.y, 0.0f, 1e-6f);
        EXPECT_EQ(shots[0].actionFlagB, 1);
        const auto pairs = Pairs(1);
        ASSERT_EQ(pairs.size(), 1u);
        // A reflected shot gets pair kind 3 even in mode 4, where it is of kind 60; a node attack
        // that makes a kind 60 object gets pair kind 2.
        EXPECT_EQ(pairs[0].pairKind, 3);
        EXPECT_EQ(pairs[0].firstActor, MakeActorHandle(owner));
    }
}

TEST_F(AttackSpawningTest, ReflectionCloneLifeFromTheRecord) {
    CVeskDataBase* owner = Unit(5, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* other = Unit(6, 0, {1.0f, 0.0f, 10.0f, 1.0f});
    CVeskDataBase* object = Object(50, {0.0f, 0.0f, 0.0f, 1.0f});
    SAttackObjectState state;
    state.skillNodeId = 12;
    Action(object).m_attackRecord = &m_records[0];
    Action(object).m_attackState = &state;
    struct SCase {
        std::uint16_t life;
        float value;
    };
    // The life is divided by ten and lowered by one: 300 / 10 - 1 = 29, and 0 gives -1. The
    // largest value, 65535, is not divided, only lowered by one.
    const SCase cases[] = {{300, 29.0f}, {65535, 65534.0f}, {0, -1.0f}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        m_records[0].lifeLength = cases[i].life;
        QueueReflectionClone(owner, object, other);
        // The queue is not cleared between cases, so case i is request i, and the one made after
        // the loop is number 3.
        const S_VESK_CREATE_REQUEST* clone = Actors().GetCreateRequest(i);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->kind, 31);
        EXPECT_EQ(clone->cloneValueC, cases[i].value) << cases[i].life;
        EXPECT_EQ(clone->cloneValueB, 12);
        EXPECT_EQ(clone->cloneSource, MakeActorHandle(other));
        EXPECT_EQ(clone->position.x, 1.0f);
    }
    state.skillNodeId = -1; // no skill record: no node
    QueueReflectionClone(owner, object, other);
    EXPECT_EQ(Actors().GetCreateRequest(3)->cloneValueB, -1);
}

TEST_F(AttackSpawningTest, FrameEndSpawnsWeaponShotsAndLeaderHoming) {
    CVeskDataBase* actor = Unit(5, 4, {3.0f, 4.0f, 5.0f, 1.0f});
    CVeskDataBase* leader = Unit(9, 0, {0.0f, 0.0f, 0.0f, 1.0f});
    SpawnWeaponShot(actor, m_list, 0, &m_nodeHeader, 321, 0x55);
    auto shots = Queued(4);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].kind, 61);
    EXPECT_EQ(shots[0].position.x, 3.0f); // no valid model: the actor's position
    EXPECT_EQ(shots[0].weaponModelId, 321);
    EXPECT_EQ(shots[0].statusPointer, 0x55u);
    ASSERT_EQ(Pairs(4).size(), 1u);
    EXPECT_EQ(Pairs(4)[0].pairKind, 5);

    Actors().ClearRequests();
    const std::int32_t before = DrainShotRing();
    // The ids were taken as kind 50 and are given back as kind 62, which works because both kinds
    // share one ring.
    for (std::int32_t i = 0; i < before; ++i) Actors().ReleaseActorId(62, 763 + i);
    // Order state 2 of the leader's army stops the homing shot, and so does a missing leader.
    // Neither call may queue anything or keep an id.
    m_world.orderStates[9] = 2;
    SpawnLeaderHomingShot(m_list, 0, actor, leader, nullptr, nullptr);
    SpawnLeaderHomingShot(m_list, 0, actor, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Queued(4).empty());
    EXPECT_EQ(DrainShotRing(), before);
    for (std::int32_t i = 0; i < before; ++i) Actors().ReleaseActorId(62, 763 + i);
    m_world.orderStates[9] = 1;
    SpawnLeaderHomingShot(m_list, 0, actor, leader, nullptr, nullptr);
    shots = Queued(4);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].kind, 62);
    EXPECT_EQ(shots[0].actionHalfA, 10000);
    EXPECT_EQ(shots[0].targetHandle, MakeActorHandle(leader));
}

TEST_F(AttackSpawningTest, ConditionFollowUpsStartAtEachNewlyHitActor) {
    CVeskDataBase* owner = Unit(5, 2, {0.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* object = Object(50, {0.0f, 0.0f, 0.0f, 1.0f});
    SAttackObjectState state;
    const float xs[3] = {10.0f, 20.0f, 30.0f};
    for (std::int32_t i = 0; i < 3; ++i) {
        Unit(10 + i, 0, {xs[i], 0.0f, 0.0f, 1.0f});
        state.newHits[i] = 10 + i;
    }
    state.newHitCount = 3;
    Action(object).m_attackState = &state;
    SpawnConditionFollowUp(m_list, 0, object, owner);
    const auto shots = Queued(2);
    ASSERT_EQ(shots.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The same record fired from a node makes a kind 50 object; a follow-up is of kind 62
        // whatever the record says.
        EXPECT_EQ(shots[i].kind, 62);
        EXPECT_EQ(shots[i].position.x, xs[i]);
        EXPECT_EQ(shots[i].targetHandle, MakeActorHandle(owner)); // the owner army's unit
    }
    Actors().ClearRequests();
    m_world.orderStates[5] = 2; // the owner's army holds: nothing
    SpawnConditionFollowUp(m_list, 0, object, owner);
    EXPECT_TRUE(Queued(2).empty());
}

TEST_F(AttackSpawningTest, CommonSpawnsReadTheCommonListOnly) {
    CVeskDataBase* owner = Unit(5, 1, {0.0f, 0.0f, 0.0f, 1.0f});
    GetFamilyModelResources()->SetCommonAttack(1, &m_records[0]);
    GetFamilyModelResources()->SetCommonAttack(29, &m_records[1]);
    const Vector4 at = {7.0f, 0.0f, 0.0f, 1.0f};
    const Vector4 point = {1.0f, 2.0f, 3.0f, 1.0f};
    SpawnCommonAttack(30, nullptr, at, owner, 2, point);
    SpawnCommonAttack(0, nullptr, at, owner, 2, point); // no record there
    EXPECT_TRUE(Queued(1).empty());
    SpawnCommonAttack(29, nullptr, at, owner, 2, point);
    // This variant takes no owner, so there is no job to follow and its request lands on list 0,
    // while the call above uses the owner's list 1.
    SpawnCommonAttackAt(29, nullptr, at, 3, point);
    ASSERT_EQ(Queued(1).size(), 1u);
    EXPECT_EQ(Queued(1)[0].statusValueC, 2);
    EXPECT_EQ(Queued(1)[0].statusVector.z, 3.0f);
    ASSERT_EQ(Queued(0).size(), 1u);
    EXPECT_TRUE(Pairs(1).empty());

    Actors().ClearRequests();
    // Bit 12 marks the record as targeted, yet the call below passes no target. The shot must
    // still be queued, with the "none" handle.
    m_records[0].flagsA = std::uint64_t{1} << 12;
    SpawnCollisionAttack(owner, 1, nullptr, nullptr, at, 44, nullptr);
    ASSERT_EQ(Queued(1).size(), 1u);
    EXPECT_EQ(Queued(1)[0].actionWord, 44);
    EXPECT_EQ(Queued(1)[0].targetHandle, kNoActorHandle); // targeted, no target
    ASSERT_EQ(Pairs(1).size(), 1u);
    EXPECT_EQ(Pairs(1)[0].pairKind, 5);

    ActorHandle made = kNoActorHandle;
    // Makes the actor at once instead of queuing it, so the handle resolves without a frame being
    // run.
    CreateCommonAttackNow(1, nullptr, at, &made);
    ASSERT_NE(ResolveActorHandle(made), nullptr);
    EXPECT_EQ(ResolveActorHandle(made)->GetPositionModule()->GetPosition().x, 7.0f);
}

// --- inside the jobs of the actor update ---

const SAttackRecordView g_jobRecord = [] {
    SAttackRecordView record;
    record.size = 10;
    return record;
}();
const SAttackRecordView* const g_jobList[1] = {&g_jobRecord};
// 0 means that the unit has not spawned yet. It cannot be mistaken for a shot, since shot ids
// start at 763.
std::atomic<std::uint32_t> g_jobFirstIds[5];
std::atomic<std::uint32_t> g_jobPairsSeen{0};
std::atomic<std::uint32_t> g_jobShotUpdates{0};

// Units 0..4 (one per job list) spawn once; the shots count their own updates.
void NodeAttackInJob(CVeskModuleActionBase& action) {
    const std::int32_t id = action.m_status->GetId();
    if (action.m_status->GetKind() == 50) {
        g_jobShotUpdates.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The first test keeps the index inside the array. The second makes each unit spawn only once,
    // however often the script is called for it during the phases.
    if (id > 4 || g_jobFirstIds[id].load() != 0) return;
    std::uint32_t first = 0;
    SpawnNodeAttack(action.m_status->GetActor(), g_jobList, 0, nullptr, nullptr, 0.0f, &first, nullptr);
    g_jobFirstIds[id].store(first);
    const std::uint32_t job = static_cast<std::uint32_t>(action.m_status->GetJobIndex());
    const CVeskPairManager& pairs = GetActionSystem()->m_pairs;
    // Each unit has a job list to itself, so the newest pair request on that list is taken to be
    // the one for the shot just queued.
    const PairCreateRequest* pair = pairs.GetRequest(job, pairs.GetRequestCount(job) - 1);
    if (pair != nullptr && pair->secondActorId == static_cast<std::uint16_t>(first) &&
        GetActionSystem()->m_actors.GetSpawnCount(job) > 0) {
        g_jobPairsSeen.fetch_add(1);
    }
}

using AttackSpawnJobsThreaded = AttackSpawningTest;

TEST_F(AttackSpawnJobsThreaded, NodeAttacksFromBothThreadsRunInTheirSpawningFrame) {
    ASSERT_TRUE(CreateWorkerThreadMgr());
    for (std::int32_t id = 0; id < 5; ++id) ASSERT_NE(MakeUnit(0, id), nullptr);
    // The counters live outside the fixture, so they are reset here; a repeated run in the same
    // process would otherwise find every unit already marked as spawned.
    for (auto& first : g_jobFirstIds) first = 0;
    g_jobPairsSeen = 0;
    g_jobShotUpdates = 0;
    ActorRecorder::Get().enabled = false;
    ActorRecorder::Get().script = &NodeAttackInJob;
    RunAllActionPhases();
    // The recorder is a global shared with other tests. Left in place, the script would go on
    // spawning for their actors.
    ActorRecorder::Get().script = nullptr;
    ActorRecorder::Get().enabled = true;
    ShutdownWorkerThreadMgr();
    EXPECT_EQ(g_jobPairsSeen.load(), 5u);
    // Made at the creation point before group 3 and stepped there in the same frame.
    EXPECT_EQ(g_jobShotUpdates.load(), 5u);
    for (std::int32_t id = 0; id < 5; ++id) {
        const CVeskDataBase* shot = GetActorById(static_cast<std::int32_t>(g_jobFirstIds[id].load()));
        ASSERT_NE(shot, nullptr) << id;
        EXPECT_EQ(shot->GetStatusModule()->GetKind(), 50);
        EXPECT_EQ(shot->GetStatusModule()->GetUpdateGroup(), 3);
    }
}

} // namespace

TEST_F(AttackSpawningTest, AnIndexPastTheListNamesNoRecordAndSpawnsNothing) {
    // A cartridge's list is 191 entries long; records name others by 16-bit index.
    const SAttackRecordView* list[kAttackRecordListEntries] = {};
    // 190 is the last valid index of the 191 entries, and the only one filled, so the checks below
    // fall on both sides of the limit.
    list[190] = &m_records[0];
    EXPECT_EQ(AttackRecordAt(list, 190), &m_records[0]);
    EXPECT_EQ(AttackRecordAt(list, 191), nullptr);
    EXPECT_EQ(AttackRecordAt(list, 32767), nullptr);
    EXPECT_EQ(AttackRecordAt(list, -1), nullptr);
    EXPECT_EQ(AttackRecordAt(nullptr, 0), nullptr);
    CVeskDataBase* owner = Unit(5, 3, {0.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* source = Object(50, {1.0f, 2.0f, 3.0f, 1.0f});
    // Both spawn functions must refuse the index before reading the list: entries 32767 and 400
    // would lie outside the array.
    SpawnAttackObject(list, 32767, source, owner, nullptr, false, true, false);
    SpawnNodeAttack(owner, list, 400, nullptr, nullptr, 0.0f, nullptr, nullptr);
    EXPECT_TRUE(Queued(3).empty());
}
