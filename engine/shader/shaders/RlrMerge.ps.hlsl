// The reflection merged into the lit image: the trace's colour under its weight (alpha),
// added to the target by the merge's blend. The 1 x 1 black fallback adds nothing.
Texture2D sReflection : register(t1);
SamplerState smpReflection : register(s1);

float4 main(float4 pos : SV_Position) : SV_Target {
    uint w = 1, h = 1;
    float2 uv = float2(0.5, 0.5);
    sReflection.GetDimensions(w, h);
    if (w > 1 || h > 1) uv = pos.xy / float2(w, h);
    const float4 r = sReflection.SampleLevel(smpReflection, uv, 0);
    return float4(r.rgb * r.a, 0.0);
}
