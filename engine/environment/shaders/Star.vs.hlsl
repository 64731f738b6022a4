// A star: its direction placed on the far plane ("mStarTransform", three rows with the
// clip w copied over z), its colour its tint scaled by the field's intensity and a
// twinkle. The point value is the star's brightness, the scale value in vStarTwinkle.w
// its size factor; 16 (vStarTwinkle.y) is the number of table vectors the phase walks,
// 3 (vStarTwinkle.z) the samples a star's twinkle spreads over, and 0.0005
// (vStarIntensity.w) the faintest colour still drawn.
cbuffer StarConstants : register(b6) {
    float4 mStarTransform[3];
    float4 vStarIntensity;
    float4 vStarTwinkle;
    float4 vStarTwinkleTable[16];
    float4 vStarPlanet;
};

struct StarVertex {
    float4 pos : SV_Position;
    float4 col : COLOR0;
};

StarVertex main(float3 dir : POSITION, float value : PSIZE, float4 tint : COLOR) {
    StarVertex o;
    const float4 p = float4(dir, 1.0);
    o.pos = float4(dot(p, mStarTransform[0]), dot(p, mStarTransform[1]), dot(p, mStarTransform[2]),
                   dot(p, mStarTransform[2]));
    // Each star starts the table at its own place, from its direction.
    const float start = frac(dot(dir, float3(12.9898, 78.233, 37.719)));
    const float at = frac(vStarTwinkle.x + start) * vStarTwinkle.y;
    const int j = (int)at % 16;
    const float4 t = vStarTwinkleTable[j];
    const float f = frac(at) * vStarTwinkle.z;
    const float twinkle = f < 1.0 ? lerp(t.x, t.y, f) : (f < 2.0 ? lerp(t.y, t.z, f - 1.0) : lerp(t.z, t.w, f - 2.0));
    const float bright = saturate(value * vStarTwinkle.w) * twinkle * vStarIntensity.z;
    o.col = float4(tint.rgb * bright, tint.a);
    if (bright < vStarIntensity.w) o.pos = float4(0.0, 0.0, -1.0, 1.0);
    return o;
}
