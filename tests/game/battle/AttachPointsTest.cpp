// The parts of a unit's personal record as the actor layer reads them: attach points
// and attachment entries, body-part percentages, pushing primitives, and the matrix of
// an attack shape riding on a body part.
#include "game/action/core/AttachPoints.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/AttackRecordView.h"
#include "game/action/KeyframeTracks.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/BodyContacts.h"
#include "game/action/core/Compositions.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathScalar.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

class AttachUnitType final : public CUnitType {
public:
    std::uint32_t GetPersonalId() const override { return 40; }
    std::uint32_t GetPersonalFamilyId() const override { return 2; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key = CUnitKey::Make(101, CUnitKey::kEnemyMonster);
};

SAttachEntry MakeAttachEntry(std::uint8_t group, std::uint8_t placement, std::uint8_t flagByte,
                             std::uint8_t joint0 = 255, std::uint8_t joint1 = 255, std::uint8_t joint2 = 255) {
    SAttachEntry e{};
    e.group = group;
    e.placementKind = placement;
    e.flagByte = flagByte;
    e.slots[0].joint = joint0;
    e.slots[1].joint = joint1;
    e.slots[2].joint = joint2;
    return e;
}

// Units whose model has joints (joint j stands at (10 j, 5, 0), unturned), whose
// collision primitives have a kind and whose action may answer attribute 72.
class AttachModel final : public CVeskModuleModelBase {
public:
    AttachModel() {
        for (int j = 0; j < 8; ++j) {
            Matrix44Identity(&m_joints[j]);
            m_joints[j].m[3][0] = 10.0f * static_cast<float>(j);
            m_joints[j].m[3][1] = 5.0f;
        }
    }
    bool IsModelValid() const override { return valid; }
    bool IsMotionApplied() const override { return valid; }
    const Matrix44* GetJointMatrix(std::int32_t joint) const override {
        return valid && joint >= 0 && joint < 8 ? &m_joints[joint] : nullptr;
    }
    bool valid = false;

private:
    Matrix44 m_joints[8];
};

class AttachAction final : public CVeskModuleActionBase {
public:
    bool QueryNodeAttribute(std::int32_t code) const override {
        return (code == 72 && answers72) || code == answeredCode;
    }
    void RunDisplacementStep() override { ++displacements; }
    bool answers72 = false;
    std::int32_t answeredCode = -1;
    int displacements = 0;
};

class AttachCollision final : public CVeskModuleCollisionBase {
public:
    std::int32_t GetPrimitiveKind(std::int32_t) const override { return primitiveKind; }
    std::int32_t primitiveKind = -1;
};

// Units keep their ground in the height template.
using AttachPosition = CVeskModulePositionHeightTmpl<CVeskModulePositionMCol, CVeskFuncPositionHeight>;
using AttachUnit = CVeskDataTmpl<AttachAction, AttachCollision, CVeskModuleInputBase, AttachModel, CVeskModuleMotionBase,
                                 AttachPosition, CVeskModuleEffectBase, CVeskModuleBehaviorBase,
                                 CVeskModuleStatusUnitCommon>;

CVeskDataBase* ConstructAttachUnit(std::int32_t kind, void* block) {
    return GetCompositionIndex(kind) < 0 ? nullptr : new (block) AttachUnit;
}
std::size_t SizeOfAttachUnit(std::int32_t kind) { return GetCompositionIndex(kind) < 0 ? 0 : sizeof(AttachUnit); }
const SActorFactory kAttachUnitFactory = {&ConstructAttachUnit, &SizeOfAttachUnit};

class AttachPointsTest : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        CAllPersonalData::Create();
        m_unit = PlaceUnit(1, 1, 0, {10.0f, 2.0f, 0.0f, 1.0f});
        m_other = PlaceUnit(2, 2, 0);
        m_battle->GetArmy(1).SetUnitType(&m_type);
        m_data = CAllPersonalData::GetInstance()->TakeSlot(40);
        ASSERT_NE(m_data, nullptr);
        m_data->Reset();
        m_data->personalId = 40;
    }
    void TearDown() override {
        CAllPersonalData::Destroy();
        BattleWorldTest::TearDown();
    }
    const SActorFactory* ActorFactory() const override { return &kAttachUnitFactory; }
    AttachModel& ModelOf(CVeskDataBase* actor) { return *static_cast<AttachModel*>(actor->GetModelModule()); }
    AttachAction& ActionOf(CVeskDataBase* actor) { return *static_cast<AttachAction*>(actor->GetActionModule()); }
    AttachCollision& CollisionOf(CVeskDataBase* actor) {
        return *static_cast<AttachCollision*>(actor->GetCollisionModule());
    }
    AttachUnitType m_type;
    CVeskDataBase* m_unit = nullptr;
    CVeskDataBase* m_other = nullptr;
    CPersonalData* m_data = nullptr;
};

TEST(PersonalAttachEntries, FlagsSlotsAndAnglesReadAsTheUsersNeedThem) {
    SAttachEntry e = MakeAttachEntry(0, 0, 0x08, 3, 255, 7);
    e.slots[0].offset[0] = -4;
    e.angles[0] = 180;
    e.angles[1] = -90;
    EXPECT_EQ(GetAttachEntryFlags(e), 1u << 5);
    EXPECT_EQ(GetAttachEntryFlags(MakeAttachEntry(0, 0, 0xF7)), 0u);
    std::int32_t joints[3];
    Vector4 offsets[3];
    // Two slots name a joint, so slots 0 and 1 are the used ones.
    EXPECT_EQ(GetAttachEntryJointSlots(e, joints, offsets), 2u);
    EXPECT_EQ(joints[0], 3);
    EXPECT_EQ(joints[2], 7);
    EXPECT_EQ(offsets[0].x, -4.0f);
    EXPECT_EQ(offsets[0].w, 1.0f);
    const Vector4 a = GetAttachEntryAngles(e);
    EXPECT_NEAR(a.x, 3.14159265f, 1e-6f);
    EXPECT_NEAR(a.y, -1.57079633f, 1e-6f);
    EXPECT_EQ(a.w, 0.0f);
}

TEST(PersonalAttachEntries, ListsRefuseIndicesOutsideAndAddsPastCapacity) {
    PersonalList<SAttachPoint, 2> list{};
    EXPECT_EQ(list.At(0), nullptr);
    EXPECT_TRUE(list.Add({{1, 2, 3}, 4}));
    EXPECT_TRUE(list.Add({{0, 0, 0}, 5}));
    EXPECT_FALSE(list.Add({{0, 0, 0}, 6}));
    EXPECT_EQ(list.At(1)->joint, 5);
    EXPECT_EQ(list.At(2), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
}

TEST_F(AttachPointsTest, VolleyPointsAreTheFlaggedEntriesOfTheGroupUpToMax) {
    m_data->attachEntries.Add(MakeAttachEntry(1, 0, 0x08));
    m_data->attachEntries.Add(MakeAttachEntry(2, 0, 0x08));
    m_data->attachEntries.Add(MakeAttachEntry(1, 0, 0x00)); // not flagged
    m_data->attachEntries.Add(MakeAttachEntry(1, 0, 0x0C));
    m_data->attachEntries.Add(MakeAttachEntry(1, 0, 0x08));
    std::int32_t indices[4] = {-1, -1, -1, -1};
    EXPECT_EQ(CollectAttachPoints(1, 1, indices, 4), 3u);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 3);
    EXPECT_EQ(indices[2], 4);
    EXPECT_EQ(CollectAttachPoints(1, 1, indices, 2), 2u);
    EXPECT_EQ(indices[2], 4);
    // A unit without a personal record has none.
    EXPECT_EQ(CollectAttachPoints(2, 1, indices, 4), 0u);
}

TEST_F(AttachPointsTest, AttachJointAndPositionFallBackToTheRootAndThePosition) {
    m_data->attachPoints.Add({{1, 2, 3}, 9});
    EXPECT_EQ(GetAttachPointJoint(m_unit, 0), 9);
    EXPECT_EQ(GetAttachPointJoint(m_unit, 1), 1);
    EXPECT_EQ(GetAttachPointJoint(m_other, 0), 1);
    // A model that is not valid gives the position module's position.
    Vector4 at;
    GetAttachPointPosition(&at, m_unit, 0);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.y, 2.0f);
    // Without joints the entry yields no world positions.
    m_data->attachEntries.Add(MakeAttachEntry(0, 0, 0));
    Vector4 positions[3];
    EXPECT_EQ(GetAttachPointWorldPositions(1, 0, positions, 3), 0u);
    EXPECT_EQ(GetAttachPointWorldPositions(1, 5, positions, 3), 0u);
}

TEST_F(AttachPointsTest, BodyPartPercentagesAndLevels) {
    m_data->bodyParts.Add({2, 150});
    m_data->bodyParts.Add({0, 50});
    EXPECT_EQ(GetBodyPartDamagePercent(1, 0), 150);
    EXPECT_EQ(GetBodyPartDamagePercent(1, 1), 50);
    EXPECT_EQ(GetBodyPartDamagePercent(1, 2), 100);
    EXPECT_EQ(GetBodyPartDamagePercent(1, 255), 100);
    EXPECT_EQ(GetBodyPartDamagePercent(2, 0), 100);
    EXPECT_EQ(GetBodyPartLevel(1, 0), 2);
    EXPECT_EQ(GetBodyPartLevel(1, 7), 0);
}

TEST_F(AttachPointsTest, ShapeMatrixOnABodyPart) {
    const std::int16_t offset[3] = {0, 0, 5};
    Matrix44 out;
    out.m[0][0] = 7.0f;
    // Not shape kind 5: untouched.
    BuildAttachPointMatrix(&out, 4, 0, offset, m_unit, 0);
    EXPECT_EQ(out.m[0][0], 7.0f);
    // No such entry: the identity.
    BuildAttachPointMatrix(&out, 5, 0, offset, m_unit, 0);
    EXPECT_EQ(out.m[0][0], 1.0f);
    EXPECT_EQ(out.m[3][0], 0.0f);
    // Placement 2: the world origin seen from the actor at (10, 2, 0) facing yaw pi/2.
    m_data->attachEntries.Add(MakeAttachEntry(0, 2, 0));
    m_unit->GetPositionModule()->m_rotation.y = 1.5707964f;
    BuildAttachPointMatrix(&out, 5, 0, offset, m_unit, 0);
    EXPECT_NEAR(out.m[3][0], 0.0f, 1e-4f);
    EXPECT_NEAR(out.m[3][1], -2.0f, 1e-4f);
    EXPECT_NEAR(out.m[3][2], -10.0f, 1e-4f);
    EXPECT_NEAR(out.m[2][0], -1.0f, 1e-4f);
    // The record's own offset rides along the turned axes: 5 along row 2 = (-5, 0, 0).
    BuildAttachPointMatrix(&out, 5, kAttachShapeOffsetFlag, offset, m_unit, 0);
    EXPECT_NEAR(out.m[3][0], -5.0f, 1e-4f);
    EXPECT_NEAR(out.m[3][2], -10.0f, 1e-4f);
    // A unit in states 4 and 5 gets the identity.
    m_unit->GetStatusModule()->SetState((1u << 4) | (1u << 5));
    BuildAttachPointMatrix(&out, 5, 0, offset, m_unit, 0);
    EXPECT_EQ(out.m[3][2], 0.0f);
}

TEST_F(AttachPointsTest, KeyframePlacementOrTheRecordsJointInTheActorsFrame) {
    // One track, one channel-0 key at frame 0: no turn, translation (7, 8, 9).
    fixtures::ByteWriter w;
    w.U32(1);
    w.U16(0);
    w.U16(1);
    w.Align(16);
    w.U16(0);
    for (std::int16_t v : {0, 0, 0, 10000, 7, 8, 9}) w.I16(v);
    const fixtures::Bytes block = w.Take();
    KeyframeTrackSet set;
    ASSERT_TRUE(set.Attach(block.data(), block.size()));

    SAttackRecordView record;
    record.launchJoint = 3;
    Matrix44 out;
    out.m[3][0] = -1.0f;
    SampleAttachKeyframeMatrix(&out, 0, 5.0f, record, m_unit, 0, nullptr); // no track set
    EXPECT_EQ(out.m[3][0], -1.0f);
    SampleAttachKeyframeMatrix(&out, 0, 5.0f, record, m_unit, 0, &set);
    EXPECT_EQ(out.m[3][0], 7.0f);
    EXPECT_EQ(out.m[3][2], 9.0f);

    // Flag 27: joint 3 at (30, 5, 0) seen from the actor at (10, 2, 0) facing yaw pi/2.
    record.flagsA = kAttachJointFlag;
    SampleAttachKeyframeMatrix(&out, 0, 5.0f, record, m_unit, 0, &set);
    EXPECT_EQ(out.m[3][0], 7.0f); // the model is not valid: no joint, the track stays
    ModelOf(m_unit).valid = true;
    m_unit->GetPositionModule()->m_rotation.y = 1.5707964f;
    SampleAttachKeyframeMatrix(&out, 0, 5.0f, record, m_unit, 0, &set);
    EXPECT_NEAR(out.m[3][0], 0.0f, 1e-4f);
    EXPECT_NEAR(out.m[3][1], 3.0f, 1e-4f);
    EXPECT_NEAR(out.m[3][2], 20.0f, 1e-4f);
}

TEST(AttachOrientation, DegenerateSegmentsAndAnUpwardSegment) {
    Vector4 out;
    const Vector4 p = {1.0f, 2.0f, 3.0f, 1.0f};
    SegmentOrientation(&out, p, p, {0.5f, 0.5f, 0.5f, 0.0f});
    EXPECT_EQ(out.w, 1.0f);
    EXPECT_EQ(out.x, 0.0f);
    // Only w differs: half the distance is 0.
    SegmentOrientation(&out, p, {1.0f, 2.0f, 3.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f});
    EXPECT_EQ(out.w, 1.0f);
    // Straight up needs no turn: the entry angles alone.
    SegmentOrientation(&out, p, {1.0f, 9.0f, 3.0f, 1.0f}, {0.0f, 0.25f, 0.0f, 0.0f});
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
    EXPECT_NEAR(out.y, 0.25f, 1e-5f);
    EXPECT_NEAR(out.z, 0.0f, 1e-5f);
}

TEST_F(AttachPointsTest, WorldPositionsFollowTheJointsAndTheYaw) {
    SAttachEntry e = MakeAttachEntry(0, 0, 0, 2, 3, 255);
    e.slots[0].offset[0] = 1;
    e.slots[1].offset[2] = 4;
    m_data->attachEntries.Add(e);
    e.placementKind = 4;
    m_data->attachEntries.Add(e);
    m_data->attachEntries.Add(MakeAttachEntry(0, 0, 0)); // every slot empty
    m_data->attachPoints.Add({{1, 2, 3}, 4});
    ModelOf(m_unit).valid = true;
    m_unit->GetPositionModule()->m_rotation.y = 1.5707964f;

    // The offset turns with the actor's yaw: (1, 0, 0) becomes (0, 0, -1), (0, 0, 4) (4, 0, 0).
    Vector4 p[3] = {};
    ASSERT_EQ(GetAttachPointWorldPositions(1, 0, p, 3), 2u);
    EXPECT_NEAR(p[0].x, 20.0f, 1e-4f);
    EXPECT_NEAR(p[0].y, 5.0f, 1e-4f);
    EXPECT_NEAR(p[0].z, -1.0f, 1e-4f);
    EXPECT_EQ(p[0].w, 1.0f);
    EXPECT_NEAR(p[1].x, 34.0f, 1e-4f);
    EXPECT_NEAR(p[1].z, 0.0f, 1e-4f);
    // Placement 4 turns the offset by the joint instead (unturned here).
    ASSERT_EQ(GetAttachPointWorldPositions(1, 1, p, 1), 1u);
    EXPECT_NEAR(p[0].x, 21.0f, 1e-4f);
    EXPECT_NEAR(p[0].z, 0.0f, 1e-4f);
    EXPECT_EQ(GetAttachPointWorldPositions(1, 2, p, 3), 0u);

    // Attach point 0: its offset on joint 4; an unknown point: the root joint.
    Vector4 at;
    GetAttachPointPosition(&at, m_unit, 0);
    EXPECT_EQ(at.x, 41.0f);
    EXPECT_EQ(at.y, 7.0f);
    EXPECT_EQ(at.z, 3.0f);
    GetAttachPointPosition(&at, m_unit, 1);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.y, 5.0f);

    // Seen from the actor at (10, 2, 0) turned by -yaw, (x, y, z) becomes (-z, y, x).
    // Placement 0: the first point (20, 5, -1) less the actor's = (10, 3, -1).
    Matrix44 m;
    BuildAttachPointMatrix(&m, 5, 0, nullptr, m_unit, 0);
    EXPECT_NEAR(m.m[3][0], 1.0f, 1e-3f);
    EXPECT_NEAR(m.m[3][1], 3.0f, 1e-3f);
    EXPECT_NEAR(m.m[3][2], 10.0f, 1e-3f);
    // Placement 3: the midpoint (27, 5, -0.5) less the actor's = (17, 3, -0.5).
    m_data->attachEntries.entries[0].placementKind = 3;
    BuildAttachPointMatrix(&m, 5, 0, nullptr, m_unit, 0);
    EXPECT_NEAR(m.m[3][0], 0.5f, 1e-3f);
    EXPECT_NEAR(m.m[3][1], 3.0f, 1e-3f);
    EXPECT_NEAR(m.m[3][2], 17.0f, 1e-3f);
}

TEST_F(AttachPointsTest, APushingPrimitiveLetsTheOtherActorsActionDisplace) {
    SetCommonWords({{108, 100}});
    for (int k = 0; k < 4; ++k) m_data->primitives.Add({0, 0});
    m_data->primitives.entries[3].flags = 0x02;
    m_data->primitives.entries[2].flags = 0x04;
    ActionOf(m_unit).answers72 = true;
    ActionOf(m_other).answers72 = true;
    const struct {
        std::int32_t kind;
        int displacements;
    } kCases[] = {{3, 1}, {2, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : kCases) {
        ActionOf(m_other).displacements = 0;
        CollisionOf(m_unit).primitiveKind = c.kind;
        CollisionOf(m_other).primitiveKind = 3; // the other unit has no personal record
        PushBodiesApart(1, 2, 0, 0, {1.0f, 0.0f, 0.0f, 1.0f});
        EXPECT_EQ(ActionOf(m_other).displacements, c.displacements) << c.kind;
        EXPECT_EQ(ActionOf(m_unit).displacements, 0) << c.kind;
    }
    // An action that does not answer attribute 72 stays.
    ActionOf(m_other).answers72 = false;
    ActionOf(m_other).displacements = 0;
    CollisionOf(m_unit).primitiveKind = 3;
    PushBodiesApart(1, 2, 0, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ActionOf(m_other).displacements, 0);
}

} // namespace

TEST_F(AttachPointsTest, FreeToLaunchOnTheGroundUnlessTheNodeHoldsTheActor) {
    struct SCase {
        const char* name;
        float y; // the stored ground height is 4
        std::int32_t code;
        bool free;
    };
    const SCase cases[] = {
        {"on the ground", 4.0f, -1, true},
        {"a float step above", 4.00001f, -1, true},
        {"below the ground", 1.0f, -1, true},
        {"in the air", 4.5f, -1, false},
        {"attribute 2", 4.0f, 2, false},
        {"attribute 36", 4.0f, 36, false},
        {"attribute 54", 4.0f, 54, false},
        {"another attribute", 4.0f, 3, true},
    };
    CVeskModulePositionBase* place = m_unit->GetPositionModule();
    place->SetGroundHeight(4.0f);
    for (const SCase& c : cases) {
        place->m_position.y = c.y;
        ActionOf(m_unit).answeredCode = c.code;
        EXPECT_EQ(IsActorFreeToLaunch(1), c.free) << c.name;
    }
    EXPECT_TRUE(IsActorFreeToLaunch(40)); // no such actor
    EXPECT_TRUE(IsActorFreeToLaunch(-1));
}

// Under a node of attribute 87 the unit's shape height is its first body point of flag
// bit 2; without the attribute, or without such a point, the body model's (none here: 0).
TEST_F(AttachPointsTest, AttributeEightySevenTakesTheShapeHeightFromTheFirstPointOfFlagBitTwo) {
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_unit->GetStatusModule());
    const float modelHeight = status->GetShapeHeight();
    ASSERT_NE(modelHeight, 55.0f);
    m_data->bodyPoints.Add({0, 1, 30, 70}); // bit 0 only
    m_data->bodyPoints.Add({2, 5, 31, 55}); // bits 0 and 2: the first of bit 2
    m_data->bodyPoints.Add({1, 4, 32, 90});
    struct {
        std::int32_t code;
        float height;
    } const cases[] = {{87, 55.0f}, {86, modelHeight}, {-1, modelHeight}};
    for (const auto& c : cases) {
        ActionOf(m_unit).answeredCode = c.code;
        EXPECT_FLOAT_EQ(status->GetShapeHeight(), c.height) << c.code;
    }
    m_data->bodyPoints.Clear();
    m_data->bodyPoints.Add({0, 3, 30, 70});
    ActionOf(m_unit).answeredCode = 87;
    EXPECT_FLOAT_EQ(status->GetShapeHeight(), modelHeight) << "no point of bit 2";
}

TEST_F(AttachPointsTest, TargetPointsTakeKindHeightAndRadiusFromTheBodyPoints) {
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_unit->GetStatusModule());
    m_data->bodyPoints.Add({0, 0, 30, 70});
    m_data->bodyPoints.Add({2, 0, 31, 71});
    m_data->bodyPoints.Add({3, 1, 0, 10}); // flagged long point: its span is longer
    m_data->bodyPoints.Add({3, 1, 0, 40}); // flagged long point: its leaned height is longer
    m_data->bodyPoints.Add({4, 1, 55, 0}); // flagged, not long
    m_data->bodyPoints.Add({9, 0, 5, 5});
    // Entries 2 and 3 span joints 1 and 7: (10, 5, 0) to (70, 5, 0).
    m_data->attachEntries.Add(MakeAttachEntry(0, 0, 0));
    m_data->attachEntries.Add(MakeAttachEntry(0, 0, 0));
    m_data->attachEntries.Add(MakeAttachEntry(0, 0, 0, 1, 7));
    m_data->attachEntries.Add(MakeAttachEntry(0, 0, 0, 1, 7));
    ModelOf(m_unit).valid = true;

    const float k = 2.2690196f; // 1 / cos(38 degrees) + 1
    struct {
        std::int32_t index, kind;
        float height, radius;
    } const cases[] = {{0, 1, 70.0f, 30.0f},        {1, 4, 71.0f, 31.0f},  {2, 3, 10.0f, 60.0f},
                       {3, 3, 40.0f, 40.0f * k + 1.0f}, {4, 3, 0.0f, 0.0f}, {5, 0, 5.0f, 5.0f},
                       {9, 3, 50.0f, 200.0f}}; // 9: no such point
    for (const auto& c : cases) {
        EXPECT_EQ(status->GetTargetPointKind(c.index), c.kind) << c.index;
        EXPECT_FLOAT_EQ(status->GetTargetPointHeight(c.index), c.height) << c.index;
        EXPECT_FLOAT_EQ(status->GetTargetPointRadius(c.index), c.radius) << c.index;
    }
    EXPECT_FLOAT_EQ(1.0f / CosApprox(0.6632251f) + 1.0f, k);
}
