// Inputs unlike consts.vs.hlsl: a set of its own. No constants at all.
struct OtherIn {
    float4 pos : POSITION;
    float4 col : COLOR0;
};
float4 main(OtherIn i) : SV_Position {
    return i.pos * i.col;
}
