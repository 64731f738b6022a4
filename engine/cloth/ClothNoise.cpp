/*
 * Turns particle positions into surface normals and then into per-particle air forces, with
 * gradient noise making the wind gusty. The noise hashes lattice cells through a constant
 * permutation table, so equal inputs give equal samples and the pattern repeats every 256 cells on
 * each axis. Normals have to be computed before the forces, which use them both to shape the gusts
 * and to split the drag. Both particle passes write only indices from first up to but excluding
 * end, though a normal may read neighbour positions outside that range.
 */
#include "engine/cloth/ClothNoise.h"

#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothRootMotion.h"
#include "engine/core/GradientNoise.h"

#include <array>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// The first sixteen entries are fixed; the rest follow in an order a small linear
// congruential walk gives, so the table is a permutation of 0-255 built at compile time.
constexpr std::array<std::uint8_t, 256> MakeClothPermutation() {
    std::array<std::uint8_t, 256> table{};
    constexpr std::uint8_t head[16] = {225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70, 213, 69, 158, 33, 252};
    bool used[256] = {};
    for (int i = 0; i < 16; ++i) {
        table[i] = head[i];
        used[head[i]] = true;
    }
    std::uint32_t state = 12345u;
    for (int i = 16; i < 256; ++i) {
        // Unsigned wraparound is part of the walk. The first step gives v = 210, which the head
        // already holds, so the probe below moves on and entry 16 becomes 211. Probing always ends
        // because a free value remains for each slot left.
        state = state * 69069u + 1u;
        std::uint32_t v = (state >> 16) & 255u;
        while (used[v]) v = (v + 1) & 255u;
        used[v] = true;
        table[i] = static_cast<std::uint8_t>(v);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kClothPermutation = MakeClothPermutation();

// The mask lets callers pass sums such as AA + 1 without wrapping them: 256 reads entry 0.
inline std::uint32_t ClothPerm(std::uint32_t i) { return kClothPermutation[i & 255u]; }

using Noise = FzglUT::CGradientNoise;

// The lattice coordinate modulo 256 of a floor value, for any float (a cloth blown up
// to infinity samples cell 0 instead of overflowing a conversion).
std::uint32_t ClothLattice(float floorValue) {
    if (!std::isfinite(floorValue)) return 0;
    // fmod keeps the sign of its input, so negative cells are shifted up: -1 becomes 255, and 300
    // becomes 44.
    double m = std::fmod(static_cast<double>(floorValue), 256.0);
    if (m < 0.0) m += 256.0;
    return static_cast<std::uint32_t>(m) & 255u;
}

} // namespace

float ClothNoise3(float x, float y, float z) {
    const float fx0 = std::floor(x), fy0 = std::floor(y), fz0 = std::floor(z);
    const std::uint32_t X = ClothLattice(fx0), Y = ClothLattice(fy0), Z = ClothLattice(fz0);
    const float fx = x - fx0, fy = y - fy0, fz = z - fz0;
    // The hash is chained one axis at a time: A and B are the two x sides, the second letter picks
    // the y side, and adding 1 to the result steps in z. Neighbouring cells therefore agree on
    // their shared corners, which keeps the noise continuous.
    const std::uint32_t A = (ClothPerm(X) + Y) & 255u, AA = (ClothPerm(A) + Z) & 255u, AB = (ClothPerm(A + 1) + Z) & 255u;
    const std::uint32_t B = (ClothPerm(X + 1) + Y) & 255u, BA = (ClothPerm(B) + Z) & 255u,
                        BB = (ClothPerm(B + 1) + Z) & 255u;
    const float u = Noise::Fade(fx), v = Noise::Fade(fy), w = Noise::Fade(fz);
    return Noise::Lerp(
        w,
        Noise::Lerp(v, Noise::Lerp(u, Noise::Grad3(ClothPerm(AA), fx, fy, fz), Noise::Grad3(ClothPerm(BA), fx - 1, fy, fz)),
                    Noise::Lerp(u, Noise::Grad3(ClothPerm(AB), fx, fy - 1, fz),
                                Noise::Grad3(ClothPerm(BB), fx - 1, fy - 1, fz))),
        Noise::Lerp(v,
                    Noise::Lerp(u, Noise::Grad3(ClothPerm(AA + 1), fx, fy, fz - 1),
                                Noise::Grad3(ClothPerm(BA + 1), fx - 1, fy, fz - 1)),
                    Noise::Lerp(u, Noise::Grad3(ClothPerm(AB + 1), fx, fy - 1, fz - 1),
                                Noise::Grad3(ClothPerm(BB + 1), fx - 1, fy - 1, fz - 1))));
}

float ClothNoise4(float x, float y, float z, float w) {
    const float c0[4] = {std::floor(x), std::floor(y), std::floor(z), std::floor(w)};
    std::uint32_t L[4];
    for (int i = 0; i < 4; ++i) L[i] = ClothLattice(c0[i]);
    const float f[4] = {x - c0[0], y - c0[1], z - c0[2], w - c0[3]};
    const float s[4] = {Noise::Fade(f[0]), Noise::Fade(f[1]), Noise::Fade(f[2]), Noise::Fade(f[3])};
    // Sixteen corners: bit i of c offsets axis i by one.
    float value[16];
    for (std::uint32_t c = 0; c < 16; ++c) {
        // Corner c = 5 has bits 0 and 2 set, so it is hashed one cell further in x and z, and its
        // gradient sees those two fractions reduced by 1.
        std::uint32_t h = ClothPerm(L[0] + (c & 1));
        for (int a = 1; a < 4; ++a) h = ClothPerm(h + L[a] + ((c >> a) & 1));
        value[c] = Noise::Grad4(h, f[0] - static_cast<float>(c & 1), f[1] - static_cast<float>((c >> 1) & 1),
                                f[2] - static_cast<float>((c >> 2) & 1), f[3] - static_cast<float>((c >> 3) & 1));
    }
    // Each pass blends pairs that differ only in axis a, leaving 8, 4, 2 and then 1 value. Working
    // in place is fine because slot c is written after slots 2c and 2c + 1 are read.
    for (int a = 0, n = 16; a < 4; ++a, n /= 2)
        for (int c = 0; c < n / 2; ++c) value[c] = Noise::Lerp(s[a], value[2 * c], value[2 * c + 1]);
    return value[0];
}

void ComputeParticleNormals(std::uint32_t first, std::uint32_t end, Vector4* normals, const Vector4* positions,
                            const void* neighbours, std::uint32_t stride) {
    const auto* bytes = static_cast<const std::uint8_t*>(neighbours);
    for (std::uint32_t i = first; i < end; ++i) {
        std::int32_t n[4];
        std::memcpy(n, bytes + std::size_t{i} * stride, sizeof n);
        // A negative index means no neighbour; the particle stands in for it, so the edge becomes
        // one-sided. With both neighbours of a pair absent the edge is zero, and so is the normal.
        for (std::int32_t& v : n)
            if (v < 0) v = static_cast<std::int32_t>(i);
        const Vector4 a = ClothSub(positions[n[1]], positions[n[0]]);
        const Vector4 b = ClothSub(positions[n[3]], positions[n[2]]);
        // The order sets the facing: a along +x and b along +y give a normal along -z.
        const Vector4 c = ClothCross3(b, a);
        const float l2 = ClothLengthSq3(c);
        // Degenerate or NaN cross products fail the comparison and yield a zero normal instead of
        // a division by almost nothing.
        normals[i] = l2 > 1e-6f ? ClothScale(c, 1.0f / std::sqrt(l2)) : Vector4{0, 0, 0, 0};
        normals[i].w = 0.0f;
    }
}

void ComputeAirForces(std::uint32_t first, std::uint32_t end, Vector4* forces, const Vector4* positions,
                      const Vector4* velocities, const Vector4* normals, const S_CLOTH_ROOT_MOTION& motion,
                      float normalDrag, float tangentialDrag, float turbulence, float frequency,
                      const Matrix44& noiseMatrix, float time, const CClothObject* object) {
    const Vector4 windNoise = ClothRotate3(motion.wind, noiseMatrix);
    // Subtracting wind times time from the sample point makes the noise pattern travel with the
    // wind.
    const Vector4 offset = ClothScale(windNoise, -time);
    const float scale = frequency * 0.01f;
    const float windLength2 = ClothLengthSq3(motion.wind);
    const bool gusty = windLength2 > 1e-6f && turbulence > 0.0f;
    const float windInverse = gusty ? 1.0f / std::sqrt(windLength2) : 0.0f;
    for (std::uint32_t i = first; i < end; ++i) {
        Vector4 W = motion.wind;
        const Vector4& n = normals[i];
        if (gusty) {
            const Vector4 q = ClothTransform4(positions[i], noiseMatrix);
            const float sample =
                ClothNoise3((q.x + offset.x) * scale, (q.y + offset.y) * scale, (q.z + offset.z) * scale);
            // Caps the weakening side only. With the normal along the wind and turbulence 2, a
            // sample of 0.5 doubles the wind, while -0.5 halves it rather than cancelling it.
            const float k = sample < 0.0f && turbulence > 1.0f ? 1.0f : turbulence;
            W = ClothScale(W, 1.0f + ClothDot3(n, W) * windInverse * sample * k);
        }
        const float m = object != nullptr ? object->GetDepthScale(static_cast<std::int32_t>(i)) : 1.0f;
        Vector4 u;
        // Also fills u, which the next line needs to form the particle's velocity before the wind
        // is subtracted.
        const Vector4 a = ComputeRootFrameAcceleration(motion, positions[i], velocities[i], &u);
        const Vector4 U{u.x + motion.linearVelocity.x, u.y + motion.linearVelocity.y, u.z + motion.linearVelocity.z,
                        u.w + motion.linearVelocity.w};
        const Vector4 R = ClothSub(U, W);
        const float p = ClothDot3(R, n);
        const Vector4 pn = ClothScale(n, p);
        // R is split along the normal so each part has its own drag. For R (3, 0, 4), normal +z,
        // drags 0.5 and 0.1, m 1 and no acceleration, the force is (-0.3, 0, -2). A zero normal
        // leaves all of R to the tangential drag.
        forces[i] = ClothSub(ClothSub(ClothScale(a, m), ClothScale(pn, m * normalDrag)),
                             ClothScale(ClothSub(R, pn), m * tangentialDrag));
    }
}

} // namespace fzgl
