// The weapons a unit carries: one kind-0 pair per weapon part of its equipment's two
// weapon sets, each pair making a weapon actor of kind 41 with the id it carries.
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StatusUnit.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/MonsterFixData.h"

namespace {

// The part's model id; above 399 when the part has none for this actor.
std::int32_t WeaponPartModel(const CVeskModuleStatusUnitCommon& status, const CBukataPartsData& part,
                             std::int32_t slot) {
    // A part with this flag takes its model from the wearer's unit key and ignores the weapon
    // value and equipment entry read below. Kind 0xFF, an id of 0x8000 or above and a failed
    // lookup all give 400, which the caller's test against 399 turns into no weapon.
    if ((part.flags & CBukataPartsData::kWearerModel) != 0) {
        const CUnitKey& key = status.m_unitKey;
        std::int32_t model = 400;
        if (key.kind == 0xFF || static_cast<std::int16_t>(key.id) < 0) return 400;
        return GetActionWorld().GetUnitWeaponModel(key, &model) ? model : 400;
    }
    const std::int32_t weapon = status.GetWeaponValueAt(slot);
    const std::int32_t entry = status.GetEquipmentEntryAt(slot);
    // modelIndex is checked here because it indexes modelIds further down; 3 is the last index let
    // through.
    if (weapon < 0 || weapon > 199 || entry < 0 || entry > 19 || part.modelIndex > 3) return 400;
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    const CWeaponFixData* record = weapons != nullptr ? weapons->GetById(weapon) : nullptr;
    if (record == nullptr || record->id > 199) return 400;
    return record->modelIds[part.modelIndex];
}

// 255 means no set, both as the id asked for and as the id inside the row found. Either gives
// null, so callers have one pointer to test.
const CBukataData* WeaponSet(std::uint8_t setId) {
    const CAllBukataData* sets = CAllBukataData::GetInstance();
    const CBukataData* set = setId != 255 && sets != nullptr ? sets->GetById(setId) : nullptr;
    return set != nullptr && set->id != 255 ? set : nullptr;
}

} // namespace

void RequestWeaponAttachments(CVeskDataBase* actor, const std::uint8_t* equipment) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr || equipment == nullptr) return;
    CVeskModuleStatusBase* base = actor->GetStatusModule();
    const std::uint32_t job = static_cast<std::uint32_t>(base->GetJobIndex());
    // Removal is queued ahead of the creates and ahead of the kind test, so an actor outside kinds
    // 0 to 33 still has it queued but gets no new pairs.
    system->m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(base->GetId()), 0, job);
    const std::int32_t kind = base->GetKind();
    // The static_cast below has no check of its own and relies on this range.
    if (kind < 0 || kind > 33) return;
    const auto& status = *static_cast<const CVeskModuleStatusUnitCommon*>(base);
    const CAllBukataPartsData* parts = CAllBukataPartsData::GetInstance();
    for (std::uint8_t slot = 0; slot < 2; ++slot) {
        const CBukataData* set = WeaponSet(equipment[slot]);
        if (set == nullptr || parts == nullptr) continue;
        for (std::uint8_t j = 0; j < CBukataData::kEntries; ++j) {
            if (set->GetPartId(j) == 255) continue;
            const CBukataPartsData* part = parts->GetById(set->GetPartId(j));
            if (part == nullptr || part->id == 255) continue;
            if (WeaponPartModel(status, *part, slot) > 399) continue;
            PairCreateRequest request(0, system->m_actors.MakeHandle(actor));
            // The pair reads its weapon entry from the equipment record it is attached to.
            request.attachObject = equipment;
            // For the third part of the second set the pair carries byteA 1 and byteB 2.
            request.byteA = static_cast<std::int8_t>(slot);
            request.byteB = static_cast<std::int8_t>(j);
            request.createdActorKind = 41;
            // The id is taken last, once the part is known to have a model, so skipped parts never
            // hold one. A negative id means none was given and must not be released.
            const std::int32_t id = system->m_actors.AllocateActorId(41);
            request.createdActorId = static_cast<std::int16_t>(id);
            // A full list gives the weapon id back: nothing else would.
            if (!system->m_pairs.QueueCreateRequest(request, job) && id >= 0) system->m_actors.ReleaseActorId(41, id);
        }
    }
}

// Walks the same sets as RequestWeaponAttachments but queues nothing: it rebinds pairs to the new
// record. Requests store the equipment pointer itself, so this has to run while the old record is
// still valid.
void RebindWeaponAttachments(CVeskDataBase* actor, const std::uint8_t* equipment) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr || equipment == nullptr) return;
    for (std::uint8_t slot = 0; slot < 2; ++slot) {
        const CBukataData* set = WeaponSet(equipment[slot]);
        if (set == nullptr) continue;
        for (std::uint8_t j = 0; j < CBukataData::kEntries; ++j) {
            if (set->GetPartId(j) == 255 || set->GetKey(j) == 255) continue;
            system->m_pairs.RebindAttachment(actor->GetStatusModule()->GetId(), j, equipment);
        }
    }
}
