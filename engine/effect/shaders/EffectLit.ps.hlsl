// A lit particle: its colour under the scene's directional (A), point (B), spot (C) and
// hemisphere (D) lights, every list looped over its fixed slots. The lit kinds' colour
// words carry the corner's normals, not a colour: the texture gives the colour and the
// vertex only its alpha.
#include "Effect.hlsli"

float4 vLightDir[4];   // A 0-1, C 2, D 3
float4 vLightPos[3];   // B 0-1, C 2
float4 vLightColor[6]; // A 0-1, B 2-3, C 4, D 5
float4 vLightP1[4];    // B 0-1, C 2, D 3
float4 vLightP2[3];    // B 0-1, C 2
float4 vLightP3[1];    // C 0
float4 vLightScale[2]; // A 0-1, B 2-3, C 4 as packed floats
float4 vColorScale;

float Scale(int i) { return vLightScale[i / 4][i % 4]; }

float4 main(EffectPixel i) : SV_Target {
    const float4 t = tex0.Sample(smp0, i.uv) * float4(1.0, 1.0, 1.0, i.col.a);
    float3 light = float3(0.0, 0.0, 0.0);
    for (int a = 0; a < 2; ++a) light += vLightColor[a].rgb * Scale(a);
    for (int b = 0; b < 2; ++b) {
        const float d = length(vLightPos[b].xyz - i.world);
        const float fall = 1.0 / max(vLightP2[b].x + vLightP2[b].y * d + vLightP2[b].z * d * d, 1e-4);
        light += vLightColor[2 + b].rgb * saturate(fall) * Scale(2 + b);
    }
    {
        const float3 to = i.world - vLightPos[2].xyz;
        const float cone = dot(normalize(to), normalize(vLightDir[2].xyz));
        const float spot = saturate((cone - vLightP3[0].y) / max(vLightP3[0].x - vLightP3[0].y, 1e-4));
        const float d = length(to);
        const float fall = 1.0 / max(vLightP2[2].x + vLightP2[2].y * d + vLightP2[2].z * d * d, 1e-4);
        light += vLightColor[4].rgb * spot * saturate(fall) * Scale(4);
    }
    light += vLightColor[5].rgb * 0.5 * (1.0 + vLightDir[3].y);
    return float4(t.rgb * light * vColorScale.rgb, t.a * vColorScale.a);
}
