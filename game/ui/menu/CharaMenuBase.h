#pragma once
// The base of the pause screen's two character menus (status and equipment): the
// member list (page 0 the party, pages 1 and up the reserve, eight a page), choosing a
// member and switching with the shoulder buttons (party first, then the reserve,
// wrapping at both ends), and a small mode machine whose changes are requested and
// applied at the start of the next update. The chosen member's model (or a weapon's)
// is shown through the showcase, started only once it is free; a busy showcase is
// asked again at the next update. In a battle only the party members with a usable
// unit are listed and there is no reserve. Never used on its own.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuCharaBase : public CMenuWindow {
public:
    static constexpr std::uint32_t kParty = 4;
    static constexpr std::uint32_t kReserve = 100;
    static constexpr std::uint32_t kPageRows = 8;
    static constexpr std::uint32_t kHintGlyphs = 72;
    // Game button bits.
    static constexpr std::uint32_t kButtonX = 0x800000u;
    static constexpr std::uint32_t kButtonY = 0x100000u;
    static constexpr std::uint32_t kShoulderLeft = 0x40000u;
    static constexpr std::uint32_t kShoulderRight = 0x80000u;
    static constexpr std::uint32_t kPadRight = 0x20u;
    static constexpr std::uint32_t kPadLeft = 0x80u;

    enum Mode : std::int32_t {
        kModeNone = -1,
        kModeList = 0,
        kModeMember = 1,
        kModeModel = 2,
        kModeSummary = 3,
        kModeLeaving = 4,
        kModeModelBack = 5,
        kModeWaitModel = 6,
    };

    CMenuCharaBase();
    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;

    virtual void SetPage(std::int32_t page);
    virtual void BuildPageItems();
    virtual void BuildMemberLists();
    virtual void OpenSelectedMember();
    virtual void SwitchMember(bool forward);
    // The derived menus refresh their panels here.
    virtual void OnMemberSwitched(std::int32_t index) { (void)index; }
    virtual bool IsMemberViewActive() const { return mode == kModeMember; }
    // True when a pending change was applied.
    virtual bool ApplyRequestedMode();

    // Restarts the member's model and panels (used by the equipment menu).
    void RestartMemberView();
    void RequestMode(std::int32_t m) { requestedMode = m; }
    // The decide callback the derived menus install on the list.
    static void OnListDecided(void* context, std::int32_t value);
    // A battle is running: the battle environment exists and its scene is not the
    // non-combat type.
    static bool IsBattleScene();

    std::int32_t partyMembers[kParty];
    std::int32_t reserveMembers[kReserve];
    std::int32_t selectedMember = -1;
    std::int32_t previousMember = -1;
    std::int32_t memberCursor = -1;
    std::int32_t modelId = -1;
    std::int32_t page = 0;
    std::int32_t partyCount = -1;
    std::int32_t reserveCount = -1;
    std::int32_t mode = kModeNone;
    std::int32_t requestedMode = kModeNone;
    std::uint8_t modelStarted = 1;
    CPrimStretch9 pageFrame;
    CPrimSprt pageHintGlyphs[kHintGlyphs];
    CPrimSprt pageIndicator[kIconRowIcons];
    float listOrigin[2] = {0.0f, 0.0f};
    std::int32_t pageCount = 0;
    std::uint8_t showcaseResetPending = 0;

protected:
    // Leaves the input: the list stops taking the pad and the focus is given back.
    void LeaveInput();
    void TakeInput();
    void DrawPagePanel();
};
