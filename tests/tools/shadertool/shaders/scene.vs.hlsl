// The round trip: two buffers, the globals beside a buffer in b0, an array constant of
// four float4 at offset 32 of slot 2, vertex inputs declared out of semantic order and
// outputs whose semantics decide their locations.
float4 vTint;
cbuffer cbFrame : register(b0) {
    float fTime;
};
cbuffer cbScene : register(b2) {
    float4 vFog;
    float4 vAmbient;
    float4 vLight[4];
    float4x4 mViewProj;
    float3 vLightDir;
    float fPower;
};
struct SceneIn {
    float3 pos : POSITION;
    float4 col : COLOR0;
    float2 uv : TEXCOORD3;
};
struct SceneOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};
SceneOut main(SceneIn i) {
    SceneOut o;
    o.pos = mul(float4(i.pos, 1), mViewProj) + vLight[3] * fTime;
    o.col = i.col * vTint + float4(vLightDir * fPower, 0) + vFog * vAmbient;
    o.uv = i.uv;
    return o;
}
