// One strand a group, one particle a thread. Particles move by Verlet integration under
// gravity, are pulled towards their rest shape (the original strand carried by the
// hair's transform) by a stiffness falling from root to tip, keep their rest distances
// to their neighbours, and are pushed out of the collision spheres (unit spheres in the
// space of each sphere's matrix). The root follows its joint rigidly.
cbuffer HairSimulationConstants : register(b0) {
    row_major float4x4 g_currentHairTransformation;
    row_major float4x4 g_previousHairTransformation;
    int g_isFirst;
    int g_numConstraintIterations;
    float g_gravityStrength;
    float g_timeStep;
    float g_blendAxis;
    float g_rootStiffnessBase;
    float g_tipStiffnessBase;
    float g_stiffnessAttenuateStart;
    float g_stiffnessAttenuateEnd;
    float g_recoveryThreshold;
    int g_numSpheres;
    row_major float4x4 g_sphereMatrices[16];
    row_major float4x4 g_sphereInvMatrices[16];
};

// First particle of each strand, one more entry for the end of the last.
StructuredBuffer<uint> g_simulationStrandOffsets : register(t0);
StructuredBuffer<float> g_masterStrandStiffnesses : register(t1);
StructuredBuffer<float4> g_originalMasterStrand : register(t2);
// Rest distance of each particle to the one before it (0 at a root).
StructuredBuffer<float> g_controlVertexDistances : register(t3);
StructuredBuffer<float> g_normalizedLengths : register(t4);
RWStructuredBuffer<float4> g_particlePositions : register(u0);
RWStructuredBuffer<float4> g_previousParticlePositions : register(u1);
// A rotation a particle (quaternion x, y, z, w) from its rest segment to its segment now.
RWStructuredBuffer<float4> g_coordinateFrames : register(u2);

#define HAIR_GROUP 64
groupshared float3 s_positions[HAIR_GROUP];

float3 Collide(float3 p) {
    const int spheres = min(g_numSpheres, 16);
    for (int k = 0; k < spheres; ++k) {
        const float3 local = mul(float4(p, 1.0), g_sphereInvMatrices[k]).xyz;
        const float d = length(local);
        if (d < 1.0 && d > 1e-6) p = mul(float4(local / d, 1.0), g_sphereMatrices[k]).xyz;
    }
    return p;
}

float4 RotationBetween(float3 a, float3 b) {
    const float c = dot(a, b);
    if (c < -0.9999) return float4(0, 0, 1, 0);
    const float3 axis = cross(a, b);
    return normalize(float4(axis, 1.0 + c));
}

[numthreads(HAIR_GROUP, 1, 1)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    uint offsets, particles, stride;
    g_simulationStrandOffsets.GetDimensions(offsets, stride);
    g_particlePositions.GetDimensions(particles, stride);
    // A group past the strands, or a strand past the particles, does nothing.
    if (group.x + 1 >= offsets) return;
    const uint first = g_simulationStrandOffsets[group.x];
    const uint end = g_simulationStrandOffsets[group.x + 1];
    if (end <= first || end > particles || end - first > HAIR_GROUP) return;
    const uint count = end - first;
    const uint i = thread.x;
    const bool live = i < count;
    const uint p = first + min(i, count - 1);

    const float3 rest = mul(float4(g_originalMasterStrand[p].xyz, 1.0), g_currentHairTransformation).xyz;
    float3 position = rest;
    if (live && i > 0 && g_isFirst == 0) {
        const float3 now = g_particlePositions[p].xyz;
        const float3 before = g_previousParticlePositions[p].xyz;
        const float dt = g_timeStep;
        position = now + (now - before) + float3(0.0, -g_gravityStrength, 0.0) * dt * dt;
        // Stiffness to the rest shape: the record's root-to-tip ramp over the attenuation
        // span, scaled by the particle's own weight.
        const float span = g_stiffnessAttenuateEnd - g_stiffnessAttenuateStart;
        const float along = g_normalizedLengths[p];
        const float t = span > 0.0 ? saturate((along - g_stiffnessAttenuateStart) / span)
                                   : (along >= g_stiffnessAttenuateEnd ? 1.0 : 0.0);
        const float stiffness = saturate(lerp(g_rootStiffnessBase, g_tipStiffnessBase, t) * g_masterStrandStiffnesses[p]);
        position = lerp(position, rest, stiffness);
        // Past the recovery threshold (a share of the strand's length) the particle is
        // held at that distance from its rest place.
        const float away = length(position - rest);
        const float limit = g_recoveryThreshold * g_controlVertexDistances[p] * float(count);
        if (g_recoveryThreshold > 0.0 && away > limit) position = rest + (position - rest) * (limit / away);
        g_previousParticlePositions[p] = float4(now, 1.0);
    } else if (live) {
        // The root keeps where its joint carried it last frame.
        const float3 carried = mul(float4(g_originalMasterStrand[p].xyz, 1.0), g_previousHairTransformation).xyz;
        g_previousParticlePositions[p] = float4(g_isFirst != 0 ? rest : carried, 1.0);
    }
    s_positions[i] = position;
    GroupMemoryBarrierWithGroupSync();

    // Length constraints, even segments then odd ones; a root segment moves its child only.
    const int iterations = max(g_numConstraintIterations, 1);
    for (int n = 0; n < iterations; ++n) {
        for (uint phase = 0; phase < 2; ++phase) {
            if (i + 1 < count && (i & 1) == phase) {
                const float3 a = s_positions[i], b = s_positions[i + 1];
                const float3 d = b - a;
                const float l = length(d);
                if (l > 1e-6) {
                    const float3 fix = d * (1.0 - g_controlVertexDistances[p + 1] / l);
                    if (i == 0) {
                        s_positions[i + 1] = b - fix;
                    } else {
                        s_positions[i] = a + fix * 0.5;
                        s_positions[i + 1] = b - fix * 0.5;
                    }
                }
            }
            GroupMemoryBarrierWithGroupSync();
        }
        if (live && i > 0) s_positions[i] = Collide(s_positions[i]);
        GroupMemoryBarrierWithGroupSync();
    }
    // Root to tip, each particle at its rest distance from the one before, then out of
    // the spheres: the lengths hold exactly wherever nothing was pushed.
    if (i == 0) {
        for (uint k = 1; k < count; ++k) {
            const float3 d = s_positions[k] - s_positions[k - 1];
            const float l = length(d);
            float3 q = l > 1e-6 ? s_positions[k - 1] + d * (g_controlVertexDistances[first + k] / l) : s_positions[k];
            s_positions[k] = Collide(q);
        }
    }
    GroupMemoryBarrierWithGroupSync();
    if (!live) return;
    g_particlePositions[p] = float4(s_positions[i], 1.0);
    if (g_isFirst != 0) g_previousParticlePositions[p] = float4(s_positions[i], 1.0);

    // The frame: the rotation from the rest segment (carried by the transform) to the
    // segment now, its direction blended towards the segment before by the blend axis.
    const uint j = i + 1 < count ? i : i - 1;
    const float3 restA = mul(float4(g_originalMasterStrand[first + j].xyz, 1.0), g_currentHairTransformation).xyz;
    const float3 restB = mul(float4(g_originalMasterStrand[first + j + 1].xyz, 1.0), g_currentHairTransformation).xyz;
    float3 now = s_positions[j + 1] - s_positions[j];
    if (j > 0) now = lerp(now, s_positions[j] - s_positions[j - 1], g_blendAxis);
    const float3 from = restB - restA;
    g_coordinateFrames[p] = length(now) > 1e-6 && length(from) > 1e-6 ? RotationBetween(normalize(from), normalize(now))
                                                                      : float4(0, 0, 0, 1);
}
