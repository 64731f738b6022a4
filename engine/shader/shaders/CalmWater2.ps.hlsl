// The second calm water: its two textures (t3 and t4, after the entry's texture stage and
// the two water slots) tiled by "cwTrs".x and moved along u by the cycle's phase, one
// forwards ("cwTrs".y) and one backwards (z), averaged to tint the water's colour terms.
Texture2D<float4> sCalm0 : register(t3);
Texture2D<float4> sCalm1 : register(t4);
SamplerState smpCalm : register(s3);

cbuffer CalmWater2Constants : register(b6) {
    float4 wtCol0;
    float4 wtCol1;
    float4 cwTrs;
};

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const float2 tiled = uv * cwTrs.x;
    const float4 texel = 0.5 * (sCalm0.Sample(smpCalm, tiled + float2(cwTrs.y, 0.0)) +
                                sCalm1.Sample(smpCalm, tiled + float2(cwTrs.z, 0.0)));
    return float4((wtCol0.rgb + wtCol1.rgb) * texel.rgb, texel.a);
}
