#pragma once
// The stage's cloth: 64 long-lived cloth model objects, each lent to one placed object
// whose model carries cloth while the stage plays. The battle's step poses each at its
// object's place and steps its cloth in the stage's wind; the frame being recorded takes
// the sheets the step left. Fixed capacity: an object that finds no free slot draws as
// its model stands, unsimulated.
#include "engine/math/MathTypes.h"
#include "game/stage/StageModelObject.h"

#include <atomic>
#include <cstdint>

class CStageResourceManager;
struct SStageObject;

class CStageClothSlots {
public:
    static constexpr std::uint32_t kSlots = 64;

    // Every slot let go, then each object marked as cloth (object flag 16) exactly when
    // its model carries cloth: a stage's start.
    void Start(SStageObject* objects, std::uint32_t count, const CStageResourceManager* resources);
    // Every slot let go (the stage unloads or its draws are torn down).
    void ReleaseAll();
    // One update on the calling thread (the battle's step): each shown cloth object
    // keeps or takes a slot, is posed at its world matrix and stepped with `wind`; a
    // slot whose object is hidden lets go. A model whose cloth cannot be built stops
    // being a cloth object and draws as a regular one.
    void Step(SStageObject* objects, std::uint32_t count, const CStageResourceManager* resources, const Vector4& wind,
              float dt);
    // The slot of the object (its index), or null.
    const CStageClothModelObject* FindSlot(std::int32_t object) const;
    CStageClothModelObject* FindSlot(std::int32_t object);
    std::uint32_t GetSlotsInUse() const;
    // Updates that stepped at least one slot, since the stage's start.
    std::uint64_t GetSteppedUpdates() const { return m_steppedUpdates.load(std::memory_order_relaxed); }
    // The strongest wind those updates stepped in (cm/s).
    float GetStrongestWind() const { return m_strongestWind.load(std::memory_order_relaxed); }

private:
    CStageClothModelObject m_slots[kSlots];
    std::atomic<std::uint64_t> m_steppedUpdates{0};
    std::atomic<float> m_strongestWind{0.0f};
};
