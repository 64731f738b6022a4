// The G-buffer the physically based writer fills and the deferred passes read: layer 0
// the albedo (alpha 1 marks covered pixels), layer 1 the world normal with, in alpha, how
// much of directional light 0 reaches the pixel (its shadow), layer 2 the depth (a float
// target the passes read as their depth input). The renderer's normal layer holds eight
// bits a channel from 0 to 1, so the normal is kept as n / 2 + 1/2 (a normal facing away
// from an axis would otherwise lose that component).
struct GBufferOut {
    float4 albedo : SV_Target0;
    float4 normal : SV_Target1;
    float4 depth : SV_Target2;
};

GBufferOut PackGBuffer(float3 albedo, float3 normal, float sunVisibility, float depth) {
    GBufferOut o;
    o.albedo = float4(albedo, 1.0);
    o.normal = float4(normalize(normal) * 0.5 + 0.5, sunVisibility);
    o.depth = float4(depth, 0, 0, 1);
    return o;
}

bool GBufferCovered(float4 albedo) { return albedo.a >= 0.5; }

// The world normal back from the normal layer's texel.
float3 GBufferNormal(float4 texel) { return normalize(texel.xyz * 2.0 - 1.0); }

// What a deferred pass reads of one pixel: its place on the target (the albedo layer's
// size), its albedo and its normal layer (the normal decoded, the shadow in w). False where no surface wrote the pixel.
struct GBufferPixel {
    float2 uv;
    float4 albedo;
    float4 normal;
};

bool ReadGBufferPixel(Texture2D albedoLayer, SamplerState albedoSampler, Texture2D normalLayer,
                      SamplerState normalSampler, float2 screen, out GBufferPixel pixel) {
    uint w = 1, h = 1;
    albedoLayer.GetDimensions(w, h);
    pixel.uv = screen / float2(w, h);
    pixel.albedo = albedoLayer.SampleLevel(albedoSampler, pixel.uv, 0);
    pixel.normal = normalLayer.SampleLevel(normalSampler, pixel.uv, 0);
    pixel.normal.xyz = GBufferNormal(pixel.normal);
    return GBufferCovered(pixel.albedo);
}
