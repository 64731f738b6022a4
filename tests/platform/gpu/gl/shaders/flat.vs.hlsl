// Clip-space positions and a colour per vertex, passed through. The colour is
// declared first so that its input register differs from its semantic's place.
struct FlatIn {
    float4 col : COLOR0;
    float3 pos : POSITION;
};
struct FlatOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
};
FlatOut main(FlatIn i) {
    FlatOut o;
    o.pos = float4(i.pos, 1);
    o.col = i.col;
    return o;
}
