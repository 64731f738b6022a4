// Calm water: the texture the shader picked from its looping array (after the entry's
// texture stage and the two water slots: t3), its colour scaled per channel by "cwScl"
// (x, y, z) and offset by w, tinting the water's colour terms.
Texture2D<float4> sCalm : register(t3);
SamplerState smpCalm : register(s3);

cbuffer CalmWaterConstants : register(b6) {
    float4 wtCol0;
    float4 wtCol1;
    float4 cwScl;
};

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const float4 texel = sCalm.Sample(smpCalm, uv);
    return float4((wtCol0.rgb + wtCol1.rgb) * (texel.rgb * cwScl.xyz + cwScl.w), texel.a);
}
