// The deferred pass's full-screen geometry: clip-space positions passed through.
float4 main(float3 pos : POSITION) : SV_Position {
    return float4(pos, 1.0);
}
