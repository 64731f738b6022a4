#pragma once
// What a hair record's header words and its three item arrays mean: the one layout the
// model builders write and the hair objects read. A record holds strands of particles
// hanging from one joint: 28-byte particles (rest position in the root joint's space,
// length along the strand to its root, stiffness weight, strand and index in it),
// 4-byte collision entries (indices of the model's collision groups whose shapes the
// strands respect) and 12-byte strands (first particle, particle count, length).
#include "engine/model/ModelRecords.h"

#include <cstdint>
#include <cstring>

namespace fzgl {

// Header word offsets. The item counts at 4, 8 and 12 are the file's own.
constexpr std::uint32_t kHairRootJoint = 0;
constexpr std::uint32_t kHairParticleCount = 4;
constexpr std::uint32_t kHairCollisionCount = 8;
constexpr std::uint32_t kHairStrandCount = 12;
constexpr std::uint32_t kHairDispatchGroups = 16; // one group a strand
constexpr std::uint32_t kHairGravity = 20;
constexpr std::uint32_t kHairRootStiffness = 24;
constexpr std::uint32_t kHairTipStiffness = 28;
constexpr std::uint32_t kHairAttenuateStart = 32;
constexpr std::uint32_t kHairAttenuateEnd = 36;
constexpr std::uint32_t kHairRecoveryThreshold = 40;
constexpr std::uint32_t kHairParameterSet = 44;
constexpr std::uint32_t kHairIterations = 48; // 0: the simulator's default
constexpr std::uint32_t kHairHeaderBytes = 52;
// Particles a strand may hold: one simulation group's threads.
constexpr std::uint32_t kHairMaxStrandParticles = 64;

struct S_HAIR_PARTICLE {
    float position[3];
    float lengthToRoot;
    float stiffness; // 1 at the root, falling towards the tip
    std::uint32_t strand;
    std::uint32_t index;
};
struct S_HAIR_STRAND {
    std::uint32_t firstParticle;
    std::uint32_t particleCount;
    float length;
};
static_assert(sizeof(S_HAIR_PARTICLE) == 28 && sizeof(S_HAIR_STRAND) == 12);

struct S_HAIR_HEADER {
    std::uint32_t rootJoint;
    std::uint32_t particleCount;
    std::uint32_t collisionCount;
    std::uint32_t strandCount;
    std::uint32_t dispatchGroups;
    float gravity;
    float rootStiffness;
    float tipStiffness;
    float attenuateStart;
    float attenuateEnd;
    float recoveryThreshold;
    std::uint32_t parameterSet;
    std::uint32_t iterations;
};
static_assert(sizeof(S_HAIR_HEADER) == kHairHeaderBytes);

inline S_HAIR_HEADER HairHeader(const S_MODEL_HAIR& record) {
    S_HAIR_HEADER h;
    std::memcpy(&h, record.header, sizeof h);
    return h;
}
inline S_HAIR_PARTICLE HairParticle(const S_MODEL_HAIR& record, std::uint32_t i) {
    S_HAIR_PARTICLE p;
    std::memcpy(&p, record.arrays[0] + sizeof(S_HAIR_PARTICLE) * i, sizeof p);
    return p;
}
inline std::uint32_t HairCollisionGroup(const S_MODEL_HAIR& record, std::uint32_t i) {
    std::uint32_t v;
    std::memcpy(&v, record.arrays[1] + 4ull * i, 4);
    return v;
}
inline S_HAIR_STRAND HairStrand(const S_MODEL_HAIR& record, std::uint32_t i) {
    S_HAIR_STRAND s;
    std::memcpy(&s, record.arrays[2] + sizeof(S_HAIR_STRAND) * i, sizeof s);
    return s;
}

// Whether the record's strands can be simulated as they stand: a root joint of the
// skeleton, collision groups of the model, strands that tile the particles in order
// (each particle naming its strand and place, lengths finite and growing from 0), no
// strand longer than a group, one dispatch group a strand, finite constants.
bool CheckHairRecord(const S_MODEL_HAIR& record, std::uint32_t jointCount, std::uint32_t collisionGroups);

} // namespace fzgl
