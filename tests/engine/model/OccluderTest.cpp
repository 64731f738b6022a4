/*
 * Loads occluder quads from generated bytes into a small fixed-capacity set, builds the set
 * against a camera and checks which spheres, boxes and capsules it calls hidden. The order is
 * Load, Build, then queries, because a load drops the previous build. The fixture's tests also
 * read the set's element lists and active entries directly, so they depend on its layout. The last
 * test needs no such knowledge: it compares the sphere answers with rays traced through the same
 * quads.
 */
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/Camera.h"
#include "engine/model/Occluder.h"
#include "tools/fixtures/CofWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace fzgl;
using fixtures::CofFile;
using fixtures::CofQuad;

namespace {

// An axis-aligned quad in the plane z = depth over [x0, x1] x [y0, y1].
CofQuad FacingQuad(float x0, float x1, float y0, float y1, float depth) {
    // Corners run top-left, bottom-left, bottom-right, top-right, which is counter-clockwise seen
    // from +z. The first three therefore give a normal along +z, towards the fixture's camera.
    const float c0[3] = {x0, y1, depth}, c1[3] = {x0, y0, depth}, c2[3] = {x1, y0, depth}, c3[3] = {x1, y1, depth};
    return fixtures::MakeCofQuad(c0, c1, c2, c3);
}

class OccluderSet : public ::testing::Test {
protected:
    void SetUp() override {
        memory_.resize(4u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
        // Four elements are the limit the tests work against: a file of five quads is refused, and
        // two files of two fill the set.
        set_ = COccluder::Create(4, &heap_);
        ASSERT_NE(set_, nullptr);
        // From z = 10 towards the origin: screen right is +x.
        camera_.Set({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 1.0f, 1, 100, 1, 0);
    }
    void TearDown() override {
        // The set lives in heap_, so it has to go before the blocks are counted. A test that
        // releases set_ itself must put a new one in its place.
        set_->Release();
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
    }
    std::int32_t Load(const fixtures::Bytes& bytes) {
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        // The result is the group id, 0 or more, or -1 for a refused file.
        return set_->Load(&stream);
    }
    std::int32_t Load(const CofFile& file) { return Load(fixtures::WriteCof(file)); }
    // Every element free, handed out in array order.
    void ExpectAllFree() const {
        EXPECT_EQ(set_->m_usedCount, 0u);
        EXPECT_EQ(set_->m_usedHead, nullptr);
        EXPECT_EQ(set_->m_freeHead, set_->m_elements);
        // A groupId of -1 marks a free element.
        for (std::uint32_t i = 0; i < set_->m_capacity; ++i) EXPECT_EQ(set_->m_elements[i].groupId, -1) << i;
    }

    std::vector<std::uint8_t> memory_;
    CSafeMemoryAllocator heap_;
    COccluder* set_ = nullptr;
    CCamera camera_;
};

TEST_F(OccluderSet, DamagedFilesTakeNothing) {
    const CofQuad q = FacingQuad(-1, 1, -1, 1, 0);
    CofFile wrongVersion{{q}};
    wrongVersion.version = "0200";
    CofFile sizePlusFour{{q}};
    // A file is 16 bytes plus 64 per quad: one quad makes 80, and the field claims 84.
    sizePlusFour.sizeField = 16 + 64 + 4;
    CofFile empty{};
    CofFile tooMany{{q, q, q, q, q}};
    CofFile shortQuads{{q, q}};
    // Count and size field agree on three quads, 208 bytes, but the data ends after two. Only the
    // length of the stream betrays this file.
    shortQuads.countField = 3;
    shortQuads.sizeField = 16 + 64 * 3;
    CofFile notFinite{{q, q}};
    // The bad corner is in the second quad, so a loader that stored quads while still checking
    // them would leave the first one behind.
    notFinite.quads[1].corners[2][1] = NAN;
    const fixtures::Bytes cases[] = {
        fixtures::WriteCof(wrongVersion), fixtures::WriteCof(sizePlusFour), fixtures::WriteCof(empty),
        fixtures::WriteCof(tooMany),      fixtures::WriteCof(shortQuads),   fixtures::WriteCof(notFinite),
        fixtures::Bytes{'_', 'C', 'O', 'F', '0', '1'}};
    // The cases share one set with no reset between them, and the full check after each shows
    // which file left something. The last one ends after six bytes, inside the header.
    for (const fixtures::Bytes& bytes : cases) {
        EXPECT_EQ(Load(bytes), -1);
        ExpectAllFree();
    }
    EXPECT_EQ(set_->Load(nullptr), -1);

    // With one quad loaded, a count of 0xFFFFFFFF makes 16 + 64 x N wrap to the size
    // field 0xFFFFFFD0 and used + N wrap to 0: both sums are 64-bit now.
    ASSERT_EQ(Load(CofFile{{q}}), 0);
    CofFile wrapping{{q}};
    wrapping.countField = 0xFFFFFFFFu;
    wrapping.sizeField = 0xFFFFFFD0u;
    EXPECT_EQ(Load(wrapping), -1);
    // The refusal must also leave the quad loaded before it in place.
    EXPECT_EQ(set_->m_usedCount, 1u);
}

TEST_F(OccluderSet, GroupsAreHeadedByTheirLastElement) {
    const CofQuad q = FacingQuad(-1, 1, -1, 1, 0);
    // The id is the index of the group's last element: the first file takes elements 0 and 1 and
    // answers 1, the second takes 2 and 3 and answers 3.
    EXPECT_EQ(Load(CofFile{{q, q}}), 1);
    EXPECT_EQ(Load(CofFile{{q, q}}), 3);
    const std::int32_t expected[4] = {1, 1, 3, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(set_->m_elements[i].groupId, expected[i]) << i;
    EXPECT_EQ(set_->m_usedHead, &set_->m_elements[3]) << "the used list runs newest first";
    EXPECT_EQ(set_->m_elements[0].corners[0].w, 1.0f);
    EXPECT_EQ(Load(CofFile{{q}}), -1) << "full";

    // Freeing from the middle joins the neighbours and answers the successor.
    EXPECT_EQ(set_->FreeElement(&set_->m_elements[2]), &set_->m_elements[1]);
    // Links are index distances, not indices: from element 3 to element 1 is -2, and back from 1
    // to 3 is 2.
    EXPECT_EQ(set_->m_elements[3].next, -2);
    EXPECT_EQ(set_->m_elements[1].previous, 2);
    // The set was full, so the element just freed is the only one to hand out.
    EXPECT_EQ(set_->AllocateElement(), &set_->m_elements[2]);
}

TEST_F(OccluderSet, QueriesNeedABuildAfterTheLastLoad) {
    // Seen from z = 10, a quad of half width 2 at z = 0 casts a shadow of half width 4 at z = -10.
    // The sphere is well inside it, so a false answer here can only come from the missing build.
    const S_SPHERE behind{{0, 0, -10, 1}, 0.5f};
    EXPECT_FALSE(set_->IsSphereOccluded(behind));
    ASSERT_GE(Load(CofFile{{FacingQuad(-2, 2, -2, 2, 0)}}), 0);
    EXPECT_FALSE(set_->IsSphereOccluded(behind));
    set_->Build(camera_);
    EXPECT_TRUE(set_->IsSphereOccluded(behind));
    ASSERT_GE(Load(CofFile{{FacingQuad(-2, 2, -2, 2, -1)}}), 0);
    EXPECT_FALSE(set_->IsSphereOccluded(behind)) << "a load clears the build";
}

TEST_F(OccluderSet, HidingStrictTestsAndTheDepthEarlyOut) {
    // The small quad lies wholly in the large one's shadow.
    ASSERT_GE(Load(CofFile{{FacingQuad(-0.5f, 0.5f, -0.5f, 0.5f, -5), FacingQuad(-2, 2, -2, 2, 0)}}), 0);
    ASSERT_TRUE(set_->Build(camera_));
    // At z = -5 the large quad's shadow has half width 2 x 15 / 10 = 3, against 0.5 for the small
    // quad. The hidden quad is dropped from the active list although it comes first in the file.
    ASSERT_EQ(set_->m_activeCount, 1u);
    EXPECT_EQ(set_->m_active[0].element, &set_->m_elements[1]);
    EXPECT_FLOAT_EQ(set_->m_active[0].depthKey, 9.0f) << "10 from the eye, 1 past the near plane";
    const Vector4& plane = set_->m_active[0].plane;
    EXPECT_EQ(plane.z, -1.0f) << "the hidden side is positive";

    // The plane is (0, 0, -1, 0), so a centre at z = -0.5 has distance 0.5, which must exceed the
    // radius: 0.5 fails and 0.49 passes. The sphere at x = 6 fails on the sides, as the shadow
    // ends at x = 4 there.
    struct Case {
        S_SPHERE sphere;
        bool occluded;
        const char* what;
    } const cases[] = {
        {{{0, 0, -10, 1}, 0.5f}, true, "behind the middle"},
        {{{0, 0, -0.5f, 1}, 0.5f}, false, "touching the quad's plane: strict"},
        {{{0, 0, -0.5f, 1}, 0.49f}, true, "just clear of it"},
        {{{6, 0, -10, 1}, 0.5f}, false, "beside the shadow"},
        {{{1.5f, 0, -1, 1}, 1.0f}, false, "across a side plane"},
        {{{0, 0, 5, 1}, 0.5f}, false, "in front: nearer than every occluder"},
    };
    for (const Case& c : cases) EXPECT_EQ(set_->IsSphereOccluded(c.sphere), c.occluded) << c.what;

    // The box is given as its maximum corner, then its minimum. Its nearest face decides: z = -3
    // is clear of the plane, while z = 0 in the next check has distance 0 and fails the strict
    // test.
    EXPECT_TRUE(set_->IsBoxOccluded(S_AABB{{0.5f, 0.5f, -3, 0}, {-0.5f, -0.5f, -4, 0}}));
    EXPECT_FALSE(set_->IsBoxOccluded(S_AABB{{0.5f, 0.5f, 0, 0}, {-0.5f, -0.5f, -4, 0}})) << "touching the plane";
    EXPECT_TRUE(set_->IsOrientedBoxOccluded(
        S_ORIENTED_BOX{{0, 0, -3, 1}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {0.5f, 0.5f, 0.5f, 0}}));
    EXPECT_TRUE(set_->IsCapsuleOccluded(S_CAPSULE{{0, 0, -5, 1}, {0, 1, 0, 0}, 0.5f, 0.25f}));
    // The third value is half the length: along z the near end lies at -5 + 4.9 = -0.1, only 0.1
    // behind the plane and less than the radius of 0.25.
    EXPECT_FALSE(set_->IsCapsuleOccluded(S_CAPSULE{{0, 0, -5, 1}, {0, 0, 1, 0}, 4.9f, 0.25f}))
        << "one end within a radius of the plane";
}

TEST_F(OccluderSet, AnUnchangedCameraKeepsTheLastBuild) {
    ASSERT_GE(Load(CofFile{{FacingQuad(-2, 2, -2, 2, 0)}}), 0);
    set_->Build(camera_);
    // The false key is a marker: a rebuild would overwrite it with 9, so its survival shows that
    // the second Build did no work.
    set_->m_active[0].depthKey = 123;
    set_->Build(camera_);
    EXPECT_EQ(set_->m_active[0].depthKey, 123.0f);
    camera_.SetEye({0, 0, 11, 1});
    // The moved eye takes effect through Update, which runs before Build. One unit further back
    // raises the key from 9 to 10.
    camera_.Update(false, false);
    set_->Build(camera_);
    EXPECT_FLOAT_EQ(set_->m_active[0].depthKey, 10.0f);
}

TEST_F(OccluderSet, EdgeOnQuadsAndSidesOutsideTheView) {
    // The eye lies in the plane x = 0 of this quad: seen as from the front, its plane
    // (1, 0, 0, 0) from the first three corners is negated.
    const float a[3] = {0, 1, -1}, b[3] = {0, -1, -1}, c[3] = {0, -1, -3}, d[3] = {0, 1, -3};
    ASSERT_GE(Load(CofFile{{fixtures::MakeCofQuad(a, b, c, d)}}), 0);
    set_->Build(camera_);
    ASSERT_EQ(set_->m_activeCount, 1u);
    EXPECT_EQ(set_->m_active[0].plane.x, -1.0f);
    EXPECT_EQ(set_->m_active[0].plane.y, 0.0f);
    // Each view gets a new set, so m_active[0] can only be the quad loaded for it. The last set is
    // left to TearDown.
    set_->Release();

    // Left edge far outside the view's left plane: the left plane copies the right one.
    // Both edges outside: both are disabled. Top and bottom stay.
    set_ = COccluder::Create(4, &heap_);
    ASSERT_GE(Load(CofFile{{FacingQuad(-100, 0.5f, -1, 1, 0)}}), 0);
    set_->Build(camera_);
    const S_OCCLUDER_ACTIVE& left = set_->m_active[0];
    EXPECT_LT(left.sides[1].x, 0.0f) << "the right plane's normal points along -s";
    EXPECT_EQ(std::memcmp(&left.sides[0], &left.sides[1], sizeof(Vector4)), 0);
    // The unit normal of the plane through the eye and the edge y = 1 has y = -10 / sqrt(101),
    // about -0.995, which lies between the two bounds.
    EXPECT_GT(left.sides[2].y, -1.01f);
    EXPECT_LT(left.sides[2].y, 0.0f) << "the top plane's normal points along -u";
    set_->Release();

    set_ = COccluder::Create(4, &heap_);
    ASSERT_GE(Load(CofFile{{FacingQuad(-100, 100, -1, 1, 0)}}), 0);
    set_->Build(camera_);
    const S_OCCLUDER_ACTIVE& wide = set_->m_active[0];
    // With no normal and the largest finite float as w, a disabled side gives a huge positive
    // distance, so it rejects no shape.
    EXPECT_EQ(wide.sides[0].w, 3.4028235e38f);
    EXPECT_EQ(wide.sides[1].w, 3.4028235e38f);
    EXPECT_EQ(wide.sides[0].x, 0.0f);
    EXPECT_NE(wide.sides[2].y, 0.0f);
    // Corner fields follow the planes: top-left is the corner at (-100, 1).
    const Vector4& tl = wide.element->corners[COccluder::Corner(wide.cornerBits, 0)];
    EXPECT_EQ(tl.x, -100.0f);
    EXPECT_EQ(tl.y, 1.0f);
    // The sphere is 5 behind the quad's plane, and at depth 15 the top and bottom planes are 1.5
    // from the axis, so the sides still in force all pass.
    EXPECT_TRUE(set_->IsSphereOccluded(S_SPHERE{{50, 0, -5, 1}, 0.1f}));
}

// --- a brute-force oracle: rays from the eye to points of the shape ---

bool SegmentHitsTriangle(const Vector4& from, const Vector4& to, const Vector4& a, const Vector4& b,
                         const Vector4& c) {
    // Double precision and a small tolerance: a ray grazing an edge counts as blocked, so
    // only a clearly visible point fails the test.
    const double d[3] = {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
    const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    // Solves from + t d = a + u e1 + v e2 by Cramer's rule. The determinant nears zero when the
    // segment runs parallel to the triangle, which then counts as no hit.
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (std::fabs(det) < 1e-12) return false;
    const double s[3] = {double(from.x) - a.x, double(from.y) - a.y, double(from.z) - a.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    constexpr double kEps = 1e-4;
    // u, v and their sum keep the hit inside the triangle; t between 0 and 1 keeps it between eye
    // and sample, so a quad beyond the sample blocks nothing.
    return u >= -kEps && v >= -kEps && u + v <= 1 + kEps && t > -kEps && t < 1 + kEps;
}

TEST(OccluderOracle, NeverOccludedWithASampleInView) {
    std::vector<std::uint8_t> memory(4u << 20);
    CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    // The fixed seed repeats the same scenes on each run, so a reported scene number can be found
    // again.
    std::mt19937 rng(76);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int occludedShapes = 0;
    // 400 scenes of up to 6 quads and 40 spheres each: a wrong side plane, relabelling
    // or hiding shows as a visible sample in well under a hundred scenes.
    for (int scene = 0; scene < 400; ++scene) {
        COccluder* set = COccluder::Create(8, &heap);
        CofFile file;
        const int quads = 1 + scene % 6;
        for (int q = 0; q < quads; ++q) {
            // A random rectangle: centre, two perpendicular half axes.
            const Vector4 centre{unit(rng) * 6, unit(rng) * 3, unit(rng) * 6, 1};
            Vector4 ax{unit(rng), unit(rng) * 0.3f, unit(rng), 0};
            // The small addend prevents a division by zero and leaves the axis slightly shorter
            // than one.
            const float al = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z) + 1e-3f;
            ax = {ax.x / al, ax.y / al, ax.z / al, 0};
            // This is the up vector with its part along ax removed, so it is perpendicular to ax
            // whatever the length of ax.
            Vector4 ay{-ax.y * ax.x, ax.x * ax.x + ax.z * ax.z, -ax.y * ax.z, 0};
            const float yl = std::sqrt(ay.x * ay.x + ay.y * ay.y + ay.z * ay.z);
            ay = {ay.x / yl, ay.y / yl, ay.z / yl, 0};
            const float w = 1 + 3 * std::fabs(unit(rng)), h = 1 + 3 * std::fabs(unit(rng));
            const float sx[4] = {-w, -w, w, w}, sy[4] = {h, -h, -h, h};
            CofQuad quad{};
            for (int k = 0; k < 4; ++k) {
                quad.corners[k] = {centre.x + sx[k] * ax.x + sy[k] * ay.x, centre.y + sx[k] * ax.y + sy[k] * ay.y,
                                   centre.z + sx[k] * ax.z + sy[k] * ay.z, 1};
            }
            file.quads.push_back(quad);
        }
        const fixtures::Bytes bytes = fixtures::WriteCof(file);
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        ASSERT_GE(set->Load(&stream), 0);
        CCamera camera;
        camera.flags = scene % 5 == 0 ? S_CAMERA::kReversedDepth : 0;
        // The eye's z is at least 12, while a quad reaches at most 6 + sqrt(32), about 11.7, even
        // with both half axes at 4. No quad can touch the eye or lie behind it; wider ranges would
        // have to keep that gap.
        camera.Set({unit(rng) * 4, 1 + unit(rng) * 2, 16 + unit(rng) * 4, 1}, {unit(rng), unit(rng), 0, 1},
                   {0, 1, 0, 0}, unit(rng) * 0.3f, 1.0f, 0.5f, 200, 1.5f, 0);
        set->Build(camera);
        for (int s = 0; s < 40; ++s) {
            const S_SPHERE sphere{{unit(rng) * 8, unit(rng) * 4, -8 + unit(rng) * 8, 1}, 0.2f + std::fabs(unit(rng))};
            // Only the answer "occluded" is checked. Calling a hidden sphere visible is allowed,
            // and the count after the loop guards against a set that never hides anything.
            if (!set->IsSphereOccluded(sphere)) continue;
            ++occludedShapes;
            std::vector<Vector4> samples{sphere.centre};
            for (int k = 0; k < 64; ++k) {
                Vector4 d{unit(rng), unit(rng), unit(rng), 0};
                const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + 1e-6f;
                // Samples sit just inside the surface, so rounding does not push them outside the
                // sphere.
                const float r = sphere.radius * 0.999f / l;
                samples.push_back({sphere.centre.x + d.x * r, sphere.centre.y + d.y * r, sphere.centre.z + d.z * r, 1});
            }
            for (const Vector4& p : samples) {
                // Side planes beyond the view are replaced or disabled, so an occluded shape may
                // stick out of the shadow where the camera cannot see. Samples there prove
                // nothing.
                if (!IsPointInFrustum(set->m_frustum, p)) continue;
                bool blocked = false;
                // One quad in the way is enough, and it need not be the one that hid the sphere.
                // Each quad is tested as two triangles sharing the diagonal from corner 0 to
                // corner 2.
                for (const CofQuad& q : file.quads) {
                    Vector4 c[4];
                    for (int k = 0; k < 4; ++k) c[k] = {q.corners[k][0], q.corners[k][1], q.corners[k][2], 1};
                    blocked = blocked || SegmentHitsTriangle(camera.eye, p, c[0], c[1], c[2]) ||
                              SegmentHitsTriangle(camera.eye, p, c[2], c[3], c[0]);
                }
                ASSERT_TRUE(blocked) << "scene " << scene << " sphere " << s << ": a visible point of an occluded sphere";
            }
        }
        set->Release();
    }
    EXPECT_GT(occludedShapes, 200) << "the scenes must really occlude";
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

} // namespace
