// The skinned cloth: its time keeping (one step per update, rate 30 at 1/60 s frames,
// dt 0, suspended, a settle of 0), free fall without iterations, bindings that name
// particles or unmapped bones, the blend weights, the depth factor, damaged records
// refused, and the generated character's skirt on the walking, turning, hopping
// mannequin for 600 steps with its bones' draw matrices written from the frames.
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/SkinnedClothObject.h"
#include "tests/engine/cloth/ClothRig.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <cmath>
#include <cstring>

namespace {

using fzgl::CClothObjectSet;
using fzgl::CSkinnedClothObject;

class SkinnedCloth : public ClothRig {
protected:
    // The character with its skinned-cloth container replaced by this skirt.
    fzgl::CModelData* LoadSkirt(const fixtures::SkinnedSheet& skirt) {
        fixtures::G1mModel model = datagen::CharacterModel();
        model.nuns = fixtures::ClothContainer({fixtures::SkinnedSheetObject(skirt)});
        return Load(model);
    }
    CClothObjectSet* MakeSet(ClothMannequin* body, fzgl::CModelData* data, bool doubleBuffered = false) {
        body->Bind(data);
        return CClothObjectSet::Create(&body->object, &body->object, &heap_, 0, doubleBuffered, false);
    }
    static CSkinnedClothObject* Skirt(CClothObjectSet* set) {
        return static_cast<CSkinnedClothObject*>(set->GetObject(4, 0));
    }
    static fixtures::SkinnedSheet Quiet() {
        fixtures::SkinnedSheet skirt = datagen::CharacterSkirt();
        skirt.settings.settleTime = 0.0f;
        return skirt;
    }
    static constexpr float kH = 1.0f / 60.0f;
    static constexpr std::uint32_t kN = datagen::kSkirtColumns * datagen::kSkirtRows;
};

TEST_F(SkinnedCloth, OneStepPerUpdateTheCarryCappedAndDtZeroOrSuspendedOnlyFollow) {
    fzgl::CModelData* data = LoadSkirt(Quiet());
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body, data, true);
    ASSERT_NE(set, nullptr);
    CSkinnedClothObject* skirt = Skirt(set);
    ASSERT_NE(skirt, nullptr);
    EXPECT_NE(skirt->GetBlendWeights(), nullptr);
    set->Simulate(kH); // the restart with a settle of 0: one closing step, then at rest
    EXPECT_TRUE(skirt->IsPosed());
    for (std::uint32_t i = 0; i < kN; ++i)
        EXPECT_EQ(std::memcmp(&skirt->GetPositions()[i], &skirt->GetPreviousPositions()[i], 16), 0) << i;
    set->Simulate(3.0f * kH); // one step; the carry keeps one step, not two
    EXPECT_NEAR(skirt->GetTimeCarry(), kH, 1e-6f);
    const Vector4 hem = skirt->GetPositions()[kN - 1];
    set->Simulate(0.0f);
    EXPECT_EQ(std::memcmp(&hem, &skirt->GetPositions()[kN - 1], 16), 0) << "dt 0 follows the root only";
    skirt->SetFlagBits(fzgl::kClothSuspended, true);
    body.Pose(0.5f, ClothMannequin::Script::Walk);
    set->Simulate(kH);
    EXPECT_EQ(std::memcmp(&hem, &skirt->GetPositions()[kN - 1], 16), 0) << "a suspended skirt only follows";
    CClothObjectSet::Destroy(set);

    // Rate 30 at 1/60 s frames: the carry alternates between -1/60 and 0.
    fixtures::SkinnedSheet slow = Quiet();
    slow.settings.stepRate = 30.0f;
    data = LoadSkirt(slow);
    ClothMannequin other;
    set = MakeSet(&other, data);
    ASSERT_NE(set, nullptr);
    skirt = Skirt(set);
    set->Simulate(kH);
    const float carry0 = skirt->GetTimeCarry();
    std::uint32_t stepped = 0;
    for (int k = 0; k < 10; ++k) {
        const Vector4 p = skirt->GetPositions()[kN - 1];
        set->Simulate(kH);
        const bool moved = std::memcmp(&p, &skirt->GetPositions()[kN - 1], 16) != 0;
        stepped += moved ? 1 : 0;
        EXPECT_NEAR(skirt->GetTimeCarry(), moved ? -kH : 0.0f, 1e-6f) << k << " from " << carry0;
    }
    EXPECT_EQ(stepped, 5u);
    CClothObjectSet::Destroy(set);
}

TEST_F(SkinnedCloth, NoIterationsFallFreelyAndABlendOfZeroUndoesEveryStep) {
    fixtures::SkinnedSheet free = Quiet();
    free.settings.iterations = 0;
    free.settings.damping = 0.0f;
    free.settings.normalAirResistance = free.settings.tangentialAirResistance = 0.0f;
    free.sheet.collisionGroups.clear();
    free.blendWeights.clear();
    fzgl::CModelData* data = LoadSkirt(free);
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body, data);
    ASSERT_NE(set, nullptr);
    CSkinnedClothObject* skirt = Skirt(set);
    ASSERT_NE(skirt, nullptr);
    EXPECT_EQ(skirt->GetBlendWeights(), nullptr) << "no \"0WLB\" tag, no blend";
    set->Simulate(kH);
    const float y0 = skirt->GetPositions()[kN - 1].y;
    // No links: after k steps from rest a free particle has fallen g h^2 k(k+1)/2.
    for (int k = 0; k < 10; ++k) set->Simulate(kH);
    EXPECT_NEAR(skirt->GetPositions()[kN - 1].y, y0 - 980.0f * kH * kH * 55.0f, 0.05f);
    CClothObjectSet::Destroy(set);

    // Blend weight 0 everywhere: free particles end each update where its step began;
    // the fixed row is never blended and rides the walking hips.
    fixtures::SkinnedSheet frozen = Quiet();
    frozen.sheet.collisionGroups.clear();
    frozen.blendWeights.assign(kN, 0.0f);
    data = LoadSkirt(frozen);
    ClothMannequin walker;
    set = MakeSet(&walker, data);
    skirt = Skirt(set);
    ASSERT_NE(skirt, nullptr);
    set->Simulate(kH);
    std::vector<Vector4> start(skirt->GetPositions(), skirt->GetPositions() + kN);
    for (int k = 1; k <= 15; ++k) {
        walker.Pose(kH * static_cast<float>(k), ClothMannequin::Script::Walk);
        set->Simulate(kH);
    }
    for (std::uint32_t i = datagen::kSkirtColumns; i < kN; ++i)
        EXPECT_EQ(std::memcmp(&start[i], &skirt->GetPositions()[i], 16), 0) << "free particle " << i;
    // Root space: the walk's hips sway, so the bound row moves in the hips' space too.
    float rowMoved = 0.0f;
    for (std::uint32_t i = 0; i < datagen::kSkirtColumns; ++i)
        rowMoved = std::fmax(rowMoved, std::fabs(start[i].z - skirt->GetPositions()[i].z) +
                                           std::fabs(start[i].y - skirt->GetPositions()[i].y));
    EXPECT_GT(rowMoved, 0.01f) << "the top row follows its bones (the thighs' two swing)";
    CClothObjectSet::Destroy(set);
}

TEST_F(SkinnedCloth, BindingsNameParticlesOrSkipUnmappedBones) {
    fixtures::SkinnedSheet skirt = Quiet();
    // Particle 1 copies particle 0; particle 2 is half bone 35 and half a bone no draw
    // group maps (its half left out).
    skirt.bindings[1] = fzgl::S_SKINNED_CLOTH_BINDING{1, 1, {0}, {-1.0f}, {}};
    skirt.bindings[2] = fzgl::S_SKINNED_CLOTH_BINDING{2, 2, {35, 500}, {0.5f, 0.5f}, {}};
    fzgl::CModelData* data = LoadSkirt(skirt);
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body, data);
    ASSERT_NE(set, nullptr);
    CSkinnedClothObject* cloth = Skirt(set);
    ASSERT_NE(cloth, nullptr);
    set->Simulate(kH);
    Vector4 P[kN] = {}, D[kN] = {};
    cloth->SkinBoundParticles(P, D, nullptr);
    EXPECT_EQ(std::memcmp(&P[1], &P[0], 16), 0);
    EXPECT_EQ(std::memcmp(&D[1], &D[0], 16), 0);
    const Vector4 bone35 = fzgl::ClothRow(body.joints[35], 3);
    const Vector4 root = fzgl::ClothRow(body.joints[datagen::kSkirtRootJoint], 3);
    EXPECT_NEAR(P[2].x, 0.5f * (bone35.x - root.x), 1e-3f);
    EXPECT_NEAR(P[2].y, 0.5f * (bone35.y - root.y), 1e-3f);
    EXPECT_EQ(std::memcmp(&cloth->GetPositions()[1], &cloth->GetPositions()[0], 16), 0) << "held through the step";
    // Depth: particle 0 is at depth 0, so every particle's factor is the curve scale.
    cloth->m_curveScale = 2.0f;
    for (std::uint32_t i = 0; i < kN; ++i) EXPECT_EQ(cloth->DepthFactor(i), 2.0f) << i;
    EXPECT_FALSE(cloth->SetDepthCurve(&P[0].x, 0)) << "a positive scale needs a control value";
    CClothObjectSet::Destroy(set);

    // A particle's own bone that no draw group maps: the object is masked off the group.
    fixtures::SkinnedSheet lost = Quiet();
    lost.bones[5] = 500;
    data = LoadSkirt(lost);
    ClothMannequin other;
    other.Bind(data);
    set = CClothObjectSet::Create(&other.object, &other.object, &heap_, 0, false, true);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(Skirt(set), nullptr);
    EXPECT_FALSE(set->IsStepped(*Skirt(set), 0));
    CClothObjectSet::Destroy(set);
}

// Damaged records from the builder: each becomes a null entry the set skips.
TEST_F(SkinnedCloth, DamagedRecordsAreNullEntries) {
    using Bend = void (*)(fixtures::SkinnedSheet&);
    struct Damage {
        const char* what;
        Bend bend;
    } damages[] = {
        {"binding vertex past N", [](fixtures::SkinnedSheet& s) { s.bindings[0].vertex = 24; }},
        {"binding of no bones", [](fixtures::SkinnedSheet& s) { s.bindings[0].count = 0; }},
        {"binding of five bones", [](fixtures::SkinnedSheet& s) { s.bindings[0].count = 5; }},
        {"particle reference past N", [](fixtures::SkinnedSheet& s) { s.bindings[0] = {0, 1, {24}, {-1.0f}, {}}; }},
        {"range past N", [](fixtures::SkinnedSheet& s) { s.ranges[0].last = 24; }},
        {"range backwards", [](fixtures::SkinnedSheet& s) { s.ranges[0] = {20, 10}; }},
        {"blend weights past the tag data", [](fixtures::SkinnedSheet& s) { s.blendWeights.resize(20); }},
        {"blend weight not finite", [](fixtures::SkinnedSheet& s) { s.blendWeights[3] = std::nanf(""); }},
        {"step rate 0", [](fixtures::SkinnedSheet& s) { s.settings.stepRate = 0.0f; }},
        {"endless settle", [](fixtures::SkinnedSheet& s) { s.settings.settleTime = 1.0f, s.settings.settleStep = 0.0f; }},
        {"angle limits on a closed ring", [](fixtures::SkinnedSheet& s) { s.settings.polarStrength = 0.5f; }},
    };
    for (const Damage& d : damages) {
        fixtures::SkinnedSheet bad = datagen::CharacterSkirt();
        d.bend(bad);
        fixtures::G1mModel model = datagen::CharacterModel();
        model.nuns = fixtures::ClothContainer(
            {fixtures::SkinnedSheetObject(bad), fixtures::SkinnedSheetObject(datagen::CharacterSkirt())});
        fzgl::CModelData* data = Load(model);
        if (data == nullptr) continue; // the reader refused it already
        ClothMannequin body;
        CClothObjectSet* set = MakeSet(&body, data);
        ASSERT_NE(set, nullptr) << d.what;
        EXPECT_EQ(set->GetCount(4), 2u) << d.what;
        EXPECT_EQ(set->GetObject(4, 0), nullptr) << d.what;
        EXPECT_NE(set->GetObject(4, 1), nullptr) << d.what;
        set->Simulate(kH);
        CClothObjectSet::Destroy(set);
    }
}

float Length3(const Vector4& v) { return std::sqrt(fzgl::ClothLengthSq3(v)); }

TEST_F(SkinnedCloth, TheSkirtOnAWalkingTurningHoppingBodyStaysSoundAndDrivesItsBones) {
    fzgl::CModelData* data = Load(datagen::CharacterModel());
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    CClothObjectSet* set = MakeSet(&body, data, true);
    ASSERT_NE(set, nullptr);
    set->SetHardLimitEnabled(true);
    CSkinnedClothObject* skirt = Skirt(set);
    ASSERT_NE(skirt, nullptr);
    EXPECT_EQ(skirt->GetCollisionCount(), 5u) << "thighs, shins and hips";
    const fzgl::S_SKINNED_CLOTH_PARAM& p = *skirt->GetParam();
    bool finite = true, orthonormal = true;
    float worstStretch = 0.0f, walking = 0.0f, stopped = 0.0f, worstDepth = 0.0f, worstBone = 0.0f;
    std::uint32_t walkingSteps = 0;
    for (std::uint32_t k = 1; k <= 600; ++k) {
        const float t = kH * static_cast<float>(k);
        body.Pose(t, ClothMannequin::Script::Walk);
        set->Simulate(kH);
        const Vector4* P = skirt->GetPositions();
        const Vector4* Q = skirt->GetPreviousPositions();
        float energy = 0.0f;
        for (std::uint32_t i = 0; i < kN; ++i) {
            finite = finite && std::isfinite(P[i].x) && std::isfinite(P[i].y) && std::isfinite(P[i].z);
            const fzgl::S_SKINNED_CLOTH_VERTEX& v = p.vertices[i];
            for (const std::uint32_t j : {v.nextInColumn, v.nextInRow}) {
                if (j == fzgl::kClothNoNeighbour) continue;
                const float rest = j == v.nextInRow ? v.restToNextInRow : v.restToNextInColumn;
                worstStretch = std::fmax(worstStretch, Length3(fzgl::ClothSub(P[j], P[i])) / rest);
            }
            // Only the simulated particles keep a previous position.
            const float vx = (P[i].x - Q[i].x) / kH, vy = (P[i].y - Q[i].y) / kH, vz = (P[i].z - Q[i].z) / kH;
            if (i >= datagen::kSkirtColumns) energy += 0.5f * (vx * vx + vy * vy + vz * vz);
            // The bone's draw matrix is the particle's frame carried by the root.
            const Matrix44& F = skirt->GetParticleFrames()[i];
            for (int r = 0; r < 3; ++r) {
                orthonormal = orthonormal && std::fabs(Length3(fzgl::ClothRow(F, r)) - 1.0f) < 1e-3f;
                orthonormal = orthonormal && std::fabs(fzgl::ClothDot3(fzgl::ClothRow(F, r), fzgl::ClothRow(F, (r + 1) % 3))) < 1e-3f;
            }
            const Vector4 world = fzgl::ClothTransform4(Vector4{P[i].x, P[i].y, P[i].z, 1.0f}, skirt->GetRootMatrix());
            worstBone = std::fmax(worstBone, Length3(fzgl::ClothSub(fzgl::ClothRow(body.joints[p.bones[i]], 3), world)));
        }
        worstDepth = std::fmax(worstDepth, DeepestInsideFrom(*skirt, body.joints, datagen::kSkirtColumns));
        if (t > 0.5f && t < 2.0f) walking += energy, ++walkingSteps;
        if (t >= 9.0f) stopped = std::fmax(stopped, energy); // five seconds after the stop
    }
    EXPECT_TRUE(finite);
    EXPECT_TRUE(orthonormal);
    EXPECT_LT(worstBone, 1e-3f) << "every bone sits on its particle";
    EXPECT_LE(worstStretch, 1.5f);
    EXPECT_LE(worstDepth, 0.5f) << "no particle deep inside the legs or hips";
    ASSERT_GT(walkingSteps, 0u);
    walking /= static_cast<float>(walkingSteps);
    EXPECT_GT(walking, 0.0f) << "the skirt moves while the body walks";
    EXPECT_LT(stopped, 0.01f * walking) << "and settles after the stop";
    CClothObjectSet::Destroy(set);
}

} // namespace
