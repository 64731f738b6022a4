/*
 * Chooses where an actor's model comes from, looks up its data and holds the pooled object made
 * from it. ChooseSource turns the status module's ids into m_modelSource, ResolveModelData turns
 * the source into m_modelData, and CreateModelObject sets up an object with that data.
 * ReleaseModelObjects drops the objects and the data but keeps the source, so the model can be
 * made again. The removed-model actor flag stops both the lookup and the creation.
 */
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/data/ModelResourceFixData.h"

namespace {

constexpr std::int32_t kLastTableResource = 1999, kLastVariant = 47, kLastWeapon = 399, kLastItem = 99;
// Added to the ids these give separate ranges: weapons 0 to 399 become 700 to 1099, items 0 to 99
// become 1100 to 1199. Raising kLastWeapon would run into the items.
constexpr std::int32_t kWeaponModelBase = 700, kItemModelBase = 1100;

// With choice 1, value 0 is inactive while 1 and 2 are active. The 0xFFFFFFFF that Term stores is
// above 2 and so inactive at any choice.
bool ActiveAt(std::uint32_t value, std::uint32_t skeletonChoice) { return value <= 2 && skeletonChoice <= value; }

} // namespace

void CVeskModuleModel::Init() {
    CVeskModuleModelCommon::Init();
    m_modelSource = -1;
    // The result can be ignored: with the source still at -1, ResolveModelData tries again.
    ChooseSource();
}

// The source by the status module's ids; an actor whose status answers no ids yet at
// Init settles it at the first frame that does.
bool CVeskModuleModel::ChooseSource() {
    if (m_status == nullptr) return false;
    const std::int32_t r = m_status->GetModelResourceId(), w = m_status->GetWeaponModelId(),
                       t = m_status->GetItemModelId(), v = m_status->GetModelVariant();
    const auto scale = static_cast<std::uint16_t>(m_status->GetScalePercent());
    // The first match wins. A resource id in range with a variant of 48 or more fails here and
    // goes on to the weapon and item ids.
    if (r >= 0 && r <= kLastTableResource && v <= kLastVariant) {
        // The resource's model type: every model this far has one skeleton level.
        m_modelSource = 0;
    } else if (w >= 0 && w <= kLastWeapon) {
        m_modelSource = 3;
    } else if (t >= 0 && t <= kLastItem) {
        // No weapon (its id past 399, or none at all: -1) and an item model: the drops.
        m_modelSource = 4;
    } else {
        return false;
    }
    m_bodyScalePercent = scale;
    m_resourceValueA = m_resourceValueB = 0;
    if (m_modelSource < 3) m_modelFlags |= kFlagBlendingPalette;
    m_skeletonChoice = 0;
    m_far = 0;
    // ResolveModelData calls back into ChooseSource while the source is negative. The source is
    // set above, so the two do not call each other without end.
    if ((m_actorFlags & kActorRemovedModel) == 0) ResolveModelData();
    return true;
}

void CVeskModuleModel::Term() {
    CVeskModuleModelCommon::Term();
    m_resourceValueA = m_resourceValueB = 0xFFFFFFFFu;
    m_modelSource = -1;
}

void CVeskModuleModel::ResolveModelData() {
    if ((m_actorFlags & kActorRemovedModel) != 0) {
        m_modelData = nullptr;
        return;
    }
    // While objects exist the data stays as it is, since they were set up from it.
    if (HasModelObjects() || m_status == nullptr) return;
    if (m_modelSource < 0 && !ChooseSource()) return;
    CVeskResourceManagerSet* set = GetResourceManagerSet();
    if (set == nullptr) return;
    switch (m_modelSource) {
    case 0: {
        const std::int32_t r = m_status->GetModelResourceId();
        // The id is asked for again here and may differ from the one the source was chosen by,
        // hence the second range check.
        m_modelData = r >= 0 && r <= kLastTableResource ? set->FindModel(GetFirstRegistrationId(r)) : nullptr;
        break;
    }
    case 3: m_modelData = set->FindModel(m_status->GetWeaponModelId() + kWeaponModelBase); break;
    case 4: m_modelData = set->FindModel(m_status->GetItemModelId() + kItemModelBase); break;
    default: m_modelData = nullptr; break;
    }
}

void CVeskModuleModel::CreateModelObject() {
    if ((m_actorFlags & kActorRemovedModel) != 0) return;
    ResolveModelData();
    CVeskModelSystem* system = GetModelSystem();
    // An existing main object ends the call here, so a repeated call takes no second object from
    // the pool.
    if (m_modelData == nullptr || system == nullptr || m_mainObject != nullptr) return;
    m_mainObject = system->AcquireMainModelObject();
    // An empty pool leaves the actor without a model this frame.
    if (m_mainObject == nullptr) return;
    m_mainObject->Setup(m_modelData);
    // Set after the object has been acquired and set up; an early return above leaves the flags
    // alone, so a later call can try again.
    m_modelFlags |= kFlagObjectsExist | kFlagFirstHierarchy;
}

void CVeskModuleModel::ReleaseModelObjects() {
    // Effects come off while the main object is still held; below it goes back to the pool.
    if (m_mainObject != nullptr) DetachEffects();
    CVeskModelSystem* system = GetModelSystem();
    if (system != nullptr) {
        system->ReleaseMainModelObject(m_mainObject);
        system->ReleaseMainModelObject(m_secondaryObject);
    }
    m_mainObject = m_secondaryObject = nullptr;
    m_modelData = nullptr;
    m_modelFlags &= ~(kFlagObjectsExist | kFlagCreatedOnDraw | kFlagBlendingPalette);
}

void CVeskModuleModel::ChooseActiveModels() {
    // After ChooseSource both values and the choice are 0, so both marks become 1. They compare
    // numbers and do not tell whether a secondary object exists.
    m_mainActive = ActiveAt(m_resourceValueA, m_skeletonChoice) ? 1 : 0;
    m_secondaryActive = ActiveAt(m_resourceValueB, m_skeletonChoice) ? 1 : 0;
}
