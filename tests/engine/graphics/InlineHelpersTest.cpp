/*
 * Checks small math helpers and the recording calls of the graphics device. The math tests compare
 * results with fixed values or with properties that must hold for random input. The recorder tests
 * set the kick countdown or remember the write position, make a call, and then look at the words
 * written, the countdown and the ring head. State carries over from call to call inside a test, so
 * the order of the calls is part of what is checked.
 */
#include "engine/graphics/InlineMath.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <cmath>
#include <random>

namespace gfxtest {
namespace {

using namespace fzgl;

// A vector has endless perpendicular unit vectors, so the table pins down which one is returned.
// For (0, 3, 4) the length is 5 and the result is (0, 4/5, -3/5); its dot product with the input
// is 2.4 - 2.4 = 0.
TEST(InlineMath, PerpendicularUnitIsUnitAndOrthogonal) {
    const struct {
        Vector4 in, out;
    } axes[] = {{{1, 0, 0, 0}, {0, -1, 0, 0}}, {{0, 1, 0, 0}, {0, 0, -1, 0}}, {{0, 0, 1, 0}, {-1, 0, 0, 0}},
                {{0, 3, 4, 0}, {0, 0.8f, -0.6f, 0}}};
    for (const auto& c : axes) {
        const Vector4 r = PerpendicularUnit(c.in);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
        EXPECT_FLOAT_EQ(r.z, c.out.z);
        EXPECT_EQ(r.w, 0.0f);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    for (int i = 0; i < 1000; ++i) {
        const Vector4 v = {value(random), value(random), value(random), value(random)};
        const Vector4 r = PerpendicularUnit(v);
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z, 1.0f, 1e-5f);
        // The rounding error of the dot product grows with the input, which can be about 173 long
        // here, so it is divided by the length before the fixed tolerance applies.
        EXPECT_NEAR((r.x * v.x + r.y * v.y + r.z * v.z) / length, 0.0f, 1e-5f);
    }
}

TEST(InlineMath, BoxTestIsStrictAndMatricesAreLaidOutByRows) {
    const Vector4 e = {1, 2, 3, 0};
    // The w of 9 lies outside the box's w of 0, yet the point counts as inside: only x, y and z
    // are tested. A coordinate equal to the extent is outside on either side.
    EXPECT_TRUE(IsWithinBox({0.99f, -1.99f, 2.99f, 9}, e));
    EXPECT_FALSE(IsWithinBox({1, 0, 0, 0}, e));
    EXPECT_FALSE(IsWithinBox({0, -2, 0, 0}, e));
    EXPECT_FALSE(IsWithinBox({0, 0, 3, 0}, e));
    const Vector4 rows[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    Matrix44 t;
    Matrix44TransposeRows(&t, rows);
    // Element [i][j] comes from component i of row j: [0][1] is the x of row 1, which is 5, and
    // [2][3] is the z of row 3, which is 15.
    EXPECT_EQ(t.m[0][1], 5.0f);
    EXPECT_EQ(t.m[3][0], 4.0f);
    EXPECT_EQ(t.m[2][3], 15.0f);
    Matrix44 s;
    Matrix44Scale(&s, {2, 3, 4, 9});
    // The diagonal is 2, 3, 4 and 1. The 9 passed as w is not used, or the sum would be 18.
    EXPECT_EQ(s.m[0][0] + s.m[1][1] + s.m[2][2] + s.m[3][3], 10.0f);
    EXPECT_EQ(s.m[0][1] + s.m[3][0], 0.0f);
    EXPECT_EQ(kIdentityQuaternion.w, 1.0f);
}

using InlineRecorders = GfxFixture;

TEST_F(InlineRecorders, CountdownKicksOnlyWhenItReachesZero) {
    // Two counted commands are left: EndCommand takes the countdown to 1 without a kick, and the
    // line takes it to 0, which moves the ring head and reloads the countdown.
    gfx->m_kickCountdown = 2;
    gfx->EndCommand();
    EXPECT_EQ(gfx->m_kickCountdown, 1);
    EXPECT_EQ(gfx->m_ringHead.load(), 0u);
    gfx->DrawLine2D(0, 0, 1, 1, 0, 0); // the line is a counted command
    EXPECT_EQ(gfx->m_ringHead.load(), 1u);
    EXPECT_EQ(gfx->m_kickCountdown, 32) << "reloaded from the kick interval";
}

TEST_F(InlineRecorders, ComputeProgramOnChangeAndADispatchCountsTowardTheKick) {
    // A made-up address will do because only its bits are compared and recorded. Its halves
    // differ, 0x123 above and 0x456789A0 below, so swapped words would show.
    auto* program = reinterpret_cast<CDX11HLComputeShader*>(std::uintptr_t{0x123456789A0});
    const std::uint32_t* from = gfx->m_write;
    gfx->SetComputeProgram(program);
    gfx->SetComputeProgram(program);
    std::vector<DecodedCommand> words = RecordedSince(from);
    ASSERT_EQ(words.size(), 1u) << "the same program twice records once";
    EXPECT_EQ(words[0].words[0], 0x12u);
    EXPECT_EQ(words[0].Operand64(1), std::uint64_t{0x123456789A0});
    EXPECT_EQ(words[0].words[1], 0x456789A0u) << "low half first";

    gfx->m_kickCountdown = 2;
    from = gfx->m_write;
    gfx->RecordDispatch(3, 4, 5);
    words = RecordedSince(from);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].words, (std::vector<std::uint32_t>{0x37u, 3u, 4u, 5u}));
    EXPECT_EQ(gfx->m_kickCountdown, 1);
    EXPECT_EQ(gfx->m_ringHead.load(), 0u);
    gfx->m_kickCountdown = 1;
    gfx->RecordDispatch(1, 1, 1);
    EXPECT_EQ(gfx->m_ringHead.load(), 1u) << "a countdown of 1 hands the segment over at once";
    EXPECT_EQ(gfx->m_kickCountdown, 32);
}

// The rows run in order against one cache, so each expectation depends on the row before it. The
// first word holds the stride from bit 24, the slot from bit 16, bit 21 for a stream that is not
// per vertex, and the command 0x28. Stride 28 in slot 1 gives 0x1C010028. Changing only the
// offset, the stride or the stream is enough to record again, and a null stream is recorded too.
TEST_F(InlineRecorders, VertexStreamWordsAndTheirCache) {
    CDX11VertexStream vertices, instances;
    instances.m_perVertex = 0;
    const struct {
        std::uint32_t slot;
        CDX11VertexStream* stream;
        std::uint32_t stride, offset;
        std::size_t words; // 0 when the cache already holds the binding
        std::uint32_t word;
    } steps[] = {
        {1, &vertices, 28, 0, 4, (28u << 24) | (1u << 16) | 0x28u},
        {1, &vertices, 28, 0, 0, 0},
        {1, &vertices, 28, 56, 4, (28u << 24) | (1u << 16) | 0x28u},
        {1, &vertices, 36, 56, 4, (36u << 24) | (1u << 16) | 0x28u},
        {33, &instances, 16, 0, 4, (16u << 24) | (1u << 21) | (1u << 16) | 0x28u}, // slot wraps at 32
        {1, nullptr, 16, 0, 4, (16u << 24) | (1u << 16) | 0x28u},
    };
    for (const auto& s : steps) {
        const std::uint32_t* from = gfx->m_write;
        gfx->SetVertexStream(s.slot, s.stream, s.stride, s.offset);
        ASSERT_EQ(static_cast<std::size_t>(gfx->m_write - from), s.words) << s.stride << "/" << s.offset;
        // Nothing was written for a cached binding, so the words at the old write position are not
        // this call's.
        if (!s.words) continue;
        EXPECT_EQ(from[0], s.word);
        EXPECT_EQ(from[1], s.offset);
        EXPECT_EQ(GfxGetPointer<CDX11VertexStream>(from + 2), s.stream);
    }
}

} // namespace
} // namespace gfxtest
