// The height-fog pass, shared by its two programs: each pixel's window depth back to a
// view-space point ("mP2V" row 0 holds f/(n - f), f n/(f - n), tan(fov/2) x aspect, tan(fov/2)), to the world by "mV2W"
// (rows, a row vector on the left), then every layer blends towards its colour by how far
// below its top the point lies, weighted by the colour's alpha; the distance fade-in
// scales the fog's alpha. A layer's colour is tinted by what the program hands in.
Texture2D<float4> sDepth : register(t0);

cbuffer HeightFogPass : register(b6) {
    float4 mP2V[4];
    float4 mV2W[4];
    float2 hfogFadeIn;
    float2 hfogParams[4];
    float4 hfogColors[4];
    float2 uvOffset;
};

float4 HeightFog(float4 pos, float3 tint) {
    uint width, height;
    sDepth.GetDimensions(width, height);
    const float depth = sDepth.Load(int3(pos.xy, 0)).x;
    const float2 ndc = float2(pos.x / width * 2.0 - 1.0, 1.0 - pos.y / height * 2.0);
    const float z = mP2V[0].y / (depth + mP2V[0].x);
    const float distance = -z;
    const float3 view = float3(ndc.x * mP2V[0].z * distance, ndc.y * mP2V[0].w * distance, z);
    const float3 world = view.x * mV2W[0].xyz + view.y * mV2W[1].xyz + view.z * mV2W[2].xyz + mV2W[3].xyz;
    float3 colour = float3(0.0, 0.0, 0.0);
    float amount = 0.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        const float k = (1.0 - saturate(world.y * hfogParams[i].x + hfogParams[i].y)) * hfogColors[i].a;
        colour = lerp(colour, hfogColors[i].rgb * tint, k);
        amount = max(amount, k);
    }
    return float4(colour, amount * saturate(distance * hfogFadeIn.x + hfogFadeIn.y));
}
