#pragma once
// The status modules of the actor kinds that are not plain units: animals and arms
// over the unit template, clones over their source, and the item, object, weapon,
// after-image, crowd, cursor and ruler-stone modules.
#include "game/action/core/StatusUnit.h"
#include "game/action/model/MocOpRecorder.h"

#include <cstdint>

namespace fzgl {
class CMotionData2;
}

using CVeskStatusUnitAnimalBase =
    CVeskModuleStatusUnitTmpl<CVeskFuncStatusParam, CVeskFuncStatusModel, CVeskFuncStatusWeaponBase,
                              CVeskFuncStatusHitTargetBase, CVeskFuncStatusFightBase, CVeskFuncStatusTalkBase>;

class CVeskModuleStatusAnimal : public CVeskStatusUnitAnimalBase {
public:
    void Term() override;
    std::int32_t GetModelVariant() const override { return 0; }
    std::int32_t GetShapeType() const override { return m_shapeType; }
    float GetShapeRadius() const override { return m_shapeRadius; }
    float GetShapeHeight() const override { return m_shapeHeight; }
    float GetShapeDepth() const override { return m_shapeDepth; }
    float GetValue24() const override { return m_value24; }
    float GetPitchLimit() const override { return -1.5707964f; }

    std::int32_t m_shapeType = 8;
    float m_shapeRadius = 0.0f, m_shapeHeight = 0.0f, m_shapeDepth = 0.0f, m_value24 = 0.0f;
};

// A vehicle: an animal that takes its side from the actor it carries. No actor kind is
// composed with it yet.
class CVeskModuleStatusVehicle : public CVeskModuleStatusAnimal {
public:
    void Init() override;
    void Term() override;
    std::int32_t GetAttachId() const override { return 0; }
    std::int32_t GetSecondShapeType() const override { return 0; }
    float GetSecondShapeRadius() const override { return 200.0f; }
    float GetSecondShapeHeight() const override { return GetShapeHeight() + 100.0f; }
    float GetSecondShapeOffset() const override { return GetShapeRadius() * 0.5f + 100.0f; }
    std::int32_t GetVehicleId() const override { return m_vehicleId; }
    // The carried actor's side; 0 while it carries none.
    std::int32_t GetSide() const override;
    float GetStatA() const override { return 400.0f; }
    float GetMoveStat() const override { return 20.0f; }
    float GetStatFigureA() const override { return 9.0f; }
    float GetStatFigureE() const override { return 16.0f; }
    // The unit's gauges, then the vehicle's own timer runs down; it is cleared with its
    // value when it runs out or when gauge A does not grow.
    void AdvanceGauges(float step, bool growA, bool growB) override;

    CVeskDataBase* m_linkedActor = nullptr;
    std::uint64_t m_word = ~std::uint64_t{0};
    std::int32_t m_vehicleId = -1;
    float m_timer = 0.0f;
    std::int32_t m_timerValue = 0;
};

class CVeskModuleStatusArms : public CVeskStatusUnitAnimalBase {
public:
    void Init() override;
    void Term() override;
    std::int32_t GetAttachId() const override { return 1; }
    std::int32_t GetModelVariant() const override { return (m_variantFlags & 1u) != 0 ? m_variant : 0; }
    float GetValue24() const override { return GetShapeHeight(); }

    std::uint32_t m_variantFlags = 0;
    std::int32_t m_variant = -1;
    std::uint32_t m_kindFlags = 0;
    std::uint64_t m_word = 0;
};

// A clone answers most questions with its source actor's answers. The source is kept
// with its handle, so a source freed meanwhile counts as absent.
class CVeskModuleStatusCloneUnit : public CVeskModuleStatusUnitCommon {
public:
    void Init() override;
    void Term() override;
    std::int32_t GetModelResourceId() const override;
    std::int32_t GetPartResourceId(std::int32_t index) const override;
    std::int32_t GetSubModelId() const override;
    std::int32_t GetShapeType() const override;
    float GetShapeRadius() const override;
    float GetShapeHeight() const override;
    float GetShapeDepth() const override;
    void FinishFrame(float /*actionStep*/) override {}
    std::int32_t GetSide() const override;
    std::int32_t GetHp() const override { return 1; }
    std::int32_t GetSecondHp() const override { return 1; }
    std::int32_t GetMaxHp() const override { return 1; }
    std::int32_t GetMp() const override { return 1; }
    std::int32_t GetSecondMp() const override { return 1; }
    std::int32_t GetMaxMp() const override { return 1; }
    bool AddHp(std::int32_t) override { return false; }
    bool ConsumeHp(std::int32_t, bool) override { return false; }
    bool AddMp(std::int32_t) override { return false; }
    bool TryConsumeMp(std::int32_t, bool) override { return false; }
    void ResetGaugeA() override { m_cloneGaugeA = 0.0f; }
    bool IsGaugeAFull() const override { return m_cloneGaugeA >= 60.0f; }
    void GrowGaugeA(float step) override { m_cloneGaugeA = Grow(m_cloneGaugeA, step); }
    float GetStoredFloatA() const override { return 1.0f; }
    float GetStoredFloatB() const override { return 1.0f; }
    void SetByteCounter0(std::uint8_t) override {}
    std::uint8_t GetByteCounter0() const override { return 0; }
    void IncByteCounter0() override {}
    void SetByteCounter1(std::uint8_t) override {}
    std::uint8_t GetByteCounter1() const override { return 0; }
    void IncByteCounter1() override {}
    void SetByteCounter2(std::uint8_t) override {}
    std::uint8_t GetByteCounter2() const override { return 0; }
    void IncByteCounter2() override {}
    void SetByteCounter3(std::uint8_t) override {}
    std::uint8_t GetByteCounter3() const override { return 0; }
    void IncByteCounter3() override {}
    void SetByteCounter4(std::uint8_t) override {}
    std::uint8_t GetByteCounter4() const override { return 0; }
    void IncByteCounter4() override {}
    void SetByteCounter5(std::uint8_t) override {}
    std::uint8_t GetByteCounter5() const override { return 0; }
    void IncByteCounter5() override {}
    void SetByteCounter6(std::uint8_t) override {}
    bool IsByteCounter6Set() const override { return false; }
    void DecByteCounter6() override {}
    void SetByteCounter7(std::uint8_t) override {}
    std::uint8_t GetByteCounter7() const override { return 0; }
    void IncByteCounter7() override {}
    void SetByteCounter8(std::uint8_t) override {}
    std::uint8_t GetByteCounter8() const override { return 0; }
    void IncByteCounter8() override {}
    void SetByteCounter9(std::uint8_t) override {}
    std::uint8_t GetByteCounter9() const override { return 0; }
    void AddByteCounter9(std::uint8_t) override {}
    void SetFloatTimer(float) override {}
    float GetFloatTimer() const override { return 0.0f; }
    void AddFloatTimer(float) override {}
    void SetCounterA(std::uint16_t) override {}
    std::uint16_t GetCounterA() const override { return 0; }
    void SetCounterB(std::uint16_t) override {}
    std::uint16_t GetCounterB() const override { return 0; }
    void SetStoredWord(std::uint64_t) override {}
    std::uint64_t GetStoredWord() const override { return 0; }
    bool IsWeaponHidden() const override;
    bool IsTalking() const override;
    float GetStoredHeightfieldHeight() const override;
    std::uint32_t GetAreaIndex() const override;

    // The creation step of clone kinds fills these from its request.
    void SetCloneValues(std::uint64_t source, std::int32_t a, std::int32_t b, float c, std::int32_t side);
    CVeskModuleStatusBase* ResolveSource() const;
    // The source's unit status; null when the source is gone or is no unit.
    const CVeskModuleStatusUnitCommon* ResolveUnitSource() const;

    float m_cloneGaugeA = -1.0f;
    ActorHandle m_source = kNoActorHandle;
    std::int32_t m_cloneValueA = -1;
    std::int32_t m_cloneValueB = -1;
    float m_cloneValueC = 0.0f;
    std::int32_t m_sideOverride = -1;
    std::int32_t m_weaponValues[2] = {-1, -1};
    std::int32_t m_equipmentEntries[2] = {-1, -1};
};

class CVeskModuleStatusCloneUnitMotionPair : public CVeskModuleStatusCloneUnit {
public:
    void Init() override;
    void Term() override;
    std::int32_t GetModelResourceId() const override { return m_resourceId; }
    std::int32_t GetPartResourceId(std::int32_t) const override { return -1; }
    std::int32_t GetSubModelId() const override { return -1; }
    void SetModelResourceId(std::int32_t id) override { m_resourceId = id; }

    std::int32_t m_resourceId = -1;
};

class CVeskModuleStatusCloneUnitMotionPairParts : public CVeskModuleStatusCloneUnit {
public:
    void Init() override;
    void Term() override;
    std::int32_t GetModelResourceId() const override { return -1; }
    std::int32_t GetPartResourceId(std::int32_t index) const override { return m_parts.GetPartResourceId(index); }
    std::int32_t GetSubModelId() const override { return 0; }
    void SetPartResourceId(std::int32_t index, std::int32_t id) override { m_parts.SetPartResourceId(index, id); }

    CVeskFuncStatusPartsModel m_parts;
};

class CVeskModuleStatusItem : public CVeskModuleStatusBase {
public:
    CVeskModuleStatusItem() { m_updateGroup = -1; }
    void Term() override;
    std::int32_t GetShapeType() const override { return 1; }
    float GetShapeRadius() const override { return 0.0f; }
    // The reach of a drop flying to its player: common word 248, 249 for a reward of
    // kind 17.
    float GetShapeHeight() const override;
    float GetShapeDepth() const override { return 0.0f; }
    // The look of the reward item the drop stands for: the drop shows item model
    // 1100 + look.
    std::int32_t GetItemModelId() const override;

    std::int32_t m_itemValue = -1;
    std::uint16_t m_itemIndex = 0xFFFF;
};

// Projectiles, fields and thrown objects; their shape comes from the owning actor's
// action module.
class CVeskModuleStatusObject : public CVeskModuleStatusBase {
public:
    void Init() override;
    void Term() override;
    std::int32_t GetWeaponModelId() const override { return m_weaponModelId; }
    std::int32_t GetModelVariant() const override { return m_modelVariant; }
    std::int32_t GetShapeType() const override;
    float GetShapeRadius() const override;
    float GetShapeHeight() const override;
    float GetShapeDepth() const override;
    std::int32_t GetScalePercent() const override;

    // The actor that launched the object: its pointer and the handle of its id and
    // generation (none for a null actor).
    void BindOwnerActor(CVeskDataBase* actor);
    // False without an owner, for an owner freed since (its id's generation moved on)
    // or one marked for removal.
    bool IsOwnerActorAlive() const;
    // The stored owner while it is alive, else null.
    CVeskDataBase* ResolveOwnerActor() const;
    void SetLinkedTarget(CVeskDataBase* actor);
    void ValidateLinkedTarget();
    bool HasValidTargetPoint() const;
    // The model object's motion the status pointer refers to (a hand slot begins with
    // its motion reference): null while the pointer is unset or the reference empty.
    // The holder of the motion the status reference names; null without one.
    MotionHolder GetModelObjectMotion() const;

    std::int32_t m_weaponModelId = -1;
    std::int32_t m_statusValueB = -1;
    ActorHandle m_owner = kNoActorHandle;
    CVeskDataBase* m_ownerActor = nullptr;
    std::int32_t m_statusValueC = -1;
    std::int32_t m_statusValueD = -1;
    ActorHandle m_linkedTarget = kNoActorHandle;
    CVeskDataBase* m_linkedTargetActor = nullptr;
    Vector4 m_targetPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_modelVariant = 0;
    std::uint64_t m_statusPointer = 0;
    CUnitKey m_ownerUnitKey = {0xFFFF, 0xFF, 0xFF};
    std::int32_t m_statusSwitch = -1;
    std::uint16_t m_statusWord = 0xFFFF;
    std::uint16_t m_armySlot = 536;
    std::uint16_t m_collisionObjectId = 0xFFFF;
    std::int8_t m_weaponPartIndex = -1;
    std::int16_t m_objectValueB = -1;
    std::int32_t m_objectValueA = -1;

private:
    const CVeskModuleStatusBase* OwnerAction() const;
};

class CVeskModuleStatusWeaponCommon : public CVeskModuleStatusBase {
public:
    void Init() override;
    void Term() override;
    std::int32_t GetAttachId() const override { return m_attachId; }
    std::int32_t GetModelVariant() const override { return m_modelVariant; }
    virtual void ResetWeaponModel() {}
    virtual void SetWeaponModelId(std::int32_t /*id*/) {}
    // The carrying actor, kept by handle: a carrier freed meanwhile counts as absent.
    void SetOwner(const CVeskDataBase* owner);

    std::int32_t m_weaponFixId = -1;
    std::int32_t m_bukataEntry = 255;
    // The column value of the variant the pair set the weapon up with; 255 none.
    std::int32_t m_columnValue = 255;
    ActorHandle m_owner = kNoActorHandle;
    std::int32_t m_attachId = -1;
    std::int32_t m_modelVariant = 0;
    std::uint8_t m_bukataId = 255;
};

template <class WpnModel>
class CVeskModuleStatusWeaponTmpl : public CVeskModuleStatusWeaponCommon {
public:
    std::int32_t GetWeaponModelId() const override { return m_model.GetResourceId(); }
    std::int32_t GetSubModelId() const override { return m_model.GetPartFlag(0); }
    void ResetWeaponModel() override { m_model.Reset(); }
    void SetWeaponModelId(std::int32_t id) override { m_model.SetResourceId(id); }

    WpnModel m_model;
};

class CVeskModuleStatusFadeCommon : public CVeskModuleStatusBase {
public:
    void Term() override;
    std::int32_t GetModelVariant() const override { return m_modelVariant; }
    float GetShapeHeight() const override { return 100.0f; }
    virtual void SetPartResourceId(std::int32_t /*index*/, std::int32_t /*id*/) {}
    virtual void SetModelResourceId(std::int32_t /*id*/) {}
    void CopyModelFrom(const CVeskModuleStatusBase& source);

    std::int32_t m_modelVariant = -1;
};

template <class Model>
class CVeskModuleStatusFadeTmpl : public CVeskModuleStatusFadeCommon {
public:
    std::int32_t GetModelResourceId() const override { return m_model.GetResourceId(); }
    std::int32_t GetPartResourceId(std::int32_t index) const override { return m_model.GetPartResourceId(index); }
    std::int32_t GetSubModelId() const override { return m_model.GetSubModelId(); }
    void SetPartResourceId(std::int32_t index, std::int32_t id) override { m_model.SetPartResourceId(index, id); }
    void SetModelResourceId(std::int32_t id) override { m_model.SetResourceId(id); }

    Model m_model;
};

// A crowd unit: its figures come from the battle's crowd record number id - 447.
class CVeskModuleStatusMob : public CVeskModuleStatusBase {
public:
    static constexpr std::int32_t kFirstId = 447;
    static constexpr std::int32_t kJoints = 256;

    CVeskModuleStatusMob() {
        m_updateGroup = -1;
        for (Vector4& joint : m_joints) joint = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    void Init() override { Refresh(true); }
    void Term() override { ResetBase(); }
    void FinishFrame(float /*actionStep*/) override { Refresh(false); }
    std::int32_t GetModelResourceId() const override { return GetCrowdModelId(); }
    std::int32_t GetPartResourceId(std::int32_t index) const override;
    std::int32_t GetModelVariant() const override { return 0; }
    std::int32_t GetMotionSetId() const override;
    float GetShapeHeight() const override { return 1000.0f; }
    std::int32_t GetCrowdTypeId() const { return m_crowdTypeId; }
    // The body model of the crowd's unit type, an enemy monster of its type id.
    std::int32_t GetCrowdModelId() const;
    Vector4 GetJointPosition(std::int32_t index) const;

    std::int32_t m_jointCount = 0;
    std::int32_t m_crowdTypeId = -1;
    Vector4 m_joints[kJoints];
    Vector4 m_center = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_crowdValue = 0.0f;
    CUnitKey m_unitKey = {0xFFFF, 0xFF, 0xFF};

private:
    void Refresh(bool copyCounts);
};

class CVeskModuleStatusCursor : public CVeskModuleStatusBase {
public:
    void Init() override {
        m_markFlag = 0;
        m_alpha = 1.0f;
        m_hidden = m_leaving = 0;
    }
    void Term() override;
    std::int32_t GetItemModelId() const override { return m_cursorModelId; }
    std::int32_t GetShapeType() const override { return 1; }
    float GetShapeRadius() const override { return 0.0f; }
    float GetShapeHeight() const override { return 100.0f; }
    float GetShapeDepth() const override { return 0.0f; }

    Vector4 m_targetPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_facingPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_cursorModelId = -1;
    float m_scale = 0.0f;
    float m_targetYaw = 0.0f;
    std::int32_t m_turningMode = 0;
    std::uint8_t m_markFlag = 0;
    // The world map's marker: its alpha, hidden for a frame, and leaving (fading out
    // towards the chosen battle).
    float m_alpha = 1.0f;
    std::uint8_t m_hidden = 0;
    std::uint8_t m_leaving = 0;
};

class CVeskModuleStatusRulerStone : public CVeskModuleStatusBase {
public:
    void Term() override {
        m_stoneValue = -1;
        ResetBase();
    }
    std::int32_t GetItemModelId() const override { return m_stoneModelId; }
    std::int32_t GetShapeType() const override { return 1; }
    float GetShapeRadius() const override { return 0.0f; }
    float GetShapeHeight() const override { return 200.0f; }
    float GetShapeDepth() const override { return 0.0f; }

    std::int32_t m_stoneValue = -1;
    std::int32_t m_stoneModelId = -1;
};
