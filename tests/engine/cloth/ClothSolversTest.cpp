// The cloth kinds' shared arithmetic: the tridiagonal solve against elimination in
// double, the noise's lattice zeros, the root-frame motion's limits and resets, the
// rotation vector, the spring records and the chain solves.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothNoise.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothRootMotion.h"
#include "engine/cloth/ClothTridiagonal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using fzgl::S_CLOTH_TRIDIAGONAL_ROW;

// The plain loops the unrolled solver must match bit for bit.
void PlainSolve(S_CLOTH_TRIDIAGONAL_ROW* r, std::uint32_t n) {
    float m = 1.0f / r[0].diagonal;
    r[0].upper *= m;
    r[0].rhs *= m;
    for (std::uint32_t i = 1; i < n; ++i) {
        m = 1.0f / (r[i].diagonal - r[i].lower * r[i - 1].upper);
        r[i].upper *= m;
        r[i].rhs = (r[i].rhs - r[i].lower * r[i - 1].rhs) * m;
    }
    for (std::int64_t i = static_cast<std::int64_t>(n) - 2; i >= 0; --i) r[i].rhs -= r[i].upper * r[i + 1].rhs;
}

std::vector<double> EliminateInDouble(const std::vector<S_CLOTH_TRIDIAGONAL_ROW>& rows) {
    const std::size_t n = rows.size();
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) a[i][i - 1] = rows[i].lower;
        a[i][i] = rows[i].diagonal;
        if (i + 1 < n) a[i][i + 1] = rows[i].upper;
        a[i][n] = rows[i].rhs;
    }
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        std::swap(a[c], a[pivot]);
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = a[i][n] / a[i][i];
    return x;
}

TEST(ClothTridiagonal, SmallSystemsAndDiagonalOnes) {
    S_CLOTH_TRIDIAGONAL_ROW one[1] = {{7.0f, 4.0f, 3.0f, 10.0f}};
    fzgl::SolveTridiagonal(one, 1);
    EXPECT_FLOAT_EQ(one[0].rhs, 2.5f);
    EXPECT_FLOAT_EQ(one[0].upper, 0.75f) << "upper0 is scaled";
    EXPECT_EQ(one[0].lower, 7.0f);
    EXPECT_EQ(one[0].diagonal, 4.0f);
    // 2x + y = 3, x + 3y = 5: y = 7/5, x = 4/5.
    S_CLOTH_TRIDIAGONAL_ROW two[2] = {{0, 2, 1, 3}, {1, 3, 0, 5}};
    fzgl::SolveTridiagonal(two, 2);
    EXPECT_NEAR(two[0].rhs, 0.8f, 1e-6f);
    EXPECT_NEAR(two[1].rhs, 1.4f, 1e-6f);
    S_CLOTH_TRIDIAGONAL_ROW diagonal[6];
    for (int i = 0; i < 6; ++i) diagonal[i] = {0, static_cast<float>(i + 1), 0, 12.0f};
    fzgl::SolveTridiagonal(diagonal, 6);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(diagonal[i].rhs, 12.0f / static_cast<float>(i + 1));
}

TEST(ClothTridiagonal, RandomDominantSystemsMatchEliminationAndThePlainLoop) {
    std::mt19937 random(159);
    std::uniform_real_distribution<float> off(-1.0f, 1.0f), rhs(-50.0f, 50.0f);
    for (std::uint32_t n = 1; n <= 37; ++n) {
        std::vector<S_CLOTH_TRIDIAGONAL_ROW> rows(n);
        for (auto& r : rows) {
            r.lower = off(random), r.upper = off(random);
            r.diagonal = 2.0f + std::fabs(r.lower) + std::fabs(r.upper) + std::fabs(off(random));
            r.rhs = rhs(random);
        }
        const std::vector<double> expected = EliminateInDouble(rows);
        std::vector<S_CLOTH_TRIDIAGONAL_ROW> plain = rows;
        fzgl::SolveTridiagonal(rows.data(), n);
        PlainSolve(plain.data(), n);
        for (std::uint32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(rows[i].rhs, expected[i], 1e-4 * (1.0 + std::fabs(expected[i]))) << n << " row " << i;
            EXPECT_EQ(std::memcmp(&rows[i], &plain[i], sizeof rows[i]), 0) << "unrolled differs, n " << n << " row " << i;
        }
    }
}

TEST(ClothNoise, ZeroOnTheLatticeAndBoundedBetween) {
    for (int x = -3; x <= 3; ++x)
        for (int y = -2; y <= 2; ++y)
            for (int z = 250; z <= 258; ++z) EXPECT_EQ(fzgl::ClothNoise3(float(x), float(y), float(z)), 0.0f);
    float largest = 0.0f;
    bool varies = false;
    for (int i = 0; i < 2000; ++i) {
        const float v = fzgl::ClothNoise3(0.37f * i, 0.11f * i + 0.5f, 0.05f * i + 0.25f);
        largest = std::fmax(largest, std::fabs(v));
        varies = varies || std::fabs(v) > 0.05f;
    }
    EXPECT_LE(largest, 1.1f);
    EXPECT_TRUE(varies);
    EXPECT_EQ(fzgl::ClothNoise4(1, 2, 3, 4), 0.0f);
}

// A base object in a block of its own (no set, no model): the root comes from a
// snapshot's root-bone pointer.
class RootObject final : public fzgl::CClothBaseObject {
public:
    explicit RootObject(std::uint64_t size)
        : CClothBaseObject(size, kHeader, nullptr, nullptr, nullptr, 0, nullptr, false) {}
    void Destroy() override {}
    static constexpr std::uint64_t kHeader = (sizeof(fzgl::CClothBaseObject) + 15) & ~15ull;
};

struct RootRig {
    alignas(16) std::uint8_t block[2048];
    RootObject* object;
    Matrix44 bone{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    fzgl::S_CLOTH_FRAME_SNAPSHOT snapshot{};
    RootRig() {
        static_assert(RootObject::kHeader + 256 <= sizeof(block));
        object = new (block) RootObject(RootObject::kHeader + fzgl::CClothBaseObject::CollisionMemorySize(0, false));
        snapshot.rootBone = &bone;
    }
    ~RootRig() { object->~RootObject(); }
    bool Step(float dt, fzgl::S_CLOTH_ROOT_MOTION* out, std::uint8_t* reset) {
        return object->ComputeRootMotion(out, dt, 1.0f / dt, &snapshot, reset);
    }
};

TEST(ClothRootMotion, RestConstantVelocityJumpsAndResets) {
    const float dt = 1.0f / 60.0f;
    fzgl::S_CLOTH_ROOT_MOTION m{};
    std::uint8_t reset = 0;
    {
        // At rest: only gravity (in root axes) and the wind remain; the root was never set
        // directly, so the first step measures from the identity.
        RootRig rig;
        rig.object->SetWind(Vector4{3, 0, 0, 9});
        ASSERT_TRUE(rig.Step(dt, &m, &reset));
        EXPECT_EQ(m.linearAcceleration.x + m.linearAcceleration.y + m.linearAcceleration.z, 0.0f);
        EXPECT_EQ(m.gravity.y, -980.0f);
        EXPECT_EQ(m.wind.x, 3.0f);
        EXPECT_EQ(m.wind.w, 0.0f) << "the wind setter keeps w 0";
        EXPECT_EQ(reset, 0);
    }
    {
        // Constant velocity: after the first step the acceleration is zero and the velocity
        // the displacement over dt.
        RootRig rig;
        rig.object->SetFlagBits(fzgl::kClothHardLimit | fzgl::kClothSoftLimit, false);
        for (int i = 1; i <= 3; ++i) {
            rig.bone.m[3][0] = 2.0f * static_cast<float>(i);
            ASSERT_TRUE(rig.Step(dt, &m, &reset));
        }
        EXPECT_NEAR(m.linearAcceleration.x, 0.0f, 1.0f);
        EXPECT_NEAR(rig.object->GetRootLinearVelocity().x, 120.0f, 0.01f);
    }
    {
        // 200 units in 1/60 s from rest: 720000 units/s^2. Hard limit: false, the new root
        // already stored; soft only: 720000 / 101.
        RootRig hard;
        hard.bone.m[3][2] = 200.0f;
        EXPECT_FALSE(hard.Step(dt, &m, &reset));
        EXPECT_EQ(hard.object->GetRootMatrix().m[3][2], 200.0f);
        RootRig soft;
        soft.object->SetHardLimitEnabled(false);
        soft.bone.m[3][2] = 200.0f;
        ASSERT_TRUE(soft.Step(dt, &m, &reset));
        EXPECT_NEAR(m.linearAcceleration.z, 720000.0f / 101.0f, 0.5f);
        EXPECT_NEAR(m.gravity.z, -720000.0f / 101.0f, 0.5f);
    }
    {
        // An acceleration of exactly 7200 is halved by the soft scaling.
        RootRig rig;
        rig.object->SetHardLimitEnabled(false);
        rig.bone.m[3][0] = 7200.0f * dt * dt;
        ASSERT_TRUE(rig.Step(dt, &m, &reset));
        EXPECT_NEAR(m.linearAcceleration.x, 3600.0f, 0.5f);
    }
    {
        // A reset request on a root moving at v: no displacement measured, -v/dt handed
        // on before limiting, the stored velocity back to zero, reset reported.
        RootRig rig;
        rig.object->SetFlagBits(fzgl::kClothHardLimit | fzgl::kClothSoftLimit, false);
        for (int i = 1; i <= 2; ++i) {
            rig.bone.m[3][0] = 1.0f * static_cast<float>(i);
            ASSERT_TRUE(rig.Step(dt, &m, &reset));
        }
        const float v = rig.object->GetRootLinearVelocity().x;
        rig.object->RequestRootReset(0.5f);
        rig.bone.m[3][0] = 3.0f;
        ASSERT_TRUE(rig.Step(dt, &m, &reset));
        EXPECT_EQ(reset, 1);
        EXPECT_NEAR(m.linearAcceleration.x, -v / dt, 0.5f);
        EXPECT_NEAR(rig.object->GetRootLinearVelocity().x, 0.0f, 1e-4f);
        EXPECT_EQ(rig.object->GetSettleFactor(), 0.5f);
        EXPECT_FALSE(rig.object->GetFlags() & fzgl::kClothResetRequested);
    }
    {
        // After SetRootMatrix the step hands on no acceleration, however far the root went.
        RootRig rig;
        rig.object->SetRootMatrix(&rig.snapshot);
        rig.bone.m[3][1] = 500.0f;
        ASSERT_TRUE(rig.Step(dt, &m, &reset));
        EXPECT_EQ(m.linearAcceleration.y, 0.0f);
        EXPECT_EQ(m.gravity.y, -980.0f);
        EXPECT_NEAR(rig.object->GetRootLinearVelocity().y, 30000.0f, 1.0f) << "the velocity is still updated";
    }
}

TEST(ClothRootMotion, RotationVectorOfHalfTurnsAndTheIdentity) {
    Vector4 r;
    fzgl::RotationVectorFromMatrix(&r, Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
    EXPECT_EQ(r.x + r.y + r.z, 0.0f);
    const Matrix44 halfTurns[] = {Matrix44{{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}},
                                  Matrix44{{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}},
                                  Matrix44{{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}};
    for (const Matrix44& m : halfTurns) {
        fzgl::RotationVectorFromMatrix(&r, m);
        EXPECT_EQ(r.x, 0.0f);
        EXPECT_FLOAT_EQ(r.y, 3.14159265f);
        EXPECT_EQ(r.z, 0.0f);
    }
    // A turn of a step's size (0.1 rad about z, row vectors: x towards y) is measured
    // closely; a quarter turn falls in the approximated branch: (pi - sqrt 2) / 2 x 2.
    const float c = std::cos(0.1f), s = std::sin(0.1f);
    fzgl::RotationVectorFromMatrix(&r, Matrix44{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
    EXPECT_NEAR(r.z, 0.1f, 1e-4f);
    fzgl::RotationVectorFromMatrix(&r, Matrix44{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
    EXPECT_NEAR(r.z, 3.14159265f - std::sqrt(2.0f), 1e-5f);
}

TEST(ClothSprings, BendAndShearAtRest) {
    const Vector4 line[3] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {1, 0, 0, 1}};
    fzgl::S_CLOTH_BEND_SPRING bend;
    fzgl::InitBendSpring(&bend, 0, 1, 2, line, 4900.0f);
    Vector4 forces[4] = {};
    const Vector4 still[4] = {};
    fzgl::ApplyBendSpring(bend, forces, line, still, 1.0f, 1.0f);
    EXPECT_NEAR(forces[0].x, 0.0f, 0.5f) << "collinear at rest: no stiffness push";
    const Vector4 bent[3] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {1, 1, 0, 1}};
    fzgl::InitBendSpring(&bend, 0, 1, 2, bent, 4900.0f);
    std::memset(forces, 0, sizeof forces);
    fzgl::ApplyBendSpring(bend, forces, bent, still, 1.0f, 1.0f);
    EXPECT_LT(forces[0].x, 0.0f) << "a bent rest shape pushes its ends apart";
    EXPECT_GT(forces[1].x, 0.0f);
    // A unit square: every coefficient 1/sqrt 2; each diagonal pushed by sqrt 2 x k.
    const Vector4 square[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    fzgl::S_CLOTH_SHEAR_SPRING shear;
    fzgl::InitShearSpring(&shear, 0, 1, 2, 3, square, 100.0f);
    for (float c : shear.coefficient) EXPECT_NEAR(c, 0.70710678f, 1e-6f);
    std::memset(forces, 0, sizeof forces);
    fzgl::ApplyShearSpring(shear, forces, square, still, 1.0f, 1.0f);
    const float push = std::sqrt(2.0f) * shear.stiffness;
    EXPECT_NEAR(std::sqrt(forces[0].x * forces[0].x + forces[0].y * forces[0].y), push, 1e-3f * push);
    EXPECT_NEAR(forces[0].x + forces[1].x + forces[2].x + forces[3].x, 0.0f, 1e-3f);
}

// A chain record of m+1 nodes over the given points.
struct ChainRig {
    alignas(16) std::uint8_t bytes[sizeof(fzgl::S_CLOTH_CHAIN) + 8 * sizeof(fzgl::S_CLOTH_CHAIN_NODE)] = {};
    fzgl::S_CLOTH_CHAIN* chain = reinterpret_cast<fzgl::S_CLOTH_CHAIN*>(bytes);
    ChainRig(std::uint32_t nodes, std::uint32_t flags, float rest) {
        chain->nodeCount = nodes;
        chain->flags = flags;
        for (std::uint32_t k = 0; k < nodes; ++k) {
            fzgl::ClothChainNodes(chain)[k].particle = k;
            fzgl::ClothChainNodes(chain)[k].restLength = rest;
        }
    }
};

TEST(ClothChains, FixedChainsReturnToRestRingsRelaxAndLimitsSnap) {
    // Every link of a fixed-first chain stretched by 0.01: one solve restores the rest
    // lengths to first order and the fixed particle stays.
    Vector4 p[5];
    for (int k = 0; k < 5; ++k) p[k] = Vector4{0, -1.01f * k, 0, 1};
    ChainRig open(5, fzgl::kClothChainFixedFirst, 1.0f);
    fzgl::S_CLOTH_TRIDIAGONAL_ROW rows[8];
    fzgl::UpdateChainLinks(open.chain, p);
    fzgl::SolveChainPositions(open.chain, p, rows, 0.0f);
    EXPECT_EQ(p[0].y, 0.0f);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k].y - p[k + 1].y, 1.0f, 1e-4f) << "link " << k;
    // A ring: each link's stretch relaxed by stiffness x 0.5 on each end, in link order;
    // its velocities are not projected.
    Vector4 q[4] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {0, 2, 0, 1}};
    ChainRig ring(4, fzgl::kClothChainRing, 1.0f);
    fzgl::UpdateChainLinks(ring.chain, q);
    fzgl::SolveChainPositions(ring.chain, q, rows, 0.5f);
    EXPECT_FLOAT_EQ(q[0].x, 0.25f) << "first link: 0.5 x 0.5 x 1";
    Vector4 v[4] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    fzgl::SolveChainVelocities(ring.chain, v, rows);
    EXPECT_EQ(v[0].x, 1.0f);
    // A link stretched past the limit: it and every later one snapped to rest along the
    // old directions.
    Vector4 s[4] = {{0, 0, 0, 1}, {0, -1, 0, 1}, {0, -3, 0, 1}, {1, -3, 0, 1}};
    ChainRig limited(4, fzgl::kClothChainFixedFirst, 1.0f);
    fzgl::UpdateChainLinks(limited.chain, s);
    EXPECT_TRUE(fzgl::LimitChainStretch(limited.chain, s, 0.1f));
    EXPECT_FLOAT_EQ(s[1].y, -1.0f);
    EXPECT_FLOAT_EQ(s[2].y, -2.0f);
    EXPECT_FLOAT_EQ(s[3].x, 1.0f);
    EXPECT_FLOAT_EQ(s[3].y, -2.0f);
}

TEST(ClothForces, AParticleAtRestInStillAirFeelsOnlyGravity) {
    fzgl::S_CLOTH_ROOT_MOTION motion{};
    motion.gravity = Vector4{0, -980, 0, 0};
    const Vector4 p[1] = {{3, 4, 5, 1}}, v[1] = {{0, 0, 0, 0}}, n[1] = {{0, 0, 1, 0}};
    Vector4 f[1];
    const Matrix44 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    fzgl::ComputeAirForces(0, 1, f, p, v, n, motion, 1.2f, 0.3f, 2.0f, 1.0f, identity, 0.5f, nullptr);
    EXPECT_EQ(f[0].x, 0.0f);
    EXPECT_EQ(f[0].y, -980.0f);
    EXPECT_EQ(f[0].z, 0.0f);
    // The normal of a particle with no neighbours is zero.
    std::int32_t lonely[4] = {-1, -1, -1, -1};
    Vector4 normal[1];
    fzgl::ComputeParticleNormals(0, 1, normal, p, lonely, 16);
    EXPECT_EQ(normal[0].x + normal[0].y + normal[0].z, 0.0f);
}

} // namespace
