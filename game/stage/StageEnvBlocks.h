#pragma once
// The blocks an environment parameter set is made of, each combined on its own: an add
// lays block b over block a, a subtract takes b from a, a blend moves a towards b by t.
// Blocks are runs of the set's 32-bit words; values are floats unless named. A clamped
// value at or below 0 becomes 0. The colour-like values blend in the product form
// (1 - t) a + t b, the others in the difference form a + (b - a) t: the two differ in
// the last bits, and each field keeps the form the stored sets were made with. The
// result may be one of the operands. The gated blocks combine only while the stage's
// feature flag is set; otherwise the result is left as it was.
#include "engine/math/MathTypes.h"

#include <cstdint>

using EnvWord = std::uint32_t;

// Block sizes in words.
inline constexpr std::uint32_t kEnvColourWords = 4, kEnvLightWords = 6, kEnv46Words = 6, kEnv81Words = 9,
                               kEnv44Words = 8, kEnvSpotWords = 13, kEnvShapedWords = 14, kEnvWideWords = 19,
                               kEnvMixedWords = 21, kEnvRankedWords = 28, kEnvIdPair6Words = 7,
                               kEnvIdQuad12Words = 14;

void AddEnvBlockColour(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockColour(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockColour(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
// Colour, elevation and azimuth in degrees. The cyclic blend turns the azimuth towards
// decreasing angles only.
void AddEnvBlockLight(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockLight(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockLight(EnvWord* r, const EnvWord* a, const EnvWord* b, float t, bool cyclic);
void AddEnvBlock4Plus2(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlock4Plus2(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlock4Plus2(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlock8Plus1(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlock8Plus1(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlock8Plus1(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlock4Plus4(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlock4Plus4(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlock4Plus4(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlockSpot(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockSpot(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlockGatedSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate);
void SubEnvBlockGatedSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate);
void BlendEnvBlockGatedSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, float t, bool gate);
// The post-effect block: its add ends with the block's limits (middle grey, exposure
// range, gamma, bloom).
void AddEnvBlockShaped(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockShaped(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockShaped(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void ValidateEnvBlockShaped(EnvWord* r);
void AddEnvBlockWide(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockWide(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockWide(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
// Fields 5..9 and 11 are not computed.
void AddEnvBlockMixed(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockMixed(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockMixed(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
// 16 values, value 16, two i32 ids, 9 values; gated by the second feature flag.
void AddEnvBlockRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate);
void SubEnvBlockRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate);
void BlendEnvBlockRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, float t, bool gate);
// Plain runs of 1, 2, 3, 4, 8 and 9 values (the scalar with a clamped add too).
void AddEnvBlockScalar(EnvWord* r, const EnvWord* a, const EnvWord* b);
void AddEnvBlockScalarClamped(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockScalar(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockScalar(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlockPair(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockPair(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockPair(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlockTriple(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockTriple(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockTriple(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlockQuad(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockQuad(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockQuad(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlockOctet(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockOctet(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockOctet(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
void AddEnvBlockNonet(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockNonet(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockNonet(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
// Four values by value: the clamped add pairs with the product-form blend, the plain
// add with the difference form.
Vector4 AddEnvBlockQuadValue(const Vector4& a, const Vector4& b);
Vector4 AddEnvBlockQuadValueClamped(const Vector4& a, const Vector4& b);
Vector4 SubEnvBlockQuadValue(const Vector4& a, const Vector4& b);
Vector4 BlendEnvBlockQuadValue(const Vector4& a, const Vector4& b, float t);
Vector4 BlendEnvBlockQuadValueClamped(const Vector4& a, const Vector4& b, float t);
// Two u16 texture ids in one word, then 6 values.
void AddEnvBlockIdPair6(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockIdPair6(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockIdPair6(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);
// Four u16 ids in two words, then 12 values.
void AddEnvBlockIdQuad12(EnvWord* r, const EnvWord* a, const EnvWord* b);
void SubEnvBlockIdQuad12(EnvWord* r, const EnvWord* a, const EnvWord* b);
void BlendEnvBlockIdQuad12(EnvWord* r, const EnvWord* a, const EnvWord* b, float t);

class CLightManager;
// The colour block as the view's ambient colour of the light manager.
void ApplyAmbient(CLightManager* lights, std::uint32_t view, const EnvWord* colour);
// Directional light `slot` of the view from a light block: its direction from the
// azimuth and elevation, turned with the view's camera when camera-relative (yaw + 180
// added to the azimuth, the pitch taken from the elevation), its colour and intensity.
void ApplyDirectionalLight(CLightManager* lights, std::uint32_t view, const EnvWord* light, std::uint32_t slot,
                           bool cameraRelative, float intensity);
// The view's three light records (the light manager's fog records). The 4+2 block fills
// record 0 as a linear one: its colour, its start moved from value 5 towards value 4 by
// the light manager's blend factor, its end value 5. The spot block fills records 0 and
// 1 as scattering ones: start moved from value 12 towards value 11 by the blend factor,
// end value 12, the two colours values 0-3 and 4-7 carrying values 9 and 10, density
// value 8. The gated spot block fills record 2 the same way, but with start value 11
// and density 0.
void Apply46Light(CLightManager* lights, std::uint32_t view, const EnvWord* block);
void ApplySpotLight(CLightManager* lights, std::uint32_t view, const EnvWord* block);
void ApplySpotLightRecord2(CLightManager* lights, std::uint32_t view, const EnvWord* block);
// A view's environment controller asked for an id: without immediate the environment
// system's sky change waits as pending (its flag 0x2000); with it the view is recombined
// at once. Nothing without the environment system.
void SetViewEnvironment(std::uint32_t view, std::uint64_t id, bool immediate);
