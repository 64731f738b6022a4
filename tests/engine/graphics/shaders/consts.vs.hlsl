// A vertex program with the constant shapes the device's tables care about: ten clip
// planes in slot 0, an array of four float4 at offset 32 of slot 2 and a 200-byte
// buffer in slot 3.
cbuffer cbClip : register(b0) {
    float4 fsgClipPlane[10];
};
cbuffer cbScene : register(b2) {
    float4 vFog;
    float4 vAmbient;
    float4 vLight[4];
};
cbuffer cbOdd : register(b3) {
    float4 vRows[12];
    float2 vTail;
};
struct ConstsIn {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};
float4 main(ConstsIn i) : SV_Position {
    float4 p = float4(i.pos, 1) * vFog + vAmbient + vLight[3] + vRows[11] + float4(vTail, i.uv);
    return p + fsgClipPlane[9];
}
