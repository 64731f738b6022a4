// The movie picker's texts: the current movie's title over the title box and the
// caption in its bar above the frame, glyphs taken from the frame's sprite pool.
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/menu/MovieSelect.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kCaptionRow = 4121, kMovieTitleRow = 2730;
constexpr float kPickerWidth = 1464.0f;

// n receives the number of glyphs laid out, and that count goes on to QueueSprites with the pooled
// array.
void QueuePickerText(const char* text, float x, float y, std::int32_t colour, std::uint32_t align) {
    STextStyle style = PlateStyle(32.0f, 32.0f, colour, align);
    style.outline = 15;
    std::uint32_t n = 0;
    CPrimSprt* glyphs = LayoutPooledText(&n, text, x, y, style, false, 0.0f);
    QueueSprites(glyphs, n);
}

} // namespace

void CUIMovieSelectWnd::DrawTexts() {
    const float x = position[0], y = position[1];
    const char* caption = GetGameText(kCaptionRow);
    if (IsLatinScriptLanguage()) {
        const float middle = SetupHeadingBar(captionBar, caption, x, kPickerWidth, y);
        QueueBlock(captionBar);
        QueuePickerText(caption, middle, y - 4.0f, 25, 1);
    } else {
        // This bar has a fixed width of 600 and is centred in the 1464 wide frame: (1464 - 600) /
        // 2 = 432.
        const float at[2] = {x + 432.0f, y - 20.0f};
        captionBar.SetFrame(at, 600.0f, 57, 5, 1.0f);
        QueueBlock(captionBar);
        QueuePickerText(caption, x + 620.0f, y - 4.0f, 25, 0);
    }
    // An alternate shows its base movie's title: base 5 reads text row 2735, laid at 732, half the
    // frame's width. With no current movie base is -1 and no title is queued, while the caption
    // still is.
    const std::int32_t base = currentMovie >= 0 ? GetBaseMovieNumber(currentMovie) : -1;
    if (base >= 0) QueuePickerText(GetGameText(kMovieTitleRow + static_cast<std::uint32_t>(base)), x + 732.0f, y + 82.0f, 14, 1);
}
