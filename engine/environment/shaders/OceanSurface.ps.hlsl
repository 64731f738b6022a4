// The sea's colour: the animated normal map bends the surface normal; the view's angle
// blends the vertical and horizontal colours, the reflection joins by its Fresnel term
// and the refraction by the depth of water it looks through; albedo and reflectance
// lift the result by the colour weight. The surface texture (slot 7, after the seven
// ocean textures) lays its foam over the sea by its alpha, scaled by the surface colour.
#include "Ocean.hlsli"

Texture2D<float4> sNormal : register(t0);
Texture2D<float4> sReflection : register(t1);
Texture2D<float4> sRefraction : register(t2);
Texture2D<float4> sRefractionDepth : register(t3);
Texture2D<float4> sSurface : register(t7);
SamplerState smpOcean : register(s0);

float4 main(OceanVertexOut i) : SV_Target {
    const float2 uv = i.world.xz * vNormalParam.z;
    const float2 turned = float2(uv.x * vNormalParam.y - uv.y * vNormalParam.x, uv.x * vNormalParam.x + uv.y * vNormalParam.y);
    const float3 bump = sNormal.Sample(smpOcean, turned).xzy * 2 - 1;
    const float3 n = normalize(i.normal + float3(bump.x, 0, bump.z));
    const float3 toEye = normalize(vCameraPos - i.world);
    const float facing = saturate(dot(n, toEye));
    float3 colour = lerp(clOceanColorH, clOceanColorV, facing) + clOceanDiffuse * facing;
    const float fresnel = saturate(vRlParam.y + (1 - vRlParam.y) * pow(1 - facing, 5));
    const float3 reflected = sReflection.Sample(smpOcean, i.rl.xy / max(i.rl.z, 1e-5)).rgb * vRlParam.x;
    colour = lerp(colour, reflected, saturate(fresnel + vRlParam.z) * (vRlParam.x > 0));
    const float2 rrUv = i.rr.xy / max(i.rr.z, 1e-5);
    const float depth = 1 / max(vD2Z.x + vD2Z.y * sRefractionDepth.Sample(smpOcean, rrUv).r, 1e-5);
    // vRrParam.w is -1 / the transparency depth: the deeper the water seen through, the less.
    const float through = saturate(exp(max(depth - distance(vRrCameraPos.xyz, i.world), 0) * vRrParam.w));
    colour = lerp(colour, sRefraction.Sample(smpOcean, rrUv).rgb, through * (1 - fresnel) * (vRrParam.z > 0));
    colour = colour * (1 - vAlbedoColor.w) + (vAlbedoColor.rgb + vReflectance.rgb * fresnel) * vAlbedoColor.w;
    // Without a surface texture the sample is 0: no foam.
    const float4 foam = sSurface.Sample(smpOcean, i.surface);
    colour = lerp(colour, foam.rgb * vSurfaceColorScale.rgb, foam.a * 0.6);
    return float4(colour, 1);
}
