// The injection's pixel program: the point's flux spread over its cell's four
// spherical-harmonic coefficients per colour (a clamped cosine about the normal, mixed
// with an even spread by "fScatterInjection", times "fFluxScale") into the red, green and
// blue volumes (added to what they hold when the pass blends additively).
#include "LpvInjection.hlsli"

static const float kShBand0 = 0.886226925; // the cosine lobe's constant band
static const float kShBand1 = 1.02332671;  // its linear band

struct LpvCells {
    float4 red : SV_Target0;
    float4 green : SV_Target1;
    float4 blue : SV_Target2;
};

LpvCells main(LpvPoint p) {
    const float3 n = p.normal;
    const float4 lobe = float4(kShBand0, -kShBand1 * n.y, kShBand1 * n.z, -kShBand1 * n.x);
    const float4 sh = lerp(lobe, float4(kShBand0, 0, 0, 0), fScatterInjection) * fFluxScale;
    LpvCells o;
    o.red = sh * p.flux.r;
    o.green = sh * p.flux.g;
    o.blue = sh * p.flux.b;
    return o;
}
