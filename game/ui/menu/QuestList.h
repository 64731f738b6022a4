#pragma once
// The one quest list of the game, in four modes: 0 the quests offered at the counter,
// 1 the accepted quests whose requirements are met, 3 the accepted quests (the counter's
// check list with the counter flag, the pause screen's view without it) and 4 the
// cleared quests. Items are value items: a quest id in modes 0 and 4, an active slot
// index in modes 1 and 3. The list changes no quest data but the seen marks of offered
// quests; the owner reads the decided item and does the rest.
#include "game/ui/menu/QuestDetail.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuShopQuestAccept : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 150;
    static constexpr std::uint32_t kLineObjects = 13;
    static constexpr std::uint32_t kVisibleRows = 12;
    static constexpr std::uint32_t kNoQuest = 0xFFFFFFFFu;
    static constexpr std::int32_t kClearStampFrames = 150;
    enum Mode : std::uint32_t { kOffered = 0, kReportable = 1, kAccepted = 3, kCleared = 4 };
    using OwnerReturn = void (*)(void* owner);

    CMenuShopQuestAccept() : CMenuWindow(kCapacity, kLineObjects) {}

    // Stores both, places and lays the window out, installs the mode's sort and hides
    // the clear stamp; the owner opens the menu afterwards, which builds the items.
    void SetMode(std::uint32_t mode, bool counter);
    // The collection menu that mode 4 hands back to once done, and how.
    void SetOwner(void* collection, OwnerReturn onReturn) {
        owner = collection;
        ownerReturn = onReturn;
    }
    void StartClearStamp() {
        clearStampTimer = kClearStampFrames;
        clearStampSoundPlayed = 0;
    }
    bool IsClearStampRunning() const { return clearStampTimer > 0; }
    // The items cleared and built again, after the owner changed a quest.
    void RebuildQuests();

    // The quest an item stands for in a mode; kNoQuest for no data, a slot that is not
    // valid or a mode outside the four.
    static std::uint32_t GetQuestIdOfItem(const MenuValueRecord* data, std::uint32_t mode);
    // A row's badge: 3 cleared (modes 0 and 3), 4 accepted with its requirements met,
    // 2 accepted, 1 new (mode 0), else 0; kNoQuest above quest 149. Refreshes the
    // requirement entries of the slot holding the quest.
    static std::uint32_t GetQuestStatus(std::uint32_t questId, std::uint32_t mode);
    // The whole per cent of quests cleared, 0..100; 0 without a play record.
    static std::int32_t GetCompletionRate();
    // The quest under the cursor, or kNoQuest.
    std::uint32_t GetCursorQuest() const;
    // The active slot under the cursor in modes 1 and 3, else -1.
    std::int32_t GetCursorSlot() const;

    void PlaceWindow();
    void LayoutList();
    void ApplySortOrder();

    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override {}
    void BuildItems() override;
    void BindLines() override;
    const char* GetItemText(const MenuValueRecord*) override { return nullptr; }

    std::uint32_t mode = kOffered;
    std::uint8_t counterFlag = 0;
    void* owner = nullptr;
    OwnerReturn ownerReturn = nullptr;
    std::int32_t clearStampTimer = -1;
    std::uint8_t clearStampSoundPlayed = 0;
    float position[2] = {152.0f, 100.0f};
    CQuestPlate plates[kLineObjects];
    CPrimStretch9 windowFrame;
    CPrimStretch3 titleBar;
    // The eight row bars under the slot rows of modes 1 and 3.
    CPrimStretch3 rowBars[8];
    CQuestDetailPanel panel;
    // Mode 4's completion rate of all quests, at the screen's top right.
    SPercentBox completion;

private:
    static void OnListDecided(void* context, std::int32_t value);
};
