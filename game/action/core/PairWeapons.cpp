#include "game/action/core/PairWeaponClasses.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/MonsterFixData.h"

namespace {

constexpr std::uint64_t kWeaponHeldByPair = 0x800 | 0x1000;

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

std::uint8_t VariantByte(const CBukataData& record, std::int32_t variant, bool column) {
    if (variant < 0 || variant > 3) return 255;
    const auto entry = static_cast<std::uint32_t>(variant);
    return column ? record.GetKey(entry) : record.GetPartId(entry);
}

std::int32_t BearerWeaponEntry(const CVeskDataBase* bearer, std::int32_t index) {
    const CVeskModuleStatusBase* status = const_cast<CVeskDataBase*>(bearer)->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    if (kind < 0 || kind > 33) return -1;
    return static_cast<const CVeskModuleStatusUnitCommon*>(status)->GetWeaponValueAt(index);
}

} // namespace

std::uint8_t CVeskPairLv1AttachWeapon::GetBukataId() const {
    return m_attach != nullptr && m_weaponIndex >= 0 && m_weaponIndex <= 1 ? m_attach[m_weaponIndex] : 255;
}

std::int32_t CVeskPairLv1AttachWeapon::GetPartValue() const {
    const CBukataData* record = WeaponBukataRecord(GetBukataId());
    const CBukataPartsData* parts = record != nullptr ? WeaponPartsRecord(VariantByte(*record, m_variant, false)) : nullptr;
    return parts != nullptr ? parts->kind : 0;
}

bool CVeskPairLv1AttachWeapon::MatchesBukataColumn(std::int32_t value) const {
    const CBukataData* record = WeaponBukataRecord(GetBukataId());
    return record != nullptr && VariantByte(*record, m_variant, true) == value;
}

const std::uint8_t* CVeskPairLv1AttachWeapon::GetAttachEntry() const {
    if (m_attach == nullptr || m_weaponIndex < 0 || m_weaponIndex > 1) return nullptr;
    return m_attach + 14 + 8 * m_weaponIndex;
}

void CVeskPairLv1AttachWeapon::SetAttachment(const void* object, std::int8_t a, std::int8_t b) {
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
    if (kind >= 39 && kind <= 46) {
        auto* weapon = static_cast<CVeskModuleStatusWeaponCommon*>(status);
        weapon->m_bukataId = id;
        weapon->m_weaponFixId = BearerWeaponEntry(m_first, m_weaponIndex);
        // The entry the weapon's own set-up finds its part and model by.
        weapon->m_bukataEntry = m_variant;
        weapon->m_attachId = parts->kind;
        weapon->SetOwner(m_first);
    }
    m_second->Init();
    status->SetState(kWeaponHeldByPair);
    CVeskModuleActionBase* action = m_second->GetActionModule();
    action->m_previousStep = action->m_actionStep;
    action->m_actionStep = m_first->GetActionModule()->m_actionStep;
}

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
    model->SetAlpha(1.0f);
    const CBukataData* record = WeaponBukataRecord(GetBukataId());
    const std::uint8_t column = record != nullptr ? VariantByte(*record, m_variant, true) : 255;
    // Hold-record bytes 11 and 12: the column the alpha applies to, the alpha in tenths.
    if (m_attach != nullptr && m_attach[9] != 255 && m_attach[10] != 10 && m_attach[9] == column) {
        model->SetAlpha(static_cast<float>(m_attach[10]) / 10.0f);
    }
    if ((m_first->GetActionModule()->m_stateFlags & (std::uint64_t{1} << 40)) != 0) {
        model->SetFlag14();
        model->SetFlag15();
        model->SetFlag16();
    }
}

void CVeskPairLv1AttachWeapon::UpdateAfterModelTransform() {
    if (!m_second->IsInitialized()) return;
    const bool attached = (m_flags & kModelAttached) != 0;
    if (pairs::FollowParentModel(m_first->GetModelModule(), m_second->GetModelModule(), GetPartValue(), attached)) {
        m_flags |= kModelAttached;
    } else {
        m_flags &= ~kModelAttached;
    }
}

void CVeskPairLv1AttachWeapon::UpdatePose() {
    if (!m_second->IsInitialized()) return;
    CVeskModuleStatusBase::CopyLinkedStateBits(*m_first->GetStatusModule(), *m_second->GetStatusModule());
}
