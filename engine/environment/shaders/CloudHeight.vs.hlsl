// The density quad: a unit square over the whole target.
struct CloudHeightVertex {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

CloudHeightVertex main(float2 corner : POSITION) {
    CloudHeightVertex o;
    o.pos = float4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.5, 1.0);
    o.uv = corner;
    return o;
}
