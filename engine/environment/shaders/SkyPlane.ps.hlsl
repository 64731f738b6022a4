// The sky along one view ray. The ray leaves the eye, at distance a from the planet's
// centre, and meets the shell of radius a + b after t = -a y + sqrt(a^2 y^2 + 2ab + b^2)
// ("vSkyPlanet" = (-a, a^2, 2ab + b^2, 0), y the ray's upward part): the longer the path,
// the more of sky colour 2 it gathers. Sky factor 0 is where along the ray's height
// colour 2 begins, factor 1 how fast colour 1 yields. The sun lights it by its colour,
// faded by the elevation ramp (0 with the sun 15 degrees up, 1 at 15 degrees down), and
// the two sky textures add their cloud-free detail: B by the ray's heading, A by height.
cbuffer SkyShading : register(b6) {
    float4 vSkyHalfTexel;
    float4 vSkyPlanet;
    float4 vSkyColour1;
    float4 vSkyColour2;
    float4 vSkyFactors;
    float4 vSunDirection;
    float4 vSunColour;
    float4 vSunRamp;
};

Texture2D<float4> tSkyB : register(t0);
Texture2D<float4> tSkyA : register(t1);
SamplerState smpSkyB : register(s0);
SamplerState smpSkyA : register(s1);

float4 main(float4 pos : SV_Position, float3 ray : TEXCOORD0) : SV_Target {
    const float3 d = normalize(ray);
    const float y = d.y;
    const float path = vSkyPlanet.x * y + sqrt(max(vSkyPlanet.y * y * y + vSkyPlanet.z, 0.0));
    const float thickness = sqrt(max(vSkyPlanet.z, 1.0));
    const float depth = saturate(path / (thickness * 8.0));
    const float h = saturate((y - vSkyFactors.x) * vSkyFactors.y);
    float3 sky = lerp(vSkyColour2.rgb, vSkyColour1.rgb, h * (1.0 - 0.5 * depth));

    const float dusk = saturate(vSunRamp.x * vSunDirection.y + vSunRamp.y);
    const float facing = saturate(dot(d, vSunDirection.xyz));
    const float3 sun = vSunColour.rgb * (1.0 - dusk);
    sky = sky * (0.25 + 0.75 * (1.0 - dusk)) + sun * (0.35 * facing * facing + pow(facing, 256.0) * 4.0);
    sky += vSunColour.rgb * dusk * (1.0 - dusk) * 4.0 * pow(facing, 4.0) * (1.0 - abs(y));

    const float2 heading = float2(atan2(d.x, d.z) * 0.15915494 + 0.5, 0.5) + vSkyHalfTexel.xy;
    const float2 height = float2(0.5, 1.0 - saturate(y)) + vSkyHalfTexel.zw;
    const float4 b = tSkyB.Sample(smpSkyB, heading);
    const float4 a = tSkyA.Sample(smpSkyA, height);
    sky = lerp(sky, sky * a.rgb, a.a) + b.rgb * b.a * (1.0 - dusk) * 0.25;
    return float4(sky, 1.0);
}
