// The sky quad: the screen corners at the far depth, each carrying the world view ray
// through it ("mSkyRay": clip position to world direction).
cbuffer SkyRay : register(b6) {
    row_major float4x4 mSkyRay;
    float4 vSkyFarDepth;
};

struct SkyVertex {
    float4 pos : SV_Position;
    float3 ray : TEXCOORD0;
};

SkyVertex main(float2 corner : POSITION) {
    SkyVertex o;
    o.pos = float4(corner, vSkyFarDepth.x, 1.0);
    const float4 r = mul(float4(corner, 1.0, 1.0), mSkyRay);
    o.ray = r.xyz / r.w;
    return o;
}
