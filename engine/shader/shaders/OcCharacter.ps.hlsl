// The characters' OC material: the lit texture over the copy of the frame drawn so far,
// which shows through where "ParamScale.x" is below 1, with a rim of "ParamRimColor"
// where the surface turns away from "ParamRimDir". "ParamVs" scales and offsets the
// pixel position that reads the copy, so the background can be drawn displaced.
#include "ShaderGlobals.hlsli"

cbuffer OcConstants : register(b6) {
    float4 ParamVs;
    float4 ParamRimDir;
    float4 ParamRimColor;
    float2 ParamScale;
};

Texture2D sFrameCopy : register(t1);

struct OcPixelIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 nrm : TEXCOORD2;
};

float4 main(OcPixelIn i) : SV_Target {
    const float3 n = normalize(i.nrm);
    float3 light = ambLit.rgb;
    for (int d = 0; d < nDirLit && d < kMaxDirLights; ++d) light += litCol[d].rgb * max(dot(n, -litDir[d].xyz), 0.0);
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    const float3 lit = texel.rgb * cDiff.rgb * light;
    const int2 at = int2(i.pos.xy * ParamVs.xy + ParamVs.zw);
    const float3 back = sFrameCopy.Load(int3(at, 0)).rgb;
    const float facing = saturate(dot(n, -ParamRimDir.xyz));
    const float3 rim = ParamRimColor.rgb * ParamRimColor.a * (1.0 - facing) * (1.0 - facing);
    return float4(lerp(back, lit, saturate(ParamScale.x)) + rim, texel.a * cDiff.a * ParamScale.y);
}
