#pragma once
// What the two hair-chain kinds share around their own mechanics: the per-frame entry
// (restart when not posed, simulate, or only follow the root and the tip), the settle
// after a restart, the tip offset taken from the bind pose, and turning a segment frame
// to aim at a point with the least twist.
#include "engine/cloth/ClothBaseObject.h"

#include <cstdint>

namespace fzgl {

class CModelObject;

template <class Chain> void UpdateClothChain(Chain& chain, float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    if (dt > 0.0f && !chain.IsSuspended()) {
        if (!chain.IsPosed()) {
            chain.Restart(snapshot, 0);
            return;
        }
        if (chain.m_simulationMode != 0) {
            chain.Simulate(dt, snapshot);
            return;
        }
    }
    chain.FollowRoot(dt, snapshot);
    if (chain.HasMovingTip()) chain.FollowTip(dt > 0.0f ? dt : 0.0f, snapshot);
}

// Simulates steps of `step` until their sum reaches `time` (at least one when the time is
// positive; at most `most`): the restart's settle, run on the unchanged root.
template <class Chain>
void SettleClothChain(Chain& chain, float time, float step, std::uint32_t most, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    if (!(time > 0.0f) || !(step > 0.0f)) return;
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < most && sum < time; ++i) {
        chain.Simulate(step, snapshot);
        sum += step;
    }
}

// The last segment's matrix in the tip bone's space (the root bone's own space when
// the tip is the root), its row 3 moved to the segment's end.
Matrix44 ClothChainTipOffset(CModelObject* modelObject, std::uint32_t rootBone, std::uint32_t tipBone,
                             const Matrix44& last, float lastRestLength);

// Turns rows 0-2 by the shortest arc that takes row 0 onto the direction to `target`
// (row 3 kept, w 1) and answers the distance (at least 1e-6).
float AimClothChainFrame(Matrix44* frame, const Vector4& target);

} // namespace fzgl
