// Passes each triangle on with its colours doubled, for stream output.
struct CaptureIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
};
[maxvertexcount(3)]
void main(triangle CaptureIn v[3], inout TriangleStream<CaptureIn> s) {
    for (int i = 0; i < 3; ++i) {
        CaptureIn o;
        o.pos = v[i].pos;
        o.col = v[i].col * 2;
        s.Append(o);
    }
}
