#pragma once
// The mapper base's operations (the class itself is declared with the shaders, which
// read its receiver side), the fit records every mapper carries, and the begin/end
// protocol the model draw contexts use around a pass.
#include <cstdint>

#include "engine/shader/SceneInputs.h"
#include "engine/shadow/ShadowFit.h"

namespace fzgl {

class CDX11GraphicsDevice;

// The single-map fit records, laid beside the mapper by whoever creates it.
struct ShadowMapperFits {
    ShadowSetup setup;
    Matrix44 lightView;
    DirectionalShadowFit directionalFit;
    SpotShadowFit spotFit;
    PointShadowFit pointFit;
    float casterDepth[8];
};
// The constructor's defaults: empty boxes and extents, no receivers or casters.
void ResetShadowMapperFits(ShadowMapperFits* fits);

// Kind of a texture format code: 5 depth, 0x7FFFFFFF a format no map is drawn into.
std::uint32_t GetMapKind(std::uint32_t formatCode);
// A target's sampling word: clamped addressing and, for depth or forced comparison, the
// comparison bits.
std::uint64_t ShadowTargetSamplerWord(std::uint64_t word, bool compare);

// Multi-map, extra-target and light-size operations of the base.
bool SetShadowMapperTargets(CShadowMapper* mapper, CDX11Texture* const* textures, CDX11Surface* const* partners,
                            std::uint32_t count);
// False for 8 or more; the current count keeps the old textures.
bool SetShadowMapperExtraTargets(CShadowMapper* mapper, CDX11Texture* const* textures, std::uint32_t count);
// The second form: the first count entries replaced and every entry from count to 7
// cleared, whatever the old count; false for 8 or more.
bool ReplaceShadowMapperExtraTargets(CShadowMapper* mapper, CDX11Texture* const* textures, std::uint32_t count);
// The smallest square texture the device makes (edges 1, 2, 4 .. 256, one level, the
// default colour format), sampled as a colour map; true when the mapper holds one.
bool CreateShadowAuxiliaryTexture(CShadowMapper* mapper, CDX11GraphicsDevice* device);
// The surface of `slice` and `mip` of an array texture; null for a plain one or out of
// range.
CDX11Surface* GetShadowTargetSurface(CDX11Texture* texture, std::uint32_t slice, std::uint32_t mip);
// The three 4-bit addressing fields of a sampling word's low half (bits 12-15 kept).
void SetShadowTargetAddressModes(S_TEXTURE_BINDING* binding, std::uint32_t u, std::uint32_t v, std::uint32_t w);
// The directional fit's snapping resolution.
void SetShadowFitResolution(DirectionalShadowFit* fit, std::int32_t width, std::int32_t height);
// The two light axes scaled by size, around the set-up's light direction (straight down
// for point lights).
void SetShadowMapperLightSize(CShadowMapper* mapper, float size);
// The renderer's bias: "sbias" x = constantBias / 2, y = minSlopeBias (both negated with
// negateBias), w = the alpha reference as a fraction of 255.
void SetShadowMapperBias(CShadowMapper* mapper, float constantBias, float minSlopeBias, float alphaReference);
Vector4 GetShadowBias(const CShadowMapper& mapper);

// The draw contexts' protocol: only the outermost begin and end touch the context; the
// slot the mapper names holds it exactly while a pass is open. False when the pass
// could not begin (the count is then unchanged).
bool BeginShadowMapperPass(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context, std::uint32_t pass);
void EndShadowMapperPass(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context);

// Pass pieces the mapper kinds share. The derived slope bias ("sbias".y) from a fit's
// depth-range term when slopeBiasScale is positive; the bias to draw with.
Vector4 ApplyDerivedSlopeBias(CShadowMapper* mapper, float depthTerm);
// Depth maps: saves depth bias, its enable and the alpha function, then sets the casters'.
void SetCasterPassStates(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context, const Vector4& bias);
// Saves the colour writes of the pass's targets and sets them: all on with extra targets,
// else target 0 off for depth maps and on for colour maps.
void SetPassColorWrites(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context, std::uint32_t colors,
                        std::uint32_t extras);
// Puts back what the two above changed; the pop flags of the map (0x40000000 depth, 1 colour).
std::uint32_t RestorePassStates(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context);
// The pass's surface of target 0 (or of an array slice); null when there is none.
CDX11Surface* ShadowMapperPassSurface(const CShadowMapper& mapper);
inline constexpr std::uint32_t kShadowCopyDepthOnPop = 0x40000000u;

// One thread at a time inside a mapper: a mapper belongs to one render buffer, bound and
// applied on the update side and drawn on the draw side, never both at once. Entering is
// refused (false) while another thread is inside; the same thread may nest.
bool TryEnterShadowMapper(CShadowMapper* mapper);
void LeaveShadowMapper(CShadowMapper* mapper);
// Debug builds assert the rule around every pass and receiver operation.
class ShadowMapperThreadCheck {
public:
#ifdef NDEBUG
    explicit ShadowMapperThreadCheck(CShadowMapper*) {}
#else
    explicit ShadowMapperThreadCheck(CShadowMapper* mapper);
    ~ShadowMapperThreadCheck();
    ShadowMapperThreadCheck(const ShadowMapperThreadCheck&) = delete;
    ShadowMapperThreadCheck& operator=(const ShadowMapperThreadCheck&) = delete;

private:
    CShadowMapper* m_mapper;
#endif
};

// Records a depth bias only when the context's mirrored pair differs.
void SetDepthBiasCached(CDX11SynergisticGraphicsContext* context, float constant, float slope);

}  // namespace fzgl
