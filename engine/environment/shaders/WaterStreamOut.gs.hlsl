// Hands the compute path's vertex records on to the ocean's vertex buffer: position,
// then the packed slopes, 16 bytes a record (the slopes' bits carried in a float).
struct WaterVertexId {
    uint id : TEXCOORD0;
};

struct WaterVertex {
    float fPosX;
    float fPosY;
    float fPosZ;
    uint nmlXZ;
};

StructuredBuffer<WaterVertex> DoubleBuffer0 : register(t0);

struct WaterStreamRecord {
    float4 record : TEXCOORD0;
};

[maxvertexcount(1)]
void main(point WaterVertexId input[1], inout PointStream<WaterStreamRecord> stream) {
    const WaterVertex v = DoubleBuffer0[input[0].id];
    WaterStreamRecord o;
    o.record = float4(v.fPosX, v.fPosY, v.fPosZ, asfloat(v.nmlXZ));
    stream.Append(o);
}
