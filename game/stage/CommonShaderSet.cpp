/*
 * Keeps one array of shader slots through its life: Setup builds them empty, Load fills them from
 * the archive package, Unload empties them and Term frees them. The methods that work on the array
 * test its pointer first, so before Setup or after Term they do nothing or answer false, zero or
 * null. One global instance is shared through GetCommonShaderSet.
 */
#include "game/stage/CommonShaderSet.h"

#include "engine/shader/Shader.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StagePatternMap.h"
#include "game/stage/StageShaderSlots.h"
#include "source/system/GraphicsLock.h"
#include "source/system/SystemHeap.h"

#include <new>

namespace {

CommonShaderSet* g_commonShaders = nullptr;

} // namespace

std::int32_t CommonShaderSet::SlotKind(std::uint32_t slot) {
    // The tree slots lie in pairs among the standard ones, so they are picked out before the test
    // below 34 takes the rest.
    if ((slot >= 16 && slot <= 17) || (slot >= 28 && slot <= 29) || (slot >= 32 && slot <= 33))
        return kStageShaderPbTree;
    if (slot < 34) return kStageShaderPbStandard;
    if (slot == 34) return kStageShaderStreamWater;
    if (slot == kOceanSlot) return kStageShaderOcean;
    if (slot == kHeightFogSlot) return kStageShaderHeightFog;
    return StageShaderSlot::kNoKind;
}

std::uint32_t CommonShaderSet::SlotShaderId(std::uint32_t slot) {
    // 92-95, then 98 onwards (96 and 97 are not the stage's); 34 the stream water's 128.
    if (slot < 4) return 92 + slot;
    // Slot 4 gives 98 and slot 33 gives 127, so the run ends just below the stream water's 128.
    if (slot < 34) return 98 + (slot - 4);
    if (slot == 34) return 128;
    return StageShaderSlot::kNoShaderId;
}

bool CommonShaderSet::Setup() {
    Term();
    void* block = SystemHeapAllocAligned(16, sizeof(StageShaderSlot) * kSlots);
    if (block == nullptr) return false;
    slots = static_cast<StageShaderSlot*>(block);
    // The heap block is raw memory, so each slot is constructed in place, and Term has to destroy
    // each by hand before it frees the block.
    for (std::uint32_t i = 0; i < kSlots; ++i) new (&slots[i]) StageShaderSlot;
    return true;
}

void CommonShaderSet::Term() {
    if (slots == nullptr) return;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        slots[i].Release();
        slots[i].~StageShaderSlot();
    }
    SystemHeapFree(slots);
    slots = nullptr;
}

bool CommonShaderSet::Load() {
    Unload();
    if (slots == nullptr) return false;
    CPackedContainer package;
    if (!package.LoadFile(0, kFileId)) return false;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        // Slots past the end of a short package get a null item of size 0, and Create decides
        // whether that is accepted.
        const bool held = i < package.GetCountHeld();
        // The shaders are made on the loading thread, their programs under the graphics lock.
        LockGraphics();
        const bool made = slots[i].Create(held ? package.GetItem(i) : nullptr, held ? package.GetItemSize(i) : 0,
                                          SlotKind(i), SlotShaderId(i));
        UnlockGraphics();
        // Tested only after the unlock, so a refused slot does not leave the graphics lock held.
        if (!made) return false;
    }
    return true;
}

void CommonShaderSet::Unload() {
    if (slots == nullptr) return;
    for (std::uint32_t i = 0; i < kSlots; ++i) slots[i].Release();
}

void CommonShaderSet::BindMaps(std::uint32_t view) {
    if (slots == nullptr) return;
    const StagePatternMap* pattern = GetStagePatternMap();
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        StageShaderSlot& slot = slots[i];
        if (pattern != nullptr && slot.shader != nullptr && slot.shader->FindAccessory("PatternMap") != nullptr)
            pattern->Bind(slot.shader, 1.0f, nullptr, 0);
        slot.BindEnvMap(view, 0);
    }
}

void CommonShaderSet::UnbindMaps() {
    if (slots == nullptr) return;
    for (std::uint32_t i = 0; i < kSlots; ++i) slots[i].UnbindMaps();
}

std::uint32_t CommonShaderSet::ApplyViewState(std::uint32_t view, ViewStateApplier apply) {
    std::uint32_t reached = 0;
    // Stops at the first gap: with slots 0 to 9 filled and 10 empty it answers 10 even if 11 is
    // filled, while CountShaders looks past gaps. A null apply only counts.
    for (std::uint32_t i = 0; slots != nullptr && i < kSlots && slots[i].shader != nullptr; ++i, ++reached)
        if (apply != nullptr) apply(view, slots[i].shader);
    return reached;
}

StageShaderSlot* CommonShaderSet::GetSlot(std::uint32_t slot) const {
    return slots != nullptr && slot < kSlots ? &slots[slot] : nullptr;
}

std::uint32_t CommonShaderSet::CountShaders() const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; slots != nullptr && i < kSlots; ++i) n += slots[i].shader != nullptr;
    return n;
}

bool CreateCommonShaderSet() {
    if (g_commonShaders == nullptr) g_commonShaders = new CommonShaderSet;
    return g_commonShaders != nullptr;
}

void DestroyCommonShaderSet() {
    // The struct declares no destructor that frees the slots, so Term must come before the delete.
    if (g_commonShaders != nullptr) g_commonShaders->Term();
    delete g_commonShaders;
    g_commonShaders = nullptr;
}

CommonShaderSet* GetCommonShaderSet() { return g_commonShaders; }
