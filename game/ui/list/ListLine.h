#pragma once
// The line object every drawn list uses: the row's frame and cursor highlight, the
// mark, the item's text in a colour by its state, and an optional row plate (the base
// of the menus' row plates) that takes the row's data and draws the rest.
#include "game/ui/list/ListBase.h"
#include "game/ui/window/DrawHelpers.h"

#include <cstdint>

class CListLineCtrlWithFont;

class CListLinePlate {
public:
    virtual ~CListLinePlate() = default;
    // Takes the row's data; `isCursor` and `enabled` are written before each call.
    virtual void Update(const void* data, bool enabled) = 0;
    // Queues the plate inside the list's clip.
    virtual void Draw() = 0;
    virtual void DrawOverlay() {}
    void Reset();

    float position[2] = {0.0f, 0.0f};
    // Where the plate draws relative to its line's position; its owner sets it.
    float offset[2] = {0.0f, 0.0f};
    std::uint32_t counter = 0;
    bool isCursor = false;
    bool enabled = false;
    CListLineCtrlWithFont* line = nullptr;
};

class CListLineCtrlWithFont : public CListLineBase {
public:
    static constexpr std::uint32_t kGlyphs = 72;
    static constexpr std::int32_t kDefaultColour = 14;
    static constexpr std::int32_t kMarkedColour = 20;
    static constexpr std::int32_t kDisabledColour = 24;
    static constexpr std::int32_t kFirstDefaultIndex = 57; // colour answers from here on mean the default

    using TextCallback = const char* (*)(void* context, const void* data);
    using EnableCallback = bool (*)(void* context, const void* data, std::int32_t flag);
    using ColourCallback = std::int32_t (*)(void* context, const void* data);

    CListLineCtrlWithFont();
    void Reset() override;
    void SetData(const void* data) override;
    void Draw() override;
    void DrawOverlay() override;

    void SetPlate(CListLinePlate* p);
    void ResetBlink();
    void SetColour(std::int32_t index) { colourOverride = index; }
    // The text colour index of the line's item as drawn now.
    std::int32_t TextColour() const;

    // The row's box, its cursor highlight and the mark, one block.
    SRowFrames rowFrames;
    CPrimSprt* glyphs = nullptr;
    void* textContext = nullptr;
    TextCallback textCallback = nullptr;
    void* enableContext = nullptr;
    EnableCallback enableCallback = nullptr;
    void* colourContext = nullptr;
    ColourCallback colourCallback = nullptr;
    CListLinePlate* plate = nullptr;
    float textOffsetX = 24.0f, textOffsetY = 8.0f;
    float textWidth = 32.0f, textHeight = 32.0f;
    std::int32_t frameStyle = 0;
    const void* data = nullptr;
    std::int32_t blinkTimer = 0;
    float marginLeft = 0.0f, marginRight = 0.0f, marginTop = 0.0f, marginBottom = 0.0f;
    std::int32_t colourOverride = -1;
    float textMaxWidth = 0.0f;
};
