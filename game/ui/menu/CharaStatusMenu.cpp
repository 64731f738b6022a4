/*
 * Runs the status menu on top of CMenuCharaBase. A mode change takes two steps: input or a
 * selection stores requestedMode, and a later ApplyRequestedMode loads the member or fills the
 * summary panels. A member goes through OnMemberSwitched to the header and all four pages at once,
 * while currentPage and pageIndex move together so that X can step through the pages. DrawMain
 * adds the header or the summary panels according to the mode.
 */
#include "game/ui/menu/CharaStatusMenu.h"

#include "game/battle/Battle.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/menu/CharaShowcase.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <cmath>

namespace {

constexpr std::uint32_t kStatusMenuTitle = 3044, kAllMembersText = 3045;
constexpr float kStatusArrowPi = 3.14159265358979f;

// Common sprite 193 at its own size with its corner at (x, y), turned about its centre.
void SetSummaryArrow(CPrimQuad& arrow, float x, float y, float angle, bool shown) {
    // Hidden rather than left alone, because DrawMain queues both arrows whether they are shown or
    // not.
    if (!shown || CommonSheet == nullptr) {
        arrow.SetHidden(true);
        return;
    }
    const SpriteDef& def = GetCommonSpriteDef(193);
    arrow.SetSpriteAt(&def, CommonSheet, {x, y});
    arrow.RotateAboutCentre(angle);
    arrow.SetHidden(false);
}

bool IsCancelPressedNow() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr && (pads->GetPressed(0) & pads->GetCancelMask()) != 0;
}

} // namespace

CMenuCharaStatus::CMenuCharaStatus() {
    header.familyId = -1;
    header.unitSlot = CUICharaStatusBase::kNoUnit;
}

// Fixes the order of the pages. The loops over kPages use the result without a null check, so each
// index below kPages must have a case here.
CUICharaStatusBase* CMenuCharaStatus::PageAt(std::int32_t index) {
    switch (index) {
    case 0: return &paramPage;
    case 1: return &equipPage;
    case 2: return &skillPage;
    case 3: return &magicPage;
    default: return nullptr;
    }
}

void CMenuCharaStatus::Setup() {
    CMenuCharaBase::Setup();
    blinkTimer = 0;
    for (std::uint32_t k = 0; k < kPanels; ++k) {
        summaryPanels[k].SetCharacter(-1, CUICharaSummaryPanel::kNoUnit);
        summaryPanels[k].position[0] = 142.0f + 412.0f * static_cast<float>(k);
        summaryPanels[k].position[1] = 240.0f;
    }
    SetDecideCallback(this, OnListDecided);
    header.position[0] = 296.0f;
    header.position[1] = 180.0f;
    header.memberCount = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPages); ++i) {
        CUICharaStatusBase* p = PageAt(i);
        // The position is set before Initialize because a page's setup may read it, as the skill
        // page does to place its list.
        p->position[0] = 296.0f;
        p->position[1] = 180.0f;
        p->Initialize();
    }
    currentPage = &paramPage;
    pageIndex = 0;
}

void CMenuCharaStatus::Clear() {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPages); ++i) PageAt(i)->Terminate();
    CMenuCharaBase::Clear();
}

void CMenuCharaStatus::OnOpen() {
    CMenuCharaBase::OnOpen();
    if (IsBattleScene()) {
        summaryPageCount = 1;
    } else {
        std::int32_t listed = 0;
        for (std::int32_t id : reserveMembers) listed += id >= 0 && id <= 99 ? 1 : 0;
        // Page 0 is the party, and the reserves follow in fours, rounded up: 5 reserves give (5 +
        // 3) / 4 + 1 = 3 pages, and none gives 1.
        summaryPageCount = (listed + 3) / 4 + 1;
    }
    pageIndex = 0;
    currentPage = &paramPage;
}

void CMenuCharaStatus::BuildPageItems() {
    CMenuCharaBase::BuildPageItems();
    // The value 100 lies just past the family ids 0 to 99, so later code can tell this entry from
    // a member by its value alone.
    if (page == 0) list.AddValueItem(kAllMembers);
}

void CMenuCharaStatus::BuildItems() { list.ClearDecided(); }

const char* CMenuCharaStatus::GetTitleText() { return GetGameText(kStatusMenuTitle); }

const char* CMenuCharaStatus::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr) return "";
    if (record->value == kAllMembers) return GetGameText(kAllMembersText);
    return record->value >= 0 && record->value <= 99 ? GetFamilyName(record->value) : "";
}

void CMenuCharaStatus::OpenSelectedMember() {
    CMenuCharaBase::OpenSelectedMember();
    // Comes after the base call so that the summary request replaces whatever mode was requested
    // there.
    if (selectedMember >= kAllMembers) requestedMode = kModeSummary;
}

// The index is ignored and the member is taken from selectedMember, which must already be current.
// Hidden pages are updated as well, so stepping to one needs no reload.
void CMenuCharaStatus::OnMemberSwitched(std::int32_t) {
    header.SetMember(selectedMember, CUICharaStatusBase::kNoUnit);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPages); ++i) PageAt(i)->SetCharacter(selectedMember);
}

// Focus and open state change together, which keeps a closed page from holding the input focus.
void CMenuCharaStatus::ActivatePage(CUICharaStatusBase* p, bool on) {
    if (p == nullptr) return;
    p->SetInputFocus(on);
    p->Open(on, true);
}

void CMenuCharaStatus::NextPage() {
    // The old page is closed while currentPage still points to it; after that the index wraps from
    // 3 to 0.
    ActivatePage(currentPage, false);
    pageIndex = (pageIndex + 1) % static_cast<std::int32_t>(kPages);
    currentPage = PageAt(pageIndex);
    ActivatePage(currentPage, true);
}

bool CMenuCharaStatus::ApplyRequestedMode() {
    if (!CMenuCharaBase::ApplyRequestedMode()) return false;
    switch (mode) {
    case kModeMember:
        // The member is loaded before the page opens, so that it opens on the new member.
        OnMemberSwitched(memberCursor);
        ActivatePage(currentPage, true);
        break;
    case kModeSummary:
        summaryPage = 0;
        RefreshSummary();
        break;
    case kModeLeaving:
        ActivatePage(currentPage, false);
        break;
    default:
        break;
    }
    return true;
}

// Fills the four panels for summaryPage, counts those with a character and spreads these across
// the screen. It has to run again after each change of summaryPage.
void CMenuCharaStatus::RefreshSummary() {
    std::int32_t shown = 0;
    if (summaryPage >= 1) {
        for (std::uint32_t k = 0; k < kPanels; ++k) {
            // Page 2 starts at entry 4 * (2 - 1) = 4. Entries past the end of the reserve list
            // become -1 and leave their panel empty.
            const std::uint32_t entry = 4u * static_cast<std::uint32_t>(summaryPage - 1) + k;
            const std::int32_t id = entry < kReserve ? reserveMembers[entry] : -1;
            summaryPanels[k].SetCharacter(id, CUICharaSummaryPanel::kNoUnit);
            shown += id >= 0 && id <= 99 ? 1 : 0;
        }
    } else {
        const bool battle = IsBattleScene();
        const CBattle* world = CBattle::GetInstance();
        std::int32_t nextEntry = 0;
        for (std::uint32_t k = 0; k < kPanels; ++k) {
            const std::uint32_t slot = world != nullptr ? world->GetPartyUnitSlot(k) : CUICharaSummaryPanel::kNoUnit;
            // This cannot wipe a panel filled earlier in the loop: before step k at most k panels
            // are filled, all with an index below k.
            summaryPanels[k].SetCharacter(-1, CUICharaSummaryPanel::kNoUnit);
            // In battle a position without a unit uses up no party entry. If position 1 is empty,
            // position 2 takes entry 1 and lands in panel 1 with its own unit slot.
            if (battle && slot >= CUICharaSummaryPanel::kNoUnit) continue;
            // The party list is packed: the next entry not given out yet goes to the next panel.
            if (nextEntry < static_cast<std::int32_t>(kParty)) {
                const std::int32_t id = partyMembers[nextEntry++];
                if (id >= 0 && id <= 99) summaryPanels[shown++].SetCharacter(id, slot);
            }
        }
    }
    summaryShown = shown;
    // Centred with equal gaps, in floating point: the gaps need not be whole pixels.
    const float n = static_cast<float>(shown);
    // Panels are 400 wide with 130 kept free at each side. Four panels give (1920 - 1600 - 260) /
    // 5 = 12, so the first sits at x 142 and the next at 554. With no panels the divisor is still
    // 1.
    const float spacing = (1920.0f - 400.0f * n - 260.0f) / (n + 1.0f);
    std::int32_t i = 0;
    for (CUICharaSummaryPanel& panel : summaryPanels) {
        if (panel.familyId < 0 || panel.familyId > 99) continue;
        panel.position[0] = (spacing + 400.0f) * static_cast<float>(i) + spacing + 130.0f;
        panel.position[1] = 240.0f;
        ++i;
    }
}

void CMenuCharaStatus::UpdateMain() {
    CMenuCharaBase::UpdateMain();
    // Stops here after a mode change, so the press that led to it is not read again by the new
    // mode.
    if (ApplyRequestedMode()) return;
    if (mode == kModeMember) {
        // The member view goes through kModeLeaving, which closes the current page. The summary
        // has no page open and asks for the list directly.
        if (IsCancelPressedNow())
            requestedMode = kModeLeaving;
        else if (IsPadPressed(kButtonX))
            NextPage();
    } else if (mode == kModeSummary) {
        if (IsCancelPressedNow()) {
            requestedMode = kModeList;
            PlayCursorSE();
        } else if (IsPadPressed(kPadRight)) {
            if (summaryPage < summaryPageCount - 1) {
                ++summaryPage;
                RefreshSummary();
                PlaySystemSE0();
            }
        } else if (IsPadPressed(kPadLeft) && summaryPage > 0) {
            --summaryPage;
            RefreshSummary();
            PlaySystemSE0();
        }
    }
    blinkTimer += GetFrameStep();
}

void CMenuCharaStatus::DrawMain() {
    CMenuCharaBase::DrawMain();
    if (mode == kModeMember) {
        header.Draw();
        return;
    }
    if (mode != kModeSummary) return;
    for (CUICharaSummaryPanel& panel : summaryPanels) panel.Draw();
    if (summaryPageCount < 2) return;
    // Half a sine wave over 60 timer units: at 30 w is 1 and both arrows stand 12 pixels further
    // out, at x 60 and 1800.
    const float w = std::sin(kStatusArrowPi * static_cast<float>(blinkTimer % 60) / 60.0f);
    SetSummaryArrow(leftArrow, 72.0f - 12.0f * w, 516.0f, 0.0f, summaryPage > 0);
    SetSummaryArrow(rightArrow, 1788.0f + 12.0f * w, 516.0f, kStatusArrowPi, summaryPage < summaryPageCount - 1);
    QueueBlock(leftArrow);
    QueueBlock(rightArrow);
}
