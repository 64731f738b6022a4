#pragma once
// The quest counter: the clerk's conversation through the camp's message window, the
// four options (accept, report, check or abandon, explanations), the quest list and
// the camp's yes/no window, and the quest manager's accept, complete and abandon. The
// counter is open while game flag 5 is set; closed, it only says so and lets go.
//
// A report rolls the quest's rewards once, when the player says yes, tests that list
// against the bags and the mailbox, and completes the quest with exactly that list: a
// refusal leaves the block as it was and says the bags are too full.
#include "game/data/RewardItem.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/window/ShopOperateWnd.h"

#include <cstdint>

class CUIShopModuleQuest : public CUIShopModuleBase {
public:
    static constexpr std::uint32_t kCounterOpenFlag = 5;
    static constexpr std::uint32_t kIntroductionBit = 1u << 2;
    static constexpr float kOperateAnchor[2] = {1140.0f, 760.0f};
    static constexpr std::uint32_t kAcceptMusic = 54, kReportMusic = 55, kCelebrationMusic = 51;
    static constexpr std::int32_t kClerkMotion = 540;
    static constexpr std::uint32_t kQuestAchievement = 7;
    // The top-level flags' order: material bag, equipment bag, capacity B, capacity A
    // (reward tables 13, 14, 12 and 11).
    enum TopLevel : std::uint32_t { kMaterialBag, kEquipmentBag, kCapacityB, kCapacityA };
    // The camp plays the clerk's motion through its battle world; none: no motion.
    using ClerkMotion = void (*)(std::int32_t clerk, std::int32_t motion);

    void Init(CUICampShop* owner);
    void Term();
    void Step() override;
    void OnEnterState() override;
    void ShowStateMessage() override;
    void OnYesNoDecided(bool yes) override;
    // The operation window or the quest list was decided or cancelled.
    void OnWindowNotify();

    static bool IsOpen();
    // Every usable quest (a record with its first requirement) has its completed bit.
    static bool AreAllQuestsCompleted();
    // Some usable quest is offered (state 1).
    static bool IsAnotherQuestAvailable();
    // Some valid slot is complete once its requirement entries are refreshed.
    static bool IsActiveQuestComplete();
    // Whether a capacity stood at its top level: the four flags in TopLevel order.
    static void ComputeTopLevels(std::uint8_t flags[4]);
    // The rewards of the report slot's quest rolled once into the module's list;
    // false when the slot or its record is not valid or the list does not fit the bags
    // and the mailbox together.
    bool RollAndTestRewards();
    // The game text row and argument of state 21's reward message.
    std::uint32_t RewardMessageRow(std::int32_t* argument) const;
    // State 21's reward message in the text language, for the last reward; answers its
    // row (0: the message is empty).
    std::uint32_t FormatRewardMessage(char* text, std::uint32_t size) const;

    CUIShopOperateWnd operateWindow;
    CMenuShopQuestAccept questList;
    std::int32_t questToAccept = -1;
    std::int32_t reportSlot = -1;
    std::int32_t chosenSlot = -1;
    std::int32_t reportedQuest = -1;
    std::int32_t chosenQuest = -1;
    CRewardItem lastReward{};
    std::uint8_t topLevels[4] = {};
    CRewardItem rolled[kMaxRewardResults]{};
    std::uint32_t rolledCount = 0;
    // The reward table of the quest being reported, read before the slot is freed.
    std::int32_t reportedTable = -1;
    std::int32_t speaker = -1;
    ClerkMotion clerkMotion = nullptr;
    // The game text row last shown (0 none), for the tests and the log.
    std::uint32_t shownRow = 0;

    ShopShared* Shared() const { return CUIShopModuleBase::Shared(); }

private:
    void ShowRow(std::uint32_t row, bool marker, bool system, std::int32_t questArgument);
    void ShowRewardMessage();
    // The capacity and special tables say their own words; the others name the reward.
    bool IsRewardMessageByKind() const;
    void OpenList(bool focus);
    void CloseList();
    void FocusList();
    void OpenOperate(std::int32_t kind);
    void CloseOperate();
    void OpenYesNo();
    void CloseYesNo();
    void AllowConfirm(bool allow);
    void OnListNotify();
    void Report();
    void AfterReport();
    void PlayClerkMotion();
    bool Shown() const;
    bool Confirmed() const;
};
