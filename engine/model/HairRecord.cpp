/*
 * Validates a hair record in one forward walk over its strands and particles, stopping at the
 * first rule that is broken. The header is tested before the item arrays are read.
 */
#include "engine/model/HairRecord.h"

#include <cmath>
#include <initializer_list>

namespace fzgl {

bool CheckHairRecord(const S_MODEL_HAIR& record, std::uint32_t jointCount, std::uint32_t collisionGroups) {
    const S_HAIR_HEADER h = HairHeader(record);
    if (h.rootJoint >= jointCount || h.strandCount == 0 || h.dispatchGroups != h.strandCount) return false;
    for (float v : {h.gravity, h.rootStiffness, h.tipStiffness, h.attenuateStart, h.attenuateEnd, h.recoveryThreshold}) {
        if (!std::isfinite(v)) return false;
    }
    for (std::uint32_t i = 0; i < h.collisionCount; ++i) {
        if (HairCollisionGroup(record, i) >= collisionGroups) return false;
    }
    // Running total of the particles claimed so far, and so where the next strand must begin.
    std::uint32_t next = 0;
    for (std::uint32_t s = 0; s < h.strandCount; ++s) {
        const S_HAIR_STRAND strand = HairStrand(record, s);
        // Comparing with the particles left avoids overflow in a sum: with 10 particles and next
        // at 8, a strand of 3 is refused. next never passes particleCount, so the subtraction
        // cannot wrap.
        if (strand.firstParticle != next || strand.particleCount < 2 || strand.particleCount > kHairMaxStrandParticles ||
            strand.particleCount > h.particleCount - next || !std::isfinite(strand.length)) {
            return false;
        }
        float previous = -1.0f;
        for (std::uint32_t k = 0; k < strand.particleCount; ++k) {
            const S_HAIR_PARTICLE p = HairParticle(record, next + k);
            const bool finite = std::isfinite(p.position[0]) && std::isfinite(p.position[1]) &&
                                std::isfinite(p.position[2]) && std::isfinite(p.stiffness);
            // Lengths must grow strictly: 0, 1.5, 1.5 fails at the third particle.
            const bool placed = p.strand == s && p.index == k && (k == 0 ? p.lengthToRoot == 0.0f : p.lengthToRoot > previous);
            if (!finite || !placed) return false;
            previous = p.lengthToRoot;
        }
        next += strand.particleCount;
    }
    // Particles left over after the last strand also fail the record.
    return next == h.particleCount;
}

} // namespace fzgl
