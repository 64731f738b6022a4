// The effect engine's noise lattices, bound at t125 to t127 for every GPU step, and the
// noise the motion reads from them, as the CPU computes it: 16 cells a unit of a
// coordinate, lattice indices reduced to 8 bits. Needs GpuParticle.hlsli first.
StructuredBuffer<uint> _permutation_table : register(t125);
StructuredBuffer<float> _tableValueNoise : register(t126);
StructuredBuffer<float4> _tableVectorNoise : register(t127);
#define NOISE_MAX_OCTAVES 32u

uint NoisePermutation(uint a) { return _permutation_table[a & 255u]; }

// The cell of a lattice coordinate (saturated; 0 for one that is not a number) and the
// place inside it (0 when not finite).
int NoiseCell(float x, out float place) {
    float c = x * 16.0;
    const float f = floor(c);
    c -= f;
    place = (c >= 0.0 && c < 1.0) ? c : 0.0;
    return f != f ? 0 : f >= 2147483648.0 ? 2147483647 : f <= -2147483648.0 ? -2147483647 - 1 : int(f);
}

// The vector lattice at x, blended between the cell's two ends by a smoothstep; the
// particle's index offsets the cell.
float4 VectorNoise1D(float x, uint offset) {
    float c;
    const uint i = uint(NoiseCell(x, c)) + offset;
    const float s = (3.0 - 2.0 * c) * c * c;
    return (1.0 - s) * _tableVectorNoise[NoisePermutation(i)] + s * _tableVectorNoise[NoisePermutation(i + 1u)];
}

// The octave count of a fractal sum: one term below two octaves.
uint NoiseOctaves(uint octaves) { return max(min(octaves, NOISE_MAX_OCTAVES), 1u); }

// Octave k adds the lattice at 2^k x, halved k times. The first octave is the loop's
// first pass (times 1, plus -0: both exact), so the lattice code is built in once.
float3 FractalVectorNoise1D(float x, uint octaves, uint offset) {
    float4 sum = float4(-0.0, -0.0, -0.0, -0.0);
    float scale = 1.0, amplitude = 1.0;
    for (uint k = 0u; k < NoiseOctaves(octaves); ++k) {
        sum += amplitude * VectorNoise1D(scale * x, offset);
        scale *= 2.0;
        amplitude *= 0.5;
    }
    return sum.xyz;
}

// The permutation chained over the indices in order.
uint NoiseHashN(uint4 index, uint dims) {
    uint h = index.x;
    for (uint k = 1u; k < dims; ++k) h = NoisePermutation(h) + index[k];
    return NoisePermutation(h);
}

// Multilinear over the 2^dims corners of the cell of the first dims coordinates.
float3 VectorNoiseND(float4 coords, uint dims) {
    uint4 base = uint4(0, 0, 0, 0);
    float4 weight = float4(0, 0, 0, 0);
    for (uint j = 0u; j < dims; ++j) {
        float c;
        base[j] = uint(NoiseCell(coords[j], c));
        weight[j] = 1.0 - c;
    }
    float3 sum = float3(0, 0, 0);
    for (uint corner = 0u; corner < (1u << dims); ++corner) {
        float w = 1.0;
        uint4 index = base;
        for (uint a = 0u; a < dims; ++a) {
            const bool high = (corner & (1u << a)) != 0u;
            w *= high ? 1.0 - weight[a] : weight[a];
            if (high) index[a] += 1u;
        }
        sum += w * _tableVectorNoise[NoiseHashN(index, dims)].xyz;
    }
    return sum;
}

// The fractal sums below take their first octave in the loop's first pass, as above.
float3 FractalVectorNoiseND(float4 coords, float amplitude, uint octaves, uint dims) {
    float3 sum = float3(-0.0, -0.0, -0.0);
    float scale = 1.0, weight = amplitude;
    for (uint k = 0u; k < NoiseOctaves(octaves); ++k) {
        sum += weight * VectorNoiseND(coords * scale, dims);
        scale *= 2.0;
        weight *= 0.5;
    }
    return sum;
}

// The value lattice at corner (a, b, c, d), hashed over (c, b, a, d).
float NoiseCorner4D(uint a, uint b, uint c, uint d) { return _tableValueNoise[NoiseHashN(uint4(c, b, a, d), 4u)]; }

// Forward differences of the value lattice along the three space axes at p's corner,
// blended linearly along the fourth (time) axis.
float3 NoiseDifference4D(float4 p) {
    uint4 corner;
    float t = 0.0, unused;
    corner.x = uint(NoiseCell(p.x, unused));
    corner.y = uint(NoiseCell(p.y, unused));
    corner.z = uint(NoiseCell(p.z, unused));
    corner.w = uint(NoiseCell(p.w, t));
    float3 d[2];
    for (uint layer = 0u; layer < 2u; ++layer) {
        const uint l = corner.w + layer;
        const float base = NoiseCorner4D(corner.x, corner.y, corner.z, l);
        d[layer] = float3(NoiseCorner4D(corner.x + 1u, corner.y, corner.z, l), NoiseCorner4D(corner.x, corner.y + 1u, corner.z, l),
                          NoiseCorner4D(corner.x, corner.y, corner.z + 1u, l)) - base;
    }
    return d[0] * (1.0 - t) + d[1] * t;
}

float3 FractalNoiseDifference4D(float4 p, float amplitude, uint octaves) {
    float3 sum = float3(-0.0, -0.0, -0.0);
    float scale = 1.0, weight = amplitude;
    for (uint k = 0u; k < NoiseOctaves(octaves); ++k) {
        sum += weight * NoiseDifference4D(scale * p);
        scale *= 2.0;
        weight *= 0.5;
    }
    return sum;
}
