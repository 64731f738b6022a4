/*
 * Draws the two pieces of a fusion as stacked cards and dims one of them. SetItems resolves the
 * references into itemA and itemB; Draw then has DrawCard turn each item into texts and the texts
 * into primitives, places the cover and queues everything. The texts are rebuilt from the items at
 * each Draw, so a new SetItems shows at the next one.
 */
#include "game/ui/menu/AlchemyFusionPanel.h"

#include "game/data/BonusValues.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"

namespace {
constexpr std::int32_t kBoxSprite = 5, kBarSprite = 29;
constexpr std::uint32_t kBoxStyle = 5, kBarStyle = 10;
constexpr std::uint8_t kCoverAlpha = 247;
} // namespace

CAlchemyFusionPanel::CAlchemyFusionPanel() {
    for (CardText& t : texts) {
        t.caption[0] = '\0';
        t.name[0] = '\0';
        for (std::uint32_t r = 0; r < CBagItem::kSlots; ++r) {
            // Type 0 would pass for a real bonus in DrawCard's test, so an empty row is marked
            // with -1.
            t.rowTypes[r] = -1;
            t.rowValues[r] = 0.0f;
        }
    }
}

void CAlchemyFusionPanel::SetItems(const ItemRef* a, const ItemRef* b) {
    if (a != nullptr && a->id >= 0) GetStoredPieceItem(&itemA, a);
    else itemA.Init();
    if (b != nullptr && b->id >= 0) GetStoredPieceItem(&itemB, b);
    else itemB.Init();
}

// Lays out one card without queueing it: card 0 at the panel's position, card 1 lower by
// kCardPitch. Draw queues both together.
void CAlchemyFusionPanel::DrawCard(std::uint32_t i) {
    if (i >= kCards) return;
    const float x = position[0], y = position[1] + kCardPitch * static_cast<float>(i);
    const CBagItem& item = i == 0 ? itemA : itemB;
    CardPrims& p = cards[i];
    CardText& t = texts[i];
    const float at[2] = {x, y};
    p.box.SetFrame(at, kCardSize, kBoxSprite, kBoxStyle, 1.0f);
    const float barAt[2] = {x, y + 48.0f};
    p.bar.SetFrame(barAt, kCardSize[0], kBarSprite, kBarStyle, 1.0f);
    const std::uint32_t captionRow = i == 0 ? 3708 : IsLatinScriptLanguage() ? 4126 : 2883;
    const char* caption = GameTextSet().GetGameText(captionRow);
    FormatGameText(t.caption, sizeof t.caption, "%s", {FormatArg::Text(caption != nullptr ? caption : "")});
    LayoutPaddedText(p.caption, kCaptionGlyphs, t.caption, x + 40.0f, y + 16.0f, PlateStyle(32.0f, 32.0f, 25));
    t.name[0] = '\0';
    if (item.IsValid()) FormatBagItemName(t.name, sizeof t.name, &item);
    LayoutPaddedText(p.name, kNameGlyphs, t.name, x + 40.0f, y + 72.0f, PlateStyle(32.0f, 32.0f, 14));
    const std::uint32_t n = item.IsValid() ? item.CountBonuses() : 0;
    // The loop covers the empty slots as well as the n filled ones, so a row left from an earlier
    // item is reset.
    for (std::uint32_t r = 0; r < CBagItem::kSlots; ++r) {
        const CBagBonusSlot& slot = item.slots[r];
        std::int32_t whole = 0;
        float tenths = 0.0f;
        bool isWhole = true;
        if (r < n && slot.type < 100) {
            isWhole = IsBonusTypeWhole(slot.type);
            // Slot values are in tenths: 37 gives whole 3 and tenths 3.7, and rowValues keeps 3
            // for a whole-number type or 3.7 for another.
            whole = slot.value / 10;
            tenths = static_cast<float>(slot.value) / 10.0f;
            t.rowTypes[r] = slot.type;
            t.rowValues[r] = isWhole ? static_cast<float>(whole) : tenths;
        } else {
            t.rowTypes[r] = -1;
            t.rowValues[r] = 0.0f;
        }
        const float rowAt[2] = {x + 20.0f, y + 116.0f + 60.0f * static_cast<float>(r)};
        SetupBonusLine(p.rows[r], rowAt, t.rowTypes[r], whole, tenths, isWhole);
    }
}

void CAlchemyFusionPanel::Draw() {
    DrawCard(0);
    DrawCard(1);
    // Over the material's card until one is chosen, then over the base's.
    const float at[2] = {position[0], position[1] + (itemB.IsValid() ? 0.0f : kCardPitch)};
    cover.SetFrame(at, kCardSize, kBoxSprite, kBoxStyle, 1.0f);
    cover.color.a = kCoverAlpha;
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr) return;
    // The span runs from the first card's first byte to one past the last card, so it takes in
    // both cards but not the texts or the cover that follow.
    const auto* first = reinterpret_cast<const unsigned char*>(&cards[0]);
    const auto* end = reinterpret_cast<const unsigned char*>(&cards[kCards]);
    list->Add(first, static_cast<std::uint32_t>(end - first), CPrimDrawList::kNoLayer);
    // Queued after the cards because it has to lie over one of them.
    list->Add(&cover, sizeof cover, CPrimDrawList::kNoLayer);
}
