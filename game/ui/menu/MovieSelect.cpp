/*
 * Gathers the seen movies into a sorted list and shows a window of fifteen entries as thumbnail
 * tiles that the pad scrolls. BuildList fills the list; top is the list index of the first tile
 * and cursor counts tiles from there, so top + cursor is the entry under the cursor. RefreshPlates
 * copies that window into the tiles and has to run after a change of top, list or itemCount.
 * UpdateMain handles input first and then updates the selection, the pulses and currentMovie,
 * which the draw methods read.
 */
#include "game/ui/menu/MovieSelect.h"

#include "game/data/GameSaveData.h"
#include "game/data/MusicFixData.h"
#include "game/data/PlayRecord.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/menu/TheaterShop.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <cmath>
#include <limits>

namespace {
constexpr std::uint32_t kPickerPadUp = 0x10, kPickerPadRight = 0x20, kPickerPadDown = 0x40, kPickerPadLeft = 0x80;
constexpr std::int32_t kPickerFirstListed = 2;
constexpr std::int32_t kFirstThumbnailMovie = 2, kLastThumbnailMovie = 42;

// The replay order of a movie: the first record naming it as itself or as its
// alternate; unnamed movies go last.
std::int32_t MovieReplayKey(const CAllMovieFixData* table, std::int32_t movie) {
    if (table != nullptr)
        for (std::int32_t i = 0; i < table->GetCount(); ++i) {
            const CMovieFixData* row = table->GetByIndex(i);
            if (row != nullptr && (row->movie == movie || row->variantMovie == movie)) return row->listOrder;
        }
    // The largest key sorts behind smaller ones; several unnamed movies tie on it and so stay in
    // ascending number order.
    return std::numeric_limits<std::int32_t>::max();
}
} // namespace

std::int32_t GetBaseMovieNumber(std::int32_t movie) {
    // Read unsigned: -1 (no movie) must not match a record's empty alternate.
    if (static_cast<std::uint32_t>(movie) > static_cast<std::uint32_t>(CUIMovieSelectWnd::kLastMovie)) return movie;
    const CAllMovieFixData* table = CAllMovieFixData::GetInstance();
    if (table == nullptr) return movie;
    for (std::int32_t i = 0; i < table->GetCount(); ++i) {
        const CMovieFixData* row = table->GetByIndex(i);
        if (row == nullptr) continue;
        // With a record of movie 5 and alternate 12, both numbers come out as 5. The scan stops at
        // the first record that matches either way.
        if (row->movie == movie) return movie;
        if (row->variantMovie == movie) return row->movie;
    }
    return movie;
}

bool GetMovieThumbnailDef(std::int32_t cell, SpriteDef* out) {
    constexpr std::int32_t kCells = kLastThumbnailMovie - kFirstThumbnailMovie + 1;
    constexpr std::uint16_t kCellW = 256, kCellH = 160, kPerRow = 8;
    if (cell < 0 || cell >= kCells) return false;
    // Cell 10 is column 2 of row 1, at x 512 and y 160. The last cell, 40, starts at y 800 and
    // ends at 960, inside the 1024 high sheet.
    const auto c = static_cast<std::uint16_t>(cell);
    *out = SpriteDef{0, c, static_cast<std::uint16_t>(c % kPerRow * kCellW), static_cast<std::uint16_t>(c / kPerRow * kCellH),
                     kCellW, kCellH, 2048, 1024};
    return true;
}

std::int32_t GetMovieThumbnailCell(std::int32_t baseMovie) {
    return baseMovie >= kFirstThumbnailMovie && baseMovie <= kLastThumbnailMovie ? baseMovie - kFirstThumbnailMovie : -1;
}

void CUIMovieSelectWnd::Reset() {
    cursor = 0;
    blinkCounter = 0;
    position[0] = position[1] = 0.0f;
    size[0] = size[1] = 0.0f;
    itemCount = 0;
    top = 0;
    currentMovie = kNone;
    for (std::uint32_t i = 0; i < kTiles; ++i) {
        CMovieThumbPlate& tile = tiles[i];
        tile.tileIndex = i;
        tile.movie = kNone;
        tile.thumbnail = kNone;
        tile.selected = 0;
        tile.blinkCounter = 0;
        // A column of three fills from the top before the next column starts.
        tile.position[0] = 60.0f + 272.0f * static_cast<float>(i / kRows);
        tile.position[1] = 144.0f + 168.0f * static_cast<float>(i % kRows);
    }
    RefreshPlates();
}

void CUIMovieSelectWnd::BuildList() {
    const CPlayRecord* record = GetPlayRecordBlock();
    const CAllMovieFixData* table = CAllMovieFixData::GetInstance();
    std::int32_t collected[kListCapacity];
    std::int32_t keys[kListCapacity];
    std::uint32_t n = 0;
    // Numbers 2 to 69 make at most 68 entries, so the arrays of 70 need no bounds check; a wider
    // range needs a larger kListCapacity. Without a play record the list comes out empty.
    for (std::int32_t m = kPickerFirstListed; m <= kLastMovie; ++m)
        if (record != nullptr && record->IsMovieSeen(static_cast<std::uint32_t>(m))) {
            collected[n] = m;
            keys[n] = MovieReplayKey(table, m);
            ++n;
        }
    // A stable selection by key: the earliest collected wins a tie.
    bool taken[kListCapacity] = {};
    for (std::uint32_t out = 0; out < n; ++out) {
        // n is not a valid index and stands for nothing chosen yet. Before pass number out exactly
        // out entries are taken, so one is left to find and best is a real index afterwards. Keys
        // 5, 3, 3 are picked in the order 1, 2, 0.
        std::uint32_t best = n;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!taken[i] && (best == n || keys[i] < keys[best])) best = i;
        taken[best] = true;
        list[out] = static_cast<std::uint32_t>(collected[best]);
    }
    // The unused tail reads as -1 once cast to signed, the same value as kNone, and fails the
    // unsigned range test in RefreshPlates.
    for (std::uint32_t i = n; i < kListCapacity; ++i) list[i] = 0xFFFFFFFFu;
    itemCount = n;
    currentMovie = n > 0 ? static_cast<std::int32_t>(list[0]) : kNone;
    top = 0;
    cursor = 0;
    RefreshPlates();
}

void CUIMovieSelectWnd::RefreshPlates() {
    for (std::uint32_t i = 0; i < kTiles; ++i) {
        const std::uint32_t k = top + i;
        CMovieThumbPlate& tile = tiles[i];
        if (k < kListCapacity && k < itemCount && list[k] <= static_cast<std::uint32_t>(kLastMovie)) {
            tile.movie = static_cast<std::int32_t>(list[k]);
            tile.thumbnail = GetBaseMovieNumber(tile.movie);
        } else {
            tile.movie = kNone;
            tile.thumbnail = kNone;
        }
    }
}

// Handles one direction per call, in the order right, left, up, down. top changes by whole
// columns, so it stays a multiple of three and the cursor keeps its row while the grid scrolls.
void CUIMovieSelectWnd::HandleInput() {
    const CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    const std::uint32_t repeat = pads->GetRepeat(0);
    // Signed: on an empty list "the last entry" is -1 and nothing may move.
    const std::int32_t n = static_cast<std::int32_t>(itemCount);
    const std::int32_t last = n - 1;
    const std::int32_t t = static_cast<std::int32_t>(top);
    const std::int32_t c = static_cast<std::int32_t>(cursor);
    const std::int32_t column = c / static_cast<std::int32_t>(kRows);
    const std::int32_t row = c % static_cast<std::int32_t>(kRows);
    if (n <= 0) return;
    if ((repeat & kPickerPadRight) != 0) {
        // List index of the first entry in the next column. With 16 entries, top 0 and the cursor
        // in column 4 it is 15, which equals last, so the grid scrolls to top 3.
        const std::int32_t nextColumnStart = t + 3 * (column + 1);
        if (column == static_cast<std::int32_t>(kColumns) - 1) {
            if (nextColumnStart <= last) {
                top += kRows;
                PlaySystemSE0();
            }
            RefreshPlates();
        } else if (nextColumnStart <= last) {
            // The same row of the next column may lie past the end: with 8 entries the cursor goes
            // from 5 to 8, and the clamp below sets it to 7.
            cursor += kRows;
            PlaySystemSE0();
        }
        // A shorter next column pulls the cursor back to the last entry.
        if (static_cast<std::int32_t>(cursor + top) > last) cursor = static_cast<std::uint32_t>(last - static_cast<std::int32_t>(top));
    } else if ((repeat & kPickerPadLeft) != 0) {
        if (column > 0) {
            cursor -= kRows;
            PlaySystemSE0();
        } else if (top >= kRows) {
            top -= kRows;
            PlaySystemSE0();
            RefreshPlates();
        }
    } else if ((repeat & kPickerPadUp) != 0) {
        if (row > 0) {
            --cursor;
            PlaySystemSE0();
        }
    } else if ((repeat & kPickerPadDown) != 0) {
        if (row < static_cast<std::int32_t>(kRows) - 1 && t + c < last) {
            ++cursor;
            PlaySystemSE0();
        }
    }
}

void CUIMovieSelectWnd::UpdateMain() {
    // Without focus the pulses and the arrows' bobbing stand still too, since their counters
    // advance below.
    if (!HasInputFocus()) return;
    const CPadManager* pads = CPadManager::Instance();
    if (pads != nullptr && (pads->GetPressed(0) & pads->GetCancelMask()) != 0) {
        done = 1;
        if (m_ownerCallback != nullptr) m_ownerCallback(m_ownerContext, 0);
        PlayCursorSE(); // system sound 4, the cancel
        return;
    }
    HandleInput();
    const std::uint32_t step = GetFrameStep();
    for (std::uint32_t i = 0; i < kTiles; ++i) {
        CMovieThumbPlate& tile = tiles[i];
        tile.selected = i == cursor ? 1 : 0;
        tile.blinkCounter = tile.selected != 0 ? tile.blinkCounter + step : 0;
    }
    // Worked out after HandleInput, which may have changed both parts. On a list built empty this
    // is entry 0, whose filler casts to kNone.
    const std::uint32_t index = top + cursor;
    currentMovie = index < kListCapacity ? static_cast<std::int32_t>(list[index]) : kNone;
    blinkCounter += step;
}

namespace {
constexpr float kPickerTileW = 256.0f, kPickerTileH = 160.0f;
constexpr std::uint32_t kPickerPulseFrames = 60;

// A scroll arrow of the common sheet's arrow cell at its own size, turned about its
// centre; hidden unless shown.
void SetPickerArrow(CPrimQuad& arrow, float x, float y, float angle, bool shown) {
    if (!shown || CommonSheet == nullptr) {
        arrow.SetHidden(true);
        return;
    }
    arrow.SetSpriteAt(&GetCommonSpriteDef(193), CommonSheet, {x, y});
    if (angle != 0.0f) arrow.RotateAboutCentre(angle);
    arrow.SetHidden(false);
}

template <class T>
void QueuePickerPrim(const T& prim) {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prim);
}
} // namespace

void CMovieThumbPlate::Draw(const float windowPosition[2]) {
    // An empty tile carries -1, which passes this test; its thumbnail cell is then -1 as well and
    // no picture is queued.
    if (movie > CUIMovieSelectWnd::kLastMovie || thumbnail > CUIMovieSelectWnd::kLastMovie) return;
    const float at[2] = {windowPosition[0] + position[0], windowPosition[1] + position[1]};
    const float tileSize[2] = {kPickerTileW, kPickerTileH};
    SpriteDef def{};
    const fzgl::CDX11TexContext* sheet = GetTheaterSheet();
    if (sheet != nullptr && GetMovieThumbnailDef(GetMovieThumbnailCell(thumbnail), &def)) {
        picture.SetSpriteRect(&def, sheet, PrimVec2{at[0], at[1]}, PrimVec2{kPickerTileW, kPickerTileH});
        picture.SetHidden(false);
        QueuePickerPrim(picture);
    }
    if (selected == 0) {
        highlight.SetHidden(true);
        glow.SetHidden(true);
        QueuePickerPrim(highlight);
        return;
    }
    highlight.SetFrame(at, tileSize, 65, 9, 1.0f);
    highlight.color.a = 160;
    highlight.SetHidden(false);
    // A 60-frame pulse: up over the first half, down over the second.
    std::uint32_t m = blinkCounter % kPickerPulseFrames;
    // m folds to 0..30 and p to 0..1: a counter of 45 becomes 15, so p is 0.5, the same as at 15
    // on the way up.
    if (m >= kPickerPulseFrames / 2) m = kPickerPulseFrames - m;
    const float p = static_cast<float>(m) / 30.0f;
    // Copied after SetFrame so that the glow covers the same rectangle; blend mode and alpha then
    // change on the copy only.
    glow = highlight;
    glow.SetBlendMode(1);
    glow.color.a = static_cast<std::uint8_t>(255.0f * EaseInOutCosine(0.0f, 0.99f, p));
    QueuePickerPrim(highlight);
    QueuePickerPrim(glow);
}

void CUIMovieSelectWnd::DrawFrame() {
    const float frameSize[2] = {1464.0f, 696.0f};
    frameBox.SetFrame(position, frameSize, 41, 1, 1.0f);
    const float titleAt[2] = {position[0] + 16.0f, position[1] + 68.0f};
    const float titleSize[2] = {1432.0f, 60.0f};
    titleBox.SetFrame(titleAt, titleSize, 144, 6, 1.0f);
    // The arrows to the columns left and right of the shown five, bobbing outwards.
    const float b = std::sin(3.14159265f * static_cast<float>(blinkCounter % 60u) / 60.0f);
    // b rises from 0 to 1 at count 30 and falls back without going negative, so the left arrow
    // moves between x 204 and 192 and never inwards.
    SetPickerArrow(arrows[0], 204.0f - 12.0f * b, 430.0f, 0.0f, top > 0);
    // Shown while an entry lies beyond the last tile: 16 entries at top 0 give 15 < 16, while at
    // top 3 the test 18 < 16 fails.
    SetPickerArrow(arrows[1], 1656.0f + 12.0f * b, 430.0f, 3.14159265f, top + kTiles < itemCount);
}

void CUIMovieSelectWnd::DrawMain() {
    if (state == kClosed || state == kNotSetUp) return;
    DrawFrame();
    QueuePickerPrim(frameBox);
    QueuePickerPrim(titleBox);
    QueuePickerPrim(arrows);
    DrawTexts();
    for (CMovieThumbPlate& tile : tiles) tile.Draw(position);
}
