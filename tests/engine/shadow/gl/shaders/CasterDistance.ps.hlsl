// A point light's caster: its distance from the light, already scaled by the mapper's
// distance value (the vertex's second attribute holds (point - light) x d), written as
// the colour of a float cube face.
float4 main(float4 pos : SV_Position, float3 scaled : TEXCOORD0) : SV_Target {
    return float4(length(scaled), 0.0, 0.0, 1.0);
}
