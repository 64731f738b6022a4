#pragma once
// The model and motion module classes of the actor kinds, with the model function
// objects the modifying templates combine. Their behaviour comes with the model work.
#include "game/action/model/ModelModuleCommon.h"

// The model of an actor drawn with one model: its source (the resource table, or a
// generated weapon or item model) chosen at Init from the status module's ids, its
// main model object taken from the model system while the actor is shown.
class CVeskModuleModel : public CVeskModuleModelCommon {
public:
    void Init() override;
    void Term() override;
    CVeskMainModelObject* GetMainModelObject() const override { return m_mainObject; }
    void CreateModelObject() override;
    void ReleaseModelObjects() override;
    void ResolveModelData() override;
    void ChooseActiveModels() override;
    // The per-buffer draw indices of the main model object; nothing without one.
    void SetStencilBits(std::uint8_t bits);
    void SetOcBlendIndex(std::uint8_t index);
    void SetOcScalerIndex(std::uint8_t index);
    void SetRimIndex(std::uint8_t index);
    void SetRgIndex(std::uint8_t index);
    void SetScarBlendIndex(std::uint8_t index);

    CVeskMainModelObject* m_mainObject = nullptr;
    CVeskMainModelObject* m_secondaryObject = nullptr;
    std::uint32_t m_resourceValueA = 0xFFFFFFFFu;
    std::uint32_t m_resourceValueB = 0xFFFFFFFFu;
    std::uint8_t m_mainActive = 0;
    std::uint8_t m_secondaryActive = 0;
};
class CVeskModuleModelParts : public CVeskModuleModelBase {};
class CVeskModuleModelInstance : public CVeskModuleModel {};
class CVeskModuleModelPartsInstance : public CVeskModuleModelParts {};
class CVeskModuleModelCopy : public CVeskModuleModel {};
class CVeskModuleModelPartsCopy : public CVeskModuleModelParts {};
class CVeskModuleModelMobInstance : public CVeskModuleModel {};
class CVeskModuleModelMobPartsInstance : public CVeskModuleModelParts {};
class CVeskModuleModelMobBillboard : public CVeskModuleModel {};

class CVeskFuncModelRtRigBase {
public:
    virtual ~CVeskFuncModelRtRigBase() = default;
};
class CVeskFuncModelFbIkBase {
public:
    virtual ~CVeskFuncModelFbIkBase() = default;
};
class CVeskFuncModelIkBase {
public:
    virtual ~CVeskFuncModelIkBase() = default;
};
class CVeskFuncModelAdjustBase {
public:
    virtual ~CVeskFuncModelAdjustBase() = default;
};
class CVeskFuncModelMdlParts {
public:
    virtual ~CVeskFuncModelMdlParts() = default;
};
class CVeskFuncModelGrip {
public:
    virtual ~CVeskFuncModelGrip() = default;
};
class CVeskFuncModelRtRig : public CVeskFuncModelRtRigBase {};
class CVeskFuncModelFbIkCommon : public CVeskFuncModelFbIkBase {};
class CVeskFuncModelIk : public CVeskFuncModelIkBase {};
class CVeskFuncModelAdjustBouncingBreasts : public CVeskFuncModelAdjustBase {};

template <class Model, class RtRig, class FbIk, class Ik, class Adjust>
class CVeskModuleModelModifyTmpl : public Model {
public:
    RtRig m_rtRig;
    FbIk m_fbIk;
    Ik m_ik;
    Adjust m_adjust;
};
template <class Model, class Weapon>
class CVeskModuleModelModifyWeaponTmpl : public Model {
public:
    Weapon m_weapon;
};

class CVeskModuleMotion : public CVeskModuleMotionBase {};
// The blending motion module. So far only its clock: the current frame runs by the
// action step between the start clock and the length (the header's override while the
// motions are not loaded), wraps into the loop range or stops at the end, and reports
// the step in which the end was reached.
class CVeskModuleMotionInter : public CVeskModuleMotion {
public:
    float GetRate(std::uint32_t layer) const override;
    void ResetPlaySettings(std::uint32_t mode) override;
    void SetMotionByNumber(const fzgl::CMotionData2* motion, const std::uint8_t* header, float clock, float end,
                           bool loop) override;
    void StartInterpolatedMotion(const fzgl::CMotionData2* motion, const std::uint8_t* header, float blend,
                                 float step, float clock, float end) override;
    void StartInterpolatedMotionB(const fzgl::CMotionData2* motion, const std::uint8_t* header, float blendStart,
                                  float clock) override;
    void Advance(float step) override;
    bool IsAtFrame(float step) const override;
    bool IsInterpolating() const override { return m_blendLeft > 0.0f; }
    void SetFlagA(bool on) override { m_loop = on; }
    void SetPlayFlag(std::uint32_t bit, bool on) override;
    void SetLoopRange(float start, std::uint32_t kind) override;
    void ClearLoopRange() override { m_loopStart = -1.0f; }
    void SetSpeed(std::int32_t entry, float base) override {
        m_speedEntry = entry;
        m_speedBase = base;
    }
    void SetSpeedDefault() override { m_speedEntry = -1; }
    std::int32_t GetSpeedEntry() const override { return m_speedEntry; }

    float GetLength() const { return m_length; }
    float GetLoopStart() const { return m_loopStart; }
    std::uint32_t GetPlayFlags() const { return m_playFlags; }
    std::uint32_t GetPlayMode() const { return m_playMode; }
    bool IsLooping() const { return m_loop; }

private:
    void Place(const std::uint8_t* header, float clock, float end);

    float m_frame = 0.0f;
    float m_length = 0.0f;
    float m_loopStart = -1.0f;
    float m_blendLeft = 0.0f;
    float m_speedBase = 0.0f;
    std::int32_t m_speedEntry = -1;
    std::uint32_t m_playMode = 0;
    std::uint32_t m_playFlags = 0;
    bool m_loop = false;
    bool m_endedInStep = false;
};
class CVeskModuleMotionSimple : public CVeskModuleMotionBase {};
class CVeskModuleMotionSimpleInter : public CVeskModuleMotionSimple {};
class CVeskModuleMotionMobInstance : public CVeskModuleMotionBase {};
