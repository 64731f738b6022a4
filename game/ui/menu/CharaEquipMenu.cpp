/*
 * Runs the equipment screen on top of the character menu's modes. A second state, subMode, decides
 * whether the equipment view or the change list is up; callbacks mostly just request a mode or
 * sub-mode, and UpdateMain applies it on a later update. The same update notices a newly equipped
 * weapon or costume by its id and carries it to the showcase in steps that wait for loading. While
 * previewOn is set, the sub-menu is kept closed and the detail panel is drawn in its place.
 */
#include "game/ui/menu/CharaEquipMenu.h"

#include "game/action/core/ActorQueries.h"
#include "game/action/core/ActorSpawning.h"
#include "game/battle/Battle.h"
#include "game/battle/UnitTypes.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/UnitType.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/menu/CharaShowcase.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/EquipmentQueries.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <cstring>

namespace {

constexpr std::uint32_t kCharaEquipTitle = 2974;
// Slots 0 and 1 hold weapons, 2 to 5 pieces that need no hand-over to the showcase, and 6 the
// costume.
constexpr std::int32_t kCostumeSlotOfMenu = 6;
constexpr std::uint8_t kShowcaseTypeIndex = 1;
constexpr std::uint8_t kLeaderTypeIndex = 0;
constexpr std::uint8_t kSceneTypeIndex = 0xFF;
constexpr std::int32_t kShowcaseRunning = 1;

bool IsWeaponSlot(std::int32_t slot) { return slot == 0 || slot == 1; }

// A stored piece is resolved to the item it is based on; any other reference comes back unchanged.
// WeaponOfBase needs this step first, as it gives -1 for a stored piece.
ItemRef BaseOfPiece(const ItemRef& ref) {
    ItemRef base{kItemRefNone, -1};
    if (ref.kind == kItemRefStoredPiece) ResolveStoredEquipment(&base, &ref);
    else base = ref;
    return base;
}

// The weapon a piece stands for, 0..199; -1 for anything else.
std::int32_t WeaponOfBase(const ItemRef& base) {
    return base.kind == kItemRefWeapon && base.id >= 0 && base.id < 200 ? base.id : -1;
}

// Null without a type manager, for a family id outside 0..99, or when the type found is not a
// family type, so callers must test the result.
CUnitTypeFamily* FamilyTypeOf(std::int32_t familyId, std::uint8_t index) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr || familyId < 0 || familyId > 99) return nullptr;
    const CUnitKey key = CUnitKey::Make(static_cast<std::uint16_t>(familyId), CUnitKey::kFamilyMember, index);
    return dynamic_cast<CUnitTypeFamily*>(types->FindUnitType(key));
}

// Without a pad manager the cancel mask is 0 and only the back button counts.
bool IsCancelOrBackPressed() {
    const CPadManager* pads = CPadManager::Instance();
    const std::uint32_t cancel = pads != nullptr ? pads->GetCancelMask() : 0;
    return IsPadPressed(CMenuCharaEquip::kBackButton | cancel);
}

// The hidden change list follows the pad's up and down as its own input would, and
// nothing else of it (a decide there would equip).
void MoveHiddenList(CListBase& list) {
    if (list.count == 0 || list.IsScrolling()) return;
    const std::uint32_t before = list.cursor;
    const std::uint32_t up = CMenuCharaEquip::kUpButton, down = CMenuCharaEquip::kDownButton;
    // A held button stops at either end of the list, while a fresh press is passed on even there.
    // With 5 rows and the cursor on 4, holding down does nothing but a new press still calls
    // MoveDown.
    if ((IsPadRepeated(up) && before != 0) || IsPadPressed(up)) list.MoveUp();
    else if ((IsPadRepeated(down) && before + 1 < list.count) || IsPadPressed(down)) list.MoveDown();
    if (list.cursor != before) PlaySystemSE0();
}

// The member's unit in the running battle when it stands there with an actor of its own.
std::int32_t SceneActorOfMember(std::int32_t familyId) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return -1;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        const CArmy& unit = battle->GetArmy(slot);
        if (!unit.IsAlive() || !unit.IsFamily() || unit.GetKey().id != familyId) continue;
        const std::int32_t actor = unit.GetActorId();
        // The first living army of this family settles the answer: if its actor is not present the
        // result is -1 and no later slot is tried.
        return IsUnitActorId(actor) && IsActorPresent(actor) ? actor : -1;
    }
    return -1;
}

} // namespace

CMenuCharaEquip::CMenuCharaEquip() = default;

void CMenuCharaEquip::Setup() {
    CMenuCharaBase::Setup();
    chosenSlot = -1;
    chosenRef = {kItemRefNone, -1};
    SetDecideCallback(this, OnListDecided);
    // A sub-menu in the cleared state is closed and set up.
    view.Initialize();
    change.Initialize();
    view.SetNotify(this, OnViewDecide);
    change.SetNotify(this, OnChangeDecide);
    preview.pos[0] = 372.0f;
    preview.pos[1] = 172.0f;
    preview.ref = {kItemRefNone, -1};
    lastSeenId = -1;
    previewOn = applyPending = reloadPending = 0;
    previousWeaponId = -1;
}

// The sub-menus are cleared first and marked as not set up, and subMenu is dropped so that nothing
// steps a cleared window through it.
void CMenuCharaEquip::Clear() {
    for (CMenuWindow* sub : {static_cast<CMenuWindow*>(&view), static_cast<CMenuWindow*>(&change)}) {
        sub->Clear();
        sub->state = kNotSetUp;
    }
    subMenu = nullptr;
    CMenuCharaBase::Clear();
}

void CMenuCharaEquip::OnOpen() {
    CMenuCharaBase::OnOpen();
    // With both values equal, ApplySubMode has nothing to do until a member is opened.
    subMode = requestedSubMode = kSubNone;
    previewOn = 0;
}

const char* CMenuCharaEquip::GetTitleText() { return GetGameText(kCharaEquipTitle); }

const char* CMenuCharaEquip::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr || record->value < 0 || record->value > 99) return "";
    const char* name = GetFamilyName(record->value);
    return name != nullptr ? name : "";
}

void CMenuCharaEquip::OpenSelectedMember() {
    CMenuCharaBase::OpenSelectedMember();
    // The base has just requested kModeMember; the view goes up once that mode is in force,
    // because UpdateMain calls ApplySubMode only then.
    requestedSubMode = kSubView;
}

bool CMenuCharaEquip::ApplyRequestedMode() {
    if (!CMenuCharaBase::ApplyRequestedMode()) return false;
    // The timer restarts with each mode change, so the rest in kModeWaitModel is counted from
    // entering that mode.
    delayTimer = 0;
    if (mode == kModeList) {
        chosenSlot = -1;
        chosenRef = {kItemRefNone, -1};
    }
    return true;
}

// Both sub-menus are pointed at the new member, whichever is up. The view's rows are rebuilt at
// once because it can stay open through a switch. RestartMemberView also comes through here with
// the member unchanged.
void CMenuCharaEquip::OnMemberSwitched(std::int32_t) {
    view.SetMember(selectedMember, chosenSlot);
    if (selectedMember >= 0 && selectedMember <= 99) {
        view.list.ClearItems();
        view.BuildSlotItems();
        view.list.Update();
    }
    change.Set(selectedMember, chosenSlot, &chosenRef);
}

// Opens the requested sub-menu and takes input from the member list. A change to kSubNone also
// returns true but opens nothing.
bool CMenuCharaEquip::ApplySubMode() {
    if (requestedSubMode == subMode) return false;
    subMode = requestedSubMode;
    if (subMode == kSubView) {
        view.SetMember(selectedMember, chosenSlot);
        subMenu = &view;
    } else if (subMode == kSubChange) {
        change.Set(selectedMember, chosenSlot, &chosenRef);
        subMenu = &change;
    }
    LeaveInput();
    if (subMode != kSubNone && subMenu != nullptr) subMenu->Open(true, true);
    return true;
}

// Runs when the view is decided or cancelled; no decided record means cancelled. The cursor row is
// the slot number, and the record's bytes are read as the ItemRef of the piece in that slot.
void CMenuCharaEquip::OnViewDecide(void* context) {
    auto* menu = static_cast<CMenuCharaEquip*>(context);
    CMenuEquipView& view = menu->view;
    const MenuValueRecord* decided = view.GetDecidedData();
    if (decided != nullptr) {
        menu->chosenSlot = static_cast<std::int32_t>(view.list.cursor);
        std::memcpy(&menu->chosenRef, decided, sizeof menu->chosenRef);
        ItemRef now{kItemRefNone, -1};
        GetEquippedRef(&now, menu->selectedMember, menu->chosenSlot);
        // The id equipped now is the mark UpdateMain compares against, so opening the change list
        // does not itself count as a change.
        menu->lastSeenId = now.id;
        menu->requestedSubMode = kSubChange;
    } else {
        menu->chosenSlot = -1;
        menu->chosenRef = {kItemRefNone, -1};
        menu->requestedMode = kModeLeaving;
        menu->requestedSubMode = kSubNone;
        // Applied here directly, because UpdateMain no longer calls ApplySubMode once the mode is
        // kModeLeaving.
        menu->ApplySubMode();
    }
    view.SetInputFocus(false);
    view.Open(false, true);
    menu->subMenu = nullptr;
}

// Decisions wait while a weapon or costume is being carried over, so the unit data
// never change twice over one load.
void CMenuCharaEquip::OnChangeDecide(void* context) {
    auto* menu = static_cast<CMenuCharaEquip*>(context);
    if (menu->applyPending != 0 || menu->reloadPending != 0) return;
    CMenuEquipChange& change = menu->change;
    if (change.GetDecidedData() != nullptr) {
        // A refusal changes nothing and the list stays as it is.
        (void)change.ApplySelection();
        return;
    }
    // Cancelling goes back to the view; chosenSlot is kept, so SetMember gets the slot the player
    // came from.
    menu->requestedSubMode = kSubView;
    change.SetInputFocus(false);
    change.Open(false, true);
    menu->subMenu = nullptr;
}

// True once the member's model has been started and the loader is idle. A missing showcase counts
// as idle, so the menus stay usable without one.
bool CMenuCharaEquip::MemberViewReady() const {
    const ICharaShowcase* showcase = GetCharaShowcase();
    return mode == kModeMember && modelStarted != 0 && (showcase == nullptr || showcase->IsLoaderIdle());
}

void CMenuCharaEquip::UpdateMain() {
    CMenuCharaBase::UpdateMain();
    // An update that switches the sub-menu ends here; input, hand-over and preview begin with the
    // next one.
    if (mode == kModeMember && ApplySubMode()) return;
    ICharaShowcase* showcase = GetCharaShowcase();
    if (subMode == kSubView) {
        if (MemberViewReady()) view.SetInputFocus(true);
    } else if (subMode == kSubChange) {
        if (IsWeaponSlot(chosenSlot) || chosenSlot == kCostumeSlotOfMenu) {
            ItemRef now{kItemRefNone, -1};
            GetEquippedRef(&now, selectedMember, chosenSlot);
            // Equipping is noticed by a changed id, not reported by the list. If the slot held id
            // 12 and now holds 15, this update starts the hand-over and stores 15, and the
            // following updates find the ids equal and step it.
            if (now.id == lastSeenId) {
                if (chosenSlot == kCostumeSlotOfMenu) StepCostumeHandOver();
                else StepWeaponHandOver();
            } else {
                // The player has just equipped something.
                lastSeenId = now.id;
                chosenRef = now;
                const std::int32_t weapon = WeaponOfBase(BaseOfPiece(now));
                if (chosenSlot == kCostumeSlotOfMenu) {
                    // Clearing modelStarted makes the base start the member's showcase again;
                    // reloadPending makes StepCostumeHandOver wait for the old view to end.
                    RestartMemberView();
                    reloadPending = 1;
                } else if (weapon >= 0) {
                    delayTimer = 0;
                    if (showcase != nullptr) {
                        showcase->RequestWeapon(weapon, 0, true);
                        showcase->CancelLoaderRequests();
                    }
                    // Two flags for two stages: applyPending until the loaded weapon is put on the
                    // showcase member, reloadPending until the old one is released. OnChangeDecide
                    // refuses decisions while either is set.
                    applyPending = reloadPending = 1;
                    change.SetInputFocus(false);
                }
            }
        } else if (chosenSlot >= 2 && chosenSlot <= 5) {
            change.SetInputFocus(true);
        }
    }
    // Must come after the base's UpdateMain, as the preview may replace the mode the base
    // requested in the same update.
    if (subMode != kSubNone) StepPreview();
    delayTimer += GetFrameStep();
}

// Called on each update while a weapon slot is open and unchanged. With both flags set it waits
// for the loader, swaps the weapon in and restarts the timer; after 30 steps it releases the old
// weapon and clears reloadPending; only then does the list get its input back.
void CMenuCharaEquip::StepWeaponHandOver() {
    ICharaShowcase* showcase = GetCharaShowcase();
    const bool loaderIdle = showcase == nullptr || showcase->IsLoaderIdle();
    if (reloadPending == 0) {
        if (MemberViewReady()) change.SetInputFocus(true);
        return;
    }
    if (!loaderIdle) return;
    if (applyPending != 0) {
        CUnitTypeFamily* type = FamilyTypeOf(selectedMember, kShowcaseTypeIndex);
        if (type != nullptr && type->GetEquipment() != nullptr && IsWeaponSlot(chosenSlot)) {
            // Read before SetWeapon overwrites it, since the release 30 steps later needs the old
            // id.
            previousWeaponId = type->Equipment().GetWeapon(chosenSlot);
            const ItemRef cursor = change.GetCursorRef();
            if (cursor.id >= 0)
                type->Equipment().SetWeapon(chosenSlot, static_cast<std::int16_t>(WeaponOfBase(BaseOfPiece(cursor))));
            if (showcase != nullptr) showcase->RefreshSubjectModel();
        }
        if (showcase != nullptr) showcase->FinishLoaderWork();
        applyPending = 0;
        delayTimer = 0;
    } else if (delayTimer >= kHandOverSteps) {
        if (previousWeaponId >= 0 && previousWeaponId < 200) {
            if (showcase != nullptr) {
                showcase->ReleaseWeapon(previousWeaponId, 0);
                showcase->CancelLoaderRequests();
            }
            previousWeaponId = -1;
        }
        delayTimer = 0;
        reloadPending = 0;
    }
}

// Carries a new costume over in stages. reloadPending waits until the showcase has left its
// running state, then applyPending waits until it runs again with the restarted view, and the
// costume is then swapped and the scene's actor made anew.
void CMenuCharaEquip::StepCostumeHandOver() {
    ICharaShowcase* showcase = GetCharaShowcase();
    const std::int32_t state = showcase != nullptr ? showcase->GetState() : -1;
    if (reloadPending != 0 && state != kShowcaseRunning) {
        applyPending = 1;
        reloadPending = 0;
        return;
    }
    if (applyPending == 0 || state != kShowcaseRunning) {
        change.SetInputFocus(true);
        return;
    }
    // Full update doubles as the mark that the swap is done: the first running update swaps and
    // turns it on, the next finds it on, turns it off and ends the hand-over. Without it the
    // costumes would be swapped again on every update. The showcase cannot be null here, as a null
    // one gives state -1.
    if (showcase->IsFullUpdate()) {
        applyPending = 0;
        showcase->SetFullUpdate(false);
        return;
    }
    const CGameSaveData* data = GetCurrentGameData();
    // The party's first member uses type index 0 in the scene, the others 0xFF.
    const bool leader = data != nullptr && data->party.GetMemberFamilyId(0) == selectedMember;
    const auto member = static_cast<std::uint16_t>(selectedMember);
    const CUnitKey scene = CUnitKey::Make(member, CUnitKey::kFamilyMember, leader ? kLeaderTypeIndex : kSceneTypeIndex);
    SwapUnitTypeCostume(scene, CUnitKey::Make(member, CUnitKey::kFamilyMember, kShowcaseTypeIndex));
    showcase->SetFullUpdate(true);
    const std::int32_t actor = SceneActorOfMember(selectedMember);
    // Motion -1 and the rate of -1 keep the unit's motion and its frame.
    if (actor >= 0) RecreateActor(actor, scene, -1, -1.0f, false);
}

// Handles both sides of the preview. When it is on, cancel or back restores the sub-menu, and
// otherwise the hidden change list is kept moving; when it is off, back on a piece turns it on.
void CMenuCharaEquip::StepPreview() {
    CMenuWindow* sub = subMenu;
    if (previewOn != 0) {
        if (sub != nullptr && IsCancelOrBackPressed()) {
            previewOn = 0;
            sub->state = kOpen;
            requestedMode = kModeModelBack;
            return;
        }
        if (subMode != kSubChange) return;
        change.SetInputFocus(true);
        // The list is open just for this Update call, which keeps its rows current, and closed
        // again at once so that it stays hidden.
        change.state = kOpen;
        change.Update();
        change.state = kClosed;
        MoveHiddenList(change.list);
        const ItemRef cursor = change.GetCursorRef();
        // An empty list has no piece under its cursor, so the panel gets an empty reference.
        preview.ref = change.list.count > 0 ? cursor : ItemRef{kItemRefNone, -1};
        if (preview.ref.kind == kItemRefStoredPiece) UpdateWeaponPreview(BaseOfPiece(preview.ref));
        change.SetInputFocus(false);
        return;
    }
    if (sub == nullptr || !IsPadPressed(kBackButton) || !sub->HasInputFocus()) return;
    const ItemRef piece = sub == &view ? view.GetCursorRef() : change.GetCursorRef();
    // Empty slots and costumes have no preview.
    if (piece.id < 0 || piece.kind == kItemRefNone || piece.kind == kItemRefCostume) return;
    preview.ref = piece;
    sub->SetInputFocus(false);
    sub->state = kClosed;
    previewOn = 1;
    const std::int32_t weapon = WeaponOfBase(BaseOfPiece(piece));
    modelId = weapon;
    // A weapon picked in the change list goes through kModeLeaving, from where UpdateWeaponPreview
    // brings it up after the rest. Everything else goes straight to kModeModel; a piece that is no
    // weapon has modelId -1 there, for which the base starts no model.
    requestedMode = weapon >= 0 && subMode == kSubChange ? kModeLeaving : kModeModel;
    modelStarted = 0;
}

// Steps the showcase towards the weapon under the hidden cursor. Moving from weapon 12 to 15 while
// 12 is shown stores 15 and requests kModeModelBack; once the showcase is free it is reset and
// kModeWaitModel follows; after 30 steps without another move kModeModel shows 15.
void CMenuCharaEquip::UpdateWeaponPreview(const ItemRef& base) {
    ICharaShowcase* showcase = GetCharaShowcase();
    const std::int32_t weapon = WeaponOfBase(base);
    switch (mode) {
    case kModeNone:
        if (IsCharaShowcaseFree()) requestedMode = kModeWaitModel;
        break;
    case kModeModel:
        if (weapon != modelId && !IsCharaShowcaseBusy()) {
            requestedMode = kModeModelBack;
            modelId = weapon;
        }
        break;
    case kModeLeaving:
    case kModeModelBack:
        // The base asks for kModeMember or kModeList from these modes; the request made here comes
        // later in the update and replaces it.
        if (IsCharaShowcaseFree()) {
            if (showcase != nullptr) showcase->Reset();
            requestedMode = kModeWaitModel;
        }
        break;
    case kModeWaitModel:
        // A cursor moved while waiting names the weapon to show and starts the rest
        // again: what comes up is always the piece the cursor rests on.
        if (weapon != modelId) {
            modelId = weapon;
            delayTimer = 0;
        } else if (delayTimer >= kHandOverSteps && weapon >= 0 && IsCharaShowcaseFree()) {
            requestedMode = kModeModel;
        }
        break;
    default:
        break;
    }
}

void CMenuCharaEquip::DrawMain() {
    if (previewOn == 0) {
        CMenuCharaBase::DrawMain();
        return;
    }
    // From the change list the panel stays up while one model gives way to the next, so it does
    // not vanish with each cursor move.
    const bool inChange = subMode == kSubChange && (mode == kModeModel || mode == kModeModelBack || mode == kModeWaitModel);
    if (!(subMode == kSubView && modelStarted != 0) && !inChange) return;
    preview.panel.Draw(preview);
    // The closed list does not draw itself, so its arrows are drawn here to show that the cursor
    // can still move.
    if (inChange) change.DrawScrollArrows();
}
