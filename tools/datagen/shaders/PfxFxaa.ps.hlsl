// The anti-aliasing over the finished picture: where the four diagonal neighbours show
// an edge, the pixel is blended along it; flat parts and the option off leave the
// picture as it was, texel for texel. Coverage is blended with the colour, so a
// showcase figure's outline is smoothed against what it is laid over too.
#include "PfxCommon.hlsli"
cbuffer cbFxaa : register(b1) {
    float isFXAAEnable; // the option's 32-bit integer
};
Texture2D texPicture : register(t0);
SamplerState smpPicture : register(s0);

float4 main(PfxPixel i) : SV_Target {
    const float4 centre = texPicture.SampleLevel(smpPicture, i.uv, 0);
    if (asint(isFXAAEnable) == 0) return centre;
    float w, h;
    texPicture.GetDimensions(w, h);
    const float2 texel = 1.0 / float2(w, h);
    const float nw = PfxLuminance(texPicture.SampleLevel(smpPicture, i.uv + float2(-1.0, -1.0) * texel, 0).rgb);
    const float ne = PfxLuminance(texPicture.SampleLevel(smpPicture, i.uv + float2(1.0, -1.0) * texel, 0).rgb);
    const float sw = PfxLuminance(texPicture.SampleLevel(smpPicture, i.uv + float2(-1.0, 1.0) * texel, 0).rgb);
    const float se = PfxLuminance(texPicture.SampleLevel(smpPicture, i.uv + float2(1.0, 1.0) * texel, 0).rgb);
    const float m = PfxLuminance(centre.rgb);
    const float lo = min(m, min(min(nw, ne), min(sw, se)));
    const float hi = max(m, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.0312, hi * 0.125)) return centre;
    float2 dir = float2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    const float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * texel;
    const float4 inner = 0.5 * (texPicture.SampleLevel(smpPicture, i.uv + dir * (1.0 / 3.0 - 0.5), 0) +
                                texPicture.SampleLevel(smpPicture, i.uv + dir * (2.0 / 3.0 - 0.5), 0));
    const float4 outer = inner * 0.5 + 0.25 * (texPicture.SampleLevel(smpPicture, i.uv - dir * 0.5, 0) +
                                               texPicture.SampleLevel(smpPicture, i.uv + dir * 0.5, 0));
    const float lumaOuter = PfxLuminance(outer.rgb);
    return lumaOuter < lo || lumaOuter > hi ? inner : outer;
}
