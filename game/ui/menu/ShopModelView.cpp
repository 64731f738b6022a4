/*
 * Shows the selected goods large and keeps model and detail records in step with a hidden goods
 * list. SetModelView switches the view on or off, and StepModelView then drives the list each
 * frame, records the detail and calls FollowModelSelection. That method is a small machine over
 * modelViewStep: 0 waits while the exhibition is busy, 1 watches the cursor, 2 waits for the old
 * model to end before the next begins. The exhibition and the shared windows are reached through
 * installed hooks, so each call copes with a missing one.
 */
#include "game/data/ItemFixData.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "source/system/PadManager.h"

namespace {

ShopSharedOf g_shopSharedOf = nullptr;
const ShopExhibitionOps* g_exhibition = nullptr;

// Exclusive upper bound: weapon 199 can be shown as a model, 200 cannot.
constexpr std::int32_t kWeaponModels = 200;
constexpr std::int32_t kRecipeResults = 200;
constexpr std::uint32_t kCursorButtons = 0x10 | 0x40;

// Null both before the hook is installed and for a module that has no owner, so callers test the
// result.
ShopShared* SharedOf(CUICampShop* owner) {
    return g_shopSharedOf != nullptr && owner != nullptr ? g_shopSharedOf(owner) : nullptr;
}

void BeginWeaponModel(std::int32_t weaponId) {
    if (g_exhibition != nullptr && g_exhibition->beginWeapon != nullptr) g_exhibition->beginWeapon(weaponId);
}
void EndExhibition() {
    if (g_exhibition != nullptr && g_exhibition->end != nullptr) g_exhibition->end();
}
void ResetExhibition() {
    if (g_exhibition != nullptr && g_exhibition->reset != nullptr) g_exhibition->reset();
}
bool ExhibitionBusy() { return g_exhibition != nullptr && g_exhibition->isBusy != nullptr && g_exhibition->isBusy(); }
std::int32_t ExhibitionState() {
    return g_exhibition != nullptr && g_exhibition->state != nullptr ? g_exhibition->state() : -1;
}

// The weapon whose model stands for the goods: a weapon, or stored equipment of weapon
// kind through its base; all-ones for anything else.
std::uint32_t ShownWeaponOf(const ItemRef& ref) {
    // Starting from a copy lets plain references reach the same final test; only a stored piece is
    // replaced by its base.
    ItemRef base = ref;
    if (ref.kind == kItemRefStoredPiece) ResolveStoredEquipment(&base, &ref);
    return base.kind == kItemRefWeapon && base.id >= 0 ? static_cast<std::uint32_t>(base.id) : CUIShopModuleBase::kNoWeapon;
}

// A recipe's detail is the accessory it makes, when the recipe is well formed.
bool RecipeAccessory(std::int32_t recipeId, ItemRef* out) {
    const CHermeticRecipeFixData* r = FindHermeticRecipe(recipeId);
    // A product id of 199 passes and 200 is refused, and both material ids must lie below 65535.
    // On refusal the output is left unwritten.
    if (r == nullptr || r->productAccessoryId < 0 || r->productAccessoryId >= kRecipeResults || r->materialIds[0] >= 65535 ||
        r->materialIds[1] >= 65535)
        return false;
    *out = {kItemRefAccessory, r->productAccessoryId};
    return true;
}

// The detail views follow the selection: an item's id, a recipe's accessory, or the
// reference itself.
void RecordDetail(ShopShared& shared, const ItemRef& ref) {
    if (ref.kind == kItemRefItem) {
        shared.itemDetailId = ref.id;
    } else if (ref.kind == kItemRefRecipe) {
        ItemRef accessory;
        // A refused recipe leaves the previous detail item in place.
        if (RecipeAccessory(ref.id, &accessory)) shared.equipmentDetailItem = accessory;
    } else {
        shared.equipmentDetailItem = ref;
    }
}

} // namespace

void SetShopSharedOf(ShopSharedOf of) { g_shopSharedOf = of; }
ShopShared* CUIShopModuleBase::Shared() const { return SharedOf(owner); }
// Only the pointer is kept, so the table must outlive its use here.
void SetShopExhibitionOps(const ShopExhibitionOps* ops) { g_exhibition = ops; }

bool IsShopExhibitionRunning() {
    if (g_exhibition == nullptr || g_exhibition->mode == nullptr) return false;
    const std::int32_t mode = g_exhibition->mode();
    return mode >= 0 && mode <= 2;
}

void BeginShopWeaponModel(std::int32_t weaponId) { BeginWeaponModel(weaponId); }
void BeginShopWearer(std::int32_t familyId, std::int32_t weaponId, std::int32_t slot) {
    if (g_exhibition != nullptr && g_exhibition->beginWearer != nullptr) g_exhibition->beginWearer(familyId, weaponId, slot);
}
void EndShopExhibition() { EndExhibition(); }
void ResetShopExhibition() { ResetExhibition(); }
void UpdateShopExhibition() {
    // The running test has already ruled out a null table, which leaves only the update entry to
    // check.
    if (IsShopExhibitionRunning() && g_exhibition->update != nullptr) g_exhibition->update();
}

bool IsShopExhibitionIdle() {
    if (g_exhibition == nullptr || g_exhibition->mode == nullptr) return true;
    const std::int32_t mode = g_exhibition->mode();
    // An exhibition in mode 1 with state 3 counts as idle and as running at once: ended, yet still
    // holding a mode until it is reset.
    return mode < 0 || mode > 2 || ExhibitionState() == 3;
}

void CUIShopModuleBase::SetModelView(bool on) {
    ShopShared* shared = SharedOf(owner);
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    // Turning off ends the model but leaves the list's window state, its focus and the parameter
    // window as they are.
    if (!on) {
        EndExhibition();
        modelViewStep = 2;
        waiting = 1;
        // Step 2 still has to reset the ended exhibition, and shownWeaponId keeps its old value;
        // this flag stops that step from beginning the same weapon again.
        noRestart = 1;
        if (list != nullptr) list->modelView = 0;
        modelView = 0;
        return;
    }
    // Step 1 is the resting value for goods without a model; it becomes 0 further down only if a
    // model is begun.
    modelViewStep = 1;
    ItemRef ref{kItemRefNone, -1};
    if (list != nullptr) list->GetSelectedRef(&ref);
    shownWeaponId = kNoWeapon;
    noRestart = 0;
    std::uint32_t weapon = kNoWeapon;
    if (shared != nullptr) {
        // A stored piece is looked up first because its base decides the record: weapons and
        // guards are recorded as the base, accessories as the stored reference. A guard still gets
        // no model, since ShownWeaponOf answers kNoWeapon for it.
        if (ref.kind == kItemRefStoredPiece) {
            ItemRef base{kItemRefNone, -1};
            ResolveStoredEquipment(&base, &ref);
            if (base.kind == kItemRefWeapon || base.kind == kItemRefGuard) {
                shared->equipmentDetailItem = base;
                weapon = ShownWeaponOf(base);
            } else if (base.kind == kItemRefAccessory) {
                shared->equipmentDetailItem = ref;
            } else {
                shared->itemDetailId = -1;
            }
        } else if (ref.kind == kItemRefItem || ref.kind == kItemRefRecipe) {
            RecordDetail(*shared, ref);
        } else {
            shared->equipmentDetailItem = ref;
            weapon = ShownWeaponOf(ref);
        }
    }
    shownWeaponId = weapon;
    // Unsigned: none (all-ones) is never a model.
    if (shownWeaponId < static_cast<std::uint32_t>(kWeaponModels)) {
        BeginWeaponModel(static_cast<std::int32_t>(shownWeaponId));
        modelViewStep = 0;
    }
    if (list != nullptr) {
        // Closed and without focus, the list stays hidden; StepModelView lifts both for the length
        // of its own update.
        list->state = CPartWindow::kClosed;
        list->SetInputFocus(false);
        list->modelView = 1;
    }
    if (shared != nullptr && shared->parameterWindow != nullptr && shared->parameterWindow->IsRegistered())
        shared->parameterWindow->Open(false, false);
    modelView = 1;
}

// Moving from weapon 12 to 30: step 1 sees the difference, and once the exhibition state is 1 it
// ends model 12, stores 30 and goes to step 2. When the exhibition is idle, step 2 resets it,
// begins 30 and goes to step 0, which returns to 1 as soon as it is no longer busy.
void CUIShopModuleBase::FollowModelSelection() {
    ShopShared* shared = SharedOf(owner);
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    switch (modelViewStep) {
    case 0:
        if (!ExhibitionBusy()) modelViewStep = 1;
        break;
    case 1: {
        ItemRef ref{kItemRefNone, -1};
        if (list != nullptr) list->GetSelectedRef(&ref);
        const std::uint32_t weapon = ShownWeaponOf(ref);
        if (weapon == shownWeaponId) break;
        // A shown model runs its course before it gives way.
        if (ExhibitionState() != 1 && shownWeaponId < static_cast<std::uint32_t>(kWeaponModels)) break;
        // Clears a mark left by an earlier switch-off, or step 2 would never begin the new weapon.
        noRestart = 0;
        EndExhibition();
        modelViewStep = 2;
        shownWeaponId = weapon;
        break;
    }
    case 2:
        if (!IsShopExhibitionIdle()) break;
        ResetExhibition();
        // With the mark set the machine stays in step 2, so no model begins until
        // SetModelView(true) clears it.
        if (noRestart != 0) break;
        if (shownWeaponId < static_cast<std::uint32_t>(kWeaponModels)) BeginWeaponModel(static_cast<std::int32_t>(shownWeaponId));
        // Taken for kNoWeapon too: nothing was begun, so step 0 falls through to watching the
        // cursor once the exhibition is not busy.
        modelViewStep = 0;
        break;
    default: break;
    }
}

void CUIShopModuleBase::StepModelView() {
    ShopShared* shared = SharedOf(owner);
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (list == nullptr) return;
    // The list is made open and focused just for UpdateMain and the cursor input, then put back,
    // so it follows the pad without being left visible.
    list->SetInputFocus(true);
    list->state = CPartWindow::kOpen;
    list->UpdateMain();
    list->state = CPartWindow::kClosed;
    const CPadManager* pads = CPadManager::Instance();
    if (pads != nullptr && ((pads->GetPressed(0) | pads->GetRepeat(0)) & kCursorButtons) != 0) list->list.Input();
    ItemRef ref{kItemRefNone, -1};
    list->GetSelectedRef(&ref);
    // A non-null list can only have come from a non-null shared record, so this dereference needs
    // no test of its own. It comes after the input so that the detail matches this frame's cursor.
    RecordDetail(*shared, ref);
    FollowModelSelection();
    list->SetInputFocus(false);
}
