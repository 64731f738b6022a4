// A flat green at distance 5 and height 0 through two fog layers, in layer order: each
// blends towards its colour by saturate(d p.x + p.y) x saturate(h p.z + p.w).
cbuffer HeightFogConstants : register(b6) {
    float4 cHFog[2];
    float4 hFogParam[2];
};

float4 main(float4 pos : SV_Position) : SV_Target {
    float3 c = float3(0.0, 1.0, 0.0);
    for (int i = 0; i < 2; ++i) {
        const float4 p = hFogParam[i];
        const float amount = saturate(5.0 * p.x + p.y) * saturate(0.0 * p.z + p.w);
        c = lerp(c, cHFog[i].rgb, amount);
    }
    return float4(c, 1.0);
}
