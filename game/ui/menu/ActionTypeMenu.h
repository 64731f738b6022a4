#pragma once
// The choice between the two action types, the option (byte 24 of the options in use)
// that picks the player characters' set of battle commands and buttons. Deciding writes
// the option at once; cancel leaves it. The battle action menu and the new-diary panel
// embed it: set up, open, wait for the done flag (`IsDone`), close.
#include "game/ui/plate/WorldPlates.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuDiaryActionType : public CMenuWindow {
public:
    static constexpr std::uint32_t kOptionByte = 24;

    CMenuDiaryActionType();

    void Setup() override;
    void DrawMain() override;
    void BuildItems() override;
    void BindLines() override;

    bool IsDone() const { return resultReady; }

    // The title bar and its 72 glyphs.
    SSettingsHeading title;
    CDiaryActionTypePlate plates[2];
    // Set: the cursor begins on the choice the option holds; clear: on choice 0.
    std::uint32_t followOption = 0xFFFFFFFFu;
};
