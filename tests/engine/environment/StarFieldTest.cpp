/*
 * Loads star files from memory through CStarField::Create, on a null graphics device and a private
 * heap, and checks what the field holds afterwards. Good files must give the vertex stream,
 * declaration, defaults and orientation, while damaged ones must give null. The fixture counts
 * heap blocks and device objects around each test, so a leak on either path fails the test at its
 * end. The maths tests at the bottom need no fixture: they call the planet and sky rotation
 * functions directly.
 */
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/StarField.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathMatrix.h"
#include "platform/gpu/GpuDevice.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/StarFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace fzgl;

namespace {

// A test that gets a field must call Release on it before it ends, because TearDown expects an
// empty heap and the device back at its starting count.
class StarFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_.resize(1u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
        // The count is taken once the device exists, so the device's own objects do not show up as
        // leaks.
        liveBefore_ = device_.gpu->LiveObjects();
    }
    void TearDown() override {
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
        EXPECT_EQ(device_.gpu->LiveObjects(), liveBefore_);
    }
    // The stream lives only for this call, so whatever the field needs later has to be read inside
    // Create. The result is null when the file is refused.
    CStarField* Load(const fixtures::Bytes& bytes) {
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return CStarField::Create(&stream, bytes.size(), nullptr, device_.gfx, &heap_);
    }
    // The second star gets a direction of its own, still of unit length: 0.36 + 0.64 = 1. The
    // others keep the writer's defaults.
    static fixtures::StarFile ThreeStars() {
        fixtures::StarFile file;
        file.stars.resize(3);
        file.stars[1].direction = {0.6f, 0.0f, 0.8f};
        return file;
    }

    // One device at a time: each test makes its own, as the shader rig does.
    fixtures::NullGraphics device_{16ull << 20};
    // The heap works inside this buffer, so the buffer is declared first and thus destroyed last.
    // Resizing it after Initialize could move the memory from under the heap.
    std::vector<std::uint8_t> memory_;
    CSafeMemoryAllocator heap_;
    int liveBefore_ = 0;
};

TEST_F(StarFieldTest, LoadsTheStarsWithTheirDeclarationAndDefaults) {
    CStarField* field = Load(fixtures::WriteStarFile(ThreeStars()));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetCount(), 3u);
    // Three stars of 20 bytes each.
    EXPECT_EQ(field->m_stream->m_size, 60u);
    ASSERT_NE(field->m_declaration, nullptr);
    S_VERTEX_ELEMENT elements[kMaxVertexElements];
    // The array has room for the largest declaration. The count is asserted because the checks
    // below index elements 1 and 2.
    ASSERT_EQ(field->m_declaration->GetElements(elements), 3u);
    EXPECT_EQ(elements[1].offset, 12);
    EXPECT_EQ(elements[1].usage, 4u);
    EXPECT_EQ(elements[2].type, 13u);
    EXPECT_EQ(elements[2].usage, 10u);
    EXPECT_EQ(field->GetScaleValue(), 1.0f);
    EXPECT_EQ(field->m_phaseSpeed, 0.5f);
    EXPECT_EQ(field->m_intensity, 1.0f);
    // The orientation of all-zero angles: the pole tilted onto the horizon.
    Matrix44 expected;
    ComputeSkyRotation(&expected, 0.0f, 0.0f, 0.0f);
    // Both matrices come from the same function and inputs, so exact equality is fair.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(field->m_orientation.m[r][c], expected.m[r][c]);
    field->Release();
}

TEST_F(StarFieldTest, RefusesDamagedFilesAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        fixtures::Bytes bytes;
    };
    std::vector<Case> cases;
    fixtures::StarFile file = ThreeStars();
    fixtures::Bytes good = fixtures::WriteStarFile(file);
    cases.push_back({"empty", {}});
    // Fifteen bytes end inside the header, before any star.
    cases.push_back({"short header", fixtures::Bytes(good.begin(), good.begin() + 15)});
    file.magic = "_DVT";
    cases.push_back({"wrong magic", fixtures::WriteStarFile(file)});
    // The file is rebuilt before each new kind of damage, so that a refusal can be put down to a
    // single fault.
    file = ThreeStars();
    file.version = "1001";
    cases.push_back({"wrong version", fixtures::WriteStarFile(file)});
    // One byte is missing from the end: 59 of the 60 that three stars need.
    cases.push_back({"short body", fixtures::Bytes(good.begin(), good.end() - 1)});
    file = ThreeStars();
    // 214,748,365 x 20 wraps to 4 in 32 bits: a stream of 4 bytes drawn as 214 million points.
    file.count = 214748365u;
    cases.push_back({"wrapped count", fixtures::WriteStarFile(file)});
    // Here the 32-bit product wraps to 4,294,967,276, just under 4 GiB, so this count goes wrong
    // at the large end where the previous one goes wrong at the small end.
    file.count = 0xFFFFFFFFu;
    cases.push_back({"largest count", fixtures::WriteStarFile(file)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.bytes), nullptr);
    }

    CByteArrayInputStream stream;
    stream.Attach(good.data(), 0, good.size());
    // Each of these calls leaves out one thing Create needs: the stream, the device, then the
    // heap. The third argument is null in the successful loads too, so it is optional.
    EXPECT_EQ(CStarField::Create(nullptr, good.size(), nullptr, device_.gfx, &heap_), nullptr);
    EXPECT_EQ(CStarField::Create(&stream, good.size(), nullptr, nullptr, &heap_), nullptr);
    EXPECT_EQ(CStarField::Create(&stream, good.size(), nullptr, device_.gfx, nullptr), nullptr);
    // The stream may hold less than the file claims: the size given is what bounds the body.
    EXPECT_EQ(CStarField::Create(&stream, good.size() - 20, nullptr, device_.gfx, &heap_), nullptr);
}

TEST_F(StarFieldTest, PhaseWrapsOnceWhenItReachesOne) {
    CStarField* field = Load(fixtures::WriteStarFile(ThreeStars()));
    ASSERT_NE(field, nullptr);
    // At the default speed of 0.5, 0.3 seconds add 0.15: 0.9 becomes 1.05 and wraps to 0.05.
    field->m_phase = 0.9f;
    field->Advance(0.3f);
    EXPECT_NEAR(field->m_phase, 0.05f, 1e-6f);
    // One second adds 0.5 and lands exactly on 1, which must already wrap to 0. These values are
    // exact in binary, so the check has no tolerance.
    field->m_phase = 0.5f;
    field->Advance(1.0f);
    EXPECT_EQ(field->m_phase, 0.0f);
    field->Release();
}

TEST(StarFieldMath, PlanetConstantsForGroundAndRaisedEyes) {
    Vector4 v;
    // x is -a, y is a squared and z is 2ab + b squared: 2000 + 100 = 2100. Raising the eye by 5
    // moves that much from b to a, so z becomes 1050 + 25 = 1075.
    PlanetConstants(&v, 100.0f, 10.0f, 0.0f); // a = 100, b = 10
    EXPECT_EQ(v.x, -100.0f);
    EXPECT_EQ(v.y, 10000.0f);
    EXPECT_EQ(v.z, 2100.0f);
    EXPECT_EQ(v.w, 0.0f);
    PlanetConstants(&v, 100.0f, 10.0f, 5.0f); // a = 105, b = 5
    EXPECT_EQ(v.x, -105.0f);
    EXPECT_EQ(v.y, 11025.0f);
    EXPECT_EQ(v.z, 1075.0f);
}

TEST(StarFieldMath, SkyRotationTiltsByLatitudeAndTurnsWithTheDay) {
    // Multiplies a row vector by the upper 3 x 3 part, so only the rotation is tested.
    auto apply = [](const Matrix44& m, float x, float y, float z) {
        return Vector4{x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0], x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1],
                       x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2], 0.0f};
    };
    Matrix44 m;
    // At the pole, at 9.7 o'clock of day fraction 0, the sky is unturned.
    ComputeSkyRotation(&m, 1.5707964f, 9.7f, 0.0f);
    Vector4 p = apply(m, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    // Day fraction 0.75 counts as -0.25: a quarter turn about y, so z goes to x.
    ComputeSkyRotation(&m, 1.5707964f, 9.7f, 0.75f);
    p = apply(m, 0.0f, 0.0f, 1.0f);
    // The absolute value leaves the direction of the turn open; the comparison with day fraction
    // 0.25 below only requires the two turns to be opposite.
    EXPECT_NEAR(std::fabs(p.x), 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    ComputeSkyRotation(&m, 1.5707964f, 9.7f, 0.25f);
    const Vector4 q = apply(m, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(q.x, -p.x, 1e-5f);
    // On the equator the pole (y) lies on the horizon.
    ComputeSkyRotation(&m, 0.0f, 9.7f, 0.0f);
    p = apply(m, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    // The pole may point along either +z or -z; only its lying flat is fixed here.
    EXPECT_NEAR(std::fabs(p.z), 1.0f, 1e-6f);
}

} // namespace
