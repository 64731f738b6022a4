#include "game/render/RenderMath.h"

#include "source/system/FrameStep.h"

namespace {

constexpr std::uint32_t kHoldCountMask = 0xFu;
constexpr std::uint32_t kSavedStepShift = 4;

} // namespace

bool PushFrameStep(std::uint32_t* holder, std::uint32_t step) {
    if (holder == nullptr) return false;
    const std::uint32_t holds = *holder & kHoldCountMask;
    if (holds == kHoldCountMask) return false;
    if (holds == 0) *holder = GetBaseFrameStep() << kSavedStepShift;
    *holder = (*holder & ~kHoldCountMask) | (holds + 1);
    SetFrameStep(step);
    return true;
}

void PopFrameStep(std::uint32_t* holder, bool immediate) {
    if (holder == nullptr) return;
    const std::uint32_t holds = *holder & kHoldCountMask;
    if (holds == 0) return;
    *holder = (*holder & ~kHoldCountMask) | (holds - 1);
    if (holds - 1 > 0 && !immediate) return;
    SetFrameStep(*holder >> kSavedStepShift);
    *holder = 0;
}

std::uint32_t GetShaderParamRowCount(std::uint32_t typeCode) {
    switch (typeCode) {
    case 0:
    case 1:
        return 1;
    case 6:
    case 9:
    case 13:
    case 16:
        return 2;
    case 7:
    case 10:
    case 14:
    case 17:
        return 3;
    case 8:
    case 11:
    case 15:
    case 18:
        return 4;
    default:
        return 0;
    }
}

std::uint32_t ToCoordinatorKind(std::uint32_t kind) {
    switch (kind) {
    case 1:
    case 3:
        return 1;
    default:
        return 0;
    }
}
