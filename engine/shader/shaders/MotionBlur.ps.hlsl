// Each pixel's motion in screen space (half the clip-space distance from where it was
// to where it is), for a two-channel half-float target.
float4 main(float4 pos : SV_Position, float4 now : TEXCOORD0, float4 before : TEXCOORD1) : SV_Target {
    const float2 velocity = (now.xy / now.w - before.xy / before.w) * 0.5;
    return float4(velocity, 0.0, 1.0);
}
