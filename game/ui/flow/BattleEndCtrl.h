#pragma once
// The end of a story battle: the controller finishes the battle's tally, saves a side
// scenario's progress automatically and settles which scenario the story plays next,
// asking the player with a two-row choice when a main and a side scenario both wait.
// One program-wide object in the system heap, made on first use and destroyed by the
// program's teardown before the UI singletons (its windows ask the running screen as
// they go). The battle scene drives it: Reset, Start, wait for IsWaiting, RequestNext,
// wait for IsDone, Stop and Close; the head-up display steps it.
#include "game/battle/BattleEndRecord.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/window/ShopOperateWnd.h"

#include <cstdint>

class CUIBattleEndCtrl {
public:
    enum State : std::int32_t {
        kNone = -1,
        kSlotTallies = 0,
        kCount = 1,
        kPass = 2,
        kWaitingForScene = 3,
        kSavingAndChoosing = 4,
        kDone = 5
    };
    static constexpr std::int32_t kChoiceKind = 8;
    static constexpr float kChoiceX = 384.0f;
    static constexpr float kChoiceY = 540.0f;
    static constexpr std::int32_t kTallySlots = 4;
    static constexpr std::int32_t kTallyRestart = 2;
    static constexpr std::int32_t kRowSide = 0, kRowMain = 1;

    // Made on the first call; null when the system heap has no room.
    static CUIBattleEndCtrl* Instance();
    // Null while none was made.
    static CUIBattleEndCtrl* Get();
    static void Destroy();

    void Reset();
    void Start(const CBattleEndRecord& record);
    void Update();
    void RequestNext();
    void Stop();
    void Close();
    bool IsWaiting() const;
    bool IsDone() const;
    static bool IsMainScenario();

    std::int32_t GetState() const { return m_state; }
    std::int32_t GetSlotTally(std::int32_t slot) const {
        return slot >= 0 && slot < kTallySlots ? m_slotTally[slot] : 0;
    }
    std::int32_t GetPendingCount() const { return m_pendingCount; }
    std::int32_t GetTallyTimer() const { return m_tallyTimer; }
    bool IsActive() const { return m_active != 0; }
    bool IsSaving() const { return m_saving; }
    CUIShopOperateWnd& ChoiceWindow() { return m_choice; }

private:
    CUIBattleEndCtrl();
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    void ChangeState();
    void EnterSavingAndChoosing();
    void StepSavingAndChoosing();
    void CountTallyTimer();
    void OpenChoice();
    void HideChoice();
    static void OnChoiceDecided(void* context);

    std::int32_t m_state = kNone;
    std::int32_t m_requestedState = kNone;
    std::uint8_t m_active = 0;
    std::uint8_t m_finished = 0;
    CUIShopOperateWnd m_choice;
    bool m_choiceShown = false;
    CTalkWindow m_message;
    CBattleEndRecord m_tally;
    std::int32_t m_slotTally[kTallySlots] = {};
    std::int32_t m_pendingCount = 0;
    std::int32_t m_tallyTimer = 0;
    bool m_saving = false;
};

// The option byte of the automatic save: 0 on.
constexpr std::uint32_t kAutoSaveOptionByte = 31;
// Saving is enabled and the current options' automatic save is on.
bool IsAutoSaveOn();
