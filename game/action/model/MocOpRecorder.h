#pragma once
// The recording side of the model-operation recorder as the motion modules see it:
// each call names one pose operation for the current model object. Operations carry
// holders and pointers, never copies, so what they name must outlive the pass.
#include <cstdint>

namespace fzgl {
class CMotionData2;
struct S_BONE_OPERATION;
} // namespace fzgl

// The address of a motion pointer (a motion entry's slot): a motion loaded or released
// later is seen at once.
using MotionHolder = const fzgl::CMotionData2* const*;
// The held motion when the holder, its pointer and the motion's reference count allow
// it to be used; null otherwise (the recording side writes nothing for it).
const fzgl::CMotionData2* UsableMotion(MotionHolder holder);

class IMocOpRecorder {
public:
    virtual ~IMocOpRecorder() = default;
    virtual void RecordApplyMotion(std::uint32_t layer, MotionHolder holder, float seconds) = 0;
    virtual void RecordApplyLinearInterpolateMotionOp(std::uint32_t layer, const std::uint8_t* modes,
                                                      MotionHolder holder, float seconds, float weight) = 0;
    virtual void RecordApplyLinearInterpolateMotion(std::uint32_t layer, MotionHolder holder, float seconds,
                                                    float weight) = 0;
    virtual void RecordApplyBoneOperationList(const fzgl::S_BONE_OPERATION* list, std::uint32_t count) = 0;
};
