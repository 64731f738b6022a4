#include "game/action/rig/RigCurves.h"

#include "RigTestSupport.h"

#include <vector>

namespace {

// A curve held in one buffer: the header, then its keys.
struct CurveBuffer {
    std::vector<std::uint8_t> bytes;
    RtRigCurve* curve() { return reinterpret_cast<RtRigCurve*>(bytes.data()); }

    CurveBuffer(std::uint32_t extrapolation, float defaultValue, float minimum, float maximum,
                std::initializer_list<RtRigCurveKey> keys)
        : bytes(sizeof(RtRigCurve) + keys.size() * sizeof(RtRigCurveKey)) {
        RtRigCurve header{extrapolation, defaultValue, minimum, maximum, 0, static_cast<std::int32_t>(keys.size())};
        *curve() = header;
        RtRigCurveKey* out = reinterpret_cast<RtRigCurveKey*>(curve() + 1);
        for (const RtRigCurveKey& k : keys) *out++ = k;
    }
};

RtRigCurveKey RigKey(float time, std::uint32_t type, float value, float outOffset = 0, float inOffset = 0) {
    RtRigCurveKey k{};
    k.time = time;
    k.segmentType = type;
    k.value = value;
    k.outOffset = outOffset;
    k.inOffset = inOffset;
    return k;
}

float EvalCurve(RtRigCurve* curve, float t, bool* ok = nullptr) {
    float v = -777.0f;
    const bool result = RtRigEvaluateCurve(curve, &v, t);
    if (ok) *ok = result;
    return v;
}

} // namespace

TEST(RigCurves, EndsAreHeldAndSegmentsInterpolateByTheirType) {
    CurveBuffer linear(1, 0, -100, 100, {RigKey(0, 2, 1), RigKey(2, 2, 3), RigKey(4, 1, 9)});
    struct Row {
        float time, expected;
    } rows[] = {
        {-1.0f, 1.0f},  // before the first key: key 0 held
        {0.0f, 1.0f},   // at the first key: held, not interpolated
        {1.0f, 2.0f},   // linear mean
        {2.0f, 3.0f},   // at a later key: the segment ending there at u = 1
        {3.0f, 3.0f},   // step segment: the previous key's value
        {4.0f, 3.0f},   // step at u = 1 still gives the previous key's value
        {9.0f, 9.0f},   // after the last key: held
    };
    for (const Row& row : rows) EXPECT_FLOAT_EQ(row.expected, EvalCurve(linear.curve(), row.time)) << row.time;

    // (1-u)^3 y0 + 3u(1-u)^2 (y0 + out) + 3u^2(1-u) (y1 + in) + u^3 y1 at u = 0.5, y0 0, y1 8.
    CurveBuffer bezier(1, 0, -100, 100, {RigKey(0, 3, 0, 4, 0), RigKey(2, 3, 8, 0, 0)});
    EXPECT_FLOAT_EQ(0.375f * 4 + 0.375f * 8 + 0.125f * 8, EvalCurve(bezier.curve(), 1.0f));
    CurveBuffer flatHandles(1, 0, -100, 100, {RigKey(0, 3, 0), RigKey(2, 3, 8)});
    EXPECT_FLOAT_EQ(4.0f, EvalCurve(flatHandles.curve(), 1.0f));
    // Type 0 takes the previous key's type.
    CurveBuffer inherit(1, 0, -100, 100, {RigKey(0, 2, 0), RigKey(2, 0, 8)});
    EXPECT_FLOAT_EQ(2.0f, EvalCurve(inherit.curve(), 0.5f));
}

TEST(RigCurves, EveryResultIsClampedIncludingDefaultsAndHeldEnds) {
    CurveBuffer empty(1, 5, 0, 3, {});
    EXPECT_FLOAT_EQ(3.0f, EvalCurve(empty.curve(), 0.0f));
    CurveBuffer clamped(1, 0, 2, 6, {RigKey(0, 2, 0), RigKey(1, 2, 10)});
    EXPECT_FLOAT_EQ(2.0f, EvalCurve(clamped.curve(), -5.0f));
    EXPECT_FLOAT_EQ(6.0f, EvalCurve(clamped.curve(), 5.0f));
    EXPECT_FLOAT_EQ(5.0f, EvalCurve(clamped.curve(), 0.5f));
}

TEST(RigCurves, UnsupportedTypesFailWithTheirLineAndLeaveTheOutput) {
    RigDebugLines lines;
    CurveBuffer noHold(0, 0, -100, 100, {RigKey(0, 2, 1), RigKey(2, 2, 3)});
    bool ok = true;
    EXPECT_FLOAT_EQ(-777.0f, EvalCurve(noHold.curve(), 0.0f, &ok));
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, lines.text.find("Unsupported Extrapolation type 0"));
    EXPECT_FLOAT_EQ(-777.0f, EvalCurve(noHold.curve(), 2.5f, &ok));
    EXPECT_FALSE(ok);
    // Inside the keyed range the same curve still evaluates.
    EXPECT_FLOAT_EQ(2.0f, EvalCurve(noHold.curve(), 1.0f, &ok));
    EXPECT_TRUE(ok);

    CurveBuffer untyped(1, 0, -100, 100, {RigKey(0, 0, 1), RigKey(2, 0, 3)});
    EXPECT_FLOAT_EQ(-777.0f, EvalCurve(untyped.curve(), 1.0f, &ok));
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, lines.text.find("Unsupported Segment type 0"));

    // The array form keeps a failing element's old value and goes on.
    float times[3] = {1.0f, 3.0f, 0.5f};
    float out[3] = {-1.0f, -1.0f, -1.0f};
    CurveBuffer mixed(1, 0, -100, 100, {RigKey(0, 2, 0), RigKey(2, 2, 4), RigKey(4, 7, 0)});
    RtRigEvaluateCurveArray(3, RtRigArrayView{out, 3}, RtRigArrayView{times, 3}, mixed.curve());
    EXPECT_FLOAT_EQ(2.0f, out[0]);
    EXPECT_FLOAT_EQ(-1.0f, out[1]);
    EXPECT_FLOAT_EQ(1.0f, out[2]);
    EXPECT_NE(std::string::npos, lines.text.find("Unsupported Segment type 7"));
}
