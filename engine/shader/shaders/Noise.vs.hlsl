// The noise quad: a unit square over the whole target, each layer's sampling position
// the square's corner scaled by the layer's range (the target size over 2^(octaves - 1)).
cbuffer NoiseRanges : register(b6) {
    float4 vSamplingRangeU;
    float4 vSamplingRangeV;
};

struct NoiseVertex {
    float4 pos : SV_Position;
    float4 layers01 : TEXCOORD0;
    float4 layers23 : TEXCOORD1;
};

NoiseVertex main(float2 corner : POSITION) {
    NoiseVertex o;
    o.pos = float4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.5, 1.0);
    const float4 u = corner.x * vSamplingRangeU;
    const float4 v = corner.y * vSamplingRangeV;
    o.layers01 = float4(u.x, v.x, u.y, v.y);
    o.layers23 = float4(u.z, v.z, u.w, v.w);
    return o;
}
