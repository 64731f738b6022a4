// HLSL packing that std140 cannot hold: a float3 right after a float, a float2 at 24,
// a column-major float4x3 and a float array with 16-byte elements.
cbuffer cbPacking : register(b3) {
    float fA;
    float3 vB;
    float2 vC;
    float fD;
    float4x3 mE;
    float fArr[3];
};
float4 main(float4 pos : SV_Position) : SV_Target {
    return float4(vB, fA) + vC.xyxy * fD + mE[1].xyzx + fArr[2];
}
