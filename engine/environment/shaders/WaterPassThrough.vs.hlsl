// The stream-output pass draws one point a vertex record: its number is all it needs.
struct WaterVertexId {
    uint id : TEXCOORD0;
};

WaterVertexId main(uint id : SV_VertexID) {
    WaterVertexId o;
    o.id = id;
    return o;
}
