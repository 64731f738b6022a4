#pragma once
// The bar: the counter where the player forms the party on the party edit's board, and
// where the keeper answers one advice topic. The formation is written only when the
// player confirms it on the board; the keeper's answer tells whether anything changed.
#include "game/ui/menu/PartyEdit.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/window/ShopOperateWnd.h"

#include <cstdint>

class CUIShopModuleBar : public CUIShopModuleBase {
public:
    // The bar's introduction: bit 7 of the counter-intro flags.
    static constexpr std::uint32_t kIntroBit = 1u << 7;
    static constexpr std::int32_t kChoiceKind = 4, kAdviceKind = 13;
    static constexpr float kChoiceAnchor[2] = {1140.0f, 760.0f};
    static constexpr std::int32_t kPartyEditState = 9;

    void Init(CUICampShop* shop);
    void Term();
    void Step() override;
    void OnEnterState() override;
    void Draw(std::int32_t /*argument*/) override {}
    void ShowStateMessage() override;
    void OnYesNoDecided(bool /*yes*/) override {}

    // The choice window's entry (-1 cancel) in states 5 and 12.
    void OnChoiceDecided(std::int32_t entry);
    static void OnPartyEditClosed(void* bar);

    // The row a state shows (0 none) and whether it waits for the player.
    static std::uint32_t MessageRow(std::int32_t s);
    static bool WaitsForConfirmation(std::int32_t s);

    CUIShopOperateWnd choiceWindow;
    std::uint32_t stepTimer = 0;
    CUIPartyEditWnd partyEdit;
    std::uint8_t adviceVoicePlayed = 0;
    std::int32_t partyIds[4];
    std::int32_t candidateIds[16];

private:
    bool Shown() const;
    bool Confirmed() const;
    void OpenChoice(std::int32_t kind);
    void CloseChoice();
    void OpenPartyEdit();
    void ClosePartyEdit();
};
