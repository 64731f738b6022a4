// What the effect programs hand from vertex to pixel: the colour, the texture
// coordinate, and where the pixel lies in the depth texture (xy) and the scene copy (zw),
// the world position, the particle's own distance in the view (the clip w, which the
// pixel stage's position no longer carries) and the vertex's fourth word (1, or the
// half size or cell number its kind's fill writes there).
struct EffectPixel {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float4 ports : TEXCOORD1;
    float3 world : TEXCOORD2;
    float depth : TEXCOORD3;
    float aux : TEXCOORD4;
};

// The 32-byte effect vertex as the draw context's declaration feeds it: the position's
// fourth word is the fill's own value, not a homogeneous w. The two colour words carry
// the colour and added colour for the plain kinds, an encoded normal or tangent with the
// alpha and value bytes for the others.
struct EffectVertex {
    float4 pos : POSITION;
    float4 col0 : COLOR0;
    float3 col1 : COLOR1;
    float2 uv : TEXCOORD0;
};

Texture2D tex0 : register(t0);
Texture2D tex1 : register(t1);
Texture2D tex2 : register(t2);
Texture2D texDepth : register(t3);
Texture2D texScene : register(t4);
SamplerState smp0 : register(s0);
SamplerState smp1 : register(s1);
SamplerState smp2 : register(s2);
SamplerState smpDepth : register(s3);
SamplerState smpScene : register(s4);

// A clip-space position's place in a texture through a port (scale x, offset x,
// scale y, offset y).
float2 ThroughPort(float4 clip, float4 port) {
    const float2 ndc = clip.xy / clip.w;
    return float2(ndc.x * port.x + port.y, ndc.y * port.z + port.w);
}
