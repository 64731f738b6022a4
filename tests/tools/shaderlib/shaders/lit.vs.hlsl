// Globals: the world and projection matrices.
float4x4 mL2W;
float4x4 mW2P;
float4 main(float4 pos : POSITION, out float2 uv : TEXCOORD0, float2 inUv : TEXCOORD0) : SV_Position {
    uv = inUv;
    return mul(mul(pos, mL2W), mW2P);
}
