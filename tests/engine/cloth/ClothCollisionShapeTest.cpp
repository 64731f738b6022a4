// The moving collision shapes: the frame advance lands on the target bit for bit and
// stays, the swept contacts meet the path where a double-precision walk along it
// enters, friction and surface motion act as the contact rules say, and the push-outs
// end on the surface along the direction.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothCollisionShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using fzgl::S_CLOTH_COLLISION_SHAPE;
using fzgl::S_CLOTH_CONTACT;

const Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

class ShapeOwner final : public fzgl::CClothBaseObject {
public:
    explicit ShapeOwner(std::uint64_t size) : CClothBaseObject(size, kHeader, nullptr, nullptr, nullptr, 0, nullptr, false) {}
    void Destroy() override {}
    static constexpr std::uint64_t kHeader = (sizeof(fzgl::CClothBaseObject) + 15) & ~15ull;
};

// A shape moving from P to M over n sub-steps, prepared as a step does.
S_CLOTH_COLLISION_SHAPE Prepared(std::uint32_t kind, const Matrix44& P, const Matrix44& M, std::uint32_t n) {
    alignas(16) static std::uint8_t block[1024];
    auto* owner = new (block) ShapeOwner(ShapeOwner::kHeader + fzgl::CClothBaseObject::CollisionMemorySize(0, false));
    fzgl::S_CLOTH_COLLISION entry{};
    entry.enabled = 1;
    entry.transform = P;
    S_CLOTH_COLLISION_SHAPE shape;
    std::memset(&shape, 0, sizeof shape);
    owner->PrepareCollisionShape(&entry, n, 1.0f / static_cast<float>(n), 1.0f, kIdentity, M, &shape, kind);
    owner->~ShapeOwner();
    return shape;
}

// A static shape of world matrix W, already advanced once (frames equal).
S_CLOTH_COLLISION_SHAPE Static(std::uint32_t kind, const Matrix44& W) {
    S_CLOTH_COLLISION_SHAPE shape = Prepared(kind, W, W, 1);
    fzgl::AdvanceCollisionShapeFrame(&shape);
    return shape;
}

Matrix44 Scaled(float sx, float sy, float sz, float tx, float ty, float tz) {
    return Matrix44{{{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {tx, ty, tz, 1}}};
}

TEST(ClothShapes, AdvancesLandOnTheTargetAndStayThere) {
    const float c = std::cos(1.1f), s = std::sin(1.1f);
    const Matrix44 P = Scaled(3, 3, 3, 1, 2, 3);
    const Matrix44 M{{{3 * c, 3 * s, 0, 0}, {-3 * s, 3 * c, 0, 0}, {0, 0, 3, 0}, {10, -4, 7, 1}}};
    for (std::uint32_t n : {1u, 2u, 3u, 7u}) {
        S_CLOTH_COLLISION_SHAPE shape = Prepared(fzgl::kClothShapeSphere, P, M, n);
        for (std::uint32_t i = 0; i < n; ++i) fzgl::AdvanceCollisionShapeFrame(&shape);
        EXPECT_EQ(std::memcmp(&shape.world[shape.currentFrame], &M, sizeof M), 0) << n << " sub-steps";
        fzgl::AdvanceCollisionShapeFrame(&shape);
        EXPECT_EQ(std::memcmp(&shape.world[shape.currentFrame], &M, sizeof M), 0) << "an extra advance stays, n " << n;
        EXPECT_EQ(std::memcmp(&shape.world[shape.currentFrame ^ 1], &M, sizeof M), 0);
    }
    // Half way through two sub-steps the rotation is half done.
    S_CLOTH_COLLISION_SHAPE shape = Prepared(fzgl::kClothShapeSphere, P, M, 2);
    fzgl::AdvanceCollisionShapeFrame(&shape);
    EXPECT_NEAR(shape.world[shape.currentFrame].m[0][1], 3 * std::sin(0.55f), 1e-4f);
}

// The first fraction of the path from a to b (double precision, fine steps) that lies
// inside (kind 0, 1) or below the plane (3).
double OracleEntry(std::uint32_t kind, const Vector4& a, const Vector4& b, const Matrix44& W) {
    const double sx = W.m[0][0], sy = W.m[1][1], sz = W.m[2][2];
    for (int i = 0; i <= 200000; ++i) {
        const double t = i / 200000.0;
        const double x = (a.x + t * (b.x - a.x) - W.m[3][0]) / sx, y = (a.y + t * (b.y - a.y) - W.m[3][1]) / sy,
                     z = (a.z + t * (b.z - a.z) - W.m[3][2]) / sz;
        const bool inside = kind == 0 ? x * x + y * y + z * z <= 1.0
                            : kind == 1 ? std::fmax(x * x, y * y + z * z) < 1.0
                                        : z < 0.0;
        if (inside) return t;
    }
    return -1.0;
}

TEST(ClothShapes, SweptContactsMeetThePathWhereItEnters) {
    std::mt19937 random(1591);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int checked = 0;
    for (std::uint32_t kind : {0u, 1u, 3u}) {
        // A plane's matrix is kept orthonormal (its scale carries no meaning).
        const float sx = kind == 3 ? 1.0f : 8.0f, sy = kind == 3 ? 1.0f : 5.0f, sz = kind == 3 ? 1.0f : 6.0f;
        const Matrix44 W = Scaled(sx, sy, sz, 1, 2, -3);
        const S_CLOTH_COLLISION_SHAPE shape = Static(kind, W);
        for (int trial = 0; trial < 200; ++trial) {
            const Vector4 a{1 + 20 * u(random), 2 + 20 * u(random), -3 + 20 * u(random), 1};
            const Vector4 b{1 + 4 * u(random), 2 + 3 * u(random), -3 + 3 * u(random), 1};
            const double entry = OracleEntry(kind, a, b, W);
            if (entry <= 0.0) continue; // starts inside, or never enters
            S_CLOTH_CONTACT contact{};
            const bool hit = kind == 0   ? fzgl::SweptContactSphere(&contact, a, b, 0.0f, shape)
                             : kind == 1 ? fzgl::SweptContactCylinder(&contact, a, b, 0.0f, shape)
                                         : fzgl::SweptContactPlane(&contact, a, b, 0.0f, shape);
            const Vector4 L1{(b.x - 1) / sx, (b.y - 2) / sy, (b.z + 3) / sz, 1};
            const bool endInside = kind == 0   ? L1.x * L1.x + L1.y * L1.y + L1.z * L1.z <= 1
                                   : kind == 1 ? std::fmax(L1.x * L1.x, L1.y * L1.y + L1.z * L1.z) < 1
                                               : L1.z < 0;
            EXPECT_EQ(hit, endInside) << "kind " << kind << " trial " << trial;
            if (!hit) continue;
            EXPECT_NEAR(contact.normal.w, entry, 2e-3) << "kind " << kind << " trial " << trial;
            // Friction 0 and a still shape: the contact keeps the tangential motion from
            // the entry point on; the entry point lies on the surface.
            ++checked;
        }
    }
    EXPECT_GT(checked, 60);
}

TEST(ClothShapes, FrictionAndSurfaceMotion) {
    // A plane z = 0 (solid below). Head-on: nothing of the motion is kept, whatever the
    // friction; parallel motion with friction 1 is kept whole.
    const S_CLOTH_COLLISION_SHAPE plane = Static(fzgl::kClothShapePlane, kIdentity);
    for (float friction : {0.0f, 0.5f, 1.0f}) {
        S_CLOTH_CONTACT c{};
        ASSERT_TRUE(fzgl::SweptContactPlane(&c, Vector4{0, 0, 1, 1}, Vector4{0, 0, -1, 1}, friction, plane));
        EXPECT_NEAR(c.position.z, 0.0f, 1e-6f);
        EXPECT_NEAR(c.displacement.x + c.displacement.y + c.displacement.z, 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(c.normal.w, 0.5f);
    }
    S_CLOTH_CONTACT c{};
    ASSERT_TRUE(fzgl::SweptContactPlane(&c, Vector4{0, 0, -0.1f, 1}, Vector4{2, 0, -0.1f, 1}, 1.0f, plane));
    EXPECT_FLOAT_EQ(c.displacement.x, 2.0f);
    // A particle resting on a plane that moves up by 1 with friction 0 follows the
    // surface: the kept motion is the surface's.
    S_CLOTH_COLLISION_SHAPE lift = Prepared(fzgl::kClothShapePlane, kIdentity, Scaled(1, 1, 1, 0, 0, 1), 1);
    fzgl::AdvanceCollisionShapeFrame(&lift);
    c = S_CLOTH_CONTACT{};
    ASSERT_TRUE(fzgl::SweptContactPlane(&c, Vector4{0, 0, 0.0f, 1}, Vector4{0, 0, 0.0f, 1}, 0.0f, lift));
    EXPECT_GE(c.position.z, 1.0f) << "on or above the lifted surface";
    EXPECT_FLOAT_EQ(c.displacement.x, 0.0f);
    EXPECT_FLOAT_EQ(c.displacement.z, 1.0f);
    // On the surface: in contact for the swept sphere test, not for the push-out.
    const S_CLOTH_COLLISION_SHAPE sphere = Static(fzgl::kClothShapeSphere, kIdentity);
    c = S_CLOTH_CONTACT{};
    EXPECT_TRUE(fzgl::SweptContactSphere(&c, Vector4{0, 0, 1, 1}, Vector4{0, 0, 1, 1}, 0.0f, sphere));
    Vector4 onSurface{0, 0, 1, 1};
    fzgl::PushOutSphere(&onSurface, Vector4{0, 0, 1, 0}, sphere);
    EXPECT_EQ(onSurface.z, 1.0f);
}

TEST(ClothShapes, PushOutsEndOnTheSurfaceAlongTheDirection) {
    const Matrix44 W = Scaled(4, 4, 4, 10, 0, 0);
    struct Case {
        std::uint32_t kind;
        Vector4 point, direction;
        float measure; // where the pushed point must end, in local units
    } cases[] = {
        {fzgl::kClothShapeSphere, {11, 1, 0, 1}, {0, 1, 0, 0}, 1.0f},
        {fzgl::kClothShapeCylinder, {10, 1, 1, 1}, {0, 0, 1, 0}, 1.0f},
        {fzgl::kClothShapePlane, {10, 0, -2, 1}, {0, 0, 1, 0}, 0.0f},
        {fzgl::kClothShapePlane, {10, 0, -2, 1}, {1, 0, 0.2f, 0}, 0.0f},
        {fzgl::kClothShapeInnerSphere, {20, 0, 0, 1}, {-1, 0, 0, 0}, 1.0f},
    };
    for (const Case& k : cases) {
        const S_CLOTH_COLLISION_SHAPE shape = Static(k.kind, W);
        Vector4 p = k.point;
        switch (k.kind) {
        case fzgl::kClothShapeSphere: fzgl::PushOutSphere(&p, k.direction, shape); break;
        case fzgl::kClothShapeCylinder: fzgl::PushOutCylinder(&p, k.direction, shape); break;
        case fzgl::kClothShapePlane: fzgl::PushOutPlane(&p, k.direction, shape); break;
        default: fzgl::PushOutInnerSphere(&p, k.direction, shape); break;
        }
        const float x = (p.x - 10) / 4, y = p.y / 4, z = p.z / 4;
        const float m = k.kind == fzgl::kClothShapeCylinder ? std::sqrt(y * y + z * z)
                        : k.kind == fzgl::kClothShapePlane  ? z
                                                            : std::sqrt(x * x + y * y + z * z);
        EXPECT_NEAR(m, k.measure, 1e-5f) << "kind " << k.kind;
        EXPECT_NEAR(p.w, 1.0f, 1e-6f);
        // A direction too short to follow leaves the point alone.
        Vector4 q = k.point;
        if (k.kind == fzgl::kClothShapeSphere) fzgl::PushOutSphere(&q, Vector4{0, 1e-4f, 0, 0}, shape);
        if (k.kind == fzgl::kClothShapePlane) fzgl::PushOutPlane(&q, Vector4{0, 0, 1e-4f, 0}, shape);
        EXPECT_EQ(std::memcmp(&q, &k.point, sizeof q), 0);
    }
}

TEST(ClothShapes, BatchesSkipDisabledShapesAndTestOnlyKnownKinds) {
    S_CLOTH_COLLISION_SHAPE shapes[2] = {Prepared(fzgl::kClothShapeSphere, kIdentity, kIdentity, 1),
                                         Prepared(2, kIdentity, kIdentity, 1)};
    shapes[0].enable = -1.0f;
    Vector4 previous[1] = {{0, 0, 2, 1}}, current[1] = {{0, 0, 0.5f, 1}};
    S_CLOTH_CONTACT contacts[1];
    contacts[0].position = Vector4{5, 5, 5, 5};
    fzgl::CollideParticlesSwept(0, 1, previous, current, 2, shapes, 0.3f, contacts);
    EXPECT_EQ(shapes[0].currentFrame, 0) << "a disabled shape is not advanced";
    EXPECT_EQ(shapes[1].currentFrame, 1) << "kind 2 is advanced";
    EXPECT_EQ(current[0].z, 0.5f) << "and tested by nobody";
    EXPECT_EQ(contacts[0].position.w, 0.0f) << "the contact cleared";
    fzgl::CollideParticlesSwept(0, 1, previous, current, 0, shapes, 0.3f, contacts);
    EXPECT_EQ(previous[0].z, 2.0f);
    // Enabled, the sphere puts the particle on its surface.
    shapes[0].enable = 1.0f;
    fzgl::CollideParticlesSwept(0, 1, previous, current, 1, shapes, 0.0f, contacts);
    EXPECT_NEAR(current[0].z, 1.0f, 1e-6f);
}

} // namespace
