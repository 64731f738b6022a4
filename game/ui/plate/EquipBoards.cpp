/*
 * Draws the information boards and the purchase confirmation window from the item reference they
 * hold. A board's SetupLayout must have run before Draw, because it sets the height and the note
 * offset that the shared Draw reads; Draw then queues the frame, description and note and calls
 * DrawContents for the board's own part. An item id below 0 stands for no item. The window owns a
 * price board and a goods board, positions them by its layout mode and adds the held-count panel.
 */
#include "game/ui/plate/EquipBoards.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/main/ExhibitionManager.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/Formatter.h"

namespace {

constexpr std::uint32_t kNoteText = 4301;
constexpr std::uint32_t kBoardRefusalText = 2855;
// Stays null until SetExhibitionViewDrawer is called, so the price board tests it before each
// call.
ExhibitionViewDrawer g_exhibitionViewDrawer = nullptr;

} // namespace

void SetExhibitionViewDrawer(ExhibitionViewDrawer drawer) { g_exhibitionViewDrawer = drawer; }
ExhibitionViewDrawer GetExhibitionViewDrawer() { return g_exhibitionViewDrawer; }

bool IsAccessoryThing(const ItemRef* ref) {
    if (ref == nullptr) return false;
    if (ref->kind == kItemRefAccessory) return true;
    if (ref->kind != kItemRefStoredPiece) return false;
    // A stored piece does not tell its own kind, so its base is looked up. The base starts as kind
    // 0 with id -1, which does not count as an accessory if the lookup writes nothing.
    ItemRef base{0, -1};
    ResolveStoredEquipment(&base, ref);
    return base.kind == kItemRefAccessory;
}

// The tests run in order and the first match decides. A guard, for instance, gives the present
// defence total, the previewed one and label row 2821. The label row 0 at the end tells the caller
// that there is no stat to name.
ThingStat GetThingStat(std::int32_t familyId, const ItemRef* ref) {
    if (IsItemRefFirstSlotWeapon(ref)) return {GetAttackTotal(familyId), PreviewAttackTotal(familyId, ref), 2820};
    if (IsItemRefGuard(ref)) return {GetDefenceTotal(familyId), PreviewDefenceTotal(familyId, ref), 2821};
    if (IsItemRefSecondSlotWeapon(ref))
        return {GetSecondaryAttackTotal(familyId), PreviewSecondaryAttackTotal(familyId, ref), 2827};
    return {0, 0, 0};
}

CUIEquipInfoBoardBase::CUIEquipInfoBoardBase() = default;

void CUIEquipInfoBoardBase::SetItem(std::uint32_t family, const ItemRef* ref, bool note) {
    familyId = family;
    showNote = note;
    // The reference is copied, so the caller's need not outlive the call. Null becomes id -1, the
    // value Draw and the DrawContents overrides test for.
    item = ref != nullptr ? *ref : ItemRef{0, -1};
}

// Moves the board and also reports the new position when out is given; out may be null.
void CUIEquipInfoBoardBase::SetDefaultPosition(float* out) {
    position[0] = 714.0f;
    position[1] = 402.0f;
    if (out != nullptr) {
        out[0] = position[0];
        out[1] = position[1];
    }
}

void CUIEquipInfoBoardBase::Draw() {
    const float x = position[0], y = position[1];
    const bool latin = IsLatinScriptLanguage();
    // A height of 0 or less, such as the -1 that ResetGoodsBoardLayout sets, means the standard
    // 276.
    const float size[2] = {492.0f, heightOverride > 0.0f ? heightOverride : 276.0f};
    frame.SetFrame(position, size, 5, 5, 1.0f);
    const float boxAt[2] = {x + 8.0f, y + 16.0f}, boxSize[2] = {476.0f, 60.0f};
    titleBox.SetFrame(boxAt, boxSize, 144, 6, 1.0f);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The bars follow the line spacing of the description: 152, 196 and 240 below the top for
        // Latin scripts, 152, 200 and 248 otherwise.
        const float barAt[2] = {x + 40.0f, y + 152.0f + static_cast<float>(i) * (latin ? 44.0f : 48.0f)};
        bars[i].SetFrame(barAt, 416.0f, 28, 9, 1.0f);
    }
    // Queues the frame, title box and three bars as one run of bytes from frame onward. It relies
    // on these fields being declared one after another, with nothing between them.
    QueueBytes(&frame, static_cast<std::uint32_t>(sizeof frame + sizeof titleBox + sizeof bars));
    if (item.id >= 0) {
        STextStyle style = latin ? PlateStyle(28, 28, 36) : PlateStyle(32, 32, 36);
        style.lineGap = 16.0f;
        style.wrapWidth = 321.0f;
        LayoutText(descriptionGlyphs, 270, GetItemRefDescription(&item), x + 88.0f, y + 120.0f, style, false, 0.0f);
        QueueBlock(descriptionGlyphs);
        if (item.kind != kItemRefCostume && showNote) {
            const char* note = GetGameText(kNoteText);
            float extent[2] = {0.0f, 0.0f};
            MeasureText(note, 28.0f, extent);
            // The offset counts just when both coordinates are 0 or more. With (412, -1) neither
            // is used and the note goes to (476, 76).
            const bool offsetSet = noteOffset[0] >= 0.0f && noteOffset[1] >= 0.0f;
            const float nx = x + (offsetSet ? noteOffset[0] : 476.0f), ny = y + (offsetSet ? noteOffset[1] : 76.0f);
            LayoutText(noteGlyphs, 72, note, nx, ny, PlateStyle(28, 28, 25, 2), false, extent[0]);
            QueueBlock(noteGlyphs);
        }
    }
    // Called even when there is no item, so each override checks the id for itself.
    DrawContents();
}

void CUIEquipParamInfoBoard::SetupLayout() {
    heightOverride = 276.0f;
    noteOffset[0] = IsLatinScriptLanguage() ? 412.0f : 476.0f;
    noteOffset[1] = 76.0f;
}

// Shows what the item would do for the character: a bonus name for an accessory, current and new
// totals for other things that can be equipped, and a refusal text for the rest. The layout comes
// first; the queueing at the end then picks sprites by canEquip and worn alone.
void CUIEquipParamInfoBoard::DrawContents() {
    if (item.id < 0 || item.kind == kItemRefCostume) return;
    const float x = position[0], y = position[1];
    const std::int32_t family = static_cast<std::int32_t>(familyId);
    const bool canEquip = CanEquipItemRef(family, &item);
    const bool worn = IsItemRefEquippedBy(family, &item);
    const ThingStat stat = GetThingStat(family, &item);
    LayoutText(labelGlyphs, 72, stat.labelRow != 0 ? GetGameText(stat.labelRow) : "", x + 44.0f, y + 30.0f,
               PlateStyle(32, 32, 25), false, 0.0f);
    const bool accessory = IsAccessoryThing(&item);
    // An accessory has no pair of totals, yet the common queueing below still sends the numbers
    // and a mark. They are therefore emptied and hidden here, or the values of the item shown
    // before would reappear.
    if (canEquip && accessory) {
        equippedMark.SetHidden(true);
        arrow.SetHidden(true);
        LayoutText(currentGlyphs, 72, "", x, y, PlateStyle(20, 32, 14), true, 0.0f);
        LayoutText(newGlyphs, 72, "", x, y, PlateStyle(20, 32, 14), true, 0.0f);
        // The accessory table is searched by the id of the base, so a stored piece has to be
        // resolved first.
        ItemRef base = item;
        if (item.kind == kItemRefStoredPiece) ResolveStoredEquipment(&base, &item);
        const CAllAccessoryFixData* table = CAllAccessoryFixData::GetInstance();
        const CAccessoryFixData* record = table != nullptr ? table->GetById(base.id) : nullptr;
        // GetBonusName is called just for types 0 to 99; outside that range, or without a record,
        // no bonus text is drawn.
        if (record != nullptr && record->bonusType >= 0 && record->bonusType < 100) {
            std::uint32_t n = 0;
            CPrimSprt* glyphs = LayoutPooledText(&n, GetBonusName(record->bonusType), x + 44.0f, y + 30.0f,
                                                 PlateStyle(32, 32, 14), false, 384.0f);
            QueueSprites(glyphs, n);
        }
    } else if (canEquip) {
        // The mark and the arrow occupy nearly the same place. Both are set here, and the queueing
        // below sends the mark for a worn thing and the arrow otherwise.
        SetCommonSpriteAt(equippedMark, 32, x + 372.0f, y + 36.0f);
        SetCommonSpriteAt(arrow, 31, x + 364.0f, y + 30.0f);
        char text[32];
        float extent[2] = {0.0f, 0.0f};
        const STextStyle numberStyle = PlateStyle(20, 32, 14, 2);
        // A negative total prints as 0, since the formatter is handed an unsigned number.
        FormatString(text, sizeof text, "%w", static_cast<std::uint32_t>(stat.current < 0 ? 0 : stat.current));
        if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(text, numberStyle.size, 0.0f, extent, 1920.0f);
        LayoutText(currentGlyphs, 72, text, x + 344.0f, y + 30.0f, numberStyle, false, extent[0]);
        FormatString(text, sizeof text, "%w", static_cast<std::uint32_t>(stat.next < 0 ? 0 : stat.next));
        if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(text, numberStyle.size, 0.0f, extent, 1920.0f);
        LayoutText(newGlyphs, 72, text, x + 460.0f, y + 30.0f,
                   PlateStyle(20, 32, ComparisonColour(stat.current, stat.next), 2), false, extent[0]);
    } else {
        LayoutText(messageGlyphs, 72, GetGameText(kBoardRefusalText), x + 284.0f, y + 38.0f, PlateStyle(24, 24, 30), true,
                   FitLatin(188.0f));
    }
    QueueBlock(labelGlyphs);
    if (canEquip) {
        QueueBlock(currentGlyphs);
        if (worn) {
            QueueBlock(equippedMark);
        } else {
            QueueBlock(arrow);
        }
        QueueBlock(newGlyphs);
    } else {
        QueueBlock(messageGlyphs);
    }
}

void CUIEquipGoodsInfoBoard::SetupLayout() {
    heightOverride = 308.0f;
    noteOffset[0] = 408.0f;
    noteOffset[1] = 80.0f;
}

void CUIEquipGoodsInfoBoard::DrawContents() {
    // Without a thing the name is not laid out, and its glyphs would still hold the last
    // name drawn: nothing is queued.
    if (item.id < 0) return;
    char text[192];
    FormatItemRefName(text, sizeof text, &item);
    const float dx = IsLatinScriptLanguage() ? 20.0f : 52.0f;
    LayoutText(nameGlyphs, 49, text, position[0] + dx, position[1] + 30.0f, PlateStyle(32, 32, 14), false,
               FitLatin(416.0f));
    QueueBlock(nameGlyphs);
}

// SetupLayout comes last because it replaces the -1 placeholders with the board's real height and
// note offset. The item and the note flag are left as they are.
void ResetGoodsBoardLayout(CUIEquipGoodsInfoBoard& board) {
    board.position[0] = board.position[1] = 0.0f;
    board.familyId = 0xFFFFFFFFu;
    board.heightOverride = -1.0f;
    board.noteOffset[0] = board.noteOffset[1] = -1.0f;
    board.SetupLayout();
}

// Places the frame without queueing it: DrawContents has to queue it, ahead of whatever belongs on
// top.
void CUIConfirmBoardBase::Draw() {
    frame.SetFrame(position, size, 42, 2, 1.0f);
    DrawContents();
}

void CUIWeaponPriceConfirmBoard::SetupLayout() {
    position[0] = 680.0f;
    position[1] = 208.0f;
    size[0] = 512.0f;
    size[1] = 480.0f;
}

void CUIWeaponPriceConfirmBoard::DrawContents() {
    QueueBlock(frame);
    CExhibitionManager* exhibition = CExhibitionManager::GetInstance();
    // The mode compares unsigned: none (-1) is no exhibition.
    if (exhibition != nullptr && exhibition->GetMode() <= 2 && g_exhibitionViewDrawer != nullptr)
        g_exhibitionViewDrawer(930.0f, 438.0f, 384.0f, 216.0f, 1);
}

// Leaves the goods board at the origin, so SetLayoutMode has to be called after this to put it in
// place.
void CUIEquipPriceConfirmWnd::Setup() {
    priceBoard.position[0] = priceBoard.position[1] = 0.0f;
    priceBoard.size[0] = priceBoard.size[1] = 0.0f;
    priceBoard.SetupLayout();
    ResetGoodsBoardLayout(goodsBoard);
}

// Mode 0 puts the goods board to the right of the price board, mode 1 shows it without that board.
// In both, the held panel sits 28 right of and 268 below the goods board's corner, so the two
// positions should be changed together. Another mode keeps the earlier positions.
void CUIEquipPriceConfirmWnd::SetLayoutMode(std::uint32_t mode) {
    layoutMode = mode;
    if (mode == 0) {
        goodsBoard.position[0] = 1288.0f;
        goodsBoard.position[1] = 212.0f;
        heldPanelPosition[0] = 1316.0f;
        heldPanelPosition[1] = 480.0f;
    } else if (mode == 1) {
        goodsBoard.position[0] = 714.0f;
        goodsBoard.position[1] = 402.0f;
        heldPanelPosition[0] = 742.0f;
        heldPanelPosition[1] = 670.0f;
    }
}

void CUIEquipPriceConfirmWnd::SetItem(const ItemRef* ref) {
    goodsBoard.familyId = 0xFFFFFFFFu;
    goodsBoard.showNote = false;
    goodsBoard.item = ref != nullptr ? *ref : ItemRef{0, -1};
    // Without a reference there is nothing held to count: the panel stays away.
    if (ref == nullptr || ref->kind == kItemRefRecipe) {
        heldCount = -1;
        return;
    }
    ItemRef counted = *ref;
    // Pieces are counted by their base thing. The count is taken once here, so a change in what is
    // held shows after the next SetItem.
    if (ref->kind == kItemRefStoredPiece) ResolveStoredEquipment(&counted, ref);
    heldCount = GetItemRefHeldCount(&counted);
}

void CUIEquipPriceConfirmWnd::DrawMain() {
    if (layoutMode == 0) priceBoard.Draw();
    goodsBoard.Draw();
    // A count of 0 still shows the panel; -1 is what keeps it away.
    if (heldCount >= 0) {
        SetupHeldCountPanel(heldPanel, heldPanelPosition, heldCount);
        QueueBlock(heldPanel);
    }
}
