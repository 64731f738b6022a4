#pragma once
// A player at one of the camp's counters, by the keyboard of the headless input script:
// the leader turned towards the keeper (its actor turned in place, which its unit follows;
// no stick is held, so it stands where the camp put it), Return
// once the keeper is the one ahead, then the counter's windows answered one key at a
// time, each key held two steps and the next one only once the window it is meant for
// stands open, idle and with the input. The church saves into a slot; the weapon shop
// buys one weapon and declines to equip it; the alchemist's first visit is heard out to
// its top menu, where the recipe it taught is made once (the first accessory, its first
// recipe, yes) before the menus are cancelled. Asked at the start of every frame step
// from the input's frame hook.
#include "game/action/core/ActorCommandInterface.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/AlchemistShop.h"
#include "game/ui/menu/ChurchShop.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/WeaponShop.h"
#include "platform/InputHeadless.h"
#include "source/system/PadKeyMap.h"

#include <cstdint>
#include <string>

namespace campcounter {

// Where the keepers stand from the leader's start, as the generated town rows place
// them: the church keeper 20 degrees to the right, the weapon keeper 30 to the left.
constexpr std::int32_t kChurchKeeper = 41;
constexpr std::int32_t kWeaponKeeper = 39;
constexpr float kChurchYaw = 0.0f;
constexpr float kWeaponYaw = -0.5235988f;
// The alchemist stands by its cauldron, beyond the keepers to the right: the leader is
// put south-west of it and faces it (45 degrees to the right).
constexpr std::int32_t kAlchemist = 46;
constexpr float kAlchemistYaw = 0.7853982f;
constexpr Vector4 kBeforeAlchemist = {13070.0f, 0.0f, 11720.0f, 1.0f};

inline bool Ready(const CPartWindow& window) {
    return window.state == CPartWindow::kOpen && !const_cast<CPartWindow&>(window).IsBusy();
}

struct CounterPlayer {
    enum Goal { kChurchSave, kWeaponBuy, kAlchemistFirstVisit };
    enum Phase { kApproach, kVisit, kDone };

    Goal goal = kChurchSave;
    std::int32_t weapon = 1;   // the weapon to buy
    std::int32_t slot = 0;     // the diary slot to save into
    Phase phase = kApproach;
    bool opened = false;       // the keeper's counter opened
    bool answeredBuy = false;  // yes to the price
    bool made = false;         // the alchemist's making sequence ran
    bool turned = false;       // the leader's actor turned towards the keeper
    std::uint32_t keeperUnit = CUICampMain::kNoUnit;
    int releaseAt = -1;
    int quietUntil = 0;
    std::uint8_t heldKey = 0;
    int keys = 0;
    std::int32_t lastState = -99;
    std::string trace;

    bool Done() const { return phase == kDone; }

    void Press(int frame, std::uint8_t key) {
        plat::HeadlessInputKey(frame, key, true);
        heldKey = key;
        releaseAt = frame + 2;
        ++keys;
    }

    // One step; false once the visit is over (or before the camp stands).
    void Step(int frame) {
        if (releaseAt >= 0) {
            if (frame < releaseAt) return;
            plat::HeadlessInputKey(frame, heldKey, false);
            releaseAt = -1;
            quietUntil = frame + 6;
            return;
        }
        if (frame < quietUntil || phase == kDone || keys > 400) return;
        CUICampMain* camp = GetCampMainScreen();
        const CBattle* battle = CBattle::GetInstance();
        if (camp == nullptr || battle == nullptr) return;
        if (phase == kApproach) {
            if (camp->GetMode() != CUICampMain::kField) return;
            const std::int32_t keeper = goal == kChurchSave ? kChurchKeeper : goal == kWeaponBuy ? kWeaponKeeper : kAlchemist;
            keeperUnit = battle->GetFamilyUnitSlot(static_cast<std::uint32_t>(keeper));
            if (CArmy* leader = GetArmyByIndex(0)) {
                if (goal == kAlchemistFirstVisit) TurnLeader(*leader, kAlchemistYaw, &kBeforeAlchemist);
                else TurnLeader(*leader, goal == kChurchSave ? kChurchYaw : kWeaponYaw);
            }
            if (keeperUnit >= CUICampMain::kNoUnit || camp->GetTalkUnit() != keeperUnit) return;
            trace += "keeper ahead; ";
            Press(frame, kKeyReturn);
            phase = kVisit;
            return;
        }
        if (camp->GetMode() == CUICampMain::kShop) opened = true;
        if (opened && camp->GetMode() == CUICampMain::kField) {
            trace += "field again; ";
            phase = kDone;
            return;
        }
        CUIShopModuleBase* module = camp->GetShop().GetCurrentModule();
        if (module == nullptr) return;
        if (module->state != lastState) {
            lastState = module->state;
            trace += "state " + std::to_string(lastState) + "; ";
            if (goal == kAlchemistFirstVisit && lastState == 20) made = true;
        }
        CUITalkYesNoWnd& yesNo = camp->GetYesNoWindow();
        if (yesNo.CUIWindow::IsRegistered() && yesNo.CUIWindow::HasInputFocus() && Ready(yesNo)) {
            const std::int32_t answer = YesNoAnswer(module->state);
            if (static_cast<std::int32_t>(yesNo.list.cursor) != answer) {
                Press(frame, static_cast<std::int32_t>(yesNo.list.cursor) < answer ? kKeyArrowDown : kKeyArrowUp);
                return;
            }
            trace += "answer " + std::to_string(answer) + " in " + std::to_string(module->state) + "; ";
            if (answer == 0 && goal == kWeaponBuy && module->state == 12) answeredBuy = true;
            Press(frame, kKeyReturn);
            return;
        }
        const bool stepped = goal == kChurchSave ? StepChurch(frame, *static_cast<CUIShopModuleChurch*>(module))
                             : goal == kWeaponBuy ? StepShop(frame, *camp, *static_cast<CUIShopModuleGoods*>(module))
                                                  : StepAlchemist(frame, *static_cast<CUIShopModuleAlchemist*>(module));
        if (stepped) return;
        // A message the counter waits on.
        const CTalkWindow& window = camp->GetMessageWindow();
        if (window.state != CTalkWindow::kIdle && window.textBox.pageDone != 0) Press(frame, kKeyReturn);
    }

private:
    // An actorless leader is turned itself; one with an actor is turned through it, once,
    // as the unit takes its facing from its actor every step.
    // With `at`, the leader is put there first.
    void TurnLeader(CArmy& leader, float yaw, const Vector4* at = nullptr) {
        const std::int32_t actor = leader.GetActorId();
        if (actor < 0 || actor >= 316) {
            if (at != nullptr) leader.SetPosition(*at);
            leader.SetDirection(yaw);
            return;
        }
        if (turned) return;
        turned = true;
        Vector4 place = leader.GetPosition();
        if (at != nullptr) place.x = at->x, place.z = at->z;
        SetActorLocation(actor, place, yaw);
    }

    // The church's questions: save (yes), overwrite the slot (yes), and, after the save,
    // end the adventure (no). The shop's: the price (yes) and equipping now (no).
    std::int32_t YesNoAnswer(std::int32_t state) const {
        if (goal == kChurchSave) return state == 8 || state == 12 ? 0 : 1;
        if (goal == kAlchemistFirstVisit) return state == 19 ? 0 : 1;
        return state == 12 ? 0 : 1;
    }
    bool StepChurch(int frame, CUIShopModuleChurch& church) {
        if (church.topMenu.HasInputFocus() && Ready(church.topMenu)) {
            const MenuValueRecord* cursor = church.topMenu.list.count > 0 ? church.topMenu.GetCursorData() : nullptr;
            if (church.saved != 0) Press(frame, kKeyBackspace);
            else if (cursor != nullptr && cursor->value != 0) Press(frame, kKeyArrowUp);
            else Press(frame, kKeyReturn);
            return true;
        }
        if (church.slotWindow.HasInputFocus() && !church.slotWindow.IsBusy()) {
            const std::int32_t at = church.slotWindow.GetCursorSlot();
            Press(frame, at == slot ? kKeyReturn : at < slot ? kKeyArrowDown : kKeyArrowUp);
            return true;
        }
        return false;
    }

    // The first visit's lines are confirmed as any message. Until something is made: the
    // top menu's first entry (make), the list's first accessory and its first recipe;
    // then the list and the top menu are cancelled.
    bool StepAlchemist(int frame, CUIShopModuleAlchemist& alchemist) {
        if (alchemist.topMenu.HasInputFocus() && Ready(alchemist.topMenu)) {
            trace += made ? "top menu, leave; " : "top menu, make; ";
            if (made) Press(frame, kKeyBackspace);
            else Press(frame, alchemist.topMenu.list.cursor == 0 ? kKeyReturn : kKeyArrowUp);
            return true;
        }
        for (CPartWindow* list : {static_cast<CPartWindow*>(&alchemist.productMenu), static_cast<CPartWindow*>(&alchemist.recipeMenu)}) {
            if (!list->IsRegistered() || !list->HasInputFocus() || !Ready(*list)) continue;
            Press(frame, made ? kKeyBackspace : kKeyReturn);
            return true;
        }
        return false;
    }

    bool StepShop(int frame, CUICampMain& camp, CUIShopModuleGoods& shop) {
        if (shop.operateWindow.HasInputFocus() && Ready(shop.operateWindow)) {
            // After the sale a cancel leaves the counter.
            if (answeredBuy) Press(frame, kKeyBackspace);
            else Press(frame, shop.operateWindow.list.cursor == 0 ? kKeyReturn : kKeyArrowUp);
            return true;
        }
        CMenuShopWeapon& goods = camp.GetShop().goodsList;
        if (goods.IsRegistered() && goods.HasInputFocus() && Ready(goods)) {
            ItemRef selected{kItemRefNone, -1};
            goods.GetSelectedRef(&selected);
            if (answeredBuy) Press(frame, kKeyBackspace);
            else Press(frame, selected.kind == kItemRefWeapon && selected.id == weapon ? kKeyReturn : kKeyArrowDown);
            return true;
        }
        return false;
    }
};

} // namespace campcounter
