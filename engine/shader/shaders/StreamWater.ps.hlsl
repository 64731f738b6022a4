// Flowing water: two flow textures scrolled by "swTrs" (x, y the tiling, z and w the
// offsets the timer moves) and averaged, tinting the water's colour terms. The flow
// textures come after the entry's texture stage and the two water slots: t3 and t4.
Texture2D<float4> sFlow0 : register(t3);
Texture2D<float4> sFlow1 : register(t4);
SamplerState smpFlow : register(s3);

cbuffer StreamWaterConstants : register(b6) {
    float4 wtCol0;
    float4 wtCol1;
    float4 swTrs;
};

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const float2 tiled = uv * swTrs.xy;
    const float4 flow = 0.5 * (sFlow0.Sample(smpFlow, tiled + float2(swTrs.z, 0.0)) +
                               sFlow1.Sample(smpFlow, tiled + float2(0.0, swTrs.w)));
    return float4((wtCol0.rgb + wtCol1.rgb) * flow.rgb, flow.a);
}
