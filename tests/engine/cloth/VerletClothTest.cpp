// The Verlet cloth: its link operations by hand, the step's time keeping (one step per
// update, the carry capped at one step), iterations 0, F = N, dt 0 and a restart at
// rest, damaged sections refused, and the generated character's 12 x 8 cape on the
// walking, turning, hopping mannequin for 600 steps.
#include "engine/cloth/ClothLinks.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/VerletClothObject.h"
#include "tests/engine/cloth/ClothRig.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <cmath>
#include <cstring>

namespace {

using fzgl::CClothObjectSet;
using fzgl::CVerletClothObject;

TEST(VerletLinks, RelaxPinAndLimitByHand) {
    // Coinciding points: the moved one goes by the rest length along +x.
    Vector4 p{1, 2, 3, 1}, q{1, 2, 3, 1};
    fzgl::RelaxLink(&p, q, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    Vector4 a{0, 0, 0, 1}, b{0, 0, 0, 1};
    fzgl::RelaxLinkBoth(&a, &b, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(a.x, 2.0f);
    EXPECT_FLOAT_EQ(b.x, 0.0f);
    // Both move half of the error: a 4 cm link of rest 2 at stiffness 1 closes to 2.
    a = {0, 0, 0, 1}, b = {4, 0, 0, 1};
    fzgl::RelaxLinkBoth(&a, &b, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(a.x, 1.0f);
    EXPECT_FLOAT_EQ(b.x, 3.0f);
    // Pinning at weight 1 lands on the rest direction at the link's length.
    Vector4 c{3, 4, 0, 0.5f};
    const Vector4 anchor{0, 0, 0, 1}, down{0, -1, 0, 0};
    fzgl::PinLinkDirection(&c, anchor, down, 1.0f);
    EXPECT_NEAR(c.x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.y, -5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
    struct Case {
        float a, b, lower, upper, s, want;
    } cases[] = {
        {3.0f, -3.0f, -0.5f, 0.5f, 1.0f, 3.0f}, // wraps to about -0.283: inside, unchanged
        {1.0f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f},  // clamped to the upper limit
        {-1.0f, 0.0f, -0.5f, 0.5f, 0.5f, -0.75f}, // half of the way back
        {0.2f, 0.0f, -0.5f, 0.5f, 1.0f, 0.2f},
    };
    for (const Case& k : cases) EXPECT_NEAR(fzgl::LimitAngle(k.a, k.b, k.lower, k.upper, k.s), k.want, 1e-5f) << k.a;
}

class VerletCloth : public ClothRig {
protected:
    // The character with its Verlet container replaced by one sheet of these settings.
    fzgl::CModelData* LoadSheet(const fixtures::ClothSheet& sheet, const fzgl::S_VERLET_CLOTH_SETTINGS& settings) {
        fixtures::G1mModel model = datagen::CharacterModel();
        model.nunv = fixtures::ClothContainer({fixtures::VerletSheetObject(sheet, settings)});
        return Load(model);
    }
    static CVerletClothObject* Cape(CClothObjectSet* set) { return static_cast<CVerletClothObject*>(set->GetObject(2, 0)); }
};

// A still body: only the step's own time keeping differs between the cases.
TEST_F(VerletCloth, OneStepPerUpdateAndTheCarryCappedAtOneStep) {
    fzgl::S_VERLET_CLOTH_SETTINGS settings = fixtures::VerletSheetSettings();
    settings.settleTime = 0.0f;
    fzgl::CModelData* data = LoadSheet(datagen::CharacterCape(), settings);
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    body.Bind(data);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
    ASSERT_NE(set, nullptr);
    CVerletClothObject* cape = Cape(set);
    ASSERT_NE(cape, nullptr);
    const float h = 1.0f / 60.0f;
    set->Simulate(h); // the restart (settle 0: its one closing step)
    EXPECT_TRUE(cape->IsPosed());
    const std::uint32_t N = cape->GetParticleCount();
    for (std::uint32_t i = 0; i < N; ++i) {
        EXPECT_EQ(std::memcmp(&cape->GetPositions()[i], &cape->GetPreviousPositions()[i], 16), 0) << "restart at rest";
    }
    // A frame of three steps runs one; the carry keeps at most one step.
    set->Simulate(3.0f * h);
    EXPECT_NEAR(cape->GetTimeCarry(), h, 1e-6f);
    const Vector4 before = cape->GetPositions()[N - 1];
    set->Simulate(1e-4f); // pending h + 1e-4: one step, its rest carried
    EXPECT_NE(std::memcmp(&before, &cape->GetPositions()[N - 1], 16), 0);
    EXPECT_NEAR(cape->GetTimeCarry(), 1e-4f, 1e-6f);
    // dt 0 follows the root only: the positions (root space) stay.
    const Vector4 still = cape->GetPositions()[N - 1];
    set->Simulate(0.0f);
    EXPECT_EQ(std::memcmp(&still, &cape->GetPositions()[N - 1], 16), 0);
    CClothObjectSet::Destroy(set);

    // Rate 30 at 1/60 s frames: steps alternate with frames that only carry.
    settings.stepRate = 30.0f;
    data = LoadSheet(datagen::CharacterCape(), settings);
    ClothMannequin slow;
    slow.Bind(data);
    set = CClothObjectSet::Create(&slow.object, &slow.object, &heap_, 0, false, false);
    ASSERT_NE(set, nullptr);
    cape = Cape(set);
    set->Simulate(h);
    std::uint32_t stepped = 0;
    for (int k = 0; k < 10; ++k) {
        const Vector4 p = cape->GetPositions()[N - 1];
        set->Simulate(h);
        stepped += std::memcmp(&p, &cape->GetPositions()[N - 1], 16) != 0 ? 1 : 0;
    }
    EXPECT_EQ(stepped, 5u);
    CClothObjectSet::Destroy(set);
}

TEST_F(VerletCloth, NoIterationsFallFreelyAndAllFixedOnlyFollowTheBody) {
    fzgl::S_VERLET_CLOTH_SETTINGS settings = fixtures::VerletSheetSettings();
    settings.iterations = 0;
    settings.settleTime = 0.0f;
    settings.damping = 0.0f;
    settings.normalAirResistance = settings.tangentialAirResistance = 0.0f;
    fixtures::ClothSheet sheet = datagen::CharacterCape();
    sheet.collisionGroups.clear();
    fzgl::CModelData* data = LoadSheet(sheet, settings);
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    body.Bind(data);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, false, false);
    ASSERT_NE(set, nullptr);
    CVerletClothObject* cape = Cape(set);
    ASSERT_NE(cape, nullptr);
    const float h = 1.0f / 60.0f;
    set->Simulate(h);
    const std::uint32_t N = cape->GetParticleCount();
    const float y0 = cape->GetPositions()[N - 1].y;
    // No links: after k steps from rest a free particle has fallen g h^2 k(k+1)/2.
    for (int k = 0; k < 10; ++k) set->Simulate(h);
    EXPECT_NEAR(cape->GetPositions()[N - 1].y, y0 - 980.0f * h * h * 55.0f, 0.05f);
    CClothObjectSet::Destroy(set);

    // Every particle fixed: the sheet is the skinned rest shape, whatever the body does.
    fixtures::G1mModel model = datagen::CharacterModel();
    fixtures::G1mObject object = fixtures::VerletSheetObject(sheet, fixtures::VerletSheetSettings());
    const std::uint32_t all = datagen::kCapeColumns * datagen::kCapeRows;
    object.headerWords[2] = all;
    std::vector<fzgl::S_CLOTH_BINDING> bindings(all);
    for (auto& b : bindings) {
        b = fzgl::S_CLOTH_BINDING{};
        b.direction[2] = 1.0f;
        b.weights[0] = 1.0f;
        b.weightCount = 1;
    }
    object.arrays[2].resize(all * sizeof(fzgl::S_CLOTH_BINDING));
    std::memcpy(object.arrays[2].data(), bindings.data(), object.arrays[2].size());
    model.nunv = fixtures::ClothContainer({object});
    data = Load(model);
    ASSERT_NE(data, nullptr);
    ClothMannequin walker;
    walker.Bind(data);
    set = CClothObjectSet::Create(&walker.object, &walker.object, &heap_, 0, true, false);
    ASSERT_NE(set, nullptr);
    cape = Cape(set);
    ASSERT_NE(cape, nullptr);
    for (int k = 1; k <= 60; ++k) {
        walker.Pose(h * static_cast<float>(k), ClothMannequin::Script::Walk);
        set->Simulate(h);
    }
    const auto rest = fixtures::ClothSheetPositions(sheet);
    for (std::uint32_t i = 0; i < all; ++i) {
        EXPECT_NEAR(cape->GetPositions()[i].x, rest[i][0], 1e-3f);
        EXPECT_NEAR(cape->GetPositions()[i].y, rest[i][1], 1e-3f);
    }
    CClothObjectSet::Destroy(set);
}

// Damaged sections from the builder: each becomes a null entry the set skips.
TEST_F(VerletCloth, DamagedSectionsAreNullEntries) {
    struct Damage {
        const char* what;
        void (*bend)(fixtures::G1mObject&);
    } damages[] = {
        {"neighbour past the particles", [](fixtures::G1mObject& o) { o.arrays[1][4] = 0xF0; }},
        {"step rate 0", [](fixtures::G1mObject& o) { std::memset(&o.headerWords[19], 0, 4); }},
        {"settle time without a step", [](fixtures::G1mObject& o) { std::memset(&o.headerWords[21], 0, 4); }},
        {"binding slot past the list", [](fixtures::G1mObject& o) { o.arrays[2][36] = 9; }},
        {"fixed past the particles", [](fixtures::G1mObject& o) { o.headerWords[2] = 1000; }},
        {"rest position not finite", [](fixtures::G1mObject& o) { std::memset(&o.arrays[0][20], 0xFF, 4); }},
        {"angle limits without a frame",
         [](fixtures::G1mObject& o) {
             // No particle has a next in column: no column direction for the frame.
             for (std::size_t i = 0; i + 24 <= o.arrays[1].size(); i += 24) std::memset(&o.arrays[1][i + 12], 0xFF, 4);
         }},
    };
    for (const Damage& d : damages) {
        fixtures::G1mModel model = datagen::CharacterModel();
        fixtures::G1mObject good = fixtures::VerletSheetObject(datagen::CharacterCape(), fixtures::VerletSheetSettings());
        fixtures::G1mObject bad = good;
        d.bend(bad);
        model.nunv = fixtures::ClothContainer({bad, good});
        fzgl::CModelData* data = Load(model);
        if (data == nullptr) continue; // the reader refused it already
        ClothMannequin body;
        body.Bind(data);
        CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
        ASSERT_NE(set, nullptr) << d.what;
        EXPECT_EQ(set->GetCount(2), 2u) << d.what;
        EXPECT_EQ(set->GetObject(2, 0), nullptr) << d.what;
        EXPECT_NE(set->GetObject(2, 1), nullptr) << d.what;
        set->Simulate(1.0f / 60.0f);
        CClothObjectSet::Destroy(set);
    }
}

TEST_F(VerletCloth, TheCapeOnAWalkingTurningHoppingBodyStaysSound) {
    fzgl::CModelData* data = Load(datagen::CharacterModel());
    ASSERT_NE(data, nullptr);
    ClothMannequin body;
    body.Bind(data);
    CClothObjectSet* set = CClothObjectSet::Create(&body.object, &body.object, &heap_, 0, true, false);
    ASSERT_NE(set, nullptr);
    set->SetHardLimitEnabled(true);
    CVerletClothObject* cape = Cape(set);
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(cape->GetCollisionCount(), 9u) << "legs and hips, head, shoulders and back";
    const fzgl::S_VERLET_CLOTH_SECTION& s = *cape->GetSection();
    const float dt = 1.0f / 60.0f;
    bool finite = true;
    float worstStretch = 0.0f, walking = 0.0f, stopped = 0.0f, worstDepth = 0.0f;
    std::uint32_t walkingSteps = 0;
    for (std::uint32_t k = 1; k <= 600; ++k) {
        const float t = dt * static_cast<float>(k);
        body.Pose(t, ClothMannequin::Script::Walk);
        set->Simulate(dt);
        const Vector4* p = cape->GetPositions();
        const Vector4* q = cape->GetPreviousPositions();
        float energy = 0.0f;
        for (std::uint32_t i = 0; i < s.particleCount; ++i) {
            finite = finite && std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z);
            for (const std::uint32_t j : {s.neighbours[i].nextInColumn, s.neighbours[i].nextInRow}) {
                if (j == fzgl::kClothNoNeighbour) continue;
                const float rest = j == s.neighbours[i].nextInRow ? s.neighbours[i].restToNextInRow
                                                                  : s.neighbours[i].restToNextInColumn;
                const float l = std::sqrt((p[j].x - p[i].x) * (p[j].x - p[i].x) + (p[j].y - p[i].y) * (p[j].y - p[i].y) +
                                          (p[j].z - p[i].z) * (p[j].z - p[i].z));
                worstStretch = std::fmax(worstStretch, l / rest);
            }
            const float vx = (p[i].x - q[i].x) / dt, vy = (p[i].y - q[i].y) / dt, vz = (p[i].z - q[i].z) / dt;
            energy += 0.5f * (vx * vx + vy * vy + vz * vz);
        }
        worstDepth = std::fmax(worstDepth, DeepestInside(*cape, body.joints));
        if (t > 0.5f && t < 2.0f) walking += energy, ++walkingSteps;
        if (t >= 9.0f) stopped = std::fmax(stopped, energy); // five seconds after the stop
    }
    EXPECT_TRUE(finite);
    EXPECT_LE(worstStretch, 1.5f);
    EXPECT_LE(worstDepth, 0.5f) << "no particle deep inside the legs, hips, head or shoulders";
    ASSERT_GT(walkingSteps, 0u);
    walking /= static_cast<float>(walkingSteps);
    EXPECT_GT(walking, 0.0f) << "the cape moves while the body walks";
    // The half turn and the hop swing the cape hard; damping alone (the drag acts on
    // per-step displacements, so it is weak) brings it to rest over a few seconds.
    EXPECT_LT(stopped, 0.01f * walking) << "and settles after the stop";
    CClothObjectSet::Destroy(set);
}

} // namespace
