// One light propagation step over a cascade of the volume: every cell gathers the light
// of its six face neighbours, each giving a sixth of its value scaled by the flux
// amplifier, per colour channel volume (red, green, blue inputs at binding codes 128-130,
// outputs at unordered slots 0-2; cascade "nCasLevel" is slices nCasLevel x depth on).
// Cells outside the cascade give nothing. The running sum of the frame's steps (the three
// colours stacked along depth, 3 x depth slices a cascade) is read at code 132 and written
// with this step's light added at unordered slot 4; the first step starts it from the
// injected light itself.
//
// With LPV_OCCLUSION set, the occluders at code 131 take their share of the light that
// crosses each face, "fOcclusionAmplifier" times what they block (at most all of it).
// The occluder volumes are shifted half a cell, so the four occluder cells about a face's
// centre are the ones at its corners; their mean is what stands in the face. Form 1 reads
// the "Geometry" volume, how much of a face across each axis its occluders cover, so a
// wall blocks the light crossing it and less of what runs along it. Form 2 reads the
// "Reflect" volume, which keeps only whether a cell holds occluders (its fourth value),
// and so blocks the same in every direction.
#ifndef LPV_OCCLUSION
#define LPV_OCCLUSION 0
#endif

cbuffer LpvPropagationConstants : register(b6) {
    float fFluxAmplifier;
    float fOcclusionAmplifier;
    int nLPV3DDepth;
    int nCasLevel;
    int nIterateCount;
};

Texture3D<float4> lpvInR : register(t0);
Texture3D<float4> lpvInG : register(t1);
Texture3D<float4> lpvInB : register(t2);
Texture3D<float4> lpvSum : register(t3);
#if LPV_OCCLUSION
Texture3D<float4> lpvOcclusion : register(t4);
#endif
RWTexture3D<float4> lpvOutR : register(u0);
RWTexture3D<float4> lpvOutG : register(u1);
RWTexture3D<float4> lpvOutB : register(u2);
RWTexture3D<float4> lpvSumOut : register(u4);

static const int3 kFaces[6] = {int3(1, 0, 0), int3(-1, 0, 0), int3(0, 1, 0), int3(0, -1, 0), int3(0, 0, 1), int3(0, 0, -1)};

#if LPV_OCCLUSION
// What light keeps as it crosses the cell's face on `side` (0 low, 1 high) of `axis`,
// from the occluder cells at the cell's eight corners (corner i is i's bits x, y, z on):
// the four of them on that side stand in the face.
float Passing(float4 corners[8], int axis, int side) {
    float4 sum = float4(0, 0, 0, 0);
    for (int i = 0; i < 8; ++i)
        if (((i >> axis) & 1) == side) sum += corners[i];
    const float4 face = sum * 0.25;
#if LPV_OCCLUSION == 1
    const float blocked = axis == 0 ? face.x : (axis == 1 ? face.y : face.z);
#else
    const float blocked = face.w;
#endif
    return 1.0 - saturate(fOcclusionAmplifier * max(blocked, 0.0));
}
#endif

[numthreads(8, 8, 4)]
void main(uint3 id : SV_DispatchThreadID) {
    uint w, h, d;
    lpvInR.GetDimensions(w, h, d);
    const int depth = nLPV3DDepth > 0 ? min(nLPV3DDepth, int(d)) : int(d);
    const int first = max(nCasLevel, 0) * depth;
    if (id.x >= w || id.y >= h || int(id.z) >= depth || first + int(id.z) >= int(d)) return;
    const int3 cell = int3(id.xy, first + int(id.z));
    float4 r = float4(0, 0, 0, 0), g = r, b = r;
#if LPV_OCCLUSION
    // Every face's corners are among these eight, each read once.
    float4 corners[8];
    for (int i = 0; i < 8; ++i) {
        const int3 c = int3(id) + int3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        const bool inside = c.x < int(w) && c.y < int(h) && c.z < depth;
        corners[i] = inside ? lpvOcclusion.Load(int4(c.xy, first + c.z, 0)) : float4(0, 0, 0, 0);
    }
#endif
    for (int k = 0; k < 6; ++k) {
        const int3 p = int3(id) + kFaces[k];
        if (any(p < 0) || p.x >= int(w) || p.y >= int(h) || p.z >= depth) continue;
        const int4 at = int4(p.xy, first + p.z, 0);
#if LPV_OCCLUSION
        // The neighbour lies on the high side of axis k / 2 for even k.
        const float keep = Passing(corners, k / 2, (k & 1) == 0 ? 1 : 0);
#else
        const float keep = 1.0;
#endif
        r += lpvInR.Load(at) * keep;
        g += lpvInG.Load(at) * keep;
        b += lpvInB.Load(at) * keep;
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
