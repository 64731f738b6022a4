// The exhibition's behaviour: its begin variants, the step, record and draw passes of
// its host, and the queries of the exhibition camera.
#include "game/main/ExhibitionManager.h"
#include "game/ui/menu/BagMenu.h"
#include "game/ui/menu/CollectionShowcase.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/plate/EquipBoards.h"

#include "game/app/exhibition/CharaExhibition.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/app/exhibition/ExhibitionServices.h"
#include "game/battle/BattleEnv.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/QuestFixData.h"

namespace {

constexpr std::uint8_t kExhibitionFamily = 0;
constexpr std::uint8_t kExhibitionMonster = 2;
constexpr std::uint8_t kExhibitionArms = 4;
constexpr std::uint8_t kExhibitionNoKind = 0xFF;
// Passed as the slot when there is no picture to show; it lies far above the work texture count,
// so the app's sprite service finds no texture and queues nothing.
constexpr std::uint32_t kExhibitionHidden = 0xFFFFFFFFu;
constexpr float kExhibitionPi = 3.14159265358979f;

// May be null, and so may its individual functions, which is why callers test both before a call.
const SExhibitionServices* ExhibitionHost() { return GetExhibitionServices(); }

// Without a host this answers false, so the loading and ending steps do not wait for a loader that
// is not there.
bool ExhibitionLoaderBusy() {
    const SExhibitionServices* s = ExhibitionHost();
    return s != nullptr && s->isLoaderBusy != nullptr && s->isLoaderBusy();
}

SExhibitionKey ExhibitionKeyOf(const CExhibitionManager::SubjectKey& k) { return {k.id, k.kind, k.partySlot}; }

// Rejects ids outside 0 to 199 before the table is asked, so -1 for "no weapon" simply gives null.
const CWeaponFixData* ExhibitionWeapon(std::int32_t id) {
    const CAllWeaponFixData* t = CAllWeaponFixData::GetInstance();
    return t != nullptr && id >= 0 && id < 200 ? t->GetById(id) : nullptr;
}

// The argument is a row of the memo table, not a monster id; the monster's id is read from the
// row.
const CMonsterMemoFixData* ExhibitionMemo(std::int32_t row) {
    const CAllMonsterMemoFixData* t = CAllMonsterMemoFixData::GetInstance();
    return t != nullptr && row >= 0 && row < t->GetCount() ? t->GetByIndex(row) : nullptr;
}

// The tables hold the exhibition values as unsigned words; they are signed.
float ExhibitionSigned(std::uint16_t word) { return static_cast<float>(static_cast<std::int16_t>(word)); }

void DrawExhibitionView(float x, float y, float halfWidth, float halfHeight, std::uint32_t view) {
    if (CExhibitionManager* manager = CExhibitionManager::GetInstance()) manager->DrawView(x, y, halfWidth, halfHeight, view);
}

// The bag's weapon model: one view of the weapon alone (mode 0, sub-kind 3).
class CBagExhibition final : public IBagShowcase {
public:
    bool IsActive() const override { return CExhibitionManager::IsActive(); }
    bool IsBusy() const override {
        const CExhibitionManager* m = CExhibitionManager::GetInstance();
        return m != nullptr && m->IsLoading();
    }
    // A missing manager counts as ended, so a caller waiting for the end is not left waiting once
    // the exhibition is destroyed.
    bool IsEnded() const override {
        const CExhibitionManager* m = CExhibitionManager::GetInstance();
        return m == nullptr || m->GetState() == 3;
    }
    // Has an effect only from the idle state. After an exhibition has ended in state 3, Reset must
    // come first or this request is ignored.
    void Begin(std::int32_t weaponId) override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->Begin(0, 3, weaponId, -1, -1);
    }
    void End() override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->End();
    }
    void Reset() override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->Reset();
    }
};
CBagExhibition g_bagExhibition;

} // namespace

namespace {
// The camp counters' model view drives the one exhibition through these.
CExhibitionManager* Exhibition() { return CExhibitionManager::GetInstance(); }
// The entries are matched by position, so their order must follow the fields of the ops type.
// Weapons and characters started here use mode 2, which draws view 1.
const ShopExhibitionOps kShopExhibition = {
    [](std::int32_t weaponId) {
        if (CExhibitionManager* e = Exhibition()) e->Begin(2, 3, weaponId, -1, 0);
    },
    [] {
        if (CExhibitionManager* e = Exhibition()) e->End();
    },
    [] {
        if (CExhibitionManager* e = Exhibition()) e->Reset();
    },
    [] { return Exhibition() != nullptr && Exhibition()->IsLoading(); },
    [] { return Exhibition() != nullptr && Exhibition()->GetMode() <= 2 ? static_cast<std::int32_t>(Exhibition()->GetMode()) : -1; },
    [] { return Exhibition() != nullptr ? Exhibition()->GetState() : -1; },
    [] {
        if (CExhibitionManager* e = Exhibition()) e->Update();
    },
    [](std::int32_t familyId, std::int32_t weaponId, std::int32_t slot) {
        CExhibitionManager* e = Exhibition();
        if (e == nullptr) return;
        // A negative weapon id means the character is shown without a named weapon; the slot is
        // then just kept as the caller's value and picks no paired equipment.
        if (weaponId >= 0) e->BeginCharacterWithWeapon(familyId, weaponId, slot);
        else e->BeginCharacter(familyId, slot);
    },
};
// The collection lists' models: a monster memo entry (kind 1) or a weapon (kind 3) in view 0.
const CollectionShowcaseOps kCollectionShowcase = {
    [](std::int32_t kind, std::int32_t id) {
        if (CExhibitionManager* e = Exhibition()) e->Begin(0, kind, id, -1, -1);
    },
    [] {
        if (CExhibitionManager* e = Exhibition()) e->End();
    },
    [] {
        if (CExhibitionManager* e = Exhibition()) e->Reset();
    },
    [] { return Exhibition() != nullptr && Exhibition()->IsLoading(); },
    [] { return Exhibition() != nullptr ? Exhibition()->GetMode() : 0xFFFFFFFFu; },
    [] { return Exhibition() != nullptr ? Exhibition()->GetState() : 3; },
};
} // namespace

// An existing manager is kept and reset rather than replaced. The hooks go in after the reset, so
// what they reach is an idle manager.
bool CExhibitionManager::Create() {
    if (GetInstance() == nullptr) SetInstance(new CExhibitionManager);
    CExhibitionManager* manager = GetInstance();
    if (manager == nullptr) return false;
    manager->Reset();
    SetExhibitionViewDrawer(DrawExhibitionView);
    SetBagShowcase(&g_bagExhibition);
    SetShopExhibitionOps(&kShopExhibition);
    InstallCharaExhibition(true);
    SetCollectionShowcaseOps(&kCollectionShowcase);
    return true;
}

void CExhibitionManager::Destroy() {
    CExhibitionManager* manager = GetInstance();
    if (manager == nullptr) return;
    // A mode above 2 makes Update, RecordViews and Draw return at once.
    manager->m_mode.store(0xFFFFFFFFu);
    // Withdrawn before it goes: the drawing thread's mode query then finds no manager.
    SetInstance(nullptr);
    // The hooks defined in this file look the manager up through GetInstance, so until they are
    // removed below they find null instead of the deleted object.
    delete manager;
    SetExhibitionViewDrawer(nullptr);
    SetBagShowcase(nullptr);
    SetShopExhibitionOps(nullptr);
    InstallCharaExhibition(false);
    SetCollectionShowcaseOps(nullptr);
    // Frees the views' draw objects and clears their recorded frames, so this must run on the main
    // thread with nothing recording any more.
    ReleaseExhibitionDraw();
}

void CExhibitionManager::ClearSubject() {
    m_subjectKey = {-1, kExhibitionNoKind, 0xFF};
    m_memoIndex = -1;
    m_weaponId = -1;
    for (std::int32_t& e : m_extraIds) e = -1;
}

// Puts the fields back to idle and releases nothing: actors and models that were asked for go
// through End and the ending steps first. State -1 is the one Begin accepts, and with both states
// equal Update sees no change to adopt.
void CExhibitionManager::Reset() {
    ClearSubject();
    m_mode = 0xFFFFFFFFu;
    m_state = -1;
    m_requestedState = -1;
}

// A shown buffer of -1 makes DrawView hide the picture until Draw has finished a new one.
void CExhibitionManager::ResetBuffers() {
    m_currentBuffer = 0;
    m_shownBuffer = -1;
}

// Mode 0 owns view 0, mode 1 owns both views and mode 2 owns view 1. The choice reads m_mode, so
// it must be set before the switch to the exhibition camera and still be set for the switch back.
void CExhibitionManager::SwitchModeViews(bool exhibition) {
    const SExhibitionServices* s = ExhibitionHost();
    if (s == nullptr || s->setViewCamera == nullptr) return;
    if (m_mode == 0 || m_mode == 1) s->setViewCamera(0, exhibition);
    if (m_mode == 1 || m_mode == 2) s->setViewCamera(1, exhibition);
}

void CExhibitionManager::BeginCharacterWithWeapon(std::int32_t id, std::int32_t model, std::int32_t index) {
    // Begin has the same guard, but it is needed here too: otherwise a refused call would still
    // overwrite the running exhibition's caller value below.
    if (m_state != -1) return;
    Begin(2, 0, id, model, index);
    // Stored after Begin, which sets this field to -1.
    m_callerValue = model;
}

void CExhibitionManager::BeginCharacter(std::int32_t id, std::int32_t value) {
    if (m_state != -1) return;
    // With no model named, no weapon is requested, just the unit type's own missing resources.
    Begin(2, 0, id, -1, -1);
    m_callerValue = value;
}

// Sets up a new exhibition and requests state 0, which the next Update adopts. The type says what
// id means: 0 a family member, 1 a memo row, 2 an arms id from 0 to 9, 3 a weapon, 4 to 6 one of
// the extra ids. In mode 2 types 0 and 3 select a subject; mode 1 ignores type and id.
void CExhibitionManager::Begin(std::int32_t mode, std::int32_t type, std::int32_t id, std::int32_t model, std::int32_t index) {
    if (m_state != -1 || mode < 0 || mode > 2) return;
    const SExhibitionServices* s = ExhibitionHost();
    if (mode != 2 && s != nullptr && s->syncRenderBuffers != nullptr) s->syncRenderBuffers();
    m_mode = static_cast<std::uint32_t>(mode);
    // Counts the draws in the showing state whose pictures are held back.
    m_warmUp = 2;
    // Makes the ending wait for an idle loader before it takes anything down, even when nothing
    // was spawned.
    m_waitingForLoader = 1;
    ResetBuffers();
    m_releaseDelay = m_unloadDelay = 0;
    m_spawnPending = m_spawned = m_released = 0;
    m_removeUnitType = m_rebindUnitType = 0;
    m_resourcesRequested = m_resourceWait = 0;
    // Ready unless a request below clears it; clearing it sends the loading state through one
    // round of StepDrawCounts.
    m_resourcesReady = 1;
    m_zoomControl = m_rotationControl = m_autoRotation = 0;
    m_removeActorPending = m_removeModelPending = 0;
    m_unitTypeResources = 0;
    m_equipmentModels[0] = m_equipmentModels[1] = -1;
    // -1 means no stage set-up is pending. A view number here holds StepLoading back until
    // StepDrawCounts has handled it.
    m_stageSetupView = -1;
    ClearSubject();
    m_callerValue = -1;

    // The two-view mode has no subject of its own, so it requests no resources and leaves no spawn
    // pending.
    if (mode == 1) {
        m_zoomControl = m_rotationControl = 1;
        SwitchModeViews(true);
        m_requestedState = 0;
        return;
    }
    if (mode == 2) {
        m_stageSetupView = 1;
        m_stageSetupFlags[0] = 1;
        m_stageSetupFlags[1] = 0;
        SwitchModeViews(true);
        if (type == 0) {
            m_autoRotation = 1;
            if (id >= 0 && id < 100) m_subjectKey = {static_cast<std::int16_t>(id), kExhibitionFamily, 1};
        }
        if (type == 3 && id >= 0 && id < 200) m_weaponId = id;
        if (HasUnitSubject()) {
            // The subject key must be set by now, because the request reads it to find the unit
            // type and its equipment.
            RequestUnitResources(false, model, index);
            m_spawnPending = 1;
            m_requestedState = 0;
            return;
        }
    } else {
        // A weapon shown alone gets no rotation control; the other types do.
        m_rotationControl = type != 3 ? 1 : 0;
        m_stageSetupView = 0;
        m_stageSetupFlags[0] = 1;
        m_stageSetupFlags[1] = 1;
        SwitchModeViews(true);
        if (type == 0 && id >= 0 && id < 100) {
            const CBattleEnv* env = CBattleEnv::GetInstance();
            // A scenario setup word of 0 selects party slot 1. Any other word, or no battle
            // environment, gives 0xFF.
            const bool party = env != nullptr && env->GetScenarioSetupWord() == 0;
            m_subjectKey = {static_cast<std::int16_t>(id), kExhibitionFamily, static_cast<std::uint8_t>(party ? 1 : 0xFF)};
        } else if (type == 1) {
            if (const CMonsterMemoFixData* memo = ExhibitionMemo(id)) {
                m_subjectKey = {memo->monsterId, kExhibitionMonster, 0xFF};
                // The row is kept beside the monster id because the camera offset, camera height
                // and motion speed are read from it later.
                m_memoIndex = id;
            }
        } else if (type == 2 && id >= 0 && id <= 9) {
            m_subjectKey = {static_cast<std::int16_t>(id), kExhibitionArms, 0xFF};
        } else if (type == 3 && id >= 0 && id < 200) {
            m_weaponId = id;
        } else if (type >= 4 && type <= 6) {
            // Types 4, 5 and 6 fill entries 0, 1 and 2. They set no unit or weapon, so the loading
            // state has nothing to spawn for them.
            m_extraIds[type - 4] = id;
        }
        if (HasUnitSubject()) {
            RequestUnitResources(true, -1, -1);
            m_spawnPending = 1;
            m_requestedState = 0;
            return;
        }
    }
    // Reached without a unit subject. If no valid weapon was chosen either, this does nothing and
    // the exhibition still goes on to its loading state.
    RequestWeaponModel();
    m_requestedState = 0;
}

// Mode 2 asks for the weapon the caller names and one paired entry; mode 0 for both
// paired entries that are not loaded yet. Only what was requested is released later.
void CExhibitionManager::RequestUnitResources(bool pairedBoth, std::int32_t model, std::int32_t index) {
    const SExhibitionServices* s = ExhibitionHost();
    if (s == nullptr || s->hasUnitType == nullptr) return;
    const SExhibitionKey key = ExhibitionKeyOf(m_subjectKey);
    // A member the scene has no unit type for (the camp's showcase slot) is made from
    // the save for as long as it is shown: the ending removes it again, so the next
    // member shown takes the slot afresh.
    if (!s->hasUnitType(key) && key.kind == kExhibitionFamily && s->addUnitType != nullptr && s->addUnitType(key))
        m_removeUnitType = 1;
    // Leaves the resources marked ready, so the loading state does not wait for requests that were
    // not made.
    if (!s->hasUnitType(key)) return;
    bool requested = false;
    const auto request = [&](std::uint32_t slot, std::int32_t id) {
        if (id < 0 || id >= 200 || s->requestModel == nullptr) return;
        // Mode 0 skips a model that is already loaded and does not record it, so the ending will
        // not release a model this exhibition did not ask for. Mode 2 requests it regardless, and
        // the recorded request is matched by a release.
        if (pairedBoth && s->isModelLoaded != nullptr && s->isModelLoaded(id)) return;
        s->requestModel(id);
        m_equipmentModels[slot] = id;
        requested = true;
    };
    const auto paired = [&](std::int32_t i) { return s->getPairedEquipment != nullptr ? s->getPairedEquipment(key, i) : -1; };
    if (pairedBoth) {
        request(0, paired(0));
        request(1, paired(1));
    } else if (model >= 0 && model < 200) {
        request(0, model);
        request(1, paired(index));
        // A named weapon takes the loading state through finishPendingResources before the spawn,
        // even if the unit type itself lacks nothing.
        m_resourcesReady = 0;
    }
    // The result is how many resources were missing. At 0 nothing was requested, and the ending
    // later skips the matching release.
    m_unitTypeResources = s->requestUnitTypeResources != nullptr ? s->requestUnitTypeResources(key) : 0;
    if (m_unitTypeResources > 0) {
        m_resourcesReady = 0;
        requested = true;
    }
    if (!requested) return;
    // Despite the field's name, the app's host puts a flush of queued loader operations here, so
    // it must follow the requests it is meant to start.
    if (s->cancelLoaderRequests != nullptr) s->cancelLoaderRequests();
    m_resourcesRequested = 1;
    m_resourceWait = 0;
}

void CExhibitionManager::RequestWeaponModel() {
    const SExhibitionServices* s = ExhibitionHost();
    const CWeaponFixData* weapon = ExhibitionWeapon(m_weaponId);
    if (s == nullptr || weapon == nullptr || s->requestModel == nullptr) return;
    // The weapon id selects a table row, while the loader works with the model id stored in that
    // row.
    const std::int32_t model = weapon->modelIds[0];
    // An already loaded model is not recorded as requested, so the ending leaves it loaded.
    if (s->isModelLoaded != nullptr && s->isModelLoaded(model)) return;
    s->requestModel(model);
    m_equipmentModels[0] = model;
    if (s->cancelLoaderRequests != nullptr) s->cancelLoaderRequests();
    m_resourcesRequested = 1;
    m_resourcesReady = 0;
    m_resourceWait = 0;
}

// A unit subject counts as loading until it has been spawned. A weapon sets no pending spawn, so
// for it only the loader's activity counts.
bool CExhibitionManager::IsLoading() const { return m_spawnPending != 0 || ExhibitionLoaderBusy(); }

// Runs one step of the state machine: -1 idle, 0 loading, 1 showing, 2 ending, 3 ended. A state
// requested inside a step is adopted at the start of the next Update, so one call does not run two
// states.
void CExhibitionManager::Update() {
    if (m_mode > 2) return;
    if (m_requestedState != m_state) {
        m_state = m_requestedState;
        // Done once on entering the ending: the cameras return to normal and the picture is hidden
        // before the subject is removed in later updates.
        if (m_state == 2) {
            SwitchModeViews(false);
            ResetBuffers();
        }
    }
    m_updating = 1;
    const SExhibitionServices* s = ExhibitionHost();
    if (s != nullptr && s->backgroundStep != nullptr) s->backgroundStep();
    if (m_state == 0) StepLoading();
    else if (m_state == 1) StepShowing();
    else if (m_state == 2) {
        StepEnding();
        // Mode 0 keeps the actors' frame running while the subject is taken down. Mode 2 runs no
        // actor frame from here in any state.
        if (m_mode == 0) RunActionFrame(false);
    }
    m_updating = 0;
}

// Waits in turn for the stage set-up, the loader and the requested resources, then creates the
// subject. The first and last waits are cleared by StepDrawCounts, so either Draw or LeaveUndrawn
// must be called between updates or loading does not finish.
void CExhibitionManager::StepLoading() {
    const SExhibitionServices* s = ExhibitionHost();
    if (m_stageSetupView != -1 || ExhibitionLoaderBusy()) return;
    if (m_resourcesReady == 0) {
        // Asks the next StepDrawCounts to finish the pending resources; it then sets the ready
        // flag and a later update gets past this point.
        m_resourceWait = 1;
        return;
    }
    if (HasUnitSubject() && m_spawnPending != 0) {
        const SExhibitionKey key = ExhibitionKeyOf(m_subjectKey);
        if (s != nullptr && s->spawnSubject != nullptr) s->spawnSubject(key, kSubjectActor);
        const bool slowStart = key.kind == kExhibitionMonster && (key.id == 24 || key.id == 60 || key.id == 76);
        // Follows the spawn because the request names the actor that the spawn creates.
        if (slowStart && s != nullptr && s->requestMotion != nullptr) s->requestMotion(kSubjectActor, 800);
        m_spawned = 1;
        m_spawnPending = 0;
    } else if (const CWeaponFixData* weapon = ExhibitionWeapon(m_weaponId)) {
        float rotation[3];
        // The table counts in steps of 5 degrees: a stored 18 becomes 90 degrees, or about 1.57
        // radians.
        for (std::uint32_t i = 0; i < 3; ++i) rotation[i] = static_cast<float>(weapon->rotation[i] * 5) * kExhibitionPi / 180.0f;
        if (s != nullptr && s->placeWeaponModel != nullptr) s->placeWeaponModel(weapon->modelIds[0], rotation);
        // Set for a weapon too, so the ending runs its removal and delay steps.
        m_spawned = 1;
    }
    // Also reached when there is neither a unit nor a weapon; the exhibition then shows an empty
    // view.
    m_requestedState = 1;
}

void CExhibitionManager::RunActionFrame(bool withSpeed) {
    const SExhibitionServices* s = ExhibitionHost();
    if (s == nullptr) return;
    if (withSpeed && m_spawned != 0 && m_subjectKey.kind == kExhibitionMonster && m_memoIndex >= 0 && s->setMotionSpeed != nullptr) {
        const CMonsterMemoFixData* memo = ExhibitionMemo(m_memoIndex);
        // The default gives a speed of 1, used when the memo row cannot be found.
        float size = 1000.0f;
        if (memo != nullptr) {
            const float stored = ExhibitionSigned(memo->words2to4[2]);
            // The clamp keeps the divisor positive and the speed between about 0.067 and 10; a
            // negative stored value is treated as 100.
            size = stored < 100.0f ? 100.0f : (stored > 15000.0f ? 15000.0f : stored);
        }
        // Applied after the clamp, so this one monster may go past 15000 and move ten times slower
        // than its table value says.
        if (m_subjectKey.id == 140) size *= 10.0f;
        // Larger monsters move more slowly: a size of 2000 gives 0.5, a size of 500 gives 2.
        s->setMotionSpeed(kSubjectActor, 1000.0f / size);
    }
    if (s->runActionFrame != nullptr) s->runActionFrame();
}

void CExhibitionManager::StepShowing() {
    if (m_mode == 0) RunActionFrame(true);
    else if (m_mode == 1) RunActionFrame(false);
}

// Takes the exhibition down one stage per update: wait for the loader, remove the subject, wait,
// release the models and resources, wait, drop the unit type, then finish. The subject goes before
// its models, with a delay between them, so that a model is not released while an actor still uses
// it.
void CExhibitionManager::StepEnding() {
    const SExhibitionServices* s = ExhibitionHost();
    const bool busy = ExhibitionLoaderBusy();
    if (m_spawnPending != 0 || m_waitingForLoader != 0) {
        if (busy) return;
        // An ending that starts before the spawn cancels it here. With both flags set this takes
        // two updates, each with an idle loader.
        if (m_spawnPending != 0) m_spawnPending = 0;
        else m_waitingForLoader = 0;
        return;
    }
    if (m_spawned != 0) {
        const bool weapon = !HasUnitSubject();
        // In mode 2 the removal is left to StepInScene, which the host runs at its own point.
        if (m_mode == 2) {
            (weapon ? m_removeModelPending : m_removeActorPending) = 1;
        } else if (s != nullptr) {
            if (!weapon && s->removeSubject != nullptr) s->removeSubject(kSubjectActor);
            if (weapon && s->removeWeaponModel != nullptr) s->removeWeaponModel(m_equipmentModels[0]);
        }
        m_spawned = 0;
        m_releaseDelay = kReleaseDelay;
        return;
    }
    if (m_releaseDelay > 0) {
        --m_releaseDelay;
        return;
    }
    if (m_released == 0) {
        if (s != nullptr) {
            for (std::int32_t& model : m_equipmentModels) {
                if (model >= 0 && s->releaseModel != nullptr) s->releaseModel(model);
                // Marks the entry as no longer held, so the release is not repeated.
                model = -1;
            }
            if (m_unitTypeResources > 0 && s->releaseUnitTypeResources != nullptr)
                s->releaseUnitTypeResources(ExhibitionKeyOf(m_subjectKey));
            // After the releases for the same reason as after the requests: the app's host flushes
            // the queued operations here.
            if (s->cancelLoaderRequests != nullptr) s->cancelLoaderRequests();
        }
        m_unitTypeResources = 0;
        m_resourcesRequested = 0;
        m_unloadDelay = 1;
        m_released = 1;
        return;
    }
    if (m_unloadDelay > 0) {
        --m_unloadDelay;
        return;
    }
    // The releases must have gone through the loader before the unit type they refer to is
    // removed.
    if (busy) return;
    if (HasUnitSubject() || m_weaponId != -1) {
        if (HasUnitSubject() && s != nullptr) {
            const SExhibitionKey key = ExhibitionKeyOf(m_subjectKey);
            if (m_rebindUnitType != 0 && s->rebindUnitType != nullptr) s->rebindUnitType(key);
            if (m_removeUnitType != 0 && s->removeUnitType != nullptr) s->removeUnitType(key);
        }
        // Clearing the subject makes the next update skip this block. The stage set-up requested
        // below, with its first flag off, must then be handled before the last state is reached.
        m_subjectKey = {-1, kExhibitionNoKind, 0xFF};
        m_weaponId = -1;
        if (m_mode == 0 || m_mode == 2) {
            m_stageSetupView = m_mode == 0 ? 0 : 1;
            m_stageSetupFlags[0] = 0;
            m_stageSetupFlags[1] = m_mode == 0 ? 1 : 0;
        }
        return;
    }
    // Waits for StepDrawCounts to take the set-up request, so an exhibition whose draws are
    // skipped ends only if LeaveUndrawn is called instead.
    if (m_stageSetupView == -1) m_requestedState = 3;
}

// Carries out the removals that StepEnding left for mode 2. It must run within the release delay,
// since the release afterwards sets the weapon's model id to -1.
void CExhibitionManager::StepInScene() {
    const SExhibitionServices* s = ExhibitionHost();
    if (m_mode != 2) return;
    if (m_removeActorPending != 0) {
        if (s != nullptr && s->removeSubject != nullptr) s->removeSubject(kSubjectActor);
        m_removeActorPending = 0;
    }
    if (m_removeModelPending != 0) {
        if (s != nullptr && s->removeWeaponModel != nullptr) s->removeWeaponModel(m_equipmentModels[0]);
        m_removeModelPending = 0;
    }
}

void CExhibitionManager::End() {
    if (m_mode == 0 || m_mode == 2) {
        m_requestedState = 2;
    } else if (m_mode == 1) {
        // Mode 1 spawned and requested nothing, so it goes straight to the ended state without
        // passing through StepEnding or needing another Update.
        SwitchModeViews(false);
        m_requestedState = m_state = 3;
        ResetBuffers();
    }
}

void CExhibitionManager::RecordViews() {
    if (m_mode > 2) return;
    m_preparingViews = 1;
    const SExhibitionServices* s = ExhibitionHost();
    // Mode 2 is left out because its host scene records the view itself.
    if (m_mode != 2 && m_state >= 0 && m_state <= 2 && s != nullptr && s->recordView != nullptr) {
        // While loading or ending, just the camera is recorded, so no record made then refers to a
        // model that is still arriving or being released.
        const bool withActors = m_state == 1;
        s->recordView(0, withActors);
        if (m_mode == 1) s->recordView(1, withActors);
    }
    m_preparingViews = 0;
}

// Renders into one of two buffers per view while the menus show the other. Modes 0 and 2 use
// textures 0 and 1; mode 1 adds textures 2 and 3 for its second view.
void CExhibitionManager::Draw() {
    if (m_mode > 2) return;
    m_drawing = 1;
    const SExhibitionServices* s = ExhibitionHost();
    // Comes before the state test because the loading and ending states depend on it as well.
    StepDrawCounts();
    if (m_state == 1) {
        if (s != nullptr && s->renderView != nullptr) {
            if (m_mode == 0) s->renderView(0, m_currentBuffer);
            if (m_mode == 1) {
                s->renderView(0, m_currentBuffer);
                s->renderView(1, m_currentBuffer + 2);
            }
            if (m_mode == 2) s->renderView(1, m_currentBuffer);
        }
        // The first frames may hold what the targets had before: show them only after.
        if (m_warmUp > 0) {
            // Draws one and two both render buffer 0 and show nothing. The third renders buffer 0
            // again, shows it and moves on to buffer 1; from then on the buffers alternate.
            m_shownBuffer = -1;
            m_currentBuffer = 0;
            --m_warmUp;
        } else {
            m_shownBuffer = static_cast<std::int32_t>(m_currentBuffer);
            m_currentBuffer = 1 - m_currentBuffer;
        }
    }
    if (m_mode != 2 && s != nullptr && s->endActionDraw != nullptr) s->endActionDraw();
    m_drawing = 0;
}

// What the draw does whether or not its step is drawn: the stage set-up and the loads the
// loading state waits on, and the models' deferred releases. A step left undrawn does
// these too, so the showcase's states (and with them the pose its pictures show) follow
// the steps, not which of them a run draws.
void CExhibitionManager::StepDrawCounts() {
    const SExhibitionServices* s = ExhibitionHost();
    if (m_stageSetupView != -1) {
        if (s != nullptr && s->setupStageLighting != nullptr)
            s->setupStageLighting(static_cast<std::uint32_t>(m_stageSetupView), m_stageSetupFlags[0] != 0, m_stageSetupFlags[1] != 0);
        // Cleared even when the host has no lighting function, since both the loading and the
        // ending state wait for -1.
        m_stageSetupView = -1;
    }
    if (m_resourceWait != 0) {
        if (s != nullptr && s->finishPendingResources != nullptr) s->finishPendingResources();
        // Set even without a host function, so the loading state is not left waiting.
        m_resourcesReady = 1;
        m_resourceWait = 0;
    }
    if (m_state >= 0 && m_state <= 2 && s != nullptr && s->stepModelReleases != nullptr) s->stepModelReleases();
}

// Takes the place of Draw for a step that is not drawn. The buffers and the warm-up count stay as
// they are, so the picture already shown remains.
void CExhibitionManager::LeaveUndrawn() {
    if (m_mode > 2) return;
    StepDrawCounts();
}

void CExhibitionManager::DrawView(float x, float y, float halfWidth, float halfHeight, std::uint32_t view) {
    const SExhibitionServices* s = ExhibitionHost();
    if (s == nullptr || s->drawSprite == nullptr) return;
    if (m_shownBuffer >= 0) {
        // In mode 1 each view has its own pair of textures: shown buffer 1 of view 1 is slot 3. A
        // view above 1 is treated as view 1, and the other modes ignore the view.
        const std::uint32_t slot = static_cast<std::uint32_t>(m_shownBuffer) + (m_mode == 1 ? 2 * (view < 2 ? view : 1) : 0);
        if (s->hasWorkTexture != nullptr && s->hasWorkTexture(slot)) {
            s->drawSprite(slot, x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight);
            return;
        }
    }
    // Still calls the host when nothing is ready, with a slot that stands for no picture.
    s->drawSprite(kExhibitionHidden, 0, 0, 0, 0);
}

void CExhibitionManager::ResetCameraControls() {
    const SExhibitionServices* s = ExhibitionHost();
    if (s == nullptr || s->resetViewControls == nullptr) return;
    if (m_mode == 0 || m_mode == 1) s->resetViewControls(0);
    if (m_mode == 1 || m_mode == 2) s->resetViewControls(1);
}

float CExhibitionManager::GetCameraDistance() const {
    const SExhibitionServices* s = ExhibitionHost();
    if (m_mode == 1 && s != nullptr && s->getTwoViewCameraValues != nullptr) {
        float distance = 0, offset = 0, height = 0;
        // Only the distance is used here, so the zoom is passed as 0 and the other two results are
        // dropped.
        s->getTwoViewCameraValues(0.0f, &distance, &offset, &height);
        return distance;
    }
    // A unit's distance depends on its kind alone; unlike a weapon's, it is not read from a table.
    if (HasUnitSubject()) return m_subjectKey.kind == kExhibitionFamily ? 850.0f : (m_subjectKey.kind == kExhibitionMonster ? 1000.0f : 3000.0f);
    if (m_weaponId >= 0) {
        const CWeaponFixData* weapon = ExhibitionWeapon(m_weaponId);
        return weapon != nullptr ? ExhibitionSigned(weapon->words12to14[2]) : 500.0f;
    }
    return 1000.0f;
}

float CExhibitionManager::GetLookAtOffset(float zoom) const {
    const SExhibitionServices* s = ExhibitionHost();
    if (m_mode == 1) {
        float distance = 0, offset = 0, height = 0;
        // Without a host function the offset stays 0.
        if (s != nullptr && s->getTwoViewCameraValues != nullptr) s->getTwoViewCameraValues(zoom, &distance, &offset, &height);
        return offset;
    }
    if (m_weaponId >= 0) {
        const CWeaponFixData* weapon = ExhibitionWeapon(m_weaponId);
        return weapon != nullptr ? ExhibitionSigned(weapon->words12to14[0]) : 0.0f;
    }
    if (m_subjectKey.kind == kExhibitionMonster)
        if (const CMonsterMemoFixData* memo = ExhibitionMemo(m_memoIndex)) return ExhibitionSigned(memo->words2to4[0]);
    return 0.0f;
}

float CExhibitionManager::GetLookAtHeight(std::uint32_t view, float zoom) const {
    const SExhibitionServices* s = ExhibitionHost();
    if (m_mode == 1) {
        float distance = 0, offset = 0, height = 0;
        if (s != nullptr && s->getTwoViewCameraValues != nullptr) s->getTwoViewCameraValues(zoom, &distance, &offset, &height);
        // The second view looks 12 units lower at zoom 0, 6 lower at zoom 0.5 and level with the
        // first at zoom 1.
        return height + static_cast<float>(view) * -12.0f * (1.0f - zoom);
    }
    if (m_subjectKey.kind == kExhibitionFamily) return 105.0f;
    if (m_subjectKey.kind == kExhibitionMonster) {
        const CMonsterMemoFixData* memo = ExhibitionMemo(m_memoIndex);
        return memo != nullptr ? ExhibitionSigned(memo->words2to4[1]) : 50.0f;
    }
    if (m_weaponId >= 0) {
        const CWeaponFixData* weapon = ExhibitionWeapon(m_weaponId);
        return weapon != nullptr ? ExhibitionSigned(weapon->words12to14[1]) : 0.0f;
    }
    return 0.0f;
}

std::uint32_t CExhibitionManager::GetTargetActor(std::uint32_t view) const {
    // In mode 1 the view number itself is the actor, limited to 0 and 1. The app's camera and
    // recording code does not use this for mode 1: it takes the preview world's own actors.
    if (m_mode == 1) return view < 1 ? view : 1;
    return HasUnitSubject() ? kSubjectActor : kNoActor;
}

void CExhibitionManager::GetCameraOffset(float* offset) const {
    for (std::uint32_t i = 0; i < 3; ++i) offset[i] = 0.0f;
}
