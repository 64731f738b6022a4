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
//
// The software rasteriser compiles every program it meets, inside sanitized test
// processes many times slower: the body is written straight, with no local arrays, no
// loops and no early returns (which the translation turns into loops), so its compiler
// has nothing to unroll or move to memory.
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

// The cascade's size and where its slices start in the volume.
struct LpvCascade {
    int3 size;
    int first;
};

bool LpvInside(int3 p, LpvCascade c) { return all(p >= 0) && all(p < c.size); }

// The light the neighbour at `p` gives across the face between them, `keep` of it passing.
void LpvGather(int3 p, float keep, LpvCascade c, inout float4 r, inout float4 g, inout float4 b) {
    if (LpvInside(p, c)) {
        const int4 at = int4(p.xy, c.first + p.z, 0);
        r += lpvInR.Load(at) * keep;
        g += lpvInG.Load(at) * keep;
        b += lpvInB.Load(at) * keep;
    }
}

#if LPV_OCCLUSION
float4 LpvOccluder(int3 p, LpvCascade c) {
    // Only the high corners can fall past the cascade.
    return all(p < c.size) ? lpvOcclusion.Load(int4(p.xy, c.first + p.z, 0)) : float4(0, 0, 0, 0);
}

// What light keeps crossing a face whose four corner occluders sum to `blocked`.
float LpvKeep(float blocked) { return 1.0 - saturate(fOcclusionAmplifier * max(0.25 * blocked, 0.0)); }

#if LPV_OCCLUSION == 1
#define LPV_BLOCKED(corners, axis) (corners).axis
#else
#define LPV_BLOCKED(corners, axis) (corners).w
#endif
#endif

// The step for cell `q` of the cascade, which lies inside it.
void LpvStep(int3 q, LpvCascade c) {
    const int3 cell = int3(q.xy, c.first + q.z);
    float4 r = float4(0, 0, 0, 0), g = r, b = r;
#if LPV_OCCLUSION
    // The eight occluder cells at the cell's corners (named by their x, y, z offsets),
    // each read once; every face's four are among them.
    const float4 o000 = LpvOccluder(q, c), o100 = LpvOccluder(q + int3(1, 0, 0), c);
    const float4 o010 = LpvOccluder(q + int3(0, 1, 0), c), o110 = LpvOccluder(q + int3(1, 1, 0), c);
    const float4 o001 = LpvOccluder(q + int3(0, 0, 1), c), o101 = LpvOccluder(q + int3(1, 0, 1), c);
    const float4 o011 = LpvOccluder(q + int3(0, 1, 1), c), o111 = LpvOccluder(q + int3(1, 1, 1), c);
    const float keepXHigh = LpvKeep(LPV_BLOCKED(o100 + o110 + o101 + o111, x));
    const float keepXLow = LpvKeep(LPV_BLOCKED(o000 + o010 + o001 + o011, x));
    const float keepYHigh = LpvKeep(LPV_BLOCKED(o010 + o110 + o011 + o111, y));
    const float keepYLow = LpvKeep(LPV_BLOCKED(o000 + o100 + o001 + o101, y));
    const float keepZHigh = LpvKeep(LPV_BLOCKED(o001 + o101 + o011 + o111, z));
    const float keepZLow = LpvKeep(LPV_BLOCKED(o000 + o100 + o010 + o110, z));
#else
    const float keepXHigh = 1.0, keepXLow = 1.0, keepYHigh = 1.0, keepYLow = 1.0, keepZHigh = 1.0, keepZLow = 1.0;
#endif
    LpvGather(q + int3(1, 0, 0), keepXHigh, c, r, g, b);
    LpvGather(q - int3(1, 0, 0), keepXLow, c, r, g, b);
    LpvGather(q + int3(0, 1, 0), keepYHigh, c, r, g, b);
    LpvGather(q - int3(0, 1, 0), keepYLow, c, r, g, b);
    LpvGather(q + int3(0, 0, 1), keepZHigh, c, r, g, b);
    LpvGather(q - int3(0, 0, 1), keepZLow, c, r, g, b);
    const float share = fFluxAmplifier / 6.0;
    r *= share;
    g *= share;
    b *= share;
    lpvOutR[cell] = r;
    lpvOutG[cell] = g;
    lpvOutB[cell] = b;
    const int stacked = 3 * c.first + q.z;
    const int3 sr = int3(q.xy, stacked), sg = int3(q.xy, stacked + c.size.z), sb = int3(q.xy, stacked + 2 * c.size.z);
    const bool firstStep = nIterateCount == 0;
    lpvSumOut[sr] = r + (firstStep ? lpvInR.Load(int4(cell, 0)) : lpvSum.Load(int4(sr, 0)));
    lpvSumOut[sg] = g + (firstStep ? lpvInG.Load(int4(cell, 0)) : lpvSum.Load(int4(sg, 0)));
    lpvSumOut[sb] = b + (firstStep ? lpvInB.Load(int4(cell, 0)) : lpvSum.Load(int4(sb, 0)));
}

[numthreads(8, 8, 4)]
void main(uint3 id : SV_DispatchThreadID) {
    uint w, h, d;
    lpvInR.GetDimensions(w, h, d);
    const int depth = nLPV3DDepth > 0 ? min(nLPV3DDepth, int(d)) : int(d);
    LpvCascade c;
    c.size = int3(int(w), int(h), depth);
    c.first = max(nCasLevel, 0) * depth;
    if (id.x < w && id.y < h && int(id.z) < depth && c.first + int(id.z) < int(d)) LpvStep(int3(id), c);
}
