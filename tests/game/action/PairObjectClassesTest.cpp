// The pairs of attack objects: the per-owner category limit, placement on the owner
// and the velocity at the owner's rate, the returning test, the object kept at its
// spawner and removed with it, and the link a special action asks about; and the held
// humans: the hold counter, the release through a wall, the places beside an owner.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/core/PairHumanClasses.h"
#include "game/action/core/PairObjectClasses.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/PairWeaponClasses.h"
#include "game/action/model/MotionCartridge.h"
#include "game/data/Archive.h"
#include "game/data/MonsterFixData.h"
#include "tools/fixtures/ByteWriter.h"
#include "game/action/core/StateBits.h"
#include "tests/game/action/PairFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Answers the questions a pair puts to an action module from plain fields. With nothing set, an
// actor has no record table, no record, node flags 0 and no held motion, so a test states just
// what its case needs.
class ObjectPairAction : public PairTestAction {
public:
    // The count and the table are independent fields. A test can set the count to 0 and keep the
    // pointer, which puts record index 0 past the end of the table.
    const SAttackRecordView* const* GetParamTable(std::uint32_t* count) const override {
        *count = m_count;
        return m_table;
    }
    const SAttackRecordView* GetAttackRecord() const override { return m_record; }
    std::uint64_t GetNodeFlags() const override { return m_nodeFlags; }
    // The holder is the address of this module's field, not the motion itself, so it holds good as
    // long as the action module lives. An unset motion gives a null holder rather than a holder of
    // null.
    MotionHolder GetHeldMotion() const override { return m_heldMotion != nullptr ? &m_heldMotion : nullptr; }
    // The nodes are copied out even when the answer is false; it is the missing current node that
    // makes the answer false.
    bool GetPairedMotionNodes(SPairedMotionNodes* out) const override {
        *out = m_nodes;
        return m_nodes.current != nullptr;
    }
    SPairedMotionNodes m_nodes;
    std::uint64_t m_nodeFlags = 0;
    const fzgl::CMotionData2* m_heldMotion = nullptr;
    const SAttackRecordView* const* m_table = nullptr;
    std::uint32_t m_count = 0;
    const SAttackRecordView* m_record = nullptr;
};

// A model whose shown and kept flags a test sets, recording its alpha and parents. Its
// motion is applied only when a test says so: the pairs' model steps run before this
// frame's poses mark any model's motion applied.
class ObjectPairModel : public CVeskModuleModelBase {
public:
    bool IsMotionApplied() const override { return posed; }
    bool TestFlag1() const override { return shown; }
    bool TestFlag4() const override { return kept; }
    void SetAlpha(float value) override { alpha = value; }
    // A call with a null parent counts as an attachment too and sets the joint to -1. A count that
    // stays put across a detaching frame therefore shows that no such call was made.
    void AttachToParent(CVeskModuleModelBase* parent, std::int32_t joint) override {
        ++attachments;
        parentJoint = parent != nullptr ? joint : -1;
    }
    bool shown = false;
    bool posed = false;
    bool kept = false;
    // No case expects -1 from a pair that sets alpha, so it marks a weapon whose alpha was left
    // alone.
    float alpha = -1.0f;
    std::int32_t attachments = 0;
    std::int32_t parentJoint = -1;
};

// A motion module that records what it is told to play and answers a set frame.
class ObjectPairMotion : public CVeskModuleMotionBase {
public:
    // Clearing the played holder lets a test tell a stopped weapon from one that still plays its
    // last motion; the count tells one stop from repeated ones.
    void Reset() override {
        CVeskModuleMotionBase::Reset();
        ++resets;
        played = nullptr;
    }
    // Keeps the holder's address and not what it points to. The motion tests compare it with the
    // address of a field in a node entry, so the pair has to pass that field itself and not a
    // copy.
    void SetMotion(MotionHolder holder, float at, bool loop) override {
        played = holder;
        playedAt = at;
        looped = loop;
    }
    void SetInterpolation(MotionHolder holder, float at, float weight) override {
        blendTo = holder;
        blendAt = at;
        blendWeight = weight;
    }
    float GetFrame(bool /*blendAdjusted*/) const override { return frame; }
    float GetInterpolationWeight() const override { return weight; }

    std::int32_t resets = 0;
    MotionHolder played = nullptr;
    float playedAt = -1.0f;
    // Starts as true so that a false read later must have come from a SetMotion call.
    bool looped = true;
    MotionHolder blendTo = nullptr;
    float blendAt = -1.0f;
    float blendWeight = -1.0f;
    float frame = 0.0f;
    float weight = 0.0f;
};

using ObjectPairWeapon = CVeskDataTmpl<ObjectPairAction, CVeskModuleCollisionBase, PairTestInput, ObjectPairModel,
                                       ObjectPairMotion, CVeskModulePositionMot, CVeskModuleEffectBase,
                                       CVeskModuleBehaviorBase, CVeskModuleStatusWeaponCommon>;
using ObjectPairUnit = CVeskDataTmpl<ObjectPairAction, CVeskModuleCollisionBase, PairTestInput, ObjectPairModel,
                                     ObjectPairMotion, CVeskModulePositionMot, CVeskModuleEffectBase,
                                     CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;
using ObjectPairShot = CVeskDataTmpl<ObjectPairAction, CVeskModuleCollisionBase, PairTestInput, ObjectPairModel,
                                     CVeskModuleMotionBase, CVeskModulePositionTrans, CVeskModuleEffectBase,
                                     CVeskModuleBehaviorBase, CVeskModuleStatusObject>;

// An attack object that cuts with a weapon trail.
using ObjectPairTrailShot = CVeskDataTmpl<ObjectPairAction, CVeskModuleCollisionPoly, PairTestInput, ObjectPairModel,
                                          CVeskModuleMotionBase, CVeskModulePositionTrans, CVeskModuleEffectBase,
                                          CVeskModuleBehaviorBase, CVeskModuleStatusObject>;
// Lies outside both the unit range 0-23 and the weapon range 39-46, so the order of the kind
// checks below does not matter for it.
constexpr std::int32_t kTrailShotKind = 51;

bool IsObjectPairUnitKind(std::int32_t kind) { return kind >= 0 && kind <= 23; }
bool IsObjectPairWeaponKind(std::int32_t kind) { return kind >= 39 && kind <= 46; }
// Builds the actor in place in a block that the pool has sized with SizeOfObjectPairActor. Both
// functions must choose the same class for a kind, or the actor would not fit its block. A kind
// without a composition gives null, and a kind in none of the special groups becomes an
// ObjectPairShot.
CVeskDataBase* ConstructObjectPairActor(std::int32_t kind, void* block) {
    if (GetCompositionIndex(kind) < 0) return nullptr;
    if (IsObjectPairUnitKind(kind)) return new (block) ObjectPairUnit;
    if (IsObjectPairWeaponKind(kind)) return new (block) ObjectPairWeapon;
    if (kind == kTrailShotKind) return new (block) ObjectPairTrailShot;
    return new (block) ObjectPairShot;
}
// Has to mirror the choices of ConstructObjectPairActor. A class added there needs its size here
// as well; a kind without a composition has size 0.
std::size_t SizeOfObjectPairActor(std::int32_t kind) {
    if (GetCompositionIndex(kind) < 0) return 0;
    if (IsObjectPairWeaponKind(kind)) return sizeof(ObjectPairWeapon);
    if (kind == kTrailShotKind) return sizeof(ObjectPairTrailShot);
    return IsObjectPairUnitKind(kind) ? sizeof(ObjectPairUnit) : sizeof(ObjectPairShot);
}
const SActorFactory kObjectPairFactory = {&ConstructObjectPairActor, &SizeOfObjectPairActor};

// The cast is unchecked. It holds because the four compositions above all use ObjectPairAction as
// their action module, and it would break for an actor built by another factory.
ObjectPairAction& ActionOfObject(CVeskDataBase* actor) { return *static_cast<ObjectPairAction*>(actor->GetActionModule()); }

class ObjectPairs : public PairTest {
protected:
    void SetUp() override {
        // The pair fixture's set-up with actors of this file's own classes: the pools
        // take their block sizes from the factory.
        ActionSystemTest::SetUp();
        // Has to come before InitActionSystem, which sets up the pools from the sizes this factory
        // reports.
        Actors().SetActorFactory(&kObjectPairFactory);
        InitActionSystem();
        GameParameterBlocks::Create();
        // The parameter block is handed out as const; the cast lets a test write single values
        // into it, such as the radius and the angle of the side step.
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        SetActionWorld(&m_world);
        m_owner = MakeUnit(0, 3);
        ASSERT_NE(m_owner, nullptr);
        // Starting from cleared records means that a field a test does not mention is at its
        // default, so one test's limit or flag cannot be the reason for another's result.
        for (SAttackRecordView& r : m_records) r = SAttackRecordView{};
        for (std::uint32_t i = 0; i < 4; ++i) m_table[i] = &m_records[i];
        // The table is set on the owner's action module as well as on the pair, because record
        // steps also look at the owner's table and count. An owner made anew in a test has to be
        // given both again.
        ActionOfObject(m_owner).m_table = m_table;
        ActionOfObject(m_owner).m_count = 4;
    }
    // An object of record i under a new pair of the kind.
    CVeskDataBase* Attach(std::int32_t kind, std::uint16_t record, CVeskDataBase* owner = nullptr,
                          std::int32_t objectKind = 50) {
        CVeskDataBase* object = Object(objectKind);
        EXPECT_NE(object, nullptr);
        if (object == nullptr) return nullptr;
        // The object needs its record before Init runs: the category limit compares the records of
        // the objects already listed, and an object without one is not counted.
        ActionOfObject(object).m_record = &m_records[record];
        CVeskPairBase* pair = Pairs().CreatePair(owner != nullptr ? owner : m_owner, object, kind);
        EXPECT_NE(pair, nullptr);
        // The table and index go in before Init, since Init already acts on the record, by
        // applying the category limit and by listing the object.
        pair->SetRecordTable(m_table, record, -1);
        pair->Init();
        // Holds just the newest pair. After several calls of Attach, the steps a test runs through
        // m_lastPair reach the last object and leave the earlier ones alone.
        m_lastPair = pair;
        return object;
    }
    // Reads the owner's list up to the first negative id, which ends it. Ids are in order of
    // arrival, so the back is the newest object.
    std::vector<std::int32_t> Listed() const {
        std::vector<std::int32_t> ids;
        for (const std::int16_t id : m_owner->GetActionModule()->m_objectBook.objects) {
            if (id < 0) break;
            ids.push_back(id);
        }
        return ids;
    }
    // Removal is a state bit here. The actor's memory is still there after it, which is why the
    // tests can go on reading the modules of an object that was removed.
    static bool Removed(const CVeskDataBase* actor) { return actor->GetStatusModule()->TestState(actorstate::kRemoved); }

    CVeskDataBase* m_owner = nullptr;
    SAttackRecordView m_records[4];
    const SAttackRecordView* m_table[4] = {};
    CVeskPairBase* m_lastPair = nullptr;
};

// In the pair's record the limit is read from turnRate and the category from objectGroup. With
// limit 2 the third object pushes out the first and leaves two listed. With limit 1 the second
// pushes out the first and the third the second, leaving one.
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
        // The byte 0xFF is read as the signed value -1, which makes the category negative and
        // turns the limit off even though the limit itself is 2.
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
            // The removal is also left as a request that names the first object's id, with -1 as
            // its kind filter.
            const PairRemovalRequest* request = Pairs().GetRemovalRequest(0, 0);
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->actorId, first->GetStatusModule()->GetId());
            EXPECT_EQ(request->kindFilter, -1);
        }
        // Pairs go before the actors they point to, and the requests that name old ids go too, so
        // the next case starts empty. Clearing the actors takes the owner with it, hence the new
        // owner and its new table.
        Pairs().ReleaseAllPairs();
        ClearAllActors();
        Pairs().ClearRequests();
        m_owner = MakeUnit(0, 3);
        ActionOfObject(m_owner).m_table = m_table;
        ActionOfObject(m_owner).m_count = 4;
    }
}

// The limit is 1, so a single wrongly counted object would be enough to have something removed
// when the last one arrives.
TEST_F(ObjectPairs, AnOtherCategoryAndAGoneObjectDoNotCount) {
    m_records[0].turnRate = 1;
    m_records[0].objectGroup = 4;
    m_records[1].objectGroup = 5;
    CVeskDataBase* other = Attach(2, 1);
    CVeskDataBase* gone = Attach(2, 0);
    // Listed by hand: the other category's record has no limit of its own.
    ASSERT_TRUE(AddObjectId(*m_owner->GetActionModule(), other->GetStatusModule()->GetId()));
    // Without a record the listed object has no category to compare. It stays on the list but does
    // not use up the limit of 1, so the next object removes nothing.
    ActionOfObject(gone).m_record = nullptr;
    CVeskDataBase* next = Attach(2, 0);
    EXPECT_FALSE(Removed(other));
    EXPECT_FALSE(Removed(gone));
    EXPECT_FALSE(Removed(next));
}

// Term removes the object in both halves; what differs is the list. With limit 2 the id is taken
// off, while with limit 0 the pair did not list the object and so leaves an id that was added by
// hand.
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
    // The last pair is now that of the second object; the first pair has already been ended above.
    m_lastPair->Term();
    EXPECT_EQ(Listed().size(), 1u);
    EXPECT_TRUE(Removed(loose));
}

// The move of 30 along x is divided by the owner's rate: 30 / 1 is 30 and 30 / 0.5 is 60. A rate
// of 0 cannot be divided by, and the plain move of 30 is reported instead.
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
        // This first step seats the object at x 100. The velocity after the second step is then
        // the move from 100 to 130, whatever place the object was created at.
        m_lastPair->UpdateCollision();
        EXPECT_FLOAT_EQ(object->GetPositionModule()->GetPosition().x, 100.0f);
        EXPECT_FLOAT_EQ(object->GetPositionModule()->GetPosition().z, 200.0f);
        owner->m_position = {130.0f, 0.0f, 200.0f, 1.0f};
        m_lastPair->UpdateCollision();
        // The cast holds for object kind 50, which the factory builds with
        // CVeskModulePositionTrans.
        const Vector4 v = static_cast<CVeskModulePositionTrans*>(object->GetPositionModule())->GetLinearVelocity();
        EXPECT_FLOAT_EQ(v.x, c.expectedX) << c.rate;
        EXPECT_FLOAT_EQ(v.z, 0.0f);
    }
}

// Side 1 stands at 90 degrees on a circle of radius 50: 50 x sin 90 is 50 along x and 50 x cos 90
// is 0 along z, so x is 150. Side 2 is its mirror image at x 50. Sides 0 and 3 give no offset.
TEST_F(ObjectPairs, ASideStepPutsTheObjectOnTheCommonCircleBesideItsPlace) {
    m_common[265] = 50; // radius
    m_common[266] = 90; // degrees off the owner's yaw
    m_owner->GetPositionModule()->m_position = {100.0f, 0.0f, 200.0f, 1.0f};
    const struct {
        std::int8_t side;
        float x, z;
    } cases[] = {{0, 100.0f, 200.0f}, {1, 150.0f, 200.0f}, {2, 50.0f, 200.0f}, {3, 100.0f, 200.0f}};
    for (const auto& c : cases) {
        CVeskDataBase* object = Attach(2, 0);
        // Set after Init, because the side is read when UpdateCollision places the object.
        object->GetActionModule()->m_objectBook.sideStep = c.side;
        m_lastPair->UpdateCollision();
        const Vector4 at = object->GetPositionModule()->GetPosition();
        // The sine and cosine are not exact in floats, so x and z get a tolerance. The height
        // takes no part in the turn and is compared exactly.
        EXPECT_NEAR(at.x, c.x, 1e-3f) << int{c.side};
        EXPECT_NEAR(at.z, c.z, 1e-3f) << int{c.side};
        EXPECT_EQ(at.y, 0.0f);
    }
}

// The hit scale is stored in tenths: 15 gives 1.5. A stored 0 gives a scale of 0 and does not fall
// back to 1.
TEST_F(ObjectPairs, ACarriedShapeTakesItsOwnersWeaponAndItsHitScale) {
    m_records[0].shapeKind = 3;
    m_records[0].hitSound.category = 1u << 8; // weapon slot 1
    const struct {
        std::uint8_t tenths;
        float scale;
    } cases[] = {{10, 1.0f}, {15, 1.5f}, {0, 0.0f}};
    for (const auto& c : cases) {
        m_records[0].hitScaleTenths = c.tenths;
        // This kind is needed here because the cast below is valid only for an object built with
        // CVeskModuleCollisionPoly.
        CVeskDataBase* object = Attach(2, 0, nullptr, kTrailShotKind);
        auto* trail = static_cast<CVeskModuleCollisionPoly*>(object->GetCollisionModule());
        // The test owner's unit has no equipment: its weapon entry reads none.
        EXPECT_EQ(trail->m_weaponId, 0xFFFFFFFFu);
        // A value other than 0, so that the 0 expected after the step shows that UpdateCollision
        // resets the angle.
        trail->m_turnAngle = 0.5f;
        m_lastPair->UpdateCollision();
        EXPECT_EQ(trail->m_lengthScale, c.scale) << int{c.tenths};
        EXPECT_EQ(trail->m_turnAngle, 0.0f);
    }
    // Another shape keeps the trail's own values.
    m_records[0].shapeKind = 0;
    CVeskDataBase* object = Attach(2, 0, nullptr, kTrailShotKind);
    auto* trail = static_cast<CVeskModuleCollisionPoly*>(object->GetCollisionModule());
    // Written after Init, so the 7 read at the end shows that UpdateCollision leaves the weapon
    // alone for this shape, just as it leaves the length scale at 1.
    trail->m_weaponId = 7;
    m_lastPair->UpdateCollision();
    EXPECT_EQ(trail->m_lengthScale, 1.0f);
    EXPECT_EQ(trail->m_weaponId, 7u);
}

TEST_F(ObjectPairs, AnObjectOfFlag37TurnsAsItsPlacement) {
    m_records[0].flagsA = std::uint64_t{1} << 37;
    CVeskModulePositionBase* owner = m_owner->GetPositionModule();
    owner->m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    // A yaw of 0.5 about y and nothing else. The sign of the resulting angle is not fixed by this
    // test, which compares its absolute value.
    owner->m_rotation = {0.0f, 0.5f, 0.0f, 0.0f};
    CVeskDataBase* object = Attach(2, 0);
    m_lastPair->UpdateCollision();
    // The placement is the owner's yaw alone.
    const Vector4 r = object->GetPositionModule()->m_rotation;
    EXPECT_NEAR(r.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(r.y), 0.5f, 1e-5f);
    EXPECT_NEAR(r.z, 0.0f, 1e-5f);
    EXPECT_EQ(r.w, 1.0f);
    // With turning bytes the object's own turn comes first: a quarter turn about x
    // stays a quarter turn about x beside the yaw.
    m_records[0].spin[0] = 1;
    object->GetPositionModule()->m_rotation = {1.5707964f, 0.0f, 0.0f, 0.0f};
    m_lastPair->UpdateCollision();
    EXPECT_NEAR(std::fabs(object->GetPositionModule()->m_rotation.x), 1.5707964f, 1e-3f);
    // Without the flag the rotation is left to the object.
    m_records[0].flagsA = 0;
    // The comparison below is exact, which holds only if nothing recomputes the rotation; a trip
    // through a matrix and back could change the last digits.
    object->GetPositionModule()->m_rotation = {0.25f, 0.0f, 0.0f, 0.0f};
    m_lastPair->UpdateCollision();
    EXPECT_EQ(object->GetPositionModule()->m_rotation.x, 0.25f);
}

// The category and the flag are set so that the steps would have something to do if they found the
// record. The pair itself was given the table, yet the owner's count of 0 is enough to make them
// skip it. Term needs no record and still removes the object.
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

// The object and the chest point share x 0 and height 105, so the distance is z alone. The limit
// is inclusive: 100 is marked with request flag 0x20 and 101 is not.
TEST_F(ObjectPairs, AReturningObjectIsMarkedWithin100OfItsOwnersChest) {
    m_records[0].flagsB = 1u << 13;
    m_owner->GetPositionModule()->m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    // No model: the chest point stands 105 above the owner.
    for (const float distance : {99.0f, 100.0f, 101.0f}) {
        CVeskDataBase* object = Attach(5, 0);
        // The start position gives the object its distance directly; the phase-end step is the one
        // that measures it and sets the flag.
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
    // Cleared by hand so that the second step would show if it set the flag again. The pair
    // remembers that its first frame is over and leaves the flags at 0.
    object->GetCollisionModule()->m_flags = 0;
    m_lastPair->UpdateCollision();
    EXPECT_EQ(object->GetCollisionModule()->m_flags, 0u);
}

// The key is the record's group, 7. It is put in slot 3 of the owner's node keys, so the pair has
// to look past the first slots to find it. A match sets request flag 8 and state 0x4000 on the
// object, not on the owner.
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

// A category slot holds a record index, not a category. Slot 5 names record 3, whose dedupGroup 2
// equals the objectGroup 2 of the object's own record, so the object gets request flag 0x10 and
// index 3 is stored.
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
    // The spawner has no record table of its own, since only the fixture's owner was given one.
    // The launch offset used below therefore does not come from the spawner's GetParamTable.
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
    // The step before this one left the object at z 2000, and that place is kept as the previous
    // position when it moves to 1990.
    EXPECT_EQ(object->GetPositionModule()->m_previousPosition.z, 2000.0f);
}

// DropPairsOfActor ends the pair from either side, but its end removes only the second actor.
// Dropping the spawner's pairs does not mark the spawner itself, so it can take a second object
// here.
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

// The order of the two actors does not matter, and naming one actor twice asks whether it has a
// link at all: true for the linked one, false for the one without a pair. Unlike kinds 2 and 19,
// the end of a kind 20 pair does not remove its object.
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

class SideWorld : public PairTestWorld {
public:
    // Puts actor 4 on side 1 and any other actor on side 0, which sets the rival apart from the
    // fixture's owner.
    std::int32_t GetSideOfUnit(std::uint32_t actor) const override { return actor == 4 ? 1 : 0; }
};

// All three pairs have the same first actor, so the side cannot come from the pair. It comes from
// the owner bound in each object's status: one is bound to the owner, one to the rival, and the
// third to nobody, so one of three is listed.
TEST_F(ObjectPairs, TheAttackObjectsOfASideAreThoseWhoseOwnerStandsOnIt) {
    SideWorld world;
    SetActionWorld(&world);
    CVeskDataBase* rival = MakeUnit(1, 4);
    CVeskDataBase* own = Attach(2, 0);
    CVeskDataBase* theirs = Attach(3, 0);
    CVeskDataBase* orphan = Attach(5, 0);
    static_cast<CVeskModuleStatusObject*>(own->GetStatusModule())->BindOwnerActor(m_owner);
    static_cast<CVeskModuleStatusObject*>(theirs->GetStatusModule())->BindOwnerActor(rival);
    std::int32_t ids[4] = {-1, -1, -1, -1};
    ASSERT_EQ(Pairs().ListAttackActorsOfSide(m_owner, ids, 4), 1u);
    EXPECT_EQ(ids[0], own->GetStatusModule()->GetId());
    // Without the side filter the three objects are found, the unbound one included. The array has
    // room for 4, so the count is not cut short by it.
    EXPECT_EQ(Pairs().ListAttackActors(m_owner, ids, 4), 3u);
    EXPECT_NE(orphan, nullptr);
    // The world set above is a local of this test. The fixture's world goes back in so that the
    // later tear-down does not use one that is gone.
    SetActionWorld(&m_world);
}

// --- held humans ---

class HumanPairs : public ObjectPairs {
protected:
    // The first actor is the holder for kind 1, but for kind 18 it is an object whose bound owner
    // is the holder. Init is called by hand because the pair is created directly and not through a
    // request.
    CVeskPairBase* Hold(std::int32_t kind, CVeskDataBase* first, CVeskDataBase* held) {
        CVeskPairBase* pair = Pairs().CreatePair(first, held, kind);
        EXPECT_NE(pair, nullptr);
        if (pair != nullptr) pair->Init();
        return pair;
    }
    // Attribute 27 is what a pair reads to tell whether the held actor is still in its held node.
    // Without it a hold counts as over.
    static void SetHeld(CVeskDataBase* actor, bool held) { ActionOfObject(actor).m_attributes.set(27, held); }
};

// Starting from 2, the end of the hold lowers the counter to 1 and the drop lowers it to 0.
// Starting from 1, the first release reaches 0 and the second leaves it there instead of wrapping
// the count.
TEST_F(HumanPairs, AHoldLastsWhileTheHolderHoldsAndTheCounterNeverGoesBelow0) {
    for (const std::uint32_t start : {2u, 1u}) {
        CVeskDataBase* held = MakeUnit(1, 4);
        SetHeld(held, true);
        CVeskPairBase* pair = Hold(1, m_owner, held);
        auto& holder = ActionOfObject(m_owner);
        holder.m_objectBook.holdCount = start;
        holder.m_nodeFlags = 8;
        // Not before its first whole frame.
        holder.m_nodeFlags = 0;
        // The holder's flag is already clear, which would end the hold, but the answer stays false
        // until MarkFrameDone has been called once.
        EXPECT_FALSE(pair->IsFinished());
        pair->MarkFrameDone();
        holder.m_nodeFlags = 8;
        EXPECT_FALSE(pair->IsFinished());
        // Bit 0 lies outside the bits a release clears. It is set here and in the state below to
        // show that the release takes off its own bits and leaves others as they were.
        held->GetActionModule()->m_requestFlags = 0x0C007880u | 1u;
        held->GetStatusModule()->SetState(0x29000 | 1u);
        holder.m_nodeFlags = 0;
        // IsFinished is more than a query: when it finds the hold over while the held node still
        // holds, it also carries out the release. The counter and flags checked next have changed
        // because of this call, so calling it again is not free of effect.
        EXPECT_TRUE(pair->IsFinished());
        EXPECT_EQ(holder.m_objectBook.holdCount, start - 1);
        EXPECT_EQ(held->GetActionModule()->m_requestFlags, 1u);
        EXPECT_EQ(held->GetStatusModule()->GetState() & 0x29001u, 1u);
        // Ended while the held node still holds: released once more.
        Pairs().DropPairsOfActor(held);
        EXPECT_EQ(holder.m_objectBook.holdCount, 0u) << start;
        // This clears the owner along with the held actor, so a new owner is made for the next
        // start value. It gets no record table, which the hold does not need.
        ClearAllActors();
        m_owner = MakeUnit(0, 3);
    }
}

TEST_F(HumanPairs, AHoldWithoutTheHeldNodeEndsAtOnceAndAnImmediateReleaseWaits) {
    CVeskDataBase* held = MakeUnit(1, 4);
    CVeskPairBase* pair = Hold(1, m_owner, held);
    ActionOfObject(m_owner).m_objectBook.holdCount = 1;
    pair->MarkFrameDone();
    // The held actor does not have attribute 27, so the pair is over but nothing is released: the
    // holder's counter stays at 1.
    EXPECT_TRUE(pair->IsFinished());
    EXPECT_EQ(ActionOfObject(m_owner).m_objectBook.holdCount, 1u);
    // A release asked for by the held actor does not end the pair by itself.
    SetHeld(held, true);
    ActionOfObject(m_owner).m_nodeFlags = 8;
    // Bit 27 of the request flags asks for the release, and BeginFrame answers it by lowering the
    // counter from 1 to 0. The holder's flag 8 and the held attribute are still set, so the pair
    // goes on.
    held->GetActionModule()->m_requestFlags = std::uint64_t{1} << 27;
    pair->BeginFrame();
    EXPECT_EQ(ActionOfObject(m_owner).m_objectBook.holdCount, 0u);
    EXPECT_FALSE(pair->IsFinished());
}

// The clock is set to the holder's rate and not advanced by it: from 7 it becomes 0.25, not 7.25.
// While the holder has no held motion, the clock keeps its 7.
TEST_F(HumanPairs, TheHeldClockTakesTheHoldersRateOnlyWhileItsNodeHasAMotion) {
    CVeskDataBase* held = MakeUnit(1, 4);
    CVeskPairBase* pair = Hold(1, m_owner, held);
    m_owner->GetActionModule()->m_actionStep = 0.25f;
    held->GetActionModule()->m_actionClock = 7.0f;
    pair->BeginFrame();
    EXPECT_EQ(held->GetActionModule()->m_actionClock, 7.0f);
    static const int kSomeMotion = 0;
    // Only a non-null address is needed here, because GetHeldMotion answers null for as long as
    // the field is null. The int is static so that the address outlives the calls.
    ActionOfObject(m_owner).m_heldMotion = reinterpret_cast<const fzgl::CMotionData2*>(&kSomeMotion);
    pair->BeginFrame();
    EXPECT_EQ(held->GetActionModule()->m_actionClock, 0.25f);
}

class WallStage : public IActionStage {
public:
    // Reports a hit for any sweep of radius 50 while the wall is up, wherever the sweep runs, and
    // leaves the two output vectors untouched. A release that swept with another radius would find
    // no wall.
    bool StageCollisionSweep(const Vector4&, const Vector4&, float radius, Vector4*, Vector4*) const override {
        return wall && radius == 50.0f;
    }
    bool wall = false;
};

// Without a wall the held actor stays where it was, at height 20. With one it keeps its x and z
// but takes the holder's height of 300.
TEST_F(HumanPairs, AReleaseThroughAWallKeepsTheHeldPlaceAtTheHoldersHeight) {
    WallStage stage;
    SetActionStage(&stage);
    for (const bool wall : {false, true}) {
        stage.wall = wall;
        CVeskDataBase* held = MakeUnit(1, wall ? 5 : 4);
        ASSERT_NE(held, nullptr);
        m_owner->GetPositionModule()->m_position = {0.0f, 300.0f, 0.0f, 1.0f};
        held->GetPositionModule()->m_position = {100.0f, 20.0f, 150.0f, 1.0f};
        // Release belongs to the concrete class, so the pair is cast to the class that kind 1
        // creates.
        auto* pair = static_cast<CVeskPairLv1PairHuman*>(Hold(1, m_owner, held));
        pair->Release();
        const Vector4& at = held->GetPositionModule()->GetPosition();
        EXPECT_EQ(at.x, 100.0f);
        EXPECT_EQ(at.y, wall ? 300.0f : 20.0f);
        EXPECT_EQ(at.z, 150.0f);
        Pairs().ReleasePair(pair);
    }
    // The stage is a local of this test and must not stay registered after it ends.
    SetActionStage(nullptr);
}

// Byte 0xFE is -2 as a signed value and widens to 0xFFFFFFFE, so that value matches while the
// plain 0xFE does not. Before a table is set there is no record, and not even 0 matches.
TEST_F(HumanPairs, TheRecordValueIsItsSignedByte122) {
    std::uint8_t record[192] = {};
    record[122] = 0xFE;
    const std::uint8_t* table[] = {nullptr, record};
    CVeskPairBase* pair = Hold(1, m_owner, MakeUnit(1, 4));
    EXPECT_FALSE(pair->MatchesRecordValue(0));
    pair->SetRecordTable(table, 1, -1);
    EXPECT_TRUE(pair->MatchesRecordValue(0xFFFFFFFEu));
    EXPECT_FALSE(pair->MatchesRecordValue(0xFEu));
}

class AttachedHumans : public HumanPairs {
protected:
    void SetUp() override {
        HumanPairs::SetUp();
        m_owner->GetPositionModule()->m_position = {1000.0f, 40.0f, 2000.0f, 1.0f};
        m_object = Object(50);
        ASSERT_NE(m_object, nullptr);
        // The pair of kind 18 is made with the object but works with this bound owner: the
        // placement, the hold counter and the question of who is involved go through it.
        static_cast<CVeskModuleStatusObject*>(m_object->GetStatusModule())->BindOwnerActor(m_owner);
        m_held = MakeUnit(1, 4);
    }
    CVeskDataBase* m_object = nullptr;
    CVeskDataBase* m_held = nullptr;
};

// From number 2 on, each step adds 45 degrees on a circle of radius 50, with 0 degrees along +z: 2
// is 45, 3 is 90, and 9 comes round to 0 again, 10 to 45. Numbers 0 and 1 stand on the owner
// itself.
TEST_F(AttachedHumans, TheHeldHumanStandsAtItsOwnerOrBesideItByItsPositionNumber) {
    const float s = 35.355339f; // 50 x sin 45 degrees
    const struct {
        std::int16_t number;
        float dx;
        float dz;
    } cases[] = {{0, 0.0f, 0.0f}, {1, 0.0f, 0.0f}, {9, 0.0f, 50.0f}, {2, s, s}, {10, s, s}, {3, 50.0f, 0.0f}};
    for (const auto& c : cases) {
        CVeskPairBase* pair = Hold(18, m_object, m_held);
        pair->SetShortParam(c.number);
        // Many frames in a row: the place never walks off.
        for (int frame = 0; frame < 100; ++frame) pair->UpdateModelPhaseEnd();
        const Vector4& at = m_held->GetPositionModule()->GetPosition();
        EXPECT_NEAR(at.x, 1000.0f + c.dx, 1e-3f) << c.number;
        EXPECT_EQ(at.y, 40.0f);
        EXPECT_NEAR(at.z, 2000.0f + c.dz, 1e-3f) << c.number;
        Pairs().ReleasePair(pair);
    }
}

// The pair was created from the object and the held unit, yet it also names the owner it finds
// through the object. Dropping the owner's pairs therefore ends it, although the owner is neither
// of its two actors.
TEST_F(AttachedHumans, TheOwnerDrivesTheHoldAndIsNamedByThePair) {
    SetHeld(m_held, true);
    CVeskPairBase* pair = Hold(18, m_object, m_held);
    EXPECT_TRUE(m_held->GetStatusModule()->TestState(std::uint64_t{1} << 19));
    EXPECT_TRUE(pair->Involves(m_owner));
    EXPECT_TRUE(pair->Involves(m_object));
    auto& owner = ActionOfObject(m_owner);
    // A count of 2 makes both releases visible: a single one would leave 1 behind.
    owner.m_objectBook.holdCount = 2;
    owner.m_nodeFlags = 8;
    pair->MarkFrameDone();
    EXPECT_FALSE(pair->IsFinished());
    // Ended from outside while held: released twice, the owner's counter to 0.
    Pairs().DropPairsOfActor(m_owner);
    EXPECT_EQ(owner.m_objectBook.holdCount, 0u);
    EXPECT_EQ(Pairs().GetKindList(18)[0], nullptr);
}

// With no owner handle the pair is finished at once, even though MarkFrameDone was not called. No
// holder can be found to release from, so the former owner's counter keeps its 1.
TEST_F(AttachedHumans, WithoutAnOwnerTheHoldIsOver) {
    static_cast<CVeskModuleStatusObject*>(m_object->GetStatusModule())->m_owner = kNoActorHandle;
    SetHeld(m_held, true);
    CVeskPairBase* pair = Hold(18, m_object, m_held);
    EXPECT_FALSE(pair->Involves(m_owner));
    ActionOfObject(m_owner).m_objectBook.holdCount = 1;
    EXPECT_TRUE(pair->IsFinished());
    EXPECT_EQ(ActionOfObject(m_owner).m_objectBook.holdCount, 1u);
    // Placement asks for the owner and does nothing.
    m_held->GetPositionModule()->m_position = {5.0f, 6.0f, 7.0f, 1.0f};
    pair->UpdateModelPhaseEnd();
    EXPECT_EQ(m_held->GetPositionModule()->GetPosition().x, 5.0f);
}

// --- weapons on their bearers ---

template <class Table>
bool ReadWeaponPairRecord(fixtures::Bytes bytes) {
    // The bytes were taken by value, so the buffer lives through the read. A record with an id
    // that is already in the table replaces the old one, which later fixtures use to change a
    // weapon set; a negative result means that the read failed.
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    return Table::GetInstance()->ReadOneInsertOrReplace(ar) >= 0;
}

// Weapon set 2: entry 0 names parts record 9 under column value 7, entry 1 the same
// parts under column 8; parts record 9 hangs its weapon on joint 5. The equipment
// record names set 2 second (weapon index 1).
class WeaponPairs : public ObjectPairs {
protected:
    void SetUp() override {
        ObjectPairs::SetUp();
        CAllBukataData::Create();
        CAllBukataPartsData::Create();
        fixtures::ByteWriter set;
        // The first byte is the set's id, followed by four pairs of parts number and column value.
        // The value 255 marks the two entries that are not in use.
        set.U8(2).U8(9).U8(7).U8(9).U8(8).U8(255).U8(255).U8(255).U8(255);
        ASSERT_TRUE(ReadWeaponPairRecord<CAllBukataData>(set.Take()));
        fixtures::ByteWriter parts;
        parts.Fill(12).U8(9).U8(0).U8(5).U8(0).U8(0).U8(0);
        ASSERT_TRUE(ReadWeaponPairRecord<CAllBukataPartsData>(parts.Take()));
        // 255 means none, so the bearer starts without weapons or an alpha override, and index 1
        // is then the only weapon it has.
        for (std::uint8_t& b : m_equipment) b = 255;
        m_equipment[1] = 2;
    }
    // The two weapon tables are shared instances, so they are destroyed here and not left for the
    // next test.
    void TearDown() override {
        CAllBukataPartsData::Destroy();
        CAllBukataData::Destroy();
        ObjectPairs::TearDown();
    }
    CVeskPairLv1AttachWeapon* Carry(std::int8_t index, std::int8_t variant, std::int32_t kind = 41) {
        S_VESK_SPAWN_REQUEST request;
        request.kind = kind;
        request.id = Actors().AllocateActorId(kind);
        // With this the weapon is created without being initialized. Its set-up is left to the
        // pair's Init, which knows the weapon's records, and a weapon whose records are missing
        // stays uninitialized.
        request.setupOnly = 1;
        m_weapon = Actors().CreateFromSpawnRequest(request);
        EXPECT_NE(m_weapon, nullptr);
        auto* pair = static_cast<CVeskPairLv1AttachWeapon*>(Pairs().CreatePair(m_owner, m_weapon, 0));
        EXPECT_NE(pair, nullptr);
        // The equipment record, weapon index and variant have to be set before Init, because Init
        // looks up the set and the parts through them.
        pair->SetAttachment(m_equipment, index, variant);
        pair->Init();
        return pair;
    }
    // These four read the actor that m_weapon or m_owner points to now, so after another Carry the
    // weapon's model and motion are those of the new weapon. The casts hold because units and
    // weapons share the same model and motion classes here.
    ObjectPairModel& WeaponModel() { return *static_cast<ObjectPairModel*>(m_weapon->GetModelModule()); }
    ObjectPairModel& BearerModel() { return *static_cast<ObjectPairModel*>(m_owner->GetModelModule()); }
    ObjectPairMotion& WeaponMotion() { return *static_cast<ObjectPairMotion*>(m_weapon->GetMotionModule()); }
    ObjectPairMotion& BearerMotion() { return *static_cast<ObjectPairMotion*>(m_owner->GetMotionModule()); }

    std::uint8_t m_equipment[32] = {};
    CVeskDataBase* m_weapon = nullptr;
};

// Variant 0 picks entry 0 of set 2, so the weapon is known under column 7 and not under 8,
// although the set names the same parts there. A search by part also compares the joint: 5 matches
// and 4 does not. The rate of 0.5 is copied from the bearer during Init.
TEST_F(WeaponPairs, TheWeaponTakesItsSetUpAndIsFoundByColumnAndPart) {
    m_owner->GetActionModule()->m_actionStep = 0.5f;
    CVeskPairLv1AttachWeapon* pair = Carry(1, 0);
    ASSERT_TRUE(m_weapon->IsInitialized());
    const auto& status = *static_cast<const CVeskModuleStatusWeaponCommon*>(m_weapon->GetStatusModule());
    EXPECT_EQ(status.m_bukataId, 2);
    EXPECT_EQ(status.m_attachId, 5);
    EXPECT_TRUE(m_weapon->GetStatusModule()->TestState(0x1000));
    EXPECT_EQ(m_weapon->GetActionModule()->m_actionStep, 0.5f);
    EXPECT_EQ(pair->GetPartValue(), 5);
    const std::int32_t id = m_weapon->GetStatusModule()->GetId();
    EXPECT_EQ(Pairs().FindWeaponActorByColumn(m_owner, 7), id);
    EXPECT_EQ(Pairs().FindWeaponActorByColumn(m_owner, 8), -1);
    EXPECT_EQ(Pairs().FindWeaponActorByPart(m_owner, 7, 5), id);
    EXPECT_EQ(Pairs().FindWeaponActorByPart(m_owner, 7, 4), -1);
    EXPECT_EQ(pair->GetAttachEntry(), m_equipment + 22);
    // Its end removes the weapon.
    Pairs().DropPairsOfActor(m_owner);
    EXPECT_TRUE(Removed(m_weapon));
}

// The two failures differ. Variant 4 is past the set's four entries and reads column 255, which
// still matches a question for 255. A weapon index out of range has no set to read, and then not
// even 255 matches.
TEST_F(WeaponPairs, AVariantOrWeaponIndexOutsideItsRangeReads255) {
    CVeskPairLv1AttachWeapon* pair = Carry(1, 4);
    EXPECT_TRUE(pair->MatchesBukataColumn(255));
    EXPECT_FALSE(pair->MatchesBukataColumn(7));
    // No parts record: no set-up, and the frame steps leave the weapon alone.
    EXPECT_FALSE(m_weapon->IsInitialized());
    BearerModel().shown = true;
    pair->Update();
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(WeaponModel().alpha, -1.0f);
    EXPECT_EQ(WeaponModel().attachments, 0);
    // A weapon without records does not end its pair; the pair stays in the list of kind 0 until
    // it is ended.
    EXPECT_NE(Pairs().GetKindList(0)[0], nullptr);
    pair->Term();
    EXPECT_TRUE(Removed(m_weapon));

    CVeskPairLv1AttachWeapon* outside = Carry(2, 0);
    EXPECT_EQ(outside->GetBukataId(), 255);
    EXPECT_FALSE(outside->MatchesBukataColumn(255));
    EXPECT_EQ(outside->GetAttachEntry(), nullptr);
    EXPECT_EQ(Pairs().FindWeaponActorByColumn(m_owner, 7), -1);
    outside->SetAttachObject(nullptr);
    // Index 1 is valid again, so it is the missing equipment record alone that gives 255 here.
    outside->m_weaponIndex = 1;
    EXPECT_EQ(outside->GetBukataId(), 255);
}

// Bytes 9 and 10 of the equipment name a column and an alpha in tenths. For the weapon's column 7,
// 5 tenths give 0.5 and 10 give 1. Another column or 255 does not concern this weapon, whose alpha
// is then set to 1 and not left at its starting value.
TEST_F(WeaponPairs, TheAlphaOverrideAppliesToItsColumnBelowFull) {
    const struct {
        std::uint8_t column;
        std::uint8_t tenths;
        float alpha;
    } cases[] = {{7, 5, 0.5f}, {7, 10, 1.0f}, {8, 5, 1.0f}, {255, 5, 1.0f}};
    for (const auto& c : cases) {
        m_equipment[9] = c.column;
        m_equipment[10] = c.tenths;
        CVeskPairLv1AttachWeapon* pair = Carry(1, 0);
        pair->Update();
        EXPECT_EQ(WeaponModel().alpha, c.alpha) << int{c.column} << " " << int{c.tenths};
        Pairs().DropPairsOfActor(m_weapon);
    }
}

TEST_F(WeaponPairs, TheAttachedBitFollowsTheBearersShownAndKeptFlags) {
    CVeskPairLv1AttachWeapon* pair = Carry(1, 0);
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(WeaponModel().attachments, 0);
    BearerModel().shown = true;
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(WeaponModel().attachments, 1);
    EXPECT_EQ(WeaponModel().parentJoint, 5);
    EXPECT_NE(pair->m_flags & CVeskPairLv1AttachWeapon::kModelAttached, 0u);
    // Hidden but kept: attached again only while the weapon's own model is shown.
    BearerModel().shown = false;
    BearerModel().kept = true;
    // The bearer is kept but the weapon's own model is hidden, so the count stays at 1. Once the
    // weapon is shown, the same step attaches it again and the count goes to 2.
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(WeaponModel().attachments, 1);
    WeaponModel().shown = true;
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(WeaponModel().attachments, 2);
    // Neither shown nor kept: detached, and attached on the first frame it shows again.
    BearerModel().kept = false;
    // Detaching clears the pair's bit without a call to AttachToParent: the count is still 2 here,
    // and the next attachment makes it 3.
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(pair->m_flags & CVeskPairLv1AttachWeapon::kModelAttached, 0u);
    BearerModel().shown = true;
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(WeaponModel().attachments, 3);
}

TEST_F(WeaponPairs, ARecordHandedOverKeepsTheWeaponIndexAndVariant) {
    CVeskPairLv1AttachWeapon* pair = Carry(1, 1);
    std::uint8_t other[32] = {};
    other[1] = 2;
    // Index 0 is not this weapon's index, so the call leaves its record alone; the same call with
    // index 1 reaches it.
    Pairs().RebindAttachment(m_owner->GetStatusModule()->GetId(), 0, other);
    EXPECT_EQ(pair->m_attach, m_equipment);
    Pairs().RebindAttachment(m_owner->GetStatusModule()->GetId(), 1, other);
    // The pair keeps the pointer it is given and not a copy of the bytes, so an equipment record
    // has to live as long as the pairs that use it.
    EXPECT_EQ(pair->m_attach, other);
    EXPECT_EQ(pair->m_weaponIndex, 1);
    EXPECT_EQ(pair->m_variant, 1);
    Pairs().SetWeaponAttachObject(m_owner, m_equipment, 1);
    EXPECT_EQ(pair->m_attach, m_equipment);
}

// A world whose units carry weapon model 3 of their own.
class OwnWeaponModelWorld : public PairTestWorld {
public:
    // Gives model 3 for any unit key, so the test does not depend on which unit the bearer is.
    bool GetUnitWeaponModel(const CUnitKey& /*key*/, std::int32_t* model) const override {
        *model = 3;
        return true;
    }
};

TEST_F(WeaponPairs, AHoldRecordsWeaponSetHangsItsPartOnTheBearersJoint) {
    // The generator's rows: set 0 names part 0 under column 0; part 0 hangs on joint 20
    // with the bearer's own weapon model.
    fixtures::ByteWriter set;
    // Set 0, part 0 and column 0 are real values: 0 is a valid number in these tables and only 255
    // means none.
    set.U8(0).U8(0).U8(0).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255);
    ASSERT_TRUE(ReadWeaponPairRecord<CAllBukataData>(set.Take()));
    fixtures::ByteWriter parts;
    parts.Fill(12).U8(0).U8(CBukataPartsData::kWearerModel).U8(20).U8(0).U8(0).U8(0);
    ASSERT_TRUE(ReadWeaponPairRecord<CAllBukataPartsData>(parts.Take()));
    OwnWeaponModelWorld world;
    SetActionWorld(&world);
    // The own weapon model is asked for by unit key, so the bearer gets one before the weapon is
    // made.
    static_cast<CVeskModuleStatusUnitCommon*>(m_owner->GetStatusModule())->m_unitKey = {0, 0, 0};
    std::uint8_t hold[48] = {};
    hold[2] = 0;
    hold[3] = 255;
    hold[11] = 255;
    hold[12] = 10;
    // The equipment starts 2 bytes into the hold record. Seen from there, byte 0 is weapon set 0,
    // byte 1 is no second weapon, and bytes 9 and 10 are an alpha override for no column at full
    // alpha. The call only queues the weapon; ProcessCreateRequests builds it.
    RequestWeaponAttachments(m_owner, hold + 2);
    Pairs().ProcessCreateRequests();
    CVeskPairBase* const* weapons = Pairs().GetKindList(0);
    ASSERT_NE(weapons[0], nullptr);
    EXPECT_EQ(weapons[1], nullptr);
    auto* pair = static_cast<CVeskPairLv1AttachWeapon*>(weapons[0]);
    // Carry did not make this weapon, so the pointer is set here for the WeaponModel helper used
    // below.
    m_weapon = pair->m_second;
    ASSERT_NE(m_weapon, nullptr);
    EXPECT_EQ(m_weapon->GetStatusModule()->GetKind(), 41);
    ASSERT_TRUE(m_weapon->IsInitialized());
    EXPECT_EQ(pair->GetPartValue(), 20);
    EXPECT_TRUE(pair->MatchesBukataColumn(0));
    BearerModel().shown = true;
    pair->UpdateAfterModelTransform();
    EXPECT_EQ(WeaponModel().attachments, 1);
    EXPECT_EQ(WeaponModel().parentJoint, 20);
    SetActionWorld(&m_world);
}

// Weapon set 2 under column values 1 and 2 (only 0-3 have weapon motions), and two
// nodes of the bearer: the current one names column 1 (the weapon's) in its second
// slot and 3 in its first, the previous one names 1 first.
class WeaponMotions : public WeaponPairs {
protected:
    void SetUp() override {
        WeaponPairs::SetUp();
        fixtures::ByteWriter set;
        set.U8(2).U8(9).U8(1).U8(9).U8(2).U8(255).U8(255).U8(255).U8(255);
        // Replaces the set 2 read by the base fixture, whose columns 7 and 8 lie outside the range
        // that has weapon motions.
        ASSERT_TRUE(ReadWeaponPairRecord<CAllBukataData>(set.Take()));
        const auto* motion = reinterpret_cast<const fzgl::CMotionData2*>(&m_motionBytes);
        m_current = {};
        m_current.nodeRecord = m_currentRecord;
        m_current.motionB = motion;
        m_current.motionC = motion + 1;
        // The blend fields give the column number of the motion in the same slot. Column 1 belongs
        // to motionC in the current node and to motionB in the previous one, so taking the slot by
        // position instead of by column would give a wrong motion.
        m_current.blendB = 3;
        m_current.blendC = 1;
        m_previous = {};
        m_previous.nodeRecord = m_previousRecord;
        m_previous.motionB = motion + 2;
        m_previous.blendB = 1;
        m_previous.blendC = 0xFF;
        // The two times are used when blending: 12 is the time in the previous node's motion and 3
        // the time in the current one's.
        ActionOfObject(m_owner).m_nodes = {&m_current, &m_previous, 12.0f, 3.0f};
    }
    std::uint8_t m_currentRecord[64] = {};
    std::uint8_t m_previousRecord[64] = {};
    std::uint8_t m_motionBytes[8] = {};
    CVeskMotionEntry m_current;
    CVeskMotionEntry m_previous;
};

// The weapon's column is 1, so it plays motionC at the bearer's frame, 21.5, without looping. A
// bearer frame of -4 is raised to 0.
TEST_F(WeaponMotions, AHeldWeaponPlaysTheSlotOfItsColumnAtTheBearersTime) {
    CVeskPairLv1AttachWeapon* pair = Carry(1, 0);
    BearerMotion().frame = 21.5f;
    pair->UpdateAfterMotion();
    EXPECT_EQ(WeaponMotion().played, &m_current.motionC);
    EXPECT_EQ(WeaponMotion().playedAt, 21.5f);
    EXPECT_FALSE(WeaponMotion().looped);
    EXPECT_EQ(WeaponMotion().resets, 0);
    // A bearer's time before its motion starts plays from 0.
    BearerMotion().frame = -4.0f;
    pair->UpdateAfterMotion();
    EXPECT_EQ(WeaponMotion().playedAt, 0.0f);
    // A node that names another column, or one that plays no weapon motion, stops it.
    m_current.blendC = 2;
    pair->UpdateAfterMotion();
    EXPECT_EQ(WeaponMotion().resets, 1);
    EXPECT_EQ(WeaponMotion().played, nullptr);
    m_current.blendC = 1;
    // A value of 1 in byte 10 of the node's record stops the weapon's motion even though the
    // column matches again.
    m_currentRecord[10] = 1;
    pair->UpdateAfterMotion();
    EXPECT_EQ(WeaponMotion().resets, 2);
    // A column value outside 0-3 has no weapon motion even when a slot names it.
    m_currentRecord[10] = 0;
    Pairs().DropPairsOfActor(m_weapon);
    CVeskPairLv1AttachWeapon* high = Carry(1, 1);
    // The column is overwritten after the set-up, which had taken 2 from entry 1. The node's slot
    // then also names 7, so the range 0-3 is the one reason left for the reset.
    static_cast<CVeskModuleStatusWeaponCommon*>(m_weapon->GetStatusModule())->m_columnValue = 7;
    m_current.blendC = 7;
    high->UpdateAfterMotion();
    // The count is 1 and not 3 because Carry made a new weapon with a motion module of its own.
    EXPECT_EQ(WeaponMotion().resets, 1);
}

TEST_F(WeaponMotions, OnlyTheMotionDrivenWeaponKindsFollowTheBearer) {
    for (const std::int32_t kind : {39, 40, 41, 44}) {
        SCOPED_TRACE(kind);
        CVeskPairLv1AttachWeapon* pair = Carry(1, 0, kind);
        pair->UpdateAfterMotion();
        // Kinds 41 and 44 take the bearer's motion; 39 and 40 are given nothing to play, though
        // the column and the node are the same for all four.
        EXPECT_EQ(WeaponMotion().played != nullptr, kind == 41 || kind == 44);
        Pairs().DropPairsOfActor(m_weapon);
    }
    // A weapon whose records are missing never ran its set-up: it is left alone.
    CVeskPairLv1AttachWeapon* bare = Carry(1, 4);
    bare->UpdateAfterMotion();
    EXPECT_EQ(WeaponMotion().resets, 0);
}

// Bit 18 of the bearer's request flags says that a node change is being blended. The weapon then
// plays the previous node's motion at 12 and blends to the current one at 3, with the bearer's own
// weight of 0.25.
TEST_F(WeaponMotions, ANodeChangeBlendsFromThePreviousNodesWeaponMotion) {
    CVeskPairLv1AttachWeapon* pair = Carry(1, 0);
    BearerMotion().weight = 0.25f;
    m_owner->GetActionModule()->m_requestFlags |= std::uint64_t{1} << 18;
    pair->UpdateAfterMotion();
    EXPECT_EQ(WeaponMotion().played, &m_previous.motionB);
    EXPECT_EQ(WeaponMotion().playedAt, 12.0f);
    EXPECT_EQ(WeaponMotion().blendTo, &m_current.motionC);
    EXPECT_EQ(WeaponMotion().blendAt, 3.0f);
    EXPECT_EQ(WeaponMotion().blendWeight, 0.25f);
    // A previous node without the column's motion: the current one plays at once.
    m_previous.motionB = nullptr;
    BearerMotion().frame = 6.0f;
    // Bit 18 is still set, but there is no motion to blend from. The weapon plays the current
    // motion at the bearer's frame, 6, and not at the blend time of 3.
    pair->UpdateAfterMotion();
    EXPECT_EQ(WeaponMotion().played, &m_current.motionC);
    EXPECT_EQ(WeaponMotion().playedAt, 6.0f);
}

} // namespace

namespace {

TEST(PairObjectEntry, TheEntryAttributeIsTheRecordsSignedByte39OrNone) {
    SAttackRecordView records[2];
    // The entry attribute is the second byte of this field, bits 8 to 15: 0xFE there is -2 as a
    // signed byte.
    records[1].hitSound.category = 0xFE00; // byte 39: -2
    const SAttackRecordView* table[] = {nullptr, &records[1]};
    CVeskPairLv1PairObject pair;
    pair.SetRecordTable(table, 1, -1);
    EXPECT_EQ(pair.m_weaponSlot, -2);
    pair.SetRecordTable(table, 0, -1); // no record
    EXPECT_EQ(pair.m_weaponSlot, -1);
    // Brings the slot back to -2 first, so that the -1 after the call without a table comes from
    // that call and is not left over from the one before.
    pair.SetRecordTable(table, 1, -1);
    pair.SetRecordTable(nullptr, 1, -1); // no table
    EXPECT_EQ(pair.m_weaponSlot, -1);
}

} // namespace
