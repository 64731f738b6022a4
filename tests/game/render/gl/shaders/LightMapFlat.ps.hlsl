// A flat colour whose red is the light map's "fMaxOcclusion" from the block the
// "LightMap" shaders share: the probe sees what the stage's occlusion left of it. The
// block's constants are found by name, so the program declares only the two it reads.
cbuffer LightMapConstants : register(b6) {
    float fMaxOcclusion;
    float fDOFade;
};

float4 main(float4 pos : SV_Position) : SV_Target {
    return float4(fMaxOcclusion, 0.5 * fDOFade, 0.25, 1.0);
}
