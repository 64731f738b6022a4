/*
 * Draws the value part of a settings line: choices side by side, a slider or a key name. A plate
 * takes its list line's position in Update; Draw then lays text out into the plate's own sprite
 * runs and queues them. Layout and queuing are joined by the glyph count, so a count of 0 draws
 * nothing. The arrows of choice and slider plates are queued only on the plate under the cursor.
 */
#include "game/ui/settings/OptionPlates.h"

#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

const char* PlateLabel(std::uint32_t row) {
    return row != 0 ? GetGameText(row) : "";
}

void QueuePlateRun(const CPrimSprt* run, std::uint32_t count) {
    if (count == 0) return;
    if (CPrimDrawList* list = CPrimDrawList::Get())
        list->Add(run, static_cast<std::uint32_t>(count * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}

constexpr std::uint32_t kAlternativeLabels[4][2] = {{2803, 2804}, {2805, 2806}, {2899, 2900}, {3134, 3135}};
// Unused places are 0, and ChoiceCountOf must match the filled ones: kind 3 has four labels and a
// count of 4.
constexpr std::uint32_t kGraphicLabels[6][CGraphicConfigPlate::kChoices] = {
    {3230, 3231, 0, 0, 0, 0, 0},          {3229, 3228, 3227, 0, 0, 0, 0},       {3232, 3233, 3234, 0, 0, 0, 0},
    {3232, 3233, 3234, 3231, 0, 0, 0},    {3232, 3233, 3234, 3235, 0, 0, 0},    {3236, 3237, 3238, 3239, 3240, 3241, 3242},
};

} // namespace

void FollowPlateLine(CListLinePlate& plate) {
    // The counter runs through 0..59 for the arrows' motion and advances even without a line; a
    // plate without a line keeps its last position.
    plate.counter = (plate.counter + GetFrameStep()) % 60;
    if (plate.line != nullptr) {
        plate.position[0] = plate.line->x;
        plate.position[1] = plate.line->y;
    }
}

std::uint32_t LayoutPlateText(CPrimSprt* run, std::uint32_t capacity, const char* text, float x, float y,
                              float maxWidth, const PlateTextLook& look, bool centred) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr || text == nullptr) {
        // Glyphs left in the run are hidden, and the returned 0 keeps the caller from queuing
        // them.
        HideSprites(run, capacity);
        return 0;
    }
    const float at[2] = {x, y}, glyph[2] = {32.0f, 32.0f};
    drawer->Begin(at, glyph, look.colour, look.secondColour);
    drawer->outlineMode = look.outlineMode;
    drawer->wrapWidth = 1920.0f;
    drawer->align = centred ? 1u : 0u;
    return drawer->Draw(run, text, capacity, false, maxWidth);
}

void COptionPlateBase::Update(const void* data, bool enabled) {
    (void)data;
    (void)enabled;
    FollowPlateLine(*this);
}

void COptionPlateBase::QueueArrows(float leftX, float leftY, float rightX, float rightY) {
    const float left[2] = {leftX, leftY}, right[2] = {rightX, rightY};
    const float outLeft[2] = {-12.0f, 0.0f}, outRight[2] = {12.0f, 0.0f};
    // Both sprites are set up whether or not the plate has the cursor; only the queuing depends on
    // it.
    SetupBobbingSprite(arrows[0], left, counter, kLeftArrowSprite, outLeft);
    SetupBobbingSprite(arrows[1], right, counter, kRightArrowSprite, outRight);
    if (!isCursor) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(arrows);
}

std::uint32_t CAlternativePlate::LabelRow(std::int32_t kind, std::uint32_t choice) {
    if (kind < 0 || kind > 3 || choice > 1) return 0;
    return kAlternativeLabels[kind][choice];
}

void CAlternativePlate::SetData(const Record& record) {
    position[0] = position[1] = 0.0f;
    offset[0] = offset[1] = 0.0f;
    isCursor = false;
    kind = record.kind;
    // A selection of 2 or above falls back to the first choice, but a negative one is kept and
    // lights neither. Menus that write selection directly bypass this check.
    selection = record.selection >= 2 ? 0 : record.selection;
    offset[0] = record.offsetX;
    offset[1] = record.offsetY;
    span = record.span;
}

void CAlternativePlate::Draw() {
    const float x = X(), y = Y();
    for (std::uint32_t i = 0; i < 2; ++i) {
        const PlateTextLook& look = static_cast<std::int32_t>(i) == selection ? kPlateLit : kPlatePlain;
        // The two labels are centred at x + 112 and x + 280, each with a maximum width of 128.
        glyphCounts[i] = LayoutPlateText(runs[i], kRunGlyphs, PlateLabel(LabelRow(kind, i)), x + 112.0f + 168.0f * i,
                                         y + 8.0f, 128.0f, look, true);
    }
    for (std::uint32_t i = 0; i < 2; ++i) QueuePlateRun(runs[i], glyphCounts[i]);
    QueueArrows(x, y, x + span - 32.0f, y);
}

std::uint32_t CGraphicConfigPlate::LabelRow(std::int32_t kind, std::uint32_t choice) {
    if (kind < 0 || kind > 5 || choice >= kChoices) return 0;
    return kGraphicLabels[kind][choice];
}

std::int32_t CGraphicConfigPlate::ChoiceCountOf(std::int32_t kind) {
    constexpr std::int32_t kCounts[6] = {2, 3, 3, 4, 4, 7};
    return kind >= 0 && kind <= 5 ? kCounts[kind] : 0;
}

void CGraphicConfigPlate::Draw() {
    const float x = X(), y = Y();
    // The cap keeps i within the kChoices columns of the label table; a negative count draws no
    // labels.
    const std::uint32_t n = choiceCount < 0 ? 0u : std::min<std::uint32_t>(choiceCount, kChoices);
    for (std::uint32_t i = 0; i < n; ++i) {
        const bool single = kind == kSingleChoiceKind;
        // One choice at a time: the others keep their last glyphs and are not queued.
        if (single && static_cast<std::int32_t>(i) != selection) continue;
        float tx = x + 12.0f + 45.0f + 130.0f * i, maxWidth = 90.0f;
        if (single) {
            tx = x + 65.0f;
            maxWidth = 130.0f;
        } else if (kind == 4 && i + 1 == n) {
            // The last label of kind 4 gets a wider place: centred at x + 97 + 390 = x + 487 and
            // up to 170 wide, it ends at x + 572, just left of the right arrow at x + 612 - 32 = x
            // + 580.
            tx = x + 12.0f + 85.0f + 130.0f * i;
            maxWidth = 170.0f;
        }
        const PlateTextLook& look = static_cast<std::int32_t>(i) == selection ? kPlateLit : kPlatePlain;
        glyphCounts[i] =
            LayoutPlateText(runs[i], kRunGlyphs, PlateLabel(LabelRow(kind, i)), tx, y + 4.0f, maxWidth, look, true);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // Without this test, glyphs of choices shown earlier would be drawn over the current one.
        if (kind == kSingleChoiceKind && static_cast<std::int32_t>(i) != selection) continue;
        QueuePlateRun(runs[i], glyphCounts[i]);
    }
    QueueArrows(x - 32.0f, y - 8.0f, x + span - 32.0f, y - 8.0f);
}

void CVolumePlate::SetData(const Record& record) {
    minimum = record.minimum;
    maximum = record.maximum;
    offset[0] = record.offsetX;
    offset[1] = record.offsetY;
    width = record.width;
    // Setting up discards any earlier value, so the real one must be written afterwards. The
    // division rounds down: a range of 0..5 starts at 2.
    value = (minimum + maximum) / 2;
}

void CVolumePlate::Draw() {
    const float x = X(), y = Y();
    const float at[2] = {x, y};
    SetupSlider(slider, at, width, static_cast<std::int32_t>(minimum), static_cast<std::int32_t>(maximum),
                static_cast<std::int32_t>(value), isCursor);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(slider);
    QueueArrows(x - 40.0f, y - 26.0f, x + width + 16.0f, y - 26.0f);
}

void CKeyConfigPlate::SetData(float offsetX, float offsetY) {
    // Text and capture are left as they were; only the placement and the cursor mark are set.
    position[0] = position[1] = 0.0f;
    isCursor = false;
    offset[0] = offsetX;
    offset[1] = offsetY;
}

void CKeyConfigPlate::Update(const void* data, bool enabled) {
    (void)data;
    (void)enabled;
    FollowPlateLine(*this);
}

void CKeyConfigPlate::Draw() {
    const float x = position[0] + offset[0], y = position[1] + offset[1];
    // The name is centred at x + 212 with a maximum width of 400, so it spans at most x + 12 to x
    // + 412. A null text gives a count of 0, and nothing is queued.
    glyphCount = LayoutPlateText(run, kRunGlyphs, text, x + 212.0f, y + 2.0f, 400.0f, capture ? kPlateLit : kPlateKeyPlain);
    QueuePlateRun(run, glyphCount);
}
