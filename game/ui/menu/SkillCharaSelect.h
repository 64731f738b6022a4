#pragma once
// The list from which the player picks whose skills to show: the party first, then the
// rest of the roster. Deciding a character opens that character's skill board, which
// the select owns. Mode 0 is the system menu's skill screen (unspent points, speaking
// through the camp's message window); mode 1 the church's reset (learned points, and a
// character who learned nothing opens no board).
#include "game/ui/plate/CharaPlates.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"
#include "game/ui/window/SkillEditWnd.h"

#include <cstdint>

class CMenuSkillCharaSelect : public CMenuWindow {
public:
    static constexpr std::uint32_t kMaxCharacters = 16;
    static constexpr std::uint32_t kRows = 9;
    static constexpr std::uint32_t kTitleGlyphs = 108;
    static constexpr std::int32_t kModeSkills = 0;
    static constexpr std::int32_t kModeChurch = 1;
    // The draw layer both windows use while their owner draws them.
    static constexpr std::uint32_t kOwnerDrawnLayer = 4;

    CMenuSkillCharaSelect() : CMenuWindow(kMaxCharacters, kRows) {}
    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override {}
    void BuildItems() override;
    void BindLines() override;

    // Stores the mode in the select and its board; mode 1 hands both windows to their
    // owner (drawn by it, in layer 4).
    void SetMode(std::int32_t m);
    // -1 with an empty list or the cursor outside it.
    std::int32_t GetSelectedFamilyId() const;
    // Asks the board to close, drops the select's focus and leaves the select's window
    // state closed.
    void Close();
    // While the board is owner-driven and registered: its input and update, or draw.
    void RunSkillBoard();
    void DrawSkillBoard();

    // The list's decide and the board's close. The owner's own window callback is the
    // select's notify callback (SetNotify), which the list's decide runs after these.
    static void OnCharacterDecided(void* context, std::int32_t value);
    static void OnSkillBoardClosed(void* context);

    CPrimStretch9 frame;
    CSkillCharaPlate rows[kRows];
    float position[2] = {636.0f, 120.0f};
    CPrimSprt titleGlyphs[kTitleGlyphs];
    CUISkillEditWnd skillBoard;
    bool boardCloseRequested = false;
    std::int32_t characterIds[kMaxCharacters];
    std::int32_t characterCount = 0;
    std::int32_t mode = -1;
    // Mode 0 speaks through the camp's message window, which the owner hands in; null:
    // none, and the select never waits for a text.
    CTalkWindow* messageWindow = nullptr;

private:
    void DropFocus();
};
