#pragma once
// The camp's theater: the keeper greets the player, the picker lists the story movies
// seen so far, and a decided movie plays full screen with its own music before the
// player is back in the list. Each visit grants the default movies (all of them once
// the story is complete) and keeps only the current protagonist's version of a movie
// that exists in two. The thumbnail sheet is read in the background for the visit.
#include "game/ui/menu/MovieSelect.h"
#include "game/ui/menu/ShopModuleBase.h"

#include <cstdint>

namespace fzgl {
class CDX11TexContext;
}

class CUIShopModuleTheater : public CUIShopModuleBase {
public:
    static constexpr std::int32_t kStartDelayFrames = 3;
    static constexpr std::int32_t kCloseDelayFrames = 6;
    static constexpr std::int32_t kLastMovie = 69;
    static constexpr std::uint32_t kVisitedBit = 0x4000;
    static constexpr std::uint32_t kSheetPriority = 32;
    static constexpr std::int32_t kCampMusic = 36;

    void Step() override;
    void OnEnterState() override;
    void DrawFront() override {}
    void ShowStateMessage() override;
    // The camp shop's set-up of the module and its window.
    void Init(CUICampShop* shop);
    // A still-queued sheet read removed, the sheet released.
    void Term();

    std::int32_t chosenMovie = -1;
    std::int32_t startDelay = 0;
    std::int32_t closeDelay = 0;
    CUIMovieSelectWnd window;
    // The keeper's character, who speaks every line (-1: nobody).
    std::int32_t speaker = -1;

private:
    void SetUpVisit();
    void OpenWindow();
    void SelectionRule();
    void StartMovie();
    void EndMovie();
};

// The grants of a theater visit on the seen-movie bits of the current game data.
void UnlockDefaultMovies();
// The music of a movie's base movie, -1 for none.
std::int32_t GetMovieBGM(std::int32_t movie);

// The theater's thumbnail sheet slot: read on the background-read thread, released
// when the visit ends.
void LoadTheaterSheet();
void ReleaseTheaterSheet();
fzgl::CDX11TexContext* GetTheaterSheet();
