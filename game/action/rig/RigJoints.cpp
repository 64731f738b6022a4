/*
 * Converts joints between parent-local records and world matrices, and rescales local records over
 * an index range. Each conversion builds one CWorldCache, which fills world records on demand by
 * climbing parent links and then composing back down. The inverse conversion rewrites the same
 * joint array that its cache reads, so the order of the joints affects its result. If the cache
 * gets no memory, both conversions return without writing anything.
 */
#include "game/action/rig/RigJoints.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "game/action/rig/RigArena.h"
#include "game/action/rig/RigRotationKernels.h"

#include <cmath>

namespace {

// Kept in the parent field of a world record to mark it as not yet filled.
constexpr std::int32_t kNotComputed = 0x7FFFFFFF;
// A parent chain longer than this is a loop in the data; its top is taken as a root.
constexpr std::int32_t kLongestChainWalk = 4096;

// The world records of every joint a conversion can reach, with the climbing chain.
class CWorldCache {
public:
    CWorldCache(const RtRigJoint* joints, std::int32_t first, std::int32_t n) : m_joints(joints) {
        // A parent may lie past the range: the records reach the highest index any chain meets.
        std::int32_t highest = first + n;
        // Records are indexed by absolute joint number, so the arrays must reach the highest index
        // met. With first 10 and n 3, a chain that climbs to joint 40 makes m_count 41.
        for (std::int32_t j = first; j < first + n; ++j) {
            std::int32_t p = j;
            for (std::int32_t step = 0; step < kLongestChainWalk && p >= 0; ++step) {
                if (p > highest) highest = p;
                p = joints[p].parent;
            }
        }
        m_count = highest + 1;
        // One block holds the records followed by the chain, so a single free releases both. The
        // size is worked out in 64 bits to keep the product from overflowing.
        const std::uint64_t bytes = std::uint64_t(m_count) * (sizeof(RtRigJoint) + sizeof(std::int32_t));
        m_block = RtRigArenaReallocate(nullptr, bytes);
        // IsReady is then false, and World must not be called.
        if (m_block == nullptr) return;
        m_world = static_cast<RtRigJoint*>(m_block);
        m_chain = reinterpret_cast<std::int32_t*>(m_world + m_count);
        // Only the marker is set here; the other fields hold nothing usable until World fills the
        // record.
        for (std::int32_t j = 0; j < m_count; ++j) m_world[j].parent = kNotComputed;
    }
    ~CWorldCache() { RtRigArenaFree(m_block); }
    // A copy would free the same block a second time.
    CWorldCache(const CWorldCache&) = delete;
    CWorldCache& operator=(const CWorldCache&) = delete;

    bool IsReady() const { return m_block != nullptr; }

    // The joint's world record, worked out through its parents as far as needed.
    const RtRigJoint& World(std::int32_t j) {
        if (m_world[j].parent != kNotComputed) return m_world[j];
        std::int32_t depth = 0;
        std::int32_t top = j;
        // Climbs until it meets a filled record or a root, stacking the joints it passes. For 7 ->
        // 3 -> 0 with nothing cached the chain holds 7, 3, 0; root 0 is copied and popped, then 3
        // and 7 are composed in that order.
        while (depth < m_count) {
            m_chain[depth++] = top;
            const std::int32_t parent = m_joints[top].parent;
            // The chain has m_count slots, so a parent loop fills it and stops here, with the
            // joint last reached serving as the root.
            if (parent < 0 || parent >= m_count || depth == m_count) {
                // A root (or a chain cut short) starts from its local record.
                m_world[top] = m_joints[top];
                // Storing -1 for an unusable parent also keeps a copied index from being mistaken
                // for kNotComputed.
                m_world[top].parent = parent < 0 ? parent : -1;
                --depth;
                break;
            }
            // The filled ancestor is not stacked, since only the joints below it still need
            // composing.
            if (m_world[parent].parent != kNotComputed) {
                top = parent;
                break;
            }
            top = parent;
        }
        // chain[depth - 1] .. chain[0] are the children below top, outermost first.
        while (depth > 0) {
            const std::int32_t c = m_chain[--depth];
            const RtRigJoint& parent = m_world[top];
            const RtRigJoint& local = m_joints[c];
            RtRigJoint& world = m_world[c];
            // The parent's scale stretches the offset before any rotation: scale 2 turns a local 3
            // into 6.
            const Vector4 t{parent.scale[0] * local.translation[0], parent.scale[1] * local.translation[1],
                            parent.scale[2] * local.translation[2], 1.0f};
            Matrix44 childLocal, parentFrame, product;
            Matrix44FromQuaternionTranslation(&childLocal, &local.rotation, &t);
            ParentFrame(parent, &parentFrame);
            // The child's transform is applied first and the parent's second; swapping them would
            // place the parent within the child's frame.
            Matrix44Product(&product, &childLocal, &parentFrame);
            for (int k = 0; k < 3; ++k) world.scale[k] = parent.scale[k] * local.scale[k];
            QuaternionFromMatrix(&world.rotation, &product);
            // Normalising at every level stops rounding error from building up along a long chain.
            QuaternionNormalize(&world.rotation, &world.rotation);
            world.translation[0] = product.m[3][0];
            world.translation[1] = product.m[3][1];
            world.translation[2] = product.m[3][2];
            world.translation[3] = local.translation[3];
            world.parent = local.parent;
            top = c;
        }
        return m_world[j];
    }

    // The rotation and translation of a world record, without its scale.
    static void ParentFrame(const RtRigJoint& world, Matrix44* out) {
        // Leaving the scale out keeps the frame orthonormal, which the inverse taken in
        // RtRigJointsFromWorldMatrices depends on.
        const Vector4 t{world.translation[0], world.translation[1], world.translation[2], 1.0f};
        Matrix44FromQuaternionTranslation(out, &world.rotation, &t);
    }

private:
    const RtRigJoint* m_joints;
    std::int32_t m_count = 0;
    void* m_block = nullptr;
    RtRigJoint* m_world = nullptr;
    std::int32_t* m_chain = nullptr;
};

} // namespace

void RtRigJointWorldMatrices(std::int32_t n, RtRigOperand out, RtRigJoint* joints, std::int32_t first,
                             const std::uint8_t* mask) {
    // A negative n is treated as an empty range.
    CWorldCache cache(joints, first, n > 0 ? n : 0);
    if (!cache.IsReady()) return;
    for (std::int32_t i = 0; i < n; ++i) {
        // The joints and the mask are indexed by absolute joint number, the output from 0: with
        // first 10, joint 12 uses mask byte 12 and writes element 2.
        const std::int32_t j = first + i;
        if (mask != nullptr && mask[j] == 0) continue;
        const RtRigJoint& w = cache.World(j);
        const Vector4 s{w.scale[0], w.scale[1], w.scale[2], 0.0f};
        const Vector4 t{w.translation[0], w.translation[1], w.translation[2], 1.0f};
        Matrix44FromScaleRotationTranslation(out.Mat(i), &s, &w.rotation, &t);
    }
}

void RtRigJointsFromWorldMatrices(std::int32_t n, RtRigJoint* joints, std::int32_t first, RtRigOperand world,
                                  const std::uint8_t* mask) {
    CWorldCache cache(joints, first, n > 0 ? n : 0);
    if (!cache.IsReady()) return;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t j = first + i;
        if (mask != nullptr && mask[j] == 0) continue;
        const Matrix44 w = *world.Mat(i);
        RtRigJoint& joint = joints[j];
        float lengths[3];
        for (int r = 0; r < 3; ++r)
            lengths[r] = std::sqrt(w.m[r][0] * w.m[r][0] + w.m[r][1] * w.m[r][1] + w.m[r][2] * w.m[r][2]);
        if (joint.parent < 0) {
            for (int k = 0; k < 3; ++k) joint.scale[k] = lengths[k];
            joint.rotation = rtrig::QuaternionOfMatrixRows(w);
            for (int k = 0; k < 3; ++k) joint.translation[k] = w.m[3][k];
            continue;
        }
        // A parent rewritten before its record is first filled contributes its new transform. One
        // still to be rewritten contributes its old transform, which then stays cached for the
        // rest of the call.
        const RtRigJoint& parent = cache.World(joint.parent);
        Matrix44 frame, inverse, rotation, placed;
        CWorldCache::ParentFrame(parent, &frame);
        Matrix44InverseOrthonormal(&inverse, &frame);
        // The rotation must come from unit rows, because scale left in them would distort the
        // quaternion.
        const Matrix44 unit = rtrig::NormalizedRows(w);
        Matrix44Product(&rotation, &unit, &inverse);
        Matrix44Product(&placed, &w, &inverse);
        // Undoes the multiplication in World: a world scale of 6 under a parent scale of 2 gives
        // 3. Parent scales must be non-zero, here and for the translation below.
        for (int k = 0; k < 3; ++k) joint.scale[k] = lengths[k] / parent.scale[k];
        QuaternionFromMatrix(&joint.rotation, &rotation);
        QuaternionNormalize(&joint.rotation, &joint.rotation);
        for (int k = 0; k < 3; ++k) joint.translation[k] = placed.m[3][k] / parent.scale[k];
    }
}

void RtRigRescaleJoints(RtRigJoint* joints, std::int32_t first, std::int32_t end, const Vector4* factor, bool swap) {
    const float f[3] = {factor->x, factor->y, factor->z};
    for (std::int32_t j = first; j < end; ++j) {
        RtRigJoint& joint = joints[j];
        // A root with a negative parent counts as non-zero too, so its translation is changed and
        // not its scale.
        const bool translationCase = joint.parent != 0;
        for (int k = 0; k < 3; ++k) {
            // With factor 2 and no swap, a translation of 10 becomes 5 while a scale of 10 becomes
            // 20; with swap they become 20 and 5. Each factor component that divides must be
            // non-zero.
            if (translationCase)
                joint.translation[k] = swap ? joint.translation[k] * f[k] : joint.translation[k] / f[k];
            else
                joint.scale[k] = swap ? joint.scale[k] / f[k] : joint.scale[k] * f[k];
        }
    }
}
