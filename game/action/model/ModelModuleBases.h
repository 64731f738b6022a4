#pragma once
// The base classes of an actor's model and motion modules: their links and the steps
// the actor update calls. Every step does nothing here.
#include "engine/math/MathTypes.h"
#include "game/action/model/MotionModuleBase.h"

#include <cstdint>

class CVeskModuleStatusBase;
class CVeskModulePositionBase;
class CVeskModuleModelBase;
class CVeskMocOpRecorder;
class CVeskMainModelObject;
class CVeskHairSimulateModelObject;
class CRenderFrameBuffer;
class ScalePaletteCache;
namespace fzgl {
class CMotionData2;
class CModelData;
} // namespace fzgl

// Every model module's steps, in the order the model system and the actor update call
// them; each answers a neutral value here.
class CVeskModuleModelBase {
public:
    virtual ~CVeskModuleModelBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void UpdateTransform(CVeskModulePositionBase* /*position*/) {}
    virtual void RegisterForFrame() {}
    virtual void PrepareFrame(CRenderFrameBuffer* /*frame*/) {}
    virtual void RecordPoseOperations(CVeskMocOpRecorder* /*recorder*/) {}
    // The function objects' hooks before and after the hierarchy pass.
    virtual void RunFunctionsPre(CRenderFrameBuffer* /*frame*/) {}
    virtual void RunFunctionsPost(CRenderFrameBuffer* /*frame*/) {}
    // The hierarchy list.
    virtual void RecordOperations(CVeskMocOpRecorder* /*recorder*/, CRenderFrameBuffer* /*frame*/,
                                  ScalePaletteCache* /*palettes*/) {}
    virtual bool CaptureHairSimulation(CVeskHairSimulateModelObject* /*record*/) { return false; }
    virtual void AfterHairCapture() {}
    virtual void AfterPoseList() {}
    virtual void AfterPose() {}
    virtual void SetScale(float value) {
        const float percent = value * 100.0f;
        m_scalePercent = percent >= 1.0f ? static_cast<std::int32_t>(percent) : 1;
    }
    virtual void ResetScalePercent() { m_scalePercent = 100; }
    // The model's uniform scale.
    virtual float GetScale() const { return 1.0f; }
    // With parent affinity a module attached to another takes its parent's worker.
    virtual void AssignWorker(std::uint32_t /*worker*/, bool /*parentAffinity*/) {}
    virtual std::uint32_t GetWorkerIndex() const { return 0; }
    // Joints the workers pose for this model.
    virtual std::uint32_t GetPoseLoad() const { return 1; }
    virtual fzgl::CModelData* GetModelData() const { return nullptr; }
    virtual std::uint32_t GetJointIndex(std::uint32_t /*jointId*/) const { return 0xFFFFFFFFu; }
    // The joint's world matrix (joint 1 is the root); null while the model is not valid.
    virtual const Matrix44* GetJointMatrix(std::int32_t /*joint*/) const { return nullptr; }
    // Whether a motion has been applied to the model this frame.
    virtual bool IsMotionApplied() const { return false; }
    virtual bool HasOwnPose() const { return false; }
    // A model with its joints in place; none here.
    virtual bool IsModelValid() const { return false; }
    virtual CVeskMainModelObject* GetMainModelObject() const { return nullptr; }
    // The model objects by role: part i (a crowd's member i), the object the model is
    // drawn and queried through, and the one whose data stands for the whole model
    // (a secondary or extra object where the class keeps one). None here.
    virtual CVeskMainModelObject* GetPartModelObject(std::uint32_t /*part*/) const { return nullptr; }
    virtual CVeskMainModelObject* GetPartModelObjectB(std::uint32_t /*part*/) const { return nullptr; }
    virtual CVeskMainModelObject* GetModelObject() const { return nullptr; }
    virtual CVeskMainModelObject* GetMainModelData() const { return nullptr; }
    virtual CVeskMainModelObject* GetMainModelDataB() const { return nullptr; }
    // The resource values the model was made from (-1: none).
    virtual std::int32_t GetModelResourceIndex() const { return -1; }
    virtual std::int32_t GetModelResourceIndexB() const { return -1; }
    // The model object again, for callers that refresh what they hold of it.
    virtual CVeskMainModelObject* RefreshModelA() const { return nullptr; }
    virtual CVeskMainModelObject* RefreshModelB() const { return nullptr; }
    // What kind of model the actor is: a crowd, the cursor, a body model with
    // attribute bit 2.
    virtual bool IsMobModel() const { return false; }
    virtual bool IsCursorModel() const { return false; }
    virtual bool HasBodyModelAttribute() const { return false; }
    // Half the largest extent of the model's box; 0 without a model.
    virtual float GetModelRadius() const { return 0.0f; }
    // The actor's facing; 2 pi stands for none.
    virtual float GetFacingAngle() const { return 6.2831855f; }
    // A joint the action module scales to nothing (w below 1) or a model it fades out
    // (value 43 above 0.5) is not shown.
    virtual bool IsJointHidden(std::uint32_t joint) const;
    // The OC shading layer given back to the model objects (when far or not a
    // generated model); nothing without objects.
    virtual void ResetShaderLayer() {}
    // Marked by the model system when it puts the module into its visible list.
    virtual void SetFlag26() {}
    virtual bool TestFlag26() const { return false; }
    // The cloth's warm-up time for its next recording, and the external vector it feels.
    virtual void SetFloat332(float /*seconds*/) {}
    virtual void SetVector352(const Vector4& /*vector*/) {}
    virtual void ResetVector352() {}
    virtual void CopySharedPose() {}
    virtual void MarkMotionApplied() {}
    // Shown in one of the views.
    virtual bool IsVisible() const { return false; }
    virtual void UpdatePose(CVeskModulePositionBase* /*position*/) {}
    virtual void ApplyPose(CVeskModuleStatusBase* /*status*/, CVeskModulePositionBase* /*position*/) {}

    // The module this one hangs from (weapons and parts), the model state flags and
    // the model source (-1 until Init: 0 resource table, 3 and 4 generated models).
    CVeskModuleModelBase* m_parent = nullptr;
    // The model system's frame in which the module was last registered: a child hangs
    // on its parent's joints only while both are in the same frame's passes.
    std::uint32_t m_frameStamp = 0;
    std::uint32_t m_modelFlags = 0;
    std::int32_t m_modelSource = -1;
    // The actor's draw state as the model reads it: removed model (0x40000), culled in
    // both views (0x30), bit 7, recreate request (0x80000).
    std::uint32_t m_actorFlags = 0;

    void SetFlagBit(std::uint32_t bit, bool on) {
        const std::uint64_t mask = std::uint64_t{1} << bit;
        m_drawFlags = on ? (m_drawFlags | mask) : (m_drawFlags & ~mask);
    }
    // The phase of the model's current motion (the parts model's for the parts kinds).
    virtual float GetMotionPhase() const { return 0.0f; }
    // The motion the model object that plays motions holds (figure 0.. of a crowd;
    // the first of a multi-part figure's objects): false when it has no motion player.
    virtual bool GetObjectMotion(std::uint32_t /*figure*/, const fzgl::CMotionData2** /*motion*/) const {
        return false;
    }

    // The look layers (1 the head, 2 the body): a point or angles to turn towards, and
    // the flag that lets the layer act. The model applies them when it poses.
    static constexpr std::uint32_t kLookLayers = 3;
    virtual void SetLookAngles(std::uint32_t layer, const Vector4& point, const Vector4& angles) {
        if (layer >= kLookLayers) return;
        m_lookPoints[layer] = point;
        m_lookAngles[layer] = angles;
        m_lookSet[layer] = 1;
    }
    virtual void ClearLookAngles(std::uint32_t layer) {
        if (layer < kLookLayers) m_lookSet[layer] = 0;
    }
    // Layers past the three change nothing and test false.
    virtual void SetLayerFlag(std::uint32_t layer) {
        if (layer < kLookLayers) m_layerFlags |= 1u << layer;
    }
    virtual void ClearLayerFlag(std::uint32_t layer) {
        if (layer < kLookLayers) m_layerFlags &= ~(1u << layer);
    }
    virtual bool TestLayerFlag(std::uint32_t layer) const {
        return layer < kLookLayers && ((m_layerFlags >> layer) & 1u) != 0;
    }
    // Whether the model takes the look functions; every model class does.
    virtual bool HasFunctionA() const { return true; }
    virtual void SetModelValueA(float value) { m_modelValueA = value; }
    // The two reference points the model keeps (a joint's and a second one).
    virtual Vector4 GetReferencePositionA() const { return m_referenceA; }
    virtual Vector4 GetReferencePositionB() const { return m_referenceB; }
    virtual float GetAlpha() const { return 1.0f; }
    virtual float GetModelValueB() const { return 0.0f; }
    // Whether a search may take the model as a target; none may here.
    virtual bool IsTargetable(std::int32_t /*value*/, bool /*flag*/) const { return false; }
    // The model's matrix block; false without one.
    virtual bool GetMatrixBlock(const Matrix44** /*block*/, std::uint32_t* /*count*/) const { return false; }

    // --- the draw slots the motion-node controller feeds; the values are kept for the
    // model update ---
    virtual void SetFunctionValueA(const fzgl::CMotionData2* motion, std::int32_t node) {
        m_functionMotionA = motion;
        m_functionNode = node;
    }
    virtual void SetFunctionValueB(float value) { m_functionValueB = value; }
    virtual void SetFunctionValueC(float value) { m_functionValueC = value; }
    virtual void SetFunctionValueD(bool value) { m_functionValueD = value; }
    virtual void SetFunctionValueE(const fzgl::CMotionData2* motion) { m_functionMotionE = motion; }
    virtual void SetFlag20(bool on) { SetFlagBit(20, on); }
    // One-shot requests the modifying templates act on and clear: 22 starts the
    // adjustment from rest, 24 reloads the full-body IK's link tree.
    virtual void SetFlag22() { SetFlagBit(22, true); }
    virtual void SetFlag24() { SetFlagBit(24, true); }
    // The adjustment step (chest springs, grip) on the final joints; none in the base.
    virtual void ApplyAdjustFunction() {}
    virtual void SetModelByteA(std::int8_t value) { m_modelByteA = value; }
    virtual void ClearLayerFlags() { m_layerFlags = 0; }
    virtual void FunctionHook91(bool on) { SetFlagBit(91 - 64, on); }
    // The full-body IK's hit-activation request and skip of the next hit event, and
    // whether its mode is set up (0 or 1); a model without one takes neither.
    virtual void FunctionHook65(std::int32_t /*value*/) {}
    virtual void FunctionHook92(bool /*on*/) {}
    virtual bool IsFunctionModeLow() const { return false; }
    virtual void SetFlag11(bool on) { SetFlagBit(11, on); }
    virtual void SetFlag14() { SetFlagBit(14, true); }
    virtual void SetFlag15() { SetFlagBit(15, true); }
    virtual void SetFlag16() { SetFlagBit(16, true); }
    virtual void SetFlag17() { SetFlagBit(17, true); }
    virtual void SetVisibleFlags(bool a, bool b) {
        SetFlagBit(6, true);
        SetFlagBit(7, a);
        SetFlagBit(8, b);
    }
    virtual void ClearFlag6() { SetFlagBit(6, false); }
    virtual void SetHiddenFlags(bool a, bool b) {
        SetFlagBit(9, a);
        SetFlagBit(10, b);
    }
    virtual void SetModelVectorA(const Vector4& colour) {
        m_modelVectorA = colour;
        m_modelVectorASet = 1;
    }
    virtual void ResetModelVectorA() { m_modelVectorASet = 0; }
    bool TestFlagBit(std::uint32_t bit) const { return ((m_drawFlags >> bit) & 1u) != 0; }

    CVeskModuleStatusBase* m_status = nullptr;
    CVeskModuleMotionBase* m_motion = nullptr;
    const fzgl::CMotionData2* m_functionMotionA = nullptr;
    const fzgl::CMotionData2* m_functionMotionE = nullptr;
    std::int32_t m_functionNode = -1;
    float m_functionValueB = 0.0f;
    float m_functionValueC = 0.0f;
    bool m_functionValueD = false;
    std::int8_t m_modelByteA = 0;
    // The model's draw flags by bit (hook 91 at bit 27).
    std::uint64_t m_drawFlags = 0;
    std::int32_t m_scalePercent = 100;
    Vector4 m_modelVectorA = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint8_t m_modelVectorASet = 0;
    Vector4 m_lookPoints[kLookLayers] = {};
    Vector4 m_lookAngles[kLookLayers] = {};
    std::uint8_t m_lookSet[kLookLayers] = {};
    std::uint32_t m_layerFlags = 0;
    float m_modelValueA = 0.0f;
    Vector4 m_referenceA = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_referenceB = {0.0f, 0.0f, 0.0f, 1.0f};

    // Pair operations: a body takes over a falling unit's look; a rider leaves its mount.
    virtual void CopyPartModelState(const CVeskModuleModelBase* /*from*/) {}
    virtual void CopyWholeModelState(const CVeskModuleModelBase* /*from*/) {}
    // No parent model, parent joint -1.
    virtual void ClearParent() {}

    // What the motion modules ask of the model beyond its data and main object.
    virtual float GetViewDistance(std::uint32_t /*view*/) const { return 0.0f; }
    virtual void SetViewDistance(std::uint32_t /*view*/, float /*distance*/) {}
    // A model hung on this one measures no distances of its own: it takes both views'.
    virtual void CopyViewDistances(CVeskModuleModelBase* /*other*/) const {}
    // The body scale is loaded.
    virtual bool TestFlag10() const { return false; }
    virtual float GetHeightScale() const { return 1.0f; }
    virtual float GetCombinedScale() const { return 1.0f; }
    virtual void SetAlpha(float /*alpha*/) {}
    // The model's objects exist: it can be shown, and a weapon can hang on it.
    virtual bool TestFlag1() const { return false; }
    // The model's objects were made again since its last recording: what hangs on it
    // attaches again to the new objects.
    virtual bool TestFlag4() const { return false; }
    // Hangs the model on the parent's joint (the parent model and joint remembered).
    virtual void AttachToParent(CVeskModuleModelBase* /*parent*/, std::int32_t /*joint*/) {}

    // --- the draw side ---
    // What a view's draw list or the shadow list takes of a model.
    struct SDrawEntry {
        CVeskMainModelObject* object = nullptr;
        std::uint8_t layer = 0;
        std::uint8_t shadingClass = 0;
        bool transparent = false;
        bool flag18 = false;
        Vector4 colour = {1.0f, 1.0f, 1.0f, 1.0f};
    };
    // Decides the actor's culled and hidden bits of both views for the frame (bit 3
    // marks the frame decided): the view's cull test, near models never culled, a
    // hold of 180 frames while bit 28 asks for it.
    void UpdateViewFlags(CVeskModulePositionBase* position);
    bool CanDrawInView(std::uint32_t view) const;
    virtual bool IsShadowCaster(std::uint32_t /*view*/) const { return false; }
    // False, and nothing added, when the model does not show in the view.
    virtual bool AddToDrawList(std::uint32_t /*view*/, SDrawEntry* /*entry*/) { return false; }
    virtual bool AddToShadowList(std::uint32_t /*view*/, SDrawEntry* /*entry*/) { return false; }
    // The model objects a view's draw entry puts into the view's list (at most
    // kViewLayerObjects): the entry's own object unless the model is made of parts.
    static constexpr std::uint32_t kViewLayerObjects = 6;
    virtual std::uint32_t GetViewLayerObjects(const SDrawEntry& entry, CVeskMainModelObject** out) const {
        out[0] = entry.object;
        return entry.object != nullptr ? 1u : 0u;
    }
    virtual void UpdateViewDistances(CVeskModulePositionBase* /*position*/) {}
    virtual void UpdateLayerWeight(std::uint32_t /*view*/) {}
    // The per-view entries of the draw coordinator's tables, given to the model objects.
    virtual void UpdateOcBlendIndex(std::uint32_t /*view*/) {}
    virtual void UpdateRimIndex(std::uint32_t /*view*/) {}
    virtual void UpdateRgIndex(std::uint32_t /*view*/) {}
    virtual void UpdateScarBlendIndex(std::uint32_t /*view*/) {}
    // False in every model module: the OC lists stay empty.
    virtual bool UsesOcShading() const { return false; }
    virtual float GetLayerWeight(std::uint32_t /*view*/) const { return 1.0f; }
    virtual bool IsTransparent(std::uint32_t /*view*/) const { return false; }
    // The test size of the view test; 10.0 for the kinds that keep none.
    virtual float GetViewTestSize() const { return 10.0f; }
    // The view test's hold countdown (start, remaining) in frames.
    float m_viewHold[2] = {0.0f, 0.0f};
    // How much of the actor each view's camera lets show (1 all, 0 faded out): it fades
    // over kCameraFadeFrames as the camera asks.
    static constexpr float kCameraFadeFrames = 15.0f;
    float m_cameraFade[2] = {1.0f, 1.0f};
};
