#pragma once
// The pause screen's action list: the commands one party character can use under the
// current action type (option byte 24), with the description of the command under the
// cursor. Two buttons step through the characters (the party, then in the camp and
// towns the reserve, wrapping); a third opens the action type menu, and coming back
// with the other type rebuilds the list with the cursor on its first row. Deciding a
// row does nothing.
#include "game/ui/menu/ActionTypeMenu.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

struct CActionOperateFixData;

class CMenuBtlAction : public CMenuWindow {
public:
    static constexpr std::uint32_t kItems = 64;
    static constexpr std::uint32_t kRows = 9;
    static constexpr std::uint32_t kNoCharacter = 0xFFFFFFFFu;
    static constexpr std::uint32_t kMaxCharacters = 16;
    static constexpr std::uint32_t kDescriptionGlyphs = 540;
    static constexpr std::uint32_t kHintGlyphs = 90;
    static constexpr std::uint32_t kNameGlyphs = 10;
    static constexpr std::uint32_t kButtonPrevious = 0x40000u;
    static constexpr std::uint32_t kButtonNext = 0x80000u;
    static constexpr std::uint32_t kButtonType = 0x800000u;
    enum Mode : std::uint32_t { kModeList = 0, kModeTypeMenu = 1, kNoMode = 0xFFFFFFFFu };

    CMenuBtlAction() : CMenuWindow(kItems, kRows) {}

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;

    void SetCharacter(std::uint32_t familyId);
    // Previous (false) or next (true) in the character list, wrapping; the first entry
    // when the current character is not listed.
    void SwitchCharacter(bool next);
    // The family ids the switch buttons walk; answers how many (at most 16).
    static std::uint32_t ListCharacters(std::uint32_t out[kMaxCharacters]);
    // Whether the action is listed for the character under the action type.
    static bool IsActionListed(const CActionOperateFixData& action, std::uint32_t character, std::int32_t actionType,
                               std::int32_t characterCount);
    static void OnTypeMenuDone(void* context);

    float position[2] = {428.0f, 108.0f};
    float size[2] = {1064.0f, 808.0f};
    CPrimStretch9 frame;
    SSettingsHeading title;
    CPrimStretch3 descriptionBars[3];
    CPrimSprt descriptionGlyphs[kDescriptionGlyphs];
    CBtlActionPlate plates[kRows];
    CPrimSprt portrait;
    CPrimSprt nameGlyphs[kNameGlyphs];
    CPrimStretch9 typeBox;
    CPrimSprt typeIcons[2];
    CPrimSprt switchHint[kHintGlyphs];
    CPrimSprt typeHint[kHintGlyphs];
    std::uint32_t character = kNoCharacter;
    std::uint8_t listType = 0;
    CMenuDiaryActionType typeMenu;
    std::uint32_t previousMode = kNoMode;
    std::uint32_t mode = kModeList;
    bool canSwitch = false;

private:
    void ApplyModeChange();
};

// The battle scene's paragraphs read whether the action list was opened; the scene
// installs the mark (null: nothing is marked).
void SetActionListViewedMark(void (*mark)());
