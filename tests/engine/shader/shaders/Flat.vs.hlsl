// Clip-space positions as given: a flat quad over the frame for the pixel-program probes.
float4 main(float3 pos : POSITION) : SV_Position {
    return float4(pos, 1.0);
}
