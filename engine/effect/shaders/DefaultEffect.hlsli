// What the default effect programs hand from vertex to pixel: the colour and the
// texture coordinate with the fog factor in z (1 no fog, 0 all fog).
struct DefaultEffectPixel {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float3 uvf : TEXCOORD0;
};
