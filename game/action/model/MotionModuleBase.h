#pragma once
// The base of an actor's motion modules: what the actor's model plays and how its root
// moves the actor, held as motion holders so that a motion loaded or released later is
// seen at once. The base plays nothing; the playing classes override the operations in
// this order. Frames are sixtieths of a second; the workers get seconds.
#include "engine/math/MathTypes.h"
#include "engine/model/ModelObject.h"
#include "game/action/model/MocOpRecorder.h"

#include <cstdint>

class CVeskModuleStatusBase;
class CVeskModulePositionBase;
class CVeskModuleModelBase;
struct CVeskBoneOperationRing;

constexpr float kMotionSecondsPerFrame = 0.016666668f;
// Actor kinds up to this one are units.
constexpr std::int32_t kLastUnitActorKind = 23;

inline bool IsMotionUsable(MotionHolder holder) { return UsableMotion(holder) != nullptr; }
// The length L in frames of the held motion; 0 when it cannot be used or has no frames.
float GetHolderLength(MotionHolder holder);

// Motion flag bits.
namespace motionflag {
constexpr std::uint32_t kRootInPlace = 0;
constexpr std::uint32_t kRootHeightScaling = 1;
constexpr std::uint32_t kKeepPosition = 2;
constexpr std::uint32_t kNoEyeTrace = 3;
constexpr std::uint32_t kNoBlink = 4;
constexpr std::uint32_t kRootTranslationOff = 5;
constexpr std::uint32_t kIgnoreModelScale = 6;
} // namespace motionflag

// A bone operation waiting for the next flush: the value it names, its kind and joint.
struct SPendingBoneOperation {
    const Vector4* value = nullptr;
    std::uint8_t kind = 0;
    std::uint8_t joint = 0;
};

class CVeskModuleMotionBase {
public:
    static constexpr std::uint32_t kPendingOperations = 10;

    virtual ~CVeskModuleMotionBase() = default;
    virtual void Init() {}
    virtual void Term();
    virtual void CopyMotionTo(CVeskModuleMotionBase* /*other*/) {}
    virtual void Reset();
    virtual void SetCrossReferenceFrame(float /*frame*/) {}
    virtual void ApplyToPosition(CVeskModulePositionBase* /*position*/) {}
    virtual void RecordPose(IMocOpRecorder* /*recorder*/, std::uint32_t /*layer*/) {}
    virtual void RecordSubMotion(IMocOpRecorder* /*recorder*/, std::uint32_t /*layer*/) {}
    // Moves the motion on by the step; true when the end was reached.
    virtual bool Advance(float /*step*/) { return true; }
    // Plays the holder's motion from the start frame to the end frame (-1: its own
    // length; the node record's length wins); the hook is called first when asked.
    virtual void PlayMotion(MotionHolder /*holder*/, const std::uint8_t* /*node*/, float /*start*/, float /*end*/,
                            bool /*callHook*/) {}
    virtual void SetMotion(MotionHolder /*holder*/, float /*frame*/, bool /*loop*/) {}
    virtual void SetSubMotion(MotionHolder /*holder*/, float /*weight*/) {}
    virtual void FadeSubMotion(MotionHolder /*holder*/, float /*frames*/) {}
    virtual void SetInterpolation(MotionHolder /*holder*/, float /*frame*/, float /*weight*/) {}
    virtual void StartInterpolatedMotion(MotionHolder /*holder*/, const std::uint8_t* /*node*/, float /*frames*/,
                                         float /*elapsed*/, float /*start*/, float /*end*/) {}
    virtual void StartCrossMotion(MotionHolder /*holder*/, const std::uint8_t* /*node*/, float /*start*/,
                                  float /*end*/) {}
    virtual bool IsInterpolating() const { return false; }
    virtual bool IsCrossMotion() const { return false; }
    virtual void SetFrame(float /*frame*/) {}
    virtual float GetFrame(bool /*blendAdjusted*/) const { return 0.0f; }
    virtual float GetStartFrame() const { return 1.0f; }
    virtual float GetEndFrame() const { return 1.0f; }
    virtual float GetInterpolationWeight() const { return 0.0f; }
    virtual MotionHolder GetMotion() const { return nullptr; }
    virtual MotionHolder GetSubMotion() const { return nullptr; }
    virtual void SetRootHeightScaling(bool /*on*/) {}
    virtual void SetKeepPosition(bool /*on*/) {}
    virtual void SetRootTranslationOff(bool /*on*/) {}
    virtual bool HasReachedEnd(float /*step*/) const { return false; }
    virtual void StopSubMotionFade() {}
    virtual void SampleRootTranslation(Vector4* out, MotionHolder /*holder*/, float /*frame*/) const {
        *out = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    virtual void SampleJoint(Quaternion* rotation, Vector4* translation, MotionHolder /*holder*/, float /*frame*/,
                             std::uint32_t /*jointId*/) const {
        *rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
        *translation = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    virtual void SampleRootHeight(float* out, MotionHolder /*holder*/, float /*frame*/) const { *out = 0.0f; }
    virtual void FlushBoneOperations(CVeskBoneOperationRing* ring);
    virtual void AddBoneOperations(CVeskBoneOperationRing* /*ring*/) {}
    virtual void StartBoneDirTrace(std::int32_t /*jointId*/, std::int32_t /*speedKind*/) {}
    virtual void ReleaseBoneDirTrace() {}
    virtual void StartDamageBlink() {}

    // The flag bits the action modules write directly (root in place, no eye trace, no
    // blinking, model scale ignored); the setters above own bits 1, 2 and 5.
    void SetFlagBit(std::uint32_t bit, bool on) {
        const std::uint32_t mask = 1u << bit;
        m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    }
    bool TestFlagBit(std::uint32_t bit) const { return ((m_flags >> bit) & 1u) != 0; }
    // (0, 1, 0, 1) with the root in place, (0, 0, 0, 1) with its translation off, else
    // all ones.
    Vector4 GetRootMask() const;
    // The actor's model module through the status link; null without one.
    CVeskModuleModelBase* GetModelModule() const;
    // The actor kind through the status link; -1 without one.
    std::int32_t GetActorKind() const;
    // The pending references in use: the leading ones that are set.
    std::uint32_t CountMotionEntries() const {
        std::uint32_t n = 0;
        while (n < kPendingOperations && m_pending[n].value != nullptr) ++n;
        return n;
    }

    CVeskModuleStatusBase* m_status = nullptr;
    fzgl::S_BONE_OPERATION m_rootRotationEntry{0, 0, nullptr};
    Vector4 m_rootRotationValue = {0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t m_flags = 0;
    SPendingBoneOperation m_pending[kPendingOperations] = {};

protected:
    // The root displacement masked by the flags and, unless bit 6, scaled by the model.
    void ScaleRootDisplacement(Vector4* d) const;
    // Writes the displaced root into the position module: the root in the frame of its
    // rotation angles and base position, the stored height clamped to [0, 30000].
    void PlaceByRootDisplacement(CVeskModulePositionBase* position, Vector4 d) const;
    // The keep-position step: the base position stays where the module put it.
    static void KeepBasePosition(CVeskModulePositionBase* position);
};

void ResetRootRotationEntry(CVeskModuleMotionBase* module);
void ClearPendingBoneOperations(CVeskModuleMotionBase* module);
bool IsRootTranslationSuppressed(const CVeskModuleMotionBase* module);
// Adds and flushes the module's bone operations and records them, while the ring has
// room; a full ring records nothing.
void RecordMotionBoneOperations(CVeskModuleMotionBase* module, IMocOpRecorder* recorder,
                                CVeskBoneOperationRing* ring);
// Turns a unit's root joint towards the actor's direction while a quarter or half turn
// motion plays (node flag bits 17-19 of the record and of the second one).
void UpdateTurnRootRotation(CVeskModuleMotionBase* module, const std::uint8_t* node, CVeskModuleStatusBase* status,
                            CVeskModuleModelBase* model, CVeskModulePositionBase* position,
                            const std::uint8_t* secondNode, MotionHolder holder);
