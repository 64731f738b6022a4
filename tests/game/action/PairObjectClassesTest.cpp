// The pairs of attack objects: the per-owner category limit, placement on the owner
// and the velocity at the owner's rate, the returning test, the object kept at its
// spawner and removed with it, and the link a special action asks about.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/core/PairObjectClasses.h"
#include "game/action/core/StateBits.h"
#include "tests/game/action/PairFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ObjectPairAction : public PairTestAction {
public:
    const SAttackRecordView* const* GetParamTable(std::uint32_t* count) const override {
        *count = m_count;
        return m_table;
    }
    const SAttackRecordView* GetAttackRecord() const override { return m_record; }
    const SAttackRecordView* const* m_table = nullptr;
    std::uint32_t m_count = 0;
    const SAttackRecordView* m_record = nullptr;
};

using ObjectPairUnit = CVeskDataTmpl<ObjectPairAction, CVeskModuleCollisionBase, PairTestInput, CVeskModuleModelBase,
                                     CVeskModuleMotionBase, CVeskModulePositionMot, CVeskModuleEffectBase,
                                     CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;
using ObjectPairShot = CVeskDataTmpl<ObjectPairAction, CVeskModuleCollisionBase, PairTestInput, CVeskModuleModelBase,
                                     CVeskModuleMotionBase, CVeskModulePositionTrans, CVeskModuleEffectBase,
                                     CVeskModuleBehaviorBase, CVeskModuleStatusObject>;

bool IsObjectPairUnitKind(std::int32_t kind) { return kind >= 0 && kind <= 23; }
CVeskDataBase* ConstructObjectPairActor(std::int32_t kind, void* block) {
    if (GetCompositionIndex(kind) < 0) return nullptr;
    if (IsObjectPairUnitKind(kind)) return new (block) ObjectPairUnit;
    return new (block) ObjectPairShot;
}
std::size_t SizeOfObjectPairActor(std::int32_t kind) {
    if (GetCompositionIndex(kind) < 0) return 0;
    return IsObjectPairUnitKind(kind) ? sizeof(ObjectPairUnit) : sizeof(ObjectPairShot);
}
const SActorFactory kObjectPairFactory = {&ConstructObjectPairActor, &SizeOfObjectPairActor};

ObjectPairAction& ActionOfObject(CVeskDataBase* actor) { return *static_cast<ObjectPairAction*>(actor->GetActionModule()); }

class ObjectPairs : public PairTest {
protected:
    void SetUp() override {
        // The pair fixture's set-up with actors of this file's own classes: the pools
        // take their block sizes from the factory.
        ActionSystemTest::SetUp();
        Actors().SetActorFactory(&kObjectPairFactory);
        InitActionSystem();
        GameParameterBlocks::Create();
        SetActionWorld(&m_world);
        m_owner = MakeUnit(0, 3);
        ASSERT_NE(m_owner, nullptr);
        for (SAttackRecordView& r : m_records) r = SAttackRecordView{};
        for (std::uint32_t i = 0; i < 4; ++i) m_table[i] = &m_records[i];
        ActionOfObject(m_owner).m_table = m_table;
        ActionOfObject(m_owner).m_count = 4;
    }
    // An object of record i under a new pair of the kind.
    CVeskDataBase* Attach(std::int32_t kind, std::uint16_t record, CVeskDataBase* owner = nullptr) {
        CVeskDataBase* object = Object(50);
        EXPECT_NE(object, nullptr);
        if (object == nullptr) return nullptr;
        ActionOfObject(object).m_record = &m_records[record];
        CVeskPairBase* pair = Pairs().CreatePair(owner != nullptr ? owner : m_owner, object, kind);
        EXPECT_NE(pair, nullptr);
        pair->SetRecordTable(m_table, record, -1);
        pair->Init();
        m_lastPair = pair;
        return object;
    }
    std::vector<std::int32_t> Listed() const {
        std::vector<std::int32_t> ids;
        for (const std::int16_t id : m_owner->GetActionModule()->m_objectBook.objects) {
            if (id < 0) break;
            ids.push_back(id);
        }
        return ids;
    }
    static bool Removed(const CVeskDataBase* actor) { return actor->GetStatusModule()->TestState(actorstate::kRemoved); }

    CVeskDataBase* m_owner = nullptr;
    SAttackRecordView m_records[4];
    const SAttackRecordView* m_table[4] = {};
    CVeskPairBase* m_lastPair = nullptr;
};

TEST_F(ObjectPairs, TheCategoryLimitRemovesTheOldestObjectsOfTheCategory) {
    const struct {
        std::uint8_t limit;
        std::uint8_t category;
        std::uint32_t listed;     // after the third object
        bool firstRemoved;
    } cases[] = {
        {2, 4, 2, true},
        {1, 4, 1, true},
        // No limit: nothing is counted or listed.
        {0, 4, 0, false},
        // A negative category never limits.
        {2, 0xFF, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + " category " + std::to_string(c.category));
        m_records[0].turnRate = c.limit;
        m_records[0].objectGroup = c.category;
        CVeskDataBase* first = Attach(2, 0);
        CVeskDataBase* second = Attach(2, 0);
        CVeskDataBase* third = Attach(2, 0);
        EXPECT_EQ(Listed().size(), c.listed);
        EXPECT_EQ(Removed(first), c.firstRemoved);
        EXPECT_FALSE(Removed(third));
        if (c.listed > 0) {
            EXPECT_EQ(Listed().back(), third->GetStatusModule()->GetId());
        }
        if (c.limit == 2 && c.category == 4) {
            EXPECT_FALSE(Removed(second));
            const PairRemovalRequest* request = Pairs().GetRemovalRequest(0, 0);
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->actorId, first->GetStatusModule()->GetId());
            EXPECT_EQ(request->kindFilter, -1);
        }
        Pairs().ReleaseAllPairs();
        ClearAllActors();
        Pairs().ClearRequests();
        m_owner = MakeUnit(0, 3);
        ActionOfObject(m_owner).m_table = m_table;
        ActionOfObject(m_owner).m_count = 4;
    }
}

TEST_F(ObjectPairs, AnOtherCategoryAndAGoneObjectDoNotCount) {
    m_records[0].turnRate = 1;
    m_records[0].objectGroup = 4;
    m_records[1].objectGroup = 5;
    CVeskDataBase* other = Attach(2, 1);
    CVeskDataBase* gone = Attach(2, 0);
    // Listed by hand: the other category's record has no limit of its own.
    ASSERT_TRUE(AddObjectId(*m_owner->GetActionModule(), other->GetStatusModule()->GetId()));
    ActionOfObject(gone).m_record = nullptr;
    CVeskDataBase* next = Attach(2, 0);
    EXPECT_FALSE(Removed(other));
    EXPECT_FALSE(Removed(gone));
    EXPECT_FALSE(Removed(next));
}

TEST_F(ObjectPairs, TermTakesTheObjectOffTheListOnlyUnderALimit) {
    m_records[0].turnRate = 2;
    m_records[0].objectGroup = 4;
    CVeskDataBase* object = Attach(2, 0);
    ASSERT_EQ(Listed().size(), 1u);
    m_lastPair->Term();
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(Removed(object));

    m_records[1].turnRate = 0;
    m_records[1].objectGroup = 4;
    CVeskDataBase* loose = Attach(2, 1);
    ASSERT_TRUE(AddObjectId(*m_owner->GetActionModule(), loose->GetStatusModule()->GetId()));
    m_lastPair->Term();
    EXPECT_EQ(Listed().size(), 1u);
    EXPECT_TRUE(Removed(loose));
}

TEST_F(ObjectPairs, TheObjectRidesItsOwnerAndReportsItsSpeedAtTheOwnersRate) {
    const struct {
        float rate;
        float expectedX;
    } cases[] = {{1.0f, 30.0f}, {0.5f, 60.0f}, {0.0f, 30.0f}};
    for (const auto& c : cases) {
        CVeskDataBase* object = Attach(2, 0);
        m_owner->GetActionModule()->m_actionStep = c.rate;
        CVeskModulePositionBase* owner = m_owner->GetPositionModule();
        owner->m_position = {100.0f, 0.0f, 200.0f, 1.0f};
        m_lastPair->UpdateCollision();
        EXPECT_FLOAT_EQ(object->GetPositionModule()->GetPosition().x, 100.0f);
        EXPECT_FLOAT_EQ(object->GetPositionModule()->GetPosition().z, 200.0f);
        owner->m_position = {130.0f, 0.0f, 200.0f, 1.0f};
        m_lastPair->UpdateCollision();
        const Vector4 v = static_cast<CVeskModulePositionTrans*>(object->GetPositionModule())->GetLinearVelocity();
        EXPECT_FLOAT_EQ(v.x, c.expectedX) << c.rate;
        EXPECT_FLOAT_EQ(v.z, 0.0f);
    }
}

TEST_F(ObjectPairs, WithoutARecordTheRecordStepsDoNothing) {
    m_records[0].objectGroup = 4;
    m_records[0].flagsB = 1u << 13;
    CVeskDataBase* object = Attach(3, 0);
    // The index lies past the owner's table.
    ActionOfObject(m_owner).m_count = 0;
    object->GetPositionModule()->m_position = {5.0f, 6.0f, 7.0f, 1.0f};
    m_lastPair->Update();
    m_lastPair->UpdateCollision();
    m_lastPair->UpdateModelPhaseEnd();
    EXPECT_EQ(object->GetActionModule()->m_requestFlags, 0u);
    EXPECT_EQ(object->GetCollisionModule()->m_flags, 0u);
    m_lastPair->Term();
    EXPECT_TRUE(Removed(object));
}

TEST_F(ObjectPairs, AReturningObjectIsMarkedWithin100OfItsOwnersChest) {
    m_records[0].flagsB = 1u << 13;
    m_owner->GetPositionModule()->m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    // No model: the chest point stands 105 above the owner.
    for (const float distance : {99.0f, 100.0f, 101.0f}) {
        CVeskDataBase* object = Attach(5, 0);
        static_cast<CVeskModulePositionTrans*>(object->GetPositionModule())
            ->SetStartPosition({0.0f, 105.0f, distance, 1.0f});
        m_lastPair->UpdateModelPhaseEnd();
        EXPECT_EQ((object->GetActionModule()->m_requestFlags & 0x20u) != 0, distance <= 100.0f) << distance;
    }
}

TEST_F(ObjectPairs, TheSsKindsFlagTheirObjectsCollisionOnTheFirstFrameOnly) {
    m_records[0].flagsB = 1u;
    CVeskDataBase* object = Attach(3, 0);
    m_lastPair->UpdateCollision();
    EXPECT_EQ(object->GetCollisionModule()->m_flags, 2u);
    object->GetCollisionModule()->m_flags = 0;
    m_lastPair->UpdateCollision();
    EXPECT_EQ(object->GetCollisionModule()->m_flags, 0u);
}

TEST_F(ObjectPairs, AnSsAttackMarksItsObjectWhileTheOwnersNodeNamesItsKey) {
    m_records[0].group = 7;
    CVeskDataBase* object = Attach(3, 0);
    m_lastPair->Update();
    EXPECT_EQ(object->GetActionModule()->m_requestFlags & 8u, 0u);
    m_owner->GetActionModule()->m_objectBook.nodeKeys[3] = 7;
    m_lastPair->Update();
    EXPECT_NE(object->GetActionModule()->m_requestFlags & 8u, 0u);
    EXPECT_TRUE(object->GetStatusModule()->TestState(0x4000));
}

TEST_F(ObjectPairs, TheOwnersCategorySlotIsStoredInTheObject) {
    m_records[0].objectGroup = 2;
    m_records[3].dedupGroup = 2;
    CVeskDataBase* object = Attach(2, 0);
    m_lastPair->Update();
    EXPECT_EQ(object->GetActionModule()->m_requestFlags & 0x10u, 0u);
    m_owner->GetActionModule()->m_objectBook.categorySlots[5] = 3;
    m_lastPair->Update();
    EXPECT_NE(object->GetActionModule()->m_requestFlags & 0x10u, 0u);
    EXPECT_EQ(object->GetActionModule()->m_objectBook.storedRecordIndex, 3u);
}

TEST_F(ObjectPairs, AnObjectKeptAtItsSpawnerSitsAtTheTurnedOffset) {
    CVeskDataBase* spawner = MakeUnit(1, 4);
    spawner->GetPositionModule()->m_position = {1000.0f, 50.0f, 2000.0f, 1.0f};
    CVeskDataBase* object = Attach(19, 0, spawner);
    m_lastPair->UpdateCollision();
    const Vector4& at = object->GetPositionModule()->GetPosition();
    EXPECT_EQ(at.x, 1000.0f);
    EXPECT_EQ(at.y, 50.0f);
    EXPECT_EQ(at.z, 2000.0f);
    // A quarter turn takes +x to -z.
    m_records[0].launchOffset[0] = 10;
    spawner->GetPositionModule()->m_rotation.y = 1.5707964f;
    m_lastPair->UpdateCollision();
    EXPECT_NEAR(object->GetPositionModule()->GetPosition().x, 1000.0f, 1e-3f);
    EXPECT_NEAR(object->GetPositionModule()->GetPosition().z, 1990.0f, 1e-3f);
    EXPECT_EQ(object->GetPositionModule()->m_previousPosition.z, 2000.0f);
}

TEST_F(ObjectPairs, RemovingTheSpawnerRemovesItsObjectButNotTheOtherWayRound) {
    CVeskDataBase* spawner = MakeUnit(1, 4);
    CVeskDataBase* object = Attach(19, 0, spawner);
    Pairs().DropPairsOfActor(spawner);
    EXPECT_TRUE(Removed(object));

    CVeskDataBase* kept = Attach(19, 0, spawner);
    Pairs().DropPairsOfActor(kept);
    EXPECT_FALSE(Removed(spawner));
    EXPECT_EQ(Pairs().GetKindList(19)[0], nullptr);
}

TEST_F(ObjectPairs, AHitLinkNamesBothItsActorsEitherWay) {
    CVeskDataBase* a = MakeUnit(1, 4);
    CVeskDataBase* c = MakeUnit(1, 6);
    CVeskDataBase* object = Attach(20, 0, a);
    EXPECT_TRUE(Pairs().IsHitObjLinked(a, a));
    EXPECT_TRUE(Pairs().IsHitObjLinked(a, object));
    EXPECT_TRUE(Pairs().IsHitObjLinked(object, a));
    EXPECT_FALSE(Pairs().IsHitObjLinked(a, c));
    EXPECT_FALSE(Pairs().IsHitObjLinked(c, c));
    // Its end leaves the object alive.
    Pairs().DropPairsOfActor(a);
    EXPECT_FALSE(Removed(object));
    EXPECT_FALSE(Pairs().IsHitObjLinked(a, a));
}

} // namespace
