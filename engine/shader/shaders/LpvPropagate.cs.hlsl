// One light propagation step over a cascade of the volume: every cell gathers the light
// of its six face neighbours, each giving a sixth of its value scaled by the flux
// amplifier, per colour channel volume (red, green, blue inputs at binding codes 128-130,
// outputs at unordered slots 0-2; cascade "nCasLevel" is slices nCasLevel x depth on).
// Cells outside the cascade give nothing. The running sum of the frame's steps (the three
// colours stacked along depth, 3 x depth slices a cascade) is read at code 132 and written
// with this step's light added at unordered slot 4; the first step starts it from the
// injected light itself.
cbuffer LpvPropagationConstants : register(b6) {
    float fFluxAmplifier;
    int nLPV3DDepth;
    int nCasLevel;
    int nIterateCount;
};

Texture3D<float4> lpvInR : register(t0);
Texture3D<float4> lpvInG : register(t1);
Texture3D<float4> lpvInB : register(t2);
Texture3D<float4> lpvSum : register(t3);
RWTexture3D<float4> lpvOutR : register(u0);
RWTexture3D<float4> lpvOutG : register(u1);
RWTexture3D<float4> lpvOutB : register(u2);
RWTexture3D<float4> lpvSumOut : register(u4);

static const int3 kFaces[6] = {int3(1, 0, 0), int3(-1, 0, 0), int3(0, 1, 0), int3(0, -1, 0), int3(0, 0, 1), int3(0, 0, -1)};

[numthreads(8, 8, 4)]
void main(uint3 id : SV_DispatchThreadID) {
    uint w, h, d;
    lpvInR.GetDimensions(w, h, d);
    const int depth = nLPV3DDepth > 0 ? min(nLPV3DDepth, int(d)) : int(d);
    const int first = max(nCasLevel, 0) * depth;
    if (id.x >= w || id.y >= h || int(id.z) >= depth || first + int(id.z) >= int(d)) return;
    const int3 cell = int3(id.xy, first + int(id.z));
    float4 r = float4(0, 0, 0, 0), g = r, b = r;
    for (int k = 0; k < 6; ++k) {
        const int3 p = int3(id) + kFaces[k];
        if (any(p < 0) || p.x >= int(w) || p.y >= int(h) || p.z >= depth) continue;
        const int4 at = int4(p.xy, first + p.z, 0);
        r += lpvInR.Load(at);
        g += lpvInG.Load(at);
        b += lpvInB.Load(at);
    }
    const float share = fFluxAmplifier / 6.0;
    r *= share;
    g *= share;
    b *= share;
    lpvOutR[cell] = r;
    lpvOutG[cell] = g;
    lpvOutB[cell] = b;
    const int stacked = 3 * max(nCasLevel, 0) * depth + int(id.z);
    const int3 sr = int3(id.xy, stacked), sg = int3(id.xy, stacked + depth), sb = int3(id.xy, stacked + 2 * depth);
    const bool firstStep = nIterateCount == 0;
    lpvSumOut[sr] = r + (firstStep ? lpvInR.Load(int4(cell, 0)) : lpvSum.Load(int4(sr, 0)));
    lpvSumOut[sg] = g + (firstStep ? lpvInG.Load(int4(cell, 0)) : lpvSum.Load(int4(sg, 0)));
    lpvSumOut[sb] = b + (firstStep ? lpvInB.Load(int4(cell, 0)) : lpvSum.Load(int4(sb, 0)));
}
