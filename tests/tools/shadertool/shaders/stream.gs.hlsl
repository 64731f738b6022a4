// A geometry program whose outputs are captured by stream output, by varying name.
cbuffer cbSprite : register(b0) {
    float4 vOffset;
};
struct SpriteOut {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 col : COLOR0;
};
[maxvertexcount(4)]
void main(point float4 p[1] : POSITION, inout TriangleStream<SpriteOut> s) {
    SpriteOut o;
    o.pos = p[0] + vOffset;
    o.uv = float2(0, 0);
    o.col = float4(1, 1, 1, 1);
    s.Append(o);
    o.pos.x += 1;
    o.uv = float2(1, 0);
    s.Append(o);
    s.RestartStrip();
}
