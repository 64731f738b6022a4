/*
 * Shows the diary slots as plates and lets the player pick one for saving, loading or continuing.
 * Most slots are rows of a scrolling list, while the extra slot has a fixed plate above it, and
 * m_onSlot10 tells which of the two has the cursor. The mode given to Show decides where the
 * cursor starts and which slots may be chosen, so it has to be set before BindLines runs. Each
 * step the plates take their slot, selection and usability from the window, and drawing reads the
 * slot's info afresh. A decision ends in m_decidedSlot and resultReady.
 */
#include "game/ui/menu/DiarySlotWnd.h"

#include "game/data/SaveDataManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/flow/DiarySlotSummary.h"
#include "game/ui/prim/UIServices.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/data/SystemText.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cmath>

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
    // Both 0 and 1 give 0, and a value too large is held at the cap: month 12 gives 11, and so
    // does month 13.
    return less < cap ? less : cap;
}
} // namespace

std::uint64_t DiaryDateKey(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                           std::uint32_t minute) {
    // Each field is capped below the factor it is added after, so a smaller unit cannot spill into
    // a larger one. In year 1, 1 January 23:59 gives 23 * 60 + 59 = 1439 and 2 January 00:00 gives
    // 1440. Every month counts as 31 days, so keys are good for ordering but not for measuring
    // time between dates. The largest key, about 5.36 billion, needs more than 32 bits.
    std::uint64_t key = DiaryCapLessOne(year, 9999);
    key = key * 12 + DiaryCapLessOne(month, 11);
    key = key * 31 + DiaryCapLessOne(day, 30);
    key = key * 24 + std::min<std::uint32_t>(hour, 23);
    return key * 60 + std::min<std::uint32_t>(minute, 59);
}

void FormatDiarySlotTexts(const DiarySlotInfo& info, DiarySlotTexts* out) {
    if (out == nullptr) return;
    *out = DiarySlotTexts{};
    // The output has been cleared by now, so a slot without a game leaves cleared texts rather
    // than those of an earlier slot.
    if (!info.HoldsGame()) return;
    auto row = [](std::uint32_t r) {
        const char* t = GameTextSet().GetGameText(r);
        // The rows go into the formatter as text arguments, so a missing row becomes an empty
        // string instead of a null pointer.
        return t != nullptr ? t : "";
    };
    FormatGameText(out->level, sizeof out->level, "%s%w ",
                   {FormatArg::Text(row(2813)), FormatArg::Unsigned(static_cast<std::uint32_t>(info.level))});
    // 3725 seconds give 1 hour and 62 % 60 = 2 minutes; the seconds left over are dropped. Hours
    // start again from 0 at 1000, which keeps them to three digits.
    FormatGameText(out->playTime, sizeof out->playTime, "%#03w%s%#02w",
                   {FormatArg::Unsigned(info.playSeconds / 3600 % 1000), FormatArg::Text(row(2829)),
                    FormatArg::Unsigned(info.playSeconds / 60 % 60)});
    const std::uint32_t language = GetLoadTextLanguage();
    // The date runs year, month, day here and day, month, year in the Latin-script languages; the
    // time comes last in both.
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

namespace {
constexpr std::uint32_t kTitleRow = 3068, kSavedLabelRow = 3069, kPlayTimeLabelRow = 3070, kEmptySlotRow = 3113;
constexpr std::uint32_t kSlotMarkSystemRow = 8;
constexpr std::int32_t kUsableTextColour = 14, kUsableLabelColour = 25, kUnusableTextColour = 43;
constexpr std::uint8_t kDimmedAlpha = 102;

// The slot's sprites dim together once the window has answered.
void DiaryFade(CPrimSprt* glyphs, std::uint32_t count, std::uint8_t alpha) {
    // The alpha is multiplied, not set, so half-transparent glyphs keep their proportion: 128 *
    // 102 / 255 gives 51. A second pass over the same glyphs would dim them again, so each run is
    // faded once after its layout.
    for (std::uint32_t i = 0; i < count; ++i) glyphs[i].color.a = static_cast<std::uint8_t>(glyphs[i].color.a * alpha / 255);
}
} // namespace

void CUIDiarySlotPlate::DrawSlotInfo(const DiarySlotInfo& info, CDiarySlotDisplay* display, float x, float y) {
    if (display == nullptr) return;
    const bool latin = IsLatinScriptLanguage();
    // Before an answer all slots are drawn at full strength; afterwards the selected one keeps 255
    // and the others drop to 102.
    const std::uint8_t alpha = info.resultGiven != 0 && info.selected == 0 ? kDimmedAlpha : 255;
    const Rgba8 tint = info.unusable != 0 ? GammaColor(160, 160, 160, alpha) : Rgba8{255, 255, 255, alpha};
    const std::int32_t colour = info.unusable != 0 ? kUnusableTextColour : kUsableTextColour;
    // An unusable slot uses one colour for labels and values alike, so the whole plate reads as
    // greyed.
    const std::int32_t labelColour = info.unusable != 0 ? kUnusableTextColour : kUsableLabelColour;
    CPrimDrawList* list = CPrimDrawList::Get();

    const float corner[2] = {x, y}, size[2] = {kWidth, kHeight};
    display->frame.SetFrame(corner, size, 63, 11, 1.0f);
    display->frame.color = tint;
    if (list != nullptr) list->Add(display->frame);

    // Sprites 226.. number the slots from 1; the table holds one per slot.
    SetCommonSpriteAt(display->slotNumber, 226 + static_cast<std::int32_t>(std::min<std::uint32_t>(info.slot, 10)), x + 16.0f,
                      y + 28.0f);
    display->slotNumber.color = tint;
    if (list != nullptr) list->Add(display->slotNumber);

    if (!info.HoldsGame()) {
        // Centred on the plate in the Latin-script languages.
        LayoutText(display->emptyText, CDiarySlotDisplay::kValueGlyphs, GetGameText(kEmptySlotRow),
                   latin ? x + kWidth / 2.0f : x + 326.0f, y + 56.0f, PlateStyle(32, 32, colour, latin ? 1 : 0), false, 0.0f);
        DiaryFade(display->emptyText, CDiarySlotDisplay::kValueGlyphs, alpha);
        QueueSprites(display->emptyText, CDiarySlotDisplay::kValueGlyphs);
        // An empty slot is finished with its frame, number and text; the parts below need a saved
        // game.
        return;
    }
    // Both layouts end the bar at x + 916: 456 + 460 in the Latin-script languages and 396 + 520
    // in the others. The values start 16 past its left end, so moving the bar moves them too.
    const float barAt[2] = {x + (latin ? 456.0f : 396.0f), y + 68.0f};
    display->bar.SetFrame(barAt, latin ? 460.0f : 520.0f, 28, 9, 1.0f);
    display->bar.color = tint;
    if (list != nullptr) list->Add(display->bar);

    const SpriteDef* face = GetMemberPictureSmallSprite(info.character);
    if (face != nullptr && FaceIconSheet != nullptr) {
        display->portrait.SetSpriteRect(face, FaceIconSheet, {x + 68.0f, y + 16.0f}, {128.0f, 112.0f});
        display->portrait.color = tint;
        display->portrait.SetHidden(false);
    } else {
        // With no picture for the character, or no sheet, the sprite is hidden, so one set by an
        // earlier draw of this display does not show.
        display->portrait.SetHidden(true);
    }
    if (list != nullptr) list->Add(display->portrait);

    DiarySlotTexts texts;
    FormatDiarySlotTexts(info, &texts);
    const float valueX = barAt[0] + 16.0f;
    LayoutText(display->name, CDiarySlotDisplay::kNameGlyphs, info.name, x + 220.0f, y + 20.0f, PlateStyle(32, 32, colour), false, 0.0f);
    LayoutText(display->level, CDiarySlotDisplay::kValueGlyphs, texts.level, x + 220.0f, y + 76.0f, PlateStyle(28, 28, colour), false, 0.0f);
    LayoutText(display->playTimeLabel, CDiarySlotDisplay::kLabelGlyphs, GetGameText(kPlayTimeLabelRow), valueX, y + 32.0f,
               PlateStyle(24, 24, labelColour), false, 0.0f);
    LayoutText(display->playTime, CDiarySlotDisplay::kValueGlyphs, texts.playTime, valueX, y + 76.0f, PlateStyle(28, 28, colour), false, 0.0f);
    // The date fills the rest of the bar; a long one is narrowed to stay on the plate in
    // every language (the Korean and Chinese date is sixteen full-width glyphs).
    const float dateX = valueX + 160.0f, dateFit = x + kWidth - 24.0f - dateX;
    LayoutText(display->dateLabel, CDiarySlotDisplay::kLabelGlyphs, GetGameText(kSavedLabelRow), dateX, y + 32.0f,
               PlateStyle(24, 24, labelColour), false, 0.0f);
    LayoutText(display->date, CDiarySlotDisplay::kValueGlyphs, texts.date, dateX, y + 76.0f, PlateStyle(28, 28, colour), false,
               dateFit);
    // The glyph counts must match those given to LayoutText above, since the loop fades and queues
    // exactly this many sprites of each array.
    struct {
        CPrimSprt* glyphs;
        std::uint32_t count;
    } const runs[] = {{display->name, CDiarySlotDisplay::kNameGlyphs},       {display->level, CDiarySlotDisplay::kValueGlyphs},
                      {display->playTimeLabel, CDiarySlotDisplay::kLabelGlyphs}, {display->playTime, CDiarySlotDisplay::kValueGlyphs},
                      {display->dateLabel, CDiarySlotDisplay::kLabelGlyphs},     {display->date, CDiarySlotDisplay::kValueGlyphs}};
    for (const auto& run : runs) {
        DiaryFade(run.glyphs, run.count, alpha);
        QueueSprites(run.glyphs, run.count);
    }
    if (info.mark != 0) {
        // The mark of a finished story, one glyph beside the name.
        const char* mark = GetSystemText(kSlotMarkSystemRow);
        LayoutText(&display->mark, 1, mark != nullptr ? mark : "", x + 196.0f, y + 20.0f, PlateStyle(32, 32, colour), false, 0.0f);
        // The colour is replaced before the fade because it carries a full alpha of 255; set
        // afterwards, it would leave the mark bright on a dimmed plate.
        if (info.markColour != 0) display->mark.color = GammaColor(240, 160, 80, 255);
        DiaryFade(&display->mark, 1, alpha);
        QueueSprites(&display->mark, 1);
    }
}

void CUIDiarySlotPlate::Draw() {
    if (m_slot < 0) return;
    const PlateOrigin o = OriginOf(*this);
    DiarySlotInfo info;
    GetDiarySlotInfo(&info, static_cast<std::uint32_t>(m_slot));
    // These three belong to the window's state, not to the save, so they are laid over the info
    // just read. Refresh filled them in during the last update.
    info.selected = m_selected;
    info.resultGiven = m_resultGiven;
    info.unusable = m_unusable;
    DrawSlotInfo(info, &m_slotDisplay, o.x, o.y);
    // The highlight goes away once an answer is given; from then on the dimming of the other
    // plates shows the choice.
    if (m_selected != 0 && m_resultGiven == 0) {
        const float corner[2] = {o.x, o.y}, size[2] = {kWidth, kHeight};
        m_highlight.SetFrame(corner, size, 65, 9, 1.0f);
        // Added over the plate at half strength, pulsing as the lists' cursor rows do
        // (up to 128 over 60 frames), so the slot's values stay readable under it.
        const std::uint32_t q = m_timer % 60u, half = q >= 30u ? 60u - q : q;
        // half climbs from 0 to 30 and falls back, so the cosine gives 0 at frame 0, 0.5 at 15, 1
        // at 30 and 0.5 again at 45: alphas 0, 64, 128 and 64. With the pulse off the alpha stays
        // at 128.
        const float pulse = IsRowHighlightPulseOn() ? 0.5f - 0.5f * std::cos(static_cast<float>(half) / 30.0f * 3.14159265f) : 1.0f;
        m_highlight.SetBlendMode(1);
        m_highlight.color = Rgba8{255, 255, 255, static_cast<std::uint8_t>(128.0f * pulse)};
        QueueBlock(m_highlight);
    }
}

void CUIDiarySlotPlate::Reset() {
    CListLinePlate::Reset();
    m_owner = nullptr;
    m_slot = -1;
    m_timer = 0;
    m_selected = 0;
    m_resultGiven = 0;
    m_unusable = 0;
}

void CUIDiarySlotPlate::Refresh(std::int32_t slot, bool selected) {
    m_selected = selected ? 1 : 0;
    m_slot = slot;
    // A plate without an owner has nobody to ask and counts as unusable.
    m_unusable = m_owner == nullptr || m_owner->IsSlotUnusable(slot) ? 1 : 0;
    m_resultGiven = m_owner != nullptr && m_owner->resultReady ? 1 : 0;
    // The timer advances by the frame step whether or not the plate is selected, so the pulse does
    // not restart when the cursor arrives.
    m_timer += GetFrameStep();
}

void CUIDiarySlotPlate::Update(const void* data, bool) {
    if (line != nullptr) {
        position[0] = line->x;
        position[1] = line->y;
    }
    const auto* record = static_cast<const MenuValueRecord*>(data);
    // A line without a record becomes slot -1, which Draw skips, so spare plates stay blank.
    Refresh(record != nullptr ? record->value : -1, isCursor);
}

// For a plate outside the list, which has no line or record to read; its position must be set by
// the caller.
void CUIDiarySlotPlate::UpdateSlot(std::int32_t slot, bool selected) { Refresh(slot, selected); }

void CUIDiarySlotWnd::Setup() {
    CMenuWindow::Setup();
    // The window stays hidden and without a mode until Show, so Show has to come after Setup or
    // its values are lost.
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
    // The clip is written in screen numbers for the corner (468, 128): 468 + 44 = 512 and 128 +
    // 222 = 350. A change of the corner above has to be carried over here by hand.
    list.rectLeft = 512;
    list.rectTop = 350;
    list.rectRight = 1452;
    list.rectBottom = 782;
    // The top row must not wrap to the bottom, because UpdateInput uses Up on that row to go to
    // the extra slot.
    list.noWrap = true;
    SetLineFrameStyle(3);
    SetLinePitch(kRowPitch);
    for (CUIDiarySlotPlate& plate : m_plates) {
        plate.Reset();
        // Set after the plate's Reset, which clears the owner.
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
    // The extra slot is left out of the list, as it has its own plate.
    for (std::int32_t slot = 0; slot < kListSlots; ++slot) list.AddValueItem(slot);
}

void CUIDiarySlotWnd::SetOnSlot10(bool on) {
    // The flag and the three list switches change together here, so the list and the extra plate
    // do not both answer the pad. Set the flag through this method rather than directly.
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
    // The list is released first, then its pending sort and layout are run through Update, so that
    // SelectValue works on a list already in order.
    SetOnSlot10(false);
    list.sortPending = true;
    list.layoutPending = true;
    list.Update();
    list.SelectValue(slot);
}

void CUIDiarySlotWnd::BindLines() {
    // The plates are bound in every mode; the switch below then picks the starting slot, and when
    // target stays -1 the cursor is left where it is.
    for (std::uint32_t i = 0; i < kLineObjects; ++i) lines[i].SetPlate(&m_plates[i]);
    std::int32_t target = -1;
    switch (m_mode) {
    case kSave:
        // Saving starts at the first empty list slot. When all of them hold a game there is no
        // target.
        for (std::int32_t slot = 0; slot < kListSlots && target < 0; ++slot)
            if (!DiarySlotHoldsGame(slot)) target = slot;
        break;
    case kContinue: {
        // Continuing starts at the latest save, the extra slot included. The test for target < 0
        // accepts the first game found whatever its key, so best needs no special starting value.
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
        // The unsigned comparison also turns away -1, used when there is no manager, because it
        // becomes the largest 32-bit value.
        if (static_cast<std::uint32_t>(current) <= static_cast<std::uint32_t>(kExtraSlot)) target = current;
        break;
    }
    default: break;
    }
    if (target >= 0) MoveToSlot(target);
}

bool CUIDiarySlotWnd::IsSlotUnusable(std::int32_t slot) const {
    // Covers negative slots as well: -1 becomes 4294967295, far above the extra slot.
    if (static_cast<std::uint32_t>(slot) > static_cast<std::uint32_t>(kExtraSlot)) return true;
    if ((m_mode == kSave || m_mode == kChurchSave) && slot == kExtraSlot) return true;
    // Continuing and loading need a game in the slot. The info is read on each call, so the answer
    // follows the save data.
    if ((m_mode == kContinue || m_mode == kLoad) && !DiarySlotHoldsGame(slot)) return true;
    return false;
}

bool CUIDiarySlotWnd::IsItemSelectable(const MenuValueRecord* record) {
    return record == nullptr || !IsSlotUnusable(record->value);
}

void CUIDiarySlotWnd::OnDecide() {
    if (!IsBusy() && list.decisionValid) {
        // The slot is stored before the base class handles the decision, so whatever that sets off
        // can already read it.
        const MenuValueRecord* decided = GetDecidedData();
        m_decidedSlot = decided != nullptr ? decided->value : -1;
    }
    CMenuWindow::OnDecide();
}

void CUIDiarySlotWnd::UpdateInput() {
    if (m_visible == 0) return;
    // Taken before the base class handles input, to tell afterwards whether the list has used this
    // step's press.
    const std::uint32_t cursor = list.cursor;
    const bool reported = resultReady;
    const std::int32_t decided = m_decidedSlot;
    CMenuWindow::UpdateInput();
    // One press may do one thing. When Up has just moved the cursor from row 1 to row 0, the same
    // press would otherwise pass the test below and jump on to the extra slot. A given result also
    // ends input here.
    if (list.cursor != cursor || resultReady != reported || m_decidedSlot != decided || IsBusy() || resultReady) return;
    if (m_onSlot10 != 0) {
        if (IsDecideTriggered()) {
            if (IsSlotUnusable(kExtraSlot)) {
                // A refused slot gives a sound and nothing else; the window stays open for another
                // choice.
                PlayCancelSE();
                return;
            }
            PlayDecideSE();
            // The slot and the flags are in place before the callbacks run, so an owner reading
            // the window from inside them sees the finished decision.
            m_decidedSlot = kExtraSlot;
            resultReady = true;
            valueChanged = true;
            if (onDecideCallback != nullptr) onDecideCallback(onDecideContext, kExtraSlot);
            if (notifyCallback != nullptr) notifyCallback(notifyContext);
        } else if (IsPadPressed(kDiaryPadDownBit)) {
            // Unlocks the list before its cursor is put on the first row.
            SetOnSlot10(false);
            list.SetCursor(0);
            PlaySystemSE0();
        }
        return;
    }
    // Up leaves the list from its first row, and Down from the extra plate comes back to it. An
    // empty list has no row to leave from.
    if (list.cursor == 0 && list.count > 0 && IsPadPressed(kDiaryPadUpBit)) {
        SetOnSlot10(true);
        PlaySystemSE0();
    }
}

std::int32_t CUIDiarySlotWnd::GetCursorSlot() const {
    if (m_onSlot10 != 0) return kExtraSlot;
    const MenuValueRecord* r = list.count > 0 ? GetCursorData() : nullptr;
    // -1 when the list is empty or the cursor has no record.
    return r != nullptr ? r->value : -1;
}

void CUIDiarySlotWnd::GetCursorRowPosition(float* x, float* y) const {
    // The subtraction is done in signed 64 bits, so a cursor above the top row gives a negative
    // number, held at 0, instead of wrapping. Cursor 5 with top 3 gives row 2.
    const std::int64_t row = std::clamp<std::int64_t>(static_cast<std::int64_t>(list.cursor) - list.top, 0, 3);
    if (x != nullptr) *x = m_pos[0] + 624.0f;
    if (y != nullptr) *y = m_pos[1] + 222.0f + kRowPitch * static_cast<float>(row);
}

void CUIDiarySlotWnd::UpdateMain() {
    if (m_visible == 0) return;
    CMenuWindow::UpdateMain();
    // The extra plate has no list line to take its place from, so the window sets it each step, in
    // line with the list's left edge at 468 + 44 = 512.
    m_slot10Plate.position[0] = m_pos[0] + 44.0f;
    m_slot10Plate.position[1] = m_pos[1] + 60.0f;
    m_slot10Plate.UpdateSlot(kExtraSlot, m_onSlot10 != 0);
    m_animTimer += GetFrameStep();
}

void CUIDiarySlotWnd::DrawMain() {
    if (m_visible == 0) return;
    const float x = m_pos[0], y = m_pos[1];
    const float size[2] = {1044.0f, 692.0f};
    m_frame.SetFrame(m_pos, size, 41, 1, 1.0f);
    QueueBlock(m_frame);
    const char* title = GetGameText(kTitleRow);
    float titleX = x + 446.0f;
    if (IsLatinScriptLanguage()) {
        // In the Latin-script languages the bar is set up from the title, and the x returned is
        // the one the centred text is laid out at; the others use a fixed bar and a fixed left
        // edge.
        titleX = SetupHeadingBar(m_titleBar, title, x, size[0], y);
    } else {
        const float at[2] = {x + 298.0f, y - 20.0f};
        m_titleBar.SetFrame(at, 424.0f, 57, 5, 1.0f);
    }
    QueueBlock(m_titleBar);
    LayoutText(m_titleText, 72, title, titleX, y - 4.0f, PlateStyle(32, 32, 14, IsLatinScriptLanguage() ? 1 : 0), false, 0.0f);
    QueueSprites(m_titleText, 72);
    // The list draws its plates inside its clip, so the row scrolling in stays inside.
    CMenuWindow::DrawMain();
    m_slot10Plate.Draw();
    const float up[2] = {x + 502.0f, y + 208.0f}, down[2] = {x + 502.0f, y + 636.0f};
    // The 3 is the number of rows in view, which the arrows need along with the top row and the
    // item count.
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), 3, static_cast<std::int32_t>(list.count));
    // The list's own cursor is hidden while the extra slot is chosen, so this one stands in for
    // it, queued last.
    if (m_onSlot10 != 0) {
        const float at[2] = {x + 64.0f, y + 130.0f};
        SetupPromptCursor(m_slot10Cursor, at);
        QueueBlock(m_slot10Cursor);
    }
}
