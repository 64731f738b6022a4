/*
 * Places emitters around a listener and checks the pan pair, gain, low-pass cut-off, distance and
 * Doppler ratio that Compute3D writes into the emitter. The listener is set up first through its
 * setters, and RebuildView turns position, orientation and scale into the view that Compute3D
 * reads. Expected values follow from simple geometry, with x to the right and -z ahead for the
 * default listener.
 */
#include "sound/fzsl/device/FzslListener3D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using namespace fzsl;

constexpr float kListenerTestPi = 3.14159265f;

// Listener at the origin facing -z, speakers at 45 and 135 degrees.
CFzslListener3D ListenerAtOrigin() {
    CFzslListener3D l;
    EXPECT_TRUE(l.SetSpeakerAngles(kListenerTestPi / 4, 3 * kListenerTestPi / 4));
    // The view has to be rebuilt after the setup and before the first Compute3D, which takes the
    // listener as it stands.
    l.RebuildView();
    return l;
}

TEST(FzslCompute3D, PanPointsFollowTheDirection) {
    CFzslListener3D l = ListenerAtOrigin();
    // panX runs from -1 at the left to 1 at the right, panY from -1 ahead to 1 behind. A source
    // exactly in a speaker's direction lands in the corner, here (1, -1) at 45 degrees. Height
    // alone does not pan, and at the listener there is no direction, so both give 0, 0.
    struct Case {
        const char* what;
        Vector4 position;
        float panX, panY;
    } cases[] = {
        {"ahead", {0, 0, -5, 0}, 0, -1},
        {"right", {5, 0, 0, 0}, 1, 0},
        {"left", {-5, 0, 0, 0}, -1, 0},
        {"behind", {0, 0, 5, 0}, 0, 1},
        {"right front corner at the speaker", {5, 0, -5, 0}, 1, -1},
        {"inside the minimum distance pans less", {0.5f, 0, 0, 0}, 0.5f, 0},
        {"above only", {0, 5, 0, 0}, 0, 0},
        {"at the listener", {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        CFzslEmitter3D e;
        e.position = c.position;
        Compute3D(&e, l);
        EXPECT_NEAR(e.panX, c.panX, 1e-5f) << c.what;
        EXPECT_NEAR(e.panY, c.panY, 1e-5f) << c.what;
    }
    // Disabled panning leaves the pair alone.
    CFzslEmitter3D e;
    e.panEnabled = 0;
    e.panX = 0.25f;
    e.position = Vector4{5, 0, 0, 0};
    Compute3D(&e, l);
    EXPECT_EQ(e.panX, 0.25f);
}

TEST(FzslCompute3D, GainCutoffAndDopplerByDistance) {
    CFzslListener3D l = ListenerAtOrigin();
    // Gain is min / ((d - min) + min) with d held between min and max, so 1000 units with max 10
    // give 1 / 10. The cut-off is 16000 / ((d - 2) x 0.3 + 2), cut to an integer: 4 units give
    // 6153. It stays at 8000 up to 2 m, ignores max, and does not fall below 10. A low-pass factor
    // of 0 gives cut-off 0.
    struct Case {
        const char* what;
        float distance, minDistance, maxDistance, lowPassFactor, unitScale;
        float gain;
        std::uint32_t cutoff;
    } cases[] = {
        {"inside min", 0.5f, 1, 10, 1, 1, 1.0f, 8000},
        {"between", 4, 1, 10, 1, 1, 0.25f, 6153},  // 1 / (3 + 1); 16000 / (2 x 0.3 + 2)
        {"at max", 10, 1, 10, 1, 1, 0.1f, 3636},  // 16000 / (8 x 0.3 + 2)
        {"beyond max", 1000, 1, 10, 0, 1, 0.1f, 0},
        {"exactly 2 m", 2, 1, 10, 1, 1, 0.5f, 8000},
        {"very far", 1.0e6f, 1, 10, 1, 1, 0.1f, 10},
        {"units of half a metre", 4, 1, 10, 0, 0.5f, 0.25f, 0},  // u = 2, min 0.5: 0.5 / (1.5 + 0.5)
        {"zero minimum at the listener", 0, 0, 10, 0, 1, 1.0f, 0},
    };
    for (const Case& c : cases) {
        // The listener is shared by all rows, so the scale must be set again for each one, and the
        // view rebuilt after it.
        l.SetUnitScale(c.unitScale);
        l.RebuildView();
        CFzslEmitter3D e;
        e.position = Vector4{0, 0, -c.distance, 0};
        e.minDistance = c.minDistance;
        e.maxDistance = c.maxDistance;
        e.lowPassFactor = c.lowPassFactor;
        e.baseGain = 1.0f;
        Compute3D(&e, l);
        EXPECT_NEAR(e.gain, c.gain, 1e-6f) << c.what;
        // This guards the row with minimum 0 at distance 0, where the formula would divide 0 by 0.
        EXPECT_FALSE(std::isnan(e.gain)) << c.what;
        EXPECT_EQ(e.lowPassCutoff, c.cutoff) << c.what;
        // The distance is reported in the caller's units: with scale 0.5 it stays 4 although the
        // gain is worked out from 2.
        EXPECT_FLOAT_EQ(e.distance, c.distance) << c.what;
    }
}

TEST(FzslCompute3D, DopplerAndNonFiniteEmitters) {
    CFzslListener3D l = ListenerAtOrigin();
    CFzslEmitter3D e;
    e.position = Vector4{0, 0, -100, 0};
    e.velocity = Vector4{0, 0, -100, 0};  // moving away along n
    Compute3D(&e, l);
    // Moving away at 100 against a sound speed of 343.5 gives 343.5 / (343.5 + 100), about 0.775.
    EXPECT_NEAR(e.dopplerRatio, 343.5f / 443.5f, 1e-6f);

    e.velocity = Vector4{0, 0, 400, 0};  // toward the listener faster than sound
    Compute3D(&e, l);
    // At 400 the divisor 343.5 - 400 would be negative, so the ratio falls back to 1 and the
    // emitter is muted.
    EXPECT_EQ(e.dopplerRatio, 1.0f);
    EXPECT_EQ(e.gain, 0.0f);

    // A factor of 0 takes velocity out of the result, so the same emitter becomes audible again.
    l.SetDopplerFactor(0.0f);
    Compute3D(&e, l);
    EXPECT_EQ(e.dopplerRatio, 1.0f);
    EXPECT_GT(e.gain, 0.0f);

    e.position = Vector4{INFINITY, 0, 0, 0};
    e.lowPassFactor = 1;
    Compute3D(&e, l);
    // An infinite position must not spread into the outputs: the distance is capped at FLT_MAX,
    // and gain, pan and cut-off are 0 even though the low-pass factor is 1.
    EXPECT_EQ(e.distance, FLT_MAX);
    EXPECT_EQ(e.gain, 0.0f);
    EXPECT_EQ(e.lowPassCutoff, 0u);
    EXPECT_EQ(e.panX, 0.0f);
}

TEST(FzslListener3D, OffsetBiasAndSpeakerAngles) {
    CFzslListener3D l = ListenerAtOrigin();
    l.SetPanDepthBias(0.3f);
    CFzslEmitter3D e;
    Compute3D(&e, l);
    EXPECT_FLOAT_EQ(e.panY, 0.3f);  // at the listener: only the bias
    EXPECT_EQ(e.gain, 1.0f);

    l.SetListenerOffset(2.0f, 0.5f);
    // The offset is the product of both arguments, 2.0 x 0.5 = 1.0 along z, which is behind a
    // listener facing -z.
    EXPECT_EQ(l.Offset().z, 1.0f);
    Compute3D(&e, l);
    // The listening point sits one unit behind: the emitter is ahead of it, at half
    // the reference distance, and the bias is off.
    EXPECT_NEAR(e.panY, -0.5f, 1e-6f);
    l.SetListenerOffset(-1.0f, 0.5f);
    // A negative distance switches the offset off, yet OffsetDistance still returns the value as
    // it was set.
    EXPECT_EQ(l.Offset().z, 0.0f);
    EXPECT_EQ(l.OffsetDistance(), -1.0f);

    // The front angle must lie strictly between 0 and 90 degrees, and a rear angle of 180 degrees
    // or NAN is refused. The accepted pair is 30 and 110 degrees.
    struct Angles {
        float front, rear;
        bool ok;
    } angles[] = {
        {kListenerTestPi / 2, 3 * kListenerTestPi / 4, false},
        {0.0f, 2.0f, false},
        {0.5f, kListenerTestPi, false},
        {0.5f, NAN, false},
        {0.5235988f, 1.9198622f, true},
    };
    for (const Angles& a : angles) {
        CFzslListener3D k;
        EXPECT_EQ(k.SetSpeakerAngles(a.front, a.rear), a.ok) << a.front << " " << a.rear;
    }
    CFzslListener3D k;
    ASSERT_TRUE(k.SetSpeakerAngles(kListenerTestPi / 4, 3 * kListenerTestPi / 4));
    EXPECT_NEAR(k.AngleRatio(), 0.0f, 1e-6f);  // cos 45 + cos 135 = 0
}

TEST(FzslListener3D, ViewFollowsPositionAndOrientation) {
    CFzslListener3D l;
    l.SetSpeakerAngles(kListenerTestPi / 4, 3 * kListenerTestPi / 4);
    l.SetPosition(Vector4{10, 0, 0, 0});
    // The first three values are the forward direction and the last three the up direction.
    // Forward x up = (1, 0, 0) x (0, 1, 0) = (0, 0, 1), hence +z on the right.
    l.SetOrientation(1, 0, 0, 0, 1, 0);  // facing +x: +z is on the right
    l.RebuildView();
    CFzslEmitter3D e;
    e.position = Vector4{10, 0, 3, 0};
    Compute3D(&e, l);
    EXPECT_NEAR(e.panX, 1.0f, 1e-5f);
    EXPECT_NEAR(e.panY, 0.0f, 1e-5f);
    // Distance counts from the listener at x = 10; measured from the origin it would be about
    // 10.4.
    EXPECT_FLOAT_EQ(e.distance, 3.0f);
}

} // namespace
