/*
 * Ties a weapon actor to its bearer and drives it from the bearer's state. The attach object,
 * weapon index and variant stored by SetAttachment pick a weapon record and its part record, so
 * they must be in place before Init, which passes them to the weapon's status and then runs the
 * weapon's own Init. After that the per-frame passes carry values from bearer to weapon: action
 * step, motion, effects, model placement and state bits. Each of those passes returns at once
 * while the weapon is not initialised.
 */
#include "game/action/core/PairWeaponClasses.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/MotionModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/MonsterFixData.h"

namespace {

// Bits 11 and 12 of the weapon's state, set together by Init.
constexpr std::uint64_t kWeaponHeldByPair = 0x800 | 0x1000;

// 255 means "none" in two places: as the id asked for, where the table is not even fetched, and as
// the id inside the record found. Both end as null, so callers test one thing.
const CBukataData* WeaponBukataRecord(std::uint8_t id) {
    const CAllBukataData* table = id != 255 ? CAllBukataData::GetInstance() : nullptr;
    const CBukataData* record = table != nullptr ? table->GetById(id) : nullptr;
    return record != nullptr && record->id != 255 ? record : nullptr;
}

const CBukataPartsData* WeaponPartsRecord(std::uint8_t id) {
    const CAllBukataPartsData* table = id != 255 ? CAllBukataPartsData::GetInstance() : nullptr;
    const CBukataPartsData* record = table != nullptr ? table->GetById(id) : nullptr;
    return record != nullptr && record->id != 255 ? record : nullptr;
}

// The range test comes before the cast, because an unset variant of -1 would otherwise turn into a
// huge unsigned entry. 255 is the same "none" the record lookups turn into null.
std::uint8_t VariantByte(const CBukataData& record, std::int32_t variant, bool column) {
    if (variant < 0 || variant > 3) return 255;
    const auto entry = static_cast<std::uint32_t>(variant);
    return column ? record.GetKey(entry) : record.GetPartId(entry);
}

// The status is cast only for kinds 0 to 33; a bearer of another kind answers -1.
std::int32_t BearerWeaponEntry(const CVeskDataBase* bearer, std::int32_t index) {
    const CVeskModuleStatusBase* status = const_cast<CVeskDataBase*>(bearer)->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    if (kind < 0 || kind > 33) return -1;
    return static_cast<const CVeskModuleStatusUnitCommon*>(status)->GetWeaponValueAt(index);
}

// The node's weapon motion for the column value: slot 0's motion B, slot 1's motion C
// (slot 1 wins when both name it); -1 when neither slot names it.
std::int32_t WeaponMotionSlot(const CVeskMotionEntry& node, std::int32_t column) {
    // The bytes are read as signed, so 255 becomes -1 and matches no column from 0 to 3, the range
    // UpdateAfterMotion lets through.
    std::int32_t slot = -1;
    if (static_cast<std::int8_t>(node.blendB) == column) slot = 0;
    if (static_cast<std::int8_t>(node.blendC) == column) slot = 1;
    return slot;
}

// The slot's entry as a holder, so that a motion loaded later plays at once.
MotionHolder WeaponMotionOf(const CVeskMotionEntry& node, std::int32_t slot) {
    // Each slot but 0 answers motion C, so a slot of -1 must be sorted out by the caller first.
    return slot == 0 ? &node.motionB : &node.motionC;
}

// The weapons that take no effect events of their own, and the clones that hand none.
bool IsEffectlessWeaponKind(std::int32_t kind) { return kind == 20 || kind == 21 || (kind >= 36 && kind <= 38); }
bool IsCloneKind(std::int32_t kind) { return kind >= 25 && kind <= 33; }

} // namespace

std::uint8_t CVeskPairLv1AttachWeapon::GetBukataId() const {
    return m_attach != nullptr && m_weaponIndex >= 0 && m_weaponIndex <= 1 ? m_attach[m_weaponIndex] : 255;
}

// Follows a chain: weapon id from the attach object, weapon record, the variant's part id, part
// record. A break at any link answers 0, which a caller can't tell from a part whose kind is 0.
std::int32_t CVeskPairLv1AttachWeapon::GetPartValue() const {
    const CBukataData* record = WeaponBukataRecord(GetBukataId());
    const CBukataPartsData* parts = record != nullptr ? WeaponPartsRecord(VariantByte(*record, m_variant, false)) : nullptr;
    return parts != nullptr ? parts->kind : 0;
}

// With a record but no valid variant this matches the value 255; without a record it matches
// nothing.
bool CVeskPairLv1AttachWeapon::MatchesBukataColumn(std::int32_t value) const {
    const CBukataData* record = WeaponBukataRecord(GetBukataId());
    return record != nullptr && VariantByte(*record, m_variant, true) == value;
}

const std::uint8_t* CVeskPairLv1AttachWeapon::GetAttachEntry() const {
    if (m_attach == nullptr || m_weaponIndex < 0 || m_weaponIndex > 1) return nullptr;
    // The entries start at byte 14, so index 0 is at byte 14 and index 1 at byte 22.
    return m_attach + 14 + 8 * m_weaponIndex;
}

void CVeskPairLv1AttachWeapon::SetAttachment(const void* object, std::int8_t a, std::int8_t b) {
    // Only the pointer is kept, so the record must stay alive until Term clears it or another one
    // is set.
    m_attach = static_cast<const std::uint8_t*>(object);
    m_weaponIndex = a;
    m_variant = b;
}

void CVeskPairLv1AttachWeapon::Init() {
    const std::uint8_t id = GetBukataId();
    const CBukataData* record = WeaponBukataRecord(id);
    const CBukataPartsData* parts = record != nullptr ? WeaponPartsRecord(VariantByte(*record, m_variant, false)) : nullptr;
    // Missing records leave the weapon without its set-up: its modules never run Init.
    if (parts == nullptr) return;
    CVeskModuleStatusBase* status = m_second->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    // The weapon status cast holds only for these kinds. A second actor of another kind skips the
    // fields but is still initialised below.
    if (kind >= 39 && kind <= 46) {
        auto* weapon = static_cast<CVeskModuleStatusWeaponCommon*>(status);
        weapon->m_bukataId = id;
        weapon->m_weaponFixId = BearerWeaponEntry(m_first, m_weaponIndex);
        // The entry the weapon's own set-up finds its part and model by.
        weapon->m_bukataEntry = m_variant;
        weapon->m_columnValue = VariantByte(*record, m_variant, true);
        weapon->m_attachId = parts->kind;
        weapon->SetOwner(m_first);
    }
    // Must follow the fields above, since the weapon's own set-up looks up its part and model
    // through them.
    m_second->Init();
    status->SetState(kWeaponHeldByPair);
    CVeskModuleActionBase* action = m_second->GetActionModule();
    // The old step is saved before the bearer's replaces it; in the other order both fields would
    // hold the new step.
    action->m_previousStep = action->m_actionStep;
    action->m_actionStep = m_first->GetActionModule()->m_actionStep;
}

// Unlike the per-frame passes, this accepts a pair without a weapon actor. With the members reset,
// GetBukataId answers 255 and GetAttachEntry null again.
void CVeskPairLv1AttachWeapon::Term() {
    if (m_second != nullptr) pairs::RemovePairedActor(m_second);
    m_attach = nullptr;
    m_weaponIndex = -1;
    m_variant = -1;
}

void CVeskPairLv1AttachWeapon::Update() {
    if (!m_second->IsInitialized()) return;
    CVeskModuleActionBase* action = m_second->GetActionModule();
    action->m_previousStep = action->m_actionStep;
    action->m_actionStep = m_first->GetActionModule()->m_actionStep;
    CVeskModuleModelBase* model = m_second->GetModelModule();
    if (model == nullptr) return;
    // Alpha goes back to full on each pass, so a fade ends by itself once the record stops naming
    // this weapon's column.
    model->SetAlpha(1.0f);
    const CBukataData* record = WeaponBukataRecord(GetBukataId());
    const std::uint8_t column = record != nullptr ? VariantByte(*record, m_variant, true) : 255;
    // Hold-record bytes 11 and 12: the column the alpha applies to, the alpha in tenths.
    if (m_attach != nullptr && m_attach[9] != 255 && m_attach[10] != 10 && m_attach[9] == column) {
        // A byte of 4 gives 0.4. The value 10, which is full alpha, and the column 255 are ruled
        // out by the test above.
        model->SetAlpha(static_cast<float>(m_attach[10]) / 10.0f);
    }
    if ((m_first->GetActionModule()->m_stateFlags & (std::uint64_t{1} << 40)) != 0) {
        model->SetFlag14();
        model->SetFlag15();
        model->SetFlag16();
    }
}

void CVeskPairLv1AttachWeapon::UpdateAfterMotion() {
    if (!m_second->IsInitialized()) return;
    const std::int32_t kind = m_second->GetStatusModule()->GetKind();
    // Only these two kinds take their motion from the bearer's node. Both lie within 39 to 46, so
    // the weapon status cast below holds.
    if (kind != 41 && kind != 44) return;
    CVeskModuleMotionBase* motion = m_second->GetMotionModule();
    if (motion == nullptr) return;
    const std::int32_t column = static_cast<const CVeskModuleStatusWeaponCommon*>(m_second->GetStatusModule())->m_columnValue;
    CVeskModuleActionBase::SPairedMotionNodes nodes;
    const bool found = m_first->GetActionModule()->GetPairedMotionNodes(&nodes) && nodes.current != nullptr &&
                       nodes.current->nodeRecord != nullptr;
    // Byte 10 bit 0 of the node record: the node plays no weapon motion.
    const std::int32_t slot = found && (nodes.current->nodeRecord[10] & 1u) == 0 && column >= 0 && column <= 3
                                  ? WeaponMotionSlot(*nodes.current, column)
                                  : -1;
    // Reached when the bearer has no current node or node record, when the node bars weapon
    // motions, or when no slot names the column. Reset keeps the weapon from playing on with an
    // earlier node's motion.
    if (slot < 0) {
        motion->Reset();
        return;
    }
    const MotionHolder current = WeaponMotionOf(*nodes.current, slot);
    // A node change in progress blends from the previous node's weapon motion where the
    // bearer left it.
    constexpr std::uint64_t kNodeChanging = 0x10040000;
    if ((m_first->GetActionModule()->m_requestFlags & kNodeChanging) != 0 && nodes.previous != nullptr) {
        // The previous node may name the column in the other slot, so its slot is looked up
        // afresh. If it names none, or its motion is not loaded, the weapon starts the current
        // motion directly below.
        const std::int32_t before = WeaponMotionSlot(*nodes.previous, column);
        const MotionHolder previous = before >= 0 ? WeaponMotionOf(*nodes.previous, before) : nullptr;
        if (previous != nullptr && *previous != nullptr) {
            const CVeskModuleMotionBase* bearer = m_first->GetMotionModule();
            // The old motion is set first, at the frame where it was left, so that the
            // interpolation has a pose to start from. The bearer's own weight then keeps weapon
            // and bearer at the same point of the blend.
            motion->SetMotion(previous, nodes.leftAt, false);
            motion->SetInterpolation(current, nodes.startFrame,
                                     bearer != nullptr ? bearer->GetInterpolationWeight() : 0.0f);
            return;
        }
    }
    const CVeskModuleMotionBase* bearer = m_first->GetMotionModule();
    const float t = bearer != nullptr ? bearer->GetFrame(false) : 0.0f;
    // The weapon takes the bearer's frame on each pass and so can't drift from it; a negative
    // frame is raised to 0.
    motion->SetMotion(current, t > 0.0f ? t : 0.0f, false);
}

// Works in two steps: the bearer's pending events refresh or start entries on the weapon, then
// each running entry is ended or recoloured as the bearer says.
void CVeskPairLv1AttachWeapon::EndFrame() {
    if (!m_second->IsInitialized()) return;
    if (IsEffectlessWeaponKind(m_second->GetStatusModule()->GetKind()) ||
        IsCloneKind(m_first->GetStatusModule()->GetKind()) || TestStateFlags((1u << 1) | (1u << 2)) ||
        IsExhibitionRunning())
        return;
    auto* bearer = dynamic_cast<CVeskModuleEffectHuman*>(m_first->GetEffectModule());
    auto* weapon = dynamic_cast<CVeskModuleEffectWeapon*>(m_second->GetEffectModule());
    if (bearer == nullptr || weapon == nullptr) return;
    const std::int32_t attachId = m_second->GetStatusModule()->GetAttachId();
    const std::uint32_t n = bearer->CountPendingEvents();
    for (std::uint32_t i = 0; i < n && i < CVeskModuleEffectHuman::kEntries; ++i) {
        const std::int32_t index = bearer->GetPendingEvent(i);
        if (index < 0) break;
        SEffectEntry entry;
        SWeaponEvent event;
        if (!bearer->PrepareWeaponEvent(index, &entry, &event, attachId)) continue;
        bool keyed = false;
        for (const auto& key : event.keys) {
            // 0x7FFF in either half marks the key as unused.
            if (key[0] == 0x7FFF || key[1] == 0x7FFF) continue;
            // Set before the search, so an event with a usable key only refreshes entries that are
            // already there and never starts a new effect, even when the key is not found.
            keyed = true;
            const std::uint32_t at = weapon->FindKeyedEntry(key[0], key[1]);
            if (at >= CVeskModuleEffectWeapon::kEntries) continue;
            SEffectEntry& e = weapon->GetEntry(at);
            // Only these fields are copied; the entry keeps its handle, so the running effect goes
            // on.
            e.remaining = entry.remaining;
            e.ownerValue = entry.ownerValue;
            e.nodeId = entry.nodeId;
            e.stopAtOnce = entry.stopAtOnce;
            e.fresh = 1;
        }
        if (keyed) continue;
        SEffectEntry* free = weapon->GetFreeEntry();
        // With no free entry the event is dropped, but the loop goes on, as later keyed events
        // need none.
        if (free == nullptr) continue;
        *free = entry;
        weapon->PlayWeaponEvent(event.effectId, free, event);
        free->fresh = 1;
    }
    // The bearer decides when the weapon's effects end; the rest take its colour.
    for (std::uint32_t i = 0; i < CVeskModuleEffectWeapon::kEntries; ++i) {
        SEffectEntry& e = weapon->GetEntry(i);
        if (e.handle == nullptr) continue;
        // Entries touched in this pass still have fresh at 1 when the bearer is asked; it is
        // cleared only afterwards.
        if (bearer->HasEntryEnded(&e)) {
            // The effect is stopped while the entry still holds its handle, then the entry is
            // given up.
            weapon->StopEffect(e.handle, e.stopAtOnce != 0);
            e.Free();
        } else {
            e.fresh = 0;
            bearer->UpdateEntryColor(e.handle);
        }
    }
}

void CVeskPairLv1AttachWeapon::UpdateAfterModelTransform() {
    if (!m_second->IsInitialized()) return;
    const bool attached = (m_flags & kModelAttached) != 0;
    // The flag carries the last pass's result into the call and is then replaced by the new one.
    if (pairs::FollowParentModel(m_first->GetModelModule(), m_second->GetModelModule(), GetPartValue(), attached)) {
        m_flags |= kModelAttached;
    } else {
        m_flags &= ~kModelAttached;
    }
}

void CVeskPairLv1AttachWeapon::UpdatePose() {
    if (!m_second->IsInitialized()) return;
    CVeskModuleStatusBase::CopyLinkedStateBits(*m_first->GetStatusModule(), *m_second->GetStatusModule());
    pairs::CopyOwnerViewDistances(m_first, m_second);
}
