#pragma once
// The drawn list menus and operation windows embed: a frame box in one of four styles,
// the blinking prompt cursor beside the cursor row, an optional title over a bar, a
// text while the list is empty, an optional scroll bar and help board, left and right
// callbacks in place of paging, and a caller's record pool the items point into.
#include "game/ui/list/ListBase.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/text/CommonSheet.h"

#include <cstdint>

// One menu item's record: tag 0 for items added by value, and the menu's meaning of
// the item (a command number, an index, an id).
struct MenuValueRecord {
    std::uint32_t tag;
    std::int32_t value;
};

// The text box under a menu with the cursor item's help line.
struct ListHelpBoard {
    static constexpr std::uint32_t kGlyphs = 1152;

    void SetRect(const float offsetXY[2], const float sizeWH[2], float maxWidth, std::uint32_t maxLines);
    void Draw();
    void Queue();

    const char* text = nullptr;
    CPrimStretch9 frame;
    CPrimSprt* glyphs = nullptr;
    float position[2] = {0.0f, 0.0f};
    float offset[2] = {0.0f, 0.0f};
    float size[2] = {0.0f, 0.0f};
    float textMaxWidth = 0.0f;
    std::uint32_t textMaxLines = 0;
    std::uint32_t glyphCount = 0;
};

class CListCtrl : public CListBase {
public:
    static constexpr std::uint32_t kTitleGlyphs = 144;
    static constexpr std::uint32_t kEmptyGlyphs = 20;

    using TitleCallback = const char* (*)(void* context);
    using SideCallback = void (*)(void* context, std::uint32_t cursorIndex);

    struct ScrollBarPlacement {
        float position[2];
        float offset[2];
        float barHeight;
        std::uint32_t itemCount;
        std::uint32_t visibleRows;
        std::uint32_t topRow;
        bool enabled;
    };

    CListCtrl();
    void Reset() override;
    void OnUpdate() override;
    void PageUp() override;
    void PageDown() override;

    void SetRecordPool(void* pool, std::uint32_t stride, std::uint32_t capacity);
    // False when the record pool is full or the record does not fit one slot.
    bool AddRecordItem(const void* record, std::uint32_t length);
    bool AddValueItem(std::int32_t value);
    void ClearItems();
    bool SelectByData(const void* record, std::uint32_t length);
    bool SelectValue(std::int32_t value);
    void SetTitleCallback(void* context, TitleCallback callback) {
        titleContext = context;
        titleCallback = callback;
    }
    void ClearTitleCallback() { SetTitleCallback(nullptr, nullptr); }
    void AttachHelpBoard(ListHelpBoard* board);
    void DetachHelpBoard() { helpBoard = nullptr; }
    void SetScrollBar(const float pos[2], const float offsetXY[2], float barHeight);
    void SetScrollBarRange(std::uint32_t items, std::uint32_t visible, std::uint32_t topRow);
    void SetSideCallbacks(void* leftCtx, SideCallback left, void* rightCtx, SideCallback right) {
        leftContext = leftCtx;
        leftCallback = left;
        rightContext = rightCtx;
        rightCallback = right;
    }
    void Draw();
    void QueueDraw();

    std::uint32_t frameStyle = 0;
    std::uint8_t* recordPool = nullptr;
    std::uint32_t recordStride = 0;
    std::uint32_t recordCapacity = 0;
    std::uint32_t recordCount = 0;
    float frameX = 0.0f, frameY = 0.0f, frameWidth = 0.0f, frameHeight = 0.0f;
    float promptOffsetX = 0.0f, promptOffsetY = 0.0f;
    CPrimStretch9 frameBox;
    CPrimSprt promptCursor;
    CPrimStretch3 titleBar;
    CPrimSprt titleGlyphs[kTitleGlyphs];
    std::uint32_t titleGlyphCount = 0;
    void* titleContext = nullptr;
    TitleCallback titleCallback = nullptr;
    ListHelpBoard* helpBoard = nullptr;
    ListScrollBar scrollBar;
    ScrollBarPlacement scrollPlacement{};
    void* leftContext = nullptr;
    SideCallback leftCallback = nullptr;
    void* rightContext = nullptr;
    SideCallback rightCallback = nullptr;
    const char* emptyText = "";
    CPrimSprt emptyGlyphs[kEmptyGlyphs];
    std::int32_t emptyColour = -1;
    bool emptyNoOutline = false;
};
