// The grid broad phase against a brute-force loop over every pair of boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using PairSet = std::set<std::pair<uint64_t, uint64_t>>;

class BroadPhaseTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        world = context->CreateWorld(8);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        // The world was created from the base fixture's context, so its reference is given back
        // before the base tears that context down.
        ReleaseRefLocked(world);
        ContextTest::TearDown();
    }
    // Gives up its own reference once the world holds the shape. The returned pointer is therefore
    // borrowed: it stays good only while the world keeps the shape, and a test that removes the
    // shape must take a reference first.
    CCollisionShape* Add(const S_ORIENTED_BOX& box) {
        CCollisionShape* shape = CCollisionShape::CreateBox(context, box);
        EXPECT_TRUE(world->AddObject(shape));
        ReleaseRefLocked(shape);
        return shape;
    }
    // Every pair once, the smaller index in the upper half, as indices (small, large).
    PairSet Run() {
        CCollisionBroadPhase* bp = world->GetBroadPhase();
        EXPECT_TRUE(bp->Update(nullptr));
        PairSet pairs;
        for (uint32_t c = 0; c < kBroadPhaseCellCount; ++c) {
            const S_BP_PAIR_LIST& list = bp->GetCellPairs(c);
            for (uint32_t i = 0; i < list.count; ++i) {
                // An item packs both indices into 32 bits: 0x012C0130 is the pair 300 (0x012C) and
                // 304 (0x0130). Boxes that share several cells must still be reported by one cell
                // alone, which the failed insert would reveal.
                const uint64_t small = list.items[i] >> 16, large = list.items[i] & 0xFFFFu;
                EXPECT_LT(small, large);
                EXPECT_TRUE(pairs.insert({small, large}).second) << "pair found twice";
            }
        }
        // Ends the step. Shapes count as changed until this call, so without it a second Run over
        // a resting scene would report the same pairs again.
        bp->ResetDirty(true);
        return pairs;
    }
    // Strict overlap of the shapes' boxes, a flat x or z extent taken as a sliver below.
    PairSet Oracle(const std::vector<uint8_t>& moved) {
        // `moved` is indexed by object index and needs an entry for each object in the world.
        const uint64_t n = world->GetObjectCount();
        std::vector<S_AABB> boxes(n);
        std::vector<bool> usable(n);
        for (uint64_t i = 0; i < n; ++i) {
            world->GetObject(i)->GetAabb(&boxes[i]);
            const float v[6] = {boxes[i].maximum.x, boxes[i].maximum.y, boxes[i].maximum.z,
                                boxes[i].minimum.x, boxes[i].minimum.y, boxes[i].minimum.z};
            // One NaN or infinite bound takes the whole box out, so it can pair with nothing.
            usable[i] = true;
            for (float f : v) usable[i] = usable[i] && std::isfinite(f);
            // Only the minimum is lowered, so a flat wall at x 5 also meets a box that ends
            // exactly at 5, but not one that begins there. A flat y extent is left as it is.
            if (boxes[i].maximum.x == boxes[i].minimum.x) boxes[i].minimum.x -= 0.0011920929f;
            if (boxes[i].maximum.z == boxes[i].minimum.z) boxes[i].minimum.z -= 0.0011920929f;
        }
        PairSet pairs;
        for (uint64_t i = 0; i < n; ++i) {
            for (uint64_t j = i + 1; j < n; ++j) {
                // One changed side is enough; a pair is left out only when both rest.
                if (!usable[i] || !usable[j] || (!moved[i] && !moved[j])) continue;
                const S_AABB& p = boxes[i];
                const S_AABB& q = boxes[j];
                if (q.minimum.x < p.maximum.x && p.minimum.x < q.maximum.x && q.minimum.y < p.maximum.y &&
                    p.minimum.y < q.maximum.y && q.minimum.z < p.maximum.z && p.minimum.z < q.maximum.z) {
                    pairs.insert({i, j});
                }
            }
        }
        return pairs;
    }
    CCollisionWorld* world = nullptr;
};

TEST_F(BroadPhaseTest, RestingPairsAppearOnlyWhileOneSideChanged) {
    // The x spans are -1 to 1, 0.5 to 2.5 and 2.5 to 3.5, so only the first two boxes overlap.
    CCollisionShape* a = Add(AxisBox(0, 0, 0, 1, 1, 1));
    Add(AxisBox(1.5f, 0, 0, 1, 1, 1));
    Add(AxisBox(3, 0, 0, 0.5f, 1, 1));  // touches the second: no pair
    EXPECT_EQ(Run(), (PairSet{{0, 1}}));
    EXPECT_TRUE(Run().empty());
    // Only the first box is marked; its resting partner must still be found.
    a->SetDirty(1);
    EXPECT_EQ(Run(), (PairSet{{0, 1}}));
    EXPECT_TRUE(Run().empty());
}

TEST_F(BroadPhaseTest, OneObjectAndNoObjectYieldNothing) {
    EXPECT_TRUE(Run().empty());
    Add(AxisBox(0, 0, 0, 1, 1, 1));
    EXPECT_TRUE(Run().empty());
}

TEST_F(BroadPhaseTest, MatchesBruteForceOnSeededScenes) {
    // The seed fixes the engine's numbers, but the distributions may differ between standard
    // libraries. The results are therefore compared with the oracle and loose lower bounds, not
    // with stored counts.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
    std::uniform_real_distribution<float> size(0.05f, 2.0f);
    std::normal_distribution<float> cluster(0.0f, 1.5f);
    std::vector<CCollisionShape*> shapes;
    for (int i = 0; i < 300; ++i) {
        // Every third box lands around x 5, z -4, so a few cells are crowded while the others stay
        // sparse.
        const bool clustered = i % 3 == 0;
        const float x = clustered ? 5 + cluster(random) : spread(random);
        const float z = clustered ? -4 + cluster(random) : spread(random);
        shapes.push_back(Add(AxisBox(x, spread(random) * 0.1f, z, size(random), size(random), size(random))));
    }
    // Flat walls, some on the scene's outer edge, and a box that cannot be placed.
    shapes.push_back(Add(AxisBox(-25, 0, 0, 0, 2, 30)));
    shapes.push_back(Add(AxisBox(0, 0, 25, 30, 2, 0)));
    shapes.push_back(Add(AxisBox(5, 0, -4, 0, 1, 3)));
    shapes.push_back(Add(AxisBox(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 1, 1)));
    // It spans x -25.5 to -22.5 with the wall at -25 inside. The wall has index 300 and this box
    // 304, the pair checked by number below.
    shapes.push_back(Add(AxisBox(-24, 0, 0, 1.5f, 1, 1)));  // meets the outer wall
    std::vector<uint8_t> moved(shapes.size(), 1);
    const PairSet first = Run();
    EXPECT_EQ(first, Oracle(moved));
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(first.count({300, 304}), 1u);  // the wall on the grid's edge is found
    for (int step = 0; step < 4; ++step) {
        // Run has just cleared the changed flags, so the oracle's record starts from zero as well.
        std::fill(moved.begin(), moved.end(), 0);
        for (uint64_t i = 0; i < 300; ++i) {
            if (random() % 4 != 0) continue;
            CCollisionShape* s = world->GetObject(i);
            const Vector4 c = s->GetCentre();
            s->SetCentre(Vector4{c.x + cluster(random) * 0.3f, c.y, c.z + cluster(random) * 0.3f, 0});
            moved[i] = 1;
        }
        const PairSet found = Run();
        EXPECT_GT(found.size(), 10u);
        EXPECT_EQ(found, Oracle(moved)) << "step " << step;
    }
}

TEST_F(BroadPhaseTest, ACellKeepsItsFirst4096Pairs) {
    for (int i = 0; i < 100; ++i) Add(AxisBox(0.001f * float(i), 0, 0.001f * float(i), 1, 1, 1));
    CCollisionBroadPhase* bp = world->GetBroadPhase();
    ASSERT_TRUE(bp->Update(nullptr));
    for (uint32_t c = 0; c < kBroadPhaseCellCount; ++c) EXPECT_LE(bp->GetCellPairs(c).count, 4096u);
    // The boxes lie within 0.1 of each other, so all 100 * 99 / 2 = 4950 pairs overlap. The cap
    // per cell may drop some, hence only an upper bound.
    EXPECT_LE(bp->GetPairCount(), 4950u);
    EXPECT_GT(bp->GetPairCount(), 0u);
}

TEST_F(BroadPhaseTest, RemovalKeepsIndicesAndListsCoherent) {
    Add(AxisBox(0, 0, 0, 1, 1, 1));
    CCollisionShape* middle = Add(AxisBox(0.5f, 0, 0, 1, 1, 1));
    CCollisionShape* last = Add(AxisBox(10, 0, 0, 1, 1, 1));
    AddRefLocked(middle);
    world->RemoveObject(middle);  // listed: its entry becomes a hole
    EXPECT_EQ(middle->GetSlotIndex(), ~uint64_t(0));
    // The last shape moves down from index 2 to close the gap, so pairs found from here on must
    // use its new index.
    EXPECT_EQ(last->GetSlotIndex(), 1u);
    EXPECT_TRUE(Run().empty());
    last->SetCentre(Vector4{0.5f, 0, 0, 0});
    EXPECT_EQ(Run(), (PairSet{{0, 1}}));
    // A removed shape whose flag was cleared by hand leaves no entry behind.
    middle->SetDirty(0);
    ReleaseRefLocked(middle);
}

}  // namespace
}  // namespace physicstest
