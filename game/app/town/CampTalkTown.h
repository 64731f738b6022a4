#pragma once
// The camp's character talks over the town manager's conversation rules. Without a
// town manager every talk fails to start.
#include "game/ui/camp/CampTalk.h"

class CCampTalkTown final : public ICampConversation {
public:
    bool SelectUnit(std::uint32_t unitSlot, std::uint8_t flag) override;
    bool StartTalkList(std::uint32_t unitSlot, std::uint8_t pickFlag) override;
    std::int32_t GetCurrentTalk() const override;
    std::int32_t PeekNextTalk() const override;
    std::int32_t GetTalkCategory() const override;
    void NextTalk() override;
    bool GetTalkFlag() const override;
    bool GetNoEvent() const override;
    std::int32_t ChooseForUnit(std::uint32_t unitSlot, bool yes) override;
    void ResetTalkList() override;
};

// The camp's character talks use the town manager from start-up on.
void InstallCampTalkTown();
