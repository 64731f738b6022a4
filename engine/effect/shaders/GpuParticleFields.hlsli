// The field objects the GPU motion reads: a field at the particle's position (field
// kind 0) and composite A turned by the particle's field frame (kind 5), each sampling
// composite force fields (the point in the field's tracker frame, its children summed,
// the sum turned by the tracker's rows) whose children are the uniform, point, dipole,
// line, line-dipole, vortex and swirl kinds and the two noise kinds (the vector noise
// over the chosen axes, the value lattice's differences over space and time), as the
// CPU evaluates them. Masked children and every other field kind give the zero vector
// here. Needs GpuParticle.hlsli first.
#include "GpuParticleNoise.hlsli"

#define ATTR_FIELD_FRAME 13
#define FIELD_AT_POSITION 0
#define FIELD_COMPOSITE_BY_FRAME 5
#define FORCE_FIELD_TRACKER 32u
#define FORCE_FIELD_CHILD_COUNT 44u
#define FORCE_FIELD_CHILDREN 48u
#define TRACKER_MATRIX 16u
#define TRACKER_INVERSE 80u
// As the load check bounds them.
#define MAX_FIELD_CHILDREN 16u
#define MAX_FIELD_SHAPES 16u

float3 BlockFloat3(uint address) { return BlockFloat4(address).xyz; }

float3 ChildFieldValue(uint f, float3 p) {
    const int kind = asint(BlockWord(f + 4u));
    const float3 d = p - BlockFloat3(f + 32u);
    if (kind == 1) return BlockFloat3(f + 32u);
    if (kind == 2) {
        const float r0 = BlockFloat(f + 64u), k = BlockFloat(f + 68u);
        const float s = dot(d, d);
        return (s > r0 * r0 ? k / (sqrt(s) * s) : k / (r0 * r0 * r0)) * d;
    }
    if (kind == 3) {
        const float3 m = BlockFloat3(f + 48u);
        const float r0 = BlockFloat(f + 96u), k = BlockFloat(f + 100u);
        const float s = dot(d, d), c = dot(d, m);
        if (s > r0 * r0) {
            const float a = k / (sqrt(s) * s), b = 3.0 * a * c / s;
            return b * d - a * m;
        }
        return (2.0 * k * sqrt(c * c + (r0 * r0 - s)) / (r0 * r0 * r0 * r0)) * m;
    }
    const float3 u = BlockFloat3(f + 48u);
    const float3 across = d - dot(d, u) * u;
    const float q = dot(across, across);
    if (kind == 4) {
        const float q0 = BlockFloat(f + 96u), k = BlockFloat(f + 100u);
        return (q > q0 ? k / q : k / q0) * across;
    }
    if (kind == 5) {
        const float3 m = BlockFloat3(f + 64u);
        const float q0 = BlockFloat(f + 128u), k = BlockFloat(f + 132u);
        const float c = dot(m, across);
        if (q > q0) {
            const float a = k / q, b = 2.0 * a * c / q;
            return b * across - a * m;
        }
        return (2.0 * k * sqrt((c * c - q) / q0 + 1.0) / q0) * m;
    }
    if (kind == 6) {
        const float3 v = cross(u, d);
        const float q0 = BlockFloat(f + 96u), k = BlockFloat(f + 100u);
        const float s = dot(v, v);
        return (s > q0 ? k / s : k / q0) * v;
    }
    if (kind == 7 || kind == 8) {
        // Each space axis from its origin at +48 by its scale at +32, time from +60 by +100.
        const float4 all = float4((p - BlockFloat3(f + 48u)) * BlockFloat3(f + 32u),
                                  (BlockFloat(f + 16u) - BlockFloat(f + 60u)) * BlockFloat(f + 100u));
        const float amplitude = BlockFloat(f + 96u);
        const uint octaves = BlockWord(f + 104u);
        if (kind == 8) return FractalNoiseDifference4D(all, amplitude, octaves);
        const uint mask = BlockWord(f + 108u);
        float4 coords = float4(0, 0, 0, 0);
        uint n = 0u;
        for (uint c = 0u; c < 4u; ++c)
            if ((mask & (1u << c)) != 0u) coords[n++] = all[c];
        if (n == 0u) return float3(0, 0, 0);
        return FractalVectorNoiseND(coords, amplitude, octaves, n);
    }
    if (kind == 9) {
        const float q0 = BlockFloat(f + 96u), k1 = BlockFloat(f + 100u), k2 = BlockFloat(f + 104u), k3 = BlockFloat(f + 108u);
        const float inv = q > q0 ? 1.0 / q : 1.0 / q0;
        return k1 * inv * cross(u, d) + k2 * inv * across + k3 * sqrt(q) * inv * u;
    }
    return float3(0, 0, 0);
}

float3 CompositeFieldValue(uint f, float3 at) {
    if (f == 0u || asint(BlockWord(f + 4u)) != 0) return float3(0, 0, 0);
    const uint tracker = BlockLink(f + FORCE_FIELD_TRACKER);
    float3 local = at;
    if (tracker != 0u) {
        const float4x4 inverse = float4x4(BlockFloat4(tracker + TRACKER_INVERSE), BlockFloat4(tracker + TRACKER_INVERSE + 16u),
                                          BlockFloat4(tracker + TRACKER_INVERSE + 32u), BlockFloat4(tracker + TRACKER_INVERSE + 48u));
        local = mul(float4(at, 1.0), inverse).xyz;
    }
    float3 sum = float3(0, 0, 0);
    const uint count = min(BlockWord(f + FORCE_FIELD_CHILD_COUNT), MAX_FIELD_CHILDREN);
    for (uint k = 0u; k < count; ++k) {
        const uint child = BlockLink(f + FORCE_FIELD_CHILDREN + 4u * k);
        if (child != 0u) sum += ChildFieldValue(child, local);
    }
    if (tracker == 0u) return sum;
    return sum.x * BlockFloat3(tracker + TRACKER_MATRIX) + sum.y * BlockFloat3(tracker + TRACKER_MATRIX + 16u) +
           sum.z * BlockFloat3(tracker + TRACKER_MATRIX + 32u);
}

float3 TurnByFieldFrame(uint n, uint i, float3 v) {
    const int o = AttributeOffset(ATTR_FIELD_FRAME);
    if (o < 0) return v;
    const uint at = uint(o);
    const float3 r0 = float3(ParticleFloat(n, at, i), ParticleFloat(n, at + 4u, i), ParticleFloat(n, at + 8u, i));
    const float3 r1 = float3(ParticleFloat(n, at + 16u, i), ParticleFloat(n, at + 20u, i), ParticleFloat(n, at + 24u, i));
    const float3 r2 = float3(ParticleFloat(n, at + 32u, i), ParticleFloat(n, at + 36u, i), ParticleFloat(n, at + 40u, i));
    return v.x * r0 + v.y * r1 + v.z * r2;
}

// The value of the field object `o` (0: none) for particle i. Every composite it sums is
// sampled by one loop, so the field code is built into a program once: the at-position
// kind's one composite, or the frame kind's first a at the position and the rest at the
// spawn point, turned by the field frame.
float3 FieldObjectValue(uint n, uint i, uint o) {
    if (o == 0u) return float3(0, 0, 0);
    const int kind = asint(BlockWord(o + 4u));
    const bool single = kind == FIELD_AT_POSITION;
    if (!single && kind != FIELD_COMPOSITE_BY_FRAME) return float3(0, 0, 0);
    const float3 position = AttributeVector(n, ATTR_POSITION, i, float3(0, 0, 0));
    const uint b = single ? 1u : min(BlockWord(o + 20u), MAX_FIELD_SHAPES);
    const uint a = single ? 1u : min(BlockWord(o + 16u), b);
    const uint links = single ? o + 16u : o + 24u;
    const float3 spawn = b > a ? AttributeVector(n, ATTR_WORLD_SPAWN, i, float3(0, 0, 0)) : float3(0, 0, 0);
    // The single composite's sum starts at -0, which adding leaves exactly as it was.
    float3 sum = single ? float3(-0.0, -0.0, -0.0) : float3(0, 0, 0);
    float3 second = float3(0, 0, 0);
    for (uint k = 0u; k < b; ++k) {
        const float3 value = CompositeFieldValue(BlockLink(links + 4u * k), k < a ? position : spawn);
        if (k < a) sum += value;
        else second += value;
    }
    if (b <= a) return sum;
    return sum + TurnByFieldFrame(n, i, second);
}
