#pragma once
// The seven equipment slots of one member with what each holds, the member's name and
// level, and the board comparing the piece under the cursor with the member's values.
// Deciding a row hands the slot to the owner (which opens the change list); X takes a
// guard or accessory off at once; weapons and the costume only change through the list.
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuEquipView : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 32;
    static constexpr std::uint32_t kLines = 11;
    static constexpr std::int32_t kSlotRows = 7;
    static constexpr std::int32_t kVisibleRows = 7;
    static constexpr std::uint32_t kTakeOffButton = 0x800000;

    CMenuEquipView();

    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override {}
    void BuildItems() override;
    void BindLines() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    bool IsItemSelectable(const MenuValueRecord* record) override;

    // The owner names the member and the row to come back to before opening.
    void SetMember(std::int32_t member, std::int32_t cursorRow);
    // The slot rows of the member's record in the current save block.
    void BuildSlotItems();
    // The cursor item's reference; {0, -1} without one.
    ItemRef GetCursorRef() const;
    // The cursor piece is a guard or an accessory, the rows X takes off.
    bool CanTakeOffCursorPiece() const;

    float position[2] = {296.0f, 148.0f};
    float size[2] = {656.0f, 820.0f};
    CPrimStretch9 frame;
    CPrimSprt rowLabels[kSlotRows][72];
    CUIEquipParamInfoBoard board;
    bool boardShown = false;
    CPrimStretch9 hintBox;
    CPrimStretch3 nameBar;
    CPrimSprt nameGlyphs[10];
    CPrimSprt levelGlyphs[72];
    CPrimSprt hintGlyphs[90];
    CPrimSprt takeOffGlyphs[90];
    std::int32_t characterIndex = -1;
    std::int32_t familyId = -1;
    std::int32_t cursorToRestore = -1;
    char textBuffer[288] = {};
    std::uint32_t memberCount = 0;

private:
    void FeedBoard(bool shown, const ItemRef& piece);
};
