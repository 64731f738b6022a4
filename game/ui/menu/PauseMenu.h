#pragma once
// The pause screen's command list, in the camp and towns (seven entries) or in a battle
// (eight). It decides nothing itself: its owner, the pause screen's window, receives
// the decided entry code and opens the sub-menu or question. Beside the list it draws
// the note of the scene (the story step's note with the gold in the camp, the battle
// note in a battle).
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CUIBattleNotePanel;
class CUIProgressNotePanel;

// The gold the pause screen shows in the camp and towns, held to 0..999999.
struct SPauseGoldPanel {
    void Draw();

    SAmountBox box;
    float position[2] = {1456.0f, 32.0f};
    std::uint32_t gold = 0;
};

// Whether the battle HUD's message panel shows its on-screen prompt of kind 11 (the
// tutorial that points at the action list); the HUD installs the answer. Null: never.
using PauseActionPromptQuery = bool (*)();
void SetPauseActionPromptQuery(PauseActionPromptQuery query);
bool IsPauseActionPromptShown();

class CMenuBtlPause : public CMenuWindow {
public:
    enum Entry : std::int32_t {
        kSpoils = 0,
        kStatus = 1,
        kCollection = 2,
        kSystem = 3,
        kRetreat = 4,
        kBag = 5,
        kEquipment = 6,
        kActions = 7,
        kBattleInfo = 8,
        kQuit = 10,
    };
    static constexpr std::uint32_t kMaxEntries = 8;
    static constexpr std::uint32_t kPlayLogField = 0;
    static constexpr std::int32_t kPlainColour = 14;
    static constexpr std::int32_t kLearnableColour = 40;
    static constexpr std::int32_t kOverLimitColour = 20;
    // The environment's flag byte bit that holds the retreat back.
    static constexpr std::uint8_t kNoRetreatBit = 0x20;

    // sceneMode 1: the camp or a town; 0: a battle.
    explicit CMenuBtlPause(std::uint8_t mode) : CMenuWindow(32, 11), sceneMode(mode) {}

    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void BuildItems() override;
    void BindLines() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    std::int32_t GetItemColor(const MenuValueRecord* record) override;
    bool IsItemSelectable(const MenuValueRecord* record) override;

    // The label of an entry code; the empty text for 9 and past 10.
    static const char* GetEntryText(std::int32_t code);
    // The variant's entry codes top to bottom; answers how many.
    static std::uint32_t ListEntries(std::uint8_t sceneMode, std::int32_t out[kMaxEntries]);

    std::uint8_t sceneMode;
    SPauseGoldPanel* goldPanel = nullptr;
    CUIProgressNotePanel* progressNote = nullptr;
    CUIBattleNotePanel* battleNote = nullptr;
};
