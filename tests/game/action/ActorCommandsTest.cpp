// Commands by id, the unit histories with their ageing, the area request and the
// input lock, over recording actors.
#include "game/action/actions/ModuleBases.h"
#include "game/action/input/InputModules.h"
#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSmallLists.h"
#include "game/action/model/ModelModuleBases.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs commands against actors made by the recording factory, so that a test can check calls by
// name in ActorRecorder as well as state in the modules.
class ActorCommandsTest : public ActionSystemTest {
protected:
    // The factory is set before any unit exists, so that the units are recording ones. The
    // recorder is shared between tests, and clearing it last drops whatever earlier tests and the
    // set-up left in it.
    void SetUp() override {
        ActionSystemTest::SetUp();
        Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
        ActorRecorder::Get().Clear();
    }
    // Makes a unit under a chosen id and places it directly, with no motion or frame in between.
    CVeskDataBase* UnitAt(std::int32_t id, Vector4 position) {
        CVeskDataBase* unit = MakeUnit(0, id);
        unit->GetPositionModule()->Warp(position);
        return unit;
    }
    // Take hands the events over and removes them, so a second call reports only what happened
    // since. Ids come in the order in which the units were slowed.
    std::vector<std::int32_t> SlowedIds() {
        std::vector<std::int32_t> ids;
        for (const ActorEvent& event : ActorRecorder::Get().Take("StartDamageSlowDown")) ids.push_back(event.id);
        return ids;
    }
    // The value 7 is there to be recognised: after a failed lookup it shows which members emptying
    // resets and which it leaves.
    static SUnitHistoryEntry Entry(std::int32_t node, float x) {
        SUnitHistoryEntry entry;
        entry.nodeId = node;
        entry.x = x;
        entry.value = 7.0f;
        return entry;
    }
};

// Each unit that adds an entry takes one of four blocks, and the last argument of GetUnitHistory
// is an entry's age in frames, 0 being the current one.
TEST_F(ActorCommandsTest, HistoriesKeepFourUnitsNewestFirstAndAge) {
    SUnitHistoryEntry out = Entry(5, 9.0f);
    // Never added: false and an emptied entry.
    EXPECT_FALSE(GetUnitHistory(&out, 3, 0));
    EXPECT_EQ(out.nodeId, -1);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.value, 7.0f); // emptying leaves value and argument
    // Units 1 to 4 fill the blocks. The add for unit 5 is dropped without an error, so a caller
    // learns of it only through a failed lookup.
    for (std::int32_t unit = 1; unit <= 5; ++unit) AddUnitHistory(unit, Entry(unit, 1.0f));
    EXPECT_TRUE(GetUnitHistory(&out, 4, 0));
    EXPECT_FALSE(GetUnitHistory(&out, 5, 0)); // the fifth unit found no block
    AddUnitHistory(316, Entry(1, 1.0f));

    // The frame end ages: entry 0 moves to 1 and a new one takes place 0.
    EndActionFrame();
    // After ageing, place 0 is empty until the unit adds again in the new frame.
    EXPECT_FALSE(GetUnitHistory(&out, 1, 0));
    ASSERT_TRUE(GetUnitHistory(&out, 1, 1));
    EXPECT_EQ(out.nodeId, 1);
    // 1999 is the highest node id that counts as valid.
    AddUnitHistory(1, Entry(1999, 2.0f));
    EXPECT_TRUE(GetUnitHistory(&out, 1, 0));
    // A second add in the same frame replaces place 0, even with an invalid node. The entry for
    // node 1999 is lost and the lookup fails, rather than falling back to it.
    AddUnitHistory(1, Entry(2000, 2.0f)); // node 2000 is no valid entry
    EXPECT_FALSE(GetUnitHistory(&out, 1, 0));
    EXPECT_FALSE(GetUnitHistory(&out, 1, 25));

    // Clearing removes the aged entries too and gives the block back.
    ClearUnitHistory(1);
    EXPECT_FALSE(GetUnitHistory(&out, 1, 1));
    AddUnitHistory(5, Entry(8, 1.0f)); // the freed block takes the fifth unit
    EXPECT_TRUE(GetUnitHistory(&out, 5, 0));
}

TEST_F(ActorCommandsTest, TheAreaRequestSlowsTheUnitsAroundItsFocusOnce) {
    CVeskDataBase* focus = UnitAt(0, {0.0f, 0.0f, 0.0f, 1.0f});
    UnitAt(1, {100.0f, 0.0f, 0.0f, 1.0f});
    UnitAt(2, {0.0f, 0.0f, 300.0f, 1.0f}); // outside the radius
    UnitAt(3, {0.0f, 50.0f, 0.0f, 1.0f});  // excluded
    CVeskDataBase* locked = UnitAt(4, {10.0f, 0.0f, 0.0f, 1.0f});
    // Status bit 10 keeps unit 4 out although it stands only 10 from the focus.
    locked->GetStatusModule()->SetState(std::uint64_t{1} << 10);
    // Too long a list rejects the whole request instead of cutting the list short: the radius
    // stays 0, which is how an idle request reads.
    const std::int32_t twenty[20] = {};
    SetAreaRequest(focus, 200.0f, 30.0f, twenty, 20); // 20 ids: refused
    EXPECT_EQ(Actors().GetAreaRequest().radius, 0.0f);
    const std::int32_t excluded[] = {3};
    SetAreaRequest(focus, 200.0f, 30.0f, excluded, 1);
    // Creating and placing the units may have recorded events, and only those of the frame end are
    // wanted.
    ActorRecorder::Get().Clear();
    Actors().EndFrameAll();
    EXPECT_EQ(SlowedIds(), (std::vector<std::int32_t>{1}));
    // Carrying the request out also resets it: radius 0 and 316, the empty id, in the exclusion
    // slots. That is why the next frame end slows nobody.
    EXPECT_EQ(Actors().GetAreaRequest().radius, 0.0f);
    EXPECT_EQ(Actors().GetAreaRequest().excluded[0], 316);
    Actors().EndFrameAll();
    EXPECT_TRUE(SlowedIds().empty());

    // Unlimited radius (-1) reaches every unit but the focus.
    SetAreaRequest(focus, -1.0f, 30.0f, excluded, 0);
    Actors().EndFrameAll();
    EXPECT_EQ(SlowedIds(), (std::vector<std::int32_t>{1, 2, 3}));
    // A focus freed before the frame end makes nothing happen.
    SetAreaRequest(GetActorById(1), -1.0f, 30.0f, excluded, 0);
    Actors().MarkActorForRemoval(GetActorById(1));
    Actors().EndFrameAll();
    EXPECT_TRUE(SlowedIds().empty());
}

TEST_F(ActorCommandsTest, ALockedInputTakesOnlyTheLookAngle) {
    CVeskDataBase* unit = UnitAt(0, {0.0f, 0.0f, 0.0f, 1.0f});
    CVeskModuleInputBase* input = unit->GetInputModule();
    // Bit 10 is the lock, and it is tested when a command arrives: what is sent meanwhile is
    // refused, not kept for later.
    unit->GetStatusModule()->SetState(std::uint64_t{1} << 10);
    SetActorInputButtons(0, 0x30);
    SetActorMoveAngle(0, 1.0f);
    SetActorInputValue(0, 4);
    SetActorLookAngle(0, 2.0f);
    // The button sets belong to the derived input class. The assertion ends the test if the unit
    // has another kind of input module, before the pointer is used.
    auto* wishes = dynamic_cast<CVeskModuleInput*>(input);
    ASSERT_NE(wishes, nullptr);
    EXPECT_EQ(input->GetButtons(), 0u);
    // 2 pi is how an untouched move angle reads, so the 1.0 sent above did not arrive.
    EXPECT_EQ(input->GetMoveAngle(), 6.2831855f);
    EXPECT_EQ(input->GetLookAngle(), 2.0f);
    // Requests reach the sets only through UpdateButtons, so it has to run before a set says
    // anything.
    wishes->UpdateButtons();
    EXPECT_EQ(wishes->GetSet(CVeskModuleInput::kReleasedSet), 0u); // the released request was refused
    unit->GetStatusModule()->ClearState(std::uint64_t{1} << 10);
    SetActorInputButtons(0, 0x30);
    SetActorInputValueB(0, 6);
    EXPECT_EQ(input->GetButtons(), 0x30u);
    wishes->UpdateButtons();
    // Only a pad module keeps the requested actions.
    EXPECT_EQ(wishes->GetSet(CVeskModuleInput::kLatchedSet), 0u);
    SetActorInputButtons(9, 1); // no actor: nothing
}

TEST_F(ActorCommandsTest, YawStateBitsFlagsAndMarks) {
    CVeskDataBase* unit = UnitAt(0, {0.0f, 0.0f, 0.0f, 1.0f});
    // The yaw is wrapped on the way in: 4.0 is stored as about -2.2832.
    SetActorYaw(0, 4.0f);
    EXPECT_FLOAT_EQ(unit->GetPositionModule()->m_rotation.y, 4.0f - 6.2831855f);
    SetActorStateBit22(0, true);
    // A last argument of 0 selects bit 23.
    SetActorStateBit24Or23(0, 0);
    SetActorStateBit31(0);
    EXPECT_TRUE(unit->GetStatusModule()->TestState(std::uint64_t{1} << 22));
    EXPECT_TRUE(unit->GetStatusModule()->TestState(std::uint64_t{1} << 23));
    EXPECT_TRUE(unit->GetStatusModule()->TestState(std::uint64_t{1} << 31));
    SetActorStateBit22(0, false);
    EXPECT_FALSE(unit->GetStatusModule()->TestState(std::uint64_t{1} << 22));
    SetActionFlag25(0, true);
    SetActionFlag44(0);
    // The whole word is compared, so a command that touched a neighbouring flag would fail here.
    // Clearing flag 25 below must leave 44 standing.
    EXPECT_EQ(unit->GetActionModule()->m_requestFlags, (std::uint64_t{1} << 25) | (std::uint64_t{1} << 44));
    SetActionFlag25(0, false);
    EXPECT_EQ(unit->GetActionModule()->m_requestFlags, std::uint64_t{1} << 44);
    UnitAt(7, {0.0f, 0.0f, 0.0f, 1.0f});
    // The mark reaches ids that have an actor: 7 gets the word, while 8, which has none, keeps 0.
    MarkUnitActors(16);
    EXPECT_EQ(Actors().GetMarkWord(7), 16);
    EXPECT_EQ(Actors().GetMarkWord(8), 0);
    // The key arrives packed: 0x03020011 splits into party slot 3 in the top byte, kind 2 in the
    // next and id 0x11 at the bottom.
    SetUnitKeyById(0, 0x03020011u);
    const auto* status = static_cast<const CVeskModuleStatusUnitCommon*>(unit->GetStatusModule());
    EXPECT_EQ(status->m_unitKey.id, 0x11);
    EXPECT_EQ(status->m_unitKey.kind, 2);
    EXPECT_EQ(status->m_unitKey.partySlot, 3);
}

TEST_F(ActorCommandsTest, FacingLooksAndVerticalVelocity) {
    CVeskDataBase* a = UnitAt(0, {0.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* b = UnitAt(1, {0.0f, 0.0f, 0.0f, 1.0f});
    // Both units stand at the origin, so the directions can only come from the reference points.
    // From a to b that is atan2(10, 10) = pi/4, and the way back is pi/4 - pi = -3pi/4.
    b->GetPositionModule()->m_referencePoint = {10.0f, 0.0f, 10.0f, 1.0f};
    FaceEachOther(0, 1);
    FaceEachOther(0, 2); // no second actor: nothing
    const CVeskModuleModelBase& modelA = *a->GetModelModule();
    const CVeskModuleModelBase& modelB = *b->GetModelModule();
    EXPECT_NEAR(modelA.m_lookAngles[2].y, 0.7853982f, 1e-6f);
    EXPECT_NEAR(modelB.m_lookAngles[2].y, -2.3561945f, 1e-6f);
    // Flag 4 is bit 2, the same index as the look slot that facing fills.
    EXPECT_EQ(modelA.m_layerFlags, 4u);
    EXPECT_EQ(modelB.m_layerFlags, 4u);
    ClearFacing(0);
    EXPECT_EQ(modelA.m_lookSet[2], 0);

    // The running node answers no look attribute: the look is refused.
    LookAtPoint(0, {1.0f, 2.0f, 3.0f, 1.0f}, 0);
    LookAtPointB(0, {1.0f, 2.0f, 3.0f, 1.0f});
    EXPECT_EQ(modelA.m_lookSet[1], 0);

    // The vertical velocity is the y of the move target, and the command adds to it: 3 + 2 = 5.
    // The call for actor 9, which does not exist, must change nothing.
    a->GetPositionModule()->SetMoveTarget({0.0f, 3.0f, 0.0f, 0.0f});
    AddActorVerticalVelocity(0, 2.0f);
    AddActorVerticalVelocity(9, 2.0f);
    EXPECT_EQ(a->GetPositionModule()->GetMoveTarget().y, 5.0f);
    SetActionValueB(0, 12);
    EXPECT_EQ(a->GetActionModule()->m_valueB, 12);
}

TEST_F(ActorCommandsTest, OwnedShotMarksNeedALivingOwner) {
    CVeskDataBase* owner = UnitAt(0, {0.0f, 0.0f, 0.0f, 1.0f});
    // Object ids are handed out by the actor manager, unlike the unit ids that the tests choose.
    // The cast below relies on kind 47 having an object status module.
    const std::int32_t id = Actors().AllocateActorId(47);
    CVeskDataBase* shot = MakeUnit(47, id);
    ASSERT_NE(shot, nullptr);
    static_cast<CVeskModuleStatusObject*>(shot->GetStatusModule())->BindOwnerActor(owner);
    MarkOwnedShotHit(id); // bit 2 not set yet: no mark
    EXPECT_FALSE(IsOwnedShotMarked(id));
    MarkOwnedShotBit2(id);
    MarkOwnedShotHit(id);
    EXPECT_TRUE(IsOwnedShotMarked(id));
    // The shot still exists and keeps its bits. The answer turns false as soon as the owner is
    // marked for removal, with no frame end in between.
    Actors().MarkActorForRemoval(owner);
    EXPECT_FALSE(IsOwnedShotMarked(id));
}


TEST_F(ActorCommandsTest, PublicCommandsKeepTheirRanges) {
    CVeskDataBase* unit = UnitAt(0, {0.0f, 0.0f, 0.0f, 1.0f});
    ActorRecorder::Get().Clear();
    // 2000 is just past the highest motion id, and actor 5 does not exist. Neither may start
    // anything, while id 0 on a live actor starts exactly one motion.
    RequestActorMotion(0, 2000);
    RequestActorMotion(5, 0);
    EXPECT_TRUE(ActorRecorder::Get().Take("StartNode0AtCurrentRate").empty());
    RequestActorMotion(0, 0);
    EXPECT_EQ(ActorRecorder::Get().Take("StartNode0AtCurrentRate").size(), 1u);

    // 249 is the highest value accepted. A refused call leaves the words as they were, and an
    // accepted one fills words 0 and 2.
    SetUnitActionWordA(0, 250, 3);
    EXPECT_EQ(unit->GetActionModule()->m_unitActionWords[0], 0);
    SetUnitActionWordA(0, 249, 3);
    EXPECT_EQ(unit->GetActionModule()->m_unitActionWords[0], 249);
    EXPECT_EQ(unit->GetActionModule()->m_unitActionWords[2], 3);

    // Only unit ids: an object at 763 keeps its state.
    const std::int32_t objectId = Actors().AllocateActorId(47);
    CVeskDataBase* object = MakeUnit(47, objectId);
    ASSERT_NE(object, nullptr);
    SetUnitActorStateBit6(objectId, true);
    SetUnitActorStateBit6(316, true);
    EXPECT_FALSE(object->GetStatusModule()->TestState(std::uint64_t{1} << 6));
    // The same command works on a unit, so the refusals above come from the id range and not from
    // the bit.
    SetUnitActorStateBit6(0, true);
    EXPECT_TRUE(unit->GetStatusModule()->TestState(std::uint64_t{1} << 6));

    // Without a player manager or an exhibition preparing its views: id 316.
    MarkPlayerActor(0, true);
    // Marking with true writes 1 and with false writes 2, so 0 still means never marked.
    EXPECT_EQ(Actors().GetMarkWord(316), 1);
    MarkActor(0, false);
    EXPECT_EQ(Actors().GetMarkWord(0), 2);

    Vector4 goal = {9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(GetActorTurnGoal(0, &goal));
    // The record holds integers, which become the float x, y and z of the goal; w is set to 1.
    const std::int32_t record[3] = {4, 5, 6};
    SetActorTurnGoal(0, record, 4.0f);
    ASSERT_TRUE(GetActorTurnGoal(0, &goal));
    EXPECT_EQ(goal.y, 5.0f);
    EXPECT_EQ(goal.w, 1.0f);
    // Ending the goal by hand saves running frames. With no frames left the lookup fails and
    // leaves the caller's vector alone, hence the 9 that survives.
    unit->GetPositionModule()->m_turnGoalFrames = 0.0f; // run down
    goal = {9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(GetActorTurnGoal(0, &goal));
    EXPECT_EQ(goal.x, 9.0f);
}


// A unit's motion places its actor from the motion's base every step: a relocation moves
// the base too, or the next step puts the actor back where it stood.
TEST_F(ActorCommandsTest, ARelocatedUnitTakesItsMotionBaseAlong) {
    CVeskDataBase* unit = UnitAt(0, {13000.0f, 2800.0f, 11300.0f, 1.0f});
    // One command moves the actor, its motion base and its yaw; the yaw is wrapped as in
    // SetActorYaw.
    SetActorLocation(0, {14000.0f, 3050.0f, 10600.0f, 1.0f}, 4.0f);
    const CVeskModulePositionBase& position = *unit->GetPositionModule();
    const Vector4 base = position.GetMoveTarget();
    EXPECT_EQ(position.GetPosition().x, 14000.0f);
    EXPECT_EQ(base.x, 14000.0f);
    EXPECT_EQ(base.y, 3050.0f);
    EXPECT_EQ(base.z, 10600.0f);
    EXPECT_NEAR(position.m_rotation.y, 4.0f - 6.2831853f, 1e-5f);
}

TEST(ActorSmallLists, FullListsRefuseAndClearingEmpties) {
    auto params = std::make_unique<COperationParamList>();
    for (std::uint32_t i = 0; i < COperationParamList::kCapacity; ++i) {
        ASSERT_NE(params->AddType2({static_cast<float>(i), 0.0f, 0.0f, 1.0f}, 1), nullptr);
    }
    // A full list answers null, so a caller has to check before writing through the result. Entry
    // 49 keeps its vector and type 2, which shows that nothing was overwritten.
    EXPECT_EQ(params->AddType9({}, 0), nullptr);
    EXPECT_EQ(params->GetEntry(49).vector->x, 49.0f);
    EXPECT_EQ(params->GetEntry(49).type, 2);
    params->Clear();
    EXPECT_EQ(params->GetCount(), 0u);
    // Clearing resets the entries as well as the count: a reader going by index finds a null
    // vector, not the old one.
    EXPECT_EQ(params->GetEntry(0).vector, nullptr);
    EXPECT_EQ(params->AddType5({1.0f, 2.0f, 3.0f, 1.0f}, 7)->type, 5);

    auto vectors = std::make_unique<CTaggedVectorList>();
    for (std::uint16_t i = 0; i < CTaggedVectorList::kCapacity; ++i) ASSERT_TRUE(vectors->Add(i, 3, {}));
    EXPECT_FALSE(vectors->HasRoom());
    // The id is new, so the refusal is due to the list being full. Entries keep the order in which
    // they were added.
    EXPECT_FALSE(vectors->Add(500, 3, {}));
    EXPECT_EQ(vectors->GetEntry(199).id, 199);
}

} // namespace
