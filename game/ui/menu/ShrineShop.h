#pragma once
// The camp's shrine: talking to its keeper plays the conversation the town rules have
// lined up, one line after the other in the camp's talk window, and then ends the camp
// scene with outcome 5 and battle flag 10. No menu, no choice.
#include "game/ui/UiNone.h"
#include "game/ui/menu/ShopModuleBase.h"

#include <cstdint>

// The town rules' talk queue as the shrine plays it; the camp, which holds the town's
// share, installs it (null: nothing is queued and no conversation starts).
class IShrineTalkQueue {
public:
    virtual bool StartTalkList(std::uint32_t unitSlot, std::uint8_t flag) = 0;
    // The id at the queue's position, -1 when finished.
    virtual std::int32_t GetCurrentTalk() const = 0;
    // 0 battle scenario, 1 battle generic, 2 camp scenario, 3 camp generic.
    virtual std::int32_t GetTalkCategory() const = 0;
    virtual void NextTalk() = 0;
    virtual void ResetTalkList() = 0;

protected:
    ~IShrineTalkQueue() = default;
};
void SetShrineTalkQueue(IShrineTalkQueue* queue);

class CUIShopModuleShrine : public CUIShopModuleBase {
public:
    static constexpr std::int32_t kOutcome = 5;
    static constexpr std::uint64_t kSceneEndFlag = 0x400;
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;

    void Step() override;
    void OnEnterState() override;
    void OnLeaveState() override;
    void ShowStateMessage() override;

    // The keeper's speaker and unit slot, named by the camp when the visit starts.
    std::int32_t speaker = -1;
    std::uint32_t keeperUnit = kNoUnit;

private:
    // The previous line's speaker; -1 before the first line.
    std::int32_t m_lastSpeaker = -1;
};
