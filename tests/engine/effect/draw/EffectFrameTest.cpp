// The effect frame: the effect camera's depth matrices, the display list's buckets and
// frame records, the quad kinds' culling, the primitive recorder and the fill table.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/ParticleCull.h"
#include "engine/effect/draw/PrimitiveFill.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/math/MathMatrix.h"
#include "platform/Thread.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <array>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace fzgl;

// n 1, f 100, 90 degrees, aspect 1, looking down -z from the origin.
S_CAMERA TestView(std::uint32_t flags = 0) {
    CCamera c;
    c.Set(Vector4{0, 0, 0, 1}, Vector4{0, 0, -1, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.5707964f, 1.0f, 100.0f, 1.0f, 0);
    // The flags go in before Update, so whatever it derives from the camera is derived with them
    // in place.
    c.flags = flags;
    c.Update(true, true);
    return c;
}

// The expected values are a usual projection with each element divided by the far distance. For n
// 1 and f 100, [2][2] is -(100 + 1) / (99 * 100) = -101/9900 and [3][2] is -(2 * 100 * 1) / (99 *
// 100) = -2/99. Since [2][3] is -1/100, w comes out as the distance over the far distance, and
// that is the depth the culling and the display list work with.
TEST(EffectCamera, DepthProjectionPutsTheFarPlaneAtOne) {
    const S_CAMERA view = TestView();
    CEffectCamera camera;
    camera.SetFromCamera(&view);
    const Matrix44& p = camera.m_depthProjection;
    EXPECT_NEAR(p.m[0][0], 0.01f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 0.01f, 1e-6f);
    EXPECT_NEAR(p.m[2][3], -0.01f, 1e-7f);
    EXPECT_NEAR(p.m[2][2], -101.0f / 9900.0f, 1e-7f);
    EXPECT_NEAR(p.m[3][2], -2.0f / 99.0f, 1e-7f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // The point 50 units ahead gives w = 50 / 100 = 0.5. Source and destination are the same
    // vector, so the transform must read its input before it overwrites it.
    Vector4 ahead{0, 0, -50, 1};
    Vector4Transform(&ahead, &camera.m_depthViewProjection, &ahead);
    EXPECT_NEAR(ahead.w, 0.5f, 1e-6f);
    // A copy carries both matrices; a null view changes nothing.
    CEffectCamera copy(camera);
    copy.SetFromCamera(nullptr);
    EXPECT_EQ(std::memcmp(&copy.m_depthViewProjection, &camera.m_depthViewProjection, sizeof(Matrix44)), 0);
    EXPECT_EQ(std::memcmp(&copy.m_depthProjection, &camera.m_depthProjection, sizeof(Matrix44)), 0);
    // A reversed-depth camera swaps near and far only for its own projection.
    const S_CAMERA reversed = TestView(S_CAMERA::kReversedDepth);
    // The match with the plain camera is bit for bit, so depth keys do not depend on which depth
    // direction the view renders with.
    CEffectCamera r;
    r.SetFromCamera(&reversed);
    EXPECT_EQ(std::memcmp(&r.m_depthProjection, &camera.m_depthProjection, sizeof(Matrix44)), 0);
}

// One Register call as the culling made it: the record's address and the depth key it was offered
// with.
struct Collected {
    void* item;
    float depth;
};
// Takes the display list's place behind the engine interface. It keeps each offer in call order
// and filters nothing, so a test sees exactly what a cull routine let through.
class Collector final : public IEffectEngine {
public:
    void Register(void* item, float depth) override { got.push_back({item, depth}); }
    std::vector<Collected> got;
};

// An element record with one pool block of particles, the template's material kind
// given; particles are 160 bytes (room for the plane's fields).
struct ElementRig {
    static constexpr std::uint32_t kParticleBytes = 176;
    static constexpr std::uint32_t kCapacity = 8;
    // Lays out an element record by hand in raw bytes. The draw record sits at 600, and its link
    // holds the distance from the link field itself, hence 600 minus the field's own offset. The
    // record template starts 32 bytes further, at 632, just as a particle's record starts 32 bytes
    // into its slot.
    explicit ElementRig(std::int32_t kind, std::uint16_t recordKind, std::uint8_t lifeFlags = 0)
        : element(800, 0), pool(kPoolHeaderBytes + kParticleBytes * kCapacity + 64, 0) {
        SetEffectU32(element.data() + element::kKind, static_cast<std::uint32_t>(kind));
        for (std::uint32_t id = 0; id < element::kAttributeCount; ++id)
            SetEffectU32(element.data() + element::kAttributeOffsets + 4 * id, 0xFFFFFFFFu);
        SetEffectU32(element.data() + element::kDrawRecordLink, 600 - element::kDrawRecordLink);
        SetEffectU32(element.data() + 600, kParticleBytes);
        SetEffectU16(element.data() + 632, recordKind);
        element[element::kLifeFlags] = lifeFlags;
        // The block lives inside the pool vector, and the element stores its address as well, so
        // neither vector may be resized or the rig copied once this has run.
        block = reinterpret_cast<SPoolBlock*>(pool.data());
        InitPoolSlots(block, element.data() + 600, kCapacity, kParticleBytes);
        SetElementPointer(element.data(), element::kFirstBlock, block);
    }
    // Takes a slot and fills in just what culling reads. Offsets here count from the slot, with
    // the record at 32. The position goes to 80 for sprites; a plane passes 128, the fourth row of
    // the matrix that starts at 80 (80 + 3 * 16).
    std::uint8_t* Spawn(const float position[4], float width, float height, std::uint32_t at = 80) {
        SPoolBlock* from = nullptr;
        std::uint8_t* p = TakeSlot(block, &from);
        EXPECT_NE(p, nullptr);
        // Sets the three low state bits. Bit 1 is the drawable one: the strict-planes test clears
        // it to hide a particle.
        ParticleLinks(p)->state = 7;
        std::memcpy(p + 32, element.data() + 632, 16);
        SetEffectF32(p + 52, width);
        SetEffectF32(p + 56, height);
        for (int i = 0; i < 4; ++i) SetEffectF32(p + at + 4 * i, position[i]);
        return p;
    }
    std::vector<std::uint8_t> element;
    std::vector<std::uint8_t> pool;
    SPoolBlock* block = nullptr;
};

CEffectCamera TestCamera() {
    const S_CAMERA view = TestView();
    CEffectCamera camera;
    camera.SetFromCamera(&view);
    return camera;
}

// Five particles are spawned and two records come back. At z = -100 the clip z is 101/99 - 2/99 =
// 1, equal to w, and at x = 50 the clip x is 0.5, also equal to w. Equality counts as outside, so
// a particle without extent on a plane is culled, while the same centre with width 4 passes. The
// life flag given to the rig turns that cull into a release of the slot.
TEST(ParticleCull, StrictPlanesDrawableBitAndFreeingOutside) {
    CEffectCamera camera = TestCamera();
    ElementRig rig(0, 0, element::kLifeFreeOutsideView);
    const float ahead[4] = {0, 0, -50, 1};
    const float onFar[4] = {0, 0, -100, 1};     // c.z == |c.w|
    const float onSide[4] = {50, 0, -50, 1};     // c.x == |c.w| at width 0
    std::uint8_t* inside = rig.Spawn(ahead, 1, 1);
    rig.Spawn(onFar, 0, 0);
    rig.Spawn(onSide, 0, 0);
    std::uint8_t* widened = rig.Spawn(onSide, 4, 0); // its extent reaches inside
    std::uint8_t* hidden = rig.Spawn(ahead, 1, 1);
    // Turns state 7 into 5. The particle stays in view, so only the missing bit can keep it from
    // being offered, and it must not be mistaken for one outside the view and freed.
    ParticleLinks(hidden)->state &= ~2u;
    Collector c;
    ParticleElementOpTable[0].cull(rig.element.data(), &c, &camera);
    ASSERT_EQ(c.got.size(), 2u);
    EXPECT_EQ(rig.block->live, 3u) << "the two on a plane are freed, the hidden one survives";
    bool sawInside = false, sawWidened = false;
    // The order of the offers is not part of the contract, so each is matched by address. What is
    // offered is the record, 32 bytes into the slot, not the slot itself.
    for (const Collected& k : c.got) {
        sawInside |= k.item == inside + 32;
        sawWidened |= k.item == widened + 32;
        EXPECT_NEAR(k.depth, 0.5f, 1e-6f);
    }
    EXPECT_TRUE(sawInside && sawWidened);
}

TEST(ParticleCull, FreeSpriteBoundsWithWidthPlusHeight) {
    CEffectCamera camera = TestCamera();
    // The centre is 0.005 beyond the plane in clip units, and one world unit is 0.01 there, so
    // more than half a unit of vertical reach brings the particle in.
    const float onTop[4] = {0, 50.5f, -50, 1}; // c.y = 0.505 > |c.w|
    // Builds a fresh rig for each call, so one kind's particle cannot add to another's count.
    auto registered = [&](std::int32_t kind, float w, float h) {
        ElementRig rig(kind, 0);
        rig.Spawn(onTop, w, h);
        Collector c;
        ParticleElementOpTable[kind].cull(rig.element.data(), &c, &camera);
        return c.got.size();
    };
    // Kind 1 with height 0 still passes because its width counts towards the vertical reach too.
    // Kind 0 with the same size has no vertical reach and is culled. The two checks after this pin
    // the actual counts, since equality alone would also hold for zero and zero.
    EXPECT_EQ(registered(1, 4, 0), registered(0, 4, 4));
    EXPECT_EQ(registered(0, 4, 4), 1u);
    EXPECT_EQ(registered(0, 4, 0), 0u);
}

TEST(ParticleCull, PlaneDepthKeyIsCapped) {
    CEffectCamera camera = TestCamera();
    ElementRig rig(2, 2);
    // The centre's own depth is 0.995, and the first axis points along z with a size of 2, so the
    // plane stretches towards and past the far distance. A key of 1 or more would be dropped by
    // the display list, which is why the key has to be held at a limit.
    const float centre[4] = {0, 0, -99.5f, 1};
    std::uint8_t* p = rig.Spawn(centre, 2, 2, 128);
    const float firstAxis[4] = {0, 0, 1, 0}, secondAxis[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) SetEffectF32(p + 80 + 4 * i, firstAxis[i]), SetEffectF32(p + 96 + 4 * i, secondAxis[i]);
    Collector c;
    ParticleElementOpTable[2].cull(rig.element.data(), &c, &camera);
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_EQ(c.got[0].depth, kPlaneDepthKeyLimit);
}

// Kind 8, for example, holds the addresses of a nested record and a matrix, as the recorder's
// instance test builds it, and following such fields in a particle's bytes would read arbitrary
// memory. The particle is placed and sized like one that passes with kind 0, so the record kind
// alone decides here. 200 stands for a kind far outside the others.
TEST(ParticleCull, RecordKindsCarryingPointersAreNeverOffered) {
    CEffectCamera camera = TestCamera();
    const float ahead[4] = {0, 0, -50, 1};
    for (std::uint16_t kind : {3, 4, 5, 8, 9, 200}) {
        ElementRig rig(0, kind);
        rig.Spawn(ahead, 1, 1);
        Collector c;
        ParticleElementOpTable[0].cull(rig.element.data(), &c, &camera);
        EXPECT_TRUE(c.got.empty()) << kind;
    }
}

// ---- display list ----
class EffectDisplayListTest : public ::testing::Test {
protected:
    // Sixteen depth buckets and a ring of two frame records. The null at the end leaves the list
    // without a capacity for GPU objects, so the test for those creates its own list.
    CDX11EffectDisplayList* Make(std::uint32_t entries, std::uint32_t vertices = 64) {
        return CDX11EffectDisplayList::Create(rig.gfx, 16, entries, vertices, 2, &heap.heap, nullptr);
    }
    fixtures::NullGraphics rig{16ull << 20};
    effecttest::EffectHeap heap;
    S_CAMERA view = TestView();
    alignas(16) std::uint8_t items[3][144] = {}; // billboard records of nothing
};

// Order of the joined list's items after the frame end.
std::vector<void*> Order(CDX11EffectDisplayList* list) {
    // Walks from the highest bucket in use down to bucket 0, the far to near order. The counter
    // starts one above and is lowered in the test, so bucket 0 is still visited although the index
    // is unsigned.
    std::vector<void*> out;
    for (std::uint32_t b = list->m_maxBucket + 1; b-- > 0;)
        for (S_EFFECT_NODE* n = list->m_buckets[b]; n; n = n->next) out.push_back(n->item);
    return out;
}

// The same three depths are filed near to far and then far to near, and both orders must leave the
// same two items. What survives in a full list therefore depends on depth and not on the order of
// registration.
TEST_F(EffectDisplayListTest, FullListDropsTheFarthest) {
    CDX11EffectDisplayList* list = Make(2);
    ASSERT_NE(list, nullptr);
    const float depths[3] = {0.05f, 0.2f, 0.8f}; // buckets 5, 10 and 15 of 16
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    // Here the farthest comes last: the list is already full with nearer items, so the newcomer
    // itself is dropped.
    for (int i = 0; i < 3; ++i) list->AddEntry(items[i], depths[i], nullptr);
    EXPECT_EQ(list->m_usedEntries, 2u);
    EXPECT_EQ(list->m_droppedEntries, 1u);
    EXPECT_EQ(list->m_maxBucket, 10u);
    EXPECT_EQ(Order(list), (std::vector<void*>{items[1], items[0]}));
    list->EndFrame(nullptr);
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    // Now 0.8 and 0.2 fill the list and 0.05 has to push the 0.8 item out. The drop count reads 1
    // again and not 2, because the counters start over with each frame.
    for (int i = 3; i-- > 0;) list->AddEntry(items[i], depths[i], nullptr);
    EXPECT_EQ(list->m_droppedEntries, 1u);
    EXPECT_EQ(list->m_maxBucket, 10u) << "the far item gave way; the bucket moved down";
    EXPECT_EQ(Order(list), (std::vector<void*>{items[1], items[0]}));
    list->EndFrame(nullptr);
    ReleaseRefLocked(list);
    EXPECT_EQ(heap.Used(), 0u);
}

// The near plane is at depth 1 / 100 = 0.01, so 0.005 is in front of it, while 1.0 is already on
// the far plane and out. NaN fails any ordered comparison, so the range test has to be one that a
// value must pass to be filed.
TEST_F(EffectDisplayListTest, DepthsOutsideTheViewAreNeverFiled) {
    CDX11EffectDisplayList* list = Make(8);
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    for (float d : {0.0f, -0.5f, 1.0f, 2.0f, 0.005f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()})
        list->AddEntry(items[0], d, nullptr);
    // Refused depths are not counted as dropped either; that counter is for items that lost their
    // place in a full list.
    EXPECT_EQ(list->m_usedEntries + list->m_droppedEntries, 0u);
    list->AddEntry(items[0], 0.999f, nullptr);
    EXPECT_EQ(list->m_maxBucket, 15u);
    list->EndFrame(nullptr);
    // Near equal to far gives no depth scale: the frame files nothing.
    S_CAMERA flat = view;
    // With near equal to far a scale over their difference would divide by zero. The frame must
    // still open and close normally, so callers need no special case.
    flat.farDistance = flat.nearDistance;
    ASSERT_TRUE(list->BeginFrame(1, &flat, nullptr, nullptr));
    list->AddEntry(items[0], 0.5f, nullptr);
    EXPECT_EQ(list->m_usedEntries, 0u);
    list->EndFrame(nullptr);
    ReleaseRefLocked(list);
}

// The first argument of BeginFrame is the number of EndFrame calls that close the frame. Until the
// last of them the state stays registering and a second BeginFrame is refused; after it the frame
// is registered, and Draw sets the record free again.
TEST_F(EffectDisplayListTest, FrameOpensOnceAndIsBuiltAtTheLastEnd) {
    CDX11EffectDisplayList* list = Make(8);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_TRUE(list->BeginFrame(2, &view, nullptr, nullptr));
    EXPECT_FALSE(list->BeginFrame(2, &view, nullptr, nullptr));
    list->EndFrame(&recorder);
    EXPECT_EQ(list->CurrentFrame().state.load(), kEffectFrameRegistering);
    list->EndFrame(&recorder);
    EXPECT_EQ(list->WaitFrameRegistered(), kEffectFrameRegistered);
    list->Draw();
    EXPECT_EQ(list->CurrentFrame().state.load(), kEffectFrameFree);
    // A steady frame allocates nothing.
    const std::uint32_t used = heap.Used();
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    list->AddEntry(items[0], 0.5f, nullptr);
    list->EndFrame(&recorder);
    list->Draw();
    EXPECT_EQ(heap.Used(), used);
    // Released while the device draws from its stream: the binding goes with it.
    ASSERT_EQ(CDX11GraphicsDevice::GetInstance(), rig.gfx);
    // Binds the frame's own vertex stream, as a draw would. If the list went without clearing slot
    // 0, the device would be left holding a pointer to a released buffer.
    rig.gfx->SetVertexStream(0, list->CurrentFrame().stream, sizeof(S_EFFECT_VERTEX), 0);
    ReleaseRefLocked(list);
    EXPECT_EQ(rig.gfx->m_vertexStreams[0], nullptr);
}

// A batch holds a list's lock once; batches nest, for one list or another, without
// taking a lock the thread already holds.
TEST_F(EffectDisplayListTest, RegistrationScopesNest) {
    CDX11EffectDisplayList* a = Make(8);
    CDX11EffectDisplayList* b = Make(8);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->BeginFrame(1, &view, nullptr, nullptr));
    ASSERT_TRUE(b->BeginFrame(1, &view, nullptr, nullptr));
    {
        // Register through the engine interface counts on a surrounding scope for the lock,
        // whereas AddEntry called directly takes it itself.
        const CDX11EffectDisplayList::CRegistrationScope outer(*a);
        a->Engine()->Register(items[0], 0.5f);
        {
            const CDX11EffectDisplayList::CRegistrationScope inner(*b);
            // The second scope for the first list finds the lock already held by this thread. It
            // must neither wait for it nor let it go when it closes, since the outer scope still
            // registers an item afterwards.
            const CDX11EffectDisplayList::CRegistrationScope again(*a);
            a->Engine()->Register(items[1], 0.5f);
            b->Engine()->Register(items[1], 0.5f);
        }
        a->Engine()->Register(items[2], 0.5f);
    }
    EXPECT_EQ(a->m_usedEntries, 3u);
    EXPECT_EQ(b->m_usedEntries, 1u);
    b->AddEntry(items[2], 0.5f, nullptr); // outside every scope: takes the lock itself
    EXPECT_EQ(b->m_usedEntries, 2u);
    a->EndFrame(nullptr);
    b->EndFrame(nullptr);
    ReleaseRefLocked(a);
    ReleaseRefLocked(b);
}

// The updating thread registers and ends frames while the render thread draws them:
// the two meet only in the records' states, and a record is never registered into
// while it is drawn (the thread checker runs this one).
TEST_F(EffectDisplayListTest, ThreadsRegisterAndDrawThroughTheRing) {
    CDX11EffectDisplayList* list = Make(16, 128);
    ASSERT_NE(list, nullptr);
    constexpr int kFrames = 300;
    // Stored with release after the last frame and read with acquire by the render thread, which
    // then leaves its loop.
    std::atomic<bool> done{false};
    std::atomic<int> drawn{0};
    // The frames alternate between two cameras; the render thread copies the camera of the
    // frame it is about to draw (as the scene depth does) while the next frame opens.
    S_CAMERA views[2] = {view, view};
    views[1].farDistance = 200.0f;
    std::atomic<int> tornCameras{0};
    std::thread render([&] {
        while (!done.load(std::memory_order_acquire)) {
            S_CAMERA copied{};
            // The two cameras differ only in the far distance, so any value other than 100 or 200
            // in a successful copy means it was read while being written.
            if (list->CopyDrawableCamera(&copied) && copied.farDistance != 100.0f && copied.farDistance != 200.0f)
                tornCameras.fetch_add(1, std::memory_order_relaxed);
            // The counter may be relaxed because it carries no frame data; the contents of a frame
            // are handed over through the record's state.
            if (list->Draw()) drawn.fetch_add(1, std::memory_order_relaxed);
            else plat::YieldThread();
        }
    });
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    // A time limit for the waits below: if the render thread stops drawing, the test goes on to a
    // failed check and does not hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int frame = 0; frame < kFrames; ++frame) {
        // At most one frame in flight while the next registers, as a game's frames go.
        while (drawn.load(std::memory_order_acquire) < frame - 1 && std::chrono::steady_clock::now() < giveUp)
            plat::YieldThread();
        ASSERT_TRUE(list->BeginFrame(1, &views[frame % 2], nullptr, nullptr));
        // One to three items at depths 0.1, 0.3 and 0.5, which lie inside the view for both
        // cameras. The varying count shows whether a record kept items from its previous use.
        for (int i = 0; i <= frame % 3; ++i) list->AddEntry(items[i], 0.1f + 0.2f * static_cast<float>(i), nullptr);
        list->EndFrame(&recorder);
        EXPECT_EQ(list->CurrentFrame().list.totalCount, static_cast<std::uint32_t>(frame % 3 + 1));
    }
    done.store(true, std::memory_order_release);
    render.join();
    // The last pass waits for frame - 1 = 298 draws, so up to two frames can still be undrawn when
    // the render thread is told to stop.
    EXPECT_GE(drawn.load(), kFrames - 2);
    EXPECT_EQ(tornCameras.load(), 0);
    ReleaseRefLocked(list);
}

// GPU objects: listed once a frame with a reference while a container runs, their
// queued steps taken by the draw between the pass flags, the noise lattices bound
// around them; objects without GPU elements and finished ones are never listed.
TEST_F(EffectDisplayListTest, GpuObjectsAreListedAndSteppedAtTheDraw) {
    // Room for a single GPU object, so that the second registration runs into the limit.
    const std::uint32_t capacity = 1;
    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(rig.gfx, 16, 8, 64, 2, &heap.heap, &capacity);
    ASSERT_NE(list, nullptr);
    // Makes an object with one container that ends at the given time.
    auto make = [&](float endTime) {
        fixtures::EffectDataDesc desc;
        fixtures::EffectTimeDesc time;
        time.endTime = endTime;
        desc.containers.push_back(fixtures::MakeEffectContainer(0, time));
        return effecttest::LoadEffectObject(fixtures::WriteEffectData(desc), &heap.heap);
    };
    CEffectObject* running = make(10.0f);
    CEffectObject* second = make(10.0f);
    CEffectObject* finished = make(10.0f);
    CEffectObject* plain = make(10.0f); // no GPU elements
    ASSERT_TRUE(running && second && finished && plain);
    // Twenty seconds is past the end time of 10, so this object has no running container although
    // it gets the GPU flag below.
    finished->Container(0).m_time = 20.0f;
    running->m_flags |= CEffectObject::kFlagGpuElements;
    second->m_flags |= CEffectObject::kFlagGpuElements;
    finished->m_flags |= CEffectObject::kFlagGpuElements;
    running->PushStep(0.5f);
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    list->RegisterEffectObject(plain);
    list->RegisterEffectObject(finished);
    EXPECT_EQ(list->CurrentFrame().gpuCount, 0u);
    // The list takes a reference of its own, which brings the count to 2, so the object outlives
    // its owner's release until the record is done with it. The one refused for lack of room must
    // keep its count at 1, or it would leak.
    list->RegisterGpuObject(running);
    list->RegisterGpuObject(second); // the list holds one
    EXPECT_EQ(list->CurrentFrame().gpuCount, 1u);
    EXPECT_EQ(running->m_refCount, 2u);
    EXPECT_EQ(second->m_refCount, 1u);
    EXPECT_EQ(finished->m_refCount, 1u);
    EXPECT_EQ(plain->m_refCount, 1u);
    EXPECT_TRUE(running->HasCommittedSteps());
    list->EndFrame(nullptr);
    // Remembers the write position so that just the words recorded by this draw are decoded.
    const std::uint32_t* from = rig.gfx->m_write;
    ASSERT_TRUE(list->Draw());
    const std::vector<std::uint32_t> ops = gfxtest::OpsOf(gfxtest::DecodeWords(from, rig.gfx->m_write));
    // The whole sequence is compared, so the order counts: the buffer bindings must fall between
    // the first setting and clearing of the pass flag, and the second pair encloses nothing.
    const std::vector<std::uint32_t> want = {kGfxSetPassFlag,       kGfxSetBufferResource, kGfxSetBufferResource,
                                             kGfxSetBufferResource, kGfxSetBufferResource, kGfxSetBufferResource,
                                             kGfxSetBufferResource, kGfxClearPassFlag,     kGfxSetPassFlag,
                                             kGfxClearPassFlag};
    EXPECT_EQ(ops, want);
    EXPECT_EQ(running->GetStepCount(), 0u) << "the draw took the queued step";
    EXPECT_FALSE(running->HasCommittedSteps());
    // The next use of the record lets go of the objects it listed.
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    list->EndFrame(nullptr);
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    EXPECT_EQ(running->m_refCount, 1u);
    list->EndFrame(nullptr);
    // The light outputs: nothing listed, nothing recorded, the frame stays registered.
    EXPECT_EQ(list->RecordGpuLightOutputA(nullptr, nullptr, nullptr, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(list->WaitFrameRegistered(), kEffectFrameRegistered);
    // Effect data about to go lets go of every frame's objects at once, the frame that
    // was never drawn too: its objects live in the data's memory.
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    list->RegisterGpuObject(running);
    list->EndFrame(nullptr);
    EXPECT_EQ(running->m_refCount, 2u);
    // Drops the references at once, without waiting for the records to come round again. The count
    // goes to zero with them, so a later draw cannot reach an object that is gone.
    list->ReleaseGpuObjects();
    EXPECT_EQ(running->m_refCount, 1u);
    EXPECT_EQ(list->CurrentFrame().gpuCount, 0u);
    // The list and the objects share one heap, so zero use after both releases shows that neither
    // left a block or a reference behind.
    ReleaseRefLocked(list);
    for (CEffectObject* o : {running, second, finished, plain}) ReleaseEffectRef(o);
    EXPECT_EQ(heap.Used(), 0u);
}

// ---- recorder ----
struct SpriteRecord {
    // Raw bytes of one primitive record, aligned to 16. The zero fill leaves flags, category and
    // the fields a test does not set at zero.
    alignas(16) std::uint8_t b[144] = {};
    SpriteRecord(std::uint16_t kind, std::uint16_t type, float x, float y, float z, float w, float h) {
        SetEffectU16(b, kind);
        SetEffectU16(b + primrec::kType, type);
        // All four bytes are 200, so the blending and opacity tests can work out each channel from
        // the same number.
        SetEffectU32(b + primrec::kColour, 0xC8C8C8C8u);
        SetEffectF32(b + primrec::kSize, w);
        SetEffectF32(b + primrec::kSecondSize, h);
        Rect(0.25f, 0.5f, 0.5f, 0.75f);
        SetEffectF32(b + primrec::kPosition, x);
        SetEffectF32(b + primrec::kPosition + 4, y);
        SetEffectF32(b + primrec::kPosition + 8, z);
        SetEffectF32(b + primrec::kPosition + 12, 1.0f);
        // Kinds 2 and 6 carry a whole matrix where the others have a position. It is written last
        // because it replaces the position vector just stored, and the position moves to its
        // fourth row.
        if (kind == 2 || kind == 6) {
            Matrix44 m;
            Matrix44Identity(&m);
            m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
            std::memcpy(b + primrec::kPosition, &m, sizeof(m));
        }
    }
    void Rect(float u0, float v0, float u1, float v1) {
        SetEffectF32(b + 32, u0), SetEffectF32(b + 36, v0), SetEffectF32(b + 40, u1), SetEffectF32(b + 44, v1);
    }
};

// Drives the recorder without a device, into plain arrays. Both arrays hold one element more than
// the capacity the recorder is told, so a write past the end lands in memory the test owns and can
// inspect.
struct RecorderRig {
    explicit RecorderRig(std::uint32_t vertexCapacity, std::uint32_t entryCapacity = 16)
        : vertices(vertexCapacity + 1), entries(entryCapacity + 1) {
        InitEffectPrimitiveRecorder(&recorder);
        // The clearing must come before the fields are set and the fill tables installed, as it
        // would wipe both.
        std::memset(static_cast<void*>(&list), 0, sizeof(list));
        list.vertices = vertices.data();
        list.vertexCapacity = vertexCapacity;
        list.entries = entries.data();
        list.entryCapacity = entryCapacity;
        InstallPrimitiveFillTables(&list.view);
        Matrix44 view;
        Matrix44Identity(&view);
        SetViewLightingBlock(&list.view, view);
        // A pattern the recorder does not write itself, so an untouched entry can be told from a
        // zeroed one.
        std::memset(static_cast<void*>(entries.data()), 0xEE, entries.size() * sizeof(S_EFFECT_DRAW_ENTRY));
    }
    void Record(std::vector<std::uint8_t*> records) {
        // The nodes are sized before they are linked, since each holds the address of the next and
        // a growing vector would move them. The records are visited in the order given.
        nodes.assign(records.size(), S_EFFECT_NODE{});
        for (std::size_t i = 0; i < records.size(); ++i) {
            nodes[i].item = records[i];
            nodes[i].next = i + 1 < records.size() ? &nodes[i + 1] : nullptr;
        }
        RecordEffectPrimitives(&recorder, nodes.empty() ? nullptr : nodes.data(), &list, list.entryCapacity);
    }
    EffectPrimitiveRecorder recorder;
    S_EFFECT_DRAW_LIST list;
    std::vector<S_EFFECT_VERTEX> vertices;
    std::vector<S_EFFECT_DRAW_ENTRY> entries;
    std::vector<S_EFFECT_NODE> nodes;
};

// Centre (1, 2) with size 2 by 4 gives x from 0 to 2 and y from 0 to 4, in the order upper left,
// lower left, upper right, lower right. The texture's v runs downwards, so the upper corners get
// 0.5 and the lower ones 0.75.
TEST(EffectPrimitiveRecorder, BillboardCornersAndTheDiagonalFlip) {
    RecorderRig rig(64);
    SpriteRecord plain(0, 0, 1, 2, 3, 2, 4);
    SpriteRecord lit(0, 17, 1, 2, 3, 2, 4);
    rig.list.view.light = Vector4{1, 1, 0, 0};
    rig.Record({plain.b, lit.b});
    ASSERT_EQ(rig.list.frontCount, 2u);
    const float want[4][5] = {{0, 4, 3, 0.25f, 0.5f}, {0, 0, 3, 0.25f, 0.75f}, {2, 4, 3, 0.5f, 0.5f}, {2, 0, 3, 0.5f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        const S_EFFECT_VERTEX& v = rig.vertices[i];
        EXPECT_EQ(v.x, want[i][0]);
        EXPECT_EQ(v.y, want[i][1]);
        EXPECT_EQ(v.z, want[i][2]);
        EXPECT_EQ(v.packed, want[i][3]);
        EXPECT_EQ(v.packed2, want[i][4]);
        EXPECT_EQ(v.a, 0xC8C8C8C8u);
        EXPECT_EQ(v.b, 0u);
    }
    // Along the light (1, 1) the c0-c3 diagonal spans 2, the other 6: split the other way.
    const int flipped[4] = {1, 0, 3, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.vertices[4 + i].y, want[flipped[i]][1]) << i;
    const S_EFFECT_DRAW_ENTRY& e = rig.entries[1];
    EXPECT_EQ(e.word, PackEntry(4, 0, 0, 0, 4));
    EXPECT_EQ(e.firstVertex, 4u);
    EXPECT_EQ(e.state, 4u) << "type 17 draws with program 4";
}

// The alpha byte is 0x40 = 64, so the entry gets 255 - 64 = 191. The colour's other three bytes
// reach the vertices unchanged.
TEST(EffectPrimitiveRecorder, InvertedAlphaGoesToTheEntryAndTheVerticesAreOpaque) {
    RecorderRig rig(8);
    SpriteRecord s(0, 0, 0, 0, 0, 1, 1);
    SetEffectU32(s.b + primrec::kColour, 0x40102030u);
    s.b[primrec::kFlags] = primrec::kFlagInvertedAlpha;
    rig.Record({s.b});
    ASSERT_EQ(rig.list.totalCount, 1u);
    EXPECT_EQ(rig.entries[0].option1, 255u - 0x40u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.vertices[i].a, 0xFF102030u);
}

// The first billboard takes 4 of 7 vertices, the second needs 4 and finds 3, and the mesh instance
// still fits with 2. A refusal neither ends the recording nor leaves a gap in the entries: the
// mesh is entry 1.
TEST(EffectPrimitiveRecorder, SevenVerticesTakeOneBillboardAndAMeshInstance) {
    RecorderRig rig(7);
    SpriteRecord a(0, 0, 0, 0, 0, 1, 1), b(0, 0, 0, 0, 0, 1, 1), mesh(6, 75, 0, 0, 0, 1, 1);
    rig.Record({a.b, b.b, mesh.b});
    EXPECT_EQ(rig.list.totalCount, 2u);
    EXPECT_EQ(rig.list.verticesRefused, 4u);
    EXPECT_EQ(rig.list.verticesUsed, 10u) << "used 6 + refused 4";
    EXPECT_EQ(rig.entries[1].state, 5u) << "mesh program = type - 70";
}

TEST(EffectPrimitiveRecorder, FrameBlendingAndAtlasWrap) {
    struct Case {
        float rect[4], next[4];
    };
    // The next cell in three positions: beside the current one, at the end of a row where it moves
    // to the start of the next row, and at the last cell where it returns to the first.
    const Case cases[] = {
        {{0.25f, 0.0f, 0.5f, 0.25f}, {0.5f, 0.0f, 0.75f, 0.25f}},
        {{0.75f, 0.0f, 1.0f, 0.25f}, {0.0f, 0.25f, 0.25f, 0.5f}},
        {{0.75f, 0.75f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.25f, 0.25f}},
    };
    for (const Case& k : cases) {
        RecorderRig rig(64);
        SpriteRecord s(0, 0, 0, 0, 0, 1, 1);
        s.b[primrec::kFlags] = primrec::kFlagColourBlend;
        s.Rect(k.rect[0], k.rect[1], k.rect[2], k.rect[3]);
        // The fraction 0.25 gives the second frame a weight of 63 (0.25 * 255, cut off) and the
        // first the remaining 192. Each frame is a quad of its own, so one sprite makes two
        // entries and eight vertices.
        SetEffectF32(s.b + primrec::kSpritePattern, 2.25f);
        rig.Record({s.b});
        ASSERT_EQ(rig.list.totalCount, 2u);
        EXPECT_EQ(rig.vertices[0].a, 0xC8969696u) << "200 x 192 >> 8 = 150, alpha kept";
        EXPECT_EQ(rig.vertices[4].a, 0xC8313131u) << "200 x 63 >> 8 = 49";
        EXPECT_EQ(rig.vertices[4].packed, k.next[0]);
        EXPECT_EQ(rig.vertices[4].packed2, k.next[1]);
        EXPECT_EQ(rig.vertices[7].packed, k.next[2]);
        EXPECT_EQ(rig.vertices[7].packed2, k.next[3]);
        EXPECT_EQ((rig.entries[1].word >> 3) & 7u, 1u) << "the second frame draws in group 1";
    }
}

TEST(EffectPrimitiveRecorder, InstanceOpacityAndTheBackList) {
    RecorderRig rig(64, 8);
    SpriteRecord s(0, 42, 0, 0, 0, 1, 1); // program 52: a special back entry
    SetEffectU16(s.b + primrec::kCategory, kBackToFrontCategory);
    SpriteRecord t(0, 0, 0, 0, 0, 1, 1);
    SetEffectU16(t.b + primrec::kCategory, kBackToFrontCategory);
    Matrix44 m;
    Matrix44Identity(&m);
    m.m[3][0] = 5.0f;
    m.m[1][3] = 0.5f * 0x1p-112f;
    // The wrapper holds addresses, not copies, so the sprite record and the matrix must stay alive
    // until the recording is over.
    alignas(16) std::uint8_t wrapper[32] = {};
    SetEffectU16(wrapper, 8);
    SetEffectU64(wrapper + primrec::kNested, reinterpret_cast<std::uintptr_t>(s.b));
    SetEffectU64(wrapper + primrec::kInstanceMatrix, reinterpret_cast<std::uintptr_t>(&m));
    rig.Record({wrapper, t.b});
    EXPECT_EQ(rig.list.backCount, 2u);
    EXPECT_EQ(rig.list.frontCount, 0u);
    EXPECT_EQ(rig.list.specialCount, 1u);
    // Back entries fill the array from its end: with a capacity of 8 the first goes to index 7 and
    // the next to index 6, while front entries grow from 0. The two meet in the middle of one
    // shared array.
    EXPECT_EQ(rig.entries[7].state, 52u);
    EXPECT_EQ(rig.entries[6].state, 0u);
    EXPECT_EQ(rig.vertices[0].a >> 24, 100u) << "alpha 200 at half opacity";
    // The sprite spans -0.5 to 0.5 around x = 0, and the matrix moves it by 5.
    EXPECT_EQ(rig.vertices[0].x, 4.5f) << "moved by the instance matrix";
    EXPECT_EQ(EffectU32(s.b + primrec::kColour), 0xC8C8C8C8u) << "the record is left as it was";
}

TEST(EffectPrimitiveRecorder, EntriesPastTheArrayAndHugeListsAreRefused) {
    // Two entries for a record that asks for three. The vertex room is ample, so the entry limit
    // is the one that acts.
    RecorderRig rig(64, 2);
    SpriteRecord s(0, 0, 0, 0, 0, 1, 1);
    s.b[primrec::kFlags] = primrec::kFlagPrePass | primrec::kFlagColourBlend; // three entries
    rig.Record({s.b});
    EXPECT_EQ(rig.list.frontCount, 2u);
    EXPECT_EQ(rig.list.entriesRefused, 1u);
    EXPECT_EQ(rig.entries[2].word, 0xEEEEEEEEu) << "nothing written past the array";

    RecorderRig big(8192);
    alignas(16) std::uint8_t list[128] = {};
    SetEffectU16(list, 3);
    // One vertex more than a single entry may hold. The list is refused as a whole and not cut
    // short, and its full count goes to the refused vertices.
    SetEffectU32(list + primrec::kListCount, kMaxEntryVertices + 1);
    big.Record({list});
    EXPECT_EQ(big.list.totalCount, 0u);
    EXPECT_EQ(big.list.verticesRefused, kMaxEntryVertices + 1);
}

// ---- fill table ----
TEST(PrimitiveFill, EncodingValueBytesAngleAlphaAndEmptyEntries) {
    // Each component goes from -1..1 to a byte, x in the highest: 1 gives 255, -1 gives 0 and 0
    // gives 127, as 127.5 is cut off. Out of range values are clamped first, and NaN ends up as 0.
    EXPECT_EQ(EncodeDirection(1, -1, 0), 0xFF007Fu);
    EXPECT_EQ(EncodeDirection(2, -3, std::numeric_limits<float>::quiet_NaN()), 0xFF0000u) << "clamped";
    S_PRIMITIVE_VIEW_BLOCK view{};
    Matrix44 identity;
    Matrix44Identity(&identity);
    SetViewLightingBlock(&view, identity);
    EXPECT_EQ(view.lighting[kLightNF], EncodeDirection(0, 0, 1));
    EXPECT_EQ(view.lighting[kLightNU], EncodeDirection(0, -1, 0));

    SpriteRecord r(0, 0, 0, 0, 0, 1, 1);
    // The offset adds 128 and keeps the low byte: 200 + 128 = 328, less 256 is 72.
    r.b[primrec::kValue] = 200;
    r.b[primrec::kFlags] = primrec::kFlagValueOffset;
    S_EFFECT_VERTEX quad[4];
    std::memset(quad, 0, sizeof(quad));
    PrimitiveFillOps[0].quad[0](view, quad, r.b, nullptr);
    EXPECT_EQ(quad[3].b >> 24, 72u);

    // The tangent cell forms: half value for type 24, the full value for type 49; the
    // cell number from the colour's low 24 bits; type 51 packs ceil(size / 2) beside u.
    SetEffectU32(r.b + primrec::kColour, 0x40000102u);
    SetEffectF32(r.b + primrec::kSize, 5.0f);
    // Type 24 halves the value first, 100 + 128 = 228, while type 49 gives the same 72 as above.
    // The cell number is 0x000102 = 258; it moves to aux, which frees the colour's low 24 bits for
    // a packed direction beside the alpha.
    for (auto [type, high] : {std::pair<std::uint32_t, std::uint32_t>{24, 228}, {49, 72}}) {
        std::memset(quad, 0, sizeof(quad));
        SetEffectU16(r.b + primrec::kType, static_cast<std::uint16_t>(type));
        PrimitiveFillOps[type].quad[0](view, quad, r.b, nullptr);
        EXPECT_EQ(quad[2].b >> 24, high) << type;
        EXPECT_EQ(quad[2].b & 0xFFFFFFu, view.lighting[kLightNU] & 0xFFFFFFu);
        EXPECT_EQ(quad[2].a, 0x40000000u | (view.lighting[kLightNR] & 0xFFFFFFu));
        EXPECT_EQ(quad[2].aux, 258.0f);
    }
    quad[1].packed = 0.5f;
    // ceil(5 / 2) = 3 is the whole part of the result, and u is carried in the fraction.
    PrimitiveFillOps[51].quad[1](view, quad, r.b, std::array<float, 2>{0.0f, 1.0f}.data());
    EXPECT_EQ(quad[1].packed, 3.25f);

    // AngleAlpha with the normal across the view forward: alpha 0 becomes 255.
    SetEffectU32(r.b + primrec::kColour, 0x00102030u);
    Matrix44 m;
    Matrix44Identity(&m);
    std::swap(m.m[1], m.m[2]); // normal (0, 1, 0)
    PrimitiveFillOps[3].quad[2](view, quad, r.b, &m.m[0][0]);
    EXPECT_EQ(quad[0].a, 0xFF102030u);

    // Every empty entry leaves the vertices as they were.
    for (std::uint32_t t = 0; t < kPrimitiveFillRowCount; ++t) {
        for (int col = 0; col < 3; ++col) {
            S_EFFECT_VERTEX probe[4];
            std::memset(probe, 0xAB, sizeof(probe));
            PrimitiveFillOps[t].quad[col](view, probe, r.b, &m.m[0][0]);
            const bool untouched = probe[0].a == 0xABABABABu && probe[0].b == 0xABABABABu;
            // The expected pattern by type: 26 to 33 fill only in column 2, 9 to 16 only in column
            // 0, the first group of single types lacks column 2 and the second group has nothing
            // but column 2. A type added to or moved in the table has to be changed here too.
            const bool empty = (t >= 26 && t <= 33 && col != 2) || (t >= 9 && t <= 16 && col != 0) ||
                               ((t == 19 || t == 22 || t == 34 || t == 20 || t == 21 || t == 38 || t == 39 ||
                                 t == 44 || t == 45 || t == 50 || t == 59 || t == 51 || t == 52 || t == 56) &&
                                col == 2) ||
                               ((t == 35 || t == 40 || t == 41 || t == 46 || t == 47 || t == 53 || t == 60 || t == 54 ||
                                 t == 55 || t == 57) &&
                                col != 2);
            EXPECT_EQ(untouched, empty) << "type " << t << " column " << col;
        }
    }
}

} // namespace
