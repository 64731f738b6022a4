// The light-volume benchmark's peer: one full-screen pass over the light pass's inputs
// (albedo, normal, depth) into both light targets, writing a constant. The reads feed a
// term too small to show, so the compiler cannot drop them.
struct PeerPixel {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

struct PeerTargets {
    float4 light0 : SV_Target0;
    float4 light1 : SV_Target1;
};

Texture2D<float4> texAlbedo : register(t0);
Texture2D<float4> texNormal : register(t1);
Texture2D<float4> texDepth : register(t2);
SamplerState smpAlbedo : register(s0);
SamplerState smpNormal : register(s1);
SamplerState smpDepth : register(s2);

PeerTargets main(PeerPixel i) {
    const float a = texAlbedo.Sample(smpAlbedo, i.uv).x;
    const float n = texNormal.Sample(smpNormal, i.uv).x;
    const float d = texDepth.Sample(smpDepth, i.uv).x;
    const float unseen = step(4.0, a + n + d) * 1e-6;
    PeerTargets o;
    o.light0 = float4(0.25 + unseen, 0.5, 0.75, 1.0);
    o.light1 = float4(0.125, 0.25, 0.5 + unseen, 1.0);
    return o;
}
