// Queries of the model-resource and motion tables: body settings, the resource-id
// numbering and the motion category lookup.
#include "game/data/ModelResourceFixData.h"
#include "game/data/MotionFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tabletest;

constexpr float kRad = 3.14159265f / 180.0f;

CBodyModelResourceData Body(std::int16_t id) {
    CBodyModelResourceData b;
    b.Reset();
    b.id = id;
    return b;
}

TEST(BodyModel, BoundedQueriesAnswerTheirNoneValues) {
    CBodyModelResourceData b = Body(1);
    b.resourceSlots[21] = 7;
    b.partsModelIds[9] = 12;
    EXPECT_TRUE(b.HasResourceSlot(21));
    EXPECT_EQ(b.GetResourceSlot(21), 7);
    // Slot 21 and parts model 9 are the last ones. One step further answers the none value, 0 for
    // a slot and -1 for a parts model.
    EXPECT_FALSE(b.HasResourceSlot(0));
    EXPECT_FALSE(b.HasResourceSlot(22));
    EXPECT_EQ(b.GetResourceSlot(22), 0);
    EXPECT_EQ(b.GetPartsModelId(9), 12);
    EXPECT_EQ(b.GetPartsModelId(10), -1);
    EXPECT_FALSE(b.HasEyelidJoints());
    // Joint number 0 is a real joint, so setting one of the eyelid joints to 0 is enough to count
    // as having them.
    b.eyelidJoint2 = 0;
    EXPECT_TRUE(b.HasEyelidJoints());
}

TEST(BodyModel, OffsetVectorPointsDownZForZeroAngles) {
    CBodyModelResourceData b = Body(1);
    EXPECT_FALSE(b.HasOffsetVector());
    // Angles are in tenths of a degree, so the 900 used below is a quarter turn. w stays 0 because
    // the result is a direction, not a position.
    b.offsetLength = 100;
    const Vector4 v = b.GetOffsetVector();
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, -100.0f);
    EXPECT_FLOAT_EQ(v.w, 0.0f);
    b.offsetAngleA = 900; // 90 degrees turns it to -x
    const Vector4 side = b.GetOffsetVector();
    EXPECT_NEAR(side.x, -100.0f, 1e-2f);
    EXPECT_NEAR(side.z, 0.0f, 1e-2f);
}

TEST(BodyModel, EyelidAndEyeTraceSettings) {
    CBodyModelResourceData b = Body(1);
    b.eyelidRotation1[0] = 4500;
    b.eyelidRotation1[2] = -9000;
    const Quaternion none = b.GetEyelidRotation1(0.0f);
    EXPECT_NEAR(none.x, 0.0f, 1e-6f);
    EXPECT_NEAR(none.y, 0.0f, 1e-6f);
    EXPECT_NEAR(none.z, 0.0f, 1e-6f);
    EXPECT_NEAR(none.w, 1.0f, 1e-6f);
    const Quaternion half = b.GetEyelidRotation1(1.0f);
    EXPECT_NEAR(half.x * half.x + half.y * half.y + half.z * half.z + half.w * half.w, 1.0f, 1e-4f);
    // w is the cosine of half the turn, so a value under 0.99 means a turn of more than about 16
    // degrees: the stored angles were really applied.
    EXPECT_LT(half.w, 0.99f);

    // Offsets are stored in hundredths, 250 / 100 = 2.5, and come back as a point with w 1.
    b.eyelidOffset2[1] = 250;
    EXPECT_FLOAT_EQ(b.GetEyelidOffset2().y, 2.5f);
    EXPECT_FLOAT_EQ(b.GetEyelidOffset2().w, 1.0f);

    b.eyeTraceJoint1 = 6;
    // Four different limits make the order visible: each pair comes back swapped, so 10, 20, 30,
    // 40 degrees become 20, 10, 40, 30, in radians.
    const std::int16_t limits[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) b.eyeTraceLimits1[i] = limits[i];
    std::int32_t joint = 0;
    float radians[4];
    b.GetEyeTraceLimits1(&joint, radians);
    EXPECT_EQ(joint, 6);
    EXPECT_NEAR(radians[0], 20 * kRad, 1e-6f);
    EXPECT_NEAR(radians[1], 10 * kRad, 1e-6f);
    EXPECT_NEAR(radians[2], 40 * kRad, 1e-6f);
    EXPECT_NEAR(radians[3], 30 * kRad, 1e-6f);
}

class ModelResources : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllBodyModelResourceData::Create();
        CAllPartsModelResourceData::Create();
        CAllWeaponModelResourceData::Create();
        CAllItemModelResourceData::Create();
    }
    void TearDown() override {
        CAllBodyModelResourceData::Destroy();
        CAllPartsModelResourceData::Destroy();
        CAllWeaponModelResourceData::Destroy();
        CAllItemModelResourceData::Destroy();
    }
    template <class Table>
    static void LoadModel(std::int16_t id, std::int16_t first, std::int16_t second) {
        fixtures::ByteWriter w;
        // The first three words are the id and the two model references. A failing ASSERT leaves
        // only this helper, so the calling test carries on after it.
        w.I16(id).I16(first).I16(second).U16(0).U8(0).U8(0).U8(0xFF).U8(0);
        ASSERT_TRUE(ReadInto(*Table::GetInstance(), w.Take()));
    }
};

TEST_F(ModelResources, ResourceIdsResolveAcrossTheFourTables) {
    CBodyModelResourceData body = Body(50);
    body.firstModelRef = 40;
    body.secondModelRef = 41;
    ASSERT_TRUE(ReadInto(*CAllBodyModelResourceData::GetInstance(), WriteRecord(body)));
    LoadModel<CAllPartsModelResourceData>(399, 5, 6);
    LoadModel<CAllWeaponModelResourceData>(3, 8, 9);
    LoadModel<CAllItemModelResourceData>(2, 1, 4);

    struct Case {
        std::int32_t resource, first, second;
    };
    // The range of an id picks the table, and the start of the range comes off before the lookup.
    // 699 - 300 is parts record 399; its first reference 5 becomes 305 while the second stays 6.
    // 703 is weapon 3 and 1102 is item 2, with 700 and 1100 added back to both references. 1250 is
    // body 50 again, where 1200 + 40 answers both queries and the second reference 41 is not used.
    const Case cases[] = {
        {50, 40, 41},      {1250, 1240, 1240}, {699, 305, 6},  {703, 708, 709},
        {1102, 1101, 1104}, {51, -1, -1},       {1500, -1, -1}, {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFirstRegistrationId(c.resource), c.first) << c.resource;
        EXPECT_EQ(GetSecondRegistrationId(c.resource), c.second) << c.resource;
    }
    EXPECT_EQ(FindModelResource(1250).body, CAllBodyModelResourceData::GetInstance()->GetById(50));

    // A parts record with id 400 is past the table.
    LoadModel<CAllPartsModelResourceData>(400, 0, 0);
    // Zero shows two things: record 400 was refused, and the read had dropped record 399 loaded
    // earlier.
    EXPECT_EQ(CAllPartsModelResourceData::GetInstance()->GetCount(), 0);
}

TEST(ModelResource, PackageFilesOfDownloadableRanges) {
    // The ordinary rule is id + 806, as in 549 + 806 = 1355. Three ranges leave it and share one
    // run of files: 250 to 299 take 7009 to 7058, 550 to 699 take 7059 to 7208, and 1000 to 1099
    // take 7209 to 7308.
    const std::int32_t cases[][2] = {{0, 806}, {249, 1055}, {250, 7009}, {299, 7058}, {549, 1355},
                                     {550, 7059}, {699, 7208}, {1000, 7209}, {1099, 7308}, {1499, 2305}, {1500, -1}};
    for (const auto& c : cases) EXPECT_EQ(GetModelPackageFileId(c[0]), c[1]) << c[0];
}

class MotionTables : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CMaleMotionDefData::Create();
        CFemaleMotionDefData::Create();
    }
    void TearDown() override {
        CMaleMotionDefData::Destroy();
        CFemaleMotionDefData::Destroy();
    }
    // Rows whose cell c holds row x 100 + c.
    template <class Table>
    static void LoadRows(std::int16_t n, std::int16_t base) {
        // The base keeps the two tables apart: 5019 can only be female row 0, cell 19.
        fixtures::ByteWriter w;
        for (std::int16_t row = 0; row < n; ++row)
            for (std::int16_t c = 0; c < 20; ++c) w.I16(static_cast<std::int16_t>(base + row * 100 + c));
        ASSERT_TRUE(ReadInto(*Table::GetInstance(), w.Take()));
    }
};

TEST_F(MotionTables, CategoryByPositionWithMaleAndFemaleTables) {
    LoadRows<CMaleMotionDefData>(3, 0);
    LoadRows<CFemaleMotionDefData>(1, 5000);
    EXPECT_EQ(GetMotionCategory(0, 2, 7), 207);
    EXPECT_EQ(GetMotionCategory(0, 3, 7), -1); // default row
    // Looking up id 0 gives the last row read and not row 0, so categories have to be found by
    // position.
    EXPECT_EQ(CMaleMotionDefData::GetInstance()->GetById(0), CMaleMotionDefData::GetInstance()->GetByIndex(2));
    EXPECT_EQ(GetMotionCategory(3, 0, 19), 5019);
    EXPECT_EQ(GetMotionCategory(5, 0, 0), -1);
    EXPECT_EQ(GetMotionCategory(1, 0, 20), -1);
    EXPECT_EQ(GetMotionCategory(0, 30, 0), -1);
    // TearDown destroys the male table a second time, so Destroy has to accept a table that is
    // already gone.
    CMaleMotionDefData::Destroy();
    EXPECT_EQ(GetMotionCategory(0, 0, 0), -1);
}

TEST(UnitMotion, ValueAIsClampedAndScaledByTheBonus) {
    CUnitMotionData m;
    m.Reset();
    m.valueA = 12000;
    EXPECT_EQ(m.GetValueA(), 9999);
    m.valueA = 100;
    EXPECT_EQ(m.GetValueA(20), 120);
    // A bonus this low would take the value below zero, and it stops at 0.
    EXPECT_EQ(m.GetValueA(-150), 0);
    m.valueA = -5;
    m.valueB = -7;
    m.valueC = 10001;
    EXPECT_EQ(m.GetValueA(), 0);
    // The negative B comes back as stored, whereas the negative A is raised to 0.
    EXPECT_EQ(m.GetValueB(), -7);
    EXPECT_EQ(m.GetValueC(), 9999);
}

} // namespace
