// The hair chains: the rest pose from the skeleton, the record checks, the sub-step
// rate, the chain's mechanics and collision pass on hand-built segments, and both kinds
// on the generated character's braid and ribbon through walks, turns, hops and jumps.
#include "ClothRig.h"

#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothTridiagonal.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/cloth/VerletPonytailObject.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/ClothChannel.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using fzgl::CClothObjectSet;
using fzgl::CPonytailObject;
using fzgl::CVerletPonytailObject;
using fzgl::S_PONYTAIL_JOINT;
using fzgl::S_PONYTAIL_JOINT_PARAM;
using fzgl::S_PONYTAIL_PARAM;

const Matrix44 kChainIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

float Angle(const Vector4& a, const Vector4& b) {
    const float c = fzgl::ClothDot3(a, b) / std::sqrt(fzgl::ClothLengthSq3(a) * fzgl::ClothLengthSq3(b));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}

// A segment along +x from the origin, of rest length R and current length L.
S_PONYTAIL_JOINT Segment(float R, float L) {
    S_PONYTAIL_JOINT J;
    std::memset(&J, 0, sizeof J);
    J.matrix = kChainIdentity;
    J.inverse = kChainIdentity;
    J.restLength = R;
    J.currentLength = L;
    J.invMass = 0.5f;
    J.invInertia = 0.25f;
    return J;
}

class ChainShapeOwner final : public fzgl::CClothBaseObject {
public:
    explicit ChainShapeOwner(std::uint64_t size) : CClothBaseObject(size, kHeader, nullptr, nullptr, nullptr, 0, nullptr, false) {}
    void Destroy() override {}
    static constexpr std::uint64_t kHeader = (sizeof(fzgl::CClothBaseObject) + 15) & ~15ull;
};

// A static shape of world matrix W, prepared for one sub-step as a step does.
fzgl::S_CLOTH_COLLISION_SHAPE StaticShape(std::uint32_t kind, const Matrix44& W) {
    alignas(16) static std::uint8_t block[1024];
    auto* owner = new (block) ChainShapeOwner(ChainShapeOwner::kHeader + fzgl::CClothBaseObject::CollisionMemorySize(0, false));
    fzgl::S_CLOTH_COLLISION entry{};
    entry.enabled = 1;
    entry.transform = W;
    fzgl::S_CLOTH_COLLISION_SHAPE shape;
    std::memset(&shape, 0, sizeof shape);
    owner->PrepareCollisionShape(&entry, 1, 1.0f, 1.0f, kChainIdentity, W, &shape, kind);
    owner->~ChainShapeOwner();
    return shape;
}

// A shape moving from P to M in one sub-step.
fzgl::S_CLOTH_COLLISION_SHAPE MovingShape(std::uint32_t kind, const Matrix44& P, const Matrix44& M) {
    alignas(16) static std::uint8_t block[1024];
    auto* owner = new (block) ChainShapeOwner(ChainShapeOwner::kHeader + fzgl::CClothBaseObject::CollisionMemorySize(0, false));
    fzgl::S_CLOTH_COLLISION entry{};
    entry.enabled = 1;
    entry.transform = P;
    fzgl::S_CLOTH_COLLISION_SHAPE shape;
    std::memset(&shape, 0, sizeof shape);
    owner->PrepareCollisionShape(&entry, 1, 1.0f, 1.0f, kChainIdentity, M, &shape, kind);
    owner->~ChainShapeOwner();
    return shape;
}

class Ponytail : public ClothRig {
protected:
    fzgl::CModelData* Character() {
        if (character_ == nullptr) character_ = Load(datagen::CharacterModel());
        return character_;
    }
    CClothObjectSet* MakeSet(ClothMannequin* body, bool doubleBuffered = false) {
        body->Bind(Character());
        CClothObjectSet* set = CClothObjectSet::Create(&body->object, &body->object, &heap_, 0, doubleBuffered, true);
        sets_.push_back(set);
        return set;
    }
    void TearDown() override {
        for (auto* o : objects_) fzgl::ReleaseRefLocked(o);
        for (CClothObjectSet* set : sets_) CClothObjectSet::Destroy(set);
        ClothRig::TearDown();
    }
    template <class Kind> Kind* Keep(Kind* object) {
        if (object != nullptr) objects_.push_back(object);
        return object;
    }
    // A kind-1 chain of record p (kept by the caller) on a new set of body.
    CPonytailObject* MakeChain(ClothMannequin* body, const S_PONYTAIL_PARAM& p) {
        return Keep(CPonytailObject::Create(MakeSet(body), &p, Character(), &body->object, nullptr, 0, false));
    }
    // The braid's record, changed by the caller.
    S_PONYTAIL_PARAM BraidParam() const {
        S_PONYTAIL_PARAM p = fixtures::ClothChain::DefaultParams();
        p.rootBone = datagen::kBraidRootJoint;
        p.tipBone = -1;
        p.jointCount = datagen::kBraidSegments;
        p.joints = braidEntries_;
        p.collisionGroupCount = 1;
        p.collisionGroups = &braidGroup_;
        p.rootSphereRadius = 1.0f;
        p.rootSphereMask = 0x0F;
        return p;
    }
    void SetUp() override {
        ClothRig::SetUp();
        for (std::uint32_t k = 0; k < datagen::kBraidSegments; ++k) {
            braidEntries_[k] = S_PONYTAIL_JOINT_PARAM{};
            braidEntries_[k].bone = datagen::kBraidFirstJoint + k;
            braidEntries_[k].restLength = datagen::kBraidSegmentLength;
            braidEntries_[k].semiAxisA = braidEntries_[k].semiAxisB = 1.5f;
        }
        for (std::uint32_t k = 0; k < datagen::kRibbonSegments; ++k) {
            ribbonEntries_[k] = S_PONYTAIL_JOINT_PARAM{};
            ribbonEntries_[k].bone = datagen::kRibbonFirstJoint + k;
            ribbonEntries_[k].restLength = datagen::kRibbonSegmentLength;
            ribbonEntries_[k].semiAxisA = 2.0f;
            ribbonEntries_[k].semiAxisB = 0.5f;
        }
    }

    fzgl::CModelData* character_ = nullptr;
    std::vector<CClothObjectSet*> sets_;
    std::vector<fzgl::CClothBaseObject*> objects_;
    S_PONYTAIL_JOINT_PARAM braidEntries_[datagen::kBraidSegments];
    S_PONYTAIL_JOINT_PARAM ribbonEntries_[datagen::kRibbonSegments];
    std::int32_t braidGroup_ = datagen::kBraidCollisionGroup;
};

TEST_F(Ponytail, RestPoseComesFromTheSkeletonAndRaisesThinSections) {
    fzgl::CModelData* model = Character();
    ASSERT_NE(model, nullptr);
    struct Case {
        float a[3], b[3];
        float wantA[3], wantB[3];
    } cases[] = {
        {{0.2f, 0.4f, 0.6f}, {0.1f, 0.9f, 0.3f}, {0.5f, 0.5f, 0.6f}, {0.5f, 0.9f, 0.5f}}, // means below 1: 0.5
        {{0.0f, 6.0f, 6.0f}, {4.0f, 4.0f, 4.0f}, {2.0f, 6.0f, 6.0f}, {4.0f, 4.0f, 4.0f}}, // a 0 of mean 4: 2
        {{2.0f, 2.0f, 2.0f}, {1.0f, 3.0f, 2.0f}, {2.0f, 2.0f, 2.0f}, {1.0f, 3.0f, 2.0f}}, // equal to half: kept
    };
    for (const Case& c : cases) {
        S_PONYTAIL_PARAM p = BraidParam();
        p.jointCount = 3;
        S_PONYTAIL_JOINT_PARAM e[3];
        for (int i = 0; i < 3; ++i) {
            e[i] = braidEntries_[i];
            e[i].semiAxisA = c.a[i];
            e[i].semiAxisB = c.b[i];
        }
        p.joints = e;
        S_PONYTAIL_JOINT J[3];
        fzgl::InitPonytailJoints(J, p, *model, 30.0f * p.drag, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(J[i].semiAxisA, c.wantA[i]) << i;
            EXPECT_FLOAT_EQ(J[i].semiAxisB, c.wantB[i]) << i;
            EXPECT_FLOAT_EQ(J[i].invMass, 1.0f / (3.1415927f * c.wantA[i] * c.wantB[i]));
            EXPECT_EQ(J[i].currentLength, J[i].restLength);
        }
    }
    // Segment 2 is local2 x local1 x local0 in the root bone's space; the braid's first
    // bind turns its x straight down.
    S_PONYTAIL_PARAM p = BraidParam();
    S_PONYTAIL_JOINT J[datagen::kBraidSegments];
    fzgl::InitPonytailJoints(J, p, *model, 1.5f, 0);
    Matrix44 local[3];
    for (int i = 0; i < 3; ++i) local[i] = fzgl::ChainBindMatrix(*fzgl::ChainBindTransform(*model, 0, braidEntries_[i].bone));
    EXPECT_EQ(std::memcmp(&J[0].matrix, &local[0], sizeof(Matrix44)), 0);
    const Matrix44 want = fzgl::ClothProduct(fzgl::ClothProduct(local[2], local[1]), local[0]);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(J[2].matrix.m[r][col], want.m[r][col], 1e-4f);
    EXPECT_NEAR(J[0].matrix.m[0][1], -1.0f, 1e-6f);
    EXPECT_NEAR(J[4].matrix.m[3][1], 8.0f - 4.0f * datagen::kBraidSegmentLength, 1e-4f) << "the fifth starts 32 lower";
    // Segment 0's stiffness sets every segment's damping; a later segment's mass only its own.
    S_PONYTAIL_PARAM stiffer = p;
    stiffer.twistStiffness *= 4.0f;
    S_PONYTAIL_JOINT K[datagen::kBraidSegments];
    fzgl::InitPonytailJoints(K, stiffer, *model, 1.5f, 0);
    for (std::uint32_t i = 0; i < datagen::kBraidSegments; ++i) EXPECT_FLOAT_EQ(K[i].damping[0], 2.0f * J[i].damping[0]);
    S_PONYTAIL_JOINT_PARAM heavy[datagen::kBraidSegments];
    std::memcpy(heavy, braidEntries_, sizeof heavy);
    heavy[4].semiAxisA = 3.0f;
    S_PONYTAIL_PARAM heavier = p;
    heavier.joints = heavy;
    fzgl::InitPonytailJoints(K, heavier, *model, 1.5f, 0);
    EXPECT_FLOAT_EQ(K[3].damping[1], J[3].damping[1]);
    EXPECT_NE(K[4].damping[1], J[4].damping[1]);
}

TEST_F(Ponytail, RecordsThatCannotBeSteppedMakeNoObject) {
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body);
    ASSERT_NE(set, nullptr);
    S_PONYTAIL_JOINT_PARAM unmapped = braidEntries_[0];
    unmapped.bone = 99;
    S_PONYTAIL_JOINT_PARAM external = braidEntries_[0];
    external.bone = 25u | 0x80000000u;
    S_PONYTAIL_JOINT_PARAM flat = braidEntries_[0];
    flat.restLength = 0.0f;
    const std::int32_t badGroup = 7;
    struct Case {
        const char* what;
        void (*change)(S_PONYTAIL_PARAM*);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::pair<const char*, S_PONYTAIL_PARAM>> bad;
    auto add = [&](const char* what, auto change) {
        S_PONYTAIL_PARAM p = BraidParam();
        change(p);
        bad.push_back({what, p});
    };
    add("no segments", [](S_PONYTAIL_PARAM& p) { p.jointCount = 0; });
    add("bone not mapped", [&](S_PONYTAIL_PARAM& p) { p.jointCount = 1, p.joints = &unmapped; });
    add("base-model bone", [&](S_PONYTAIL_PARAM& p) { p.jointCount = 1, p.joints = &external; });
    add("zero rest length", [&](S_PONYTAIL_PARAM& p) { p.jointCount = 1, p.joints = &flat; });
    add("tip not in skeleton", [](S_PONYTAIL_PARAM& p) { p.tipBone = 99; });
    add("step rate 0", [](S_PONYTAIL_PARAM& p) { p.stepRate = 0.0f; });
    add("multiplier 0", [](S_PONYTAIL_PARAM& p) { p.stepMultiplier = 0; });
    add("stretch limit 0", [](S_PONYTAIL_PARAM& p) { p.stretchLimit = 0.0f; });
    add("settle step 0", [](S_PONYTAIL_PARAM& p) { p.settleStep = 0.0f; });
    add("settle without end", [](S_PONYTAIL_PARAM& p) { p.settleTime = 100.0f, p.settleStep = 0.01f; });
    add("group beyond table", [&](S_PONYTAIL_PARAM& p) { p.collisionGroups = &badGroup; });
    add("NaN drag", [&](S_PONYTAIL_PARAM& p) { p.drag = nan; });
    add("negative stiffness", [](S_PONYTAIL_PARAM& p) { p.swingStiffnessY = -1.0f; });
    for (const auto& [what, p] : bad) {
        EXPECT_EQ(CPonytailObject::Create(set, &p, Character(), &body.object, nullptr, 0, false), nullptr) << what;
    }
    // The Verlet kind wants two segments and steps at the bare rate.
    S_PONYTAIL_PARAM one = BraidParam();
    one.jointCount = 1;
    EXPECT_NE(Keep(CPonytailObject::Create(set, &one, Character(), &body.object, nullptr, 0, false)), nullptr);
    EXPECT_EQ(CVerletPonytailObject::Create(set, &one, Character(), &body.object, nullptr, 0, false), nullptr);
    S_PONYTAIL_PARAM bare = BraidParam();
    bare.stepMultiplier = 0;
    EXPECT_NE(Keep(CVerletPonytailObject::Create(set, &bare, Character(), &body.object, nullptr, 0, false)), nullptr);
}

TEST_F(Ponytail, SubStepsRoundToTheNearestCountAndCarryTheRest) {
    ClothMannequin body;
    S_PONYTAIL_PARAM p = BraidParam();
    p.settleTime = 0.0f;
    CPonytailObject* chain = MakeChain(&body, p);
    ASSERT_NE(chain, nullptr);
    ASSERT_FLOAT_EQ(chain->GetStepsPerSecond(), 60.0f);
    chain->Update(1.0f / 30.0f, nullptr); // the first update restarts
    EXPECT_TRUE(chain->IsPosed());
    EXPECT_EQ(chain->GetSimulateCalls(), 0u) << "settle time 0: no settling";
    const float h = 1.0f / 60.0f;
    float before = chain->m_time;
    chain->Update(1.0f / 30.0f, nullptr);
    EXPECT_NEAR(chain->m_time - before, 2.0f * h, 1e-6f) << "1/30 at 60: two sub-steps";
    EXPECT_NEAR(chain->GetCarry(), 0.0f, 1e-7f);
    const struct {
        int steps;
        float carry;
    } table[] = {{1, 1.0f / 180.0f}, {2, -1.0f / 180.0f}, {1, 0.0f}};
    for (const auto& row : table) {
        before = chain->m_time;
        chain->Update(1.0f / 45.0f, nullptr);
        EXPECT_NEAR(chain->m_time - before, static_cast<float>(row.steps) * h, 1e-6f);
        EXPECT_NEAR(chain->GetCarry(), row.carry, 1e-6f);
    }
    // Less than half a sub-step: nothing runs, the carry grows.
    before = chain->m_time;
    const float carry = chain->GetCarry();
    chain->Update(0.004f, nullptr);
    EXPECT_EQ(chain->m_time, before);
    EXPECT_NEAR(chain->GetCarry(), carry + 0.004f, 1e-7f);
}

TEST_F(Ponytail, RootSpheresSettleAndTipChecks) {
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body);
    S_PONYTAIL_PARAM p = BraidParam();
    CPonytailObject* braid = Keep(CPonytailObject::Create(set, &p, Character(), &body.object, nullptr, 0, false));
    ASSERT_NE(braid, nullptr);
    ASSERT_EQ(braid->GetSphereCount(), 4u);
    const S_PONYTAIL_JOINT& J = braid->GetJoints()[0];
    const float L = J.restLength;
    const Vector4 S = fzgl::ClothRow(J.matrix, 3), Y = fzgl::ClothRow(J.matrix, 1), Z = fzgl::ClothRow(J.matrix, 2);
    const Vector4 want[4] = {fzgl::ClothAdd(S, fzgl::ClothScale(Y, L)), fzgl::ClothAdd(S, fzgl::ClothScale(Y, -L)),
                             fzgl::ClothAdd(S, fzgl::ClothScale(Z, -L)), fzgl::ClothAdd(S, fzgl::ClothScale(Z, L))};
    for (int s = 0; s < 4; ++s) {
        EXPECT_NEAR(braid->GetSpheres()[s].centre.x, want[s].x, 1e-5f) << s;
        EXPECT_NEAR(braid->GetSpheres()[s].centre.y, want[s].y, 1e-5f) << s;
        EXPECT_NEAR(braid->GetSpheres()[s].centre.z, want[s].z, 1e-5f) << s;
        EXPECT_FLOAT_EQ(braid->GetSpheres()[s].radius, L * 1.4142135f);
    }
    S_PONYTAIL_PARAM none = p;
    none.rootSphereRadius = 0.0f;
    EXPECT_EQ(Keep(CPonytailObject::Create(set, &none, Character(), &body.object, nullptr, 0, false))->GetSphereCount(), 0u);

    // Settle 0.5 by 0.2: three simulations (0.2, 0.4, 0.6).
    S_PONYTAIL_PARAM settle = p;
    settle.settleTime = 0.5f;
    settle.settleStep = 0.2f;
    CPonytailObject* settled = Keep(CPonytailObject::Create(set, &settle, Character(), &body.object, nullptr, 0, false));
    settled->Update(1.0f / 60.0f, nullptr);
    EXPECT_EQ(settled->GetSimulateCalls(), 3u);

    // A tip acceleration just above the hard limit restarts the chain on the next update.
    const float limit = std::sqrt(settled->m_hardLinear2);
    settled->CheckTipAcceleration(Vector4{limit * 0.999f, 0, 0, 0});
    EXPECT_TRUE(settled->IsPosed());
    settled->CheckTipAcceleration(Vector4{limit * 1.001f, 0, 0, 0});
    EXPECT_FALSE(settled->IsPosed());
    const std::uint32_t calls = settled->GetSimulateCalls();
    settled->Update(1.0f / 60.0f, nullptr);
    EXPECT_TRUE(settled->IsPosed());
    EXPECT_EQ(settled->GetSimulateCalls(), calls + 3) << "restarted and settled again";

    // The ribbon's tip offset puts its end on the wrist's point of the rest pose.
    CPonytailObject* ribbon = static_cast<CPonytailObject*>(set->GetObject(1, 1));
    ASSERT_NE(ribbon, nullptr);
    ASSERT_TRUE(ribbon->HasMovingTip());
    Matrix44 wrist;
    body.object.GetBoneMatrix(datagen::kRibbonTipJoint, &wrist);
    Matrix44 elbow;
    body.object.GetBoneMatrix(datagen::kRibbonRootJoint, &elbow);
    const S_PONYTAIL_JOINT& last = ribbon->GetJoints()[datagen::kRibbonSegments - 1];
    const Vector4 end = fzgl::ClothTransform4(fzgl::PonytailJointEnd(last), elbow);
    const Vector4 tip = fzgl::ClothTransform4(fzgl::ClothRow(*ribbon->GetTipOffset(), 3), wrist);
    EXPECT_NEAR(end.x, tip.x, 1e-3f);
    EXPECT_NEAR(end.y, tip.y, 1e-3f);
    EXPECT_NEAR(end.z, tip.z, 1e-3f);
}

TEST_F(Ponytail, AtRestNothingMovesAndRestBendsAreKeptOrStraightened) {
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body);
    S_PONYTAIL_PARAM still = BraidParam();
    still.gravityScale = 0.0f;
    CPonytailObject* braid = Keep(CPonytailObject::Create(set, &still, Character(), &body.object, nullptr, 0, false));
    ASSERT_NE(braid, nullptr);
    std::vector<S_PONYTAIL_JOINT> rest(braid->GetJoints(), braid->GetJoints() + datagen::kBraidSegments);
    for (int f = 0; f < 60; ++f) braid->Update(1.0f / 60.0f, nullptr);
    for (std::uint32_t i = 0; i < datagen::kBraidSegments; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(braid->GetJoints()[i].matrix.m[r][c], rest[i].matrix.m[r][c], 1e-3f);

    // The ribbon's bones as a free chain bent 30 degrees at each joint.
    for (std::uint8_t keep : {std::uint8_t{1}, std::uint8_t{0}}) {
        S_PONYTAIL_PARAM bent = fixtures::ClothChain::DefaultParams();
        bent.rootBone = datagen::kRibbonRootJoint;
        bent.tipBone = -1;
        bent.jointCount = datagen::kRibbonSegments;
        bent.joints = ribbonEntries_;
        bent.gravityScale = 0.0f;
        bent.turbulence = 0.0f;
        bent.keepRestBend = keep;
        CPonytailObject* chain = Keep(CPonytailObject::Create(set, &bent, Character(), &body.object, nullptr, 0, false));
        ASSERT_NE(chain, nullptr);
        for (int f = 0; f < 180; ++f) chain->Update(1.0f / 60.0f, nullptr);
        const float bend = Angle(fzgl::ClothRow(chain->GetJoints()[0].matrix, 0), fzgl::ClothRow(chain->GetJoints()[1].matrix, 0));
        if (keep) {
            EXPECT_NEAR(bend, 0.5235988f, 0.02f) << "keeps its rest bend";
        } else {
            EXPECT_LT(bend, 0.25f) << "straightens towards the parent";
        }
    }
}

// A tip bone equal to the root bone: the tip offset is the last segment's rest matrix
// and the pinned end holds its rest point in the root's space through a walk.
TEST_F(Ponytail, ATipOnTheRootBoneHoldsTheEndWhereTheRestPosePutsIt) {
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body);
    S_PONYTAIL_PARAM p = fixtures::ClothChain::DefaultParams();
    p.rootBone = datagen::kRibbonRootJoint;
    p.tipBone = static_cast<std::int32_t>(datagen::kRibbonRootJoint);
    p.jointCount = datagen::kRibbonSegments;
    p.joints = ribbonEntries_;
    CPonytailObject* chain = Keep(CPonytailObject::Create(set, &p, Character(), &body.object, nullptr, 0, false));
    ASSERT_NE(chain, nullptr);
    EXPECT_FALSE(chain->HasMovingTip());
    const S_PONYTAIL_JOINT& last = chain->GetJoints()[datagen::kRibbonSegments - 1];
    const Vector4 rest = fzgl::PonytailJointEnd(last);
    EXPECT_EQ(std::memcmp(&chain->GetTipOffset()->m[0], &last.matrix.m[0], 48), 0) << "the last segment's axes";
    for (int f = 0; f < 120; ++f) {
        body.Pose(static_cast<float>(f) / 60.0f, ClothMannequin::Script::Walk);
        chain->Update(1.0f / 60.0f, nullptr);
        const Vector4 end = fzgl::PonytailJointEnd(last);
        ASSERT_NEAR(end.x, rest.x, 1e-3f) << f;
        ASSERT_NEAR(end.y, rest.y, 1e-3f) << f;
        ASSERT_NEAR(end.z, rest.z, 1e-3f) << f;
    }
}

TEST(PonytailMechanics, LengthSolvesProjectionsMovesAndTwist) {
    const float h = 0.1f;
    fzgl::S_CLOTH_TRIDIAGONAL_ROW rows[4];
    Vector4 directions[4];
    // n = 1, free: the predicted length is the rest length.
    S_PONYTAIL_JOINT J = Segment(10.0f, 10.0f);
    J.velocity = Vector4{3, 5, 0, 0};
    fzgl::SolvePonytailLengths(1, &J, h, rows, false, directions);
    const Vector4 predicted{10.0f + h * J.velocity.x, h * J.velocity.y, h * J.velocity.z, 0};
    EXPECT_NEAR(std::sqrt(fzgl::ClothLengthSq3(predicted)), 10.0f, 1e-4f);
    // Pinned, neither solve changes it.
    const Vector4 kept = J.velocity;
    fzgl::SolvePonytailLengths(1, &J, h, rows, true, directions);
    fzgl::ProjectPonytailVelocities(1, &J, rows, true);
    EXPECT_EQ(std::memcmp(&kept, &J.velocity, sizeof kept), 0);
    // The projection removes only a velocity back along the axis.
    J.velocity = Vector4{-3, 2, 0, 0};
    fzgl::ProjectPonytailVelocities(1, &J, rows, false);
    EXPECT_FLOAT_EQ(J.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(J.velocity.y, 2.0f);
    J.velocity = Vector4{3, 2, 0, 0};
    fzgl::ProjectPonytailVelocities(1, &J, rows, false);
    EXPECT_FLOAT_EQ(J.velocity.x, 3.0f);
    // A predicted vector under 1e-3 falls back to the axis.
    S_PONYTAIL_JOINT tiny = Segment(10.0f, 0.0005f);
    fzgl::SolvePonytailLengths(1, &tiny, h, rows, false, directions);
    EXPECT_FLOAT_EQ(tiny.velocity.x, 0.0005f / h);
    EXPECT_FLOAT_EQ(tiny.velocity.y, 0.0f);

    // A chain of three: after the solve every predicted segment has its rest length.
    S_PONYTAIL_JOINT chain[3] = {Segment(10, 10), Segment(10, 10), Segment(10, 10)};
    for (int i = 1; i < 3; ++i) chain[i].matrix.m[3][0] = 10.0f * static_cast<float>(i);
    chain[0].velocity = Vector4{0, 20, 0, 0};
    chain[1].velocity = Vector4{5, -10, 3, 0};
    chain[2].velocity = Vector4{-8, 30, 0, 0};
    fzgl::SolvePonytailLengths(3, chain, h, rows, false, directions);
    Vector4 previous{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const Vector4 e{10.0f + h * (chain[i].velocity.x - previous.x), h * (chain[i].velocity.y - previous.y),
                        h * (chain[i].velocity.z - previous.z), 0};
        EXPECT_NEAR(std::sqrt(fzgl::ClothLengthSq3(e)), 10.0f, 0.05f) << i << " (linearised)";
        previous = chain[i].velocity;
    }
    // Projection leaves no velocity along any segment.
    fzgl::ProjectPonytailVelocities(3, chain, rows, false);
    previous = Vector4{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(chain[i].velocity.x - previous.x, 0.0f, 1e-3f) << i;
        previous = chain[i].velocity;
    }

    // A move beyond the stretch limit stops exactly on it.
    S_PONYTAIL_JOINT M = Segment(10.0f, 10.0f);
    M.velocity = Vector4{100, 0, 0, 0};
    Vector4 P{10, 0, 0, 1};
    fzgl::MovePonytailJoint(&M, &P, h, 1.1f);
    EXPECT_FLOAT_EQ(M.currentLength, 11.0f);
    EXPECT_FLOAT_EQ(P.x, 11.0f);

    // Without torque the twist rate decays by 1 / (1 + h drag).
    fzgl::S_PONYTAIL_FORCE none[1] = {};
    S_PONYTAIL_JOINT T = Segment(10.0f, 10.0f);
    T.twistRate = 2.0f;
    T.twistDrag = 3.0f;
    fzgl::IntegratePonytailVelocities(1, none, &T, h, false);
    EXPECT_FLOAT_EQ(T.twistRate, 2.0f / 1.3f);
}

TEST(PonytailCollision, SweptPointsLandOnContactsAndPinnedEndsAreNotTested) {
    // A sphere of radius 5 at (10, -5, 0); the chain's end sweeps down into it.
    const Matrix44 W{{{5, 0, 0, 0}, {0, 5, 0, 0}, {0, 0, 5, 0}, {10, -5, 0, 1}}};
    fzgl::S_CLOTH_CONTACT contacts[1];
    const float h = 0.1f;
    for (bool pinned : {false, true}) {
        fzgl::S_CLOTH_COLLISION_SHAPE shapes[2] = {StaticShape(fzgl::kClothShapeSphere, W), StaticShape(2, W)};
        S_PONYTAIL_JOINT J = Segment(10.0f, 10.0f);
        J.velocity = Vector4{0, -30, 0, 0};
        Vector4 E{10, 2, 0, 1};
        fzgl::CollidePonytail(1, &J, 2, contacts, shapes, h, 0.0f, &E, pinned);
        EXPECT_EQ(shapes[1].remainingSubsteps, 0) << "kind 2 is advanced";
        if (pinned) {
            EXPECT_FLOAT_EQ(E.y, 2.0f);
            EXPECT_FLOAT_EQ(J.velocity.y, -30.0f);
            continue;
        }
        // The coming move by h V lands on the contact: the sphere's top at y = 0.
        const float landed = E.y + h * J.velocity.y;
        EXPECT_NEAR(landed, 0.0f, 1e-3f);
    }
    // A plane turning away under the point (20 degrees about x in the sub-step): the
    // contact ends on the turned surface, not behind it by the surface's own motion.
    {
        const float c = std::cos(-0.35f), s = std::sin(-0.35f);
        const Matrix44 turned{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
        fzgl::S_CLOTH_COLLISION_SHAPE plane = MovingShape(fzgl::kClothShapePlane, kChainIdentity, turned);
        fzgl::AdvanceCollisionShapeFrame(&plane);
        fzgl::S_CLOTH_CONTACT contact{};
        ASSERT_TRUE(fzgl::SweptContactPlane(&contact, Vector4{0, 5, 0.1f, 1}, Vector4{0, 5, -2.5f, 1}, 0.0f, plane));
        const Vector4 local = fzgl::ClothTransform4(contact.position, plane.inverse[plane.currentFrame]);
        EXPECT_GE(local.z, -1e-4f);
    }
    // No shapes: the predicted point is parked and nothing else changes.
    S_PONYTAIL_JOINT J[2] = {Segment(10, 10), Segment(10, 10)};
    J[1].matrix.m[3][0] = 10.0f;
    J[0].velocity = Vector4{0, 4, 0, 0};
    Vector4 E{20, 0, 0, 1};
    fzgl::S_CLOTH_CONTACT two[2];
    fzgl::CollidePonytail(2, J, 0, two, nullptr, h, 0.0f, &E, false);
    EXPECT_FLOAT_EQ(J[0].inverse.m[3][1], 0.4f);
    EXPECT_FLOAT_EQ(J[1].matrix.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(J[0].velocity.y, 4.0f);
}

// The body's shapes of the braid's group, in world space, for the penetration checks.
struct HairShapes {
    Vector4 headCentre;
    Matrix44 plane; // the bone the braid's back plane rides on
};

HairShapes ShapesOf(const ClothMannequin& body) {
    HairShapes s;
    const Matrix44& head = body.joints[13];
    s.headCentre = fzgl::ClothTransform4(Vector4{0, 10, 0, 1}, head);
    s.plane = body.joints[datagen::kBraidRootJoint];
    return s;
}

// How far a world point lies inside the head sphere, or behind the back plane.
float HeadDepth(const HairShapes& s, const Vector4& p) {
    return 11.0f - std::sqrt(fzgl::ClothLengthSq3(fzgl::ClothSub(p, s.headCentre)));
}
float PlaneDepth(const HairShapes& s, const Vector4& p) {
    Matrix44 inverse;
    Matrix44InverseOrthonormal(&inverse, &s.plane);
    return fzgl::ClothTransform4(p, inverse).z + 6.0f;
}

struct StabilityRun {
    float dt;
    int frames;
};

// Both kinds, free (the braid) and pinned (the ribbon), through a walk, a turn, a hop,
// a head shaking at 2 Hz and a 200-unit jump.
TEST_F(Ponytail, ChainsStayWholeFiniteAndOutOfTheBodyThroughRunsTurnsAndJumps) {
    for (const StabilityRun run : {StabilityRun{1.0f / 60.0f, 600}, StabilityRun{1.0f / 30.0f, 300}}) {
        for (bool verlet : {false, true}) {
            ClothMannequin body;
            CClothObjectSet* set = MakeSet(&body);
            ASSERT_NE(set, nullptr);
            S_PONYTAIL_PARAM braidParam = BraidParam();
            S_PONYTAIL_PARAM ribbonParam = BraidParam();
            ribbonParam.rootBone = datagen::kRibbonRootJoint;
            ribbonParam.tipBone = static_cast<std::int32_t>(datagen::kRibbonTipJoint);
            ribbonParam.jointCount = datagen::kRibbonSegments;
            ribbonParam.joints = ribbonEntries_;
            ribbonParam.collisionGroupCount = 0;
            ribbonParam.rootSphereRadius = 0.0f;
            fzgl::CClothBaseObject* chains[2];
            for (int c = 0; c < 2; ++c) {
                const S_PONYTAIL_PARAM* p = c == 0 ? &braidParam : &ribbonParam;
                chains[c] = verlet ? static_cast<fzgl::CClothBaseObject*>(
                                         CVerletPonytailObject::Create(set, p, Character(), &body.object, nullptr, 0, false))
                                   : CPonytailObject::Create(set, p, Character(), &body.object, nullptr, 0, false);
                ASSERT_NE(chains[c], nullptr);
                ASSERT_TRUE(set->SetObject(1, static_cast<std::uint32_t>(c), chains[c]));
                fzgl::ReleaseRefLocked(chains[c]); // the set holds it now
            }
            const auto segment = [&](int c, std::uint32_t i, Matrix44* m, float* rest) {
                if (verlet) {
                    const auto& n = static_cast<CVerletPonytailObject*>(chains[c])->GetNodes()[i];
                    *m = n.matrix, *rest = n.restLength;
                } else {
                    const auto& j = static_cast<CPonytailObject*>(chains[c])->GetJoints()[i];
                    *m = j.matrix, *rest = j.restLength;
                }
            };
            const std::uint32_t counts[2] = {datagen::kBraidSegments, datagen::kRibbonSegments};
            float worst = 0.0f, worstHead = 0.0f, worstStretch = 0.0f, worstTwist = 0.0f;
            for (int f = 0; f < run.frames; ++f) {
                const float t = static_cast<float>(f) * run.dt;
                body.headYaw = 1.5707964f * std::sin(2.0f * 3.14159265f * 2.0f * t);
                body.offsetX = t > 0.7f * run.frames * run.dt ? 200.0f : 0.0f;
                body.Pose(std::fmod(t, 4.5f), ClothMannequin::Script::Walk);
                set->Simulate(run.dt);
                const HairShapes shapes = ShapesOf(body);
                for (int c = 0; c < 2; ++c) {
                    const Matrix44& root = chains[c]->GetRootMatrix();
                    for (std::uint32_t i = 0; i < counts[c]; ++i) {
                        Matrix44 m;
                        float rest;
                        segment(c, i, &m, &rest);
                        for (int r = 0; r < 4; ++r)
                            for (int col = 0; col < 4; ++col) ASSERT_TRUE(std::isfinite(m.m[r][col])) << f;
                        // The Verlet kind reads no stretch limit and has no twist rate;
                        // its free braid is still held out of the body.
                        if (!verlet) {
                            const auto& joint = static_cast<CPonytailObject*>(chains[c])->GetJoints()[i];
                            worstTwist = std::fmax(worstTwist, std::fabs(joint.twistRate));
                            worstStretch = std::fmax(worstStretch, joint.currentLength / rest);
                        }
                        if (c == 0 && i > 0) {
                            const Vector4 p = fzgl::ClothTransform4(fzgl::ClothRow(m, 3), root);
                            worstHead = std::fmax(worstHead, HeadDepth(shapes, p));
                            worst = std::fmax(worst, PlaneDepth(shapes, p));
                        }
                    }
                }
                // The bones the set wrote are the chain's, in world space.
                Matrix44 m;
                float rest;
                segment(0, 0, &m, &rest);
                const Matrix44 want = fzgl::ClothProduct(m, chains[0]->GetRootMatrix());
                ASSERT_EQ(std::memcmp(&body.joints[datagen::kBraidFirstJoint], &want, sizeof want), 0) << f;
            }
            if (!verlet) {
                EXPECT_LE(worstStretch, braidParam.stretchLimit + 1e-3f) << run.dt;
                EXPECT_LT(worstTwist, 100.0f) << "radians a second about a segment's axis";
            }
            EXPECT_LE(worstHead, 0.5f) << run.dt << " " << verlet;
            EXPECT_LE(worst, 0.5f) << run.dt << " " << verlet;
            // After the jump the braid hangs behind the moved body, not flung 200 units.
            Matrix44 m;
            float rest;
            segment(0, datagen::kBraidSegments - 1, &m, &rest);
            const Vector4 end = fzgl::ClothTransform4(fzgl::ClothRow(m, 3), chains[0]->GetRootMatrix());
            const Vector4 head = fzgl::ClothRow(body.joints[13], 3);
            EXPECT_LT(std::sqrt(fzgl::ClothLengthSq3(fzgl::ClothSub(end, head))), 60.0f) << verlet;
        }
    }
}

TEST_F(Ponytail, ImmediateAndSnapshotStepsAgreeAndWriteOnlyMappedBones) {
    ClothMannequin a, b;
    CClothObjectSet* immediate = MakeSet(&a, false);
    CClothObjectSet* threaded = MakeSet(&b, true);
    ASSERT_NE(immediate, nullptr);
    ASSERT_NE(threaded, nullptr);
    int swung = 0;
    for (int f = 0; f < 120; ++f) {
        const float t = static_cast<float>(f) / 60.0f;
        a.Pose(t, ClothMannequin::Script::Walk);
        b.Pose(t, ClothMannequin::Script::Walk);
        Matrix44 before[datagen::kCharacterJointCount];
        std::memcpy(before, b.joints, sizeof before);
        immediate->Simulate(1.0f / 60.0f);
        threaded->WriteFrameSnapshots(b.object);
        threaded->SimulateFromSnapshots(0, 1.0f / 60.0f);
        for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
            const bool chainBone = (j >= datagen::kBraidFirstJoint && j < datagen::kBraidFirstJoint + datagen::kBraidSegments) ||
                                   (j >= datagen::kRibbonFirstJoint && j < datagen::kRibbonFirstJoint + datagen::kRibbonSegments) ||
                                   j >= datagen::kSkirtFirstJoint; // the skinned skirt's bones
            if (!chainBone) {
                ASSERT_EQ(std::memcmp(&before[j], &b.joints[j], sizeof(Matrix44)), 0) << "bone " << j << " untouched";
                continue;
            }
            ASSERT_EQ(std::memcmp(&a.joints[j], &b.joints[j], sizeof(Matrix44)), 0) << "frame " << f << " bone " << j;
        }
        // The braid's tip bone swings off where the rigid pose carries it.
        const std::uint32_t tip = datagen::kBraidFirstJoint + datagen::kBraidSegments - 1;
        if (std::fabs(b.joints[tip].m[3][0] - before[tip].m[3][0]) + std::fabs(b.joints[tip].m[3][2] - before[tip].m[3][2]) > 0.05f)
            ++swung;
    }
    EXPECT_GT(swung, 60) << "frames of 120 whose braid was not where the rigid pose put it";
}

TEST_F(Ponytail, VerletPonytailSettingsAndPinnedEnd) {
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body);
    for (const float v : {0.0f, -1.0f, 1.0f, 2.0f, 0.5f}) {
        S_PONYTAIL_PARAM p = BraidParam();
        p.rootSphereRadius = v;
        CVerletPonytailObject* chain = Keep(CVerletPonytailObject::Create(set, &p, Character(), &body.object, nullptr, 0, false));
        ASSERT_NE(chain, nullptr);
        EXPECT_FLOAT_EQ(chain->GetSettings().stretchStiffness, v == 0.5f ? 0.5f : 1.0f) << v;
    }
    // A slow frame banks at most one step of carry.
    S_PONYTAIL_PARAM p = BraidParam();
    p.stepMultiplier = 1;
    p.stepRate = 60.0f;
    p.settleTime = 0.0f;
    CVerletPonytailObject* chain = Keep(CVerletPonytailObject::Create(set, &p, Character(), &body.object, nullptr, 0, false));
    chain->Update(1.0f / 60.0f, nullptr);
    for (int f = 0; f < 30; ++f) chain->Update(1.0f / 30.0f, nullptr);
    EXPECT_LE(chain->GetCarry(), 1.0f / 60.0f + 1e-6f);
    // The pinned ribbon's end sits on its wrist target.
    S_PONYTAIL_PARAM r = BraidParam();
    r.rootBone = datagen::kRibbonRootJoint;
    r.tipBone = static_cast<std::int32_t>(datagen::kRibbonTipJoint);
    r.jointCount = datagen::kRibbonSegments;
    r.joints = ribbonEntries_;
    r.collisionGroupCount = 0;
    CVerletPonytailObject* ribbon = Keep(CVerletPonytailObject::Create(set, &r, Character(), &body.object, nullptr, 0, false));
    ASSERT_NE(ribbon, nullptr);
    // Hanging from a still arm the segment before the pinned last is held to its parent as
    // well as to the tip: tied only to the tip it hung free of its parent at 2.26 times its
    // length. The solve moves each end towards the root side only, so the tip's pull never
    // reaches the first segment and the chain still sags (about 1.46 times here).
    for (int f = 0; f < 60; ++f) {
        body.Pose(0.0f, ClothMannequin::Script::Walk);
        ribbon->Update(1.0f / 60.0f, nullptr);
    }
    for (std::uint32_t i = 0; i < datagen::kRibbonSegments; ++i) {
        const auto& node = ribbon->GetNodes()[i];
        EXPECT_LT(node.currentLength, 1.6f * node.restLength) << i;
    }
    for (int f = 0; f < 60; ++f) {
        body.Pose(static_cast<float>(f) / 60.0f, ClothMannequin::Script::Walk);
        ribbon->Update(1.0f / 60.0f, nullptr);
    }
    const auto& last = ribbon->GetNodes()[datagen::kRibbonSegments - 1];
    Matrix44 wrist;
    body.object.GetBoneMatrix(datagen::kRibbonTipJoint, &wrist);
    const Vector4 tip = fzgl::ClothTransform4(fzgl::ClothRow(*ribbon->m_tipOffset, 3), wrist);
    const Vector4 end = fzgl::ClothTransform4(last.end, ribbon->GetRootMatrix());
    EXPECT_NEAR(end.x, tip.x, 1e-2f);
    EXPECT_NEAR(end.y, tip.y, 1e-2f);
    EXPECT_NEAR(end.z, tip.z, 1e-2f);
}

} // namespace

namespace {

class PonytailThreaded : public ClothRig {};

// The cloth step as the workers run it, with the depth its calls reach on the worker's
// stack (painted before each step) kept.
std::atomic<std::uint64_t> g_deepestClothStep{0};
void MeasuredClothStep(CClothObjectSet* set, std::uint32_t drawGroup, float dt, fzgl::S_CLOTH_WORKER_ARENA* arena) {
    const plat::StackPaint paint = plat::PaintCurrentThreadStack();
    fzgl::SimulateClothOnWorker(set, drawGroup, dt, arena);
    const std::uint64_t depth = plat::StackDepthSincePaint(paint);
    if (depth > g_deepestClothStep.load()) g_deepestClothStep.store(depth);
}

// A real cloth worker steps the character's whole set (sash, braid, ribbon, cape, skirt, with
// their shapes) from frame k's snapshot while the recording side poses frame k + 1 into
// the other joint buffer: the chain and skirt bones the worker writes into frame k's buffer equal
// the immediate run's bit for bit, and the deepest step leaves most of the worker's
// 64 KiB stack free (sanitized frames included).
TEST_F(PonytailThreaded, AWorkerMovesTheChainBonesOfTheFrameItWasGiven) {
    fzgl::CModelData* data = Load(datagen::CharacterModel());
    ASSERT_NE(data, nullptr);
    ClothMannequin reference, recorded[2];
    reference.Bind(data);
    recorded[0].Bind(data);
    recorded[1].Bind(data);
    fzgl::CModelObject& object = recorded[0].object;
    CClothObjectSet* immediate = CClothObjectSet::Create(&reference.object, &reference.object, &heap_, 0, true, false);
    CClothObjectSet* stepped = CClothObjectSet::Create(&object, &object, &heap_, 0, true, false);
    ASSERT_NE(immediate, nullptr);
    ASSERT_NE(stepped, nullptr);
    ASSERT_EQ(stepped->GetCount(1), 2u);
    fzgl::InstallClothStep(&MeasuredClothStep);
    g_deepestClothStep = 0;
    fzgl::CClothChannel* channel = fzgl::CClothChannel::Create(4, 1, 3);
    ASSERT_NE(channel, nullptr);
    std::atomic<std::uint32_t> pending{0};
    recorded[0].Pose(1.0f / 60.0f, ClothMannequin::Script::Walk);
    object.jointMatrices = recorded[0].joints;
    stepped->WriteFrameSnapshots(object);
    const std::uint32_t first = datagen::kBraidFirstJoint;
    const std::uint32_t bones = datagen::kCharacterJointCount - first;
    for (std::uint32_t k = 1; k <= 120; ++k) {
        channel->PostWork(fzgl::S_CLOTH_JOB{stepped, 1.0f / 60.0f, 0, nullptr, nullptr, &pending});
        ClothMannequin& next = recorded[k & 1];
        next.Pose(static_cast<float>(k + 1) / 60.0f, ClothMannequin::Script::Walk);
        object.jointMatrices = next.joints;
        stepped->SwapOutputBuffers(1);
        stepped->WriteFrameSnapshots(object);
        reference.Pose(static_cast<float>(k) / 60.0f, ClothMannequin::Script::Walk);
        immediate->Simulate(1.0f / 60.0f);
        while (pending.load(std::memory_order_acquire) != 0) plat::YieldThread();
        ASSERT_EQ(std::memcmp(&recorded[(k + 1) & 1].joints[first], &reference.joints[first], bones * sizeof(Matrix44)), 0)
            << "frame " << k;
    }
    EXPECT_EQ(channel->CompletedJobs(), 120u);
    EXPECT_EQ(channel->ArenaMisses(), 0u);
    std::printf("deepest cloth step on the worker: %llu bytes\n", static_cast<unsigned long long>(g_deepestClothStep.load()));
    EXPECT_GT(g_deepestClothStep.load(), 1024u) << "the measure saw the step";
#if !defined(__SANITIZE_THREAD__)
    // The depth counts from the stack's top, where the threads' static storage also lies.
    // Under the thread checker the stack a thread reports is not the reservation asked for.
    EXPECT_LT(g_deepestClothStep.load(), fzgl::kClothWorkerStackBytes * 3 / 4);
#endif
    channel->Release();
    fzgl::InstallClothStep(nullptr);
    CClothObjectSet::Destroy(immediate);
    CClothObjectSet::Destroy(stepped);
}

} // namespace

// Worked by hand: the ribbon's three 9 cm segments, bent 30 degrees each at rest, as a
// free chain with no springs under gravity settle hanging straight down from their
// first point, the end 27 cm below it; every segment keeps its length while it falls
// (within 0.01 mm a centimetre). Then the braid, hanging at rest behind the head, is
// swung by a quarter turn of the head in 0.25 s: its end lags behind the way its root
// moved and comes back.
TEST_F(Ponytail, AChainUnderGravitySettlesToItsLengthAndATurnedRootSwingsIt) {
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body);
    S_PONYTAIL_PARAM hang = fixtures::ClothChain::DefaultParams();
    hang.rootBone = datagen::kRibbonRootJoint;
    hang.tipBone = -1;
    hang.jointCount = datagen::kRibbonSegments;
    hang.joints = ribbonEntries_;
    hang.twistStiffness = hang.swingStiffnessY = hang.swingStiffnessZ = 0.0f;
    hang.keepRestBend = 0;
    hang.turbulence = 0.0f;
    hang.drag = 2.0f;
    hang.settleTime = 0.0f;
    CPonytailObject* ribbon = Keep(CPonytailObject::Create(set, &hang, Character(), &body.object, nullptr, 0, false));
    ASSERT_NE(ribbon, nullptr);
    const auto worldOf = [](const CPonytailObject& chain, const Vector4& p) {
        return fzgl::ClothTransform4(p, chain.GetRootMatrix());
    };
    // Each segment start to the next within `tolerance` of the rest length.
    const auto lengthsHeld = [](const CPonytailObject& chain, std::uint32_t n, float tolerance) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            const Vector4 d = fzgl::ClothSub(fzgl::ClothRow(chain.GetJoints()[i + 1].matrix, 3),
                                             fzgl::ClothRow(chain.GetJoints()[i].matrix, 3));
            const float R = chain.GetJoints()[i].restLength;
            if (std::fabs(std::sqrt(fzgl::ClothLengthSq3(d)) - R) > tolerance * R) return false;
        }
        return true;
    };
    for (int f = 0; f < 1200; ++f) {
        ribbon->Update(1.0f / 60.0f, nullptr);
        ASSERT_TRUE(lengthsHeld(*ribbon, datagen::kRibbonSegments, 1e-3f)) << "frame " << f;
    }
    const S_PONYTAIL_JOINT* r = ribbon->GetJoints();
    const Vector4 top = worldOf(*ribbon, fzgl::ClothRow(r[0].matrix, 3));
    const Vector4 end = worldOf(*ribbon, fzgl::PonytailJointEnd(r[datagen::kRibbonSegments - 1]));
    EXPECT_NEAR(end.x - top.x, 0.0f, 0.3f);
    EXPECT_NEAR(end.y - top.y, -27.0f, 0.3f);
    EXPECT_NEAR(end.z - top.z, 0.0f, 0.3f);

    // The braid: settled at rest, then the head turns a quarter round.
    // No shapes: the head's sphere and the back plane would push it as it swings (the
    // next test turns it with them).
    S_PONYTAIL_PARAM swing = BraidParam();
    swing.turbulence = 0.0f;
    swing.collisionGroupCount = 0;
    swing.rootSphereMask = 0;
    CPonytailObject* braid = Keep(CPonytailObject::Create(set, &swing, Character(), &body.object, nullptr, 0, false));
    ASSERT_NE(braid, nullptr);
    constexpr std::uint32_t n = datagen::kBraidSegments;
    for (int f = 0; f < 120; ++f) braid->Update(1.0f / 60.0f, nullptr);
    const S_PONYTAIL_JOINT* b = braid->GetJoints();
    const Vector4 restEnd = fzgl::PonytailJointEnd(b[n - 1]);
    const Vector4 attachBefore = worldOf(*braid, fzgl::ClothRow(b[0].matrix, 3));
    float lag = 0.0f;
    Vector4 moved{};
    for (int f = 1; f <= 60; ++f) {
        body.headYaw = 1.5707964f * std::fmin(static_cast<float>(f) / 15.0f, 1.0f);
        body.Pose(0.0f, ClothMannequin::Script::Still);
        braid->Update(1.0f / 60.0f, nullptr);
        // The solve holds lengths to first order: a quarter turn in 0.25 s stretches
        // no segment by a percent.
        ASSERT_TRUE(lengthsHeld(*braid, n, 0.01f)) << "frame " << f;
        if (f == 15) {
            // The root's motion over the turn, in the turned head's space.
            const Vector4 attachAfter = worldOf(*braid, fzgl::ClothRow(b[0].matrix, 3));
            Matrix44 inverse;
            Matrix44InverseCopy(&inverse, &braid->GetRootMatrix());
            moved = fzgl::ClothRotate3(fzgl::ClothSub(attachAfter, attachBefore), inverse);
        }
        if (f >= 15) {
            const Vector4 d = fzgl::ClothSub(fzgl::PonytailJointEnd(b[n - 1]), restEnd);
            lag = std::fmin(lag, fzgl::ClothDot3(d, moved) / std::sqrt(fzgl::ClothLengthSq3(moved)));
        }
    }
    ASSERT_GT(fzgl::ClothLengthSq3(moved), 100.0f) << "the root moved at least 10 cm";
    EXPECT_LT(lag, -3.0f) << "the end trails the root's motion by centimetres";
    for (int f = 0; f < 600; ++f) braid->Update(1.0f / 60.0f, nullptr);
    const Vector4 back = fzgl::ClothSub(fzgl::PonytailJointEnd(b[n - 1]), restEnd);
    EXPECT_LT(std::sqrt(fzgl::ClothLengthSq3(back)), 0.5f) << "and swings back to its rest bend";
}

// The braid as the character carries it, with its root spheres and its group's head
// sphere, shoulder cylinders and back plane, through the same quarter turn of the head
// and a second's hold: past a 60-degree turn the root hangs over the shoulder, where a
// back plane fixed to the chest would lie behind it and pin the chain on its stretch
// limit. Draped over the shoulder the push and the length solve leave a few percent;
// no segment comes halfway to the limit, nor out of it the other way.
TEST_F(Ponytail, ABraidTurnedAgainstItsShapesKeepsItsLengths) {
    ClothMannequin body;
    S_PONYTAIL_PARAM p = BraidParam();
    p.turbulence = 0.0f;
    CPonytailObject* braid = MakeChain(&body, p);
    ASSERT_NE(braid, nullptr);
    ASSERT_GT(braid->GetCollisionCount(), 0u);
    constexpr std::uint32_t n = datagen::kBraidSegments;
    const S_PONYTAIL_JOINT* b = braid->GetJoints();
    for (int f = 0; f < 120; ++f) braid->Update(1.0f / 60.0f, nullptr);
    const float slack = 0.5f * (p.stretchLimit - 1.0f);
    float worst = 0.0f, deepest = 0.0f;
    int worstFrame = 0;
    for (int f = 1; f <= 75; ++f) {
        body.headYaw = 1.5707964f * std::fmin(static_cast<float>(f) / 15.0f, 1.0f);
        body.Pose(0.0f, ClothMannequin::Script::Still);
        braid->Update(1.0f / 60.0f, nullptr);
        const HairShapes shapes = ShapesOf(body);
        for (std::uint32_t i = 0; i < n; ++i) {
            const Vector4 s = fzgl::ClothRow(b[i].matrix, 3);
            const Vector4 e = i + 1 < n ? fzgl::ClothRow(b[i + 1].matrix, 3) : fzgl::PonytailJointEnd(b[i]);
            const float off = std::fabs(std::sqrt(fzgl::ClothLengthSq3(fzgl::ClothSub(e, s))) / b[i].restLength - 1.0f);
            if (off > worst) worst = off, worstFrame = f;
            const Vector4 w = fzgl::ClothTransform4(e, braid->GetRootMatrix());
            deepest = std::fmax(deepest, std::fmax(HeadDepth(shapes, w), PlaneDepth(shapes, w)));
        }
    }
    EXPECT_LT(worst, slack) << "frame " << worstFrame;
    EXPECT_LE(deepest, 0.5f) << "centimetres inside the head or behind the back plane";
}
