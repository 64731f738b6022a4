// One light propagation step over the volume: every cell gathers the light of its six
// face neighbours, each giving a sixth of its value scaled by the flux amplifier, per
// colour channel volume (red, green, blue inputs at binding codes 128-130, outputs at
// unordered slots 0-2). Cells outside the volume give nothing.
cbuffer LpvPropagationConstants : register(b6) {
    float fFluxAmplifier;
};

Texture3D<float4> lpvInR : register(t0);
Texture3D<float4> lpvInG : register(t1);
Texture3D<float4> lpvInB : register(t2);
RWTexture3D<float4> lpvOutR : register(u0);
RWTexture3D<float4> lpvOutG : register(u1);
RWTexture3D<float4> lpvOutB : register(u2);

static const int3 kFaces[6] = {int3(1, 0, 0), int3(-1, 0, 0), int3(0, 1, 0), int3(0, -1, 0), int3(0, 0, 1), int3(0, 0, -1)};

[numthreads(8, 8, 4)]
void main(uint3 id : SV_DispatchThreadID) {
    uint w, h, d;
    lpvInR.GetDimensions(w, h, d);
    if (id.x >= w || id.y >= h || id.z >= d) return;
    float4 r = float4(0, 0, 0, 0), g = r, b = r;
    for (int k = 0; k < 6; ++k) {
        const int3 p = int3(id) + kFaces[k];
        if (any(p < 0) || p.x >= int(w) || p.y >= int(h) || p.z >= int(d)) continue;
        r += lpvInR.Load(int4(p, 0));
        g += lpvInG.Load(int4(p, 0));
        b += lpvInB.Load(int4(p, 0));
    }
    const float share = fFluxAmplifier / 6.0;
    lpvOutR[id] = r * share;
    lpvOutG[id] = g * share;
    lpvOutB[id] = b * share;
}
