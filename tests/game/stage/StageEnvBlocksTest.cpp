// The blocks of an environment parameter set: the whole-set add, derive and blend give,
// bit for bit, what the blocks at their places in the set give (seeded random sets), and
// the blocks' own edge cases (clamped and wrapped angles, the cyclic turn, ids, the
// post-effect limits, the two blend forms).
#include "game/stage/StageEnvBlocks.h"
#include "game/render/LightManager.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvParamSet.h"
#include "game/stage/StageEnvUtilities.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// Conversion goes through the bits, so a comparison of words tells -0.0 from 0.0 and accepts two
// equal NaN patterns, neither of which a comparison of floats would do.
EnvWord W(float f) { return std::bit_cast<EnvWord>(f); }
float F(EnvWord w) { return std::bit_cast<float>(w); }

// Every word first gets a plain float, then the words that hold angles, ids or the time are
// overwritten, so the order of the loops matters. The draws also come in a fixed order from the
// caller's generator: adding or moving one changes every later set of the same seed.
SStageEnvParam RandomSet(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), angle(-179.0f, 180.0f);
    std::uniform_int_distribution<std::int32_t> id(-2, 6);
    SStageEnvParam set;
    for (std::uint32_t i = 0; i < SStageEnvParam::kWords; ++i) set.words[i] = W(value(rng));
    for (std::uint32_t l = 0; l < 4; ++l) {
        // The draw of -179 to 180 is halved for the elevation, giving -89.5 to 90, while the
        // azimuth in the next line uses the full turn.
        set.SetF(SStageEnvParam::kLights + 32 * l + 16, angle(rng) / 2.0f);
        set.SetF(SStageEnvParam::kLights + 32 * l + 20, angle(rng));
    }
    // Ids from -2 to 6 exercise both sides of the "0 or more" rule. 564 and 568 are words 17 and
    // 18 of the block at 496: (564 - 496) / 4 = 17.
    for (std::uint32_t at : {564u, 568u, 1104u, 1108u}) set.SetI(at, id(rng));
    // These words pack two 16-bit ids. The mask leaves each half between 0 and 255, so a half is
    // small and sometimes zero, and no bit of one half spills into the other.
    for (std::uint32_t at : {896u, 928u, 960u, 964u}) set.words[at / 4] = static_cast<EnvWord>(rng()) & 0x00FF00FFu;
    // Offset 1112 holds the transition time as an integer, here 0 to 199, not as a float's bits.
    set.words[1112 / 4] = static_cast<EnvWord>(rng() % 200);
    return set;
}

// Where the set's blocks lie and how each combines.
struct SPlace {
    // The place is a byte offset but the length is in words, so users divide only the place by 4.
    // The length must fit the 32-word scratch buffer of the test below.
    std::uint32_t at, words;
    // Each operation takes the result first, then the two inputs in the order in which the
    // whole-set call receives them.
    void (*add)(EnvWord*, const EnvWord*, const EnvWord*);
    void (*sub)(EnvWord*, const EnvWord*, const EnvWord*);
    void (*blend)(EnvWord*, const EnvWord*, const EnvWord*, float);
};
// The gated and ranked operations take one more flag than the table's signatures allow. These
// wrappers fix it to true, so the block really is combined; with false the result would be left as
// it was.
void AddGated(EnvWord* r, const EnvWord* a, const EnvWord* b) { AddEnvBlockGatedSpot(r, a, b, true); }
void SubGated(EnvWord* r, const EnvWord* a, const EnvWord* b) { SubEnvBlockGatedSpot(r, a, b, true); }
void BlendGated(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) { BlendEnvBlockGatedSpot(r, a, b, t, true); }
void AddRanked(EnvWord* r, const EnvWord* a, const EnvWord* b) { AddEnvBlockRanked(r, a, b, true); }
void SubRanked(EnvWord* r, const EnvWord* a, const EnvWord* b) { SubEnvBlockRanked(r, a, b, true); }
void BlendRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) { BlendEnvBlockRanked(r, a, b, t, true); }
// One row for each place, so a block type that occurs several times is checked at each of its
// offsets. A quad at 704 covers 4 x 4 = 16 bytes and ends where the row at 720 begins. The lights
// have no row because their blend needs the cyclic flag; the test walks them separately.
const SPlace kPlaces[] = {
    {160, kEnv81Words, AddEnvBlock8Plus1, SubEnvBlock8Plus1, BlendEnvBlock8Plus1},
    {208, kEnvSpotWords, AddEnvBlockSpot, SubEnvBlockSpot, BlendEnvBlockSpot},
    {272, kEnv44Words, AddEnvBlock4Plus4, SubEnvBlock4Plus4, BlendEnvBlock4Plus4},
    {304, kEnvSpotWords, AddGated, SubGated, BlendGated},
    {464, kEnv46Words, AddEnvBlock4Plus2, SubEnvBlock4Plus2, BlendEnvBlock4Plus2},
    {496, kEnvRankedWords, AddRanked, SubRanked, BlendRanked},
    {608, kEnvShapedWords, AddEnvBlockShaped, SubEnvBlockShaped, BlendEnvBlockShaped},
    {672, kEnv46Words, AddEnvBlock4Plus2, SubEnvBlock4Plus2, BlendEnvBlock4Plus2},
    {704, 4, AddEnvBlockQuad, SubEnvBlockQuad, BlendEnvBlockQuad},
    {720, 4, AddEnvBlockQuad, SubEnvBlockQuad, BlendEnvBlockQuad},
    {736, 4, AddEnvBlockQuad, SubEnvBlockQuad, BlendEnvBlockQuad},
    {800, 4, AddEnvBlockQuad, SubEnvBlockQuad, BlendEnvBlockQuad},
    {816, 4, AddEnvBlockQuad, SubEnvBlockQuad, BlendEnvBlockQuad},
    {848, 9, AddEnvBlockNonet, SubEnvBlockNonet, BlendEnvBlockNonet},
    {896, kEnvIdPair6Words, AddEnvBlockIdPair6, SubEnvBlockIdPair6, BlendEnvBlockIdPair6},
    {928, kEnvIdPair6Words, AddEnvBlockIdPair6, SubEnvBlockIdPair6, BlendEnvBlockIdPair6},
    {960, kEnvIdQuad12Words, AddEnvBlockIdQuad12, SubEnvBlockIdQuad12, BlendEnvBlockIdQuad12},
    {1072, 8, AddEnvBlockOctet, SubEnvBlockOctet, BlendEnvBlockOctet},
};

// ASSERT_EQ returns from this helper only: the first wrong word ends the comparison of this block,
// and the caller goes on with the next one. The message gives the byte offset in the set, which
// can be looked up in kPlaces directly.
void ExpectSameWords(const SStageEnvParam& set, const EnvWord* block, std::uint32_t at, std::uint32_t n, const char* what) {
    for (std::uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(set.words[at / 4 + i], block[i]) << what << " at " << at + 4 * i;
}

// Each set-wide result is computed once per round and then compared, block by block, with what the
// single block operations make of the same input words. The comparison is exact, so both paths
// must use the same arithmetic in the same order.
TEST(StageEnvBlocks, TheSetsOperationsAreTheBlocksAtTheirPlaces) {
    // The fixed seed makes a failing round come back on every run.
    std::mt19937 rng(160);
    for (std::uint32_t round = 0; round < 200; ++round) {
        const SStageEnvParam a = RandomSet(rng), b = RandomSet(rng);
        // The weight stays between 0 and 1, so the set blend's clamping of its weight plays no
        // part in this comparison.
        const float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
        // Odd rounds turn the sun the cyclic way and even rounds the plain way, so both paths get
        // 100 rounds.
        const bool cyclic = (round & 1) != 0;
        // The outputs start as copies of a because the operations leave some words as they find
        // them. The scratch block below starts from the same words, so untouched words agree too.
        SStageEnvParam added = a, derived = a, blended = a;
        AddParamSet(&added, a, b);
        DeriveParamSet(&derived, a, b);
        BlendParamSets(&blended, a, b, t, cyclic, false);
        for (const SPlace& p : kPlaces) {
            EnvWord r[32];
            // The scratch block is reset to a's words before every operation; otherwise a word the
            // operation leaves alone would still hold the previous operation's result and the
            // comparison would fail.
            std::memcpy(r, &a.words[p.at / 4], p.words * 4);
            p.add(r, &a.words[p.at / 4], &b.words[p.at / 4]);
            ExpectSameWords(added, r, p.at, p.words, "add");
            std::memcpy(r, &a.words[p.at / 4], p.words * 4);
            p.sub(r, &a.words[p.at / 4], &b.words[p.at / 4]);
            ExpectSameWords(derived, r, p.at, p.words, "derive");
            std::memcpy(r, &a.words[p.at / 4], p.words * 4);
            p.blend(r, &a.words[p.at / 4], &b.words[p.at / 4], t);
            ExpectSameWords(blended, r, p.at, p.words, "blend");
        }
        // The four light records lie 32 bytes apart. Here the scratch block is not filled first,
        // so the light operations have to write all kEnvLightWords words themselves.
        for (std::uint32_t l = 0; l < 4; ++l) {
            const std::uint32_t at = SStageEnvParam::kLights + 32 * l;
            EnvWord r[kEnvLightWords];
            AddEnvBlockLight(r, &a.words[at / 4], &b.words[at / 4]);
            ExpectSameWords(added, r, at, kEnvLightWords, "light add");
            SubEnvBlockLight(r, &a.words[at / 4], &b.words[at / 4]);
            ExpectSameWords(derived, r, at, kEnvLightWords, "light derive");
            // Only the sun turns the cyclic way.
            BlendEnvBlockLight(r, &a.words[at / 4], &b.words[at / 4], t, cyclic && l == 0);
            ExpectSameWords(blended, r, at, kEnvLightWords, "light blend");
        }
    }
}

TEST(StageEnvBlocks, AnglesIdsAndLimitsFollowTheirRules) {
    // Builds a light block: words 0 to 3 are the colour, word 4 the elevation and word 5 the
    // azimuth, both in degrees.
    auto light = [](float elevation, float azimuth) {
        return std::array<EnvWord, kEnvLightWords>{W(0.2f), W(0.2f), W(0.2f), W(1.0f), W(elevation), W(azimuth)};
    };
    std::array<EnvWord, kEnvLightWords> r{};
    struct Case {
        float a, b;
        float sum;
    };
    // Sums wrap into the range above -180 up to and including 180: 170 + 20 = 190 becomes 190 -
    // 360 = -170, and -170 - 10 = -180 becomes 180, since -180 itself is outside the range.
    for (const Case& c : {Case{170, 20, -170}, Case{-170, -10, 180}, Case{170, 30, -160}}) {
        const auto la = light(0, c.a), lb = light(0, c.b);
        AddEnvBlockLight(r.data(), la.data(), lb.data());
        EXPECT_FLOAT_EQ(F(r[5]), c.sum) << c.a << " + " << c.b;
    }
    auto la = light(60, 10), lb = light(50, 350);
    // 60 + 50 = 110 is clamped to 90. Elevations are held at the limit, whereas azimuths wrap
    // around.
    AddEnvBlockLight(r.data(), la.data(), lb.data());
    EXPECT_FLOAT_EQ(F(r[4]), 90.0f) << "elevations held to 90";
    // The cyclic way only lets the azimuth fall: a target above the start is lowered by a full
    // turn first. 350 becomes -10, and half way from 10 to -10 is 0. The plain blend below takes
    // (10 + 350) / 2 = 180.
    BlendEnvBlockLight(r.data(), la.data(), lb.data(), 0.5f, true);
    EXPECT_FLOAT_EQ(F(r[5]), 0.0f) << "10 to 350 the cyclic way";
    BlendEnvBlockLight(r.data(), la.data(), lb.data(), 0.5f, false);
    EXPECT_FLOAT_EQ(F(r[5]), 180.0f);
    // A colour below zero is held at zero.
    const EnvWord ca[4] = {W(0.2f), W(0.2f), W(0.2f), W(1.0f)}, cb[4] = {W(-0.5f), 0, 0, 0};
    EnvWord cr[4];
    // 0.2 - 0.5 = -0.3 is clamped to 0, while the fourth word is simply 1 + 0 = 1.
    AddEnvBlockColour(cr, ca, cb);
    EXPECT_EQ(F(cr[0]), 0.0f);
    EXPECT_FLOAT_EQ(F(cr[3]), 1.0f);
    // Ids: the ranked block's newer id when 0 or more; the id pair's when nonzero.
    EnvWord ra[kEnvRankedWords] = {}, rb[kEnvRankedWords] = {}, rr[kEnvRankedWords] = {};
    // The ranked block's ids are words 17 and 18, chosen one by one: b's -1 leaves a's 3 in place,
    // while b's 7 replaces a's 4.
    ra[17] = 3, ra[18] = 4;
    rb[17] = static_cast<EnvWord>(-1), rb[18] = 7;
    AddEnvBlockRanked(rr, ra, rb, true);
    EXPECT_EQ(rr[17], 3u);
    EXPECT_EQ(rr[18], 7u);
    // 99 is in neither input, so finding it afterwards proves that the call wrote nothing there.
    rr[17] = 99;
    AddEnvBlockRanked(rr, ra, rb, false);
    EXPECT_EQ(rr[17], 99u) << "a gated block is left alone while its flag is clear";
    // Each word holds one id in its low half and one in its high half, and the halves are chosen
    // separately: the low 0 of b keeps a's 2, the high 5 replaces a's 9.
    EnvWord pa[kEnvIdPair6Words] = {2 | 9u << 16}, pb[kEnvIdPair6Words] = {0 | 5u << 16}, pr[kEnvIdPair6Words];
    AddEnvBlockIdPair6(pr, pa, pb);
    EXPECT_EQ(pr[0], 2u | 5u << 16);
    // The post-effect block's exposure minimum summing to 1.5 is held to 1, the maximum
    // to at least 1.
    EnvWord sa[kEnvShapedWords] = {}, sb[kEnvShapedWords] = {}, sr[kEnvShapedWords];
    // Word 9 is the exposure minimum, word 10 the maximum and word 11 the gamma. The last two stay
    // 0 in both inputs, so their results come from the limits alone.
    sa[9] = W(0.75f), sb[9] = W(0.75f);
    AddEnvBlockShaped(sr, sa, sb);
    EXPECT_FLOAT_EQ(F(sr[9]), 1.0f);
    EXPECT_GE(F(sr[10]), 1.0f);
    EXPECT_FLOAT_EQ(F(sr[11]), 1.1920929e-5f) << "a gamma of 0 takes the floor";
    // The two blend forms: (1 - t) a + t b for the clamped run, a + (b - a) t for the rest.
    const float a = 0.1f, b = 0.7f, t = 0.3f;
    // Both forms give 0.28 on paper but may round differently in the last bits. The checks
    // therefore compare bit patterns: words 0 to 3 need the first form, words 4 and 5 the second,
    // and swapping the formulas could fail even though the values look equal.
    const EnvWord fa[6] = {W(a), W(a), W(a), W(a), W(a), W(a)}, fb[6] = {W(b), W(b), W(b), W(b), W(b), W(b)};
    EnvWord fr[6];
    BlendEnvBlock4Plus2(fr, fa, fb, t);
    EXPECT_EQ(fr[0], W((1.0f - t) * a + t * b));
    EXPECT_EQ(fr[4], W(a + (b - a) * t));
}

void ExpectRecord(const EngineFogRecord& r, std::uint32_t kind, float start, float end, float density,
                  const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r.kind, kind);
    EXPECT_FLOAT_EQ(r.start, start);
    EXPECT_FLOAT_EQ(r.end, end);
    EXPECT_FLOAT_EQ(r.density, density);
}

// The fog block fills records 0 and 1 of the view with its start moved by the light
// manager's blend factor, the sky block record 2 with its own start and no density; the
// 4+2 block fills record 0 as linear fog. Values worked by hand: start = 5000 + (1000 -
// 5000) x 0.25 = 4000 and 8000 + (2000 - 8000) x 0.25 = 6500.
TEST(StageEnvBlocks, TheLightBlocksFillTheViewsThreeLightRecords) {
    CLightManager lights;
    lights.Init();
    lights.SetFogBlendFactor(0.25f);
    // Value 8 is the density, 11 the start and 12 the end. The colours' fourth components, 0.9 at
    // values 3 and 7, do not reach the records; values 9 and 10 take their places.
    const float spot[13] = {0.1f, 0.2f, 0.3f, 0.9f, 0.7f, 1.5f, 2.1f, 0.9f, 0.6f, 0.8f, 0.5f, 1000.0f, 5000.0f};
    EnvWord block[13];
    for (int i = 0; i < 13; ++i) block[i] = W(spot[i]);
    // This end also serves for record 0 of view 0 below, so the test relies on Init giving these
    // records the same end.
    const float untouchedEnd = lights.GetFogRecord(2, 1).end;

    ApplySpotLight(&lights, 1, block);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const EngineFogRecord& r = lights.GetFogRecord(i, 1);
        ExpectRecord(r, 4, 4000.0f, 5000.0f, 0.6f, "a fog-block record");
        // Values 0-3 are the second colour, carrying value 9; values 4-7 the first, value 10.
        EXPECT_FLOAT_EQ(r.secondColour.x, 0.1f);
        EXPECT_FLOAT_EQ(r.secondColour.z, 0.3f);
        EXPECT_FLOAT_EQ(r.secondColour.w, 0.8f);
        EXPECT_FLOAT_EQ(r.firstColour.y, 1.5f);
        EXPECT_FLOAT_EQ(r.firstColour.w, 0.5f);
    }
    EXPECT_FLOAT_EQ(lights.GetFogRecord(2, 1).end, untouchedEnd) << "record 2 is the sky block's";
    EXPECT_FLOAT_EQ(lights.GetFogRecord(0, 0).end, untouchedEnd) << "the other view keeps its records";

    // The same 13 values now go to record 2: the start stays at 1000 despite the factor of 0.25,
    // and the density becomes 0 although value 8 is 0.6.
    ApplySpotLightRecord2(&lights, 1, block);
    ExpectRecord(lights.GetFogRecord(2, 1), 4, 1000.0f, 5000.0f, 0.0f, "the sky block's record");
    EXPECT_FLOAT_EQ(lights.GetFogRecord(2, 1).firstColour.x, 0.7f);

    const EnvWord linear[6] = {W(0.2f), W(0.3f), W(0.4f), W(1.0f), W(2000.0f), W(8000.0f)};
    Apply46Light(&lights, 1, linear);
    // The density of 0.6 is left over from ApplySpotLight above, because the linear form does not
    // write it. This check therefore depends on the order of the calls.
    ExpectRecord(lights.GetFogRecord(0, 1), 1, 6500.0f, 8000.0f, 0.6f, "the 4+2 block's record");
    EXPECT_FLOAT_EQ(lights.GetFogRecord(0, 1).colour.y, 0.3f);
    EXPECT_FLOAT_EQ(lights.GetFogRecord(1, 1).start, 4000.0f) << "record 1 stays";

    // The whole set: its fog block at 208 and its sky block at 304.
    SStageEnvParam set;
    // With a factor of 1 the fog start is the block's own: 5000 + (1000 - 5000) x 1 = 1000.
    lights.SetFogBlendFactor(1.0f);
    for (int i = 0; i < 13; ++i) set.words[(SStageEnvParam::kFog / 4) + i] = block[i];
    for (int i = 0; i < 13; ++i) set.words[(SStageEnvParam::kSky / 4) + i] = W(i == 11 ? 300.0f : i == 12 ? 900.0f : 0.0f);
    ApplyEnvironmentLights(&lights, 0, set);
    ExpectRecord(lights.GetFogRecord(0, 0), 4, 1000.0f, 5000.0f, 0.6f, "the set's first record");
    ExpectRecord(lights.GetFogRecord(1, 0), 4, 1000.0f, 5000.0f, 0.6f, "the set's second record");
    ExpectRecord(lights.GetFogRecord(2, 0), 4, 300.0f, 900.0f, 0.0f, "the set's third record");
    // Without a light manager nothing happens.
    ApplySpotLight(nullptr, 0, block);
    Apply46Light(nullptr, 0, linear);
    ApplySpotLightRecord2(nullptr, 0, block);
}

} // namespace

namespace {

TEST(StageEnvUtilities, AnglesWrapOnceAndNegativesClampToZero) {
    struct Case {
        float in, signedOut, positiveOut;
    };
    // Angles are in radians. The signed form runs up to and including pi, the positive form takes
    // negatives up by one turn: 4 becomes about -2.28 in the first and stays in the second, while
    // -1 stays in the first and becomes about 5.28 in the second.
    const Case cases[] = {
        {kStagePi, kStagePi, kStagePi},                          // pi stays
        {-kStagePi, kStagePi, kStagePi},                         // -pi becomes pi
        {4.0f, 4.0f - 2.0f * kStagePi, 4.0f},
        {-1.0f, -1.0f, -1.0f + 2.0f * kStagePi},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(WrapAngleSigned(c.in), c.signedOut) << c.in;
        EXPECT_FLOAT_EQ(WrapAnglePositive(c.in), c.positiveOut) << c.in;
    }
    EXPECT_EQ(ClampNonNegative(-0.5f), 0.0f);
    // NaN compares false with everything, so the clamp has to be written so that a failed
    // comparison ends at 0.
    EXPECT_EQ(ClampNonNegative(std::nanf("")), 0.0f);
    const float in[4] = {-1, 2, -0.0f, -3};
    float out[4];
    Abs4(out, in);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[3], 3.0f);
}

} // namespace
