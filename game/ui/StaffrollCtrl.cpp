/*
 * Works out from the movie time which cells of the staff-roll sheet show, where and how opaque,
 * and queues them as sprites. Load must have filled the sheet before Draw does anything, and
 * SetTime supplies the time that Draw passes to Place. Place needs no sheet, so it leaves each
 * size at 0, and Draw fills that in from the cell before building the sprite.
 */
#include "game/ui/StaffrollCtrl.h"

#include "game/data/TextLanguage.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <cmath>

namespace {

CUIStaffrollCtrl* g_staffroll = nullptr;

constexpr float kStaffrollPage = 2048.0f;
constexpr float kStaffrollSlideStart = 500.0f;
constexpr float kStaffrollSlideLength = 6.0f;
constexpr float kStaffrollScrollStart = 520.0f;
constexpr float kStaffrollScrollEnd = 720.0f;
// Sixteen pages and the screen pass by in 200 seconds.
constexpr float kStaffrollScrollSpeed = (15.0f * 2048.0f + 1280.0f + 1080.0f) / 200.0f;
constexpr float kStaffrollClosingEnd = 742.0f;
constexpr float kStaffrollClosingSpeed = 193.64706f;
constexpr float kStaffrollClosingHold = 737.0f;

// Clamps first, then truncates: 0.5 becomes 127.
std::uint8_t StaffrollAlpha(float a) { return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f); }

// Tests only the vertical span, and a page just touching either edge still counts as on screen.
bool StaffrollOnScreen(float y) { return y + kStaffrollPage >= 0.0f && y <= CMovieSprite::kScreenHeight; }

} // namespace

CUIStaffrollCtrl* CUIStaffrollCtrl::Create() { return CreateHeapInstance(g_staffroll); }

void CUIStaffrollCtrl::Destroy() { DestroyHeapInstance(g_staffroll); }

CUIStaffrollCtrl* CUIStaffrollCtrl::Get() { return g_staffroll; }

bool CUIStaffrollCtrl::Load() {
    m_time = 0.0f;
    // A sheet already loaded is kept, so a repeated Load only sets the time back to 0.
    if (!m_sheet.IsLoaded() && m_sheet.LoadArchiveFile(static_cast<std::int32_t>(SharedUiHandleFileId(kHandleStaffRollSheet, 0))))
        LogPrintf(GetLog(), "Staff Roll : sheet of %u cells\n", static_cast<unsigned>(m_sheet.GetCount()));
    return m_sheet.IsLoaded();
}

void CUIStaffrollCtrl::Unload() {
    m_sheet.Release();
    // m_sprites keeps its old entries after the release, and the zero count marks them as no
    // longer current.
    m_placedCount = 0;
    m_time = 0.0f;
}

std::uint32_t CUIStaffrollCtrl::Place(float t, bool latin, CMovieSprite* out) {
    std::uint32_t n = 0;
    // The three time windows are 500 to 518, 520 to 720 and 720 to 742. Each excludes its end, so
    // t = 720 belongs to the closing pages alone, and nothing shows between 518 and 520.
    if (t >= kStaffrollSlideStart && t < kStaffrollSlideStart + kSlides * kStaffrollSlideLength) {
        const auto i = static_cast<std::int32_t>(
            std::clamp(std::floor((t - kStaffrollSlideStart) / kStaffrollSlideLength), 0.0f, 2.0f));
        const float u = t - kStaffrollSlideStart - kStaffrollSlideLength * static_cast<float>(i);
        // Fades in over the slide's first second and out over its last: t = 511.5 is slide 1 with
        // u = 5.5, so a = 0.5.
        const float a = u < 1.0f ? u : u < 5.0f ? 1.0f : 6.0f - u;
        CMovieSprite& s = out[n++];
        // The sheet holds two runs of 21 cells with the same order, pages, closing pages, slides:
        // 0, 16 and 18 start the first run's groups, 21, 37 and 39 the Latin ones.
        s.SetCell((latin ? 39 : 18) + i);
        s.SetRect(576.0f, 436.0f, 0.0f, 0.0f);
        s.SetAlpha(StaffrollAlpha(a));
        s.SetHidden(false);
    }
    if (t >= kStaffrollScrollStart && t < kStaffrollScrollEnd) {
        const float offset = (t - kStaffrollScrollStart) * kStaffrollScrollSpeed;
        std::uint32_t scrolled = 0;
        for (std::uint32_t p = 0; p < kScrollPages && scrolled < 2; ++p) {
            // Page p starts p pages below the bottom edge and rises 165.4 pixels a second. With a
            // screen height of 1080, t = 535 gives an offset of 2481, so page 0 lies at -1401 and
            // page 1 at 647, and both show.
            const float y = kStaffrollPage * static_cast<float>(p) + CMovieSprite::kScreenHeight - offset;
            if (!StaffrollOnScreen(y)) continue;
            CMovieSprite& s = out[n++];
            s.SetCell((latin ? 21 : 0) + static_cast<std::int32_t>(p));
            s.SetRect(128.0f, y, 0.0f, 0.0f);
            s.SetAlpha(255);
            s.SetHidden(false);
            ++scrolled; // a page is taller than the screen: two at most
        }
    }
    if (t >= kStaffrollScrollEnd && t < kStaffrollClosingEnd) {
        // Time is capped at 737, so the pages stop after about 3292 pixels. Page 1 then rests near
        // y = -164 until the fade in the last second, from 741 to 742.
        const float offset = (std::min(t, kStaffrollClosingHold) - kStaffrollScrollEnd) * kStaffrollClosingSpeed;
        const float a = t < 741.0f ? 1.0f : kStaffrollClosingEnd - t;
        for (std::uint32_t p = 0; p < kClosingPages; ++p) {
            const float y = kStaffrollPage * static_cast<float>(p) + CMovieSprite::kScreenHeight - offset;
            if (!StaffrollOnScreen(y)) continue;
            CMovieSprite& s = out[n++];
            s.SetCell((latin ? 37 : 16) + static_cast<std::int32_t>(p));
            s.SetRect(320.0f, y, 0.0f, 0.0f);
            s.SetAlpha(StaffrollAlpha(a));
            s.SetHidden(false);
        }
    }
    return n;
}

void CUIStaffrollCtrl::Draw() {
    // Cleared before the sheet check, so a Draw without a sheet reports no sprites instead of the
    // previous frame's.
    m_placedCount = 0;
    if (!m_sheet.IsLoaded()) return;
    const std::uint32_t n = Place(m_time, IsLatinScriptLanguage(), m_placed);
    for (std::uint32_t i = 0; i < n; ++i) {
        CMovieSprite& placed = m_placed[i];
        const auto cell = static_cast<std::uint32_t>(placed.Cell());
        float w = 0.0f, h = 0.0f;
        // A cell the sheet lacks stays in the count but draws nothing.
        m_sheet.GetCellSize(cell, &w, &h);
        placed.SetRect(placed.X(), placed.Y(), w, h);
        const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const float rect[4] = {placed.X(), placed.Y(), placed.X() + w, placed.Y() + h};
        // The array is reused on each Draw, so the entry is reset first and carries nothing over
        // from the last cell.
        m_sprites[i] = CPrimSprt{};
        m_sprites[i].SetPicture(m_sheet.GetTexture(cell), rect, uv, placed.Alpha());
    }
    m_placedCount = n;
    if (n == 0) return;
    // The length passed is in bytes, not in sprites. Without a draw list the placed sprites can
    // still be read through GetSprite.
    if (CPrimDrawList* list = CPrimDrawList::Get())
        list->Add(m_sprites, n * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}
