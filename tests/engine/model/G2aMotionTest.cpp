// The motion file reader and its sampling: packed coefficient words, 16.16 time, the
// key search at the ends and on keys, header versions, and one refusal per check.
#include "tests/engine/model/ModelRig.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using fixtures::G2aConstant;
using fixtures::G2aCubic;
using fixtures::G2aMotion;
using fixtures::G2aTrack;

class G2aMotionFile : public ModelRig {};

TEST(G2aWords, ExponentScalesTheTwentyBitComponents) {
    // The top 4 bits hold the exponent e, followed by x, y and z in 20 bits each, with z lowest. A
    // field counts steps of 2^(e - 15), so z = 1 at e = 1 is 2^-14.
    const Vector4 v = fzgl::DecodeCoefficientWord((1ull << 60) | 1u);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, std::ldexp(1.0f, -14));
    // -1 in the x field at exponent 15: the sign reaches across the field.
    const Vector4 n = fzgl::DecodeCoefficientWord((15ull << 60) | (0xFFFFFull << 40));
    EXPECT_EQ(n.x, -1.0f);
    // The encoder picks the smallest exponent that holds all three components:
    // 100 needs 2^(15-e) x 100 <= 2^19 - 1, so e = 3.
    const std::uint64_t word = fixtures::EncodeG2aWord({100.0f, -0.5f, 0.0f});
    EXPECT_EQ(word >> 60, 3u);
    const Vector4 back = fzgl::DecodeCoefficientWord(word);
    // Exact equality holds because both values are whole steps at e = 3: 100 x 4096 = 409600 and
    // -0.5 x 4096 = -2048. At e = 2 the first would need 819200, above the limit of 524287.
    EXPECT_EQ(back.x, 100.0f);
    EXPECT_EQ(back.y, -0.5f);
}

TEST(G2aWords, RotationVectorsBecomeHalfAngleQuaternions) {
    // The vector's length is the angle. Half of pi gives sin = 1 along x and cos = 0 for w.
    const Quaternion q = fzgl::RotationVectorToQuaternion(Vector4{3.1415927f, 0, 0, 0});
    EXPECT_NEAR(q.x, 1.0f, 1e-5f);
    EXPECT_NEAR(q.w, 0.0f, 1e-5f);
    // Near zero, sin(a / 2) / a approaches one half, so x is simply half the input. A zero-length
    // vector has no axis to divide out, and small angles need this limit.
    const Quaternion tiny = fzgl::RotationVectorToQuaternion(Vector4{1e-6f, 0, 0, 0});
    EXPECT_EQ(tiny.x, 0.5e-6f);
    EXPECT_NEAR(tiny.w, 1.0f, 1e-6f);
}

// Joint 0: translation keys at 0 and 10 of 20 frames at 10 frames a second; joint 3:
// a scale track only.
G2aMotion TwoKeyMotion() {
    G2aMotion m;
    m.frameRate = 10.0f;
    m.frameCount = 20;
    G2aTrack translation;
    translation.kind = 1;
    translation.keyFrames = {0, 10};
    // Coefficients run from the constant term upwards, in t from 0 to 1 across the interval. Frame
    // 5 of [0, 10] is t = 0.5, so x = 1 + 10 x 0.5 = 6. The second segment runs from key 10 to the
    // end at 20, where y = 8.
    translation.segments = {G2aCubic{{{1, 2, 3}, {10, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
                            G2aCubic{{{100, 0, 0}, {0, 8, 0}, {0, 0, 0}, {0, 0, 0}}}};
    G2aTrack scale;
    scale.kind = 2;
    scale.keyFrames = {0};
    scale.segments = {G2aConstant({2, 3, 4})};
    // Entry 1 belongs to joint 3, so entry numbers and joint ids differ, and joint 1 has no entry
    // at all.
    m.joints = {{0, {translation}}, {3, {scale}}};
    return m;
}

TEST_F(G2aMotionFile, SamplesByTimeWithClampsAndKeys) {
    fzgl::CMotionData2* motion = LoadMotion(TwoKeyMotion());
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->m_refCount, 1u);
    EXPECT_EQ(motion->m_entryCount, 2u);
    const struct {
        const char* name;
        float seconds;
        Vector4 expected;
    } cases[] = {
        {"negative time is frame 0", -1.0f, {1, 2, 3, 1}},
        {"inside the first interval", 0.5f, {6, 2, 3, 1}},
        {"on a key: its segment at t = 0", 1.0f, {100, 0, 0, 1}},
        {"past the end: last segment at t = 1", 5.0f, {100, 8, 0, 1}},
        {"not a number counts as frame 0", std::numeric_limits<float>::quiet_NaN(), {1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector4 out{};
        ASSERT_TRUE(motion->SampleTranslation(&out, 0, c.seconds));
        EXPECT_FLOAT_EQ(out.x, c.expected.x);
        EXPECT_FLOAT_EQ(out.y, c.expected.y);
        EXPECT_FLOAT_EQ(out.z, c.expected.z);
        EXPECT_EQ(out.w, 1.0f);
    }
    // 20 frames in 16.16 are 1310720. The clamp has to come before the conversion, since turning a
    // float as large as 1e30 into an integer is undefined in C++.
    EXPECT_EQ(motion->TimeToFrame16(1e30f), 20u * 65536u);
    Vector4 out{};
    EXPECT_FALSE(motion->SampleTranslation(&out, 3, 0.0f)); // no translation track
    EXPECT_FALSE(motion->SampleTranslation(&out, 1, 0.0f)); // no entry
    // A transform sample without a rotation track leaves the rotation as it was.
    fzgl::S_JOINT_TRANSFORM joint{{1, 1, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}};
    // The 1 here is an entry number and not a joint id: it reaches joint 3's scale track, although
    // sampling joint 1 by id has just failed.
    motion->SampleJointTransform(&joint, 1, 0);
    EXPECT_EQ(joint.rotation.x, 0.5f);
    EXPECT_EQ(joint.scale.y, 3.0f);
    float sx = 0, sy = 0, sz = 0;
    // The entry has no rotation or translation track, and null is passed for those outputs; the
    // scale still arrives in its three separate floats.
    motion->SampleJointTracks(1, 0, nullptr, nullptr, &sx, &sy, &sz);
    EXPECT_EQ(sz, 4.0f);
    fzgl::ReleaseRefLocked(motion);
}

TEST_F(G2aMotionFile, AKeyOnTheLastFrameEvaluatesItsSegmentStart) {
    // Keys 0 and 20 of 20 frames: at the end the interval [20, 20] is empty.
    G2aMotion m = TwoKeyMotion();
    m.joints[0].tracks[0].keyFrames = {0, 20};
    fzgl::CMotionData2* motion = LoadMotion(m);
    ASSERT_NE(motion, nullptr);
    Vector4 out{};
    // At 2 seconds the frame is 20, and the usual t = (20 - 20) / (20 - 20) would be 0 / 0. The
    // expected y of 0, where t = 1 would give 8, pins t to 0.
    ASSERT_TRUE(motion->SampleTranslation(&out, 0, 2.0f));
    EXPECT_EQ(out.x, 100.0f);
    EXPECT_EQ(out.y, 0.0f);
    fzgl::ReleaseRefLocked(motion);
}

TEST_F(G2aMotionFile, HeaderVersions) {
    const struct {
        const char* version;
        bool mapped;
        std::uint32_t marker;
    } cases[] = {{"0100", false, 0}, {"0200", true, 0}, {"0300", true, 0x7FFFFFFF}, {"0400", true, 0x7FFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        G2aMotion m = TwoKeyMotion();
        m.version = c.version;
        m.mapped = c.mapped;
        // The flags are set for each version, but the check below expects them to survive in
        // "0400" alone; older headers have to give 0.
        m.flags = 0x1F;
        fzgl::CMotionData2* motion = LoadMotion(m);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->m_entryCount, 2u);
        EXPECT_EQ(motion->m_mappingMarker, c.marker);
        // The std::string makes this a comparison of text; two char pointers would compare
        // addresses.
        EXPECT_EQ(motion->m_flags, std::string(c.version) == "0400" ? 0x1Fu : 0u);
        Vector4 out{};
        EXPECT_TRUE(motion->SampleTranslation(&out, 0, 0.5f));
        EXPECT_FLOAT_EQ(out.x, 6.0f);
        fzgl::ReleaseRefLocked(motion);
    }
}

TEST_F(G2aMotionFile, EveryBadFileAnswersNullAndLeavesNothing) {
    // The frame rate rows differ in kind: a NaN fails every ordered comparison, so testing for
    // rate <= 0 does not catch it, and infinity passes as positive. A rate has to be both finite
    // and above 0.
    const struct {
        const char* name;
        std::function<void(G2aMotion&)> change;
    } cases[] = {
        {"version 0500", [](G2aMotion& m) { m.version = "0500"; }},
        {"frame rate 0", [](G2aMotion& m) { m.frameRate = 0.0f; }},
        {"negative frame rate", [](G2aMotion& m) { m.frameRate = -30.0f; }},
        {"frame rate not a number", [](G2aMotion& m) { m.frameRate = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite frame rate", [](G2aMotion& m) { m.frameRate = std::numeric_limits<float>::infinity(); }},
        {"a track header past the track block", [](G2aMotion& m) { m.trackBytes = 8; }},
        {"keys past the segments", [](G2aMotion& m) { m.segmentCount = 2; }},
        {"a track kind 3", [](G2aMotion& m) { m.joints[1].tracks[0].kind = 3; }},
        {"two tracks of one kind", [](G2aMotion& m) { m.joints[1].tracks.push_back(m.joints[1].tracks[0]); }},
        {"more entries than the file holds", [](G2aMotion& m) { m.entryCount = 40; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        G2aMotion m = TwoKeyMotion();
        c.change(m);
        EXPECT_EQ(LoadMotion(m), nullptr);
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
    }
    const fixtures::Bytes whole = fixtures::WriteG2a(TwoKeyMotion());
    // Each length from 0 to one byte short is tried, so a field that is read without a length
    // check shows up wherever it lies.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        EXPECT_EQ(LoadMotion(fixtures::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size))), nullptr)
            << size;
    }
    EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
}

} // namespace
