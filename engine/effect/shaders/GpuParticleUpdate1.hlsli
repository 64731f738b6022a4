// Update stage 1 of the sprite and plane kinds: an integrating motion moves the particle
// by the sum of its forces over its mass, an advecting one carries it with its field;
// the plane also runs the motion nested in a motion with rotation, then its rotation
// object. Then every live particle is counted.
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"
#include "GpuParticleFields.hlsli"

RWStructuredBuffer<uint> ParticleCountBuffer : register(u1);

uint nMaxParticleNum;
float dt;
uint nParticleManagerAddress;

#ifdef PLANE_PARTICLES
#include "GpuParticleRotation.hlsli"
#endif

#define MOTION_INTEGRATE 0
#define MOTION_ADVECT 1
#define MOTION_WITH_ROTATION 9
#define FORCE_GRAVITY 0
#define FORCE_CONSTANT 1
#define FORCE_LINEAR_DRAG 2
#define FORCE_WIND 3
#define FORCE_FIELD_ACCELERATION 4
#define FORCE_FIELD 5
#define FORCE_SWIRL 6
#define FORCE_MASS_SWIRL 7
#define FORCE_FIELD_VALUE 8
#define FORCE_NOISE 9
#define FORCE_STABLE_DRAG 10
#define FORCE_STABLE_WIND 11
#define FORCE_SPEED_DRAG 12
#define FORCE_SPEED_WIND 13
#define FORCE_AXIS_DRAG 14
#define FORCE_AXIS_WIND 16
#define ATTR_AGE 3
#define ATTR_DRAG 29
#define ATTR_STRENGTH 30
#define MAX_FORCES 16u

float3 AttributeRow(uint n, uint id, uint i, uint r) {
    const int o = AttributeOffset(id);
    if (o < 0) return float3(0, 0, 0);
    const uint at = uint(o) + 16u * r;
    return float3(ParticleFloat(n, at, i), ParticleFloat(n, at + 4u, i), ParticleFloat(n, at + 8u, i));
}

// Drag along each axis of the particle's frame, each axis's implicit step by its own
// coefficient: on the velocity (sign -1) or on the field's lead over it (wind, +1). Each
// frame row is read once.
float3 AxisDrag(uint n, uint i, uint force, float3 u4, float sign, float mass, float drag) {
    const float3 f0 = AttributeRow(n, 8, i, 0u), f1 = AttributeRow(n, 8, i, 1u), f2 = AttributeRow(n, 8, i, 2u);
    const float3 local = float3(dot(u4, float3(f0.x, f1.x, f2.x)), dot(u4, float3(f0.y, f1.y, f2.y)), dot(u4, float3(f0.z, f1.z, f2.z)));
    const float damping = mass / (dt * drag);
    const float3 b = BlockFloat4(force + 16u).xyz;
    const float3 u = local * b / (b + damping);
    return sign * (mass / dt) * (u.x * AttributeRow(n, 7, i, 0u) + u.y * AttributeRow(n, 7, i, 1u) + u.z * AttributeRow(n, 7, i, 2u));
}

// The velocity across the field turned towards v x f by the strength (kind 6).
float3 Swirl(float3 f, float3 v, float strength) {
    const float3 p = (v - f * (dot(v, f) / dot(f, f))) * dt;
    const float3 turned = p + cross(v, f) * strength * dt;
    return turned / length(turned) * length(p) - p;
}

// The same turn as a mass-scaled force (kind 7); nothing for a field or a velocity across
// it too small to turn.
float3 MassSwirl(float3 f, float3 v, float strength, float mass) {
    if (!(dot(f, f) > TIME_STEP_THRESHOLD)) return float3(0, 0, 0);
    const float3 p = v - f * (dot(v, f) / dot(f, f));
    const float lp = length(p);
    if (!(lp > TIME_STEP_THRESHOLD)) return float3(0, 0, 0);
    const float3 turned = p + cross(v, f) * strength * (dt / mass);
    return (mass / dt) * (turned / length(turned) * lp - p);
}

// The field object a force of that kind reads (0: none).
uint ForceFieldObject(uint force, int kind) {
    // The field of the field forces: at +16, past a parameter for the speed and per-axis
    // winds.
    const bool lateField = kind == FORCE_SPEED_WIND || kind == FORCE_AXIS_WIND;
    const bool fielded = (kind >= FORCE_WIND && kind <= FORCE_FIELD_VALUE) || kind == FORCE_STABLE_WIND || lateField;
    return fielded ? BlockLink(force + (lateField ? 32u : 16u)) : 0u;
}

// One force of an integrating motion, as the CPU's: gravity (times the mass), a constant
// force, the linear, stable, speed and per-axis drags, and the field forces (wind and its
// stable, speed and per-axis forms, field acceleration, field force, swirls, the field's
// value), and the noise at the particle's age (its index the permutation of its slot, as
// the CPU's index attribute holds); the expression force adds nothing. Each drag and its
// wind share one body: the drag acts on the velocity and is taken off, the wind on the
// field's lead over it and is added (a sum with a negated term is the difference).
float3 AddForce(float3 f, uint n, uint i, uint force, int kind, float3 field, float3 v, float mass, float drag, float strength) {
    const bool wind = kind == FORCE_WIND || kind == FORCE_STABLE_WIND || kind == FORCE_SPEED_WIND || kind == FORCE_AXIS_WIND;
    const float3 lead = wind ? field - v : v;
    const float sign = wind ? 1.0 : -1.0;
    if (kind == FORCE_GRAVITY) {
        f += mass * BlockFloat4(force + 16u).xyz;
    } else if (kind == FORCE_CONSTANT) {
        f += BlockFloat4(force + 16u).xyz;
    } else if (kind == FORCE_LINEAR_DRAG || kind == FORCE_WIND) {
        f += sign * (drag * lead);
    } else if (kind == FORCE_FIELD_ACCELERATION) {
        f += mass * field;
    } else if (kind == FORCE_FIELD) {
        f += strength * field;
    } else if (kind == FORCE_SWIRL) {
        f += Swirl(field, v, strength);
    } else if (kind == FORCE_MASS_SWIRL) {
        f += MassSwirl(field, v, strength, mass);
    } else if (kind == FORCE_FIELD_VALUE) {
        f += field;
    } else if (kind == FORCE_NOISE) {
        const float x = AttributeScalar(n, ATTR_AGE, i, 0.0) * BlockFloat(force + 20u);
        f += FractalVectorNoise1D(x, BlockWord(force + 16u), NoisePermutation(i)) * BlockFloat(force + 24u);
    } else if (kind == FORCE_STABLE_DRAG || kind == FORCE_STABLE_WIND) {
        f += sign * (lead * (drag * mass / (drag * dt + mass)));
    } else if (kind == FORCE_SPEED_DRAG || kind == FORCE_SPEED_WIND) {
        const float b = BlockFloat(force + 16u);
        const float r = (length(lead) + b) * drag;
        f += sign * (lead * (r * mass / (b * mass + r * dt)));
    } else if (kind == FORCE_AXIS_DRAG || kind == FORCE_AXIS_WIND) {
        f += AxisDrag(n, i, force, lead, sign, mass, drag);
    }
    return f;
}

// An integrating motion sums its forces; an advecting one moves by its field. Both read
// their field objects in one loop (the advecting motion's one field as a single pass), so
// the field code is built into the program once.
void RunMotion(uint n, uint i, uint motion) {
    const int kind = asint(BlockWord(motion + 4u));
    const int p = AttributeOffset(ATTR_POSITION);
    const bool integrate = kind == MOTION_INTEGRATE;
    if (!integrate && !(kind == MOTION_ADVECT && p >= 0)) return;
    float3 v = integrate ? AttributeVector(n, ATTR_VELOCITY, i, float3(0, 0, 0)) : float3(0, 0, 0);
    const float mass = integrate ? AttributeScalar(n, ATTR_MASS, i, 1.0) : 1.0;
    const float drag = AttributeScalar(n, ATTR_DRAG, i, 0.0);
    const float strength = AttributeScalar(n, ATTR_STRENGTH, i, 0.0);
    // Longer force lists than the data's are cut, so a corrupt count cannot spin; a
    // massless particle takes no force.
    const uint count = !integrate ? 1u : mass != 0.0 ? min(BlockWord(motion + 16u), MAX_FORCES) : 0u;
    float3 f = float3(0, 0, 0);
    for (uint k = 0u; k < count; ++k) {
        uint object = BlockLink(motion + 16u);
        uint force = 0u;
        int forceKind = -1;
        if (integrate) {
            force = BlockLink(motion + 20u + 4u * k);
            if (force == 0u) continue;
            forceKind = asint(BlockWord(force + 4u));
            object = ForceFieldObject(force, forceKind);
        }
        const float3 field = FieldObjectValue(n, i, object);
        if (integrate) f = AddForce(f, n, i, force, forceKind, field, v, mass, drag, strength);
        else f = field;
    }
    float3 step = f;
    if (integrate) {
        if (mass != 0.0) v += f * (dt / mass);
        StoreAttributeVector(n, ATTR_VELOCITY, i, v, 0.0);
        step = v;
    }
    if (p >= 0) {
        const float3 at = AttributeVector(n, ATTR_POSITION, i, float3(0, 0, 0)) + step * dt;
        StoreAttributeVector(n, ATTR_POSITION, i, at, ParticleFloat(n, uint(p) + 12u, i));
    }
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    const uint n = nMaxParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i)) return;
    const uint motion = BlockLink(nParticleManagerAddress + ELEMENT_MOTION);
    if (motion != 0u && dt >= TIME_STEP_THRESHOLD) {
        // The plane's motion with rotation runs its nested motion, then its rotation: one
        // motion call either way keeps the motion code in the program once.
        uint run = motion, rotation = 0u;
#ifdef PLANE_PARTICLES
        if (asint(BlockWord(motion + 4u)) == MOTION_WITH_ROTATION) {
            run = BlockLink(motion + 32u);
            rotation = BlockLink(motion + 16u);
        }
#endif
        if (run != 0u) RunMotion(n, i, run);
#ifdef PLANE_PARTICLES
        if (rotation != 0u) RunRotation(n, i, rotation);
#endif
    }
    InterlockedAdd(ParticleCountBuffer[0], 1u);
}
