#pragma once
// The plates of the settings menus: each shows one row's current value beside the
// label the list draws (two choices side by side, up to seven choices or only the
// chosen one, a slider, the name of a bound key or mouse button). A plate never
// changes a setting: its menu writes the selection, value, kind or capture flag, and
// the plate lays itself out afresh every frame from what it was last given.
#include "game/ui/list/ListLine.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/window/InfoPanels.h"

#include <cstdint>

// One update of a plate: the blink counter advances by the frame step (0..59) and the
// row position follows the owning line.
void FollowPlateLine(CListLinePlate& plate);

// The arrow pair and blink counter the choice and slider plates share.
class COptionPlateBase : public CListLinePlate {
public:
    static constexpr std::int32_t kLeftArrowSprite = 153;
    static constexpr std::int32_t kRightArrowSprite = 154;

    // Advances the blink counter by the frame step and follows the owning line.
    void Update(const void* data, bool enabled) override;

protected:
    // Both arrows swinging out along (-12, 0) and (12, 0), queued as one entry when the
    // plate is on the cursor row.
    void QueueArrows(float leftX, float leftY, float rightX, float rightY);
    // The drawing position: row position plus offset.
    float X() const { return position[0] + offset[0]; }
    float Y() const { return position[1] + offset[1]; }

public:
    float offset[2] = {0.0f, 0.0f};
    CPrimSprt arrows[2];
};

// The glyph colours of the plates: the lit choice, and the plain look of the choice
// plates (no outline) and of the key plates (drop shadow).
struct PlateTextLook {
    std::int32_t colour;
    std::int32_t secondColour;
    std::uint32_t outlineMode;
};
constexpr PlateTextLook kPlateLit = {21, 22, 2};
constexpr PlateTextLook kPlatePlain = {14, 22, 0};
constexpr PlateTextLook kPlateKeyPlain = {14, 15, 1};

// Lays text into run at (x, y) with glyph size 32 within maxWidth; the glyph count
// (0 without a text drawer). A choice is centred on x: the choice plates place each
// choice in a box maxWidth wide round its x, and their arrows sit just outside the first
// and last boxes, so a value laid out from x on would run under the right arrow once it
// is wider than the room left of it (a resolution, "20 fps", a long Korean word).
std::uint32_t LayoutPlateText(CPrimSprt* run, std::uint32_t capacity, const char* text, float x, float y,
                              float maxWidth, const PlateTextLook& look, bool centred = false);

// Two choices side by side; kind 0..3 picks the pair of labels.
class CAlternativePlate : public COptionPlateBase {
public:
    static constexpr std::uint32_t kRunGlyphs = 108;
    struct Record {
        std::int32_t kind;
        std::int32_t selection;
        float offsetX, offsetY;
        float span;
    };
    // The label game text of a kind's choice, 0 for a kind without labels.
    static std::uint32_t LabelRow(std::int32_t kind, std::uint32_t choice);

    // Clears the row position, offset and cursor flag first; a selection of 2 or more
    // is stored as 0.
    void SetData(const Record& record);
    void Draw() override;

    std::int32_t selection = -1;
    std::int32_t kind = -1;
    float span = 0.0f;
    CPrimSprt runs[2][kRunGlyphs];
    std::uint32_t glyphCounts[2] = {0, 0};
};

// Two to seven choices in a row; kind 5 shows only the chosen one.
class CGraphicConfigPlate : public COptionPlateBase {
public:
    static constexpr std::uint32_t kChoices = 7;
    static constexpr std::uint32_t kRunGlyphs = 18;
    static constexpr std::int32_t kSingleChoiceKind = 5;
    static std::uint32_t LabelRow(std::int32_t kind, std::uint32_t choice);
    // The choice count the menu gives each kind: 2, 3, 3, 4, 4, 7.
    static std::int32_t ChoiceCountOf(std::int32_t kind);

    void Draw() override;

    std::int32_t selection = -1;
    std::int32_t kind = -1;
    std::int32_t choiceCount = 0;
    float span = 0.0f;
    CPrimSprt runs[kChoices][kRunGlyphs];
    std::uint32_t glyphCounts[kChoices] = {};
};

// A slider over minimum..maximum.
class CVolumePlate : public COptionPlateBase {
public:
    struct Record {
        std::uint32_t minimum;
        std::uint32_t maximum;
        float offsetX, offsetY;
        float width;
    };
    // The value starts midway (integer division).
    void SetData(const Record& record);
    void Draw() override;

    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    float width = 0.0f;
    SSlider slider;
};

// The name of the key or mouse button bound to the row; lit while the row captures.
class CKeyConfigPlate : public CListLinePlate {
public:
    static constexpr std::uint32_t kRunGlyphs = 36;
    void SetData(float offsetX, float offsetY);
    void Update(const void* data, bool enabled) override;
    void Draw() override;

    float offset[2] = {0.0f, 0.0f};
    const char* text = "";
    CPrimSprt run[kRunGlyphs];
    std::uint32_t glyphCount = 0;
    bool capture = false;
};

class CMouseConfigPlate : public CKeyConfigPlate {};
