// A water surface: the reflection texture looked up at the world point through "wtW2T"
// (three rows) and scaled by "wtRGBS", mixed by the Fresnel terms ("wtF0" the share of
// reflection, "wtF1" the rest) with the water's own colour, the direct and ambient terms
// "wtCol0" + "wtCol1" faded by the extinction "wtFad" over the water's depth. The water
// textures follow the entry's one texture stage: the reflection is t1.
Texture2D<float4> sReflection : register(t1);
SamplerState smpReflection : register(s1);

cbuffer WaterConstants : register(b6) {
    float4 wtCol0;
    float4 wtCol1;
    float4 wtFad;
    float4 wtF0;
    float4 wtF1;
    float4 wtW2T[3];
    float wtRGBS;
};

float4 main(float4 pos : SV_Position, float3 world : TEXCOORD1) : SV_Target {
    const float4 p = float4(world, 1.0);
    const float3 t = float3(dot(p, wtW2T[0]), dot(p, wtW2T[1]), dot(p, wtW2T[2]));
    const float3 reflection = sReflection.Sample(smpReflection, t.xy / max(t.z, 1e-6)).rgb * wtRGBS;
    const float3 body = wtCol0.rgb + wtCol1.rgb * exp2(wtFad.rgb * wtFad.w);
    return float4(wtF0.rgb * reflection + wtF1.rgb * body, 1.0);
}
