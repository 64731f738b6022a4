// Emission of the sprite kinds: new particles from one emitter record and emission
// source. A new particle is the element's template with its born and alive flags; the
// attribute program stores its point (operation 1: the world spawn position, and with
// member 1 the point in the emitter's space as the position), restarts the pattern
// clock (operation 0) and gives the spawn parameters of the emission source's simple
// expressions (operation 5); the element's area then tests the new particle once.
//
// The emitter form ("nCreateNum" particles at the ring slots from "nStartIndex" on)
// samples its point in the emitter's shape (sphere volume or surface; the other kinds
// give the shape's origin), placed by the shape's matrix and the emitter's tracker.
// The screen form (SCREEN_EMISSION: one thread a pixel of the current target) emits
// where the source texture's first channel, times "fProbabilityScale", beats a random
// fraction, at the world point the depth texture shows there, into the ring slot the
// atomic counter gives.
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"
#include "GpuParticleArea.hlsli"

uint nMaxParticleNum;
uint nSourceAddress;
uint nFactoryAddress;
uint nParticleManagerAddress;
uint nRandomNumber;
#ifdef SCREEN_EMISSION
uint nCounterOffset;
uint2 vScreenSize;
float2 vRecipScreenSize;
float fProbabilityScale;
float4x4 matC2W;
uint nDepthFormat;
float4 vDDot;
float4 vDPort;

Texture2D<float4> texSource : register(t1);
Texture2D<float4> texDepth : register(t2);

// The texel under a texture coordinate, read as it is: a depth blended with its
// neighbour's would place a particle between two surfaces.
float4 TexelAt(Texture2D<float4> t, float2 uv) {
    uint w, h;
    t.GetDimensions(w, h);
    if (w == 0u || h == 0u) return float4(0, 0, 0, 0);
    const int2 at = clamp(int2(floor(uv * float2(w, h))), int2(0, 0), int2(w - 1u, h - 1u));
    return t.Load(int3(at, 0));
}
#else
uint nCreateNum;
uint nStartIndex;
#endif

#define EMITTER_FLAGS 4
#define EMITTER_SHAPE_AXES 0x80u
#define EMITTER_SHAPE 128
#define EMITTER_TRACKER_MATRIX 176
#define SHAPE_MATRIX 16
#define SHAPE_SPHERE_VOLUME 0
#define SHAPE_SPHERE_SURFACE 3
// The template particle is copied word by word; a record longer than this is cut.
#define MAX_PARTICLE_BYTES 4096u
#define MAX_PROGRAM_ENTRIES 64u

static const uint kSpawnAttribute[8] = {4, 28, 29, 30, 40, 41, 31, 32};
// The emission source's expression field of each spawn parameter (0: the value 1) and
// the value an absent expression has.
static const uint kSpawnSourceField[8] = {68, 64, 72, 80, 52, 0, 84, 88};
static const float kSpawnNeutral[8] = {0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};

#define EXPRESSION_CODE 12u
#define SCALAR_CONSTANT 0u
#define SCALAR_FIELD 1u
#define SCALAR_RANDOM_RANGE 2u
#define SCALAR_MULTIPLY 13u

// A source expression the programs evaluate: a constant, a random range (centre plus
// spread times a signed random value), either of them times a field of the emitter
// record; any other expression is 1, an absent one its neutral value.
float SourceScalar(uint field, float neutral, inout uint state) {
    const uint record = BlockLink(nFactoryAddress + field);
    if (record == 0u) return neutral;
    uint at = record + EXPRESSION_CODE;
    float scale = 1.0;
    if (BlockWord(at) == SCALAR_MULTIPLY && BlockWord(at + 4u) == SCALAR_FIELD) {
        scale = BlockFloat(nSourceAddress + BlockWord(at + 8u));
        at += 12u;
    }
    const uint code = BlockWord(at);
    if (code == SCALAR_CONSTANT) return scale * BlockFloat(at + 4u);
    if (code == SCALAR_RANDOM_RANGE) return scale * (BlockFloat(at + 4u) + BlockFloat(at + 8u) * RandomSigned(state));
    return 1.0;
}

float4x4 BlockMatrix(uint address) {
    return float4x4(BlockFloat4(address), BlockFloat4(address + 16u), BlockFloat4(address + 32u), BlockFloat4(address + 48u));
}

float Lerp01(float lo, float hi, inout uint state) { return lo + Random01(state) * (hi - lo); }

float3 SampleShape(uint s, inout uint state) {
    float3 local = float3(0, 0, 0);
    const int kind = asint(BlockWord(s + 4u));
    if (kind == SHAPE_SPHERE_VOLUME) {
        const float a = Lerp01(BlockFloat(s + 88u), BlockFloat(s + 92u), state);
        const float c = Lerp01(BlockFloat(s + 108u), BlockFloat(s + 112u), state);
        const float sn = sqrt(max(0.0, 1.0 - c * c));
        const float inner = BlockFloat(s + 80u), outer = BlockFloat(s + 84u);
        const float q = outer != 0.0 ? inner / outer : 0.0;
        const float k = q * q * q;
        float r = outer * pow(max(k + Random01(state) * (1.0 - k), 0.0), 1.0 / 3.0);
        if (inner <= outer) r = max(inner, min(r, outer));
        local = float3(r * sn * sin(a), r * c, r * sn * cos(a));
    } else if (kind == SHAPE_SPHERE_SURFACE) {
        const float a = Lerp01(BlockFloat(s + 84u), BlockFloat(s + 88u), state);
        const float c = Lerp01(BlockFloat(s + 100u), BlockFloat(s + 104u), state);
        const float sn = sqrt(max(0.0, 1.0 - c * c));
        const float r = BlockFloat(s + 80u);
        local = float3(r * sn * sin(a), r * c, r * sn * cos(a));
    }
    // Row vectors: the point times the shape's matrix, translation in row 3.
    return mul(float4(local, 1.0), BlockMatrix(s + SHAPE_MATRIX)).xyz;
}

// The spawn axes: the shape's own (its matrix rows, normalised) when the emitter's flag
// bit 7 asks for them, else the world's.
float3x3 SpawnAxes() {
    float3x3 axes = float3x3(1, 0, 0, 0, 1, 0, 0, 0, 1);
    const uint shape = BlockLink(nSourceAddress + EMITTER_SHAPE);
    if (shape == 0u || (BlockWord(nSourceAddress + EMITTER_FLAGS) & EMITTER_SHAPE_AXES) == 0u) return axes;
    for (uint r = 0u; r < 3u; ++r) {
        const float3 row = BlockFloat4(shape + SHAPE_MATRIX + 16u * r).xyz;
        const float l = length(row);
        axes[r] = l > 0.0 ? row / l : row;
    }
    return axes;
}

// The new particle at `slot`: the template, born and alive, then the attribute program
// with the point p in the emitter's space and its world place.
void WriteNewParticle(uint n, uint slot, float3 p, float3 world, inout uint state) {
    const uint element = nParticleManagerAddress;
    const uint tpl = BlockLink(element + ELEMENT_DRAW_RECORD);
    const uint size = min(BlockWord(tpl), MAX_PARTICLE_BYTES);
    for (uint o = 8u; o < size; o += 4u) StoreParticleWord(n, o, slot, BlockWord(tpl + o));
    StoreParticleWord(n, 4u, slot, (BlockWord(tpl + 4u) & 0xFFFFu) | (7u << 16));

    const uint program = BlockLink(element + ELEMENT_PROGRAM);
    const uint entries = program != 0u ? min(BlockWord(program), MAX_PROGRAM_ENTRIES) : 0u;
    for (uint k = 0u; k < entries; ++k) {
        const uint entry = BlockWord(program + 4u + 4u * k);
        const uint op = entry & 0xFFFFu, arg = entry >> 16;
        if (op == 0u) {
            StoreParticleFloat(n, PARTICLE_TIME, slot, 0.0);
        } else if (op == 1u && arg < 8u) {
            // Every member stores the world spawn position; member 1 also the point in
            // the emitter's space as the position (the frame members are the CPU's).
            StoreAttributeVector(n, ATTR_WORLD_SPAWN, slot, world, 1.0);
            if (arg == 1u) StoreAttributeVector(n, ATTR_POSITION, slot, p, 1.0);
#ifdef PLANE_PARTICLES
        } else if (op == 1u && arg == 8u) {
            // The plane's world matrix (and its rotation frame): the spawn axes at the
            // point, carried by the emitter's tracker.
            const float4x4 tracker = BlockMatrix(nSourceAddress + EMITTER_TRACKER_MATRIX);
            const float3x3 axes = SpawnAxes();
            const float4x4 frame = float4x4(mul(float4(axes[0], 0.0), tracker), mul(float4(axes[1], 0.0), tracker),
                                            mul(float4(axes[2], 0.0), tracker), float4(world, 1.0));
            // The world matrix, then the frame where it lies apart, by one store.
            const uint stores = AttributeOffset(ATTR_ROTATION_FRAME) != AttributeOffset(ATTR_WORLD_MATRIX) ? 2u : 1u;
            for (uint m = 0u; m < stores; ++m) StoreAttributeMatrix(n, m == 0u ? ATTR_WORLD_MATRIX : ATTR_ROTATION_FRAME, slot, frame);
#endif
        } else if (op == 5u && arg < 8u) {
            const int o = AttributeOffset(kSpawnAttribute[arg]);
            const uint field = kSpawnSourceField[arg];
            const float value = field == 0u ? 1.0 : SourceScalar(field, kSpawnNeutral[arg], state);
            if (o >= 0) StoreParticleFloat(n, uint(o), slot, value);
        }
    }
    // A particle born outside a killing area dies at birth.
    TestParticleArea(n, slot, element, true);
}

#ifdef SCREEN_EMISSION
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    const uint n = nMaxParticleNum;
    const uint counter = nCounterOffset >> 2;
    if (n == 0u || counter >= ParticleWords()) return;
    // Kept below N so that it never wraps: only when no other thread moved it meanwhile.
    if (id.x == 0u) {
        const uint seen = ParticleBuffer[counter];
        uint was;
        InterlockedCompareExchange(ParticleBuffer[counter], seen, seen % n, was);
    }
    if (id.x >= vScreenSize.y || vScreenSize.x == 0u) return;
    const float2 pixel = float2(float(id.x % vScreenSize.x), float(id.x / vScreenSize.x));
    const float2 p = pixel * vRecipScreenSize * 2.0 - 1.0;
    const float2 uv = float2(p.x * vDPort.x + vDPort.y, -p.y * vDPort.z + vDPort.w);
    uint state = nRandomNumber + id.x;
    const float chance = TexelAt(texSource, uv).x * fProbabilityScale;
    if (!(Random01(state) < chance)) return;
    float4 texel = TexelAt(texDepth, uv);
    if ((nDepthFormat & 1u) != 0u) texel.w = 1.0;
    else texel.x = 1.0;
    const float4 clip = float4(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, dot(texel, vDDot), 1.0);
    const float4 h = mul(clip, matC2W);
    // A point at infinity has no place: it is not emitted and takes no slot.
    if (!(abs(h.w) > 0.0)) return;
    const float3 world = h.xyz / h.w;
    uint slot;
    InterlockedAdd(ParticleBuffer[counter], 1u, slot);
    slot %= n;
    // The screen has no emitter space: the point is where it lies in the world.
    WriteNewParticle(n, slot, world, world, state);
}
#else
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    const uint n = nMaxParticleNum;
    if (id.x >= nCreateNum || n == 0u) return;
    const uint slot = (nStartIndex + id.x) % n;
    uint state = nRandomNumber + slot;
    state = RandomStep(state) * (slot + 1u);
    const uint shape = BlockLink(nSourceAddress + EMITTER_SHAPE);
    float3 p = shape != 0u ? SampleShape(shape, state) : float3(0, 0, 0);
    const float3 world = mul(float4(p, 1.0), BlockMatrix(nSourceAddress + EMITTER_TRACKER_MATRIX)).xyz;
    WriteNewParticle(n, slot, p, world, state);
}
#endif
