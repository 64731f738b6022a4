// The flat pass-through with one clip distance: what lies left of x = 0 is clipped.
struct FlatIn {
    float4 col : COLOR0;
    float3 pos : POSITION;
};
struct ClippedOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float clip : SV_ClipDistance0;
};
ClippedOut main(FlatIn i) {
    ClippedOut o;
    o.pos = float4(i.pos, 1);
    o.col = i.col;
    o.clip = i.pos.x;
    return o;
}
