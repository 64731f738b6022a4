// Draws a debug figure straight into clip space through palette entry 0: the entry's
// three rows give x, y and z, w is 1. The colour is the visualiser's parameter block.
cbuffer cbDebugFigure : register(b1) {
    float4 vBones[3];
    float4 vParams[4];
};

struct DebugFigureIn {
    float3 pos : POSITION;
};

struct DebugFigureOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
};

DebugFigureOut main(DebugFigureIn v) {
    const float4 p = float4(v.pos, 1.0);
    DebugFigureOut o;
    o.pos = float4(dot(vBones[0], p), dot(vBones[1], p), dot(vBones[2], p), 1.0);
    o.col = float4(vParams[1].rgb, vParams[0].a);
    return o;
}
