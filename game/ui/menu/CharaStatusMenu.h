#pragma once
// The pause screen's status menu: the member list with an all-members entry after the
// party; a member's view shows a header, the model and one of four status pages (X
// steps through them, and the page is kept while the shoulder buttons switch the
// member); the all-members entry shows four summary panels at a time, centred, paged
// with the D-pad.
#include "game/ui/menu/CharaMenuBase.h"
#include "game/ui/menu/CharaStatusEquip.h"
#include "game/ui/menu/CharaStatusHeader.h"
#include "game/ui/menu/CharaStatusMagic.h"
#include "game/ui/menu/CharaStatusParam.h"
#include "game/ui/menu/CharaStatusSkill.h"
#include "game/ui/menu/CharaSummaryPanel.h"

#include <cstdint>

class CMenuCharaStatus : public CMenuCharaBase {
public:
    static constexpr std::int32_t kAllMembers = 100;
    static constexpr std::uint32_t kPages = 4, kPanels = 4;

    CMenuCharaStatus();
    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override {}
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    void BuildPageItems() override;
    void OpenSelectedMember() override;
    void OnMemberSwitched(std::int32_t index) override;
    bool ApplyRequestedMode() override;

    void NextPage();
    void RefreshSummary();
    CUICharaStatusBase* PageAt(std::int32_t index);

    CUICharaStatusHeader header;
    CUICharaSummaryPanel summaryPanels[kPanels];
    CUICharaStatusParam paramPage;
    CUICharaStatusEquip equipPage;
    CUICharaStatusSkill skillPage;
    CUICharaStatusMagic magicPage;
    CUICharaStatusBase* currentPage = nullptr;
    std::int32_t pageIndex = -1;
    CPrimQuad leftArrow;
    CPrimQuad rightArrow;
    std::uint32_t blinkTimer = 0;
    std::int32_t summaryPage = 0;
    std::int32_t summaryPageCount = 0;
    // The panels shown on the summary page.
    std::int32_t summaryShown = 0;

private:
    void ActivatePage(CUICharaStatusBase* p, bool on);
};
