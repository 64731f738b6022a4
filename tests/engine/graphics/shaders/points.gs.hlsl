// The point-sprite constants the geometry class keeps for itself.
float fzglPointSize;
float fzglPointScale;
float fzglPointSpriteEnable;
float4 vOffset;
struct PointsOut {
    float4 pos : SV_Position;
};
[maxvertexcount(2)]
void main(point float4 p[1] : SV_Position, inout PointStream<PointsOut> s) {
    PointsOut o;
    o.pos = p[0] + vOffset * fzglPointSize * fzglPointScale;
    s.Append(o);
    o.pos.x += fzglPointSpriteEnable;
    s.Append(o);
}
