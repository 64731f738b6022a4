// Ray, height and overlap queries against loops over every object of the world.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "engine/collision/ShapeRecords.h"
#include "engine/physics/CollisionQueryRecords.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

// Fills a collision world with spheres and boxes, settles its broad phase and checks what the
// queries return. Random rays are compared with Oracle, which casts against each object in turn
// under the same mask and filter rules, while the other tests use small layouts whose answers can
// be worked out by hand. Shapes enter through Keep, which leaves the world as their owner, and
// Settle must run after the last shape is added and before the first query. The last test repeats
// one set of rays on several threads.
constexpr float kNoHeight = 3.4028235e38f;

// The parts must not all be zero, since dividing by a zero length gives no direction.
Vector4 Unit(float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    return Vector4{x / l, y / l, z / l, 0};
}

// Returning false refuses an object. The filter holds no state, so Oracle and the world can share
// one instance and see the same choice.
class RefuseOdd final : public ICollisionObjectVisitor {
public:
    bool Visit(CCollisionShape* object) override { return object->GetSlotIndex() % 2 == 0; }
};

class QueryTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        world = context->CreateWorld(16);
        ASSERT_NE(world, nullptr);
    }
    // The world goes first: the base class then releases the context and expects that none is
    // left.
    void TearDown() override {
        ReleaseRefLocked(world);
        ContextTest::TearDown();
    }
    // The world holds its own reference once the shape is added, so the creator's is dropped here.
    // The returned pointer is borrowed and stays good only while the world keeps the shape.
    CCollisionShape* Keep(CCollisionShape* shape, uint64_t category = 1) {
        EXPECT_TRUE(world->AddObject(shape));
        shape->m_categoryBits = category;
        ReleaseRefLocked(shape);
        return shape;
    }
    CCollisionShape* AddBox(const S_ORIENTED_BOX& box, uint64_t category = 1) {
        return Keep(CCollisionShape::CreateBox(context, box), category);
    }
    CCollisionShape* AddSphere(float x, float y, float z, float r, uint64_t category = 1) {
        return Keep(CCollisionShape::CreateSphere(context, S_SPHERE{Vector4{x, y, z, 0}, r}), category);
    }
    void Settle() { ASSERT_TRUE(world->UpdateBroadPhase(false, nullptr)); }
    S_COLLISION_RAY_QUERY Ray(Vector4 start, Vector4 direction, float length) {
        S_COLLISION_RAY_QUERY q{};
        q.start = start;
        q.direction = direction;
        q.length = length;
        // The mask stays 0, which means no mask test. With a mask set, mode 1 keeps the objects
        // that share a bit with it, and mode 0 keeps those that share none.
        q.maskMode = 1;
        return q;
    }
    // Nearest hit within the length over every object; the lower index on a tie.
    CCollisionShape* Oracle(const S_COLLISION_RAY_QUERY& q, float* distance) {
        CCollisionShape* best = nullptr;
        *distance = q.length;
        const S_RAY ray{q.start, q.direction};
        for (uint64_t i = 0; i < world->GetObjectCount(); ++i) {
            CCollisionShape* s = world->GetObject(i);
            // Skips an object when sharing a bit disagrees with the mode. Category 4 against mask
            // 2 shares nothing, so mode 1 skips it and mode 0 keeps it.
            if (q.mask != 0 && ((s->m_categoryBits & q.mask) != 0) != (q.maskMode != 0)) continue;
            if (q.filter != nullptr && !q.filter->Visit(s)) continue;
            Vector4 p{}, n{};
            if (!s->RayCast(&p, &n, ray, nullptr)) continue;
            const float d = std::sqrt((p.x - q.start.x) * (p.x - q.start.x) + (p.y - q.start.y) * (p.y - q.start.y) +
                                      (p.z - q.start.z) * (p.z - q.start.z));
            // The strict comparison does two jobs: an equal distance keeps the earlier index, and
            // since the distance starts at the ray's length, a hit exactly at the end does not
            // count.
            if (d < *distance) *distance = d, best = s;
        }
        return best;
    }
    CCollisionWorld* world = nullptr;
};

TEST_F(QueryTest, RaysFindTheNearestHitOfABruteForceLoop) {
    // The seed is fixed, but the order in which a call's arguments draw from the generator is up
    // to the compiler, so the layout can differ between builds. The test does not depend on it,
    // because the expected answer comes from the same world.
    std::mt19937 random(4417);
    std::uniform_real_distribution<float> spread(-30.0f, 30.0f);
    std::uniform_real_distribution<float> size(0.2f, 2.5f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0) {
            // Heights shrink to within 3 of zero, so the shapes form a flat layer that nearly
            // level rays can hit. Categories cycle through 1, 2 and 4.
            AddSphere(spread(random), spread(random) * 0.1f, spread(random), size(random), 1u << (i % 3));
        } else {
            AddBox(AxisBox(spread(random), spread(random) * 0.1f, spread(random), size(random), size(random),
                            size(random)),
                   1u << (i % 3));
        }
    }
    Settle();
    RefuseOdd odd;
    int hits = 0;
    for (int r = 0; r < 600; ++r) {
        // Starts inside the grid, just outside it and far outside it.
        const float reach = r % 3 == 0 ? 30.0f : r % 3 == 1 ? 33.0f : 60.0f;
        // spread covers -30 to 30, so the scaling stretches the starts to plus or minus reach. A
        // larger reach still leaves some of them inside.
        Vector4 start{spread(random) * reach / 30.0f, unit(random) * 4.0f, spread(random) * reach / 30.0f, 0};
        Vector4 dir = Unit(unit(random), unit(random) * 0.2f, unit(random));
        S_COLLISION_RAY_QUERY q = Ray(start, dir, 5.0f + std::fabs(spread(random)) * 2.0f);
        // The mode follows the parity of r, so both modes are used: ray 1 keeps category 2 and ray
        // 6 keeps the rest. Ray 31 meets this condition and the next, so it has a mask and a
        // filter together.
        if (r % 5 == 1) q.mask = 2, q.maskMode = r % 2;
        if (r % 7 == 3) q.filter = &odd;
        float expected = 0;
        CCollisionShape* want = Oracle(q, &expected);
        // A marker value: a miss must leave it alone, while a hit must overwrite all four parts,
        // including w, which becomes 0.
        q.hitPoint = Vector4{7, 7, 7, 7};
        CCollisionShape* got = world->RayCast(&q);
        if (want == nullptr) {
            EXPECT_EQ(got, nullptr) << "ray " << r;
            EXPECT_EQ(q.hitPoint.x, 7.0f);
            continue;
        }
        ++hits;
        ASSERT_NE(got, nullptr) << "ray " << r;
        EXPECT_EQ(q.hitObject, got);
        const Vector4 h = q.hitPoint;
        const float d = std::sqrt((h.x - start.x) * (h.x - start.x) + (h.y - start.y) * (h.y - start.y) +
                                  (h.z - start.z) * (h.z - start.z));
        // Distances are compared and not objects, since two surfaces may lie so close together
        // that rounding decides which one wins.
        EXPECT_NEAR(d, expected, 1e-3f) << "ray " << r;
        EXPECT_LE(d, q.length + 1e-4f);
        EXPECT_EQ(h.w, 0.0f);
    }
    // Guards against a run in which nearly all rays miss and the comparison proves little.
    EXPECT_GT(hits, 100);
}

TEST_F(QueryTest, RaysFromOutsideTheGridEndWhereTheRayEnds) {
    AddBox(AxisBox(0, 0, 0, 2, 1, 2));    // the grid spans x and z from -2 to 12
    AddBox(AxisBox(10, 0, 10, 2, 1, 2));
    Settle();
    // 0.5 outside and 1.0 long: the box face at x = -2 is 0.5 away.
    S_COLLISION_RAY_QUERY q = Ray(Vector4{-2.5f, 0, 0, 0}, Vector4{1, 0, 0, 0}, 1.0f);
    EXPECT_EQ(world->RayCast(&q), world->GetObject(0));
    // The hit is measured from the ray's own start and not from where it enters the grid: -2.5 +
    // 0.5 = -2. The normal faces back along the ray.
    EXPECT_NEAR(q.hitPoint.x, -2.0f, 1e-5f);
    EXPECT_EQ(q.hitNormal.x, -1.0f);
    // 3 outside, the face 3.0 away: a length of 2.9 stops short of it, 3.1 reaches it.
    q = Ray(Vector4{-5.0f, 0, 0, 0}, Vector4{1, 0, 0, 0}, 2.9f);
    EXPECT_EQ(world->RayCast(&q), nullptr);
    // Only the length changes, so the same query hits once it reaches past 3.0.
    q.length = 3.1f;
    EXPECT_EQ(world->RayCast(&q), world->GetObject(0));
    // Outside by more than the length, and pointing away from the grid.
    q = Ray(Vector4{-50.0f, 0, 0, 0}, Vector4{1, 0, 0, 0}, 20.0f);
    EXPECT_EQ(world->RayCast(&q), nullptr);
    // Here the length of 100 would be ample, so only the direction can cause the miss.
    q = Ray(Vector4{-5.0f, 0, 0, 0}, Vector4{-1, 0, 0, 0}, 100.0f);
    EXPECT_EQ(world->RayCast(&q), nullptr);
}

TEST_F(QueryTest, TiesInOneStepKeepTheLowerIndex) {
    AddSphere(4, 0, 0, 1);
    AddSphere(3.5f, 0, 0, 1);  // nearer
    AddSphere(3.5f, 0, 0, 1);  // as near, higher index
    AddBox(AxisBox(20, 0, 20, 1, 1, 1));
    Settle();
    S_COLLISION_RAY_QUERY q = Ray(Vector4{0, 0, 0, 0}, Vector4{1, 0, 0, 0}, 10.0f);
    // Object 0 is entered at x = 3 and objects 1 and 2 both at 2.5. Nearness rules out object 0
    // although its index is lowest, and the index then settles the tie between the other two.
    EXPECT_EQ(world->RayCast(&q), world->GetObject(1));
    EXPECT_NEAR(q.hitPoint.x, 2.5f, 1e-5f);
}

TEST_F(QueryTest, HeightIsTheFirstSurfaceBetweenTopAndBottom) {
    AddBox(AxisBox(0, -1, 0, 20, 1, 20), 1);  // ground, top at 0
    AddBox(AxisBox(5, 1, 5, 1, 1, 1), 2);     // crate, top at 2
    AddBox(AxisBox(-5, 3, -5, 1, 1, 1), 4);   // bottom at 2, top at 4
    Settle();
    // Each row looks straight down one column from top to bottom. The first surface met gives the
    // height, whether the ray enters a box there or leaves one it started in.
    const struct {
        float x, z;
        uint64_t mask;
        float bottom, top, want;
    } cases[] = {
        {0, 0, 0, -10, 10, 0.0f},       // ground
        {5, 5, 0, -10, 10, 2.0f},       // the crate on it
        {5, 5, 2, -10, 10, 0.0f},       // the crate masked out (height rays keep what shares no bit)
        {5, 5, 0, -10, 1, 0.0f},        // top inside the crate: its exit face and the ground meet
        {0, 0, 0, 0.5f, 10, kNoHeight}, // ground below the bottom
        {0, 0, 0, 3, 3, kNoHeight},     // top equal to bottom
        {-5, -5, 0, -10, 10, 4.0f},
        {-5, -5, 0, -10, 1.5f, 0.0f},   // top under the floating box
    };
    for (const auto& c : cases) {
        const float h = world->HeightAt(c.x, c.z, c.mask, c.bottom, c.top, nullptr);
        // The no-surface answer is a fixed value, the largest float, so it is compared exactly and
        // kept apart from the range checks below.
        if (c.want == kNoHeight) {
            EXPECT_EQ(h, kNoHeight) << c.x << "," << c.z << " [" << c.bottom << "," << c.top << "]";
        } else {
            EXPECT_NEAR(h, c.want, 1e-5f) << c.x << "," << c.z << " [" << c.bottom << "," << c.top << "]";
            EXPECT_GE(h, c.bottom);
            EXPECT_LE(h, c.top);
        }
    }
}

TEST_F(QueryTest, OverlapTakesPassingCandidatesInIndexOrder) {
    AddSphere(0, 0, 0, 1, 1);
    AddSphere(0.5f, 0, 0, 1, 2);
    AddSphere(1.0f, 0, 0, 1, 1);
    AddBox(AxisBox(0, 0, 0.8f, 0.1f, 0.1f, 0.1f), 1);
    AddSphere(9, 0, 9, 1, 1);
    Settle();
    CCollisionShape* probe = CCollisionShape::CreateSphere(context, S_SPHERE{Vector4{0.5f, 0, 0.5f, 0}, 0.6f});
    ASSERT_NE(probe, nullptr);
    CCollisionShape* out[8] = {};
    // The probe at (0.5, 0, 0.5) touches the first four objects. The box is the closest call,
    // about 0.45 away against a radius of 0.6, and the sphere at (9, 0, 9) is far off.
    EXPECT_EQ(world->OverlapShape(probe, 8, out), 4u);
    EXPECT_EQ(out[0], world->GetObject(0));
    EXPECT_EQ(out[3], world->GetObject(3));
    RefuseOdd odd;
    // Mode 0 leaves objects 0, 2 and 3, and the capacity of 1 then ends the search at the first
    // one that also passes the filter.
    S_COLLISION_OVERLAP_QUERY q{probe, 1, out, nullptr, 2, 0, nullptr};  // objects sharing no bit with 2
    q.filter = &odd;
    // Cleared because the earlier query left this same object here, which would hide a query that
    // wrote nothing.
    out[0] = nullptr;
    EXPECT_EQ(world->OverlapShape(&q), 1u);
    EXPECT_EQ(out[0], world->GetObject(0));
    q.filter = nullptr;
    q.maskMode = 1;  // only object 1 shares bit 2
    EXPECT_EQ(world->OverlapShape(&q), 1u);
    EXPECT_EQ(out[0], world->GetObject(1));
    // The mode is still 1, but a zero mask switches the test off, so all four overlaps return.
    q.mask = 0;  // no mask test
    q.capacity = 8;
    EXPECT_EQ(world->OverlapShape(&q), 4u);
    // The probe was never added to the world, so it can move without another Settle.
    probe->SetCentre(Vector4{50, 0, 50, 0});
    EXPECT_EQ(world->OverlapShape(&q), 0u);
    // A query without a shape finds nothing, even with room for results.
    S_COLLISION_OVERLAP_QUERY none{nullptr, 8, out, nullptr, 0, 1, nullptr};
    EXPECT_EQ(world->OverlapShape(&none), 0u);
    // The probe did not go through Keep, so the creator's reference is still the test's to drop.
    ReleaseRefLocked(probe);
}

TEST_F(QueryTest, QueriesOnSeveralThreadsAgreeWithOneThread) {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
    for (int i = 0; i < 300; ++i) AddSphere(spread(random), 0, spread(random), 0.8f);
    Settle();
    std::vector<S_COLLISION_RAY_QUERY> rays;
    std::vector<CCollisionShape*> expected;
    for (int r = 0; r < 200; ++r) {
        rays.push_back(Ray(Vector4{spread(random), 0, spread(random), 0}, Unit(spread(random), 0, spread(random)),
                           15.0f));
        // The expected answers are taken on one thread before any other starts. The pointer into
        // the vector is used at once, because the next push may move the elements.
        expected.push_back(world->RayCast(&rays.back()));
    }
    // Half the threads bring scratch of their own.
    std::vector<std::vector<uint8_t>> scratch(4, std::vector<uint8_t>(CollisionQueryScratchBytes(300) + 16));
    // Each thread counts in its own element, so no lock is needed, and the totals are read only
    // after the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (size_t r = 0; r < rays.size(); ++r) {
                    // RayCast writes its hit into the query, so each thread works on a copy and
                    // the shared rays stay read-only.
                    S_COLLISION_RAY_QUERY q = rays[r];
                    // Even threads pass no scratch and odd ones pass their own buffer, sized for
                    // the 300 objects. A buffer must not be shared between queries running at
                    // once.
                    q.scratch = t % 2 == 0 ? nullptr : scratch[t].data();
                    if (world->RayCast(&q) != expected[r]) ++wrong[t];
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace physicstest
