// The element's particle area on the GPU: a particle's world spawn position taken into
// the area's frame and tested against the area's shape as the CPU tests it. The sphere,
// box and cylinder volumes, the disc, the rectangle and the line segment can contain a
// point; any other shape counts every point as outside. Outside, area kind 0 kills the
// particle and kind 4 wraps the point back into the shape; kinds 1 to 3 select or flag
// CPU particles and do nothing here. Needs GpuParticle.hlsli first.

#define ELEMENT_AREA 540u
#define AREA_KIND 4u
#define AREA_MASK 8u
#define AREA_WORLD_TO_AREA 320u
#define AREA_SHAPE 384u
#define AREA_KILL_OUTSIDE 0
#define AREA_WRAP_INSIDE 4
#define ATTR_AREA_COUNTER 57

#define SHAPE_P(s, o) BlockFloat((s) + (o))
#define FULL_AZIMUTH_SPAN 6.2831736
#define FULL_POLAR_SPAN 1.9999881
#define SHAPE_HALF_PI 1.5707964
#define SHAPE_PI 3.1415927

float4x4 AreaMatrix(uint address) {
    return float4x4(BlockFloat4(address), BlockFloat4(address + 16u), BlockFloat4(address + 32u), BlockFloat4(address + 48u));
}

// The azimuth parameters (minimum; the maximum follows) of the kinds that have them.
uint AzimuthMinOffset(int kind) {
    if (kind == 0 || kind == 2 || kind == 4) return 88u;
    if (kind == 3 || kind == 6 || kind == 8) return 84u;
    if (kind == 7) return 88u;
    return 0u;
}

float NormaliseAzimuthBound(float a) {
    if (abs(a) > 4.0 * SHAPE_PI) a = fmod(a, SHAPE_PI);
    for (uint k = 0u; k < 8u && a < -SHAPE_PI; ++k) a += SHAPE_PI;
    for (uint k = 0u; k < 8u && a > SHAPE_PI; ++k) a -= SHAPE_PI;
    return a;
}

bool IsFiniteValue(float v) { return abs(v) <= 3.402823e38; }

bool AzimuthTest(uint s, int kind, float x, float z, float tanMax, float tanMin) {
    const uint at = AzimuthMinOffset(kind);
    const float lo = SHAPE_P(s, at), hi = SHAPE_P(s, at + 4u);
    const float span = hi - lo;
    if (span >= FULL_AZIMUTH_SPAN) return true;
    if (!IsFiniteValue(lo) || !IsFiniteValue(hi)) return false;
    const float nlo = NormaliseAzimuthBound(lo), nhi = NormaliseAzimuthBound(hi);
    const bool sideMin = abs(nlo) < SHAPE_HALF_PI ? z * tanMin <= x : x <= z * tanMin;
    const bool sideMax = abs(nhi) < SHAPE_HALF_PI ? x <= z * tanMax : z * tanMax <= x;
    return span < SHAPE_PI ? (sideMin && sideMax) : (sideMin || sideMax);
}

bool RadialTest(uint s, float d2) {
    const float inner = SHAPE_P(s, 80u), outer = SHAPE_P(s, 84u);
    return !(d2 > outer * outer || inner * inner > d2);
}

bool ShapeContains(uint s, float3 p) {
    const int kind = asint(BlockWord(s + 4u));
    if (kind == 0) {
        const float d2 = dot(p, p);
        if (!RadialTest(s, d2)) return false;
        const float cosMax = SHAPE_P(s, 108u), cosMin = SHAPE_P(s, 112u);
        if (cosMin - cosMax < FULL_POLAR_SPAN) {
            const float d = sqrt(d2);
            if (cosMax * d > p.y || p.y > cosMin * d) return false;
        }
        return AzimuthTest(s, kind, p.x, p.z, SHAPE_P(s, 116u), SHAPE_P(s, 120u));
    }
    if (kind == 1)
        return abs(p.x) < SHAPE_P(s, 80u) * 0.5 && abs(p.y) < SHAPE_P(s, 84u) * 0.5 && abs(p.z) < SHAPE_P(s, 88u) * 0.5;
    if (kind == 2) {
        const float h = SHAPE_P(s, 96u) * 0.5;
        if (p.y < -h || p.y > h) return false;
        if (!RadialTest(s, p.x * p.x + p.z * p.z)) return false;
        return AzimuthTest(s, kind, p.x, p.z, SHAPE_P(s, 104u), SHAPE_P(s, 108u));
    }
    if (kind == 4) {
        if (!RadialTest(s, p.x * p.x + p.z * p.z)) return false;
        return AzimuthTest(s, kind, p.x, p.z, SHAPE_P(s, 100u), SHAPE_P(s, 104u));
    }
    if (kind == 5) return abs(p.x) < SHAPE_P(s, 80u) * 0.5 && abs(p.z) < SHAPE_P(s, 84u) * 0.5;
    if (kind == 9) return abs(p.y) < SHAPE_P(s, 80u) * 0.5;
    return false;
}

float RadialWrapFactor(uint s, float d) {
    const float inner = SHAPE_P(s, 80u), outer = SHAPE_P(s, 84u);
    if (d > 0.0 && d < inner) return (2.0 * inner - d) / d;
    if (d > outer) return (2.0 * outer - d) / d;
    return 1.0;
}

float BoxAxisWrap(float v, float h, bool mirror) {
    const float e = max(0.0, abs(v) - h);
    const float m = (mirror || e > 0.0) ? -v : v;
    const float b = m >= h ? h : (-h >= m ? -h : m);
    return v >= 0.0 ? b + e : b - e;
}

float3 ShapeWrap(uint s, float3 p) {
    const int kind = asint(BlockWord(s + 4u));
    if (kind == 0) return -RadialWrapFactor(s, length(p)) * p;
    if (kind == 1)
        return float3(BoxAxisWrap(p.x, SHAPE_P(s, 80u) * 0.5, false), BoxAxisWrap(p.y, SHAPE_P(s, 84u) * 0.5, false),
                      BoxAxisWrap(p.z, SHAPE_P(s, 88u) * 0.5, false));
    if (kind == 2 || kind == 4) {
        const float f = RadialWrapFactor(s, sqrt(p.x * p.x + p.z * p.z));
        const float y = kind == 2 ? BoxAxisWrap(p.y, SHAPE_P(s, 96u) * 0.5, false) : p.y;
        return float3(-f * p.x, y, -f * p.z);
    }
    if (kind == 5) return float3(BoxAxisWrap(p.x, SHAPE_P(s, 80u) * 0.5, true), p.y, BoxAxisWrap(p.z, SHAPE_P(s, 84u) * 0.5, true));
    if (kind == 9) return float3(p.x, BoxAxisWrap(p.y, SHAPE_P(s, 80u) * 0.5, true), p.z);
    return p;
}

// The inverse of a matrix of orthogonal rows and a translation t (each row over its
// squared length, the 3 x 3 part transposed): component j is (l - t) . row j / |row j|^2.
float3 FromArea(float4x4 w, float3 local) {
    const float3 d = local - w[3].xyz;
    return float3(dot(d, w[0].xyz) / dot(w[0].xyz, w[0].xyz), dot(d, w[1].xyz) / dot(w[1].xyz, w[1].xyz),
                  dot(d, w[2].xyz) / dot(w[2].xyz, w[2].xyz));
}

// The area test of one live particle, counted by its test mask; `fresh` restarts the
// counter first (a particle just born).
void TestParticleArea(uint n, uint i, uint element, bool fresh) {
    const uint a = BlockLink(element + ELEMENT_AREA);
    if (a == 0u) return;
    const uint mask = BlockWord(a + AREA_MASK);
    const int counter = AttributeOffset(ATTR_AREA_COUNTER);
    if (fresh && counter >= 0) StoreParticleWord(n, uint(counter), i, 0u);
    if (mask != 0u && counter >= 0) {
        const uint c = ParticleWord(n, uint(counter), i);
        StoreParticleWord(n, uint(counter), i, c + 1u);
        if ((c & mask) != 0u) return;
    }
    const int at = AttributeOffset(ATTR_WORLD_SPAWN);
    if (at < 0) return;
    const float4 position = float4(AttributeVector(n, ATTR_WORLD_SPAWN, i, float3(0, 0, 0)), ParticleFloat(n, uint(at) + 12u, i));
    const float4x4 w = AreaMatrix(a + AREA_WORLD_TO_AREA);
    const float3 local = mul(position, w).xyz;
    const uint s = a + AREA_SHAPE;
    if (ShapeContains(s, local)) return;
    const int kind = asint(BlockWord(a + AREA_KIND));
    if (kind == AREA_KILL_OUTSIDE) {
        StoreParticleWord(n, 4u, i, ParticleWord(n, 4u, i) & 0xFFFFu);
    } else if (kind == AREA_WRAP_INSIDE) {
        StoreAttributeVector(n, ATTR_WORLD_SPAWN, i, FromArea(w, ShapeWrap(s, local)), 1.0);
    }
}
