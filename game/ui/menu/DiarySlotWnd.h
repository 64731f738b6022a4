#pragma once
// The adventure diary's list of the eleven save slots: slots 0-9 are the list's rows,
// slot 10 has a plate of its own above the list, reached by moving up from row 0. One
// window serves saving, continuing, loading and the church's saving, chosen by a mode
// that decides which slots may be chosen and where the cursor starts.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CUIDiarySlotWnd;
struct DiarySlotInfo;

// The value texts of one slot as its plate shows them; all empty for an empty slot.
struct DiarySlotTexts {
    char level[32] = "";
    char playTime[32] = "";
    char date[64] = "";
};
// Play time as hours (modulo 1000) and minutes, the date in the language's order.
void FormatDiarySlotTexts(const DiarySlotInfo& info, DiarySlotTexts* out);

// The primitives of one slot: the plate frame, the bar under the values, the
// protagonist's portrait, the slot number, the mark and the texts' glyphs.
struct CDiarySlotDisplay {
    static constexpr std::uint32_t kNameGlyphs = 10, kValueGlyphs = 32, kLabelGlyphs = 24;
    CPrimStretch9 frame;
    CPrimStretch3 bar;
    CPrimSprt portrait;
    CPrimSprt slotNumber;
    CPrimSprt mark;
    CPrimSprt name[kNameGlyphs];
    CPrimSprt level[kValueGlyphs];
    CPrimSprt playTimeLabel[kLabelGlyphs];
    CPrimSprt playTime[kValueGlyphs];
    CPrimSprt dateLabel[kLabelGlyphs];
    CPrimSprt date[kValueGlyphs];
    CPrimSprt emptyText[kValueGlyphs];
};

// One slot's plate. In the list it is a row plate bound to its line, drawn inside the
// list's clip; the slot-10 plate above the list is refreshed and drawn by the window.
class CUIDiarySlotPlate : public CListLinePlate {
public:
    static constexpr float kWidth = 940.0f, kHeight = 140.0f;

    void Reset();
    void Update(const void* data, bool enabled) override;
    void Draw() override;
    // The plate of a slot not bound to a line.
    void UpdateSlot(std::int32_t slot, bool selected);
    // The slot's summary with the plate's flags, laid out at the plate's corner.
    static void DrawSlotInfo(const DiarySlotInfo& info, CDiarySlotDisplay* display, float x, float y);

    CUIDiarySlotWnd* m_owner = nullptr;
    CDiarySlotDisplay m_slotDisplay;
    CPrimStretch9 m_highlight;
    std::int32_t m_slot = -1;
    std::uint32_t m_timer = 0;
    std::uint8_t m_selected = 0;
    std::uint8_t m_resultGiven = 0;
    std::uint8_t m_unusable = 0;

private:
    void Refresh(std::int32_t slot, bool selected);
};

class CUIDiarySlotWnd : public CMenuWindow {
public:
    enum Mode : std::int32_t { kSave = 0, kContinue = 1, kLoad = 2, kChurchSave = 3 };
    static constexpr std::int32_t kListSlots = 10;
    static constexpr std::int32_t kExtraSlot = 10;
    static constexpr std::uint32_t kLineObjects = 4;
    static constexpr float kRowPitch = 144.0f;

    CUIDiarySlotWnd() : CMenuWindow(11, kLineObjects) {}

    void UpdateInput() override;
    void Setup() override;
    void Clear() override { list.Clear(); }
    void UpdateMain() override;
    void DrawMain() override;
    void BuildItems() override;
    void BindLines() override;
    void OnDecide() override;
    bool IsItemSelectable(const MenuValueRecord* record) override;

    void Show(std::int32_t mode);
    void Hide() { m_visible = 0; }
    // 10 on the slot-10 plate, else the decided row's slot; -1 until a slot is decided.
    std::int32_t GetDecidedSlot() const { return m_decidedSlot; }
    // 10 on the slot-10 plate, else the cursor row's slot; -1 without rows.
    std::int32_t GetCursorSlot() const;
    // The point right of the cursor row.
    void GetCursorRowPosition(float* x, float* y) const;
    bool IsSlotUnusable(std::int32_t slot) const;
    // The cursor on a slot (10: the slot-10 plate), as the mode's own placement does.
    void PlaceCursorOnSlot(std::int32_t slot) { MoveToSlot(slot); }

    std::uint32_t m_animTimer = 0;
    CUIDiarySlotPlate m_plates[kLineObjects];
    CUIDiarySlotPlate m_slot10Plate;
    std::uint8_t m_onSlot10 = 0;
    std::uint8_t m_visible = 0;
    float m_pos[2] = {468.0f, 128.0f};
    std::int32_t m_mode = -1;
    CPrimStretch9 m_frame;
    CPrimSprt m_slot10Cursor;
    CPrimStretch3 m_titleBar;
    CPrimSprt m_titleText[72];

private:
    void MoveToSlot(std::int32_t slot);
    void SetOnSlot10(bool on);

    std::int32_t m_decidedSlot = -1;
};

// The order key of a save date: later dates give larger keys, every field capped so
// no stored value can reach the next field (at most 5,356,799,999, past 32 bits).
std::uint64_t DiaryDateKey(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                           std::uint32_t minute);
