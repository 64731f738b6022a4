#pragma once
// The list model every selectable list stands on: items in pool storage, a cursor and
// a top row, a chain of line objects that show the visible page plus the row sliding
// in, an eased scroll (4 frames a row, 16 for a wrap-around jump, by the frame step),
// paging, decide with an optional mark limit, and an optional sort. The list owns
// neither its storage, nor its lines (members of the owning window), nor the data.
#include "game/ui/list/ListElement.h"
#include "game/ui/prim/PrimControl.h"

#include <cstdint>

class CListBase;

class CListLineBase {
public:
    static constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;

    virtual ~CListLineBase() = default;
    virtual void Reset() {}
    virtual void SetData(const void* data) = 0;
    // Queues the row's primitives inside the list's clip.
    virtual void Draw() = 0;
    // Queues what is drawn after clipping is switched off.
    virtual void DrawOverlay() = 0;

    // One line's step of the list's update; answers the next line.
    CListLineBase* Refresh(std::uint32_t cursorIndex);
    void DrawIfData() {
        if (hasData) Draw();
    }
    void DrawOverlayIfData() {
        if (hasData) DrawOverlay();
    }
    CListElement* GetItem() const;
    void SetItemEnabled(bool enabled);
    bool IsItemEnabled() const;

    CListBase* owner = nullptr;
    float x = 0.0f, y = 0.0f;
    float width = 384.0f, height = 72.0f;
    float pitch = 72.0f;
    CListLineBase* next = nullptr;
    std::uint32_t itemIndex = kNoItem;
    bool hasData = false;
    bool isCursor = false;
};

class CListBase : public CListElementCtrl {
public:
    // True when a must come after b.
    using SortCallback = bool (*)(const void* a, const void* b);
    using DecideCallback = void (*)(void* context);

    static constexpr std::uint32_t kScrollDown = 0; // rows slide down: the cursor went up
    static constexpr std::uint32_t kScrollUp = 1;
    static constexpr std::uint32_t kScrollIdle = 2;
    static constexpr float kJumpFrames = 16.0f;
    static constexpr float kRowScrollFrames = 4.0f;
    static constexpr std::uint32_t kSortScratch = 1024;

    CListBase();
    virtual void OnUpdate() {}
    virtual void PageUp();
    virtual void PageDown();

    void Init(std::uint32_t capacity);
    void Prepare(std::uint32_t capacity);
    void Clear();
    void ResetLayout();
    void ResetScroll();
    void AddLine(CListLineBase* line);
    void AddItem(const void* data);
    void RemoveAll(bool zero);
    bool SetCursor(std::uint32_t index);
    bool SelectData(const void* data);
    void PlaceCursor(std::uint32_t index);
    bool PlaceCursorOnData(const void* data);
    const void* GetCursorData() const;
    void SetDecideCallback(void* context, DecideCallback callback) {
        decideContext = context;
        decideCallback = callback;
    }
    void SetSortCallback(SortCallback callback) { sortCallback = callback; }
    void StopScroll();
    void GetLineSize(float* width, float* height) const;
    float GetLinePitch() const;
    float GetBlinkLevel() const;
    std::uint32_t GetCursorRowPosition(float* x, float* y) const;

    void Sort();
    void SortIfPending();
    void Update();
    void UpdateScroll();
    void AnimateScroll();
    void LayoutLines(std::uint32_t first);
    bool Input();
    bool MoveUp();
    bool MoveDown();
    bool Decide();
    bool TryDecide();
    void DrawLines();
    bool IsScrolling() const { return scrollDirection != kScrollIdle || jumping; }

    SortCallback sortCallback = nullptr;
    bool sortPending = false;
    bool layoutPending = false;
    CListLineBase* firstLine = nullptr;
    std::uint32_t previousTop = 0;
    std::uint32_t lineCount = 0;
    std::int32_t rectLeft = 0, rectTop = 0, rectRight = 1920, rectBottom = 1080;
    float spacing = 0.0f;
    std::int32_t gapRow = -1;
    float gapSize = 0.0f;
    CPrimScissor clipOn;
    CPrimScissor clipOff;
    bool jumping = false;
    std::int32_t jumpTargetTop = -1;
    std::uint32_t scrollDirection = kScrollIdle;
    float scrollTimer = 0.0f;
    float scrollFrom = 0.0f, scrollTo = 0.0f;
    std::uint32_t markLimit = 0;
    std::uint32_t markedCount = 0;
    bool inactive = false;
    bool decisionValid = false;
    bool cursorLocked = false;
    bool decideDisabled = false;
    bool cursorHidden = false;
    bool scrollOnly = false;
    bool noWrap = false;
    void* decideContext = nullptr;
    DecideCallback decideCallback = nullptr;
    std::int32_t blinkTimer = 0;

private:
    float Step() const { return firstLine->pitch + spacing; }
    void ClearLayoutFields();
    void PlaceLinesDuringScroll(float t);
};
