#pragma once
// The model and motion module classes of the actor kinds, with the model function
// objects the modifying templates combine. Their behaviour comes with the model work.
#include "engine/model/ModelObject.h"
#include "game/action/model/FuncModelObjects.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/action/model/MotionModuleInter.h"

// The model of an actor drawn with one model: its source (the resource table, or a
// generated weapon or item model) chosen at Init from the status module's ids, its
// main model object taken from the model system while the actor is shown.
class CVeskModuleModel : public CVeskModuleModelCommon {
public:
    void Init() override;
    void Term() override;
    CVeskMainModelObject* GetMainModelObject() const override { return m_mainObject; }
    CVeskMainModelObject* GetMainModelData() const override {
        return m_secondaryObject != nullptr ? m_secondaryObject : GetMainModelObject();
    }
    CVeskMainModelObject* GetMainModelDataB() const override { return GetMainModelData(); }
    std::int32_t GetModelResourceIndex() const override { return static_cast<std::int32_t>(m_resourceValueA); }
    std::int32_t GetModelResourceIndexB() const override { return static_cast<std::int32_t>(m_resourceValueB); }
    void CreateModelObject() override;
    void ReleaseModelObjects() override;
    void ResolveModelData() override;
    void ChooseActiveModels() override;
    bool ChooseSource();

    CVeskMainModelObject* m_mainObject = nullptr;
    CVeskMainModelObject* m_secondaryObject = nullptr;
    std::uint32_t m_resourceValueA = 0xFFFFFFFFu;
    std::uint32_t m_resourceValueB = 0xFFFFFFFFu;
    std::uint8_t m_mainActive = 0;
    std::uint8_t m_secondaryActive = 0;
};
// The model of an actor assembled from up to six part models: part 0 is posed and
// carries the actor's motion, parts 1-5 hang at its joints (their attach joint from the
// status module, else skinned to its skeleton) and are placed and paletted right after
// it in its worker's stream. Parts whose model changes are made again each frame.
class CVeskModuleModelParts : public CVeskModuleModelCommon {
public:
    static constexpr std::uint32_t kParts = 6;

    void Init() override;
    void Term() override;
    void RegisterForFrame() override;
    void PrepareSecondaryFrame(CRenderFrameBuffer* frame) override;
    void RecordSecondaryHierarchy(CVeskMocOpRecorder* recorder) override;
    static constexpr std::uint32_t kFlagExtraData = 1u << 19;
    CVeskMainModelObject* GetPartModelObject(std::uint32_t part) const override {
        return part < kParts ? m_partObjects[part] : nullptr;
    }
    CVeskMainModelObject* GetPartModelObjectB(std::uint32_t part) const override { return GetPartModelObject(part); }
    CVeskMainModelObject* GetMainModelObject() const override { return GetPartModelObject(0); }
    // With bit 19 the extra object's data stands for the model, else part 1's.
    CVeskMainModelObject* GetMainModelData() const override {
        return (m_modelFlags & kFlagExtraData) != 0 ? m_extraObject : GetPartModelObject(1);
    }
    CVeskMainModelObject* GetMainModelDataB() const override { return GetMainModelData(); }
    std::int32_t GetModelResourceIndex() const override { return m_partValues[0]; }
    std::int32_t GetModelResourceIndexB() const override { return static_cast<std::int32_t>(m_partZeroCopy); }
    void CreateModelObject() override;
    void ReleaseModelObjects() override;
    void ResolveModelData() override;
    void ChooseActiveModels() override;
    // Parts 1-5 follow their current model data: a changed one is made again, a lost
    // one released with its value -1.
    void RefreshParts();
    // The part's resource id (source 0) or part-model id (source 3); -1 for none.
    std::int32_t PartResourceId(std::uint32_t part) const;
    virtual fzgl::CModelData* PartModelData(std::uint32_t part) const;
    // The draw indices go to every present part.
    std::uint32_t GetDrawObjects(CVeskMainModelObject** out) const override;
    // With any part above 0 active, the active parts 1-5 placed this frame; else part 0.
    std::uint32_t GetViewLayerObjects(const SDrawEntry& entry, CVeskMainModelObject** out) const override;

    CVeskMainModelObject* m_partObjects[kParts] = {};
    CVeskMainModelObject* m_extraObject = nullptr;
    std::int32_t m_partValues[kParts] = {-1, -1, -1, -1, -1, -1};
    std::uint32_t m_partZeroCopy = 0xFFFFFFFFu;
    std::uint8_t m_partActive[kParts] = {};
    std::uint8_t m_extraActive = 0;

private:
    bool CreatePart(std::uint32_t part, fzgl::CModelData* data);
    void ReleasePart(std::uint32_t part);
};
// The model objects several actors draw through: one per render buffer of the triple
// buffer, the one of the current update index picked each frame.
struct SVeskModelObjectHolder {
    CVeskMainModelObject* const* objects = nullptr; // kBuffers of them
    CVeskMainModelObject* ObjectOfBuffer(std::uint32_t buffer) const {
        return objects != nullptr ? objects[buffer % CVeskMainModelObject::kBuffers] : nullptr;
    }
};

// Draws through a model object several actors share while a holder is assigned (bit 18,
// set with bits 1 and 3); without one it draws as its base. Nothing assigns a holder
// yet: a component that shares a model assigns it before the objects are made.
class CVeskModuleModelInstance : public CVeskModuleModel {
public:
    static constexpr std::uint32_t kFlagShared = kFlag18;
    static constexpr std::uint32_t kSharedBits = kFlagObjectsExist | kFlagCreatedOnDraw | kFlagShared;
    void Init() override;
    void Term() override;
    void CreateModelObject() override;
    void ReleaseModelObjects() override;
    void PrepareFrame(CRenderFrameBuffer* frame) override;
    CVeskMainModelObject* GetMainModelObject() const override {
        return (m_modelFlags & kFlagShared) != 0 ? m_sharedObject : CVeskModuleModel::GetMainModelObject();
    }
    void AssignSharedHolder(SVeskModelObjectHolder* holder);
    bool UsesSharedHolder() const { return (m_modelFlags & kFlagShared) != 0; }
    const Matrix44* GetFrameMatrix() const { return m_frameMatrix; }

    SVeskModelObjectHolder* m_sharedHolder = nullptr;
    CVeskMainModelObject* m_sharedObject = nullptr;
    SVeskModelObjectHolder* m_releasedHolder = nullptr;
    Matrix44* m_frameMatrix = nullptr;
};
class CVeskModuleModelPartsInstance : public CVeskModuleModelParts {};
// A still copy of another actor's pose over a model module: the source's local joints
// stored in a copy slot of the model system and laid on the model every frame.
template <class Base> class CVeskModelCopyOf : public Base {
public:
    void Init() override;
    void Term() override;
    void PrepareFrame(CRenderFrameBuffer* frame) override;
    void RecordPoseOperations(CVeskMocOpRecorder*) override {}
    void RecordOperations(CVeskMocOpRecorder* recorder, CRenderFrameBuffer* frame, ScalePaletteCache* palettes) override;
    // Stores the source's pose (up to 85 joints); a source whose model is not ready
    // leaves the copy without storage, showing its own model's pose.
    // The source's cloth and hair object set moves with the pose: the copy's own model
    // object then simulates it on the copied skeleton (the source keeps none).
    void CopyPose(const CVeskModuleModelBase* source);
    void CreateModelObject() override;
    void ReleaseModelObjects() override;
    std::int32_t GetCopySlot() const { return m_copySlot; }
    std::uint32_t GetCopyJointCount() const { return m_copyJointCount; }
    const fzgl::CClothObjectSet* GetCopyObjectSet() const { return m_copyObjectSet; }

private:
    // The taken set replaces the model object's own and follows its skeleton.
    void AdoptCopyObjectSet();

    std::int32_t m_copySlot = -1;
    void* m_copyJoints = nullptr;
    std::uint32_t m_copyJointCount = 0;
    fzgl::CClothObjectSet* m_copyObjectSet = nullptr;
};
class CVeskModuleModelCopy : public CVeskModelCopyOf<CVeskModuleModel> {};
// The multi-part copy: part 0 shows the copied pose, parts 1-5 hang at it.
class CVeskModuleModelPartsCopy : public CVeskModelCopyOf<CVeskModuleModelParts> {};

// A crowd of up to 256 members moving as one: a matrix per member and a frame matrix
// while the members hold model objects (bit 18, set with bits 1 and 3 once every member
// has its holder's object of the update index). The members' holders and count are
// filled by no one yet (a mob's status module), so a mob records nothing and draws
// nothing.
class CVeskModuleModelMobInstance : public CVeskModuleModelCommon {
public:
    static constexpr std::uint32_t kMembers = 256;
    static constexpr std::uint32_t kFlagMembersHold = 1u << 18;
    static constexpr std::uint32_t kHoldBits = kFlagObjectsExist | kFlagCreatedOnDraw | kFlagMembersHold;
    void Init() override;
    void Term() override;
    void PrepareFrame(CRenderFrameBuffer* frame) override;
    // Picks every member's object from its holder; a member without one releases all
    // (retried at the next update).
    void CreateModelObject() override;
    // The holders go to the released list, the members' objects are cleared.
    void ReleaseModelObjects() override;
    // The crowd's model data and its draw-distance scale (the body record's default
    // model scale in hundredths).
    void FindSceneModel();
    void SetMemberHolders(SVeskModelObjectHolder* const* holders, std::uint32_t count);
    std::uint32_t GetMemberCount() const { return m_memberCount; }
    void RecordPoseOperations(CVeskMocOpRecorder*) override {}
    void RecordOperations(CVeskMocOpRecorder*, CRenderFrameBuffer*, ScalePaletteCache*) override {}
    std::uint32_t GetPoseLoad() const override { return 0; }
    const Matrix44* GetFrameMatrix() const { return m_frameMatrix; }
    // Member i's object of the current render buffer.
    CVeskMainModelObject* GetPartModelObject(std::uint32_t member) const override {
        return member < kMembers ? m_currentObjects[member] : nullptr;
    }
    CVeskMainModelObject* GetPartModelObjectB(std::uint32_t member) const override {
        return GetPartModelObject(member);
    }
    // A crowd has no single object: the members are drawn one by one.
    CVeskMainModelObject* GetModelObject() const override { return nullptr; }
    std::int32_t GetModelResourceIndex() const override { return m_modelResourceIndex; }
    // Every joint counts as hidden: a crowd's members are never hung on.
    bool IsJointHidden(std::uint32_t /*joint*/) const override { return true; }
    // While the members hold objects: the frame matrix, the world matrix times the
    // parent's joint matrix when the crowd hangs on one, else times member 0's matrix
    // (the identity when the frame had no room for it). Otherwise the common answer.
    const Matrix44* GetJointMatrix(std::int32_t joint) const override;
    // Every member's object of the update buffer takes the bits, not only a main one.
    void SetStencilBits(std::uint8_t bits) override;

    Matrix44 m_memberMatrices[kMembers];
    CVeskMainModelObject* m_currentObjects[kMembers] = {};
    SVeskModelObjectHolder* m_memberHolders[kMembers] = {};
    SVeskModelObjectHolder* m_releasedHolders[kMembers] = {};
    std::uint32_t m_memberCount = 0;
    Matrix44* m_frameMatrix = nullptr;
    fzgl::CModelData* m_sceneModel = nullptr;
    float m_drawDistanceScale = 1.0f;
    std::uint32_t m_level = 0;
    // The crowd's model resource, from the status module at Init (-1: none).
    std::int32_t m_modelResourceIndex = -1;
};
// Each member assembled from up to six parts.
class CVeskModuleModelMobPartsInstance : public CVeskModuleModelMobInstance {
public:
    static constexpr std::uint32_t kParts = 6;
    CVeskMainModelObject* GetPartModelObject(std::uint32_t member) const override {
        return GetMobPartModelObject(member, 0);
    }
    CVeskMainModelObject* GetPartModelObjectB(std::uint32_t member) const override {
        return GetMobPartModelObjectB(member, 0);
    }
    virtual CVeskMainModelObject* GetMobPartModelObject(std::uint32_t member, std::uint32_t part) const {
        return member < kMembers && part < kParts ? m_currentPartObjects[member][part] : nullptr;
    }
    virtual CVeskMainModelObject* GetMobPartModelObjectB(std::uint32_t member, std::uint32_t part) const {
        return GetMobPartModelObject(member, part);
    }

    CVeskMainModelObject* m_currentPartObjects[kMembers][kParts] = {};
};
// Billboards: member 0's object stands for the crowd.
class CVeskModuleModelMobBillboard : public CVeskModuleModelMobInstance {
public:
    CVeskMainModelObject* GetMainModelObject() const override { return GetPartModelObject(0); }
    CVeskMainModelObject* GetModelObject() const override { return GetPartModelObjectB(0); }
};

// A model with function objects in four slots (rig, full-body IK, limb IK, adjust): the
// motion's result of the frame is saved into a pose buffer, the IK changes the buffer
// after the pose pass, and the hierarchy list loads it back (ModelModifyTmpl.h).
template <class Model, class RtRig, class FbIk, class Ik, class Adjust>
class CVeskModuleModelModifyTmpl : public Model {
public:
    void Init() override;
    void Term() override;
    void CreateModelObject() override;
    void ReleaseModelObjects() override;
    void PrepareFrame(CRenderFrameBuffer* frame) override;
    void RunFunctionsPre(CRenderFrameBuffer* frame) override;
    void RecordPoseSave(CVeskMocOpRecorder* recorder) override;
    void RecordPoseLoad(CVeskMocOpRecorder* recorder) override;
    // A pending reset request first (the adjustment starts from rest), then the
    // adjustment on the main model object at its detail level.
    void ApplyAdjustFunction() override;
    // The adjust step, once the frame's hierarchy is evaluated: chest springs on the
    // final joint matrices.
    void AfterHairCapture() override;
    // The target hook: besides the look layer, a hit's values (code, the hit actor's own
    // index) and direction reach the full-body IK with the model's layer flags.
    void SetLookAngles(std::uint32_t layer, const Vector4& values, const Vector4& direction) override {
        Model::SetLookAngles(layer, values, direction);
        m_fbIk.SetTarget(this->m_layerFlags, &values.x, direction);
    }
    // The model kind the function objects were made for: the status module's resource
    // id, or 2, 4 or 22 for the personal families 12, 24 and 32.
    std::int32_t FunctionModelKind() const;
    // The frame's full-body IK gate: shown, not player-controlled, costume 24 or a
    // flagged body.
    bool IsFbIkGateOpen() const;
    // The motion node's values go on to the full-body IK as well: the root tracks A and
    // B, their rates, the pose override; hook 91 holds the reaction, hook 92 skips the
    // next hit event.
    void SetFunctionValueA(const fzgl::CMotionData2* motion, std::int32_t node) override {
        Model::SetFunctionValueA(motion, node);
        m_fbIk.SetRootTrackA(motion);
    }
    void SetFunctionValueB(float value) override {
        Model::SetFunctionValueB(value);
        m_fbIk.SetRootRateA(value);
    }
    void SetFunctionValueC(float value) override {
        Model::SetFunctionValueC(value);
        m_fbIk.SetRootRateB(value);
    }
    void SetFunctionValueD(bool value) override {
        Model::SetFunctionValueD(value);
        m_fbIk.SetPoseOverride(value);
    }
    void SetFunctionValueE(const fzgl::CMotionData2* motion) override {
        Model::SetFunctionValueE(motion);
        m_fbIk.SetRootTrackB(motion);
    }
    void FunctionHook65(std::int32_t value) override { m_fbIk.RequestActive(this->m_layerFlags, value); }
    void FunctionHook91(bool on) override {
        Model::FunctionHook91(on);
        m_fbIk.SetHold(on);
    }
    void FunctionHook92(bool on) override { m_fbIk.SetSkipNextEvent(on); }
    bool IsFunctionModeLow() const override { return m_fbIk.IsActive(); }
    fzgl::CJointPose* GetPoseRecord() { return &m_poseRecord; }
    void* GetPoseBuffer() const { return m_poseRecord.joints; }

    RtRig m_rtRig;
    FbIk m_fbIk;
    Ik m_ik;
    Adjust m_adjust;
    fzgl::CJointPose m_poseRecord;
    // The save is in this frame's pose list: only then does the buffer hold the motion.
    bool m_poseSaved = false;
};
template <class Model, class Weapon>
class CVeskModuleModelModifyWeaponTmpl : public Model {
public:
    void Term() override;
    void CreateModelObject() override;
    // The adjust step: the grip or part placement on the final joint matrices; a change
    // rebuilds the skinning palette from them.
    void AfterHairCapture() override;
    // A part's placement follows the motion data it is handed; a grip takes none.
    void SetFunctionValueE(const fzgl::CMotionData2* motion) override {
        Model::SetFunctionValueE(motion);
        m_weapon.SetParentTrack(motion);
    }
    Weapon m_weapon;
};
