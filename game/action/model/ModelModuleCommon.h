#pragma once
// The common actor model: registers its model objects with the model system while the
// actor is shown, reserves their frame matrices and palettes, records the pose list
// (default pose, the motion module's operations, the local joints) and the hierarchy
// list (world matrix, scale palette, palettes) for the worker it was given, and keeps
// the per-view values the draw side reads. A model above 128 posed joints never
// reaches the workers: it is posed on the calling thread.
#include "game/action/model/ModelModuleBases.h"

#include <cstdint>

class CVeskModuleModelCommon : public CVeskModuleModelBase {
public:
    static constexpr Matrix44 kIdentityMatrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // Model state flags by bit.
    static constexpr std::uint32_t kFlagMotionApplied = 1u << 0;
    static constexpr std::uint32_t kFlagObjectsExist = 1u << 1;
    static constexpr std::uint32_t kFlagCreatedOnDraw = 1u << 3;
    static constexpr std::uint32_t kFlagHierarchyRedo = 1u << 4;
    static constexpr std::uint32_t kFlagBlendingPalette = 1u << 8;
    static constexpr std::uint32_t kFlagRimColour = 1u << 9;
    static constexpr std::uint32_t kFlagBodyScale = 1u << 10;
    static constexpr std::uint32_t kFlag18 = 1u << 18;
    static constexpr std::uint32_t kClothRequestFlags = 0xFu << 14;
    static constexpr std::uint32_t kFlagHairReset = 1u << 23;
    static constexpr std::uint32_t kFlagPoseRecorded = 1u << 25;
    static constexpr std::uint32_t kFlagInVisibleList = 1u << 26;
    static constexpr std::uint32_t kFlagFirstHierarchy = 1u << 30;
    // Actor draw-state bits.
    static constexpr std::uint32_t kActorViewDecided = 1u << 3;
    static constexpr std::uint32_t kActorCulledView0 = 1u << 4;
    static constexpr std::uint32_t kActorCulledBoth = 0x30;
    static constexpr std::uint32_t kActorNotDrawn = 1u << 6;
    static constexpr std::uint32_t kActorHiddenView0 = 1u << 23;
    static constexpr std::uint32_t kActorViewHold = 1u << 28;
    static constexpr std::uint32_t kActorHide = 1u << 29;
    static constexpr std::uint32_t kActorHideKept = 1u << 30;
    static constexpr std::uint32_t kActorHoldEnd = 1u << 31;
    static constexpr std::uint32_t kActorBit7 = 0x80;
    static constexpr std::uint32_t kActorRemovedModel = 0x40000;
    static constexpr std::uint32_t kActorRecreate = 0x80000;
    static constexpr float kFarDistance = 4000.0f;

    void Init() override;
    // The pose step of the motion pass: the head reference point follows the head joint
    // the body-model record names, as the workers posed it last frame.
    void ApplyPose(CVeskModuleStatusBase* status, CVeskModulePositionBase* position) override;
    // Where a model without a posed head joint keeps its head: this far above its feet.
    static constexpr float kHeadHeight = 180.0f;
    void Term() override;
    void UpdateTransform(CVeskModulePositionBase* position) override;
    void RegisterForFrame() override;
    void PrepareFrame(CRenderFrameBuffer* frame) override;
    void RecordPoseOperations(CVeskMocOpRecorder* recorder) override;
    void RecordOperations(CVeskMocOpRecorder* recorder, CRenderFrameBuffer* frame, ScalePaletteCache* palettes) override;
    bool CaptureHairSimulation(CVeskHairSimulateModelObject* record) override;
    void SetScale(float value) override;
    void ResetScalePercent() override { m_scalePercent = 100; }
    // The model's own size alone; the status scale joins it only in the hierarchy's
    // scale palette (GetScalePalettePercent).
    float GetScale() const override { return static_cast<float>(m_scalePercent) * 0.01f; }
    void AssignWorker(std::uint32_t worker, bool parentAffinity) override;
    std::uint32_t GetWorkerIndex() const override { return m_workerIndex; }
    std::uint32_t GetPoseLoad() const override;
    fzgl::CModelData* GetModelData() const override { return m_modelData; }
    std::uint32_t GetJointIndex(std::uint32_t jointId) const override;
    const Matrix44* GetJointMatrix(std::int32_t joint) const override;
    bool IsMotionApplied() const override { return (m_modelFlags & kFlagMotionApplied) != 0; }
    bool HasOwnPose() const override { return m_poseGroup < 0; }
    bool IsModelValid() const override { return HasModelObjects() && IsMotionApplied(); }
    // A follower takes its leader's local joints, then keeps its own pose again.
    void CopySharedPose() override;
    void MarkMotionApplied() override { m_modelFlags |= kFlagMotionApplied; }
    bool IsVisible() const override { return (m_actorFlags & kActorCulledBoth) != kActorCulledBoth; }
    // Hangs the main model object at the parent's joint; the parent link keeps the two
    // on one worker, parent first.
    void AttachToParent(CVeskModuleModelBase* parent, std::int32_t joint) override;
    void ClearParent() override;

    bool IsShadowCaster(std::uint32_t view) const override;
    bool AddToDrawList(std::uint32_t view, SDrawEntry* entry) override;
    bool AddToShadowList(std::uint32_t view, SDrawEntry* entry) override;
    void UpdateViewDistances(CVeskModulePositionBase* position) override;
    void UpdateLayerWeight(std::uint32_t view) override;
    // The body is drawn in the view this frame: not hidden or culled there, and its weight
    // there (the camera's fade, a hide) above what the draw lists take.
    bool ShowsInView(std::uint32_t view) const;
    void UpdateOcBlendIndex(std::uint32_t view) override;
    void UpdateRimIndex(std::uint32_t view) override;
    void UpdateRgIndex(std::uint32_t view) override;
    void UpdateScarBlendIndex(std::uint32_t view) override;
    // Two views: a view past them answers the base value, not the other view's.
    float GetLayerWeight(std::uint32_t view) const override {
        return view < 2 ? m_viewColours[view].w : CVeskModuleModelBase::GetLayerWeight(view);
    }
    bool IsTransparent(std::uint32_t view) const override { return GetLayerWeight(view) < 1.0f; }
    float GetViewDistance(std::uint32_t view) const override {
        return view < 2 ? m_cameraDistances[view] : CVeskModuleModelBase::GetViewDistance(view);
    }
    // Two views: a third is not another name for the first.
    void SetViewDistance(std::uint32_t view, float distance) override {
        if (view >= 2) return;
        m_cameraDistances[view] = distance;
        m_distanceLevels[view] = DistanceLevel(distance);
    }
    void CopyViewDistances(CVeskModuleModelBase* other) const override {
        if (other == nullptr) return;
        other->SetViewDistance(0, m_cameraDistances[0]);
        other->SetViewDistance(1, m_cameraDistances[1]);
    }
    bool TestFlag1() const override { return HasModelObjects(); }
    CVeskMainModelObject* GetModelObject() const override { return GetMainModelObject(); }
    CVeskMainModelObject* RefreshModelA() const override { return GetModelObject(); }
    CVeskMainModelObject* RefreshModelB() const override { return GetModelObject(); }
    // Kinds 36-38 are crowds, 78 the cursor.
    bool IsMobModel() const override;
    bool IsCursorModel() const override;
    bool HasBodyModelAttribute() const override;
    float GetModelRadius() const override;
    float GetFacingAngle() const override;
    void ResetShaderLayer() override {
        if (IsFar() || m_modelSource <= 4) ForwardToModelObject(255);
    }
    // A per-render-buffer byte for the model objects that no model class passes on.
    virtual void ForwardToModelObject(std::uint8_t /*value*/) {}
    void SetFlag26() override { m_modelFlags |= kFlagInVisibleList; }
    bool TestFlag26() const override { return (m_modelFlags & kFlagInVisibleList) != 0; }
    // Both reach the cloth set at the model's next hierarchy recording.
    void SetFloat332(float seconds) override { m_clothWarmUp = seconds; }
    void SetVector352(const Vector4& vector) override { m_clothExternal = vector; }
    void ResetVector352() override { m_clothExternal = {0.0f, 0.0f, 0.0f, 1.0f}; }
    bool TestFlag4() const override { return (m_modelFlags & kFlagHierarchyRedo) != 0; }
    // Visible 3, else 2, with the outline index above bit 3; written to every model
    // object's update-buffer entry. The first call marks the model created for drawing.
    void UpdateStencilBits();
    // Stops the effects bound to the model before its objects go, unless the stage
    // world is inactive (its effects go with it).
    void DetachEffects();

    bool HasModelObjects() const { return (m_modelFlags & kFlagObjectsExist) != 0; }
    // Generated models and the kinds that always pose apart record their own pose; the
    // others join the pose pass's group of their motion, frame and skeleton.
    bool NeedsOwnPose();
    // 127 x distance / 10000, 127 from 10000 on, 0 below 0.
    static std::uint8_t DistanceLevel(float distance);
    // The skeleton choice, the far flag, then the model's own activity decision.
    void ChooseSkeleton();
    // The percentage of the two scales the hierarchy's palette uses (100: none).
    std::uint32_t GetScalePalettePercent() const { return m_scalePercent * m_bodyScalePercent / 100u; }
    void SetWorldMatrix(const Vector4& position, const Vector4& rotation);
    const Matrix44& GetWorldMatrix() const { return m_world; }
    void SetCameraDistances(float view0, float view1);
    bool IsFar() const { return m_far == 1; }
    std::uint8_t GetRegistrationCount() const { return m_registrations; }
    // The frame's reservations did not fit: the model sits the frame's passes out.
    bool IsFrameSkipped() const { return m_frameSkipped; }

    // --- what the model classes fill ---
    virtual void CreateModelObject() {}
    virtual void ReleaseModelObjects() {}
    virtual void RecreateModel();
    virtual void ResolveModelData() {}
    virtual void ChooseActiveModels() {}
    virtual void RecordClothAndPalettes(CVeskMainModelObject* object, CVeskMocOpRecorder* recorder);
    // The model's further objects (a secondary object, parts 1-5): their frame arrays,
    // then their lists right after the main object's, in its stream.
    virtual void PrepareSecondaryFrame(CRenderFrameBuffer* /*frame*/) {}
    // The function objects' pose buffer: the motion's result saved at the end of the pose
    // list, and loaded and applied at the head of the hierarchy list.
    virtual void RecordPoseSave(CVeskMocOpRecorder* /*recorder*/) {}
    virtual void RecordPoseLoad(CVeskMocOpRecorder* /*recorder*/) {}
    // The unit type's body-model attribute bit 1; no body-model record is read yet.
    bool IsBodyModelFlagged() const { return false; }
    virtual void RecordSecondaryHierarchy(CVeskMocOpRecorder* /*recorder*/) {}
    // The model objects the per-render-buffer draw indices go to (at most
    // kDrawObjects): the main one here; nothing without one.
    static constexpr std::uint32_t kDrawObjects = 8;
    virtual std::uint32_t GetDrawObjects(CVeskMainModelObject** out) const;
    virtual void SetStencilBits(std::uint8_t bits);
    void SetOcBlendIndex(std::uint8_t index);
    void SetOcScalerIndex(std::uint8_t index);
    void SetRimIndex(std::uint8_t index);
    void SetRgIndex(std::uint8_t index);
    void SetScarBlendIndex(std::uint8_t index);

    Matrix44 m_world = kIdentityMatrix44;
    Matrix44 m_draw = kIdentityMatrix44;
    Vector4 m_viewColours[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    std::uint32_t m_skeletonChoice = 0xFFFFFFFFu;
    std::uint32_t m_motionLayer = 0;
    std::uint32_t m_far = 0xFFFFFFFFu;
    float m_cameraDistances[2] = {15000.0f, 15000.0f};
    fzgl::CModelData* m_modelData = nullptr;
    std::uint16_t m_bodyScalePercent = 100;
    std::uint8_t m_distanceLevels[2] = {0, 0};
    std::uint8_t m_workerIndex = 0;
    std::uint8_t m_registrations = 0;
    float m_bodyHeightScale = 1.0f;
    float m_clothWarmUp = 0.0f;
    std::int32_t m_poseGroup = -1;
    Vector4 m_clothExternal = {0, 0, 0, 1};
    float m_countdown[2] = {0.0f, 0.0f};
    bool m_frameSkipped = false;

protected:
    // Reserves an object's joint matrices and palettes for the skeleton choice; false
    // when they do not fit (the object sits the frame out).
    bool ReserveFrameArrays(CVeskMainModelObject* object, CRenderFrameBuffer* frame) const;
    // The draw gate (a layer weight above 0.01 and a model object), the stencil bits
    // and the entry's object, transparency and colour.
    bool BeginDrawEntry(std::uint32_t view, SDrawEntry* entry);

private:
    // The view's layer weight as this frame's hide, fade and kind make it.
    float ViewWeight(std::uint32_t view) const;
    // A skeleton too large for the workers is posed here, at once.
    void ImmediatePose(CVeskMainModelObject* object);
    // The cache's palette of the model's combined scale; null without a cache (and at
    // 100 %, where the hierarchy needs none).
    const Vector4* GetScalePalette(ScalePaletteCache* palettes, const CVeskMainModelObject& object) const;
    void HierarchyOnCallingThread(CVeskMainModelObject* object, ScalePaletteCache* palettes);
};
