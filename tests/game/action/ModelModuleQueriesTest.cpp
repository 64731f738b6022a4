// What the model modules answer about themselves: the base's neutral answers, the layer
// flags, the model objects by role per class, the kind queries, the radius of the
// model's box, the facing and hidden joints read from the actor, the body-model
// attribute and the visible-list mark.
#include "engine/core/Resource.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"
#include "tests/game/action/BodyModelTableFixture.h"
#include "tests/game/action/ModulelessActor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A full turn in radians as a float (two pi). It is the expected facing when no actor supplies
// one. The checks use EXPECT_EQ, so the literal must round to exactly the float the modules
// return.
constexpr float kNoFacing = 6.2831855f;

// An actor that only carries an action and a position module.
class QueryActor final : public ModulelessActor {
public:
    // Both getters hand back whatever the test assigned, null until then. The pointers are
    // borrowed, so the modules they name must stay alive while the actor is queried.
    CVeskModuleActionBase* GetActionModule() override { return action; }
    CVeskModulePositionBase* GetPositionModule() override { return position; }
    CVeskModuleActionBase* action = nullptr;
    CVeskModulePositionBase* position = nullptr;
};

// Joint 4 scaled away (w below 1), every other joint whole; value 43 as set.
class ScalingAction final : public CVeskModuleActionBase {
public:
    // Returns a reference to a member vector, never to a temporary, so the answer stays valid for
    // as long as this action lives.
    const Vector4& GetScaleVector(std::uint32_t index) const override { return index == 4 ? m_gone : m_whole; }
    float GetValue43() const override { return value43; }
    float value43 = 0.0f;

private:
    Vector4 m_gone{1.0f, 1.0f, 1.0f, 0.5f};
    Vector4 m_whole{1.0f, 1.0f, 1.0f, 1.0f};
};

// Makes a distinct, 64-byte aligned pointer value with no object behind it: 1 gives address 64, 2
// gives 128. Such pointers may be compared but not dereferenced, and n must not be 0, because that
// would give null and look like "no object".
CVeskMainModelObject* Object(std::uintptr_t n) { return reinterpret_cast<CVeskMainModelObject*>(n * 64); }

TEST(ModelModuleQueriesTest, TheBaseAnswersItsNeutralValues) {
    const CVeskModuleModelBase base;
    EXPECT_EQ(base.GetScale(), 1.0f);
    EXPECT_EQ(base.GetFacingAngle(), kNoFacing);
    EXPECT_EQ(base.GetModelResourceIndex(), -1);
    EXPECT_EQ(base.GetModelResourceIndexB(), -1);
    EXPECT_EQ(base.GetModelRadius(), 0.0f);
    EXPECT_FALSE(base.IsMobModel());
    EXPECT_FALSE(base.IsCursorModel());
    EXPECT_FALSE(base.HasBodyModelAttribute());
    EXPECT_FALSE(base.IsJointHidden(4));
    EXPECT_FALSE(base.TestFlag26());
    EXPECT_EQ(base.GetPartModelObject(0), nullptr);
    EXPECT_EQ(base.GetPartModelObjectB(0), nullptr);
    EXPECT_EQ(base.GetModelObject(), nullptr);
    EXPECT_EQ(base.GetMainModelData(), nullptr);
    EXPECT_EQ(base.GetMainModelDataB(), nullptr);
    EXPECT_EQ(base.RefreshModelA(), nullptr);
    EXPECT_EQ(base.RefreshModelB(), nullptr);
}

TEST(ModelModuleQueriesTest, LayerFlagsPastTheThirdChangeNothingAndTestFalse) {
    CVeskModuleModelBase model;
    for (std::uint32_t layer = 0; layer < 3; ++layer) {
        model.SetLayerFlag(layer);
        EXPECT_TRUE(model.TestLayerFlag(layer)) << layer;
    }
    model.ClearLayerFlag(1);
    // Layers 0 to 2 set the mask to 0b111; clearing layer 1 leaves 0b101. The bits left on both
    // sides show that the clear touched one layer.
    EXPECT_EQ(model.m_layerFlags, 0b101u);
    EXPECT_FALSE(model.TestLayerFlag(1));
    // 3 is the first layer out of range and 31 the highest bit of the mask. 32 and 0xFFFFFFFF are
    // shift counts that C++ leaves undefined for a 32-bit value, so the range has to be tested
    // before shifting. A count wrapped to 5 bits would turn 32 into layer 0, and the clear would
    // then drop a bit that the mask check expects.
    for (std::uint32_t layer : {3u, 31u, 32u, 0xFFFFFFFFu}) {
        model.SetLayerFlag(layer);
        model.ClearLayerFlag(layer);
        EXPECT_EQ(model.m_layerFlags, 0b101u) << layer;
        EXPECT_FALSE(model.TestLayerFlag(layer)) << layer;
    }
    model.ClearLayerFlags();
    EXPECT_FALSE(model.TestLayerFlag(0));
    EXPECT_FALSE(model.TestLayerFlag(2));
}

TEST(ModelModuleQueriesTest, TheSingleModelAnswersItsSecondaryObjectAsItsData) {
    CVeskModuleModel model;
    // With no secondary object set, the data queries fall back to the main object, so every object
    // query here gives the same pointer.
    model.m_mainObject = Object(1);
    model.m_resourceValueA = 17;
    // All bits set reads as -1 through the signed getter, the same answer the base gives for no
    // resource.
    model.m_resourceValueB = 0xFFFFFFFFu;
    EXPECT_EQ(model.GetMainModelData(), Object(1));
    EXPECT_EQ(model.GetMainModelDataB(), Object(1));
    EXPECT_EQ(model.GetModelObject(), Object(1));
    EXPECT_EQ(model.RefreshModelA(), Object(1));
    EXPECT_EQ(model.RefreshModelB(), Object(1));
    EXPECT_EQ(model.GetPartModelObject(0), nullptr);
    EXPECT_EQ(model.GetModelResourceIndex(), 17);
    EXPECT_EQ(model.GetModelResourceIndexB(), -1);
    // The secondary object takes over the two data queries, while GetModelObject stays with the
    // main one.
    model.m_secondaryObject = Object(2);
    EXPECT_EQ(model.GetMainModelData(), Object(2));
    EXPECT_EQ(model.GetMainModelDataB(), Object(2));
    EXPECT_EQ(model.GetModelObject(), Object(1));
}

TEST(ModelModuleQueriesTest, ThePartsModelAnswersByPartAndTakesTheExtraObjectWithBit19) {
    CVeskModuleModelParts model;
    // Part i holds Object(10 + i), so an expected value names its part: Object(15) is part 5.
    for (std::uint32_t i = 0; i < CVeskModuleModelParts::kParts; ++i) model.m_partObjects[i] = Object(10 + i);
    model.m_extraObject = Object(30);
    model.m_partValues[0] = 120;
    model.m_partZeroCopy = 121;
    EXPECT_EQ(model.GetPartModelObject(5), Object(15));
    EXPECT_EQ(model.GetPartModelObjectB(3), Object(13));
    // Index 6 is one past the last part and must answer null rather than read beyond the array.
    EXPECT_EQ(model.GetPartModelObject(6), nullptr);
    EXPECT_EQ(model.GetMainModelObject(), Object(10));
    EXPECT_EQ(model.GetModelObject(), Object(10));
    // Without bit 19 the data answer is part 1, not part 0, which serves as the main object.
    EXPECT_EQ(model.GetMainModelData(), Object(11));
    model.m_modelFlags |= 1u << 19;
    EXPECT_EQ(model.GetMainModelData(), Object(30));
    EXPECT_EQ(model.GetMainModelDataB(), Object(30));
    EXPECT_EQ(model.GetModelResourceIndex(), 120);
    EXPECT_EQ(model.GetModelResourceIndexB(), 121);
}

TEST(ModelModuleQueriesTest, CrowdModulesAnswerTheirMembersObjects) {
    auto parts = std::make_unique<CVeskModuleModelMobPartsInstance>();
    // The first index is the member and the second the part. Parts 0 and 3 of member 7 get
    // different objects so that a mix-up of the two indices or of the parts shows.
    parts->m_currentPartObjects[7][0] = Object(70);
    parts->m_currentPartObjects[7][3] = Object(73);
    // The queries with a single index take it as the member and answer that member's part 0.
    EXPECT_EQ(parts->GetPartModelObject(7), Object(70));
    EXPECT_EQ(parts->GetPartModelObjectB(7), Object(70));
    EXPECT_EQ(parts->GetMobPartModelObjectB(7, 3), Object(73));
    // Each index is checked on its own: part 6 is out of range for a valid member, and member 256
    // is out of range for a valid part.
    EXPECT_EQ(parts->GetMobPartModelObject(7, 6), nullptr);
    EXPECT_EQ(parts->GetMobPartModelObject(256, 0), nullptr);
    EXPECT_EQ(parts->GetMainModelObject(), nullptr);
    EXPECT_EQ(parts->GetModelObject(), nullptr);
    EXPECT_EQ(parts->GetMainModelData(), nullptr);
    // This holds with no status or actor attached, where the base answers false for a joint.
    EXPECT_TRUE(parts->IsJointHidden(0));

    auto billboard = std::make_unique<CVeskModuleModelMobBillboard>();
    billboard->m_currentObjects[0] = Object(5);
    billboard->m_currentObjects[1] = Object(6);
    billboard->m_modelResourceIndex = 1203;
    // Here the index picks a member, and member 0 doubles as the main object, while the data query
    // still answers null.
    EXPECT_EQ(billboard->GetPartModelObject(1), Object(6));
    EXPECT_EQ(billboard->GetMainModelObject(), Object(5));
    EXPECT_EQ(billboard->GetModelObject(), Object(5));
    EXPECT_EQ(billboard->GetMainModelData(), nullptr);
    EXPECT_EQ(billboard->GetModelResourceIndex(), 1203);
    EXPECT_EQ(billboard->GetModelResourceIndexB(), -1);
}

// A crowd's per-buffer stencil bits reach every member, not only a main object; while
// its members hold objects its joint answer is the frame matrix of the world and
// member 0.
TEST(ModelModuleQueriesTest, CrowdsGiveEveryMemberTheStencilBitsAndAnswerTheirFrameMatrix) {
    // Real objects are needed here, since SetStencilBits writes through the pointers; the made-up
    // addresses of Object() would crash.
    CVeskMainModelObject members[3];
    auto crowd = std::make_unique<CVeskModuleModelMobInstance>();
    crowd->m_currentObjects[0] = &members[0];
    // Members 0 and 255 are the first and last slots. The empty slots between them must be skipped
    // without ending the walk early.
    crowd->m_currentObjects[255] = &members[1];
    crowd->SetStencilBits(0x1B);
    const std::uint32_t buffer = GetModelUpdateIndex();
    EXPECT_EQ(members[0].m_stencilBits[buffer], 0x1B);
    EXPECT_EQ(members[1].m_stencilBits[buffer], 0x1B);
    // The third object belongs to no crowd yet, so its bits stay 0 until the parts crowd below
    // takes it.
    EXPECT_EQ(members[2].m_stencilBits[buffer], 0);

    auto parts = std::make_unique<CVeskModuleModelMobPartsInstance>();
    parts->m_currentPartObjects[4][0] = &members[2];
    parts->SetStencilBits(0x0A);
    EXPECT_EQ(members[2].m_stencilBits[buffer], 0x0A);

    EXPECT_EQ(crowd->GetJointMatrix(0), &CVeskModuleModelCommon::kIdentityMatrix44) << "no model: the common answer";
    Matrix44 frame = CVeskModuleModelCommon::kIdentityMatrix44;
    // A frame matrix alone is not enough: until the members-hold flag is set, the answer stays the
    // shared identity, compared by address.
    crowd->m_frameMatrix = &frame;
    EXPECT_EQ(crowd->GetJointMatrix(0), &CVeskModuleModelCommon::kIdentityMatrix44) << "the members hold nothing yet";
    crowd->m_modelFlags |= CVeskModuleModelMobInstance::kFlagMembersHold;
    // The two translations lie on different axes, so the combined row shows both sources: x = 10
    // comes from the world and z = 5 from member 0. Leaving out either matrix would lose one of
    // them.
    crowd->m_world.Row(3) = {10.0f, 0.0f, 0.0f, 1.0f};
    crowd->m_memberMatrices[0] = CVeskModuleModelCommon::kIdentityMatrix44;  // as Init leaves it
    crowd->m_memberMatrices[0].Row(3) = {0.0f, 0.0f, 5.0f, 1.0f};
    const Matrix44* answer = crowd->GetJointMatrix(3);
    EXPECT_EQ(answer, &frame);
    EXPECT_EQ(frame.Row(3).x, 10.0f);
    EXPECT_EQ(frame.Row(3).z, 5.0f);
    // The hold flag is still set, so this fallback to the identity comes from the null frame
    // matrix alone.
    crowd->m_frameMatrix = nullptr;
    EXPECT_EQ(crowd->GetJointMatrix(3), &CVeskModuleModelCommon::kIdentityMatrix44) << "no room in the frame";
}

TEST(ModelModuleQueriesTest, KindsMarkCrowdAndCursorModels) {
    struct Case {
        std::int32_t kind;
        bool mob;
        bool cursor;
    };
    // 36 and 38 are the ends of the crowd range, and 35 and 39 are their neighbours outside it. 78
    // is the cursor kind, and -1 must match neither.
    for (const Case& c : {Case{35, false, false}, Case{36, true, false}, Case{38, true, false}, Case{39, false, false},
                          Case{78, false, true}, Case{-1, false, false}}) {
        CVeskModuleStatusBase status;
        // The actor is null, so the kind queries have to be answered from the status alone.
        status.SetIdentity(nullptr, c.kind, 1, 0);
        CVeskModuleModel model;
        model.m_status = &status;
        EXPECT_EQ(model.IsMobModel(), c.mob) << c.kind;
        EXPECT_EQ(model.IsCursorModel(), c.cursor) << c.kind;
    }
}

TEST(ModelModuleQueriesTest, FacingAndHiddenJointsComeFromTheActorsModules) {
    CVeskModuleStatusBase status;
    CVeskModuleModel model;
    model.m_status = &status;
    EXPECT_EQ(model.GetFacingAngle(), kNoFacing);  // no actor
    EXPECT_FALSE(model.IsJointHidden(4));

    QueryActor actor;
    ScalingAction action;
    CVeskModulePositionBase position;
    // The facing is the y component, 1.25. The x component is a different non-zero value, so
    // reading the wrong one would fail.
    position.m_rotation = {0.1f, 1.25f, 0.0f, 0.0f};
    actor.action = &action;
    actor.position = &position;
    // From here the model can reach the action and position modules, by way of its status and then
    // the actor.
    status.SetIdentity(&actor, 5, 1, 0);
    EXPECT_FLOAT_EQ(model.GetFacingAngle(), 1.25f);
    // Joint 4 is hidden because its scale has w = 0.5, below 1; joint 3 has w = 1 and shows.
    EXPECT_TRUE(model.IsJointHidden(4));
    EXPECT_FALSE(model.IsJointHidden(3));
    // The limit is strict: 0.5 still shows the joint and 0.51 hides it, even though joint 3 has a
    // whole scale vector. 0.5 is exact in binary, so the boundary is tested without rounding.
    action.value43 = 0.5f;  // at 0.5 still shown
    EXPECT_FALSE(model.IsJointHidden(3));
    action.value43 = 0.51f;
    EXPECT_TRUE(model.IsJointHidden(3));
}

TEST(ModelModuleQueriesTest, TheModelSystemMarksTheModulesOfItsVisibleList) {
    CVeskModelSystem system;
    system.Initialize();
    CVeskModuleModel shown;
    CVeskModuleModel culled;
    // The cull flags must be in place before registration, because the mark is read right after it
    // with no frame update between.
    culled.m_actorFlags = CVeskModuleModelCommon::kActorCulledBoth;
    system.RegisterModelModule(&shown);
    system.RegisterModelModule(&culled);
    EXPECT_TRUE(shown.TestFlag26());
    EXPECT_FALSE(culled.TestFlag26());
}

// Units' costume values name body models 0..7 whose attribute byte is their id.
class BodyAttributeWorld final : public IActionWorld {
public:
    // Every actor gets a key. The cast keeps the low 16 bits, so an id of -1 that came this far
    // would become 65535, well past the eight loaded models.
    bool GetUnitKeyOfUnit(std::uint32_t actor, CUnitKey* key) const override {
        *key = CUnitKey::Make(static_cast<std::uint16_t>(actor), CUnitKey::kFamilyMember, 1);
        return true;
    }
    std::int32_t GetCostumeValue(const CUnitKey& key) const override { return key.id; }
};

class ModelBodyAttributeTest : public BodyModelTableTest {
protected:
    void SetUp() override {
        BodyModelTableTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the setup would carry on with an unfinished table.
        if (HasFatalFailure()) return;
        LoadBodyModels(8);
        SetActionWorld(&m_world);
    }
    void TearDown() override {
        // The world is a member of this fixture, so it is unhooked before the fixture is
        // destroyed; otherwise the global pointer would outlast it into the next test.
        SetActionWorld(nullptr);
        BodyModelTableTest::TearDown();
    }
    BodyAttributeWorld m_world;
};

TEST_F(ModelBodyAttributeTest, UnitsAnswerBit2OfTheirBodyModelsAttributes) {
    struct Case {
        std::int32_t kind, id;
        bool attribute;
    };
    // Bit 2 has the value 4, and the attribute byte equals the id: 4 (100), 6 (110) and 7 (111)
    // have it, 3 (011) does not. Kind 24 uses id 4, whose attribute has the bit, so its false
    // answer comes from the kind.
    for (const Case& c : {Case{5, 4, true}, Case{5, 6, true}, Case{5, 3, false}, Case{23, 7, true},
                          Case{24, 4, false},  // not a unit
                          Case{5, 9, false},   // no such body model
                          Case{5, -1, false}}) {
        CVeskModuleStatusBase status;
        status.SetIdentity(nullptr, c.kind, c.id, 0);
        CVeskModuleModel model;
        model.m_status = &status;
        EXPECT_EQ(model.HasBodyModelAttribute(), c.attribute) << c.kind << " " << c.id;
    }
}

TEST(ModelModuleQueriesTest, TheRadiusIsHalfTheLargestExtentOfTheBox) {
    CVeskModuleModel model;
    // Without model data there is no box to measure, and the radius is 0.
    EXPECT_EQ(model.GetModelRadius(), 0.0f);
    // This block backs the heap, and the model data is made in that heap, so it is declared first
    // and destroyed after the heap.
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CModelData* made = fzgl::CModelData::CreateEmpty(&heap);
    ASSERT_NE(made, nullptr);
    fzgl::CModelData& data = *made;
    model.m_modelData = &data;
    struct Case {
        Vector4 lo, hi;
        float radius;
    };
    // The radius is half the largest side: the first box has sides 4, 10 and 4, giving 5. The
    // second has x = 12, giving 6. In the third z runs from 9 to -3, a difference of -12, which
    // gives 6 only if the absolute value is taken.
    for (const Case& c : {Case{{-1, 0, -2, 1}, {3, 10, 2, 1}, 5.0f},   // y largest
                          Case{{-6, 0, 0, 1}, {6, 1, 1, 1}, 6.0f},     // x largest
                          Case{{0, 0, 9, 1}, {1, 1, -3, 1}, 6.0f},     // corners swapped: |dz|
                          Case{{0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f}}) {   // a point
        data.m_boxMin = c.lo;
        data.m_boxMax = c.hi;
        EXPECT_FLOAT_EQ(model.GetModelRadius(), c.radius);
    }
    // The release has to happen while the heap and its memory block are still in scope.
    ReleaseRefLocked(&data);
}

// A world whose render manager is at the update buffer the test sets.
class BufferWorld final : public IActionWorld {
public:
    std::uint32_t GetRenderUpdateIndex() const override { return buffer; }
    std::uint32_t buffer = 0;
};

class ModelHolderTest : public BodyModelTableTest {
protected:
    void SetUp() override {
        BodyModelTableTest::SetUp();
        if (HasFatalFailure()) return;
        SetActionWorld(&m_world);
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        BodyModelTableTest::TearDown();
    }
    // A holder of three distinct (never touched) objects.
    struct Holder {
        // Members are initialised in declaration order, so the objects array must stay declared
        // before the holder that is built from it. A base of 10 gives Object(10) to Object(12);
        // bases used together must lie at least 3 apart to keep the objects distinct.
        explicit Holder(std::uintptr_t base)
            : objects{Object(base), Object(base + 1), Object(base + 2)}, holder{objects} {}
        CVeskMainModelObject* objects[3];
        SVeskModelObjectHolder holder;
    };
    BufferWorld m_world;
};

// With a holder the instance draws through the holder's object of the update buffer
// (bits 1, 3 and 18), following the buffer each frame; released, the hold ends and the
// holder is the released one. Without one it is its base: no model data, no object.
TEST_F(ModelHolderTest, AnInstanceDrawsThroughItsHoldersObjectOfTheUpdateBuffer) {
    CVeskModuleModelInstance instance;
    // Creating without a holder is allowed and leaves the instance with no object and no shared
    // hold.
    instance.CreateModelObject();
    EXPECT_FALSE(instance.UsesSharedHolder());
    EXPECT_EQ(instance.GetMainModelObject(), nullptr);
    Holder shared(10);
    // The holder has three objects, so the update index is taken modulo 3: 4 gives object 1.
    m_world.buffer = 4; // buffer 1 of the three
    // The holder is assigned before CreateModelObject, the call after which the hold bits and the
    // object are expected.
    instance.AssignSharedHolder(&shared.holder);
    instance.CreateModelObject();
    EXPECT_EQ(instance.m_modelFlags & CVeskModuleModelInstance::kSharedBits, CVeskModuleModelInstance::kSharedBits);
    EXPECT_EQ(instance.GetMainModelObject(), shared.objects[1]);
    m_world.buffer = 2;
    // The object is picked again here, from buffer 2, without another create call. The null
    // argument means there is no frame memory.
    instance.PrepareFrame(nullptr);
    EXPECT_EQ(instance.GetMainModelObject(), shared.objects[2]);
    EXPECT_EQ(instance.GetFrameMatrix(), nullptr) << "no frame memory, no frame matrix";
    instance.ReleaseModelObjects();
    EXPECT_EQ(instance.m_modelFlags & CVeskModuleModelInstance::kSharedBits, 0u);
    // The holder moves from the shared to the released pointer instead of being dropped, so it can
    // still be found after the release.
    EXPECT_EQ(instance.m_releasedHolder, &shared.holder);
    EXPECT_EQ(instance.m_sharedHolder, nullptr);
    EXPECT_EQ(instance.GetMainModelObject(), nullptr);
}

// Every member takes its holder's object of the update buffer, then the crowd holds
// (bits 1, 3, 18); released, the holders move to the released list. A member without a
// holder lets the whole crowd go. The draw-distance scale is the body record's default
// model scale in hundredths.
TEST_F(ModelHolderTest, ACrowdHoldsOnlyWhenEveryMemberHasItsHolder) {
    CBodyModelResourceData body;
    body.Reset();
    body.id = 4;
    body.defaultModelScale = 150;
    // The count of 0 adds no generated models, so the table holds just this record. Its id 4
    // matches the resource index set on the crowd below, which is how the scale is found.
    LoadBodyModels(0, {body});
    auto mob = std::make_unique<CVeskModuleModelMobInstance>();
    mob->m_modelResourceIndex = 4;
    Holder a(20), b(30);
    // The null third entry matters only when the count passed is 3; the first crowd passes 2 and
    // does not include it.
    SVeskModelObjectHolder* members[] = {&a.holder, &b.holder, nullptr};
    m_world.buffer = 0;
    mob->SetMemberHolders(members, 2);
    mob->CreateModelObject();
    EXPECT_EQ(mob->m_modelFlags & CVeskModuleModelMobInstance::kHoldBits, CVeskModuleModelMobInstance::kHoldBits);
    EXPECT_EQ(mob->GetPartModelObject(0), a.objects[0]);
    EXPECT_EQ(mob->GetPartModelObject(1), b.objects[0]);
    EXPECT_EQ(mob->GetPartModelObject(2), nullptr);
    // A default scale of 150 hundredths gives 1.5.
    EXPECT_FLOAT_EQ(mob->m_drawDistanceScale, 1.5f);
    mob->ReleaseModelObjects();
    EXPECT_EQ(mob->m_modelFlags & CVeskModuleModelMobInstance::kHoldBits, 0u);
    EXPECT_EQ(mob->m_releasedHolders[0], &a.holder);
    EXPECT_EQ(mob->m_releasedHolders[1], &b.holder);
    EXPECT_EQ(mob->GetPartModelObject(0), nullptr);

    auto crowd = std::make_unique<CVeskModuleModelMobInstance>();
    crowd->SetMemberHolders(members, 3);
    m_world.buffer = 1;
    crowd->CreateModelObject();
    EXPECT_EQ(crowd->m_modelFlags & CVeskModuleModelMobInstance::kHoldBits, 0u) << "member 2 has no holder";
    // Members 0 and 1 do have holders, yet they end up without objects too: the hold is all or
    // nothing.
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(crowd->GetPartModelObject(i), nullptr) << i;
    // No release call was made here; the failed create itself moved the holder to the released
    // list.
    EXPECT_EQ(crowd->m_releasedHolders[0], &a.holder);
    // This crowd was given no resource index, so no body record is found and the scale stays at
    // the neutral 1.
    EXPECT_FLOAT_EQ(crowd->m_drawDistanceScale, 1.0f) << "no body record";
}

} // namespace
