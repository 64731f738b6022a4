/*
 * Computes repeatable gradient noise by hashing the lattice corners around a point through a
 * shuffled table and blending their gradient values. Split turns each coordinate into a wrapped
 * cell, a fraction and a blend weight; the noise functions hash with the cells, feed the offsets
 * to Grad3 or Grad4 and interpolate with the weights. The fractal sums call them once per octave.
 * The table must be filled by InitializeSeeded first; after that the noise functions only read it.
 */
#include "engine/core/GradientNoise.h"

#include <cmath>

namespace FzglUT {

namespace {

struct Axis {
    std::uint32_t cell; // lattice index, wrapped to the table
    float fraction;
    float fade;
};

// floor, unlike truncation, keeps the fraction non-negative below zero: -0.25 gives cell 255,
// fraction 0.75. The cast goes through a signed integer because converting a negative float
// straight to unsigned is undefined; the floor must fit in 32 bits.
Axis Split(float v) {
    const float f = std::floor(v);
    const float fraction = v - f;
    return {static_cast<std::uint32_t>(static_cast<std::int32_t>(f)) & 255u, fraction, CGradientNoise::Fade(fraction)};
}

} // namespace

// Swapping keeps every value 0 to 255 present exactly once, and equal seeds give equal tables.
// Seed 1 first becomes 69070, so j is 1 and entries 0 and 1 change places.
void CGradientNoise::InitializeSeeded(std::uint32_t seed) {
    for (int i = 0; i < 256; ++i) m_permutation[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 256; ++i) {
        seed = seed * 69069u + 1u;
        // Takes higher bits because the low bits of such a generator repeat after very short
        // cycles.
        const std::uint32_t j = (seed >> 16) & 255u;
        const std::uint8_t t = m_permutation[i];
        m_permutation[i] = m_permutation[j];
        m_permutation[j] = t;
    }
}

// Dot product with one of twelve directions, each using two axes: 0-3 x and y, 4-7 x and z, 8-11 y
// and z. Bits 0 and 1 pick the signs, so hash 6 gives x - z.
float CGradientNoise::Grad3(std::uint32_t hash, float x, float y, float z) {
    const std::uint32_t h = hash % 12;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : z;
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float CGradientNoise::Grad4(std::uint32_t hash, float x, float y, float z, float w) {
    const std::uint32_t h = hash & 31;
    const float u = h < 24 ? x : y;
    const float v = h < 12 ? y : z;
    const float t = h < 8 ? z : w;
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v) + ((h & 4) ? -t : t);
}

float CGradientNoise::Noise3(float x, float y, float z) const {
    const Axis ax = Split(x), ay = Split(y), az = Split(z);
    // Sums of a table value and a cell can pass 255; the mask wraps them, so the noise repeats
    // every 256 units along each axis.
    auto p = [this](std::uint32_t i) -> std::uint32_t { return m_permutation[i & 255u]; };
    const float fx = ax.fraction, fy = ay.fraction, fz = az.fraction;
    // The first letter is the side along x and the second along y, a lower and b upper; adding 1
    // later selects the upper z side.
    const std::uint32_t a = p(ax.cell) + ay.cell, aa = p(a) + az.cell, ab = p(a + 1) + az.cell;
    const std::uint32_t b = p(ax.cell + 1) + ay.cell, ba = p(b) + az.cell, bb = p(b + 1) + az.cell;
    const float u = ax.fade, v = ay.fade, w = az.fade;
    return Lerp(w,
                Lerp(v, Lerp(u, Grad3(p(aa), fx, fy, fz), Grad3(p(ba), fx - 1, fy, fz)),
                     Lerp(u, Grad3(p(ab), fx, fy - 1, fz), Grad3(p(bb), fx - 1, fy - 1, fz))),
                Lerp(v, Lerp(u, Grad3(p(aa + 1), fx, fy, fz - 1), Grad3(p(ba + 1), fx - 1, fy, fz - 1)),
                     Lerp(u, Grad3(p(ab + 1), fx, fy - 1, fz - 1), Grad3(p(bb + 1), fx - 1, fy - 1, fz - 1))));
}

float CGradientNoise::Noise4(float x, float y, float z, float w) const {
    const Axis axes[4] = {Split(x), Split(y), Split(z), Split(w)};
    auto p = [this](std::uint32_t i) -> std::uint32_t { return m_permutation[i & 255u]; };
    // Corner c (bit k set: upper side along axis k) hashes down the axes in order,
    // P[P[P[P[X + cx] + Y + cy] + Z + cz] + W + cw]; the outer lookup feeds Grad4.
    float corner[16];
    for (int c = 0; c < 16; ++c) {
        std::uint32_t hash = 0;
        float offset[4];
        for (int k = 0; k < 4; ++k) {
            // Corner 5, binary 0101, is on the upper side in x and z and the lower in y and w.
            const std::uint32_t up = (c >> k) & 1;
            hash = p(hash + axes[k].cell + up);
            offset[k] = axes[k].fraction - static_cast<float>(up);
        }
        corner[c] = Grad4(hash, offset[0], offset[1], offset[2], offset[3]);
    }
    // Collapse along x, then y, z and w.
    for (int k = 0, count = 16; k < 4; ++k, count /= 2) {
        // Neighbours differ only along axis k, so each pass halves the array: 16, 8, 4, 2, 1.
        // Working in place is fine because slot i is written only after 2i and 2i + 1 are read.
        for (int i = 0; i < count / 2; ++i) corner[i] = Lerp(axes[k].fade, corner[2 * i], corner[2 * i + 1]);
    }
    return corner[0];
}

// The sum is not normalized: three octaves at persistence 0.5 weigh 1, 0.5 and 0.25, 1.75 in
// total. Zero octaves give 0.
float CGradientNoise::FractalNoise3(float x, float y, float z, std::uint32_t octaves, float persistence) const {
    float sum = 0.0f, amplitude = 1.0f;
    for (std::uint32_t i = 0; i < octaves; ++i) {
        const float n = Noise3(x, y, z);
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
        sum += n * amplitude;
        amplitude *= persistence;
    }
    return sum;
}

float CGradientNoise::FractalNoise4(float x, float y, float z, float w, std::uint32_t octaves,
                                   float persistence) const {
    float sum = 0.0f, amplitude = 1.0f;
    for (std::uint32_t i = 0; i < octaves; ++i) {
        const float n = Noise4(x, y, z, w);
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
        w *= 2.0f;
        sum += n * amplitude;
        amplitude *= persistence;
    }
    return sum;
}

} // namespace FzglUT
