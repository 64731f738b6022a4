// Colours from a structured buffer read by the pixel program: element 1 of slot t5,
// scaled by element 0 of slot t2.
StructuredBuffer<float4> scale : register(t2);
StructuredBuffer<float4> colours : register(t5);

float4 main(float4 pos : SV_Position, float4 col : COLOR0) : SV_Target {
    return colours[1] * scale[0];
}
