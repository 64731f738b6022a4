// The blocks of an environment parameter set: the whole-set add, derive and blend give,
// bit for bit, what the blocks at their places in the set give (seeded random sets), and
// the blocks' own edge cases (clamped and wrapped angles, the cyclic turn, ids, the
// post-effect limits, the two blend forms).
#include "game/stage/StageEnvBlocks.h"
#include "game/stage/StageEnvParamSet.h"
#include "game/stage/StageEnvUtilities.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>

namespace {

EnvWord W(float f) { return std::bit_cast<EnvWord>(f); }
float F(EnvWord w) { return std::bit_cast<float>(w); }

SStageEnvParam RandomSet(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), angle(-179.0f, 180.0f);
    std::uniform_int_distribution<std::int32_t> id(-2, 6);
    SStageEnvParam set;
    for (std::uint32_t i = 0; i < SStageEnvParam::kWords; ++i) set.words[i] = W(value(rng));
    for (std::uint32_t l = 0; l < 4; ++l) {
        set.SetF(SStageEnvParam::kLights + 32 * l + 16, angle(rng) / 2.0f);
        set.SetF(SStageEnvParam::kLights + 32 * l + 20, angle(rng));
    }
    for (std::uint32_t at : {564u, 568u, 1104u, 1108u}) set.SetI(at, id(rng));
    for (std::uint32_t at : {896u, 928u, 960u, 964u}) set.words[at / 4] = static_cast<EnvWord>(rng()) & 0x00FF00FFu;
    set.words[1112 / 4] = static_cast<EnvWord>(rng() % 200);
    return set;
}

// Where the set's blocks lie and how each combines.
struct SPlace {
    std::uint32_t at, words;
    void (*add)(EnvWord*, const EnvWord*, const EnvWord*);
    void (*sub)(EnvWord*, const EnvWord*, const EnvWord*);
    void (*blend)(EnvWord*, const EnvWord*, const EnvWord*, float);
};
void AddGated(EnvWord* r, const EnvWord* a, const EnvWord* b) { AddEnvBlockGatedSpot(r, a, b, true); }
void SubGated(EnvWord* r, const EnvWord* a, const EnvWord* b) { SubEnvBlockGatedSpot(r, a, b, true); }
void BlendGated(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) { BlendEnvBlockGatedSpot(r, a, b, t, true); }
void AddRanked(EnvWord* r, const EnvWord* a, const EnvWord* b) { AddEnvBlockRanked(r, a, b, true); }
void SubRanked(EnvWord* r, const EnvWord* a, const EnvWord* b) { SubEnvBlockRanked(r, a, b, true); }
void BlendRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) { BlendEnvBlockRanked(r, a, b, t, true); }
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

void ExpectSameWords(const SStageEnvParam& set, const EnvWord* block, std::uint32_t at, std::uint32_t n, const char* what) {
    for (std::uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(set.words[at / 4 + i], block[i]) << what << " at " << at + 4 * i;
}

TEST(StageEnvBlocks, TheSetsOperationsAreTheBlocksAtTheirPlaces) {
    std::mt19937 rng(160);
    for (std::uint32_t round = 0; round < 200; ++round) {
        const SStageEnvParam a = RandomSet(rng), b = RandomSet(rng);
        const float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
        const bool cyclic = (round & 1) != 0;
        SStageEnvParam added = a, derived = a, blended = a;
        AddParamSet(&added, a, b);
        DeriveParamSet(&derived, a, b);
        BlendParamSets(&blended, a, b, t, cyclic, false);
        for (const SPlace& p : kPlaces) {
            EnvWord r[32];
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
    auto light = [](float elevation, float azimuth) {
        return std::array<EnvWord, kEnvLightWords>{W(0.2f), W(0.2f), W(0.2f), W(1.0f), W(elevation), W(azimuth)};
    };
    std::array<EnvWord, kEnvLightWords> r{};
    struct Case {
        float a, b;
        float sum;
    };
    for (const Case& c : {Case{170, 20, -170}, Case{-170, -10, 180}, Case{170, 30, -160}}) {
        const auto la = light(0, c.a), lb = light(0, c.b);
        AddEnvBlockLight(r.data(), la.data(), lb.data());
        EXPECT_FLOAT_EQ(F(r[5]), c.sum) << c.a << " + " << c.b;
    }
    auto la = light(60, 10), lb = light(50, 350);
    AddEnvBlockLight(r.data(), la.data(), lb.data());
    EXPECT_FLOAT_EQ(F(r[4]), 90.0f) << "elevations held to 90";
    BlendEnvBlockLight(r.data(), la.data(), lb.data(), 0.5f, true);
    EXPECT_FLOAT_EQ(F(r[5]), 0.0f) << "10 to 350 the cyclic way";
    BlendEnvBlockLight(r.data(), la.data(), lb.data(), 0.5f, false);
    EXPECT_FLOAT_EQ(F(r[5]), 180.0f);
    // A colour below zero is held at zero.
    const EnvWord ca[4] = {W(0.2f), W(0.2f), W(0.2f), W(1.0f)}, cb[4] = {W(-0.5f), 0, 0, 0};
    EnvWord cr[4];
    AddEnvBlockColour(cr, ca, cb);
    EXPECT_EQ(F(cr[0]), 0.0f);
    EXPECT_FLOAT_EQ(F(cr[3]), 1.0f);
    // Ids: the ranked block's newer id when 0 or more; the id pair's when nonzero.
    EnvWord ra[kEnvRankedWords] = {}, rb[kEnvRankedWords] = {}, rr[kEnvRankedWords] = {};
    ra[17] = 3, ra[18] = 4;
    rb[17] = static_cast<EnvWord>(-1), rb[18] = 7;
    AddEnvBlockRanked(rr, ra, rb, true);
    EXPECT_EQ(rr[17], 3u);
    EXPECT_EQ(rr[18], 7u);
    rr[17] = 99;
    AddEnvBlockRanked(rr, ra, rb, false);
    EXPECT_EQ(rr[17], 99u) << "a gated block is left alone while its flag is clear";
    EnvWord pa[kEnvIdPair6Words] = {2 | 9u << 16}, pb[kEnvIdPair6Words] = {0 | 5u << 16}, pr[kEnvIdPair6Words];
    AddEnvBlockIdPair6(pr, pa, pb);
    EXPECT_EQ(pr[0], 2u | 5u << 16);
    // The post-effect block's exposure minimum summing to 1.5 is held to 1, the maximum
    // to at least 1.
    EnvWord sa[kEnvShapedWords] = {}, sb[kEnvShapedWords] = {}, sr[kEnvShapedWords];
    sa[9] = W(0.75f), sb[9] = W(0.75f);
    AddEnvBlockShaped(sr, sa, sb);
    EXPECT_FLOAT_EQ(F(sr[9]), 1.0f);
    EXPECT_GE(F(sr[10]), 1.0f);
    EXPECT_FLOAT_EQ(F(sr[11]), 1.1920929e-5f) << "a gamma of 0 takes the floor";
    // The two blend forms: (1 - t) a + t b for the clamped run, a + (b - a) t for the rest.
    const float a = 0.1f, b = 0.7f, t = 0.3f;
    const EnvWord fa[6] = {W(a), W(a), W(a), W(a), W(a), W(a)}, fb[6] = {W(b), W(b), W(b), W(b), W(b), W(b)};
    EnvWord fr[6];
    BlendEnvBlock4Plus2(fr, fa, fb, t);
    EXPECT_EQ(fr[0], W((1.0f - t) * a + t * b));
    EXPECT_EQ(fr[4], W(a + (b - a) * t));
}

} // namespace

namespace {

TEST(StageEnvUtilities, AnglesWrapOnceAndNegativesClampToZero) {
    struct Case {
        float in, signedOut, positiveOut;
    };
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
    EXPECT_EQ(ClampNonNegative(std::nanf("")), 0.0f);
    const float in[4] = {-1, 2, -0.0f, -3};
    float out[4];
    Abs4(out, in);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[3], 3.0f);
}

} // namespace
