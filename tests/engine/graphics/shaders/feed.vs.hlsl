// Inputs a declaration may leave unfed: a texture coordinate of index 3 and a system
// value, beside a position and a colour.
struct FeedIn {
    float3 pos : POSITION;
    float2 uv : TEXCOORD3;
    float4 col : COLOR0;
    uint id : SV_VertexID;
};
float4 main(FeedIn i) : SV_Position {
    return float4(i.pos, 1) * i.col + float4(i.uv, float(i.id), 0);
}
