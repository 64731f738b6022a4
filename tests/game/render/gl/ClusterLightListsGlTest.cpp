// The clustered light assignment on the OpenGL backend: the default data's programs (the
// counter clear and the assignment) recorded, replayed and read back, each cluster's
// lists held against the processor's assignment, and a buffer asked for more lists than
// it holds filled to its end and no further; the decal assignment's lists the same way.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/Shader.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/HairCommands.h"
#include "game/render/ClusterLightLayout.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DecalSet.h"
#include "platform/gpu/GpuTypes.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/DataGenPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace fzgl;
namespace cl = clusterlights;
namespace cmd = fzgl::hair;

// Every test here uses this size, and the tile counts and the buffer layout follow from it through
// ScreenOf and DecalScreenOf. At this size the light layout has 960 clusters, which the overflow
// test's numbers assume.
constexpr std::uint32_t kWidth = 640, kHeight = 360;
// The list buffers are made this much longer than the layout's listEnd, so a write past the lists
// lands in memory the test owns and can read back.
constexpr std::uint32_t kGuardEntries = 64;
// As an index this is 48879, far above the 3072 lights or the 300 decals, so an entry never
// written cannot pass for a listed one.
constexpr std::uint16_t kSentinel = 0xBEEF;

// Row vectors: a point multiplies from the left, and fovY is the full vertical angle in radians.
// View z = n comes out at depth 0 and z = f at depth 1; n and f must differ.
Matrix44 Perspective(float fovY, float aspect, float n, float f) {
    Matrix44 m{};
    const float ys = 1.0f / std::tan(0.5f * fovY);
    m.m[0][0] = ys / aspect;
    m.m[1][1] = ys;
    m.m[2][2] = f / (f - n);
    // Copies view z into w for the divide, so m[3][3] has to stay at the 0 it was initialised
    // with.
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * f / (f - n);
    return m;
}

// The camera at `eye` turned by `yaw` about the vertical: world to view.
Matrix44 View(float yaw, float ex, float ey, float ez) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    Matrix44 m{};
    m.m[0][0] = c, m.m[0][2] = s, m.m[1][1] = 1.0f, m.m[2][0] = -s, m.m[2][2] = c, m.m[3][3] = 1.0f;
    // The translation is the eye carried through the rotation and negated, so the eye itself lands
    // on the origin. It reads the rotation rows, which must be filled in first.
    for (int col = 0; col < 3; ++col) m.m[3][col] = -(ex * m.m[0][col] + ey * m.m[1][col] + ez * m.m[2][col]);
    return m;
}

// One cluster's lists copied out of the entry buffer. Each index counts from 0 in its own light
// array; a spot's index is not offset by the points.
struct SLists {
    std::vector<std::uint16_t> points, spots;
};

// Fixture holding the two programs and one set of inputs. SetUp fills in the screen and camera
// part of `in`; a light test then points it at its own vectors, which must outlive both the device
// and the processor run because only raw pointers are kept.
class ClusterLightListsGl : public gltest::ReplayGlFrame {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be tested here before gfx is used.
        if (HasFatalFailure() || IsSkipped()) return;
        clear = Program("DeferredBufferClear.cs.cso");
        assign = Program("DeferredLightAssign.cs.cso");
        ASSERT_NE(clear, nullptr);
        ASSERT_NE(assign, nullptr);
        in.width = kWidth, in.height = kHeight;
        const Matrix44 projection = Perspective(1.0f, static_cast<float>(kWidth) / kHeight, 10.0f, 50000.0f);
        Matrix44InverseCopy(&in.projectionToView, &projection);
        in.worldToView = View(0.4f, 300.0f, 150.0f, -2000.0f);
        // The near and far distances must be the ones given to the projection above, or the slices
        // would divide a different depth range from the one the camera covers.
        cl::ComputeClusterZ(10.0f, 50000.0f, in.clusterZ);
    }
    void TearDown() override {
        // Either pointer is still null when SetUp stopped early, since TearDown runs even then.
        for (CDX11HLComputeShader* p : {clear, assign})
            if (p) ReleaseRefLocked(p);
        ReplayGlFrame::TearDown();
    }
    // Gives null for a name the embedded programs lack. The caller owns the reference returned and
    // has to release it.
    CDX11HLComputeShader* Program(const char* name) {
        const datagen::S_EMBEDDED_FILE* file = datagen::FindDataGenProgram(name);
        return file != nullptr ? gfx->CreateComputeShader(file->bytes, file->size) : nullptr;
    }
    // Fills the buffer's whole capacity, with zeros after the n lights. n must not exceed
    // capacity, as the copy does not check it.
    static std::vector<Vector4> Padded(const Vector4* lights, std::uint32_t n, std::uint32_t capacity) {
        std::vector<Vector4> out(capacity, Vector4{0, 0, 0, 0});
        std::copy(lights, lights + n, out.begin());
        return out;
    }

    // The programs' lists with kGuardEntries sentinels after the buffer's end.
    std::vector<std::uint16_t> AssignOnDevice() {
        const cl::SScreen s = cl::ScreenOf(in.width, in.height);
        // Starting with sentinels everywhere, not only in the guard, means a header the programs
        // never write shows up as nonsense instead of as an empty list.
        std::vector<std::uint16_t> initial(s.listEnd + kGuardEntries, kSentinel);
        const std::uint32_t zero = 0;
        const std::vector<Vector4> points = Padded(in.points, in.pointCount, cl::kPointLights);
        const std::vector<Vector4> spots = Padded(in.spots, in.spotCount, cl::kSpotLights);
        CDX11Buffer* list = gfx->CreateBuffer(initial.data(), initial.size() * 2, 32, 0,
                                              plat::kBindShaderResource | plat::kBindUnorderedAccess, false);
        CDX11Buffer* counter = gfx->CreateBuffer(&zero, 4, 24, 0, plat::kBindUnorderedAccess, false);
        CDX11Buffer* pointBuffer = gfx->CreateBuffer(points.data(), points.size() * 16, 0, 0, plat::kBindShaderResource, false);
        CDX11Buffer* spotBuffer = gfx->CreateBuffer(spots.data(), spots.size() * 16, 0, 0, plat::kBindShaderResource, false);
        std::vector<std::uint16_t> out;
        if (!list || !counter || !pointBuffer || !spotBuffer) {
            // The function returns a value, so the fatal ASSERT macros cannot be used in it.
            // Failures are recorded and an empty vector goes back, which the callers' size check
            // turns into a stop.
            ADD_FAILURE() << "buffers";
        } else {
            EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
            // The renderer's own recording of the clear and the assignment.
            cl::RecordAssignment(gfx, cl::FindAssignmentRegisters(clear, assign), {pointBuffer, spotBuffer, list, counter},
                                 in);
            gfx->EndScene(0);
            gfx->SubmitFrame(nullptr);
            EXPECT_TRUE(gfx->IsDispatcherIdle());
            // A command the replay skipped could leave the lists wrong or unwritten; this check
            // names that cause ahead of the cluster comparisons.
            EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
            void* data = nullptr;
            const std::uint32_t bytes = list->Lock(&data, 0, 0, 0);
            // Copies only when the lock yields the whole buffer, guard included; otherwise the
            // result stays empty.
            if (data != nullptr && bytes >= initial.size() * 2) {
                out.resize(initial.size());
                std::memcpy(out.data(), data, out.size() * 2);
            }
            list->Unlock();
        }
        for (CDX11Buffer* b : {list, counter, pointBuffer, spotBuffer})
            if (b) ReleaseRefLocked(b);
        return out;
    }

    static SLists ListsOf(const std::vector<std::uint16_t>& entries, std::uint32_t cluster) {
        const std::uint16_t* h = entries.data() + cluster * cl::kHeaderEntries;
        // The offset is split into two 16-bit halves, low first, and counts entries from the start
        // of the buffer, headers included. With h[0] = 4464 and h[1] = 1 it is 65536 + 4464 =
        // 70000. The points start there and the spots follow directly.
        const std::uint32_t first = h[0] | (std::uint32_t{h[1]} << 16);
        SLists lists;
        // Keeps the copies inside the buffer. An unwritten header reads as offset 0xBEEFBEEF, far
        // past the end, and so gives empty lists.
        if (first + h[2] + h[3] > entries.size()) return lists;
        lists.points.assign(entries.begin() + first, entries.begin() + first + h[2]);
        lists.spots.assign(entries.begin() + first + h[2], entries.begin() + first + h[2] + h[3]);
        return lists;
    }

    // Lights whose sphere just grazes the box may fall either way on the two processors.
    bool Marginal(std::uint32_t cluster, const Vector4& light) const {
        const cl::SScreen s = cl::ScreenOf(in.width, in.height);
        // Undoes the cluster numbering: x runs fastest, then y, then the depth slice.
        const std::uint32_t tx = cluster % s.tilesX, ty = (cluster / s.tilesX) % s.tilesY;
        const std::uint32_t slice = cluster / (s.tilesX * s.tilesY);
        // The tolerance grows with the square of the radius: 41 at radius 200 and 1001 at radius
        // 1000. The last term keeps it from vanishing for tiny lights.
        return std::fabs(cl::SphereBoxExcess(in, cl::ClusterBox(in, tx, ty, slice), light)) <
               1e-3f * light.w * light.w + 1.0f;
    }

    std::uint32_t Mismatches(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b,
                             std::uint32_t cluster, const Vector4* lights, std::uint32_t count) const {
        std::vector<std::uint16_t> only;
        // Finds the indices held by one list and not the other. Both inputs must be sorted, which
        // the tests check separately for the device's lists. An index repeated in one list only
        // also comes out here.
        std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
        std::uint32_t real = 0;
        // An index at or beyond count is a real mismatch, and the comparison comes first so that
        // lights[i] is never read for it.
        for (std::uint16_t i : only) real += i < count && Marginal(cluster, lights[i]) ? 0u : 1u;
        return real;
    }

    cl::SAssignInputs in;
    CDX11HLComputeShader* clear = nullptr;
    CDX11HLComputeShader* assign = nullptr;
};

TEST_F(ClusterLightListsGl, EveryClusterListsTheSameLightsAsTheProcessor) {
    // A fixed seed repeats the same lights on every run with a given standard library.
    std::mt19937 random(179);
    // The spread goes beyond the camera's view: a light at x = -6000, z = -1500 has a view z of
    // about -1993, behind the eye.
    std::uniform_real_distribution<float> x(-6000.0f, 6000.0f), y(-500.0f, 1500.0f), z(-1500.0f, 22000.0f),
        range(200.0f, 1500.0f);
    std::vector<Vector4> points(300), spots(100);
    // Braces evaluate their elements left to right, so the order of the draws is fixed; arguments
    // of an ordinary function call would not promise that.
    for (Vector4& p : points) p = Vector4{x(random), y(random), z(random), range(random)};
    for (Vector4& p : spots) p = Vector4{x(random), y(random), z(random), range(random)};
    // Every tenth point light is an empty one, as the effects write their dead light
    // particles: at the origin with radius -1, listed in no cluster.
    for (std::size_t i = 0; i < points.size(); i += 10) points[i] = Vector4{0.0f, 0.0f, 0.0f, -1.0f};
    in.points = points.data(), in.pointCount = 300, in.spots = spots.data(), in.spotCount = 100;

    const cl::SScreen s = cl::ScreenOf(in.width, in.height);
    std::vector<std::uint16_t> expected(s.listEnd, 0);
    const std::uint32_t used = cl::AssignOnProcessor(in, expected.data(), s.listEnd);
    ASSERT_GT(used, 1000u) << "the lights touch clusters";
    // Once lists are cut, which clusters lose entries may depend on the order they claim room in,
    // so comparing cluster by cluster needs a total below the limit.
    ASSERT_LT(used, cl::kListEntries) << "nothing is cut";
    const std::vector<std::uint16_t> got = AssignOnDevice();
    ASSERT_EQ(got.size(), s.listEnd + kGuardEntries);
    std::uint32_t nonEmpty = 0;
    for (std::uint32_t c = 0; c < s.clusters; ++c) {
        // Compares contents, never offsets, because the device may place the clusters' lists in
        // another order than the processor.
        const SLists want = ListsOf(expected, c), have = ListsOf(got, c);
        EXPECT_TRUE(std::is_sorted(have.points.begin(), have.points.end()) && std::is_sorted(have.spots.begin(), have.spots.end()))
            << "cluster " << c << " lists in index order";
        EXPECT_EQ(Mismatches(want.points, have.points, c, points.data(), 300), 0u) << "point lights of cluster " << c;
        EXPECT_EQ(Mismatches(want.spots, have.spots, c, spots.data(), 100), 0u) << "spot lights of cluster " << c;
        nonEmpty += want.points.empty() && want.spots.empty() ? 0u : 1u;
        // Tested apart from Mismatches, which could excuse an empty light as marginal. Indices 0,
        // 10, 20 and so on are the empty ones.
        for (std::uint16_t i : have.points) EXPECT_NE(i % 10, 0) << "an empty light listed in cluster " << c;
    }
    // Without this the comparisons could pass on empty lists alone; more than 120 of the 960
    // clusters must hold something.
    EXPECT_GT(nonEmpty, s.clusters / 8) << "a fair share of the clusters hold lights";
    for (std::uint32_t g = 0; g < kGuardEntries; ++g) EXPECT_EQ(got[s.listEnd + g], kSentinel);
}

TEST_F(ClusterLightListsGl, ListsAskingForMoreThanTheBufferHoldsFillItToItsEndAndNoFurther) {
    // Every light covers the whole field: each of the 960 clusters wants all 3072.
    std::vector<Vector4> points(cl::kPointLights, Vector4{0, 0, 5000, 1e6f}), spots(cl::kSpotLights, Vector4{0, 0, 5000, 1e6f});
    in.points = points.data(), in.pointCount = cl::kPointLights, in.spots = spots.data(), in.spotCount = cl::kSpotLights;
    const cl::SScreen s = cl::ScreenOf(in.width, in.height);
    const std::vector<std::uint16_t> got = AssignOnDevice();
    ASSERT_EQ(got.size(), s.listEnd + kGuardEntries);
    std::uint64_t kept = 0;
    std::uint32_t full = 0, cut = 0;
    for (std::uint32_t c = 0; c < s.clusters; ++c) {
        const std::uint16_t* h = got.data() + c * cl::kHeaderEntries;
        const std::uint32_t first = h[0] | (std::uint32_t{h[1]} << 16);
        // Holds even for a cluster left with no entries, unlike in the decal test, where an empty
        // list's offset is 0.
        ASSERT_GE(first, s.counterStart) << "cluster " << c;
        ASSERT_LE(first + h[2] + h[3], s.listEnd) << "cluster " << c;
        // A list cut among its points has no spots at all, and one that has any spot has every
        // point.
        EXPECT_TRUE(h[3] == 0 || h[2] == cl::kPointLights) << "the points are kept before the spots";
        kept += h[2] + h[3];
        full += h[2] + h[3] == cl::kPointLights + cl::kSpotLights ? 1u : 0u;
        cut += h[2] + h[3] != 0 && h[2] + h[3] != cl::kPointLights + cl::kSpotLights ? 1u : 0u;
    }
    // 1,000,000 entries: 325 whole lists of 3072 and one cut to 1600.
    EXPECT_EQ(kept, cl::kListEntries);
    // 325 x 3072 = 998,400, leaving 1,600 for the cut list and nothing for the other 634 clusters.
    // Only the totals are checked, not which clusters were served.
    EXPECT_EQ(full, 325u);
    EXPECT_EQ(cut, 1u);
    for (std::uint32_t g = 0; g < kGuardEntries; ++g) EXPECT_EQ(got[s.listEnd + g], kSentinel) << "guard entry " << g;

    // The processor cuts the same amount.
    std::vector<std::uint16_t> expected(s.listEnd, 0);
    // The return value is the amount kept, not the 960 x 3072 = 2,949,120 entries asked for.
    EXPECT_EQ(cl::AssignOnProcessor(in, expected.data(), s.listEnd), cl::kListEntries);
}

// The decal assignment over 300 turned boxes: each cluster's three-entry header (two
// clusters sharing each 32-bit word of them) names a list in the buffer, in index order,
// holding the decals whose bounding sphere touches the cluster's box as the processor
// finds them; nothing is written past the lists.
TEST_F(ClusterLightListsGl, EveryClusterListsTheSameDecalsAsTheProcessor) {
    CDX11HLComputeShader* decalAssign = Program("DeferredDecalAssign.cs.cso");
    ASSERT_NE(decalAssign, nullptr);
    constexpr std::uint32_t kCount = 300;
    std::mt19937 random(58);
    std::uniform_real_distribution<float> x(-6000.0f, 6000.0f), y(-500.0f, 1500.0f), z(-1500.0f, 22000.0f),
        half(100.0f, 700.0f), turn(-3.14159f, 3.14159f);
    // Each decal takes five rows, so decal 2 starts at row 10. The rows cover the full capacity
    // with zeros after the 300 decals, while the spheres exist only for the real ones.
    std::vector<Vector4> rows(std::size_t{cl::kDecals} * 5, Vector4{0, 0, 0, 0}), spheres(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        SDecalRecord decal{};
        decal.centre = {x(random), y(random), z(random), 1.0f};
        // A quaternion holds half the angle: a quarter turn about the vertical gives (0, 0.707, 0,
        // 0.707).
        const float a = 0.5f * turn(random);
        decal.rotation = {0.0f, std::sin(a), 0.0f, std::cos(a)};
        // Boxes are flatter in height, with a half extent of 30 to 210 against 100 to 700 on the
        // other axes.
        decal.halfExtents = {half(random), 0.3f * half(random), half(random), 0.0f};
        SDecalGpuRecord record{};
        MakeDecalGpuRecord(decal, &record);
        std::copy(record.box, record.box + 5, rows.begin() + 5 * i);
        const Vector4& h = decal.halfExtents;
        // The radius is the box's half diagonal, so the turn does not matter: half extents (200,
        // 100, 200) give 300.
        spheres[i] = {decal.centre.x, decal.centre.y, decal.centre.z, std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z)};
    }
    // The decal lists have their own layout, so the offsets and the end must come from this one
    // and not from ScreenOf.
    const cl::SScreen s = cl::DecalScreenOf(in.width, in.height);
    std::vector<std::uint16_t> initial(s.listEnd + kGuardEntries, kSentinel);
    const std::vector<std::uint32_t> kinds(cl::kDecals, 0);
    const std::uint32_t zero = 0;
    CDX11Buffer* list = gfx->CreateBuffer(initial.data(), initial.size() * 2, 32, 0,
                                          plat::kBindShaderResource | plat::kBindUnorderedAccess, false);
    CDX11Buffer* counter = gfx->CreateBuffer(&zero, 4, 24, 0, plat::kBindUnorderedAccess, false);
    CDX11Buffer* boxes = gfx->CreateBuffer(rows.data(), rows.size() * 16, 0, 0, plat::kBindShaderResource, false);
    CDX11Buffer* kindBuffer = gfx->CreateBuffer(kinds.data(), kinds.size() * 4, 24, 0, plat::kBindShaderResource, false);
    ASSERT_TRUE(list && counter && boxes && kindBuffer);
    EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    cl::RecordDecalAssignment(gfx, cl::FindDecalAssignmentRegisters(clear, decalAssign), {boxes, kindBuffer, list, counter},
                              in, kCount);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    EXPECT_TRUE(gfx->IsDispatcherIdle());
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    std::vector<std::uint16_t> got;
    void* data = nullptr;
    if (list->Lock(&data, 0, 0, 0) >= initial.size() * 2 && data != nullptr) {
        got.resize(initial.size());
        std::memcpy(got.data(), data, got.size() * 2);
    }
    list->Unlock();
    for (CDX11Buffer* b : {list, counter, boxes, kindBuffer}) ReleaseRefLocked(b);
    ReleaseRefLocked(decalAssign);
    // Comes after the releases, so a failed read back still frees the buffers and the program.
    ASSERT_EQ(got.size(), initial.size());

    std::uint32_t nonEmpty = 0;
    for (std::uint32_t c = 0; c < s.clusters; ++c) {
        // With three entries each, cluster 1's header is entries 3 to 5; its first entry shares a
        // 32-bit word with cluster 0's count, so writing one must not disturb the other.
        const std::uint16_t* h = got.data() + c * cl::kDecalHeaderEntries;
        const std::uint32_t first = h[0] | (std::uint32_t{h[1]} << 16), count = h[2];
        // An empty list takes no entries (its first entry is then 0).
        if (count != 0) {
            ASSERT_GE(first, s.counterStart) << "cluster " << c;
        }
        // Must stop the test on failure, because the copy on the next line relies on this range
        // lying inside the buffer.
        ASSERT_LE(first + count, s.listEnd) << "cluster " << c;
        const std::vector<std::uint16_t> have(got.begin() + first, got.begin() + first + count);
        EXPECT_TRUE(std::is_sorted(have.begin(), have.end())) << "cluster " << c;
        const std::uint32_t tx = c % s.tilesX, ty = (c / s.tilesX) % s.tilesY, slice = c / (s.tilesX * s.tilesY);
        const cl::SBox box = cl::ClusterBox(in, tx, ty, slice);
        std::vector<std::uint16_t> want;
        // Tests every decal against the box in ascending order, which leaves `want` sorted as
        // Mismatches requires. An excess of exactly 0 counts as touching.
        for (std::uint32_t i = 0; i < kCount; ++i)
            if (cl::SphereBoxExcess(in, box, spheres[i]) <= 0.0f) want.push_back(static_cast<std::uint16_t>(i));
        EXPECT_EQ(Mismatches(want, have, c, spheres.data(), kCount), 0u) << "decals of cluster " << c;
        nonEmpty += want.empty() ? 0u : 1u;
    }
    EXPECT_GT(nonEmpty, s.clusters / 8) << "a fair share of the clusters hold decals";
    for (std::uint32_t g = 0; g < kGuardEntries; ++g) EXPECT_EQ(got[s.listEnd + g], kSentinel) << "guard entry " << g;
}

} // namespace
