// The reflection merged into the lit image: the trace's colour under its weight (alpha),
// drawn with blending over the target.
Texture2D sReflection : register(t1);
SamplerState smpReflection : register(s1);

float4 main(float4 pos : SV_Position) : SV_Target {
    uint w = 1, h = 1;
    sReflection.GetDimensions(w, h);
    return sReflection.SampleLevel(smpReflection, pos.xy / float2(w, h), 0);
}
