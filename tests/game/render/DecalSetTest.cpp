// A stage's decal set: the file's records are taken whole or refused, each decal in view
// becomes its box, kind and parameter rows, and a frame whose decals are all far draws none.
#include "game/render/DecalSet.h"

#include "tools/fixtures/DecalFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class CullNothing final : public IDecalCulling {
public:
    bool IsSphereCulled(const Vector4& centre, float) const override { return centre.x < culledBelowX; }
    float culledBelowX = -1.0e30f;
};

fixtures::DecalSpec Decal(float x, float z) {
    fixtures::DecalSpec d;
    d.centre = {x, 10.0f, z};
    return d;
}

TEST(DecalSet, AFileIsTakenWholeOrRefused) {
    const std::vector<fixtures::DecalSpec> two{Decal(0, 0), Decal(100, 0)};
    const fixtures::Bytes good = fixtures::DecalRecords(two);
    fixtures::Bytes big = fixtures::DecalRecords({}, 1025);
    big.resize(16 + 1025 * 96, 0);
    struct Case {
        const char* name;
        fixtures::Bytes item;
        bool read;
        std::uint32_t count;
    } cases[] = {
        {"two decals", good, true, 2},
        {"no decals", fixtures::DecalRecords({}), true, 0},
        {"a header cut short", fixtures::Bytes(good.begin(), good.begin() + 15), false, 0},
        {"the second record cut short", fixtures::Bytes(good.begin(), good.end() - 1), false, 0},
        {"1025 decals, more than a frame holds", big, false, 0},
    };
    for (const Case& c : cases) {
        CDecalSet set;
        ASSERT_TRUE(set.ReadRecords(good.data(), good.size()));
        EXPECT_EQ(set.ReadRecords(c.item.data(), c.item.size()), c.read) << c.name;
        EXPECT_EQ(set.GetCount(), c.count) << c.name << ": a refused file leaves no decals";
    }
    CDecalSet set;
    fixtures::Bytes file = fixtures::DecalFile(two, {fixtures::Bytes(32, 7)});
    ASSERT_TRUE(set.ReadFile(file.data(), file.size()));
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_FLOAT_EQ(set.GetRecord(1).centre.x, 100.0f);
    fixtures::Bytes junk(40, 0xFF);
    EXPECT_FALSE(set.ReadFile(junk.data(), junk.size()));
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST(DecalSet, ADecalBecomesItsBoxKindAndParameterRows) {
    fixtures::DecalSpec d = Decal(1000, 2000);
    // A quarter turn about y; the box is 2 x 4 x 6 half extents.
    d.rotation = {0.0f, std::sin(0.785398163f), 0.0f, std::cos(0.785398163f)};
    d.halfExtents = {20.0f, 40.0f, 60.0f};
    d.weights = {0.5f, 0.25f, 1.0f, 2.0f};
    d.overallWeight = 2.0f;
    d.textureIndices = {3, -1, 0, -2};
    d.angleDegrees = 60.0f;
    d.valueP = 7;
    d.valueQ = 9;
    d.kind = 5;
    const fixtures::Bytes item = fixtures::DecalRecords({d});
    CDecalSet set;
    ASSERT_TRUE(set.ReadRecords(item.data(), item.size()));
    SDecalGpuRecord gpu;
    MakeDecalGpuRecord(set.GetRecord(0), &gpu);
    EXPECT_EQ(gpu.kind, 5u);
    EXPECT_FLOAT_EQ(gpu.box[0].x, 1000.0f);
    EXPECT_FLOAT_EQ(gpu.box[4].z, 60.0f);
    // The parameter rows are the inverse's first three columns: a point p maps to
    // (p.x, p.y, p.z, 1) dotted with each row. The centre goes to the box's origin, the
    // end of its rotated z half extent to 0.5 along z.
    auto local = [&](float x, float y, float z, std::uint32_t row) {
        const Vector4& r = gpu.parameters[row];
        return x * r.x + y * r.y + z * r.z + r.w;
    };
    for (std::uint32_t row = 0; row < 3; ++row) EXPECT_NEAR(local(1000, 10, 2000, row), 0.0f, 1e-4f) << row;
    // A quarter turn about y carries the box's z axis onto world x.
    EXPECT_NEAR(local(1060, 10, 2000, 2), 0.5f, 1e-4f);
    EXPECT_NEAR(local(1060, 10, 2000, 0), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(gpu.parameters[3].x, 3.0f);
    EXPECT_FLOAT_EQ(gpu.parameters[3].w, -2.0f);
    // Weight = overall x weight where the texture is used, 0 where its index is negative.
    EXPECT_FLOAT_EQ(gpu.parameters[4].x, 1.0f);
    EXPECT_FLOAT_EQ(gpu.parameters[4].y, 0.0f);
    EXPECT_FLOAT_EQ(gpu.parameters[4].z, 2.0f);
    EXPECT_FLOAT_EQ(gpu.parameters[4].w, 0.0f);
    EXPECT_NEAR(gpu.parameters[5].x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(gpu.parameters[5].y, 7.0f);
    EXPECT_FLOAT_EQ(gpu.parameters[5].z, 9.0f);
}

TEST(DecalSet, DecalsInViewAreListedInFileOrderAndAllFarDrawNone) {
    const Vector4 eye{0, 0, 0, 1};
    std::vector<SDecalGpuRecord> out(CDecalSet::kMaxDecals);
    CullNothing culling;
    struct Case {
        const char* name;
        std::vector<float> xs;
        float culledBelowX;
        std::uint32_t listed;
        float firstX;
    } cases[] = {
        {"all in view and near", {100, 200, 300}, -1.0e30f, 3, 100},
        {"every decal beyond 8000", {8100, 9000}, -1.0e30f, 0, 0},
        {"one near among the far: all listed", {9000, 7000}, -1.0e30f, 2, 9000},
        {"the near one culled: the far ones draw none", {9000, 500}, 1000.0f, 0, 0},
        {"culled ones are skipped", {100, 2000, 3000}, 1000.0f, 2, 2000},
    };
    for (const Case& c : cases) {
        std::vector<fixtures::DecalSpec> decals;
        for (float x : c.xs) decals.push_back(Decal(x, 0));
        const fixtures::Bytes item = fixtures::DecalRecords(decals);
        CDecalSet set;
        ASSERT_TRUE(set.ReadRecords(item.data(), item.size())) << c.name;
        culling.culledBelowX = c.culledBelowX;
        EXPECT_EQ(set.CollectVisible(eye, culling, out.data()), c.listed) << c.name;
        if (c.listed > 0) {
            EXPECT_FLOAT_EQ(out[0].box[0].x, c.firstX) << c.name;
        }
    }
}

} // namespace
