#include "game/ui/menu/DiarySlotWnd.h"

#include "game/data/SaveDataManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/flow/DiarySlotSummary.h"
#include "game/ui/prim/UIServices.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {
constexpr std::uint32_t kDiaryPadUpBit = 0x10u;
constexpr std::uint32_t kDiaryPadDownBit = 0x40u;

bool DiarySlotHoldsGame(std::int32_t slot) {
    DiarySlotInfo info;
    GetDiarySlotInfo(&info, static_cast<std::uint32_t>(slot));
    return info.HoldsGame();
}

std::uint32_t DiaryCapLessOne(std::uint32_t value, std::uint32_t cap) {
    // A stored 0 counts as the first month, day or year.
    const std::uint32_t less = value == 0 ? 0 : value - 1;
    return less < cap ? less : cap;
}
} // namespace

std::uint64_t DiaryDateKey(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                           std::uint32_t minute) {
    std::uint64_t key = DiaryCapLessOne(year, 9999);
    key = key * 12 + DiaryCapLessOne(month, 11);
    key = key * 31 + DiaryCapLessOne(day, 30);
    key = key * 24 + std::min<std::uint32_t>(hour, 23);
    return key * 60 + std::min<std::uint32_t>(minute, 59);
}

void FormatDiarySlotTexts(const DiarySlotInfo& info, DiarySlotTexts* out) {
    if (out == nullptr) return;
    *out = DiarySlotTexts{};
    if (!info.HoldsGame()) return;
    auto row = [](std::uint32_t r) {
        const char* t = GameTextSet().GetGameText(r);
        return t != nullptr ? t : "";
    };
    FormatGameText(out->level, sizeof out->level, "%s%w ",
                   {FormatArg::Text(row(2813)), FormatArg::Unsigned(static_cast<std::uint32_t>(info.level))});
    FormatGameText(out->playTime, sizeof out->playTime, "%#03w%s%#02w",
                   {FormatArg::Unsigned(info.playSeconds / 3600 % 1000), FormatArg::Text(row(2829)),
                    FormatArg::Unsigned(info.playSeconds / 60 % 60)});
    const std::uint32_t language = GetLoadTextLanguage();
    if (!IsLatinScriptLanguage()) {
        const char* sep = row(2832);
        FormatGameText(out->date, sizeof out->date, "%#04w%s%#02w%s%#02w%s%#02w%s%#02w",
                       {FormatArg::Unsigned(info.year), FormatArg::Text(sep), FormatArg::Unsigned(info.month),
                        FormatArg::Text(sep), FormatArg::Unsigned(info.day), FormatArg::Text(sep),
                        FormatArg::Unsigned(info.hour), FormatArg::Text(row(2829)), FormatArg::Unsigned(info.minute)});
    } else {
        const char* sep = row(language == 2 ? 2831 : 2832);
        FormatGameText(out->date, sizeof out->date, "%#02w%s%#02w%s%#04w %#02w%s%#02w",
                       {FormatArg::Unsigned(info.day), FormatArg::Text(sep), FormatArg::Unsigned(info.month),
                        FormatArg::Text(sep), FormatArg::Unsigned(info.year), FormatArg::Unsigned(info.hour),
                        FormatArg::Text(row(2829)), FormatArg::Unsigned(info.minute)});
    }
}

void CUIDiarySlotPlate::DrawSlotInfo(const DiarySlotInfo& info, CDiarySlotDisplay* display, float x, float y) {
    if (display == nullptr) return;
    const float corner[2] = {x, y}, size[2] = {940.0f, 140.0f};
    display->frame.SetFrame(corner, size, 63, 11, 1.0f);
    QueueBlock(display->frame);
    const std::int32_t colour = info.unusable != 0 ? 43 : 14;
    if (!info.HoldsGame()) {
        const bool latin = IsLatinScriptLanguage();
        LayoutText(display->emptyText, CDiarySlotDisplay::kValueGlyphs, PlateText(3113), latin ? x + 470.0f : x + 326.0f,
                   y + 56.0f, PlateStyle(32, 32, colour, latin ? 2 : 0), false, 0.0f);
        QueueSprites(display->emptyText, CDiarySlotDisplay::kValueGlyphs);
        return;
    }
    DiarySlotTexts texts;
    FormatDiarySlotTexts(info, &texts);
    LayoutText(display->name, CDiarySlotDisplay::kNameGlyphs, info.name, x + 220.0f, y + 20.0f, PlateStyle(32, 32, colour), false, 0.0f);
    LayoutText(display->level, CDiarySlotDisplay::kValueGlyphs, texts.level, x + 220.0f, y + 76.0f, PlateStyle(28, 28, colour), false, 0.0f);
    LayoutText(display->playTime, CDiarySlotDisplay::kValueGlyphs, texts.playTime, x + 470.0f, y + 76.0f, PlateStyle(28, 28, colour), false, 0.0f);
    LayoutText(display->date, CDiarySlotDisplay::kValueGlyphs, texts.date, x + 680.0f, y + 76.0f, PlateStyle(28, 28, colour), false, 0.0f);
    for (CPrimSprt* glyphs : {display->level, display->playTime, display->date})
        QueueSprites(glyphs, CDiarySlotDisplay::kValueGlyphs);
    QueueSprites(display->name, CDiarySlotDisplay::kNameGlyphs);
}

void CUIDiarySlotPlate::Draw(float x, float y) {
    if (m_slot < 0) return;
    DiarySlotInfo info;
    GetDiarySlotInfo(&info, static_cast<std::uint32_t>(m_slot));
    info.selected = m_selected;
    info.resultGiven = m_resultGiven;
    info.unusable = m_unusable;
    DrawSlotInfo(info, &m_slotDisplay, x, y);
}

void CUIDiarySlotPlate::Reset() {
    m_owner = nullptr;
    m_slot = -1;
    m_timer = 0;
    m_selected = 0;
    m_resultGiven = 0;
    m_unusable = 0;
}

void CUIDiarySlotPlate::Update(const CListLineBase* line, std::int32_t slot) {
    m_selected = line != nullptr && line->isCursor ? 1 : 0;
    m_slot = slot;
    m_unusable = m_owner == nullptr || m_owner->IsSlotUnusable(slot) ? 1 : 0;
    m_resultGiven = m_owner != nullptr && m_owner->resultReady ? 1 : 0;
    m_timer += GetFrameStep();
}

void CUIDiarySlotWnd::Setup() {
    CMenuWindow::Setup();
    m_visible = 0;
    resultReady = false;
    m_onSlot10 = 0;
    m_mode = -1;
    m_animTimer = 0;
    m_decidedSlot = -1;
    m_pos[0] = 468.0f;
    m_pos[1] = 128.0f;
    list.frameX = m_pos[0] + 36.0f;
    list.frameY = m_pos[1] + 212.0f;
    list.frameWidth = 972.0f;
    list.frameHeight = 448.0f;
    list.rectLeft = 512;
    list.rectTop = 350;
    list.rectRight = 1452;
    list.rectBottom = 782;
    list.noWrap = true;
    SetLineFrameStyle(3);
    SetLinePitch(kRowPitch);
    for (CUIDiarySlotPlate& plate : m_plates) {
        plate.Reset();
        plate.m_owner = this;
    }
    m_slot10Plate.Reset();
    m_slot10Plate.m_owner = this;
}

void CUIDiarySlotWnd::Show(std::int32_t mode) {
    m_mode = mode;
    m_visible = 1;
}

void CUIDiarySlotWnd::BuildItems() {
    m_decidedSlot = -1;
    for (std::int32_t slot = 0; slot < kListSlots; ++slot) list.AddValueItem(slot);
}

void CUIDiarySlotWnd::SetOnSlot10(bool on) {
    m_onSlot10 = on ? 1 : 0;
    // The list holds still under the slot-10 plate.
    list.cursorLocked = on;
    list.decideDisabled = on;
    list.cursorHidden = on;
}

void CUIDiarySlotWnd::MoveToSlot(std::int32_t slot) {
    if (slot == kExtraSlot) {
        SetOnSlot10(true);
        return;
    }
    SetOnSlot10(false);
    list.sortPending = true;
    list.layoutPending = true;
    list.Update();
    list.SelectValue(slot);
}

void CUIDiarySlotWnd::BindLines() {
    std::int32_t target = -1;
    switch (m_mode) {
    case kSave:
        for (std::int32_t slot = 0; slot < kListSlots && target < 0; ++slot)
            if (!DiarySlotHoldsGame(slot)) target = slot;
        break;
    case kContinue: {
        std::uint64_t best = 0;
        for (std::int32_t slot = 0; slot <= kExtraSlot; ++slot) {
            DiarySlotInfo info;
            GetDiarySlotInfo(&info, static_cast<std::uint32_t>(slot));
            if (!info.HoldsGame()) continue;
            const std::uint64_t key = DiaryDateKey(info.year, info.month, info.day, info.hour, info.minute);
            // On equal dates the later slot wins.
            if (target < 0 || key >= best) {
                best = key;
                target = slot;
            }
        }
        break;
    }
    case kLoad:
        for (std::int32_t slot = 0; slot <= kExtraSlot && target < 0; ++slot)
            if (DiarySlotHoldsGame(slot)) target = slot;
        break;
    case kChurchSave: {
        const CSaveDataManager* manager = CSaveDataManager::GetInstance();
        const std::int32_t current = manager != nullptr ? manager->GetCurrentSlot() : -1;
        if (static_cast<std::uint32_t>(current) <= static_cast<std::uint32_t>(kExtraSlot)) target = current;
        break;
    }
    default: break;
    }
    if (target >= 0) MoveToSlot(target);
}

bool CUIDiarySlotWnd::IsSlotUnusable(std::int32_t slot) const {
    if (static_cast<std::uint32_t>(slot) > static_cast<std::uint32_t>(kExtraSlot)) return true;
    if ((m_mode == kSave || m_mode == kChurchSave) && slot == kExtraSlot) return true;
    if ((m_mode == kContinue || m_mode == kLoad) && !DiarySlotHoldsGame(slot)) return true;
    return false;
}

bool CUIDiarySlotWnd::IsItemSelectable(const MenuValueRecord* record) {
    return record == nullptr || !IsSlotUnusable(record->value);
}

void CUIDiarySlotWnd::OnDecide() {
    if (!IsBusy() && list.decisionValid) {
        const MenuValueRecord* decided = GetDecidedData();
        m_decidedSlot = decided != nullptr ? decided->value : -1;
    }
    CMenuWindow::OnDecide();
}

void CUIDiarySlotWnd::UpdateInput() {
    if (m_visible == 0) return;
    const std::uint32_t cursor = list.cursor;
    const bool reported = resultReady;
    const std::int32_t decided = m_decidedSlot;
    CMenuWindow::UpdateInput();
    if (list.cursor != cursor || resultReady != reported || m_decidedSlot != decided || IsBusy() || resultReady) return;
    if (m_onSlot10 != 0) {
        if (IsDecideTriggered()) {
            if (IsSlotUnusable(kExtraSlot)) {
                PlayCancelSENow();
                return;
            }
            PlayDecideSE();
            m_decidedSlot = kExtraSlot;
            resultReady = true;
            valueChanged = true;
            if (onDecideCallback != nullptr) onDecideCallback(onDecideContext, kExtraSlot);
            if (notifyCallback != nullptr) notifyCallback(notifyContext);
        } else if (IsPadPressed(kDiaryPadDownBit)) {
            SetOnSlot10(false);
            list.SetCursor(0);
            PlaySystemSE0();
        }
        return;
    }
    if (list.cursor == 0 && list.count > 0 && IsPadPressed(kDiaryPadUpBit)) {
        SetOnSlot10(true);
        PlaySystemSE0();
    }
}

std::int32_t CUIDiarySlotWnd::GetCursorSlot() const {
    if (m_onSlot10 != 0) return kExtraSlot;
    const MenuValueRecord* r = list.count > 0 ? GetCursorData() : nullptr;
    return r != nullptr ? r->value : -1;
}

void CUIDiarySlotWnd::GetCursorRowPosition(float* x, float* y) const {
    const std::int64_t row = std::clamp<std::int64_t>(static_cast<std::int64_t>(list.cursor) - list.top, 0, 3);
    if (x != nullptr) *x = m_pos[0] + 624.0f;
    if (y != nullptr) *y = m_pos[1] + 222.0f + kRowPitch * static_cast<float>(row);
}

void CUIDiarySlotWnd::UpdateMain() {
    if (m_visible == 0) return;
    CMenuWindow::UpdateMain();
    for (std::uint32_t i = 0; i < kLineObjects; ++i) {
        const CListLineCtrlWithFont& line = lines[i];
        const MenuValueRecord* r = line.hasData ? static_cast<const MenuValueRecord*>(line.GetItem() != nullptr ? line.GetItem()->shownData : nullptr) : nullptr;
        m_plates[i].Update(&line, r != nullptr ? r->value : -1);
    }
    m_slot10Plate.Update(nullptr, kExtraSlot);
    m_slot10Plate.m_selected = m_onSlot10;
    m_animTimer += GetFrameStep();
}

void CUIDiarySlotWnd::DrawMain() {
    if (m_visible == 0) return;
    const float size[2] = {1044.0f, 692.0f};
    m_frame.SetFrame(m_pos, size, 41, 1, 1.0f);
    QueueBlock(m_frame);
    CMenuWindow::DrawMain();
    for (std::uint32_t i = 0; i < kLineObjects; ++i)
        if (lines[i].hasData) m_plates[i].Draw(lines[i].x, lines[i].y);
    m_slot10Plate.Draw(m_pos[0] + 44.0f, m_pos[1] + 60.0f);
}
