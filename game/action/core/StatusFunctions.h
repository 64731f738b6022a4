#pragma once
// The small function objects the unit, fade and weapon status templates combine: each
// answers one family of questions (stats, model resources, weapons, the hit target,
// fight and talk), and the "Base" form answers none.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActorHandle.h"

#include <cstdint>

class CUnitType;
class CVeskDataBase;

class CVeskFuncStatusParamBase {
public:
    virtual ~CVeskFuncStatusParamBase() = default;
    virtual float GetStatA(std::int32_t /*actorId*/) const { return 0.0f; }
    virtual float GetStatB(std::int32_t /*actorId*/) const { return 0.0f; }
    virtual std::int32_t GetParamValue3() const { return 0; }
};
class CVeskFuncStatusParam : public CVeskFuncStatusParamBase {
public:
    // The unit's stats come with the battle's damage facet; until then 0.0.
    std::int32_t GetParamValue3() const override { return 99; }
};

class CVeskFuncStatusModelBase {
public:
    virtual ~CVeskFuncStatusModelBase() = default;
    virtual void Reset() {}
    virtual void SetPartResourceId(std::int32_t /*index*/, std::int32_t /*id*/) {}
    virtual void SetResourceId(std::int32_t /*id*/) {}
    virtual std::int32_t GetPartResourceId(std::int32_t /*index*/) const { return -1; }
    virtual std::int32_t GetResourceId() const { return -1; }
    virtual std::int32_t GetSubModelId() const { return -1; }
};
class CVeskFuncStatusModel : public CVeskFuncStatusModelBase {
public:
    void Reset() override { m_resourceId = -1; }
    void SetResourceId(std::int32_t id) override { m_resourceId = id; }
    std::int32_t GetResourceId() const override { return m_resourceId; }

    std::int32_t m_resourceId = -1;
};
class CVeskFuncStatusPartsModel : public CVeskFuncStatusModelBase {
public:
    static constexpr std::int32_t kParts = 6;
    void Reset() override;
    void SetPartResourceId(std::int32_t index, std::int32_t id) override;
    std::int32_t GetPartResourceId(std::int32_t index) const override;
    std::int32_t GetSubModelId() const override { return 0; }

    std::int32_t m_partResourceIds[kParts] = {-1, -1, -1, -1, -1, -1};
};

class CVeskFuncStatusWeaponBase {
public:
    virtual ~CVeskFuncStatusWeaponBase() = default;
    virtual std::int32_t GetWeaponValue(const CUnitType* /*type*/, std::int32_t /*index*/) const { return -1; }
    virtual std::int32_t GetEquipmentEntry(const CUnitType* /*type*/, std::int32_t /*index*/) const { return -1; }
    virtual float GetWeaponFactor() const { return 1.0f; }
    virtual bool HasWeapon() const { return false; }
};
class CVeskFuncStatusWeapon : public CVeskFuncStatusWeaponBase {
public:
    bool HasWeapon() const override { return true; }
};

class CVeskFuncStatusHitTargetBase {
public:
    virtual ~CVeskFuncStatusHitTargetBase() = default;
    virtual void Reset() {}
    virtual void SetTarget(CVeskDataBase* /*actor*/, std::int32_t /*value*/) {}
    virtual CVeskDataBase* GetTarget() const { return nullptr; }
    virtual std::int32_t GetTargetValue() const { return -1; }
    virtual void Clear() {}
    virtual bool IsEnabled() const { return false; }
    virtual void SetTargetPoint(const Vector4& /*point*/) {}
    virtual Vector4 GetTargetPoint() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    virtual void SetLockValue(std::int32_t /*value*/) {}
    virtual std::int32_t GetLockValue() const { return -1; }
    virtual void ClearLockValue() {}
    // Clears the link when forced or when the target no longer resolves.
    virtual void ClearTargetLink(bool /*force*/) {}
};
class CVeskFuncStatusHitTarget : public CVeskFuncStatusHitTargetBase {
public:
    void Reset() override { Clear(); }
    void SetTarget(CVeskDataBase* actor, std::int32_t value) override;
    CVeskDataBase* GetTarget() const override;
    std::int32_t GetTargetValue() const override { return m_value; }
    void Clear() override;
    bool IsEnabled() const override { return true; }
    void SetLockValue(std::int32_t value) override;
    std::int32_t GetLockValue() const override { return m_lockValue; }
    void ClearLockValue() override { m_lockValue = -1; }
    void ClearTargetLink(bool force) override;

    ActorHandle m_handle = kNoActorHandle;
    CVeskDataBase* m_target = nullptr;
    std::int32_t m_value = -1;
    std::int32_t m_lockValue = -1;
};

// No unit composition chooses the stored point, the fight flag or the talk answers;
// they complete the family all the same.
class CVeskFuncStatusAttackTargetPoint : public CVeskFuncStatusHitTargetBase {
public:
    void SetTargetPoint(const Vector4& point) override { m_point = point; }
    Vector4 GetTargetPoint() const override { return m_point; }

    Vector4 m_point = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CVeskFuncStatusFightBase {
public:
    virtual ~CVeskFuncStatusFightBase() = default;
    virtual void ClearFightFlag() {}
    virtual void SetFightFlag() {}
};
class CVeskFuncStatusFight : public CVeskFuncStatusFightBase {
public:
    void ClearFightFlag() override { m_fightFlag = 0; }
    void SetFightFlag() override {
        if (m_fightFlag == 0) m_fightFlag = 1;
    }

    std::uint8_t m_fightFlag = 0;
};

class CVeskFuncStatusTalkBase {
public:
    virtual ~CVeskFuncStatusTalkBase() = default;
    virtual void SetTalkValue(std::int32_t /*value*/) {}
    virtual std::int32_t GetTalkIdA() const { return -1; }
    virtual std::int32_t GetTalkIdB() const { return -1; }
    virtual float GetTalkAngle() const { return 6.2831855f; }
    virtual std::int32_t GetTalkValue() const { return 0; }
};
class CVeskFuncStatusTalk : public CVeskFuncStatusTalkBase {
public:
    std::int32_t GetTalkIdA() const override { return 0; }
    std::int32_t GetTalkIdB() const override { return 0; }
    float GetTalkAngle() const override { return 0.0f; }
};

class CVeskFuncStatusWpnModelBase {
public:
    virtual ~CVeskFuncStatusWpnModelBase() = default;
    virtual void Reset() {}
    virtual void SetPartResourceId(std::int32_t /*index*/, std::int32_t /*id*/) {}
    virtual void SetResourceId(std::int32_t /*id*/) {}
    virtual void SetPartFlag(std::int32_t /*index*/, std::uint8_t /*flag*/) {}
    virtual std::int32_t GetPartResourceId(std::int32_t /*index*/) const { return -1; }
    virtual std::int32_t GetResourceId() const { return -1; }
    virtual std::int32_t GetPartFlag(std::int32_t /*index*/) const { return -1; }
};
class CVeskFuncStatusWpnModel : public CVeskFuncStatusWpnModelBase {
public:
    void Reset() override { m_resourceId = -1; }
    void SetResourceId(std::int32_t id) override { m_resourceId = id; }
    std::int32_t GetResourceId() const override { return m_resourceId; }

    std::int32_t m_resourceId = -1;
};
class CVeskFuncStatusPartsWpnModel : public CVeskFuncStatusWpnModelBase {
public:
    static constexpr std::int32_t kParts = 6;
    void Reset() override;
    void SetPartResourceId(std::int32_t index, std::int32_t id) override;
    void SetPartFlag(std::int32_t index, std::uint8_t flag) override;
    std::int32_t GetPartResourceId(std::int32_t index) const override;
    std::int32_t GetPartFlag(std::int32_t index) const override;

    std::int32_t m_partResourceIds[kParts] = {-1, -1, -1, -1, -1, -1};
    std::uint8_t m_partFlags[kParts] = {255, 255, 255, 255, 255, 255};
};
