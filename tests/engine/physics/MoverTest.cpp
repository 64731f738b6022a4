// The capsule mover on small scenes whose answers are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/CollisionMover.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/MeshBvhResource.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tools/collision/MeshImageWriter.h"

namespace physicstest {
namespace {

// Radius 0.4, half length 0.5, upright: the bottom lies 0.9 below the centre. During
// gathering the radius grows by the skin (0.402), so depths count from there.
S_CAPSULE Upright(float x, float y, float z) { return S_CAPSULE{Vector4{x, y, z, 0}, Vector4{0, 1, 0, 0}, 0.5f, 0.4f}; }

// The world lives for the whole test, the mover from Start on, and the mesh just while a mesh wall
// is in use. Neither Add nor Start updates the broad phase, so a test does that once before its
// first Step.
class MoverTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        world = context->CreateWorld(16);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        // A test that released the mover itself sets the pointer to null, and the check here then
        // prevents a second release. The fixture's references go before the base class tears down
        // the context they were created from.
        if (mover != nullptr) ReleaseRefLocked(mover);
        ReleaseRefLocked(world);
        if (mesh != nullptr) ReleaseRefLocked(mesh);
        ContextTest::TearDown();
    }
    // The category is set before the shape enters the world. The creation reference is given up
    // afterwards, so the returned pointer is borrowed and must not be released by the caller.
    CCollisionShape* Add(CCollisionShape* shape, uint64_t category = 1) {
        EXPECT_NE(shape, nullptr);
        shape->m_categoryBits = category;
        EXPECT_TRUE(world->AddObject(shape));
        ReleaseRefLocked(shape);
        return shape;
    }
    // The box is centred at y = -1 with half height 1, so its top is the plane y = 0. A capsule
    // centred at 0.901 therefore hovers 0.001 above it.
    void AddFloor(uint64_t category = 1) { Add(CCollisionShape::CreateBox(context, AxisBox(0, -1, 0, 20, 1, 20)), category); }
    // A vertical wall in the plane x = 2 facing -x, as a box or as two mesh triangles.
    void AddWallX(bool asMesh) {
        if (!asMesh) {
            Add(CCollisionShape::CreateBox(context, AxisBox(3, 5, 0, 1, 5, 5)));
            return;
        }
        const std::vector<Vector4> v = {{2, 0, -5, 0}, {2, 10, -5, 0}, {2, 10, 5, 0}, {2, 0, 5, 0}};
        // The winding decides the facing: for {0, 2, 1} the edges (0, 10, 10) and (0, 10, 0) have
        // the cross product (-100, 0, 0), which points along -x.
        const std::vector<collisiontest::MeshTriangleIndices> t = {{0, 2, 1}, {0, 3, 2}};
        const auto image = collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(v, t, 2, 2));
        // The fixture keeps its own reference to the mesh, apart from the shape built on it, and
        // has to release it separately.
        mesh = CMeshBvhResource::CreateFromImage(image.data(), image.size(), &heap, true);
        ASSERT_NE(mesh, nullptr);
        Add(CCollisionShape::CreateMeshShape(context, mesh));
    }
    void Start(const S_CAPSULE& capsule) {
        mover = CCollisionMover::Create(capsule);
        ASSERT_NE(mover, nullptr);
        ASSERT_TRUE(mover->AttachToWorld(world));
    }
    // The broad phase is updated after the move so that the next Step starts from the capsule's
    // new place.
    void Step(Vector4 motion) {
        mover->SetMotion(motion);
        mover->Move(0);
        ASSERT_TRUE(world->UpdateBroadPhase(false, nullptr));
    }
    CCollisionWorld* world = nullptr;
    CCollisionMover* mover = nullptr;
    CMeshBvhResource* mesh = nullptr;
};

TEST_F(MoverTest, ScenesMoveTheCapsuleAsWorkedOut) {
    // The diagonal motions are 0.1 long, with about 0.0707 along each of x and z.
    const float d = 0.1f / std::sqrt(2.0f);
    // The sunk cases count depth with the grown radius. At y = 0.899 the bottom is 0.001 below the
    // floor, and 0.002 of skin makes 0.003; the expected push of 0.0024 is 0.8 of that. At y =
    // 0.802 the depth is 0.1 and the expected push is 0.099, which is 0.001 short of it.
    struct Case {
        const char* name;
        int scene;  // 0 floor, 1 box wall, 2 mesh wall, 3 corner of two walls, 4 nothing
        // At x = 1.599 the capsule's side is at 1.999, 0.001 short of the wall. Motion into the
        // wall is lost and the part along it stays, so (d, 0, d) ends at z = d.
        Vector4 start, motion, end;
        int ground;  // by default every plane not facing down is ground (90 degrees)
    } cases[] = {
        {"resting on the floor, pushed down", 0, {0, 0.901f, 0, 0}, {0, -1, 0, 0}, {0, 0.901f, 0, 1}, 1},
        {"no motion on the floor", 0, {0, 0.901f, 0, 0}, {0, 0, 0, 0}, {0, 0.901f, 0, 1}, 1},
        {"walking and falling on the floor", 0, {0, 0.901f, 0, 0}, {0.1f, -0.01f, 0, 0}, {0.1f, 0.901f, 0, 1}, 1},
        {"sunk 0.003 in the floor", 0, {0, 0.899f, 0, 0}, {0, 0, 0, 0}, {0, 0.899f + 0.0024f, 0, 1}, 1},
        {"sunk 0.1 in the floor", 0, {0, 0.802f, 0, 0}, {0, 0, 0, 0}, {0, 0.802f + 0.099f, 0, 1}, 1},
        {"45 degrees into a box wall", 1, {1.599f, 5, 0, 0}, {d, 0, d, 0}, {1.599f, 5, d, 0}, 1},
        {"45 degrees into a mesh wall", 2, {1.599f, 5, 0, 0}, {d, 0, d, 0}, {1.599f, 5, d, 0}, 1},
        {"into a corner", 3, {1.599f, 5, 1.599f, 0}, {0.1f, 0, 0.1f, 0}, {1.599f, 5, 1.599f, 0}, 1},
        {"down a corner's crease", 3, {1.599f, 5, 1.599f, 0}, {0.1f, -0.05f, 0.1f, 0}, {1.599f, 4.95f, 1.599f, 0}, 1},
        {"free fall", 4, {0, 5, 0, 0}, {0, -1, 0, 0}, {0, 4, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->RemoveAllObjects();
        if (c.scene == 0) AddFloor();
        if (c.scene == 1 || c.scene == 2) AddWallX(c.scene == 2);
        if (c.scene == 3) {
            AddWallX(false);
            // The second wall's face is the plane z = 2. With both walls near, x and z motion are
            // blocked and just the vertical part is left, as in the crease case that ends at 5 -
            // 0.05 = 4.95.
            Add(CCollisionShape::CreateBox(context, AxisBox(0, 5, 3, 5, 5, 1)));
        }
        Start(Upright(c.start.x, c.start.y, c.start.z));
        ASSERT_TRUE(world->UpdateBroadPhase(false, nullptr));
        Step(c.motion);
        const Vector4 p = mover->GetCentre();
        // The w components in the table are not compared.
        EXPECT_NEAR(p.x, c.end.x, 2e-4f);
        EXPECT_NEAR(p.y, c.end.y, 2e-4f);
        EXPECT_NEAR(p.z, c.end.z, 2e-4f);
        EXPECT_EQ(mover->m_onGround, c.ground);
        EXPECT_TRUE(std::isfinite(mover->m_motion.x) && std::isfinite(mover->m_motion.y));
        if (c.scene == 0) {
            ASSERT_GE(mover->GetContactCount(), 1u);
            EXPECT_GT(mover->GetContact(0).plane.y, 0.999f);
        }
        // Each case starts a new mover, so the old one is taken out of the world and released
        // first, and the pointer is cleared for TearDown.
        mover->DetachFromWorld(world);
        ReleaseRefLocked(mover);
        mover = nullptr;
        if (mesh != nullptr) {
            // The mesh shape leaves the world before the fixture gives up its mesh reference.
            // Clearing the pointer keeps TearDown from releasing it again.
            world->RemoveAllObjects();
            ReleaseRefLocked(mesh);
            mesh = nullptr;
        }
    }
}

TEST_F(MoverTest, KeepsPlanesOnlyWhileGatheringConfirmsThem) {
    AddFloor();
    Start(Upright(0, 0.901f, 0));
    ASSERT_TRUE(world->UpdateBroadPhase(false, nullptr));
    Step(Vector4{0, -0.5f, 0, 0});
    // One plane is expected here, even though the capsule both rests within the skin and is pushed
    // down.
    EXPECT_EQ(mover->GetContactCount(), 1u);
    mover->Translate(Vector4{0, 3, 0, 0});  // lifted clear of the floor
    // With no motion and about 3 units of air below, gathering finds nothing, so the plane from
    // the previous step must be dropped along with the ground flag.
    Step(Vector4{0, 0, 0, 0});
    EXPECT_EQ(mover->GetContactCount(), 0u);
    EXPECT_EQ(mover->m_onGround, 0);
}

TEST_F(MoverTest, ASweepStopsAtTheFirstImpactAndIgnoredObjectsAreNeverTouched) {
    Add(CCollisionShape::CreateBox(context, AxisBox(0, -1, 0, 20, 1, 20)), 2);
    Start(Upright(0, 2.0f, 0));
    ASSERT_TRUE(world->UpdateBroadPhase(false, nullptr));
    // 1.1 above the floor, falling 2: the gathering's sweep finds the floor plane, the
    // motion slides to nothing along it and the capsule stays.
    Step(Vector4{0, -2, 0, 0});
    EXPECT_NEAR(mover->GetCentre().y, 2.0f, 1e-4f);
    EXPECT_EQ(mover->m_onGround, 1);
    // The floor's category ignored: straight through.
    mover->AddIgnoreBit(1);
    // AddIgnoreBit takes a bit index, not a mask: index 1 gives 1 << 1 = 2, the category the floor
    // was added with.
    EXPECT_EQ(mover->GetIgnoreBits(), 2u);
    Step(Vector4{0, -2, 0, 0});
    // 2 - 2 = 0 puts the centre level with the floor's top, so the lower half of the capsule is
    // inside the box.
    EXPECT_NEAR(mover->GetCentre().y, 0.0f, 1e-5f);
    EXPECT_EQ(mover->GetContactCount(), 0u);
}

TEST_F(MoverTest, FilterWordsAndReleaseOfTheCapsule) {
    Start(Upright(0, 0, 0));
    // -1 is the answer while no category has been chosen.
    EXPECT_EQ(mover->GetCategoryBitIndex(), -1);
    mover->SetCategoryBit(5);
    EXPECT_EQ(mover->GetCategoryBits(), 32u);
    EXPECT_EQ(mover->GetCategoryBitIndex(), 5);
    mover->SetCategoryBits(0x30);
    // 0x30 has bits 4 and 5 set, and the index reported is that of the lowest.
    EXPECT_EQ(mover->GetCategoryBitIndex(), 4);
    mover->SetIgnoreBits(1);
    mover->AddIgnoreBit(3);
    // The new bit joins the mask already there: 1 | 1 << 3 = 9.
    EXPECT_EQ(mover->GetIgnoreBits(), 9u);
    CCollisionShape* capsule = mover->GetShape();
    EXPECT_TRUE(world->Contains(capsule));
    mover->DetachFromWorld(world);
    EXPECT_FALSE(world->Contains(capsule));
    // This extra reference keeps the capsule alive past the mover, so its count can still be read.
    AddRefLocked(capsule);
    // The count is taken just before the release. Since the capsule survives, the one block that
    // goes is the mover's own.
    const uint32_t blocks = heap.CountUsedBlocks();
    ReleaseRefLocked(mover);
    mover = nullptr;
    EXPECT_EQ(capsule->m_refCount, 1u);  // the mover gave back the one it made
    EXPECT_EQ(heap.CountUsedBlocks(), blocks - 1);
    ReleaseRefLocked(capsule);
}

TEST_F(MoverTest, SolveAgainstPlanesCorrectsAlongTheChosenPlane) {
    AddFloor();
    Start(Upright(0, 0.802f, 0));
    ASSERT_TRUE(world->UpdateBroadPhase(false, nullptr));
    // A step pushes the capsule out; sunk again, the next step keeps the floor plane.
    Step(Vector4{0, 0, 0, 0});
    mover->Translate(Vector4{0, -0.099f, 0, 0});
    Step(Vector4{0, 0, 0, 0});
    ASSERT_EQ(mover->GetContactCount(), 1u);
    // The depth is read back from the mover, so the check below holds for whatever depth the
    // gathering stored.
    const float depth = mover->GetContact(0).depth;
    Vector4 dir{};
    // One plane: no slide direction exists, the correction is normal * (-depth / step).
    EXPECT_FALSE(mover->SolveAgainstPlanes(&dir, 0, 0.5f));
    EXPECT_NEAR(dir.y, -depth / 0.5f, 1e-5f);
    // With one plane held, index 3 is out of range. dir still carries the previous correction, so
    // the zero shows that the call clears it.
    EXPECT_FALSE(mover->SolveAgainstPlanes(&dir, 3, 0.5f));
    EXPECT_EQ(dir.y, 0.0f);
    // A step of zero must give a zero correction instead of a division by zero.
    EXPECT_FALSE(mover->SolveAgainstPlanes(&dir, 0, 0.0f));
    EXPECT_EQ(dir.y, 0.0f);
}

}  // namespace
}  // namespace physicstest
