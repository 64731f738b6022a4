// A per-vertex position and colour moved by a per-instance shift.
struct InstIn {
    float3 pos : POSITION;
    float4 col : COLOR0;
    float2 shift : TEXCOORD1;
};
struct InstOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
};
InstOut main(InstIn i) {
    InstOut o;
    o.pos = float4(i.pos.xy + i.shift, i.pos.z, 1);
    o.col = i.col;
    return o;
}
