#pragma once
// Models that play the same motion at the same frame on the same skeleton share one
// pose: the first of them (the group's leader) records it for the workers, the others
// follow and take a copy of the leader's local joints once the workers are done.
#include "game/action/model/MocOpRecorder.h"

#include <cstdint>

class CVeskModuleModelBase;
class CVeskModuleMotionBase;

class PoseGroupTable {
public:
    static constexpr std::uint32_t kGroups = 316;
    // Frames closer than this are one frame.
    static constexpr float kFrameTolerance = 1.1920929e-5f;

    void Clear() { m_count = 0; }
    // Whether the module records a pose of its own; a follower gets its group's index,
    // a module that records its own -1 (a leader or one that cannot share).
    bool FindOrAdd(CVeskModuleModelBase* module, const CVeskModuleMotionBase* motion, std::int32_t* group);
    // The leader of a group; null for an index that names none.
    CVeskModuleModelBase* Leader(std::int32_t group) const;
    std::uint32_t GetCount() const { return m_count; }

private:
    struct SGroup {
        CVeskModuleModelBase* leader;
        MotionHolder motion;
        std::uint32_t matrixCount;
        float frame;
    };
    SGroup m_groups[kGroups] = {};
    std::uint32_t m_count = 0;
};
