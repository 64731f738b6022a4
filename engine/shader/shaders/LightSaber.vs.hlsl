// The light saber's blade over the standard placement: its vertex alpha above
// "threshold" pulses by "g_fAmplitude" (the shader's clock) and is raised by
// "alpha_offset", so the blade's glow breathes while its core stays.
#include "StandardVertex.hlsli"

cbuffer LightSaberConstants : register(b6) {
    float g_fAmplitude;
    float alpha_offset;
    float threshold;
};

StandardVertexOut main(StandardVertexIn v) {
    StandardVertexOut o = StandardVertex(v);
    o.col.a = saturate(max(o.col.a - threshold, 0.0) * g_fAmplitude + alpha_offset);
    return o;
}
