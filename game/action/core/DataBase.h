/*
 * Reaches each module through a pure virtual getter, so the actor's steps work on base pointers
 * while a derived class picks the concrete modules and where they live. The steps themselves are
 * not virtual, which keeps their order the same for every actor type. The only data held here is
 * the flag word that Init and Term overwrite.
 */
#pragma once
// An actor: a thin shell over its nine modules that owns the order of their work
// (links at set-up, initialisation and termination, and every per-frame step).
#include "engine/math/MathTypes.h"

#include <cstdint>

// Only pointers are used in this header, so it needs no module header.
class CVeskModuleActionBase;
class CVeskModuleCollisionBase;
class CVeskModuleInputBase;
class CVeskModuleModelBase;
class CVeskModuleMotionBase;
class CVeskModulePositionBase;
class CVeskModuleEffectBase;
class CVeskModuleBehaviorBase;
class CVeskModuleStatusBase;

class CVeskDataBase {
public:
    // Init and Term each assign one of these bits; 0 means neither has run yet.
    static constexpr std::uint32_t kInitialized = 1u << 0;
    static constexpr std::uint32_t kTerminated = 1u << 1;

    CVeskDataBase() = default;
    // Setup stores module addresses inside other modules, so a copy would keep pointing into the
    // original actor.
    CVeskDataBase(const CVeskDataBase&) = delete;
    CVeskDataBase& operator=(const CVeskDataBase&) = delete;
    virtual ~CVeskDataBase() = default;
    // Setup, Init and Term use the results unchecked, so a derived class must never return null.
    virtual CVeskModuleActionBase* GetActionModule() = 0;
    virtual CVeskModuleCollisionBase* GetCollisionModule() = 0;
    virtual CVeskModuleInputBase* GetInputModule() = 0;
    virtual CVeskModuleModelBase* GetModelModule() = 0;
    virtual CVeskModuleMotionBase* GetMotionModule() = 0;
    virtual CVeskModulePositionBase* GetPositionModule() = 0;
    virtual CVeskModuleEffectBase* GetEffectModule() = 0;
    virtual CVeskModuleBehaviorBase* GetBehaviorModule() = 0;
    virtual CVeskModuleStatusBase* GetStatusModule() = 0;

    // Borrows the virtual non-const getter, and gives the result back as const so callers cannot
    // change the module through it.
    const CVeskModuleStatusBase* GetStatusModule() const {
        return const_cast<CVeskDataBase*>(this)->GetStatusModule();
    }
    const CVeskModuleActionBase* GetActionModule() const {
        return const_cast<CVeskDataBase*>(this)->GetActionModule();
    }
    const CVeskModulePositionBase* GetPositionModule() const {
        return const_cast<CVeskDataBase*>(this)->GetPositionModule();
    }

    bool IsInitialized() const { return (m_flags & kInitialized) != 0; }
    std::uint32_t GetFlags() const { return m_flags; }

    void Setup(std::int32_t kind, std::int32_t id, std::int32_t group, const Vector4& position,
               const Vector4& rotation);
    void Init();
    void Term();
    void UpdateFirstHalf(std::int32_t arg);
    void UpdateSecondHalf(std::int32_t arg);
    void PrepareDraw();
    void EndFrame();

    // The per-actor bodies of the manager's passes.
    void RegisterModel();
    void UpdateModelTransform();
    void UpdateCollisionState();
    void UpdatePreCollision();
    void FinishCollisionPrimitives();
    void UpdatePostCollision();
    void UpdatePoseStep();
    void UpdateEffect();

private:
    std::uint32_t m_flags = 0;
};
