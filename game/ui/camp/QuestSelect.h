#pragma once
// The short list from which the story screen and the challenge settings pick the
// scenario to play. The scenario under the cursor is written into the play log every
// frame, where the screen takes the choice from; the menu reopens on that choice.
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuQuestSelect : public CMenuWindow {
public:
    static constexpr std::int32_t kChallengeList = 0;
    static constexpr std::int32_t kStoryList = -1;

    CMenuQuestSelect() : CMenuWindow(128, 5) {}
    // The story list until the challenge screen sets mode 0 before opening.
    void Setup() override;
    void UpdateMain() override;
    void BuildItems() override;
    void BindLines() override;
    const char* GetItemText(const MenuValueRecord* record) override;

    std::int32_t listMode = kStoryList;
};
