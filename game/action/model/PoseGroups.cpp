#include "game/action/model/PoseGroups.h"

#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleBases.h"

#include <cmath>

namespace {

// Two models may share a pose when the follower's joints would come out the same:
// the same model data and the same skeleton posed, the leader's arrays reserved.
bool SameSkeleton(const CVeskMainModelObject* leader, const CVeskMainModelObject* follower) {
    return leader != nullptr && follower != nullptr && leader->modelData == follower->modelData &&
           leader->skeletonIndex == follower->skeletonIndex && leader->PosedCount() == follower->PosedCount() &&
           leader->jointMatrices != nullptr && follower->jointMatrices != nullptr;
}

// A pose that differs by more than its main motion: blends, a sub-motion, a root held
// in place or without translation.
bool HasOwnBlend(const CVeskModuleMotionBase* motion) {
    return motion->IsInterpolating() || IsMotionUsable(motion->GetSubMotion()) || IsRootTranslationSuppressed(motion);
}

} // namespace

bool PoseGroupTable::FindOrAdd(CVeskModuleModelBase* module, const CVeskModuleMotionBase* motion,
                               std::int32_t* group) {
    *group = -1;
    if (motion == nullptr || HasOwnBlend(motion) || m_count >= kGroups) return true;
    const MotionHolder holder = motion->GetMotion();
    if (!IsMotionUsable(holder)) return true;
    const CVeskMainModelObject* object = module->GetMainModelObject();
    if (object == nullptr || object->jointMatrices == nullptr) return true;
    const std::uint32_t matrices = object->PosedCount();
    const float frame = motion->GetFrame(false);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const SGroup& g = m_groups[i];
        if (UsableMotion(g.motion) != UsableMotion(holder) || g.matrixCount != matrices) continue;
        if (!(std::fabs(g.frame - frame) <= kFrameTolerance)) continue;
        if (!SameSkeleton(g.leader->GetMainModelObject(), object)) continue;
        *group = static_cast<std::int32_t>(i);
        return false;
    }
    m_groups[m_count++] = SGroup{module, holder, matrices, frame};
    return true;
}

CVeskModuleModelBase* PoseGroupTable::Leader(std::int32_t group) const {
    return group >= 0 && static_cast<std::uint32_t>(group) < m_count ? m_groups[group].leader : nullptr;
}
