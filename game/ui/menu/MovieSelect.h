#pragma once
// The theater's picker: the story movies the player has seen as a grid of thumbnail
// tiles, five columns of three, scrolled by whole columns, with the title of the movie
// under the cursor. The theater builds the list at each visit and reads the current
// movie when the player decides.
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

// One tile: which movie it shows, the base movie whose thumbnail it draws, and the
// highlight's pulse while it is under the cursor.
struct CMovieThumbPlate {
    // Queues the tile at the window's position: the picture when the sheet has it, the
    // highlight and its pulsing glow while selected.
    void Draw(const float windowPosition[2]);

    CPrimSprt picture;
    CPrimStretch9 highlight;
    CPrimStretch9 glow;
    std::uint32_t blinkCounter = 0;
    float position[2] = {0.0f, 0.0f};
    std::uint32_t tileIndex = 0;
    std::int32_t movie = -1;
    std::int32_t thumbnail = -1;
    std::uint8_t selected = 0;
};

class CUIMovieSelectWnd : public CPartWindow {
public:
    static constexpr std::uint32_t kTiles = 15;
    static constexpr std::uint32_t kRows = 3;
    static constexpr std::uint32_t kColumns = 5;
    static constexpr std::uint32_t kListCapacity = 70;
    static constexpr std::int32_t kLastMovie = 69;
    static constexpr std::int32_t kNone = -1;

    CUIMovieSelectWnd() {
        for (std::uint32_t& entry : list) entry = 0xFFFFFFFFu;
        Reset();
    }
    // The pad is read in UpdateMain.
    void UpdateInput() override {}
    void UpdateMain() override;
    void DrawMain() override;
    void DrawFrame();
    // The current movie's title, the caption in its bar (MovieSelectDraw.cpp).
    void DrawTexts();

    void Reset();
    // The seen movies 2..69 in replay order; the cursor back on the first.
    void BuildList();
    void RefreshPlates();
    void HandleInput();
    // Called with 0 when the player cancels.
    void SetOwnerCallback(void* context, void (*callback)(void* context, std::int32_t value)) {
        m_ownerContext = context;
        m_ownerCallback = callback;
    }

    std::int32_t GetCurrentMovie() const { return currentMovie; }
    std::uint32_t GetItemCount() const { return itemCount; }

    float position[2] = {0.0f, 0.0f};
    float size[2] = {0.0f, 0.0f};
    CPrimStretch9 frameBox;
    CPrimStretch9 titleBox;
    CPrimStretch3 captionBar;
    CPrimQuad arrows[2]; // left, right
    CMovieThumbPlate tiles[kTiles];
    std::uint32_t cursor = 0;
    std::uint32_t blinkCounter = 0;
    std::uint32_t itemCount = 0;
    std::uint32_t top = 0;
    std::uint32_t list[kListCapacity] = {};
    std::int32_t currentMovie = kNone;
    std::uint8_t done = 0;

private:
    void* m_ownerContext = nullptr;
    void (*m_ownerCallback)(void* context, std::int32_t value) = nullptr;
};

// The movie whose thumbnail and title an alternate version borrows: the first movie
// table record naming n as itself or as its alternate decides; numbers above 69 and
// unnamed ones are their own base.
std::int32_t GetBaseMovieNumber(std::int32_t movie);
// The thumbnail sheet's cell of a base movie: 2..42 fill cells 0..40, nothing else has one.
std::int32_t GetMovieThumbnailCell(std::int32_t baseMovie);
// Where a cell lies on the thumbnail sheet: eight 256 x 160 cells a row on one
// 2048 x 1024 texture; false for a cell outside the 41.
bool GetMovieThumbnailDef(std::int32_t cell, SpriteDef* out);
