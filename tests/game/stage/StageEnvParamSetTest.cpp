// The parameter set's three combinations field by field: a derived overlay added back
// gives the set again, angles wrap and clamp, the sun turns forward only for light 0,
// the weight is clamped, the uncombined ranges keep the output's values and the
// post-effect block is normalised only by Add.
#include "game/stage/StageEnvParamSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// All these are byte offsets into the set, the form F and SetF take. Inside a light record the
// elevation lies at +16 and the azimuth at +20.
constexpr std::uint32_t kLight0 = SStageEnvParam::kLights;
constexpr std::uint32_t kLight1 = SStageEnvParam::kLights + SStageEnvParam::kLightRecord;
constexpr std::uint32_t kCloudAmount = 384;
// 44 bytes into the post-effect block is its word 11, the gamma.
constexpr std::uint32_t kGamma = SStageEnvParam::kPostEffect + 44;

// All floats lie between 0.5 and 2, so none is 0 and none can be mistaken for the marker values
// the tests write. The integer and id words are set after the loop, which would otherwise
// overwrite them with float bits.
SStageEnvParam RandomParamSet(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(0.5f, 2.0f);
    SStageEnvParam s = GetDefaultParamSet();
    for (std::uint32_t at = 0; at < SStageEnvParam::kBytes; at += 4) s.SetF(at, value(rng));
    for (std::uint32_t l = 0; l < 4; ++l) {
        // Elevations come out between 10 and 40 and azimuths between 20 and 80. Differences
        // between two such sets stay far from the 90 and 180 degree limits, so deriving and adding
        // back neither clamps nor wraps.
        s.SetF(kLight0 + l * 32 + 16, value(rng) * 20.0f);
        s.SetF(kLight0 + l * 32 + 20, value(rng) * 40.0f);
    }
    s.SetI(564, 2);
    s.SetI(568, 3);
    s.SetI(SStageEnvParam::kWindStrength, 1);
    s.SetI(SStageEnvParam::kWindDirection, -1);
    s.words[896 / 4] = 0x00070000u; // ids 0 and 7
    s.words[960 / 4] = 0x00050004u;
    s.SetI(SStageEnvParam::kTransitionTime, 90);
    return s;
}

TEST(EnvParamSet, DeriveThenAddGivesBackTheSetWithTheBasesIdsAndHalves) {
    std::mt19937 rng(160);
    const SStageEnvParam base = RandomParamSet(rng);
    SStageEnvParam x = RandomParamSet(rng);
    // These ids differ from the base's, so the checks can tell which set a result took them from.
    x.words[896 / 4] = 0x00000009u;
    x.words[960 / 4] = 0x00110022u;
    // A negative class means none and gives way to the base's 1, while the direction 4 is valid
    // and wins over the base's -1.
    x.SetI(SStageEnvParam::kWindStrength, -1);
    x.SetI(SStageEnvParam::kWindDirection, 4);
    // Post-effect values that survive the normalisation.
    x.SetF(SStageEnvParam::kPostEffect + 36, 0.5f);
    x.SetF(SStageEnvParam::kPostEffect + 40, 1.5f);
    x.SetF(SStageEnvParam::kPostEffect + 48, 0.5f);
    SStageEnvParam overlay;
    // The set comes first and the base second, the overlay being x - base. AddParamSet below takes
    // the base first and the overlay second.
    DeriveParamSet(&overlay, x, base);
    EXPECT_FLOAT_EQ(overlay.F(8), x.F(8) - base.F(8));
    EXPECT_EQ(overlay.words[896 / 4], base.words[896 / 4]) << "derive keeps the base's ids";
    EXPECT_EQ(overlay.words[960 / 4], base.words[960 / 4]);
    EXPECT_EQ(overlay.I(SStageEnvParam::kWindStrength), 1) << "the set's class is none: the base's";
    EXPECT_EQ(overlay.I(SStageEnvParam::kWindDirection), 4);

    SStageEnvParam back = overlay;
    AddParamSet(&back, base, overlay);
    // The offsets pick words from different blocks. The tolerance is needed because (x - base) +
    // base rounds twice and need not return x to the last bit.
    for (const std::uint32_t at : {0u, 176u, 192u, 212u, 300u, 600u, 652u, 760u - 12u, 1000u, 1100u})
        EXPECT_NEAR(back.F(at), x.F(at), 1e-4f) << "offset " << at;
    EXPECT_NEAR(back.F(kLight1 + 16), x.F(kLight1 + 16), 1e-4f);
    EXPECT_NEAR(back.F(kLight1 + 20), x.F(kLight1 + 20), 1e-4f);
    EXPECT_EQ(back.words[896 / 4], base.words[896 / 4]) << "an overlay of the base's ids gives them";
    EXPECT_EQ(back.words[960 / 4], base.words[960 / 4]);
    EXPECT_EQ(back.I(SStageEnvParam::kTransitionTime), 90);
}

TEST(EnvParamSet, AnglesWrapAndClampWhenAdded) {
    SStageEnvParam base = GetDefaultParamSet(), overlay = GetDefaultParamSet(), out;
    base.SetF(kLight0 + 20, 170.0f);
    overlay.SetF(kLight0 + 20, 30.0f);
    base.SetF(kLight0 + 16, 60.0f);
    overlay.SetF(kLight0 + 16, 50.0f);
    // The azimuth 170 + 30 = 200 wraps to -160; the elevation 60 + 50 = 110 stops at 90.
    AddParamSet(&out, base, overlay);
    EXPECT_FLOAT_EQ(out.F(kLight0 + 20), -160.0f);
    EXPECT_FLOAT_EQ(out.F(kLight0 + 16), 90.0f);
    EXPECT_FLOAT_EQ(WrapAzimuth(-180.0f), 180.0f);
    EXPECT_FLOAT_EQ(WrapAzimuth(180.0f), 180.0f);
    // More than one turn is taken off: 1000 - 3 x 360 = -80.
    EXPECT_FLOAT_EQ(WrapAzimuth(1000.0f), -80.0f);
}

TEST(EnvParamSet, BlendTurnsLightZeroForwardAndClampsTheWeight) {
    struct SCase {
        float from, to, w;
        bool forward;
        std::uint32_t light;
        float expected;
    };
    // Going forward means that the azimuth falls. From 10 to 20 the target becomes 20 - 360 =
    // -340, and half way is 10 - 175 = -165. From 20 to 10 it already falls, so the plain 15
    // results. A weight of 1.3 counts as 1 and -2 as 0, which gives the end values themselves.
    const SCase cases[] = {
        {10, 20, 0.5f, true, kLight0, -165.0f}, // the long way through -180
        {10, 20, 0.5f, false, kLight0, 15.0f},
        {10, 20, 0.5f, true, kLight1, 15.0f}, // only light 0 turns forward
        {20, 10, 0.5f, true, kLight0, 15.0f},
        {10, 20, 1.3f, false, kLight0, 20.0f}, // as w = 1
        {10, 20, -2.0f, true, kLight0, 10.0f},
    };
    for (const SCase& c : cases) {
        SStageEnvParam from = GetDefaultParamSet(), to = GetDefaultParamSet(), out = GetDefaultParamSet();
        from.SetF(c.light + 20, c.from);
        to.SetF(c.light + 20, c.to);
        BlendParamSets(&out, from, to, c.w, c.forward, false);
        EXPECT_NEAR(out.F(c.light + 20), c.expected, 1e-4f) << c.from << " -> " << c.to << " w " << c.w;
    }
}

TEST(EnvParamSet, UncombinedRangesKeepTheOutputAndPartialMovesOnlyFogAndPostEffects) {
    std::mt19937 rng(7);
    const SStageEnvParam from = RandomParamSet(rng), to = RandomParamSet(rng);
    SStageEnvParam out = GetDefaultParamSet();
    // 0.25 and 3 lie outside the 0.5 to 2 of the random sets, so these values can only survive if
    // the blend leaves the words alone.
    out.SetF(kCloudAmount, 0.25f);
    out.SetF(1116, 3.0f);
    BlendParamSets(&out, from, to, 0.5f, false, false);
    EXPECT_FLOAT_EQ(out.F(kCloudAmount), 0.25f) << "clouds are no blend's";
    EXPECT_FLOAT_EQ(out.F(1116), 3.0f);
    EXPECT_FLOAT_EQ(out.F(176), (from.F(176) + to.F(176)) * 0.5f);
    // Offset 572 is word 19 of the block at 496, just after its two ids. It is not interpolated
    // but copied from the target, whatever the weight.
    EXPECT_FLOAT_EQ(out.F(572), to.F(572)) << "the ocean's tail takes to's value";

    SStageEnvParam partial = GetDefaultParamSet();
    // The last argument chooses the partial blend. Of the offsets checked, 212 and 288 and the
    // post-effect word reach the midpoint, while 176 keeps the output's 0 although both inputs
    // hold at least 0.5 there.
    BlendParamSets(&partial, from, to, 0.5f, false, true);
    EXPECT_FLOAT_EQ(partial.F(212), (from.F(212) + to.F(212)) * 0.5f);
    EXPECT_FLOAT_EQ(partial.F(288), (from.F(288) + to.F(288)) * 0.5f);
    EXPECT_FLOAT_EQ(partial.F(SStageEnvParam::kPostEffect + 52),
                    (from.F(SStageEnvParam::kPostEffect + 52) + to.F(SStageEnvParam::kPostEffect + 52)) * 0.5f);
    EXPECT_FLOAT_EQ(partial.F(176), 0.0f) << "the partial blend leaves the light block";
}

TEST(EnvParamSet, OnlyAddNormalisesThePostEffectBlock) {
    SStageEnvParam base = GetDefaultParamSet(), overlay = GetDefaultParamSet(), out;
    base.SetF(kGamma, 2.2f);
    overlay.SetF(kGamma, -2.2f);
    overlay.SetF(SStageEnvParam::kPostEffect + 48, 3.0f);
    // 2.2 - 2.2 = 0 is raised to the small positive floor, and the 3 at +48 is cut to 1. The
    // exposure maximum is set in neither input and still comes out as 1.
    AddParamSet(&out, base, overlay);
    EXPECT_FLOAT_EQ(out.F(kGamma), 1.1920929e-5f);
    EXPECT_FLOAT_EQ(out.F(SStageEnvParam::kPostEffect + 48), 1.0f);
    EXPECT_FLOAT_EQ(out.F(SStageEnvParam::kPostEffect + 40), 1.0f) << "exposure maximum at least 1";
    SStageEnvParam derived;
    // A derived set is a difference and may need negative values, so the gamma of -2.2 passes
    // through. Limiting it here would spoil the later addition to a base.
    DeriveParamSet(&derived, overlay, GetDefaultParamSet());
    EXPECT_FLOAT_EQ(derived.F(kGamma), -2.2f);
}

TEST(EnvParamSet, ReadsLittleEndianBytesAndWritesThemBack) {
    std::uint8_t bytes[SStageEnvParam::kBytes] = {};
    // The low byte comes first: 0x2C + 0x01 x 256 = 44 + 256 = 300. Likewise 0x3F at +3 and 0x80
    // at +2 form 0x3F800000, which is 1.0 as a float.
    bytes[1112] = 0x2C;
    bytes[1113] = 0x01; // 300
    bytes[176 + 3] = 0x3F;
    bytes[176 + 2] = 0x80; // 1.0f
    SStageEnvParam s;
    s.ReadFrom(bytes);
    EXPECT_FLOAT_EQ(s.TransitionTime(), 300.0f);
    EXPECT_FLOAT_EQ(s.F(176), 1.0f);
    std::uint8_t out[SStageEnvParam::kBytes] = {};
    s.WriteTo(out);
    // The comparison covers the whole set, so the integer at 1112 must also come back unchanged
    // and not as the float TransitionTime returns.
    EXPECT_EQ(0, std::memcmp(bytes, out, sizeof out));
    EXPECT_FLOAT_EQ(GetDefaultParamSet().TransitionTime(), 1.0f) << "0 means one time unit";
}

} // namespace
