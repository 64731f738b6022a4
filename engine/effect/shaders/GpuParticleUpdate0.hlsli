// Update stage 0 of the sprite kinds: the particle ages by dt and dies at its life
// (life flag 1); the element's value operators of the curve kinds (of time or life,
// plain or scaled, looped or not) move their values with the twelve curve kinds, and
// the byte and angle wrappers of a curve child store its value as a byte or wrapped
// to [-pi, pi); other operator kinds are skipped. Last a particle whose alpha byte
// fell below 2 dies (life flag 2).
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"

uint nMaxParticleNum;
float dt;
uint nParticleManagerAddress;

#define ELEMENT_OPERATOR_COUNT 520
#define ELEMENT_OPERATOR_TABLE 524
#define MAX_OPERATORS 32u
#define OP_KIND 4u
#define OP_DESTINATION 8u
#define OP_TIME 16u
#define OP_LIFE 20u
#define OP_SECOND 24u
#define OP_PERIOD 28u
#define OP_CURVE 32u
#define OP_CHILD 16u

float Clamp01(float x) { return saturate(x); }
float Smooth(float x) { return x * x * (3.0 - 2.0 * x); }
float DampedStep(float v, float target, float rate, float span) { return (v - target) / (rate * span + 1.0) + target; }
// False with v the result while the delay lasts; else v where the damping starts.
bool AfterDelay(float delay, float start, float t, float step, inout float v, out float span) {
    const float d = t - delay;
    span = step;
    if (step >= d) {
        v = start;
        if (d <= 0.0) return false;
        span = d;
    }
    return true;
}
float Damped(float delay, float start, float target, float rate, float value, float t, float step) {
    float v = value, span;
    if (!AfterDelay(delay, start, t, step, v, span)) return v;
    return DampedStep(v, target, rate, span);
}

// The twelve curve kinds over parameters p (scaled ones already scaled).
float CurveValue(int kind, float p[7], float value, float t, float step) {
    const float a = Clamp01(t * p[1] + p[0]);
    const float b = Clamp01(t * p[3] + p[2]);
    switch (kind) {
    case 0: return p[2] + p[3] * a;
    case 1: return Damped(p[0], p[2], p[3], p[1], value, t, step);
    case 2: return p[2] + p[3] * Smooth(a);
    case 3: return p[4] + p[5] * a + p[6] * b;
    case 4: return Damped(p[2], p[4] + p[5] * a, p[6], p[3], value, t, step);
    case 5: return p[4] + p[5] * a + p[6] * Smooth(b);
    case 6:
    case 8: {
        const float s = t * p[3] + p[2];
        if (s > 0.0) {
            const float r = min(s, 1.0);
            return p[5] + p[6] * (kind == 6 ? r : Smooth(r));
        }
        return Damped(p[0], p[4], p[5], p[1], value, t, step);
    }
    case 7: {
        float v = value, span;
        if (!AfterDelay(p[0], p[4], t, step, v, span)) return v;
        const float d2 = t - p[2];
        if (span >= d2) {
            v = DampedStep(v, p[5], p[1], span);
            if (d2 <= 0.0) return v;
            span = d2;
        }
        return DampedStep(v, p[6], p[3], span);
    }
    case 9: return p[4] + p[5] * Smooth(a) + p[6] * b;
    case 10: return Damped(p[2], p[4] + p[5] * Smooth(a), p[6], p[3], value, t, step);
    case 11: return p[4] + p[5] * Smooth(a) + p[6] * Smooth(b);
    default: return value;
    }
}

bool IsCurveOperator(int kind) { return (kind >= 0 && kind <= 3) || (kind >= 9 && kind <= 12); }

float LoopTime(float x, float period) { return x - floor(x / period) * period; }

// One curve operator on particle i, its value stored at its destination and answered.
float ApplyCurve(uint n, uint i, uint op, int kind) {
    const uint d = asuint(asint(BlockWord(op + OP_DESTINATION)));
    float t = ParticleFloat(n, asuint(asint(BlockWord(op + OP_TIME))), i);
    float step = dt;
    const bool ofLife = kind == 1 || kind == 3 || kind == 10 || kind == 12;
    if (ofLife) {
        const float life = ParticleFloat(n, asuint(asint(BlockWord(op + OP_LIFE))), i);
        t /= life;
        step /= life;
    }
    if (kind >= 9) t = LoopTime(t, BlockFloat(op + OP_PERIOD));
    const uint curve = op + OP_CURVE;
    const int curveKind = asint(BlockWord(curve + 4u));
    float p[7];
    for (uint k = 0u; k < 7u; ++k) p[k] = BlockFloat(curve + 16u + 4u * k);
    float value = ParticleFloat(n, d, i);
    if (kind == 2 || kind == 3) {
        const float scale = ParticleFloat(n, asuint(asint(BlockWord(op + OP_SECOND))), i);
        for (uint k = curveKind < 3 ? 2u : 4u; k <= (curveKind < 3 ? 3u : 6u); ++k) p[k] *= scale;
        value = CurveValue(curveKind, p, value, t, step);
    } else if (kind == 11 || kind == 12) {
        const float scale = ParticleFloat(n, asuint(asint(BlockWord(op + OP_SECOND))), i);
        value = scale * CurveValue(curveKind, p, value / scale, t, step);
    } else {
        value = CurveValue(curveKind, p, value, t, step);
    }
    StoreParticleFloat(n, d, i, value);
    return value;
}

void StoreParticleByte(uint n, uint at, uint i, uint byte) {
    const uint shift = 8u * (at & 3u);
    const uint word = ParticleWord(n, at & ~3u, i);
    StoreParticleWord(n, at & ~3u, i, (word & ~(0xFFu << shift)) | ((byte & 0xFFu) << shift));
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint n = nMaxParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i)) return;
    const uint element = nParticleManagerAddress;
    const uint lifeFlags = BlockWord(element + ELEMENT_LIFE_FLAGS);
    const float age = ParticleFloat(n, PARTICLE_TIME, i) + dt;
    StoreParticleFloat(n, PARTICLE_TIME, i, age);
    if ((lifeFlags & 1u) != 0u && age * 1.0000119 >= ParticleFloat(n, PARTICLE_LIFE, i)) {
        Kill(n, i);
        return;
    }
    const uint count = min(BlockWord(element + ELEMENT_OPERATOR_COUNT), MAX_OPERATORS);
    const uint table = BlockLink(element + ELEMENT_OPERATOR_TABLE);
    for (uint k = 0u; table != 0u && k < count; ++k) {
        const uint op = BlockLink(table + 4u * k);
        if (op == 0u) continue;
        const int kind = asint(BlockWord(op + OP_KIND));
        if (IsCurveOperator(kind)) {
            ApplyCurve(n, i, op, kind);
        } else if (kind == 7 || kind == 8 || kind == 13) {
            const uint child = op + OP_CHILD;
            const int childKind = asint(BlockWord(child + OP_KIND));
            const float v = IsCurveOperator(childKind) ? ApplyCurve(n, i, child, childKind) : 0.0;
            const uint d = asuint(asint(BlockWord(op + OP_DESTINATION)));
            if (kind == 13) {
                const uint at = asuint(asint(BlockWord(child + OP_DESTINATION)));
                const float w = v * 0.15915494 + 0.5;
                StoreParticleFloat(n, at, i, (w - floor(w)) * 6.2831855 - 3.1415927);
            } else {
                StoreParticleByte(n, d, i, uint(clamp(v * 255.0, 0.0, 255.0)));
            }
        }
    }
    if ((lifeFlags & 2u) != 0u && (ParticleWord(n, 48u, i) >> 24) < 2u) Kill(n, i);
}
