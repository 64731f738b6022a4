/*
 * Fills the protagonist cards and name labels of the adventure diary and hands them to the draw
 * list in the same call. Both setups work alike: place the box or bar, lay the text out into the
 * caller's sprite arrays, then add the box before its glyphs. The card or label passed in holds
 * the sprites and their counts, and the two functions share no state beyond the constants here.
 */
#include "game/ui/menu/ProtagonistCards.h"

#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"

namespace {

constexpr std::uint32_t kCardStyle = 1;
constexpr std::int32_t kLabelSprite = 57;
constexpr std::uint32_t kLabelStyle = 5;
constexpr float kCardSize[2] = {CProtagonistCard::kWidth, CProtagonistCard::kHeight};
constexpr float kCardX = CProtagonistCard::kX;
constexpr const float (&kCardY)[2] = CProtagonistCard::kY;
// The first label ends at 158 + 400 = 558, well left of the second one at 722.
constexpr float kLabelX[2] = {158.0f, 722.0f}, kLabelY = 860.0f, kLabelWidth = 400.0f;
constexpr float kCardGlyph[2] = {40.0f, 40.0f}, kLabelGlyph[2] = {32.0f, 32.0f};

} // namespace

void SetupProtagonistCard(CProtagonistCard& card, std::int32_t index, bool highlighted, bool first) {
    (void)first;
    // Any index but 0 is taken as 1, which keeps the lookups in the two-entry tables within range.
    const std::int32_t i = index != 0 ? 1 : 0;
    card.index = i;
    card.highlighted = highlighted ? 1 : 0;
    const float at[2] = {kCardX, kCardY[i]};
    card.frame.SetFrame(at, kCardSize, CProtagonistCard::kSprite, kCardStyle, 1.0f);
    const std::uint8_t shade = CProtagonistCard::kShade[highlighted ? 1 : 0];
    card.frame.color = Rgba8{shade, shade, shade, 255};
    // Cleared first, so that without a text drawer the card shows its box alone and not glyphs
    // from an earlier call.
    card.glyphCount = 0;
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float textAt[2] = {kCardX + 48.0f, kCardY[i] + 60.0f};
        drawer->Begin(textAt, kCardGlyph, CProtagonistCard::kTextColour[highlighted ? 1 : 0], 15);
        card.glyphCount = drawer->Draw(card.glyphs, GetGameText(i == 0 ? 0u : 11u), CProtagonistCard::kGlyphs);
    }
    CPrimDrawList* list = CPrimDrawList::Get();
    // Without a draw list the card's fields are still filled in; it is just not shown.
    if (list == nullptr) return;
    list->Add(card.frame);
    // The size is given in bytes, so the glyph count is multiplied by the sprite size; an empty
    // text adds nothing.
    if (card.glyphCount > 0)
        list->Add(card.glyphs, static_cast<std::uint32_t>(card.glyphCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}

void SetupProtagonistNameLabel(CProtagonistNameLabel& label, const char* name, bool otherProtagonist,
                               std::int32_t place) {
    const std::int32_t p = place != 0 ? 1 : 0;
    label.headingRow = otherProtagonist ? 3087u : 3095u;
    const float at[2] = {kLabelX[p], kLabelY};
    label.bar.SetFrame(at, kLabelWidth, kLabelSprite, kLabelStyle, 1.0f);
    // Both counts start at 0 so that a missing drawer leaves no old glyphs to be added below.
    label.headingCount = label.nameCount = 0;
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float headingAt[2] = {kLabelX[p] + 32.0f, kLabelY + 12.0f};
        drawer->Begin(headingAt, kLabelGlyph, 15, 15);
        label.headingCount = drawer->Draw(label.heading, GetGameText(label.headingRow), CProtagonistNameLabel::kGlyphs);
        const float nameAt[2] = {kLabelX[p] + 32.0f, kLabelY + 60.0f};
        drawer->Begin(nameAt, kLabelGlyph, 25, 15);
        // A null name is laid out as an empty text, leaving the bar with its heading.
        label.nameCount = drawer->Draw(label.name, name != nullptr ? name : "", CProtagonistNameLabel::kGlyphs);
    }
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr) return;
    list->Add(label.bar);
    if (label.headingCount > 0)
        list->Add(label.heading, static_cast<std::uint32_t>(label.headingCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    if (label.nameCount > 0)
        list->Add(label.name, static_cast<std::uint32_t>(label.nameCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}
