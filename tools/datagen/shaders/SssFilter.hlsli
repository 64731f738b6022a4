// The separable skin filter, one direction a pass (SSS_DIRECTION): the colour source is
// blurred with the kernel's weights (rgb, the centre first) at its offsets (w, in units of
// the filter width), the step shrinking with the view depth so the blur keeps its size
// in the world. A neighbour at a very different depth gives back the centre's colour, so
// the blur does not bleed across silhouettes. Only the pixels the mask marks are blurred:
// the first pass copies the others, the second leaves them as they are.
#include "ShaderGlobals.hlsli"

cbuffer SssConstants : register(b6) {
    float4 vTexelOffset;
    int nSampleCount;
    float4 vKernel[40];
    float fSssWidth;
    float fInvDistanceScale;
    float4 vProjection;
    float4 vViewport;
    row_major float4x4 mInvView;
};

Texture2D sDepth : register(t1);
Texture2D sColour : register(t2);
Texture2D sMask : register(t3);
SamplerState smpDepth : register(s1);
SamplerState smpColour : register(s2);
SamplerState smpMask : register(s3);

// The device depth as a view distance: (far d / (near - far), near far d / (far - near)).
float SssViewDepth(float2 uv) {
    const float z = sDepth.SampleLevel(smpDepth, uv, 0).x;
    return vProjection.y / max(-(z + vProjection.x), 1e-6);
}

float4 SssFilter(float4 pos, float2 direction, bool keepUnmarked) {
    uint w = 1, h = 1;
    sColour.GetDimensions(w, h);
    const float2 uv = pos.xy / float2(w, h);
    const float4 centre = sColour.SampleLevel(smpColour, uv, 0);
    const float mask = sMask.SampleLevel(smpMask, uv, 0).x;
    if (mask <= 0.0) {
        if (keepUnmarked) discard;
        return centre;
    }
    const float depth = SssViewDepth(uv) * fInvDistanceScale;
    const float window = 1.0 / max(vProjection.w, 1e-6);
    const float2 stepUv = direction * (fSssWidth * window / max(depth, 1e-4)) * mask / 3.0;
    const int count = clamp(nSampleCount, 1, 40);
    float3 blurred = centre.rgb * vKernel[0].rgb;
    for (int i = 1; i < count; ++i) {
        const float2 at = uv + vKernel[i].w * stepUv;
        float3 colour = sColour.SampleLevel(smpColour, at, 0).rgb;
        const float apart = abs(depth - SssViewDepth(at) * fInvDistanceScale);
        colour = lerp(colour, centre.rgb, saturate(300.0 * window * fSssWidth * apart));
        blurred += vKernel[i].rgb * colour;
    }
    return float4(blurred, centre.a);
}
