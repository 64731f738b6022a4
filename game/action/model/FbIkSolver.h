#pragma once
// The full-body IK part of the action system: all FBIK memory in one block carved at
// start-up, the link trees of the FBIK actors built from fixed per-kind tables, and the
// solve of exactly one tree a frame, that of the current owner (the actor hit last).
#include "engine/core/MemoryHeap.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/PoseTransfer.h"
#include "game/action/model/FbIkImpulses.h"

#include <cstdint>

namespace fzgl {
class CPose;
class CFbIkDynamicLinkTree;
struct FbIkJointDesc;
struct FbIkLinkMass;
struct FbIkTarget;
struct FbIkDynamicTarget;
} // namespace fzgl

// One FBIK function object's registration: its tree and the blocks the tree and its
// solves use. A record without a tree never solves.
struct FbIkLinkRecord {
    std::uint32_t state = 0;
    fzgl::FbIkJointDesc* workBlock = nullptr;
    fzgl::FbIkLinkMass* linkBlock = nullptr;
    fzgl::CFbIkDynamicLinkTree* linkTree = nullptr;
    fzgl::FbIkTarget* constraintBlock = nullptr;
    fzgl::FbIkDynamicTarget* globalBlock = nullptr;
    std::uint32_t constraintCount = 0;
    std::uint32_t globalCount = 0;
    std::uint8_t noWait = 0;
};

class CVeskFbIkSolver {
public:
    static constexpr std::uint64_t kRootBytes = 0x1100000;
    static constexpr std::uint64_t kLinkBytes = 1228800;
    static constexpr std::uint64_t kReservedBytes = 870400;
    static constexpr std::uint64_t kPoseBytes = 0x300000;
    static constexpr std::uint64_t kConstraintBytes = 0x100000;
    static constexpr std::uint64_t kEngineArenaBytes = 0x200000;
    static constexpr std::uint64_t kLinearBytes = 12800;
    static constexpr std::uint32_t kJointRecords = 24;
    static constexpr std::uint32_t kConstraints = 25;
    static constexpr std::uint32_t kGlobalConstraints = 2;
    // Trees alive at once; a registration beyond them makes no tree.
    static constexpr std::uint32_t kMaxTrees = 64;

    CVeskFbIkSolver();
    ~CVeskFbIkSolver();
    CVeskFbIkSolver(const CVeskFbIkSolver&) = delete;
    CVeskFbIkSolver& operator=(const CVeskFbIkSolver&) = delete;
    void Initialize();
    // Everything given back; trees still registered are unregistered first (their
    // records keep no pointer into the arenas).
    void Reset();
    bool IsInitialized() const { return m_rootBlock != nullptr; }

    // Builds the kind's tree over pose A; a kind without tables, a joint outside the
    // pose or a failed allocation leaves the record without a tree.
    void RegisterLinkTree(FbIkLinkRecord* record, fzgl::CPose* poseA, std::int32_t kind);
    void UnregisterLinkTree(FbIkLinkRecord* record);
    // False when the tree's record is not the current owner; otherwise the effectors
    // become constraints and the tree's pose (pose A) is solved before it returns.
    bool SolveOwner(fzgl::CFbIkDynamicLinkTree* tree, fzgl::CPose* poseB, const FbIkEffector* effectors,
                    std::uint32_t effectorCount, STargetTransition* impulses, STargetTransition* centreOfMassImpulse);

    // The link frame whose rows are the first axis, the third axis cross the first, and
    // the third axis (codes +x, +y, +z, -x, -y, -z).
    static Quaternion LinkFrameFromAxisCodes(std::uint8_t first, std::uint8_t third);
    FbIkLinkRecord* GetCurrentOwner() const { return m_currentOwner; }
    void SetCurrentOwner(FbIkLinkRecord* record) { m_currentOwner = record; }
    // The arena the engine's IK allocates from, or null before Initialize.
    fzgl::IMemoryAllocator* GetEngineAllocator();
    fzgl::IMemoryAllocator* GetPoseAllocator() { return m_pose.IsInitialized() ? &m_pose : nullptr; }
    // One joint buffer at a time while a function object starts; rewound by the caller.
    fzgl::LinearArena* GetLinearBuffer() { return &m_linear; }
    std::uint32_t GetRegisteredTrees() const { return m_treeCount; }
    // Counts the arenas given back: what was taken from older ones is gone with them.
    std::uint32_t GetGeneration() const { return m_generation; }

private:
    void BuildConstraints(FbIkLinkRecord* record, fzgl::CPose* poseB, const FbIkEffector* effectors,
                          std::uint32_t effectorCount, STargetTransition* impulses, STargetTransition* centreOfMassImpulse);
    void ReleaseAll();
    void ForgetTree(FbIkLinkRecord* record);
    void ReleaseArena(fzgl::CMemoryAllocator* arena, void** block);

    fzgl::CMemoryAllocator m_root;
    fzgl::CMemoryAllocator m_link;
    fzgl::CMemoryAllocator m_reserved;
    fzgl::CMemoryAllocator m_pose;
    fzgl::LinearArena m_linear{nullptr, 0, 0};
    fzgl::CSafeMemoryAllocator m_engine;
    fzgl::CMemoryAllocator m_constraint;
    void* m_smallBlock = nullptr;
    void* m_rootBlock = nullptr;
    void* m_linkBlock = nullptr;
    void* m_reservedBlock = nullptr;
    void* m_poseBlock = nullptr;
    void* m_engineBlock = nullptr;
    void* m_constraintBlock = nullptr;
    FbIkLinkRecord* m_currentOwner = nullptr;
    FbIkLinkRecord* m_trees[kMaxTrees] = {};
    std::uint32_t m_treeCount = 0;
    std::uint32_t m_generation = 0;
    bool m_engineRegistered = false;
};

// The action system's solver, or null while there is none.
CVeskFbIkSolver* GetFbIkSolver();
