/*
 * Keeps the character menus' member list, split into a party page and reserve pages, and a mode
 * machine that ties the list to the model showcase. Code asks for a mode through requestedMode;
 * UpdateMain applies it once through ApplyRequestedMode, and later updates do that mode's work.
 * Leaving a model always ends the showcase first and waits until it is free before resetting or
 * starting it. Derived menus hook in through the virtual methods, such as OnMemberSwitched.
 */
#include "game/ui/menu/CharaMenuBase.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/UiArithmetic.h"
#include "game/ui/menu/CharaShowcase.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kCharaPageHintText = 4302;

// Family ids 0..99 are members; -1 fills the empty places of the party list and fails this test.
bool IsListedFamily(std::int32_t id) { return id >= 0 && id <= 99; }

// A party unit the character menus may show: active and not down.
bool IsUsablePartyUnit(const CArmy* unit) {
    return unit != nullptr && unit->IsAlive() && unit->IsFamily() && unit->GetKey().id < 100;
}

} // namespace

CMenuCharaBase::CMenuCharaBase() : CMenuWindow(32, 11) {
    std::fill(std::begin(partyMembers), std::end(partyMembers), 0);
    std::fill(std::begin(reserveMembers), std::end(reserveMembers), 0);
}

bool CMenuCharaBase::IsBattleScene() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsCombatScene();
}

void CMenuCharaBase::Setup() {
    CMenuWindow::Setup();
    selectedMember = -1;
    page = 0;
    listOrigin[0] = 120.0f;
    listOrigin[1] = 72.0f;
    const float frameSize[2] = {376.0f, 504.0f};
    // The inner area runs from (128, 176) to (488, 560), and its height of 384 holds eight rows of
    // 48.
    SetListLayout(3, listOrigin, frameSize, static_cast<std::int32_t>(listOrigin[0] + 8.0f),
                  static_cast<std::int32_t>(listOrigin[1] + 104.0f), static_cast<std::int32_t>(listOrigin[0] + 368.0f),
                  static_cast<std::int32_t>(listOrigin[1] + 488.0f));
    SetLinePitch(48.0f);
    SetLineHeight(48.0f);
    // Opening a member plays the decide sound itself, once.
    decideSound = false;
    // The lists must be built before the rows, which are copied from them.
    BuildMemberLists();
    BuildPageItems();
    if (ICharaShowcase* showcase = GetCharaShowcase()) showcase->SetMenuInUse(true);
}

void CMenuCharaBase::Clear() {
    // Pairs with the SetMenuInUse(true) of Setup.
    if (ICharaShowcase* showcase = GetCharaShowcase()) showcase->SetMenuInUse(false);
    // The list and the value records it was lent: the pools may end before the next set-up.
    CMenuWindow::Clear();
}

void CMenuCharaBase::OnOpen() {
    // Built again on each opening, so changes to the party since the set-up show.
    BuildMemberLists();
    BuildPageItems();
    requestedMode = kModeList;
    previousMember = -1;
    if (IsBattleScene()) {
        pageCount = 1;
    } else {
        std::int32_t listed = 0;
        for (std::int32_t id : reserveMembers) listed += IsListedFamily(id) ? 1 : 0;
        // One party page plus the reserve in eights, rounded up: 0 reserve members give 1 page, 8
        // give 2 and 9 give 3.
        pageCount = (listed + 7) / 8 + 1;
    }
}

void CMenuCharaBase::SetPage(std::int32_t p) {
    const std::int32_t old = page;
    page = p;
    if (p != old) BuildPageItems();
}

void CMenuCharaBase::BuildPageItems() {
    list.ClearItems();
    if (page == 0) {
        for (std::int32_t id : partyMembers)
            if (IsListedFamily(id)) list.AddValueItem(id);
        return;
    }
    // Page 1 starts at reserve entry 0 and page 2 at entry kPageRows. Places without a listed
    // member are skipped, so a page can have fewer rows.
    const std::int32_t first = static_cast<std::int32_t>(kPageRows) * (page - 1);
    for (std::int32_t i = first; i < first + static_cast<std::int32_t>(kPageRows) && i < static_cast<std::int32_t>(kReserve); ++i)
        if (IsListedFamily(reserveMembers[i])) list.AddValueItem(reserveMembers[i]);
}

// Packs the party's ids to the front, so ids 3, -1, 7 become 3, 7 with partyCount 2. In battle the
// party comes from the units standing there and reserveCount is 0; old reserve entries stay in the
// array, so readers must go by the count or the page.
void CMenuCharaBase::BuildMemberLists() {
    std::fill(std::begin(partyMembers), std::end(partyMembers), -1);
    partyCount = 0;
    if (IsBattleScene()) {
        if (CBattle* battle = CBattle::GetInstance()) {
            for (std::uint32_t i = 0; i < kParty; ++i) {
                const CArmy* unit = battle->GetPartyArmy(i);
                if (IsUsablePartyUnit(unit)) partyMembers[partyCount++] = unit->GetKey().id;
            }
        }
        reserveCount = 0;
        return;
    }
    if (const CGameSaveData* data = GetCurrentGameData()) {
        for (std::int32_t pos = 0; pos < static_cast<std::int32_t>(kParty); ++pos) {
            const std::int32_t id = data->party.GetMemberFamilyId(pos);
            if (IsListedFamily(id)) partyMembers[partyCount++] = id;
        }
    }
    reserveCount = ListPartyCharacters(reserveMembers, static_cast<std::int32_t>(kReserve));
}

// The call is virtual, so a derived menu's own OpenSelectedMember runs.
void CMenuCharaBase::OnListDecided(void* context, std::int32_t) { static_cast<CMenuCharaBase*>(context)->OpenSelectedMember(); }

void CMenuCharaBase::OpenSelectedMember() {
    const MenuValueRecord* record = list.count > 0 ? GetCursorData() : nullptr;
    selectedMember = record != nullptr ? record->value : GetDecidedValue();
    // The cursor counts through the party first and then the reserve. With 4 in the party, reserve
    // entry 2 on page 1 gets 4 + 0 + 2 = 6; SwitchMember relies on this numbering.
    memberCursor = -1;
    if (page == 0) {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(kParty); ++i)
            if (partyMembers[i] == selectedMember) {
                memberCursor = i;
                break;
            }
    } else {
        const std::int32_t first = static_cast<std::int32_t>(kPageRows) * (page - 1);
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(kPageRows) && first + k < static_cast<std::int32_t>(kReserve); ++k)
            if (reserveMembers[first + k] == selectedMember) {
                memberCursor = partyCount + first + k;
                break;
            }
    }
    LeaveInput();
    requestedMode = kModeMember;
    PlayDecideSE();
}

void CMenuCharaBase::SwitchMember(bool forward) {
    // Wraps over both lists joined: with 4 party and 3 reserve members, forward from 6 gives 0,
    // and cursor 5 reads reserve entry 1.
    const std::int32_t total = partyCount + reserveCount;
    if (total <= 0) return;
    // A cursor of -1 (the member was not found on its page) gives 0 or total - 2, never
    // a negative index.
    memberCursor = forward ? Ui::WrapForward(memberCursor, 1, total) : Ui::WrapBack(memberCursor, 1, total);
    if (memberCursor < 0) memberCursor = 0;
    const std::int32_t next = memberCursor < partyCount ? partyMembers[memberCursor] : reserveMembers[memberCursor - partyCount];
    // With a single member the step lands on the same one, and neither model nor sound is touched.
    if (next == selectedMember) return;
    previousMember = selectedMember;
    selectedMember = next;
    // Marks the model as not started, so UpdateMain begins the new member's as soon as the
    // showcase is free. selectedMember is already the new one when OnMemberSwitched runs, and
    // overrides read it.
    modelStarted = 0;
    OnMemberSwitched(memberCursor);
    EndCharaShowcaseIfActive();
    PlaySystemSE0();
}

// Reloads the same member's view after a change to their looks, without moving the cursor or
// playing a sound.
void CMenuCharaBase::RestartMemberView() {
    modelStarted = 0;
    OnMemberSwitched(memberCursor);
    EndCharaShowcaseIfActive();
}

void CMenuCharaBase::LeaveInput() { SetInputFocus(false); }

void CMenuCharaBase::TakeInput() { SetInputFocus(true); }

// Does the work of entering a mode exactly once and returns true for that update, on which
// UpdateMain does nothing further. Requesting the current mode again has no effect.
bool CMenuCharaBase::ApplyRequestedMode() {
    if (requestedMode == mode) return false;
    mode = requestedMode;
    switch (mode) {
    case kModeList:
        TakeInput();
        break;
    case kModeMember:
    case kModeModel:
        modelStarted = 0;
        EndCharaShowcaseIfActive();
        break;
    case kModeLeaving:
        EndCharaShowcaseIfActive();
        if (ICharaShowcase* showcase = GetCharaShowcase()) showcase->SetFullUpdate(false);
        // The reset cannot happen yet, as the showcase may still be ending; UpdateMain does it
        // once it is free.
        showcaseResetPending = 1;
        break;
    case kModeModelBack:
        EndCharaShowcaseIfActive();
        break;
    default:
        break;
    }
    return true;
}

void CMenuCharaBase::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (ApplyRequestedMode()) return;
    ICharaShowcase* showcase = GetCharaShowcase();
    switch (mode) {
    case kModeList:
        if (HasInputFocus() && pageCount > 0 && (IsPadPressed(kButtonX) || IsPadRepeated(kButtonX)))
            SetPage((page + 1) % pageCount);
        break;
    case kModeMember:
        // The shoulder buttons switch members just where the derived menu allows it, not while a
        // slot's change list is up, for example.
        if (IsMemberViewActive()) {
            if (IsPadPressed(kShoulderLeft))
                SwitchMember(false);
            else if (IsPadPressed(kShoulderRight))
                SwitchMember(true);
        }
        if (modelStarted == 0 && IsCharaShowcaseFree()) {
            if (showcase != nullptr) {
                showcase->Reset();
                showcase->Begin(0, 0, selectedMember, -1, -1);
            }
            // Set without a showcase too, so that menus waiting for the model are not held up.
            modelStarted = 1;
        }
        break;
    case kModeModel:
        if (modelStarted == 0 && IsCharaShowcaseFree()) {
            if (showcase != nullptr) showcase->Reset();
            modelStarted = 1;
            // An id outside 0..199 starts no model but still counts as started, so a panel without
            // a model can be drawn.
            if (showcase != nullptr && modelId >= 0 && modelId < 200) showcase->Begin(0, 3, modelId, -1, -1);
        }
        break;
    case kModeLeaving:
        // Leaving takes two stages: reset the showcase once it is free, then step its loader on
        // each update until it is idle. Only then does the list return.
        if (showcaseResetPending != 0) {
            if (IsCharaShowcaseFree()) {
                if (showcase != nullptr) showcase->Reset();
                showcaseResetPending = 0;
            }
        } else if (showcase == nullptr || showcase->IsLoaderIdle()) {
            requestedMode = kModeList;
        } else {
            showcase->StepLoader();
        }
        break;
    case kModeModelBack:
        if (IsCharaShowcaseFree()) {
            if (showcase != nullptr) showcase->Reset();
            // Entering kModeMember clears modelStarted, so the member's own model is started
            // afresh after a weapon was shown.
            requestedMode = kModeMember;
        }
        break;
    default:
        break;
    }
}

void CMenuCharaBase::DrawMain() {
    if (mode == kModeList) {
        list.Draw();
        DrawPagePanel();
    } else if (mode == kModeMember && IsCharaShowcaseActive()) {
        GetCharaShowcase()->DrawView(1350.0f, 540.0f, 960.0f, 540.0f, 0);
    }
}

void CMenuCharaBase::DrawPagePanel() {
    const float x = listOrigin[0], y = listOrigin[1];
    const float boxAt[2] = {x + 8.0f, y + 52.0f}, boxSize[2] = {360.0f, 56.0f};
    pageFrame.SetFrame(boxAt, boxSize, 144, 6, 1.0f);
    const float dotsAt[2] = {x + 20.0f, y + 60.0f};
    SetupIconRow(pageIndicator, dotsAt, page, pageCount);
    QueueBlock(pageFrame);
    QueueSprites(pageIndicator, kIconRowIcons);
    // With one page the button has nowhere to go, so the hint is left out.
    if (pageCount >= 2) {
        LayoutPaddedText(pageHintGlyphs, kHintGlyphs, GetGameText(kCharaPageHintText), x + 204.0f, y + 66.0f,
                         PlateStyle(28, 28, 1));
        QueueSprites(pageHintGlyphs, kHintGlyphs);
    }
}
