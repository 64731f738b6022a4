/*
 * Lends a fixed pool of cloth model objects to the placed objects that need one, keyed by the
 * object's index in the caller's array; a slotId of -1 marks a free slot. Start empties the pool
 * and decides by model and flags which objects are cloth, and Step then releases, assigns and
 * steps slots from those flags. Because a slot remembers only an index, the array must keep its
 * order between Start and the Steps that follow. The two atomic figures are updated at the end of
 * a Step that moved some cloth.
 */
#include "game/stage/StageClothSlots.h"

#include "engine/cloth/ClothObjectSet.h"
#include "engine/math/MathVector.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"

#include <cmath>

namespace {

// A non-null result implies a non-null *entryOut, which Start relies on. The reverse does not
// hold: an entry without a model still comes back through entryOut.
fzgl::CModelData* ObjectModel(const SStageObject& object, const CStageResourceManager* resources,
                              const StageModelEntry** entryOut) {
    *entryOut = nullptr;
    if (resources == nullptr || object.modelIndices[0] < 0) return nullptr;
    const StageModelEntry* entry = resources->GetGroupModel(0, object.modelIndices[0]);
    *entryOut = entry;
    return entry != nullptr ? entry->model : nullptr;
}

// A cloth object with its model, shown: the ones that hold a slot and step.
bool IsShownCloth(const SStageObject& object) {
    // One masked compare covers three conditions: the cloth bit must be set and both the hidden
    // and no-model bits clear.
    return (object.flags & (SStageObject::kHidden | SStageObject::kNoModel | SStageObject::kCloth)) ==
           SStageObject::kCloth;
}

} // namespace

void CStageClothSlots::ReleaseAll() {
    for (CStageClothModelObject& slot : m_slots)
        if (slot.slotId != -1) slot.ReleaseResources();
}

void CStageClothSlots::Start(SStageObject* objects, std::uint32_t count, const CStageResourceManager* resources) {
    ReleaseAll();
    m_steppedUpdates.store(0, std::memory_order_relaxed);
    m_strongestWind.store(0.0f, std::memory_order_relaxed);
    for (std::uint32_t o = 0; o < count && objects != nullptr; ++o) {
        SStageObject& object = objects[o];
        const StageModelEntry* entry = nullptr;
        const bool cloth = ObjectModel(object, resources, &entry) != nullptr && entry->TestFlagBit0() &&
                           (object.flags & SStageObject::kWater) == 0;
        // Clearing in the other branch matters too, since a flag left from earlier would make Step
        // look for a slot. Start also gives objects that Step dropped another chance.
        if (cloth) object.flags |= SStageObject::kCloth;
        else object.flags &= ~SStageObject::kCloth;
    }
}

const CStageClothModelObject* CStageClothSlots::FindSlot(std::int32_t object) const {
    // Without this test, -1 would match the first free slot and return it as if it were in use.
    if (object < 0) return nullptr;
    for (const CStageClothModelObject& slot : m_slots)
        if (slot.slotId == object) return &slot;
    return nullptr;
}

CStageClothModelObject* CStageClothSlots::FindSlot(std::int32_t object) {
    return const_cast<CStageClothModelObject*>(static_cast<const CStageClothSlots*>(this)->FindSlot(object));
}

std::uint32_t CStageClothSlots::GetSlotsInUse() const {
    std::uint32_t used = 0;
    for (const CStageClothModelObject& slot : m_slots) used += slot.slotId != -1 ? 1u : 0u;
    return used;
}

void CStageClothSlots::Step(SStageObject* objects, std::uint32_t count, const CStageResourceManager* resources,
                            const Vector4& wind, float dt) {
    // A NaN, infinite or negative step becomes zero, so the cloth is still posed at its object's
    // matrix but no time passes.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    // Slots of objects gone or hidden go first, so that their places are free below.
    for (CStageClothModelObject& slot : m_slots) {
        if (slot.slotId == -1) continue;
        const auto index = static_cast<std::uint32_t>(slot.slotId);
        if (objects == nullptr || index >= count || !IsShownCloth(objects[index])) slot.ReleaseResources();
    }
    bool stepped = false;
    for (std::uint32_t o = 0; o < count && objects != nullptr; ++o) {
        SStageObject& object = objects[o];
        if (!IsShownCloth(object)) continue;
        CStageClothModelObject* slot = FindSlot(static_cast<std::int32_t>(o));
        if (slot == nullptr) {
            const StageModelEntry* entry = nullptr;
            fzgl::CModelData* model = ObjectModel(object, resources, &entry);
            for (CStageClothModelObject& free : m_slots)
                if (free.slotId == -1) {
                    slot = &free;
                    break;
                }
            // With the pool full the object keeps its cloth flag and asks again on the next Step,
            // so it gets a slot once another object lets go.
            if (slot == nullptr) continue;
            // Dropping the flag stops a failed build from being repeated on each Step; it stays
            // off until Start judges the model again.
            if (!slot->Setup(static_cast<std::int32_t>(o), nullptr, model) || slot->GetClothObjectSet() == nullptr) {
                slot->ReleaseResources();
                object.flags &= ~SStageObject::kCloth;
                continue;
            }
        }
        slot->StepCloth(object.worldMatrix, wind, dt);
        stepped = true;
    }
    if (!stepped) return;
    m_steppedUpdates.fetch_add(1, std::memory_order_relaxed);
    const float strength = Vector3Length(&wind);
    // The load and the store are separate operations, so the maximum holds only while a single
    // thread steps. A wind of non-finite length is left out.
    if (std::isfinite(strength) && strength > m_strongestWind.load(std::memory_order_relaxed))
        m_strongestWind.store(strength, std::memory_order_relaxed);
}
