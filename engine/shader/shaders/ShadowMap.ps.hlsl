// The shadow-map pass's depth: the caster's window depth, written to the map's first
// channel (variant 0, nothing sampled).
float4 main(float4 pos : SV_Position) : SV_Target {
    return float4(pos.z, 0, 0, 1);
}
