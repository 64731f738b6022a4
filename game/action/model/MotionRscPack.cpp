/*
 * Builds motions from file bytes with one allocator pointer shared by every pack, and drops the
 * pack's reference when a motion is destroyed.
 */
#include "game/action/model/MotionRscPack.h"

#include "engine/model/MotionData.h"
#include "game/action/model/ModelRscManagers.h"

#include <atomic>

namespace {
std::atomic<fzgl::IMemoryAllocator*> g_motionAllocator{nullptr};
} // namespace

// The release store pairs with the acquire load in Create, so a building thread sees what was
// written to the allocator before this call.
void SetCurrentMotionAllocator(fzgl::IMemoryAllocator* allocator) {
    g_motionAllocator.store(allocator, std::memory_order_release);
}

// Done here because virtual calls from the base destructor no longer reach this class's Destroy.
CVeskMotionRscPack::~CVeskMotionRscPack() { ReleaseAll(); }

bool CVeskMotionRscPack::Initialize(std::uint32_t capacity) { return capacity != 0 && InitializeList(capacity); }

fzgl::CMotionData2* CVeskMotionRscPack::Create(void* data, std::uint32_t size, std::int32_t, std::int32_t) {
    if (data == nullptr) return nullptr;
    return CreateMotionFromMemory(data, size, g_motionAllocator.load(std::memory_order_acquire));
}

void CVeskMotionRscPack::Destroy(fzgl::CMotionData2* motion, std::int32_t) {
    if (motion != nullptr) (void)fzgl::ReleaseRefLocked(motion);
}

// Ids are signed: 0x80000000 and above would turn negative, so they give null.
const fzgl::CMotionData2* CVeskMotionRscPack::GetMotion(std::uint32_t number) const {
    return number <= 0x7FFFFFFFu ? FindBuilt(static_cast<std::int32_t>(number)) : nullptr;
}

void CVeskMotionRscPack::ReleaseAll() {
    for (std::uint32_t i = 0; i < GetCapacity() && GetCount() > 0; ++i) {
        const SVeskRscEntry* entry = GetEntry(i);
        if (entry->id >= 0) Release(entry->id);
    }
}
