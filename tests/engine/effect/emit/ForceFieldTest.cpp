/*
 * Builds force field trees by hand in a word buffer and checks how they load, reset, evaluate,
 * update and take commands. FieldRecord makes leaf records, CompositeItem wraps them in a
 * top-level item, and ForceBlock joins the parts with relative links. The usual path is to build,
 * stretch the item's size over late additions, verify, initialise, then evaluate at a point
 * through ForceAt. Parts are named by byte offset throughout, because adding one can move the
 * storage.
 */
#include "engine/effect/emit/ForceField.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/FalloffField.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/EffectValueWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fzgl {
namespace {

// A field record: header, then `params` floats from byte 32, then its size.
fixtures::Bytes FieldRecord(std::int32_t kind, std::vector<float> params) {
    fixtures::ByteWriter w;
    // Eight words make the 32-byte header: size, kind, then zeros. Eight params, for example, give
    // a size of 32 + 4 * 8 = 64.
    w.U32(static_cast<std::uint32_t>(32 + 4 * params.size())).I32(kind).U32(0).U32(0).F32(0).U32(0).U32(0).U32(0);
    for (float f : params) w.F32(f);
    return w.Take();
}

// Holds the whole block as 32-bit words, so every record starts on a 4-byte boundary. A pointer
// from At or End is good until the next Add, which may reallocate; the offset Add returns stays
// valid.
struct ForceBlock {
    std::vector<std::uint32_t> words;
    std::uint8_t* At(std::size_t at) { return reinterpret_cast<std::uint8_t*>(words.data()) + at; }
    std::uint8_t* End() { return At(words.size() * 4); }
    std::size_t Add(const fixtures::Bytes& bytes) {
        const std::size_t at = words.size() * 4;
        // Rounds up to whole words and zeroes the padding: 5 bytes take 2 words. The resize comes
        // before At, so the copy goes into the new storage.
        words.resize(words.size() + (bytes.size() + 3) / 4, 0);
        std::memcpy(At(at), bytes.data(), bytes.size());
        return at;
    }
    // A link is stored as the distance from the link word itself, not from the start of the block
    // or the record. A link at 48 to a child at 52 holds 4.
    void Link(std::size_t from, std::size_t to) { SetEffectU32(At(from), static_cast<std::uint32_t>(to - from)); }
};

// A top-level item's size counts the tree written behind it: everything added so far.
void CoverItem(ForceBlock& b, std::size_t at) { SetEffectU32(b.At(at), static_cast<std::uint32_t>(b.words.size() * 4 - at)); }

// A composite top-level item over `children`.
std::size_t CompositeItem(ForceBlock& b, const std::vector<fixtures::Bytes>& children, std::int32_t kind = 0) {
    fixtures::ByteWriter w;
    // This size covers the fixed part and the link words alone; CoverItem replaces it once the
    // children are in place.
    w.U32(static_cast<std::uint32_t>(48 + 4 * children.size())).I32(kind).U32(0).U32(0).F32(0).U32(0).U32(0).U32(0);
    // The child count lands at byte 44 and the links follow from byte 48. A composite with one
    // child is therefore 52 bytes long, which is why the tests find that child at item + 52.
    w.U32(0).U32(0).U32(0).U32(static_cast<std::uint32_t>(children.size()));
    for (std::size_t k = 0; k < children.size(); ++k) w.U32(0);
    const std::size_t at = b.Add(w.Take());
    // Add runs while the arguments are evaluated, before Link takes its address, so the link is
    // written into the storage as it stands after any reallocation.
    for (std::size_t k = 0; k < children.size(); ++k) b.Link(at + 48 + 4 * k, b.Add(children[k]));
    CoverItem(b, at);
    return at;
}

std::array<float, 4> ForceAt(const std::uint8_t* field, float x, float y, float z) {
    // The point goes in with w 1, as a position.
    const float p[4] = {x, y, z, 1};
    std::array<float, 4> out{};
    EvaluateForceField(field, out.data(), p);
    return out;
}

TEST(ForceField, KindsAtPointsOnAndOffTheirCentres) {
    SeedNoiseVectorTable(0);
    SeedNoiseValueTable(0);
    struct Case {
        const char* name;
        fixtures::Bytes field;
        std::array<float, 3> at;
        std::array<float, 4> expected;
    };
    // Centre / point at the origin (w 1), axis +y; every kind's initial values equal its
    // current ones so a reset keeps them.
    const Case cases[] = {
        {"uniform", FieldRecord(UniformField, {1, 2, 3, 0, 1, 2, 3, 0}), {5, 5, 5}, {1, 2, 3, 0}},
        {"point at its centre", FieldRecord(PointField, {0, 0, 0, 1, 0, 0, 0, 1, 1, 8, 1, 8}), {0, 0, 0}, {0, 0, 0, 0}},
        {"point off centre", FieldRecord(PointField, {0, 0, 0, 1, 0, 0, 0, 1, 1, 8, 1, 8}), {2, 0, 0}, {2, 0, 0, 0}},
        {"line", FieldRecord(LineField, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0.01f, 8, 0.01f, 8}), {2, 5, 0}, {4, 0, 0, 0}},
        {"vortex on its axis", FieldRecord(VortexField, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0.01f, 3, 0.01f, 3}),
         {0, 7, 0}, {0, 0, 0, 0}},
        {"vortex off its axis", FieldRecord(VortexField, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0.01f, 3, 0.01f, 3}),
         {1, 0, 0}, {0, 0, -3, 0}},
    };
    // The expected values show what each kind depends on. The point field at (2, 0, 0) pushes
    // along the offset, the line field at (2, 5, 0) ignores the 5 along its axis, and the vortex
    // at (1, 0, 0) pushes along -z, at right angles to both axis and offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForceBlock b;
        const std::size_t at = CompositeItem(b, {c.field});
        ASSERT_TRUE(VerifyForceFieldItem(b.At(at), b.At(0), b.End()));
        InitForceFieldItem(b.At(at));
        const auto out = ForceAt(b.At(at), c.at[0], c.at[1], c.at[2]);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[k], c.expected[k], 1e-5f) << k;
    }
    // An empty composite without a tracker gives 0.
    ForceBlock empty;
    const std::size_t none = CompositeItem(empty, {});
    ASSERT_TRUE(VerifyForceFieldItem(empty.At(none), empty.At(0), empty.End()));
    const auto zero = ForceAt(empty.At(none), 1, 2, 3);
    for (float v : zero) EXPECT_EQ(v, 0.0f);
}

// Covers the mask as a switch between the full force and exact zeros, then the reset. A uniform
// record keeps its current value at bytes 32 to 47 and its initial value at 48 to 63.
TEST(ForceField, MaskOfZeroGivesExactZeroAndResetRestoresInitialValues) {
    ForceBlock b;
    // A masked uniform field whose mask is a step point field of radius 1 at the origin.
    fixtures::Bytes masked = FieldRecord(UniformField + 10, {1, 2, 3, 4, 1, 2, 3, 4});
    const std::size_t item = CompositeItem(b, {masked});
    const std::size_t child = item + 52;
    // The mask is a 64-byte point field record with a 28-byte step falloff record directly behind
    // it.
    fixtures::ByteWriter mask;
    mask.U32(0).I32(FieldPoint).U64(0);
    for (int k = 0; k < 4; ++k) mask.F32(0);
    mask.F32(0).F32(0).F32(0).F32(1).I32(0).U32(0).U32(0).U32(0);
    mask.U32(28).I32(FalloffStep).U64(0).F32(1.0f).F32(0.0f).U32(0);
    b.Link(child + forcefield::kMask, b.Add(mask.Take()));
    // The mask was added after CompositeItem had set the size, so the item has to be stretched
    // again to take it in before it is verified.
    CoverItem(b, item);
    ASSERT_TRUE(VerifyForceFieldItem(b.At(item), b.At(0), b.End()));
    InitForceFieldItem(b.At(item));
    const auto inside = ForceAt(b.At(item), 0.5f, 0, 0);
    EXPECT_EQ(inside, (std::array<float, 4>{1, 2, 3, 4}));
    const auto outside = ForceAt(b.At(item), 5, 0, 0);
    for (float v : outside) EXPECT_EQ(v, 0.0f);
    // The current value changed by hand returns to the initial one on command 1.
    SetEffectF32(b.At(child) + 32, 9.0f);
    // Starting the composite reaches its child too: the 1 at byte 48 is copied back over the 9 at
    // byte 32.
    InitForceFieldItem(b.At(item));
    EXPECT_EQ(ForceAt(b.At(item), 0.5f, 0, 0)[0], 1.0f);
}

TEST(ForceField, ChildOperatorsReadTheParentAndTimeAdvances) {
    ForceBlock b;
    // The child's uniform x follows the parent's time (byte 16) through an expression.
    fixtures::ExpressionAssembler a;
    a.Field(forcefield::kTime);
    const std::size_t item = CompositeItem(b, {FieldRecord(UniformField, {0, 0, 0, 0, 0, 0, 0, 0})});
    const std::size_t child = item + 52;
    // Operators hang on two links: the field's operator word leads to a one-word table, and that
    // word leads to the operator. Each distance counts from its own word.
    const std::size_t table = b.Add(fixtures::Bytes(4, 0));
    // The operator writes to byte 32 of the child, the x of its current force.
    b.Link(table, b.Add(fixtures::ExpressionOperator(4, 32, a.Finish())));
    SetEffectU32(b.At(child) + forcefield::kOperatorCount, 1);
    b.Link(child + forcefield::kOperatorLinks, table);
    CoverItem(b, item);
    ASSERT_TRUE(VerifyForceFieldItem(b.At(item), b.At(0), b.End()));
    InitForceFieldItem(b.At(item));
    // The child's operator runs before the parent's time moves on, so the first update writes 0
    // and the second 0.25, although both clocks end at 0.5.
    UpdateForceFieldItem(b.At(item), 0.25f);
    UpdateForceFieldItem(b.At(item), 0.25f);
    // The second update read the parent's time after the first: 0.25.
    EXPECT_FLOAT_EQ(ForceAt(b.At(item), 0, 0, 0)[0], 0.25f);
    EXPECT_FLOAT_EQ(EffectF32(b.At(item) + forcefield::kTime), 0.5f);
    EXPECT_FLOAT_EQ(EffectF32(b.At(child) + forcefield::kTime), 0.5f);
}

TEST(ForceField, CommandSixSetsTrackerSourcesFromParameterRecords) {
    ForceBlock b;
    const std::size_t item = CompositeItem(b, {});
    const std::size_t t = b.Add(fixtures::Bytes(tracker::kBytes, 0));
    b.Link(item + forcefield::kTrackerLink, t);
    InitIdentityTracker(b.At(t));
    // All four sources start at -1, so a value found later must have come from a command.
    for (std::uint32_t field : {tracker::kSlotA, tracker::kJointA, tracker::kSlotB, tracker::kJointB})
        SetEffectU32(b.At(t) + field, 0xFFFFFFFFu);
    InstallForceFieldFamily();
    const S_PARTICLE_ITEM_FAMILY* family = GetParticleItemFamily(kForceFieldTable);
    const auto send = [&](std::uint32_t id, std::uint32_t value) {
        S_EFFECT_PARAM_VALUE record = MakeEffectParamWord(id, kParamFormatInteger, value);
        // The command takes an array of pointers to records, here an array of one.
        void* slot = &record;
        family->command(b.At(item), 6, &slot, nullptr);
    };
    struct Case {
        std::uint32_t id, value, field;
        std::int32_t want;
    } cases[] = {
        {17, 3, tracker::kSlotA, 3},   {18, 7, tracker::kJointA, 7}, {19, 11, tracker::kSlotB, 11},
        {20, 2, tracker::kJointB, 2},  {17, 12, tracker::kSlotA, 3}, // past the container's slots: kept
        {21, 5, tracker::kSlotA, 3},   // not a source id
    };
    // The cases share one tracker and their order matters: the two refused ones, slot 12 and id
    // 21, expect the 3 that the first case left in slot A.
    for (const Case& c : cases) {
        send(c.id, c.value);
        EXPECT_EQ(EffectI32(b.At(t) + c.field), c.want) << c.id << " " << c.value;
    }
    // A composite whose word at 40 is set takes no sources.
    SetEffectU32(b.At(item) + 40, 1);
    send(18, 9);
    EXPECT_EQ(EffectI32(b.At(t) + tracker::kJointA), 7);
}

// Each block here breaks one loading rule. Verification has to catch it, since starting and
// evaluating the item follow links and counts taken from the data.
TEST(ForceField, LoadRefusesWhatTheFieldsCannotRun) {
    auto refused = [](std::vector<fixtures::Bytes> children, std::int32_t kind = 0) {
        ForceBlock b;
        const std::size_t at = CompositeItem(b, children, kind);
        return !VerifyForceFieldItem(b.At(at), b.At(0), b.End());
    };
    EXPECT_TRUE(refused({FieldRecord(UniformField + 10, {1, 2, 3, 4, 1, 2, 3, 4})}));  // masked without a mask
    EXPECT_TRUE(refused({FieldRecord(PointField, {0, 0, 0, 1})}));                     // record shorter than its kind
    EXPECT_TRUE(refused({FieldRecord(20, {0, 0, 0, 0, 0, 0, 0, 0})}));                 // no such kind
    // 22 floats make a 120-byte record. The word at byte 104 is then overwritten with the integer
    // 33 as the octave count.
    fixtures::Bytes noise = FieldRecord(NoiseField, std::vector<float>(22, 1.0f));
    SetEffectU32(noise.data() + 104, 33);
    EXPECT_TRUE(refused({noise}));                                                // past the octave cap
    ForceBlock top;
    const std::size_t uniform = top.Add(FieldRecord(UniformField, {0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(VerifyForceFieldItem(top.At(uniform), top.At(0), top.End())); // top level is a composite
    // An operator on a composite may not write its links.
    ForceBlock b;
    const std::size_t item = CompositeItem(b, {});
    fixtures::ExpressionAssembler a;
    a.Constant(1.0f);
    const std::size_t table = b.Add(fixtures::Bytes(4, 0));
    // The same kind of operator is accepted on a uniform field's value; here its target is the
    // tracker link, and overwriting that would send later reads to another place.
    b.Link(table, b.Add(fixtures::ExpressionOperator(4, forcefield::kTrackerLink, a.Finish())));
    SetEffectU32(b.At(item) + forcefield::kOperatorCount, 1);
    b.Link(item + forcefield::kOperatorLinks, table);
    CoverItem(b, item);
    EXPECT_FALSE(VerifyForceFieldItem(b.At(item), b.At(0), b.End()));
    // The tree keeps inside its item's record, which the other items keep off.
    ForceBlock outside;
    // The item is verified whole first, so the later refusal comes from the changed size alone. At
    // 52 bytes it ends exactly where its child begins, though the child is still inside the block.
    const std::size_t short_ = CompositeItem(outside, {FieldRecord(UniformField, {0, 0, 0, 0, 0, 0, 0, 0})});
    ASSERT_TRUE(VerifyForceFieldItem(outside.At(short_), outside.At(0), outside.End()));
    SetEffectU32(outside.At(short_), 52);
    EXPECT_FALSE(VerifyForceFieldItem(outside.At(short_), outside.At(0), outside.End()));
    // A composite's tracker, written when it starts, may not lie over its child.
    ForceBlock tracked;
    // 60 floats make the child 272 bytes long, starting at parent + 52, where the tracker link is
    // then pointed.
    const std::size_t parent = CompositeItem(tracked, {FieldRecord(UniformField, std::vector<float>(60, 0.0f))});
    tracked.Link(parent + forcefield::kTrackerLink, parent + 52);
    EXPECT_FALSE(VerifyForceFieldItem(tracked.At(parent), tracked.At(0), tracked.End()));
}

} // namespace
} // namespace fzgl
