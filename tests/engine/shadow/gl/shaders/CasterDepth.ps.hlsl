// A caster's window depth, written as the colour of a float shadow map.
float4 main(float4 pos : SV_Position, float3 world : TEXCOORD0) : SV_Target {
    return float4(pos.z, 0.0, 0.0, 1.0);
}
