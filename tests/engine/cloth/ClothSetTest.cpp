// Cloth sets over the generated character: made only for cloth sections, damaged
// sections as null entries, collision entries, work stacks and marking; a 16 x 8 skirt
// on a walking, turning and hopping mannequin for 600 steps at 1/60 s and 300 at
// 1/30 s; immediate and snapshot steps bit for bit; and the snapshot step on a real
// cloth worker while the recording thread fills the next frame.
#include "engine/cloth/ClothHairModelObject.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothSheetDraw.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/cloth/VerletClothObject.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ModelObjectChannel.h"
#include "engine/model/ModelRecords.h"
#include "platform/Thread.h"
#include "tests/engine/cloth/ClothRig.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using fzgl::CClothObject;
using fzgl::CClothObjectSet;

fixtures::ClothSheet Skirt() {
    fixtures::ClothSheet skirt;
    skirt.columns = 16;
    skirt.rows = 8;
    skirt.spacingX = 8.0f;
    skirt.spacingY = 5.0f;
    skirt.ring = true;
    skirt.rootBone = datagen::kSashRootJoint;
    skirt.bindingList = 2;
    skirt.collisionGroups = {1};
    // A skirt of heavier cloth than the sash: more air drag settles it sooner.
    skirt.params.normalAirResistance = 0.2f;
    skirt.params.tangentialAirResistance = 0.03f;
    skirt.params.substepMultiplier = 4;
    return skirt;
}

CClothObject* SpringCloth(CClothObjectSet* set, std::uint32_t i = 0) {
    return static_cast<CClothObject*>(set->GetObject(0, i));
}

// The character's cape (the Verlet sheet every model here keeps).
const Vector4* CapePositions(CClothObjectSet* set) {
    auto* cape = static_cast<fzgl::CVerletClothObject*>(set->GetObject(2, 0));
    return cape != nullptr ? cape->GetPositions() : nullptr;
}
constexpr std::uint32_t kCapeBytes = datagen::kCapeColumns * datagen::kCapeRows * 16;

class ClothSet : public ClothRig {
protected:
    // The character on two bodies and the first body's double-buffered set (null when
    // the model does not load).
    CClothObjectSet* CharacterPairSet(ClothMannequin& body, ClothMannequin& other, fzgl::CModelData** character) {
        *character = Load(datagen::CharacterModel());
        if (*character == nullptr) return nullptr;
        body.Bind(*character);
        other.Bind(*character);
        return CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
    }
};

TEST_F(ClothSet, OnlyModelsWithClothGetASetAndTheSashAndTheChainsAreIn) {
    fzgl::CModelData* character = Load(datagen::CharacterModel());
    ASSERT_NE(character, nullptr);
    ClothMannequin body;
    body.Bind(character);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, true);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCount(0), 1u);
    EXPECT_EQ(set->GetCount(1), 2u) << "the braid and the ribbon";
    EXPECT_NE(set->GetObject(1, 0), nullptr);
    EXPECT_NE(set->GetObject(1, 1), nullptr);
    EXPECT_EQ(set->GetCount(2), 1u) << "the cape";
    EXPECT_NE(set->GetObject(2, 0), nullptr);
    EXPECT_EQ(set->GetCount(3), 0u);
    EXPECT_EQ(set->GetCount(4), 1u) << "the skirt";
    EXPECT_NE(set->GetObject(4, 0), nullptr);
    CClothObject* sash = SpringCloth(set);
    ASSERT_NE(sash, nullptr);
    EXPECT_EQ(sash->GetParticleCount(), datagen::kSashColumns * datagen::kSashRows);
    EXPECT_EQ(sash->GetCollisionCount(), 5u) << "thighs, shins and hips of group 1";
    EXPECT_TRUE(sash->IsDoubleBuffered());
    EXPECT_NE(sash->GetOutputBuffer(0), sash->GetOutputBuffer(1));
    CClothObjectSet::Destroy(set);

    fixtures::G1mModel plain = datagen::CharacterModel();
    plain.nuno.reset();
    plain.nunv.reset();
    plain.nuns.reset();
    auto& plainMeshes = plain.geometry[0].groups[0].meshesA;
    // The sash's and the cape's meshes name the sections.
    plainMeshes.erase(plainMeshes.begin() + 1, plainMeshes.begin() + 3);
    fzgl::CModelData* bare = Load(plain);
    ASSERT_NE(bare, nullptr);
    fzgl::CClothHairModelObject object;
    object.SetResources(&heap_, bare, nullptr, nullptr, nullptr, nullptr, 0, true, true);
    EXPECT_EQ(object.m_clothSet, nullptr) << "no cloth sections, no set";
    EXPECT_FALSE(object.CreateClothSet(&heap_, 0, true, true));
    object.ReleaseResources();
    // A single-buffered set: both output pointers and both position buffers are one.
    ClothMannequin other;
    other.Bind(character);
    set = CClothObjectSet::Create(&other.object, &other.object, &heap_, 0, false, false);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SpringCloth(set)->GetOutputBuffer(0), SpringCloth(set)->GetOutputBuffer(1));
    CClothObjectSet::Destroy(set);
}

// A cloth model object holds one set per model data: the same data again keeps it (and
// the collision entries added to it), other data builds a new one, release leaves none.
TEST_F(ClothSet, TheSameModelDataKeepsTheSetAndOtherDataMakesANewOne) {
    fzgl::CModelData* first = Load(datagen::CharacterModel());
    fzgl::CModelData* second = Load(datagen::CharacterModel());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    fzgl::CClothHairModelObject object;
    object.SetResources(&heap_, first, nullptr, nullptr, nullptr, nullptr, 0, true, true);
    CClothObjectSet* set = object.m_clothSet;
    ASSERT_NE(set, nullptr);
    const auto* group = &first->m_collision->Records<fzgl::S_MODEL_COLL_GROUP>()[1];
    ClothMannequin other;
    other.Bind(first);
    ASSERT_TRUE(SpringCloth(set)->AddCollisionEntry(&group->shapes[0], &other.object));
    const std::uint32_t entries = SpringCloth(set)->GetCollisionCount();
    object.SetResources(&heap_, first, nullptr, nullptr, nullptr, nullptr, 0, true, true);
    EXPECT_EQ(object.m_clothSet, set) << "the same model data";
    EXPECT_EQ(SpringCloth(object.m_clothSet)->GetCollisionCount(), entries);
    object.SetResources(&heap_, second, nullptr, nullptr, nullptr, nullptr, 0, true, true);
    ASSERT_NE(object.m_clothSet, nullptr);
    EXPECT_EQ(SpringCloth(object.m_clothSet)->GetModelData(), second);
    EXPECT_EQ(SpringCloth(object.m_clothSet)->GetCollisionCount(), entries - 1) << "the added entry went with the old set";
    object.ReleaseResources();
    EXPECT_EQ(object.m_clothSet, nullptr);
    object.ReleaseResources(); // nothing left to release
}

// Damaged sections from the builder: each becomes a null entry the set skips.
TEST_F(ClothSet, DamagedSectionsAreNullEntries) {
    struct Damage {
        const char* what;
        void (*bend)(fixtures::G1mObject&);
    } damages[] = {
        {"neighbour past the particles", [](fixtures::G1mObject& o) { o.arrays[1][4] = 0xF0; }},
        {"chain start past the particles", [](fixtures::G1mObject& o) { o.arrays[3][1] = 0x70; }},
        {"sub-step rate 0", [](fixtures::G1mObject& o) { std::memset(&o.headerWords[17], 0, 4); }},
        {"settle time without a step", [](fixtures::G1mObject& o) { std::memset(&o.headerWords[20], 0, 4); }},
        {"binding slot past the list", [](fixtures::G1mObject& o) { o.arrays[2][36] = 9; }},
        {"no weights", [](fixtures::G1mObject& o) { std::memset(&o.arrays[2][32], 0, 4); }},
        {"rest position not finite", [](fixtures::G1mObject& o) { std::memset(&o.arrays[0][20], 0xFF, 4); }},
        {"binding list past the palettes", [](fixtures::G1mObject& o) { o.headerWords[8] = 77; }},
    };
    for (const Damage& d : damages) {
        fixtures::G1mModel model = datagen::CharacterModel();
        fixtures::G1mObject good = fixtures::ClothSheetObject(datagen::CharacterSash());
        fixtures::G1mObject bad = good;
        d.bend(bad);
        model.nuno = fixtures::ClothContainer({bad, good});
        fzgl::CModelData* data = Load(model);
        ASSERT_NE(data, nullptr) << d.what;
        ClothMannequin body;
        body.Bind(data);
        CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
        ASSERT_NE(set, nullptr) << d.what;
        EXPECT_EQ(set->GetCount(0), 2u) << d.what;
        EXPECT_EQ(set->GetObject(0, 0), nullptr) << d.what;
        EXPECT_NE(set->GetObject(0, 1), nullptr) << d.what;
        set->Simulate(1.0f / 60.0f); // the null entry is skipped
        set->SetWind(Vector4{1, 0, 0, 0});
        CClothObjectSet::Destroy(set);
    }
}

TEST_F(ClothSet, WorkStacksReserveAtLeastOnePageAndPushesCheckTheirBound) {
    fzgl::S_CLOTH_WORK_STACK stack;
    fzgl::ClothWorkStackAddRef(&stack);
    fzgl::ClothWorkStackSetAllocator(&stack, &heap_, 0);
    ASSERT_TRUE(fzgl::ClothWorkStackReserve(&stack, 1000));
    EXPECT_EQ(stack.size, 65536u);
    ASSERT_TRUE(fzgl::ClothWorkStackReserve(&stack, 70000));
    EXPECT_EQ(stack.size, 70000u);
    void* a = fzgl::ClothWorkPush(&stack, 100);
    void* b = fzgl::ClothWorkPush(&stack, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<std::uint8_t*>(b) - static_cast<std::uint8_t*>(a), 112) << "100 + 8 rounded to 16";
    EXPECT_EQ(fzgl::ClothWorkPush(&stack, 70000), nullptr) << "past the end";
    EXPECT_EQ(stack.misses, 1u);
    fzgl::ClothWorkPop(&stack);
    fzgl::ClothWorkPop(&stack);
    EXPECT_EQ(stack.top, stack.base);
    fzgl::ClothWorkStackRelease(&stack);
    EXPECT_EQ(stack.base, nullptr);
}

TEST_F(ClothSet, CollisionEntriesAddOncePerPairAndGrowFromTheSet) {
    ClothMannequin body, other;
    fzgl::CModelData* character = nullptr;
    CClothObjectSet* set = CharacterPairSet(body, other, &character);
    ASSERT_NE(set, nullptr);
    CClothObject* sash = SpringCloth(set);
    const auto* group = &character->m_collision->Records<fzgl::S_MODEL_COLL_GROUP>()[1];
    const fzgl::S_MODEL_COLL_SHAPE* thigh = &group->shapes[0];
    EXPECT_EQ(sash->GetCollisionCapacity(), 5u) << "exactly the section's groups";
    EXPECT_FALSE(sash->AddCollisionEntry(thigh, &body.object)) << "the pair exists";
    EXPECT_TRUE(sash->AddCollisionEntry(thigh, &other.object));
    EXPECT_EQ(sash->GetCollisionCapacity(), 16u) << "a full array of 8 or fewer grows to 16";
    EXPECT_EQ(sash->GetCollisionCount(), 6u);
    // The two thigh entries sit apart; removing the shape removes both.
    sash->RemoveCollisionShape(thigh);
    EXPECT_EQ(sash->GetCollisionCount(), 4u);
    EXPECT_EQ(sash->FindCollision(thigh, &other.object), nullptr);
    sash->ClearCollisions();
    EXPECT_EQ(sash->GetCollisionCapacity(), 0u);
    EXPECT_NE(sash->AddCollisionShape(thigh, &body.object), nullptr);
    EXPECT_EQ(sash->GetCollisionCapacity(), 16u);
    // Still steps with the grown array, and the halves moved with it.
    body.Pose(0.1f, ClothMannequin::Script::Walk);
    set->WriteFrameSnapshots(body.object);
    set->SimulateFromSnapshots(0, 1.0f / 60.0f);
    EXPECT_TRUE(sash->IsPosed());
    CClothObjectSet::Destroy(set);
}

// A set handed to another body follows that body's skeleton: every object and its own
// collision entries move, an entry of a third model stays, the objects settle again,
// and the set steps on the new body's pose.
TEST_F(ClothSet, ASetHandedToAnotherBodyFollowsItsSkeleton) {
    ClothMannequin body, other, third;
    fzgl::CModelData* character = nullptr;
    CClothObjectSet* set = CharacterPairSet(body, other, &character);
    ASSERT_NE(set, nullptr);
    third.Bind(character);
    CClothObject* sash = SpringCloth(set);
    const auto* group = &character->m_collision->Records<fzgl::S_MODEL_COLL_GROUP>()[1];
    ASSERT_TRUE(sash->AddCollisionEntry(&group->shapes[0], &third.object));
    body.Pose(0.1f, ClothMannequin::Script::Walk);
    set->WriteFrameSnapshots(body.object);
    set->SimulateFromSnapshots(0, 1.0f / 60.0f);
    ASSERT_TRUE(sash->IsPosed());
    set->SetObjectSetSource(&other.object);
    EXPECT_EQ(set->GetState(), &other.object);
    EXPECT_FALSE(sash->IsPosed());
    std::uint32_t own = 0, thirds = 0;
    for (std::uint32_t kind = 0; kind < CClothObjectSet::kKinds; ++kind)
        for (std::uint32_t i = 0; i < set->GetCount(kind); ++i) {
            fzgl::CClothBaseObject* object = set->GetObject(kind, i);
            if (object == nullptr) continue;
            EXPECT_EQ(object->GetModelObject(), &other.object) << kind;
            for (std::uint32_t c = 0; c < object->GetCollisionCount(); ++c) {
                const fzgl::CModelObject* model = object->GetCollision(c)->modelObject;
                EXPECT_NE(model, &body.object) << "no entry keeps the old body";
                own += model == &other.object ? 1 : 0;
                thirds += model == &third.object ? 1 : 0;
            }
        }
    EXPECT_GE(own, 5u) << "at least the sash's five group entries moved";
    EXPECT_EQ(thirds, 1u);
    other.Pose(0.2f, ClothMannequin::Script::Walk);
    set->WriteFrameSnapshots(other.object);
    set->SimulateFromSnapshots(0, 1.0f / 60.0f);
    EXPECT_TRUE(sash->IsPosed());
    CClothObjectSet::Destroy(set);
}

// A caller's shape list adds as a group does; an entry given another shape ends where
// a fresh entry of that shape is placed, and a refresh takes the record and pose again.
TEST_F(ClothSet, ShapeListsReplacedShapesAndRefreshedEntries) {
    ClothMannequin body, other;
    fzgl::CModelData* character = nullptr;
    CClothObjectSet* set = CharacterPairSet(body, other, &character);
    ASSERT_NE(set, nullptr);
    CClothObject* sash = SpringCloth(set);
    body.Pose(0.3f, ClothMannequin::Script::Walk);
    other.Pose(0.7f, ClothMannequin::Script::Walk);
    set->Simulate(1.0f / 60.0f);
    ASSERT_TRUE(sash->IsPosed());
    const auto* group = &character->m_collision->Records<fzgl::S_MODEL_COLL_GROUP>()[1];
    ASSERT_GE(group->shapeCount, 2u);
    const fzgl::S_MODEL_COLL_SHAPE* first = &group->shapes[0];
    const fzgl::S_MODEL_COLL_SHAPE* second = &group->shapes[1];
    const std::uint32_t before = sash->GetCollisionCount();
    const fzgl::S_MODEL_COLL_SHAPE* list[] = {first, nullptr, second};
    set->AddCollisionShapes(&other.object, list, 3);
    ASSERT_EQ(sash->GetCollisionCount(), before + 2);
    fzgl::S_CLOTH_COLLISION* a = sash->FindCollision(first, &other.object);
    fzgl::S_CLOTH_COLLISION* b = sash->FindCollision(second, &other.object);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Matrix44 fresh = a->transform;
    // b takes the first shape and gives it back: the corrections undo each other. Its
    // bone stays its own, so it matches a fresh entry of the first shape only where both
    // shapes ride one bone.
    const Matrix44 own = b->transform;
    ASSERT_TRUE(sash->ReplaceEntryShape(b, first));
    EXPECT_EQ(b->shape, first);
    if (fzgl::ClothShapeBone(*first) == fzgl::ClothShapeBone(*second)) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(b->transform.m[r][c], fresh.m[r][c], 1e-3f) << r << c;
    }
    ASSERT_TRUE(sash->ReplaceEntryShape(b, second));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(b->transform.m[r][c], own.m[r][c], 1e-3f) << r << c;
    // A shape with a singular local matrix cannot be replaced away from.
    fzgl::S_MODEL_COLL_SHAPE flat = *second;
    std::memset(&flat.values[8], 0, 16 * sizeof(float));
    fzgl::S_CLOTH_COLLISION* c = sash->GetCollision(before + 1);
    c->shape = &flat;
    EXPECT_FALSE(sash->ReplaceEntryShape(c, first));
    EXPECT_EQ(c->shape, &flat);
    c->shape = second;
    // Refresh: a spoiled transform is taken again from the record and the pose.
    a->transform = Matrix44{};
    set->RefreshShapeEntries(first);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(a->transform.m[r][k], fresh.m[r][k], 1e-4f) << r << k;
    CClothObjectSet::Destroy(set);
}

TEST_F(ClothSet, ASectionNoDrawGroupShowsIsNeverStepped) {
    fixtures::G1mModel model = datagen::CharacterModel();
    auto& meshes = model.geometry[0].groups[0].meshesA;
    meshes.erase(meshes.begin() + 1); // the sash mesh
    fzgl::CModelData* data = Load(model);
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    body.Bind(data);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, true);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SpringCloth(set)->GetBoneMapMask() & 1u, 1u);
    for (int i = 0; i < 5; ++i) set->Simulate(1.0f / 60.0f);
    EXPECT_FALSE(SpringCloth(set)->IsPosed()) << "never stepped";
    CClothObjectSet::Destroy(set);
}

struct SSkirtStats {
    float worstStretch = 0.0f, worstDepth = 0.0f, fastest = 0.0f;
    float walkingEnergy = 0.0f, stoppedEnergy = 0.0f;
    bool finite = true;
};

float ClothKineticEnergy(const CClothObject& cloth) {
    const fzgl::S_CLOTH_SECTION& s = *cloth.GetSection();
    double e = 0.0;
    for (std::uint32_t i = s.fixedCount; i < s.particleCount; ++i) {
        const Vector4& v = cloth.GetVelocities()[i];
        e += 0.5 * (v.x * v.x + v.y * v.y + v.z * v.z);
    }
    return static_cast<float>(e);
}

SSkirtStats RunSkirt(CClothObjectSet* set, ClothMannequin& body, float dt, std::uint32_t steps) {
    SSkirtStats stats;
    CClothObject& skirt = *SpringCloth(set);
    const fzgl::S_CLOTH_SECTION& s = *skirt.GetSection();
    double walking = 0.0;
    std::uint32_t walkingSteps = 0, stoppedSteps = 0;
    for (std::uint32_t k = 1; k <= steps; ++k) {
        const float t = dt * static_cast<float>(k);
        body.Pose(t, ClothMannequin::Script::Walk);
        set->Simulate(dt);
        const Vector4* p = skirt.GetPositions();
        for (std::uint32_t i = 0; i < s.particleCount; ++i) {
            stats.finite = stats.finite && std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z);
            const fzgl::S_CLOTH_NEIGHBOURS& n = s.neighbours[i];
            if (n.nextInColumn != fzgl::kClothNoNeighbour) {
                const Vector4& q = p[n.nextInColumn];
                const float l = std::sqrt((q.x - p[i].x) * (q.x - p[i].x) + (q.y - p[i].y) * (q.y - p[i].y) +
                                          (q.z - p[i].z) * (q.z - p[i].z));
                stats.worstStretch = std::fmax(stats.worstStretch, l / n.restToNextInColumn);
            }
            const Vector4& v = skirt.GetVelocities()[i];
            stats.fastest = std::fmax(stats.fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        }
        stats.worstDepth = std::fmax(stats.worstDepth, DeepestInside(skirt, body.joints));
        float x, y, z, heading;
        bool moving;
        ClothMannequin::Root(t, ClothMannequin::Script::Walk, &x, &y, &z, &heading, &moving);
        if (t > 0.5f && t < 2.0f) {
            walking += ClothKineticEnergy(skirt);
            ++walkingSteps;
        }
        // 120 sixtieths (2 s) after the stop at 3.9 s.
        if (t >= 5.9f) {
            stats.stoppedEnergy = std::fmax(stats.stoppedEnergy, ClothKineticEnergy(skirt));
            ++stoppedSteps;
        }
    }
    stats.walkingEnergy = walkingSteps != 0 ? static_cast<float>(walking / walkingSteps) : 0.0f;
    EXPECT_GT(stoppedSteps, 0u);
    return stats;
}

TEST_F(ClothSet, ASkirtOnAWalkingTurningHoppingBodyStaysSound) {
    fzgl::CModelData* data = Load(WithSheets({Skirt()}));
    ASSERT_NE(data, nullptr);
    for (const auto& run : {std::pair<float, std::uint32_t>{1.0f / 60.0f, 600}, {1.0f / 30.0f, 300}}) {
        ClothMannequin body;
        body.Bind(data);
        CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
        ASSERT_NE(set, nullptr);
        ASSERT_NE(SpringCloth(set), nullptr);
        set->SetHardLimitEnabled(true);
        const std::uint64_t misses = fzgl::ClothWorkMisses();
        const SSkirtStats stats = RunSkirt(set, body, run.first, run.second);
        const float limit = SpringCloth(set)->GetSection()->maxStretchRatio;
        EXPECT_TRUE(stats.finite) << "dt " << run.first;
        EXPECT_LE(stats.worstStretch, limit * 1.001f) << "dt " << run.first;
        EXPECT_LE(stats.worstDepth, 0.5f) << "dt " << run.first;
        EXPECT_LT(stats.fastest, 3000.0f) << "dt " << run.first;
        EXPECT_GT(stats.walkingEnergy, 0.0f);
        EXPECT_LT(stats.stoppedEnergy, 0.01f * stats.walkingEnergy) << "dt " << run.first;
        EXPECT_EQ(fzgl::ClothWorkMisses(), misses) << "every push fitted";
        CClothObjectSet::Destroy(set);
    }
}

// Sub-steps of 1/64 s (exact in binary): a frame runs the nearest whole count and
// carries the rest, negative too; a frame under half a sub-step runs none and leaves
// the free particles where they were.
TEST_F(ClothSet, SubStepsRoundToTheNearestCountAndCarryTheRest) {
    fixtures::ClothSheet sheet = datagen::CharacterSash();
    sheet.params.substepBaseRate = 64.0f;
    sheet.params.substepMultiplier = 1;
    sheet.params.settleStep = 1.0f / 64.0f;
    fzgl::CModelData* data = Load(WithSheets({sheet}));
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    body.Bind(data);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
    ASSERT_NE(set, nullptr);
    CClothObject& cloth = *SpringCloth(set);
    // The first frame poses and settles; then the walk starts the sheet moving, so each
    // frame that steps changes it.
    float t = 0.0f;
    for (int k = 0; k < 32; ++k, t += 1.0f / 64.0f) {
        body.Pose(t, ClothMannequin::Script::Walk);
        set->Simulate(1.0f / 64.0f);
    }
    ASSERT_TRUE(cloth.IsPosed());
    ASSERT_EQ(cloth.GetTimeCarry(), 0.0f);
    const std::uint32_t N = cloth.GetParticleCount();
    const struct {
        float dt;
        std::uint32_t substeps;
        float carry;
    } frames[] = {{1.0f / 32, 2, 0.0f},          {3.0f / 128, 2, -1.0f / 128}, {3.0f / 128, 1, 0.0f},
                  {3.0f / 128, 2, -1.0f / 128},  {3.0f / 128, 1, 0.0f},        {1.0f / 256, 0, 1.0f / 256},
                  {1.0f / 256, 1, -1.0f / 128}};
    for (const auto& f : frames) {
        t += f.dt;
        body.Pose(t, ClothMannequin::Script::Walk);
        const std::vector<Vector4> before(cloth.GetPositions(), cloth.GetPositions() + N);
        const float time = cloth.m_simulatedTime;
        set->Simulate(f.dt);
        EXPECT_EQ(cloth.m_simulatedTime - time, static_cast<float>(f.substeps) / 64.0f) << "dt " << f.dt;
        EXPECT_EQ(cloth.GetTimeCarry(), f.carry) << "dt " << f.dt;
        const bool same = std::memcmp(before.data(), cloth.GetPositions(), N * 16) == 0;
        EXPECT_EQ(same, f.substeps == 0) << "dt " << f.dt;
    }
    CClothObjectSet::Destroy(set);
}

// A sheet without springs whose rest layout sticks out sideways: lying face down, the
// body holds the fixed row level and every column must come to hang straight down
// from its fixed particle at its rest lengths, still. Face up, the hips sphere stands
// in the way: the sheet drapes over it, nothing inside, some particles on its surface.
TEST_F(ClothSet, ASheetSettlesUnderGravityAndASpherePushesItOut) {
    constexpr float kPi = 3.14159265f;
    fixtures::ClothSheet sheet;
    sheet.columns = 4;
    sheet.rows = 8;
    sheet.spacingX = 5.0f;
    sheet.spacingY = 4.0f;
    sheet.origin[0] = -7.5f, sheet.origin[1] = 0.0f, sheet.origin[2] = 13.0f; // the belt, in the hips' space
    sheet.rootBone = datagen::kSashRootJoint;
    sheet.bindingList = 2;
    sheet.params.rowBendStiffness = sheet.params.columnBendStiffness = sheet.params.shearStiffness = 0.0f;
    sheet.params.edgeSprings = 0;
    sheet.params.settleTime = 0.0f; // the first frame starts from the rest layout
    sheet.params.normalAirResistance = 0.4f;
    sheet.params.tangentialAirResistance = 0.2f; // 6 per second of drag either way
    for (const bool faceUp : {false, true}) {
        if (faceUp) sheet.collisionGroups = {1};
        fzgl::CModelData* data = Load(WithSheets({sheet}));
        ASSERT_NE(data, nullptr);
        ClothMannequin body;
        body.Bind(data);
        // The whole body turned a quarter about the x axis through the hips (95 cm up):
        // the sheet, hanging along the hips' -y at rest, now sticks out along z.
        const float angle = faceUp ? -kPi / 2 : kPi / 2, c = std::cos(angle), si = std::sin(angle);
        const Matrix44 turn{{{1, 0, 0, 0}, {0, c, si, 0}, {0, -si, c, 0}, {0, 0, 0, 1}}};
        for (Matrix44& joint : body.joints) {
            Matrix44 turned;
            Matrix44Product(&turned, &joint, &turn);
            turned.m[3][1] = (joint.m[3][1] - 95.0f) * c - joint.m[3][2] * si + 95.0f;
            turned.m[3][2] = (joint.m[3][1] - 95.0f) * si + joint.m[3][2] * c;
            joint = turned;
        }
        CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
        ASSERT_NE(set, nullptr);
        CClothObject& cloth = *SpringCloth(set);
        ASSERT_EQ(cloth.GetBendCount() + cloth.GetShearCount() + cloth.GetEdgeCount(), 0u);
        const auto world = [&cloth](std::uint32_t i) {
            Vector4 w, p = cloth.GetPositions()[i];
            Vector4Transform(&w, &cloth.GetRootMatrix(), &p);
            return w;
        };
        // Where particle i hangs: r rows straight below its column's fixed particle.
        const auto offHanging = [&](std::uint32_t i) {
            const Vector4 top = world(i % 4), p = world(i);
            const float dy = p.y - (top.y - 4.0f * static_cast<float>(i / 4));
            return std::sqrt((p.x - top.x) * (p.x - top.x) + dy * dy + (p.z - top.z) * (p.z - top.z));
        };
        set->Simulate(1.0f / 60.0f);
        ASSERT_TRUE(cloth.IsPosed());
        EXPECT_NEAR(world(0).y, faceUp ? 108.0f : 82.0f, 1e-3f) << "the belt, 13 cm off the hips";
        EXPECT_NEAR(world(3).x - world(0).x, 15.0f, 1e-3f) << "level";
        EXPECT_GT(offHanging(31), 20.0f) << "the last row starts 28 cm out sideways";
        for (int k = 0; k < 600; ++k) set->Simulate(1.0f / 60.0f);
        float fastest = 0.0f;
        for (std::uint32_t i = 4; i < 32; ++i) {
            const Vector4& v = cloth.GetVelocities()[i];
            fastest = std::fmax(fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        }
        EXPECT_LT(fastest, 0.05f) << (faceUp ? "draped" : "hanging") << ": at rest after 10 s";
        if (!faceUp) {
            for (std::uint32_t i = 4; i < 32; ++i) EXPECT_LT(offHanging(i), 0.05f) << "particle " << i;
        } else {
            // The hips sphere: centre 4 cm along the hips' -y (world +z here), radius 11.
            float nearest = 1e9f, pushed = 0.0f;
            for (std::uint32_t i = 4; i < 32; ++i) {
                const Vector4 p = world(i);
                const float d = std::sqrt(p.x * p.x + (p.y - 95.0f) * (p.y - 95.0f) + (p.z - 4.0f) * (p.z - 4.0f));
                nearest = std::fmin(nearest, d);
                pushed = std::fmax(pushed, offHanging(i));
            }
            EXPECT_GT(nearest, 11.0f - 0.05f) << "nothing inside the sphere";
            EXPECT_LT(nearest, 11.0f + 0.2f) << "the sheet rests on it";
            EXPECT_GT(pushed, 5.0f) << "pushed off its hanging line";
            EXPECT_LE(DeepestInside(cloth, body.joints), 0.05f);
        }
        CClothObjectSet::Destroy(set);
    }
}

// Two bodies on the same script: one set stepped immediately, the other from frame
// snapshots through the worker's step with an arena of its own.
TEST_F(ClothSet, ImmediateAndSnapshotStepsAgreeBitForBit) {
    fzgl::CModelData* data = Load(WithSheets({Skirt()}));
    ASSERT_NE(data, nullptr);
    ClothMannequin a, b;
    a.Bind(data);
    b.Bind(data);
    CClothObjectSet* immediate = CClothObjectSet::Create(&a.object, &a.object, &heap_, 0, true, false);
    CClothObjectSet* threaded = CClothObjectSet::Create(&b.object, &b.object, &heap_, 0, true, false);
    ASSERT_NE(immediate, nullptr);
    ASSERT_NE(threaded, nullptr);
    fzgl::S_CLOTH_WORKER_ARENA arena;
    ASSERT_TRUE(fzgl::GrowClothWorkerArena(&arena, fzgl::kClothWorkerArenaBytes));
    const fzgl::S_CLOTH_WORK_STACK* own = threaded->GetWorkStack();
    // A gusty wind on both: the gust noise samples the same points either way.
    immediate->SetWind(Vector4{40, 0, 10, 0});
    threaded->SetWind(Vector4{40, 0, 10, 0});
    const std::uint32_t N = SpringCloth(immediate)->GetParticleCount();
    for (std::uint32_t k = 1; k <= 240; ++k) {
        const float t = static_cast<float>(k) / 60.0f;
        a.Pose(t, ClothMannequin::Script::Walk);
        b.Pose(t, ClothMannequin::Script::Walk);
        immediate->Simulate(1.0f / 60.0f);
        threaded->WriteFrameSnapshots(b.object);
        fzgl::SimulateClothOnWorker(threaded, 0, 1.0f / 60.0f, &arena);
        ASSERT_EQ(std::memcmp(SpringCloth(immediate)->GetPositions(), SpringCloth(threaded)->GetPositions(), N * 16), 0)
            << "step " << k;
        ASSERT_NE(CapePositions(threaded), nullptr);
        ASSERT_EQ(std::memcmp(CapePositions(immediate), CapePositions(threaded), kCapeBytes), 0) << "cape, step " << k;
    }
    EXPECT_EQ(threaded->GetWorkStack(), own) << "the arena was given back";
    EXPECT_EQ(arena.misses, 0u);
    ::operator delete(arena.memory, std::align_val_t{16});
    CClothObjectSet::Destroy(immediate);
    CClothObjectSet::Destroy(threaded);
}

// What the draw takes: after each step every sheet (the sash, the cape) in world space
// as that step's root matrix places it, and nothing before a sheet has stepped.
TEST_F(ClothSet, DrawnSheetsAreTheFinishedStepsInWorldSpace) {
    fzgl::CModelData* character = Load(datagen::CharacterModel());
    ASSERT_NE(character, nullptr);
    ClothMannequin body;
    body.Bind(character);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetDrawnSheetCount(), 2u);
    auto frame = std::make_unique<fzgl::S_CLOTH_SHEET_FRAME>();
    EXPECT_FALSE(fzgl::CaptureClothSheets(set, frame.get())) << "no step yet";
    EXPECT_EQ(frame->sheetCount, 0u);
    for (std::uint32_t k = 1; k <= 90; ++k) {
        body.Pose(static_cast<float>(k) / 60.0f, ClothMannequin::Script::Walk);
        set->Simulate(1.0f / 60.0f);
    }
    ASSERT_TRUE(fzgl::CaptureClothSheets(set, frame.get()));
    ASSERT_EQ(frame->sheetCount, 2u);
    const fzgl::S_CLOTH_SHEET_FRAME::SSheet* sash = frame->Find(0);
    const fzgl::S_CLOTH_SHEET_FRAME::SSheet* cape = frame->Find(fzgl::kClothVerletMeshBase);
    ASSERT_NE(sash, nullptr);
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(frame->Find(1), nullptr);
    const auto* verlet = static_cast<fzgl::CVerletClothObject*>(set->GetObject(2, 0));
    const struct {
        const fzgl::S_CLOTH_SHEET_FRAME::SSheet* sheet;
        const fzgl::CClothBaseObject* object;
        const Vector4* local;
        std::uint32_t count;
    } cases[] = {{sash, SpringCloth(set), SpringCloth(set)->GetPositions(), SpringCloth(set)->GetParticleCount()},
                 {cape, verlet, verlet->GetPositions(), verlet->GetParticleCount()}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.sheet->count, c.count);
        const Matrix44& root = c.object->GetRootMatrix();
        float moved = 0.0f;
        for (std::uint32_t i = 0; i < c.count; ++i) {
            const Vector4& p = c.local[i];
            const Vector4& w = frame->positions[c.sheet->first + i];
            for (int a = 0; a < 3; ++a) {
                const float expected = p.x * root.m[0][a] + p.y * root.m[1][a] + p.z * root.m[2][a] + root.m[3][a];
                ASSERT_NEAR((&w.x)[a], expected, 1e-3f) << c.sheet->reference << " particle " << i;
            }
            moved = std::fmax(moved, std::fabs(w.x - p.x) + std::fabs(w.z - p.z));
        }
        EXPECT_GT(moved, 1.0f) << "world space, not the root bone's";
    }
    CClothObjectSet::Destroy(set);
}

// A 3 x 2 grid: two quads, four triangles over the particles' own numbers; normals from
// the row and column differences, +z for a collapsed sheet.
TEST(ClothSheetDraw, TrianglesFollowTheGridAndNormalsItsDifferences) {
    constexpr std::uint32_t kNone = fzgl::kClothNoNeighbour;
    const fzgl::S_CLOTH_NEIGHBOURS grid[6] = {
        {kNone, 1, kNone, 3, 1, 1}, {0, 2, kNone, 4, 1, 1}, {1, kNone, kNone, 5, 1, 1},
        {kNone, 4, 0, kNone, 1, 1}, {3, 5, 1, kNone, 1, 1}, {4, kNone, 2, kNone, 1, 1}};
    std::uint16_t indices[32] = {};
    ASSERT_EQ(fzgl::BuildClothSheetTriangles(6, grid, indices, 32), 12u);
    const std::uint16_t expected[12] = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
    EXPECT_EQ(fzgl::BuildClothSheetTriangles(6, grid, indices, 11), 6u) << "only whole quads fit";
    EXPECT_EQ(fzgl::BuildClothSheetTriangles(6, nullptr, indices, 32), 0u);
    // Rows along +x, columns hanging down -y: the normal is x cross -y = -z.
    const Vector4 hanging[6] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {0, -1, 0, 1}, {1, -1, 0, 1}, {2, -1, 0, 1}};
    Vector4 normals[6];
    fzgl::ComputeClothSheetNormals(6, grid, hanging, normals);
    for (const Vector4& n : normals) {
        EXPECT_NEAR(n.x, 0.0f, 1e-6f);
        EXPECT_NEAR(n.y, 0.0f, 1e-6f);
        EXPECT_NEAR(n.z, -1.0f, 1e-6f);
    }
    const Vector4 collapsed[6] = {};
    fzgl::ComputeClothSheetNormals(6, grid, collapsed, normals);
    EXPECT_EQ(normals[4].z, 1.0f);
}

class ClothThreaded : public ClothRig {};

// The recording thread poses frame k + 1 into the other joint buffer and writes its
// snapshots while a real cloth worker steps frame k; the result equals the immediate
// run bit for bit.
TEST_F(ClothThreaded, AWorkerStepsWhileTheNextFrameIsRecorded) {
    fzgl::CModelData* data = Load(WithSheets({Skirt()}));
    ASSERT_NE(data, nullptr);
    ClothMannequin reference, recorded[2];
    reference.Bind(data);
    CClothObjectSet* immediate = CClothObjectSet::Create(&reference.object, &reference.object, &heap_, 0, true, false);
    // The recorded body's object is reused; its joint matrices alternate between two
    // buffers, as a model worker's halves do.
    recorded[0].Bind(data);
    recorded[1].Bind(data);
    fzgl::CModelObject& object = recorded[0].object;
    CClothObjectSet* stepped = CClothObjectSet::Create(&object, &object, &heap_, 0, true, false);
    ASSERT_NE(immediate, nullptr);
    ASSERT_NE(stepped, nullptr);
    fzgl::InstallClothWorkerStep();
    fzgl::CClothChannel* channel = fzgl::CClothChannel::Create(4, 1, 3);
    ASSERT_NE(channel, nullptr);
    std::atomic<std::uint32_t> pending{0};
    const std::uint32_t N = SpringCloth(immediate)->GetParticleCount();
    std::vector<Vector4> expected(N), expectedCape(kCapeBytes / 16);
    recorded[0].Pose(1.0f / 60.0f, ClothMannequin::Script::Walk);
    object.jointMatrices = recorded[0].joints;
    stepped->SetWind(Vector4{40, 0, 10, 0});
    stepped->WriteFrameSnapshots(object);
    for (std::uint32_t k = 1; k <= 180; ++k) {
        channel->PostWork(fzgl::S_CLOTH_JOB{stepped, 1.0f / 60.0f, 0, nullptr, nullptr, &pending});
        // Meanwhile: the next frame into the other buffer, and its snapshots.
        const float next = static_cast<float>(k + 1) / 60.0f;
        ClothMannequin& body = recorded[k & 1];
        body.Pose(next, ClothMannequin::Script::Walk);
        object.jointMatrices = body.joints;
        // What the recording side does beside the worker's step every frame: the wind
        // (the same each frame, so the step reads one value), the output exchange and
        // the snapshots.
        stepped->SetWind(Vector4{40, 0, 10, 0});
        stepped->SwapOutputBuffers(1);
        stepped->WriteFrameSnapshots(object);
        immediate->SetWind(Vector4{40, 0, 10, 0});
        reference.Pose(static_cast<float>(k) / 60.0f, ClothMannequin::Script::Walk);
        immediate->Simulate(1.0f / 60.0f);
        std::memcpy(expected.data(), SpringCloth(immediate)->GetPositions(), N * 16);
        std::memcpy(expectedCape.data(), CapePositions(immediate), kCapeBytes);
        while (pending.load(std::memory_order_acquire) != 0) plat::YieldThread();
        ASSERT_EQ(std::memcmp(SpringCloth(stepped)->GetPositions(), expected.data(), N * 16), 0) << "frame " << k;
        ASSERT_EQ(std::memcmp(CapePositions(stepped), expectedCape.data(), kCapeBytes), 0) << "cape, frame " << k;
    }
    EXPECT_EQ(channel->CompletedJobs(), 180u);
    EXPECT_EQ(channel->ArenaMisses(), 0u);
    EXPECT_GE(channel->ArenaBytes(0), fzgl::kClothWorkerArenaBytes);
    channel->Release();
    fzgl::InstallClothStep(nullptr);
    CClothObjectSet::Destroy(immediate);
    CClothObjectSet::Destroy(stepped);
}

// A model command's code 15 names a set: with the cloth library's switch installed every
// object of it settles from the pose at its next step; without it the command only steps
// over its operand.
TEST_F(ClothThreaded, AModelCommandsPoseFollowCodeHasTheSetSettleFromThePoseAgain) {
    fzgl::CModelData* data = Load(WithSheets({Skirt()}));
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    body.Bind(data);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
    ASSERT_NE(set, nullptr);
    body.Pose(1.0f / 60.0f, ClothMannequin::Script::Walk);
    set->Simulate(1.0f / 60.0f);
    ASSERT_TRUE(SpringCloth(set)->IsPosed());
    fzgl::ModelChannelConfig config;
    config.stackSize = 0x10000;
    fzgl::CModelObjectChannel* models =
        fzgl::CModelObjectChannel::Create(fzgl::ModelCommandBudget::ForModels(2), nullptr, config, nullptr);
    ASSERT_NE(models, nullptr);
    alignas(16) std::uint8_t command[fzgl::kModelCommandHeadBytes + 8] = {};
    command[fzgl::kModelCommandCodeOffset] = 15;
    const std::uint64_t word = reinterpret_cast<std::uintptr_t>(set);
    std::memcpy(command + fzgl::kModelCommandHeadBytes, &word, 8);
    fzgl::InstallClothPoseSuspend(nullptr);
    EXPECT_EQ(models->ExecuteCommand(command), command + sizeof command);
    EXPECT_TRUE(SpringCloth(set)->IsPosed()) << "no switch installed";
    fzgl::InstallClothWorkerStep();
    EXPECT_EQ(models->ExecuteCommand(command), command + sizeof command);
    EXPECT_FALSE(SpringCloth(set)->IsPosed());
    fzgl::InstallClothStep(nullptr);
    fzgl::InstallClothPoseSuspend(nullptr);
    models->Destroy();
    CClothObjectSet::Destroy(set);
}

} // namespace
