/*
 * Builds falloff and field records byte by byte in one block and checks their values against
 * hand-worked numbers. A field record ends in its own falloff, which turns a distance into a
 * weight, while a composite links to child fields and combines their values. The usual path is to
 * add records, verify them, bind them to the owner's data and evaluate them at a point.
 * UpdateField then picks up changed owner data and ReleaseField returns a field to its unbound
 * state. The last test feeds damaged records to the verifier, which has to refuse them before
 * anything binds them.
 */
#include "engine/effect/emit/FalloffField.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/expr/EffectExpression.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace fzgl {
namespace {

// Lays out a 16-byte header with the kind at 4, then r at 16, w at 20 and one spare word.
// Expression code, when there is some, starts at 28.
fixtures::Bytes Falloff(std::int32_t kind, float r, float w, const std::vector<std::uint32_t>& code = {}) {
    fixtures::ByteWriter b;
    b.U32(0).I32(kind).U64(0).F32(r).F32(w).U32(0);
    for (std::uint32_t word : code) b.U32(word);
    return b.Take();
}

// Records are copied into one word-aligned block; links inside are self-relative.
struct FieldBlock {
    std::vector<std::uint32_t> words;
    std::uint8_t* At(std::size_t at) { return reinterpret_cast<std::uint8_t*>(words.data()) + at; }
    std::uint8_t* End() { return At(words.size() * 4); }
    // Returns an offset and not a pointer, because growing the vector can move the whole block.
    // Callers must call At again after each Add. Self-relative links survive such a move, since
    // both ends shift together. Sizes round up to whole words, so the next record starts on a
    // multiple of 4.
    std::size_t Add(const fixtures::Bytes& bytes) {
        const std::size_t at = words.size() * 4;
        words.resize(words.size() + (bytes.size() + 3) / 4, 0);
        std::memcpy(At(at), bytes.data(), bytes.size());
        return at;
    }
    // The default owner size matches the 64-byte data blocks that the tests bind to.
    bool Verify(std::size_t at, std::uint32_t ownerSize = 64) { return VerifyFieldRecord(At(at), At(0), End(), ownerSize); }
};

// The base centre sits at 32, after four zero floats, and dataOffset at 48 says where the owner
// keeps the displacement. Three padding words put the falloff at 64, which makes the record 92
// bytes with a plain falloff.
fixtures::Bytes PointFieldRecord(float x, float y, float z, std::int32_t dataOffset, const fixtures::Bytes& falloff) {
    fixtures::ByteWriter b;
    b.U32(0).I32(FieldPoint).U64(0);
    for (int k = 0; k < 4; ++k) b.F32(0.0f);
    b.F32(x).F32(y).F32(z).F32(1.0f).I32(dataOffset).U32(0).U32(0).U32(0).Raw(falloff);
    return b.Take();
}
// The reference time t0 is at 20 and the falloff at 32; the falloff's distance is how far the
// owner's time is from t0.
fixtures::Bytes TimeFieldRecord(float t0, const fixtures::Bytes& falloff) {
    fixtures::ByteWriter b;
    b.U32(0).I32(FieldTime).U64(0).F32(0.0f).F32(t0).U32(0).U32(0).Raw(falloff);
    return b.Take();
}
// A composite whose children follow it (each entry links to its child).
std::size_t CompositeRecord(FieldBlock& block, std::int32_t kind, const std::vector<fixtures::Bytes>& children) {
    fixtures::ByteWriter b;
    b.U32(0).I32(kind).U64(0).U32(static_cast<std::uint32_t>(children.size()));
    for (std::size_t k = 0; k < children.size(); ++k) b.U32(0);
    const std::size_t at = block.Add(b.Take());
    for (std::size_t k = 0; k < children.size(); ++k) {
        const std::size_t child = block.Add(children[k]);
        // A link holds the child's offset minus the link's own, so it can be written only once the
        // child has been placed. With two 92-byte point children the composite takes 28 bytes: the
        // link at 20 holds 28 - 20 = 8, and the one at 24 holds 120 - 24 = 96.
        SetEffectU32(block.At(at + 20 + 4 * k), static_cast<std::uint32_t>(child - (at + 20 + 4 * k)));
    }
    return at;
}

TEST(FalloffField, FalloffsAreOneInsideAndTheirFormulaFromTheRadiusOn) {
    struct Case {
        std::int32_t kind;
        float d, expected;
    };
    // All cases use r = 1 and w = 2. At d = 2 linear gives 1 - (2 - 1) / 2 = 0.5; at d = 3
    // exponential gives exp(-(3 - 1) / 2) and inverse gives 1 / (1 + (3 - 1) / 2) = 0.5. At d = r
    // exactly, step has already dropped to 0 while the others are still 1.
    const Case cases[] = {
        {FalloffStep, 0.99f, 1.0f},  {FalloffStep, 1.0f, 0.0f},
        {FalloffLinear, 1.0f, 1.0f}, {FalloffLinear, 2.0f, 0.5f},   {FalloffLinear, 3.0f, 0.0f},
        {FalloffExponential, 1.0f, 1.0f}, {FalloffExponential, 3.0f, std::exp(-1.0f)},
        {FalloffSmooth, 1.0f, 1.0f}, {FalloffSmooth, 2.0f, 0.5f},   {FalloffSmooth, 3.5f, 0.0f},
        {FalloffInverse, 1.0f, 1.0f}, {FalloffInverse, 3.0f, 0.5f},
    };
    for (const Case& c : cases) {
        FieldBlock block;
        const std::size_t at = block.Add(Falloff(c.kind, 1.0f, 2.0f));
        EXPECT_NEAR(EvaluateFalloff(block.At(at), c.d), c.expected, 1e-6f) << c.kind << " at " << c.d;
    }
    // The expression kind has no radius: 2 d.
    FieldBlock block;
    // The code multiplies the float at offset 0, the distance, by 0x40000000, which is 2.0f. With
    // r at 5, a kind that honoured the radius would return 1 for d = 1.5, so the expected 3 shows
    // that r is ignored.
    const std::size_t at = block.Add(Falloff(FalloffExpression, 5.0f, 0.0f, {ScalarMultiplyConstant, ScalarField, 0, 0x40000000u}));
    // The verifier takes field records, so the same expression is wrapped in a point field to have
    // it checked.
    const std::size_t point = block.Add(PointFieldRecord(0, 0, 0, 0, Falloff(FalloffExpression, 5.0f, 0.0f,
                                                                      {ScalarMultiplyConstant, ScalarField, 0, 0x40000000u})));
    ASSERT_TRUE(block.Verify(point));
    EXPECT_FLOAT_EQ(EvaluateFalloff(block.At(at), 1.5f), 3.0f);
}

TEST(FalloffField, CompositesAndThePointAndTimeFields) {
    FieldBlock block;
    // Point fields at x = 0 and x = 10 with linear falloffs r 1, w 4; a time field.
    const std::size_t product = CompositeRecord(block, FieldProduct, {PointFieldRecord(0, 0, 0, 0, Falloff(FalloffLinear, 1, 4)),
                                                                 PointFieldRecord(10, 0, 0, 0, Falloff(FalloffLinear, 1, 4))});
    const std::size_t largest = CompositeRecord(block, FieldLargest, {PointFieldRecord(0, 0, 0, 0, Falloff(FalloffLinear, 1, 4)),
                                                                 PointFieldRecord(10, 0, 0, 0, Falloff(FalloffLinear, 1, 4))});
    const std::size_t mean = CompositeRecord(block, FieldMean, {PointFieldRecord(0, 0, 0, 0, Falloff(FalloffLinear, 1, 4)),
                                                           PointFieldRecord(10, 0, 0, 0, Falloff(FalloffLinear, 1, 4))});
    const std::size_t one = CompositeRecord(block, FieldSmallest, {PointFieldRecord(0, 0, 0, 0, Falloff(FalloffLinear, 1, 4))});
    const std::size_t moving = block.Add(PointFieldRecord(0, 0, 0, 32, Falloff(FalloffStep, 1, 0)));
    const std::size_t time = block.Add(TimeFieldRecord(2.0f, Falloff(FalloffLinear, 0, 4)));
    alignas(16) std::uint8_t data[64] = {};
    SetEffectF32(data + 16, 3.0f); // the owner's time
    for (std::size_t at : {product, largest, mean, one, moving, time}) {
        ASSERT_TRUE(block.Verify(at));
        BindField(block.At(at), data);
        EXPECT_TRUE(IsFieldBound(block.At(at)));
    }
    // The distances are 3 and 7, giving 1 - (3 - 1) / 4 = 0.5 and 1 - (7 - 1) / 4 = -0.5, clamped
    // to 0. Product, largest and mean of that pair are 0, 0.5 and 0.25.
    const float p[4] = {3, 0, 0, 1}; // 0.5 from the first, 0 from the second
    EXPECT_FLOAT_EQ(EvaluateField(block.At(product), p), 0.0f);
    EXPECT_FLOAT_EQ(EvaluateField(block.At(largest), p), 0.5f);
    EXPECT_FLOAT_EQ(EvaluateField(block.At(mean), p), 0.25f);
    EXPECT_FLOAT_EQ(EvaluateField(block.At(one), p), 0.5f);
    EXPECT_FLOAT_EQ(EvaluateField(block.At(time), p), 0.75f); // 1 - |3 - 2| / 4

    // The moving point follows the owner's displacement; the others keep their base.
    const float origin[4] = {0, 0, 0, 1};
    EXPECT_FLOAT_EQ(EvaluateField(block.At(moving), origin), 1.0f);
    // Moves the centre to x = 5, beyond the step radius of 1, so the value at the origin falls
    // from 1 to 0.
    const float move[4] = {5, 0, 0, 0};
    std::memcpy(data + 32, move, 16);
    UpdateField(block.At(moving), data);
    UpdateField(block.At(product), data);
    EXPECT_FLOAT_EQ(EvaluateField(block.At(moving), origin), 0.0f);
    EXPECT_FLOAT_EQ(EvaluateField(block.At(largest), p), 0.5f);
    // The owner's data still holds the displacement of 5 at this point, so the value of 1 below
    // shows that a released field no longer follows it.
    ReleaseField(block.At(moving));
    EXPECT_FALSE(IsFieldBound(block.At(moving)));
    EXPECT_FLOAT_EQ(EvaluateField(block.At(moving), origin), 1.0f); // back at its base centre
}

TEST(FalloffField, AxisFieldWithoutDirectionUsesRowOne) {
    fixtures::ByteWriter b;
    b.U32(0).I32(FieldAxis).U64(0);
    for (int k = 0; k < 8; ++k) b.F32(9.0f); // current origin and axis, replaced at bind
    const float matrix[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 1}; // row 1 = +z, row 3 = (2, 0, 0)
    for (float f : matrix) b.F32(f);
    b.I32(0).I32(0).U32(0).U32(0).Raw(Falloff(FalloffLinear, 0, 10));
    FieldBlock block;
    const std::size_t at = block.Add(b.Take());
    ASSERT_TRUE(block.Verify(at));
    alignas(16) std::uint8_t data[64] = {};
    BindField(block.At(at), data);
    // The line x = 2 along z: (2, 3, 7) is 3 away.
    const float p[4] = {2, 3, 7, 1};
    // The falloff gives 1 - 3 / 10 = 0.7. The z of 7 runs along the axis and adds no distance.
    EXPECT_FLOAT_EQ(EvaluateField(block.At(at), p), 0.7f);
}

TEST(FalloffField, LoadRefusesWhatWouldReachOutside) {
    FieldBlock block;
    const std::size_t badKind = block.Add(PointFieldRecord(0, 0, 0, 0, Falloff(6, 1, 1)));
    const std::size_t pastOwner = block.Add(PointFieldRecord(0, 0, 0, 56, Falloff(FalloffStep, 1, 1)));
    const std::size_t badExpression = block.Add(PointFieldRecord(0, 0, 0, 0, Falloff(FalloffExpression, 1, 1, {ScalarField, 4})));
    EXPECT_FALSE(block.Verify(badKind));
    EXPECT_FALSE(block.Verify(pastOwner)); // 56 + 16 past a 64-byte owner
    EXPECT_FALSE(block.Verify(badExpression)); // the distance is one float
    fixtures::ByteWriter loop;
    // The link sits at 20, so -20 leads back to the record's start. Following it without a limit
    // would recurse for ever.
    loop.U32(0).I32(FieldProduct).U64(0).U32(1).I32(-20); // its one child is itself
    const std::size_t self = block.Add(loop.Take());
    EXPECT_FALSE(block.Verify(self));
    fixtures::ByteWriter cut;
    // Claims 1000 links but ends right after the count. The links alone would need 4000 bytes, far
    // past the end of the block.
    cut.U32(0).I32(FieldMean).U64(0).U32(1000);
    const std::size_t many = block.Add(cut.Take());
    EXPECT_FALSE(block.Verify(many));
    const std::size_t time = block.Add(TimeFieldRecord(0, Falloff(FalloffStep, 1, 1)));
    // The time is one float at offset 16, so a 16-byte owner ends just before it.
    EXPECT_FALSE(block.Verify(time, 16)); // the owner holds no time
}

} // namespace
} // namespace fzgl
