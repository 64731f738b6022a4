/*
 * Runs the camp's shop counters: one of eleven modules is current, borrows the windows the shop
 * owns, and gets their answers back. Attach has to come before Init, because Init copies the
 * yes/no window into the shared record along with pointers to the shop's own windows. StartModule
 * then hands out the keeper's speaker and makes a module current, and LeaveModule or Term ends it.
 * Menu, count and yes/no answers arrive through static functions whose context is the shop, and
 * are dropped when no module is current. The keeper object reads the shop's index and unit to
 * answer who is speaking and to play motions.
 */
#include "game/ui/camp/CampShop.h"
#include "game/ui/window/TextSteps.h"

#include "game/action/core/ActorCommandInterface.h"
#include "game/battle/Battle.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/CampMarkers.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/camp/CampMainParts.h"
#include "game/ui/camp/CampTalk.h"
#include "game/ui/query/PartyQueries.h"
#include "game/stage/GimmickCalls.h"

#include <initializer_list>

namespace {
CTalkWindow* CampShopMessageWindow(CUICampShop* shop) { return shop != nullptr ? shop->GetMessageWindow() : nullptr; }

// The shrine plays the town rules' queue through the camp's conversation share.
class CampShrineTalkQueue final : public IShrineTalkQueue {
public:
    bool StartTalkList(std::uint32_t unitSlot, std::uint8_t flag) override {
        // The conversation is looked up on every call and not kept. With none, starting fails, the
        // two queries give -1 and the remaining calls do nothing.
        ICampConversation* c = GetCampConversation();
        return c != nullptr && c->StartTalkList(unitSlot, flag);
    }
    std::int32_t GetCurrentTalk() const override {
        const ICampConversation* c = GetCampConversation();
        return c != nullptr ? c->GetCurrentTalk() : -1;
    }
    std::int32_t GetTalkCategory() const override {
        const ICampConversation* c = GetCampConversation();
        return c != nullptr ? c->GetTalkCategory() : -1;
    }
    void NextTalk() override {
        if (ICampConversation* c = GetCampConversation()) c->NextTalk();
    }
    void ResetTalkList() override {
        if (ICampConversation* c = GetCampConversation()) c->ResetTalkList();
    }
};
// Lives for the whole run, as Init gives its address away.
CampShrineTalkQueue g_campShrineTalkQueue;

// The alchemist's cauldron is the camp stage's gimmick 0.
constexpr AlchemistCauldronOps kCampCauldron = {SetGimmickMotionState, IsGimmickMotionDone, RequestGimmickEffect,
                                                StopGimmickEffects};

// The keeper's character speaks for the counter; none past the eleven.
std::int32_t CampShopSpeaker(std::int32_t index) {
    // The range check matters because StartModule keeps the index as given: index 11 runs the
    // weapon shop but has -1 as its speaker.
    return index >= 0 && index < CUICampShop::kModules ? CUICampMain::kKeeperCharacters[index] : -1;
}
// The keeper's unit in the camp field plays the motion; a keeper without one stays still.
void PlayKeeperMotion(std::int32_t family, std::int32_t motion) {
    CBattle* battle = CBattle::GetInstance();
    // No battle and a negative family both become kArmyCount, so the single test below covers them
    // together with a family that has no unit, and battle is known to be set after it.
    const std::uint32_t slot = battle != nullptr && family >= 0 ? battle->GetFamilyUnitSlot(static_cast<std::uint32_t>(family)) : CBattle::kArmyCount;
    if (slot >= CBattle::kArmyCount) return;
    const CArmy& army = battle->GetArmy(slot);
    if (army.IsActorBacked()) RequestActorMotion(army.GetActorId(), motion);
}
ShopShared* CampShopShared(CUICampShop* shop) { return shop != nullptr ? &shop->shared : nullptr; }
} // namespace

// Still answers after LeaveModule, which keeps the index; before the first start the index is -1
// and so is the speaker.
std::int32_t CCampShopKeeper::GetSpeaker() const { return CampShopSpeaker(m_shop.GetCurrentModuleIndex()); }
std::uint32_t CCampShopKeeper::GetUnit() const { return m_shop.keeperUnit; }

// The notices were posted for the family the camp seated at the counter, so that is
// the one looked up.
void CCampShopKeeper::RemoveShopNotice() {
    CUICampMain* camp = GetCampMainScreen();
    const std::int32_t counter = m_shop.GetCurrentModuleIndex();
    // Checked before the cast to unsigned below, where an index of -1 would turn into a huge one.
    if (camp == nullptr || counter < 0 || counter >= CUICampShop::kModules) return;
    GetCampScreenParts().GetMarkers().RemoveNotice(
        GetCampKeeperFamilyId(camp->GetPartySlots(), static_cast<std::uint32_t>(counter)), false);
}

// Addresses the unit talked to directly, whereas PlayKeeperMotion finds one by family. Motions
// outside 0 to 1999 are ignored, as is a unit without an actor.
void CCampShopKeeper::PlayMotion(std::int32_t motion) {
    const CBattle* battle = CBattle::GetInstance();
    const std::uint32_t unit = GetUnit();
    const CArmy* army = battle != nullptr && unit < kNoUnit ? battle->GetArmyOrNull(unit) : nullptr;
    if (army != nullptr && army->IsActorBacked() && motion >= 0 && motion < 2000) RequestActorMotion(army->GetActorId(), motion);
}

CUICampShop::CUICampShop() { countWindow.maxQuantity = kMaxCount; }

CUICampShop::~CUICampShop() {
    // Taken out only while it is still this shop's keeper, so one installed by someone else
    // survives. Left in place, the pointer would outlive the member it points to.
    if (GetShopKeeper() == &m_keeper) SetShopKeeper(nullptr);
}

void CUICampShop::Attach(CTalkWindow* messageWindow, CUITalkYesNoWnd* yesNo) {
    m_messageWindow = messageWindow;
    m_yesNo = yesNo;
}

// Never returns null, which Init and StartModule rely on when they use the result unchecked. The
// pointers are to members and live as long as the shop.
CUIShopModuleBase* CUICampShop::GetModule(std::int32_t index) {
    switch (index) {
    case kWeapon: return &m_weapon;
    case kGuard: return &m_guard;
    case kChurch: return &m_church;
    case kPost: return &m_post;
    case kMedal: return &m_medal;
    case kBar: return &m_bar;
    case kQuest: return &m_quest;
    case kCommendation: return &m_commendation;
    case kAlchemist: return &m_alchemist;
    case kShrine: return &m_shrine;
    case kTheater: return &m_theater;
    default: return &m_weapon;
    }
}

void CUICampShop::Init() {
    m_pictures.Load(true, true, true);
    SetShopMessageWindowOf(CampShopMessageWindow);
    SetShopSharedOf(CampShopShared);
    SetShrineTalkQueue(&g_campShrineTalkQueue);
    SetAlchemistCauldronOps(&kCampCauldron);
    SetShopKeeper(&m_keeper);
    // Cleared first, so no detail selection or pointer from an earlier term is carried over.
    shared = ShopShared{};
    shared.goodsList = &goodsList;
    shared.parameterWindow = &parameterWindow;
    // A copy of the pointer: a window attached after this point reaches BindYesNo but not the
    // shared record until the next Init.
    shared.yesNo = m_yesNo;
    shared.countWindow = &countWindow;
    shared.characterSelect = &characterSelect;
    // Points at the live value, so the modules and the gold panel work on the same number.
    shared.goldValue = &goldValue;
    shared.goldPanelPoint = goldPanelPoint;
    shared.priceConfirm = &priceConfirm;
    // The post office and the shrine get their Init only from this loop; the other nine are called
    // again below through their own types.
    for (std::int32_t i = 0; i < kModules; ++i) GetModule(i)->Init(this);
    m_weapon.Init(this);
    m_guard.Init(this);
    m_medal.Init(this);
    m_commendation.Init(this);
    m_quest.Init(this);
    m_quest.clerkMotion = PlayKeeperMotion;
    m_theater.Init(this);
    m_bar.Init(this);
    m_church.Init(this);
    m_alchemist.Init(this);
    m_current = nullptr;
    // No counter yet: the keeper then reports no speaker and removes no notice.
    m_currentIndex = -1;
    goldPanelPoint[0] = 1456.0f;
    goldPanelPoint[1] = 32.0f;
    goldValue = 0;
    equipmentDetail.pos[0] = 372.0f;
    equipmentDetail.pos[1] = materialDetail.pos[1] = 132.0f;
    materialDetail.pos[0] = 624.0f;
    // Only the windows the last term put away are set up again.
    priceConfirm.Initialize();
    goodsList.Initialize();
    parameterWindow.Initialize();
    characterSelect.Initialize();
    countWindow.Initialize();
    // Written after Initialize, so the limit of 99 holds whatever that call leaves in the field.
    countWindow.maxQuantity = kMaxCount;
    // The goods list and the character select share these forwarders, so a module receives just
    // the value and must know from its own state which window was open.
    goodsList.SetDecideCallback(this, ForwardMenuDecided);
    goodsList.SetCancelCallback(this, ForwardMenuCancelled);
    characterSelect.SetDecideCallback(this, ForwardMenuDecided);
    characterSelect.SetCancelCallback(this, ForwardMenuCancelled);
    countWindow.SetNotify(this, CountWindowNotified);
    letterView.Reset();
    m_post.AttachLetterView(&letterView);
}

void CUICampShop::Reset() {
    // An open shared window is closed before the modules are bound again.
    for (CPartWindow* window : {static_cast<CPartWindow*>(&goodsList), static_cast<CPartWindow*>(&parameterWindow), static_cast<CPartWindow*>(&characterSelect),
                                static_cast<CPartWindow*>(&priceConfirm)})
        if (window->IsRegistered()) window->Open(false, false);
    Init();
}

void CUICampShop::CountWindowNotified(void* context) {
    // The notify carries no number, so the count is read from the window's result field.
    CUICampShop* shop = static_cast<CUICampShop*>(context);
    if (shop != nullptr) ForwardCountDecided(shop, shop->countWindow.result);
}

void CUICampShop::Term() {
    // The module ends while the windows still exist. Clearing m_current next means that any answer
    // raised during the teardown below is dropped by the forwarders.
    if (m_current != nullptr) m_current->End();
    m_current = nullptr;
    // The yes/no window is lent by the camp and not terminated here, so it must not keep callbacks
    // into this shop.
    ClearYesNoCallback();
    countWindow.Terminate();
    m_theater.Term();
    m_shrine.owner = nullptr;
    m_alchemist.Term();
    m_commendation.Term();
    m_quest.Term();
    m_bar.Term();
    m_weapon.owner = nullptr;
    m_guard.owner = nullptr;
    m_church.Term();
    m_medal.owner = nullptr;
    m_post.owner = nullptr;
    goodsList.Terminate();
    parameterWindow.Terminate();
    characterSelect.Terminate();
    priceConfirm.Terminate();
    // Once this has run, the same test in the destructor finds nothing left to remove.
    if (GetShopKeeper() == &m_keeper) SetShopKeeper(nullptr);
    // Gives back what Load took in Init.
    m_pictures.Release();
}

void CUICampShop::BindYesNo() {
    if (m_yesNo == nullptr) return;
    m_yesNo->SetDecision(this, ForwardYesNoDecided);
    m_yesNo->SetNotify(this, YesNoNotified);
}

// The yes/no window on the running screen reports its decided entry (0 yes, 1 no) or a
// cancel (-1, no decision) through its notify, not through the decision pair: the
// answer reaches the module here, a cancel as a no.
void CUICampShop::YesNoNotified(void* context) {
    CUICampShop* shop = static_cast<CUICampShop*>(context);
    if (shop == nullptr || shop->m_yesNo == nullptr) return;
    CUITalkYesNoWnd& yesNo = *shop->m_yesNo;
    const bool yes = yesNo.resultReady && yesNo.result == 0;
    // Cleared before the module hears the answer, so a question it opens in response does not have
    // its own flag wiped afterwards.
    yesNo.resultReady = false;
    ForwardYesNoDecided(shop, yes);
}

// The module current until now is not ended here; that is LeaveModule's work. SetKeeperUnit has to
// come first, since the unit is copied into the shrine and the commendation counter below.
void CUICampShop::StartModule(std::int32_t index) {
    BindYesNo();
    m_currentIndex = index;
    m_current = GetModule(index);
    // The speaker is written to all seven modules that hold one, whichever is starting: index 2
    // gives each of them the church keeper's character. This comes before Start so that the value
    // is already in place there.
    m_shrine.speaker = CampShopSpeaker(index);
    m_shrine.keeperUnit = keeperUnit;
    m_theater.speaker = CampShopSpeaker(index);
    m_medal.speaker = CampShopSpeaker(index);
    m_commendation.speaker = CampShopSpeaker(index);
    m_commendation.keeperUnit = keeperUnit;
    m_quest.speaker = CampShopSpeaker(index);
    m_church.speaker = CampShopSpeaker(index);
    m_alchemist.speaker = CampShopSpeaker(index);
    m_current->Start(0);
    // Set after Start, so the entry state replaces whatever next state Start chose.
    m_current->nextState = CUIShopModuleBase::kEntryState;
}

void CUICampShop::StartRequestedChurchVisit(std::int32_t kind) {
    BindYesNo();
    m_currentIndex = kChurch;
    m_current = &m_church;
    m_church.speaker = CampShopSpeaker(kChurch);
    m_church.Start(0);
    // Takes the place of the entry state that StartModule would set, and follows Start so that the
    // visit has the last word.
    m_church.BeginRequestedVisit(kind);
}

void CUICampShop::LeaveModule() {
    if (m_current == nullptr) return;
    // End runs while the module is still current and the callbacks are bound, so an answer raised
    // inside it is still delivered. A second call returns at the check above.
    m_current->End();
    m_current = nullptr;
    ClearYesNoCallback();
}

void CUICampShop::DrawGoldPanel() {
    // Only the displayed amount is capped: 1250000 shows as 999999 while goldValue keeps its
    // value. Capping before the cast also keeps a large unsigned amount from turning negative.
    SetupGoldBox(goldPanel, goldPanelPoint, static_cast<std::int32_t>(goldValue > 999999u ? 999999u : goldValue));
    QueueBlock(goldPanel);
}

void CUICampShop::Draw() {
    if (m_current == nullptr || !m_current->IsActive()) return;
    m_current->Draw(0);
    if (goodsList.IsRegistered() || characterSelect.IsRegistered()) DrawGoldPanel();
    if (m_current->modelView != 0) {
        // Preset to no selection, so if the list writes nothing the equipment branch is the one
        // considered.
        ItemRef selected{kItemRefNone, -1};
        goodsList.GetSelectedRef(&selected);
        // The material view needs both an item selected and a detail id of 0 or more. An item with
        // id -1 falls through to the equipment record, which is drawn only if that holds an id.
        if (selected.kind == kItemRefItem && shared.itemDetailId >= 0) {
            materialDetail.itemId = shared.itemDetailId;
            materialDetail.panel.Draw(materialDetail);
        } else if (shared.equipmentDetailItem.id >= 0) {
            equipmentDetail.SetItem(&shared.equipmentDetailItem);
            equipmentDetail.panel.Draw(equipmentDetail);
        }
    }
    m_current->DrawFront();
    if (m_current->modelView != 0) goodsList.DrawModelViewArrows();
}

void CUICampShop::ClearYesNoCallback() {
    if (m_yesNo == nullptr) return;
    m_yesNo->SetDecision(nullptr, nullptr);
    // The notify is cleared only while its context is this shop, so another owner's registration
    // stays; the decision pair above is cleared regardless.
    if (m_yesNo->notifyContext == this) m_yesNo->SetNotify(nullptr, nullptr);
}

// The context must be the shop that was registered, as the cast cannot check it. An answer that
// comes after LeaveModule finds no current module and is ignored.
void CUICampShop::ForwardMenuDecided(void* context, std::int32_t value) {
    CUICampShop* shop = static_cast<CUICampShop*>(context);
    if (shop != nullptr && shop->m_current != nullptr) shop->m_current->OnMenuDecided(value);
}

void CUICampShop::ForwardMenuCancelled(void* context, std::int32_t value) {
    CUICampShop* shop = static_cast<CUICampShop*>(context);
    if (shop != nullptr && shop->m_current != nullptr) shop->m_current->OnMenuCancelled(value);
}

void CUICampShop::ForwardCountDecided(void* context, std::int32_t count) {
    CUICampShop* shop = static_cast<CUICampShop*>(context);
    if (shop != nullptr && shop->m_current != nullptr) shop->m_current->OnCountDecided(count);
}

// Reached both from the decision pair and from YesNoNotified, which has already turned a cancel
// into a no.
void CUICampShop::ForwardYesNoDecided(void* context, bool yes) {
    CUICampShop* shop = static_cast<CUICampShop*>(context);
    if (shop != nullptr && shop->m_current != nullptr) shop->m_current->OnYesNoDecided(yes);
}
