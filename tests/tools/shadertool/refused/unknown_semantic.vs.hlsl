// A varying whose semantic has no place in the location table.
struct Out {
    float4 pos : SV_Position;
    float3 world : WORLDPOS;
};
Out main(float3 p : POSITION) {
    Out o;
    o.pos = float4(p, 1);
    o.world = p;
    return o;
}
